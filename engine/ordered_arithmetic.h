// A product and a sum of doubles that return the left operand's NaN when
// both operands are NaN.
//
// IEEE arithmetic leaves open which NaN comes out of such an operation; on
// x86 it is the instruction's first source, and a compiler may swap the
// operands of + and * as it likes. The sign of a NaN weight or error would
// then depend on the build, and the vector kernels could not be compared
// with the scalar loops bit for bit. Every sum and product of the network's
// values that can meet two NaNs goes through these (the differences need
// not: their operand order is fixed).
//
// Internal linkage on purpose: the AVX2 kernels are compiled with other
// instructions and must not share an inline function with this code.
#pragma once

namespace quarvel::ordered {

[[maybe_unused]] static inline double mul(double left, double right) {
#if defined(__x86_64__) && defined(__SSE2__)
    asm("mulsd %1, %0" : "+x"(left) : "x"(right));
    return left;
#else
    return left * right;
#endif
}

[[maybe_unused]] static inline double add(double left, double right) {
#if defined(__x86_64__) && defined(__SSE2__)
    asm("addsd %1, %0" : "+x"(left) : "x"(right));
    return left;
#else
    return left + right;
#endif
}

}  // namespace quarvel::ordered
