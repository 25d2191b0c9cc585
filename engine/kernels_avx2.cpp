// Compiled with -mavx2 and -ffp-contract=off (never -mfma): a fused
// multiply-add would round once where the scalar loops round twice.
//
// What bounds these loops: one step of a running sum (add, round to float,
// widen again) waits about 15 cycles for the step before it (about 10 with
// two sums in 128 bits), and the float/double conversions, three per step,
// compete for few execution ports. So a sweep keeps many independent groups
// of sums in flight, side by side in the instruction stream, and the few
// sums of a narrow layer advance while the exps of the layer below are
// computed.
#include "engine/kernels_avx2.h"

#include <immintrin.h>

#include <cmath>
#include <cstddef>

namespace quarvel::avx2 {

namespace {

using std::size_t;

#define QUARVEL_UNROLL _Pragma("GCC unroll 16")

// Row groups of one net-input sweep: as many sums as the 16 vector registers
// hold beside the temporaries of a step. (Blocks of up to kMaxPairRows rows
// keep their sums two per 128-bit register instead: their steps follow each
// other about a third sooner, and such a block cannot fill the vector units
// anyway.)
constexpr int kMaxRowGroups = 12;
// Column groups of one sweep of the transposed product.
constexpr int kMaxColumnGroups = 8;
// Values widened to double once per call, this many at a time (on the stack).
constexpr size_t kWide = 512;

// Products and sums that return the left operand's NaN when both are NaN,
// as the scalar loops do (engine/ordered_arithmetic.h): with the intrinsics
// the compiler could swap the operands.
inline __m256d mulLeft(__m256d left, __m256d right) {
    __m256d r;
    asm("vmulpd %2, %1, %0" : "=x"(r) : "x"(left), "xm"(right));
    return r;
}

inline __m256d addLeft(__m256d left, __m256d right) {
    __m256d r;
    asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(left), "x"(right));
    return r;
}

inline __m128d mulLeft(__m128d left, __m128d right) {
    __m128d r;
    asm("vmulpd %2, %1, %0" : "=x"(r) : "x"(left), "xm"(right));
    return r;
}

inline __m128d addLeft(__m128d left, __m128d right) {
    __m128d r;
    asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(left), "x"(right));
    return r;
}

inline double mulLeft(double left, double right) {
    double r;
    asm("vmulsd %2, %1, %0" : "=x"(r) : "x"(left), "x"(right));
    return r;
}

inline double addLeft(double left, double right) {
    double r;
    asm("vaddsd %2, %1, %0" : "=x"(r) : "x"(left), "x"(right));
    return r;
}

inline __m256d widen(__m128 v) {
    return _mm256_cvtps_pd(v);
}

// One step of four running sums held as floats: float(double(w) * x + sum),
// with x already widened.
inline __m128 step(__m128 sum, __m128 w, __m256d x) {
    return _mm256_cvtpd_ps(addLeft(mulLeft(widen(w), x), widen(sum)));
}

// The same for two sums in the low half of a 128-bit register, whose steps
// wait less for each other than those of four sums in 256 bits.
inline __m128 step(__m128 sum, __m128 w, __m128d x) {
    return _mm_cvtpd_ps(addLeft(mulLeft(_mm_cvtps_pd(w), x), _mm_cvtps_pd(sum)));
}

// The first m of four floats (m from 1 to 4); the other lanes are 0. Reads
// and writes nothing past p[m - 1].
inline __m128 loadFirst(const float* p, int m) {
    switch (m) {
        case 1:
            return _mm_load_ss(p);
        case 2:
            return _mm_castsi128_ps(_mm_loadu_si64(p));
        case 3:
            return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadu_si64(p)), _mm_load_ss(p + 2));
        default:
            return _mm_loadu_ps(p);
    }
}

inline void storeFirst(float* p, __m128 v, int m) {
    switch (m) {
        case 1:
            _mm_store_ss(p, v);
            break;
        case 2:
            _mm_storeu_si64(p, _mm_castps_si128(v));
            break;
        case 3:
            _mm_storeu_si64(p, _mm_castps_si128(v));
            _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
            break;
        default:
            _mm_storeu_ps(p, v);
            break;
    }
}

// Widens `count` floats into the stack buffer `wide`, aligned, padded with
// zeros to a multiple of four.
void widenInto(const float* x, size_t count, double* wide) {
    for (size_t k = 0; k < count; k += 4) {
        _mm256_store_pd(wide + k, widen(loadFirst(x + k, count - k < 4 ? int(count - k) : 4)));
    }
}

// Splits `groups` groups into sweeps of at most `most`, as even as possible
// (25 groups by 12: 9 + 8 + 8, not 12 + 12 + 1), so that no sweep is left
// with too few chains to hide each other's latency.
template <typename Sweep>
void inSweeps(size_t groups, size_t most, Sweep sweep) {
    if (groups <= most) {
        if (groups != 0) {
            sweep(size_t(0), groups);
        }
        return;
    }
    const size_t sweeps = (groups + most - 1) / most;
    size_t first = 0;
    for (size_t k = 0; k < sweeps; ++k) {
        const size_t count = groups / sweeps + (k < groups % sweeps ? 1 : 0);
        sweep(first, count);
        first += count;
    }
}

// Calls f.template operator()<G>() with G = count, for count from 1 to N.
template <int N, typename F>
void withGroups(size_t count, F& f) {
    if constexpr (N > 0) {
        if (count == size_t(N)) {
            f.template operator()<N>();
        } else {
            withGroups<N - 1>(count, f);
        }
    }
}

// --- net inputs: four rows per register, the block read as 4 x 4 tiles ---

// Rows `first` to `first + count` of a block as groups of four rows; the
// last group of m < 4 rows repeats its last row in the missing lanes.
struct Rows {
    const float* base;
    size_t cols;
    size_t count;

    size_t groups() const { return (count + 3) / 4; }
    int lanes(size_t g) const { return count - 4 * g < 4 ? int(count - 4 * g) : 4; }
    const float* row(size_t g, int c) const {
        const int m = lanes(g);
        return base + (4 * g + size_t(c < m ? c : m - 1)) * cols;
    }
};

// G groups, from group `first`, over the columns [k0, k0 + n), x widened in
// xd (entry 0 is column k0). The sums start at 0 when k0 is 0 and otherwise
// at the floats in net, where they are left: a running sum is a float
// between steps.
template <int G>
void netInputSweep(const Rows& rows, size_t first, size_t k0, size_t n, const double* xd, float* net) {
    const float* r[G][4];
    __m128 sum[G];
    QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
        for (int c = 0; c < 4; ++c) {
            r[g][c] = rows.row(first + size_t(g), c) + k0;
        }
        sum[g] = k0 == 0 ? _mm_setzero_ps() : loadFirst(net + 4 * (first + size_t(g)), rows.lanes(first + size_t(g)));
    }
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        // All G tiles turned into columns first, then step k for every
        // group, step k + 1 for every group, ...: independent chains side by
        // side.
        __m128 column[4][G];
        QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
            __m128 c0 = _mm_loadu_ps(r[g][0] + k);
            __m128 c1 = _mm_loadu_ps(r[g][1] + k);
            __m128 c2 = _mm_loadu_ps(r[g][2] + k);
            __m128 c3 = _mm_loadu_ps(r[g][3] + k);
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            column[0][g] = c0;
            column[1][g] = c1;
            column[2][g] = c2;
            column[3][g] = c3;
        }
        QUARVEL_UNROLL for (int c = 0; c < 4; ++c) {
            const __m256d x = _mm256_broadcast_sd(xd + k + size_t(c));
            QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
                sum[g] = step(sum[g], column[c][g], x);
            }
        }
    }
    if (const size_t t = n - k; t != 0 && n >= 4) {
        // The last t columns from a tile that overlaps the one before.
        const size_t at = n - 4;
        __m128 column[4][G];
        QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
            __m128 c0 = _mm_loadu_ps(r[g][0] + at);
            __m128 c1 = _mm_loadu_ps(r[g][1] + at);
            __m128 c2 = _mm_loadu_ps(r[g][2] + at);
            __m128 c3 = _mm_loadu_ps(r[g][3] + at);
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            column[0][g] = c0;
            column[1][g] = c1;
            column[2][g] = c2;
            column[3][g] = c3;
        }
        for (size_t c = 4 - t; c < 4; ++c) {
            const __m256d x = _mm256_broadcast_sd(xd + at + c);
            QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
                sum[g] = step(sum[g], column[c][g], x);
            }
        }
    } else {
        for (; k < n; ++k) {
            const __m256d x = _mm256_broadcast_sd(xd + k);
            QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
                sum[g] = step(sum[g], _mm_setr_ps(r[g][0][k], r[g][1][k], r[g][2][k], r[g][3][k]), x);
            }
        }
    }
    QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
        storeFirst(net + 4 * (first + size_t(g)), sum[g], rows.lanes(first + size_t(g)));
    }
}

// A block of few rows, two per group: G groups over the whole rows, as
// netInputSweep but each sum's steps follow each other sooner. x is widened
// as it is read: a block this small is not short of conversion ports.
template <int G>
void netInputPairs(const float* base, size_t cols, size_t count, const float* x, float* net) {
    const float* r[G][2];
    __m128 sum[G];
    QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
        const size_t i = 2 * size_t(g);
        r[g][0] = base + i * cols;
        r[g][1] = base + (i + 1 < count ? i + 1 : i) * cols;
        sum[g] = _mm_setzero_ps();
    }
    const auto fourColumns = [&](size_t at, size_t from) {
        __m128 column[4][G];
        QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
            const __m128 a = _mm_loadu_ps(r[g][0] + at);
            const __m128 b = _mm_loadu_ps(r[g][1] + at);
            const __m128 low = _mm_unpacklo_ps(a, b);
            const __m128 high = _mm_unpackhi_ps(a, b);
            column[0][g] = low;
            column[1][g] = _mm_movehl_ps(low, low);
            column[2][g] = high;
            column[3][g] = _mm_movehl_ps(high, high);
        }
        for (size_t c = from; c < 4; ++c) {
            const __m128d xc = _mm_cvtps_pd(_mm_load1_ps(x + at + c));
            QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
                sum[g] = step(sum[g], column[c][g], xc);
            }
        }
    };
    size_t k = 0;
    for (; k + 4 <= cols; k += 4) {
        fourColumns(k, 0);
    }
    if (const size_t t = cols - k; t != 0 && cols >= 4) {
        fourColumns(cols - 4, 4 - t);
    } else {
        for (; k < cols; ++k) {
            const __m128d xk = _mm_cvtps_pd(_mm_load1_ps(x + k));
            QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
                sum[g] = step(sum[g], _mm_setr_ps(r[g][0][k], r[g][1][k], 0.0f, 0.0f), xk);
            }
        }
    }
    QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
        const size_t i = 2 * size_t(g);
        storeFirst(net + i, sum[g], i + 1 < count ? 2 : 1);
    }
}

// --- the first layer in panels: four rows interleaved, no tiles to turn ---

// G panel groups from `first`: as netInputSweep, the columns read straight
// from the panel.
template <int G>
void panelSweep(const float* panel, size_t cols, size_t first, size_t k0, size_t n, const double* xd, float* sums) {
    const float* p[G];
    __m128 sum[G];
    QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
        p[g] = panel + ((first + size_t(g)) * cols + k0) * 4;
        sum[g] = k0 == 0 ? _mm_setzero_ps() : _mm_load_ps(sums + 4 * (first + size_t(g)));
    }
    for (size_t k = 0; k < n; ++k) {
        const __m256d x = _mm256_broadcast_sd(xd + k);
        QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
            sum[g] = step(sum[g], _mm_load_ps(p[g] + 4 * k), x);
        }
    }
    QUARVEL_UNROLL for (int g = 0; g < G; ++g) {
        _mm_store_ps(sums + 4 * (first + size_t(g)), sum[g]);
    }
}

// --- the logistic: the C library's exp per unit, the rest four at a time ---

// float(1 / (1 + e)) for four e: the logistic as units.cpp forms it.
inline __m128 logisticOfExps(double e0, double e1, double e2, double e3) {
    const __m256d one = _mm256_set1_pd(1.0);
    return _mm256_cvtpd_ps(_mm256_div_pd(one, _mm256_add_pd(one, _mm256_setr_pd(e0, e1, e2, e3))));
}

inline double negativeExp(const float* net, size_t k, size_t n) {
    return k < n ? std::exp(-double(net[k])) : 0.0;
}

// The outputs of units k to k + 3 (those below n): the logistic, except a
// bias unit 0, whose exp is taken as 0 so that its output is exactly 1.0.
inline __m128 outputsOfBlock(const float* net, float* out, size_t k, size_t n, bool bias) {
    const double e0 = bias && k == 0 ? 0.0 : negativeExp(net, k, n);
    const __m128 y =
        logisticOfExps(e0, negativeExp(net, k + 1, n), negativeExp(net, k + 2, n), negativeExp(net, k + 3, n));
    storeFirst(out + k, y, n - k < 4 ? int(n - k) : 4);
    return y;
}

// The output of unit k of a hidden layer: 1.0 for the bias unit 0, else
// the logistic as units.cpp forms it.
inline float hiddenOutput(const float* net, size_t k) {
    return k == 0 ? 1.0f : static_cast<float>(1.0 / (1.0 + std::exp(-double(net[k]))));
}

// --- weight update: elementwise, four columns per register ---

inline __m128 updated(__m128 w, __m256d step, __m256d out) {
    return _mm256_cvtpd_ps(_mm256_sub_pd(widen(w), mulLeft(step, out)));
}

inline __m128 updated(__m128 w, __m128d step, __m128d out) {
    return _mm_cvtpd_ps(_mm_sub_pd(_mm_cvtps_pd(w), mulLeft(step, out)));
}

// The penalty term of four widened weights, in the order weight_penalty.h
// fixes.
template <PenaltyKind K>
inline __m256d penaltyOf(__m256d w, const PenaltyTerms& t) {
    const __m256d factor = _mm256_set1_pd(t.factor);
    if constexpr (K == PenaltyKind::Decay) {
        return mulLeft(factor, w);
    } else {
        const __m256d s = mulLeft(w, _mm256_set1_pd(t.inverseScale));
        const __m256d q = addLeft(_mm256_set1_pd(1.0), mulLeft(s, s));
        return _mm256_div_pd(mulLeft(factor, w), mulLeft(q, q));
    }
}

// The update with the penalty term. With biasLane, lane 0 holds a bias
// weight: its term is +0, and x - (+0) is x for every x, NaNs and -0
// included, so that lane gets exactly the plain update.
template <PenaltyKind K>
inline __m128 penalised(__m128 w, __m256d step, __m256d out, const PenaltyTerms& t, bool biasLane) {
    const __m256d wide = widen(w);
    __m256d p = penaltyOf<K>(wide, t);
    if (biasLane) {
        p = _mm256_blend_pd(p, _mm256_setzero_pd(), 1);
    }
    return _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_sub_pd(wide, mulLeft(step, out)), p));
}

// learnRate times the error term first, kept in double.
inline __m256d stepOf(double rate, float delta) {
    return mulLeft(_mm256_set1_pd(rate), _mm256_set1_pd(double(delta)));
}

// (1 - f) * f in double for four logistic outputs f, rounded to float: the
// logistic's derivative at the net input that gave f. Both factors carry the
// same NaN, so their order does not matter.
inline __m128 derivativeOf(__m128 f) {
    const __m256d wide = widen(f);
    return _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), wide), wide));
}

inline __m128 productOf(__m128 left, __m128 right) {
    return _mm256_cvtpd_ps(mulLeft(widen(left), widen(right)));
}

// --- transposed product: four columns per register, rows read in order ---

// The error terms of a hidden layer from their sums (transposed product) and
// the layer's outputs f: derivative (1 - f) * f, 0 for the bias unit 0 (in
// lane 0 when `first` is 0), and the sums times it.
inline __m128 errorTermsOf(__m128 sum, const float* out, float* derivative, size_t first, int m) {
    __m128 d = derivativeOf(loadFirst(out + first, m));
    if (first == 0) {
        d = _mm_blend_ps(d, _mm_setzero_ps(), 1);
    }
    storeFirst(derivative + first, d, m);
    return productOf(sum, d);
}

// C groups of four columns at the offsets `at` (row 0 of w, entries of s).
// With `out`, s receives the error terms (errorTermsOf) instead of the sums.
template <int C>
void transposedColumns(const float* w, size_t rows, size_t cols, const size_t* at, const float* d, float* s,
                       const float* out, float* derivative) {
    __m128 sum[C];
    size_t o[C];
    QUARVEL_UNROLL for (int c = 0; c < C; ++c) {
        sum[c] = _mm_setzero_ps();
        o[c] = at[c];
    }
    for (size_t i = 0; i < rows; ++i) {
        const __m256d di = _mm256_set1_pd(double(d[i]));
        const float* r = w + i * cols;
        QUARVEL_UNROLL for (int c = 0; c < C; ++c) {
            sum[c] = step(sum[c], _mm_loadu_ps(r + o[c]), di);
        }
    }
    QUARVEL_UNROLL for (int c = 0; c < C; ++c) {
        _mm_storeu_ps(s + o[c], out == nullptr ? sum[c] : errorTermsOf(sum[c], out, derivative, o[c], 4));
    }
}

}  // namespace

void netInputs(const float* w, std::int32_t rows, std::int32_t cols, std::int32_t firstRow, const float* x,
               float* net) {
    if (rows <= firstRow) {
        return;
    }
    const Rows block{w + size_t(firstRow) * size_t(cols), size_t(cols), size_t(rows - firstRow)};
    float* target = net + firstRow;
    if (block.count <= size_t(kMaxPairRows)) {
        auto pairs = [&]<int G>() {
            netInputPairs<G>(block.base, block.cols, block.count, x, target);
        };
        withGroups<int(kMaxPairRows / 2)>((block.count + 1) / 2, pairs);
        return;
    }
    alignas(32) double xd[kWide];
    for (size_t k0 = 0; k0 < size_t(cols); k0 += kWide) {
        const size_t n = size_t(cols) - k0 < kWide ? size_t(cols) - k0 : kWide;
        widenInto(x + k0, n, xd);
        inSweeps(block.groups(), kMaxRowGroups, [&](size_t first, size_t groups) {
            auto sweep = [&]<int G>() {
                netInputSweep<G>(block, first, k0, n, xd, target);
            };
            withGroups<kMaxRowGroups>(groups, sweep);
        });
    }
}

void logistic(const float* net, float* out, std::int32_t count) {
    for (size_t k = 0; k < size_t(count); k += 4) {
        outputsOfBlock(net, out, k, size_t(count), false);
    }
}

void hiddenOutputs(const float* net, float* out, std::int32_t units) {
    for (size_t k = 0; k < size_t(units); k += 4) {
        outputsOfBlock(net, out, k, size_t(units), true);
    }
}

void hiddenOutputsThenNetInputs(const float* net, float* out, std::int32_t units, const float* w, std::int32_t rows,
                                std::int32_t firstRow, float* netAbove) {
    const size_t n = size_t(units);
    const size_t first = size_t(rows > firstRow ? firstRow : rows);
    const size_t count = size_t(rows) - first;
    const float* base = w + first * n;
    // Unit by unit: its exp, its output, and at once the next step of every
    // sum above, one scalar chain each, so that the chains run while the
    // next exps are computed.
    float sum[kInterleavedRows] = {};
    const float* r[kInterleavedRows];
    for (size_t i = 0; i < size_t(kInterleavedRows); ++i) {
        r[i] = base + (i < count ? i : 0) * n;
    }
    for (size_t k = 0; k < n; ++k) {
        const double o = double(hiddenOutput(net, k));
        out[k] = float(o);
        for (size_t i = 0; i < count; ++i) {
            sum[i] = float(addLeft(mulLeft(double(r[i][k]), o), double(sum[i])));
        }
    }
    for (size_t i = 0; i < count; ++i) {
        netAbove[first + i] = sum[i];
    }
}

void outputErrorTerms(const float* out, const float* error, float* delta, std::int32_t count) {
    for (size_t k = 0; k < size_t(count); k += 4) {
        const int m = size_t(count) - k < 4 ? int(size_t(count) - k) : 4;
        storeFirst(delta + k, productOf(derivativeOf(loadFirst(out + k, m)), loadFirst(error + k, m)), m);
    }
}

namespace {

void transposedProductOr(const float* w, std::int32_t rows, std::int32_t cols, const float* d, float* s,
                         const float* out, float* derivative) {
    const size_t r = size_t(rows);
    const size_t c = size_t(cols);
    if (c < 4) {
        // Fewer columns than lanes: each row's m weights and a sum of m.
        const int m = int(c);
        __m128 sum = _mm_setzero_ps();
        for (size_t i = 0; i < r; ++i) {
            sum = step(sum, loadFirst(w + i * c, m), _mm256_set1_pd(double(d[i])));
        }
        storeFirst(s, out == nullptr ? sum : errorTermsOf(sum, out, derivative, 0, m), m);
        return;
    }
    // The last columns, if fewer than four, again as one overlapping group
    // in the last sweep: a column's sum does not depend on the group it is
    // computed in, so the overlap rewrites the same values.
    const size_t whole = c / 4;
    const size_t groups = whole + (c % 4 != 0 ? 1 : 0);
    inSweeps(groups, kMaxColumnGroups, [&](size_t first, size_t count) {
        size_t at[kMaxColumnGroups];
        for (size_t g = 0; g < count; ++g) {
            at[g] = first + g < whole ? 4 * (first + g) : c - 4;
        }
        auto sweep = [&]<int C>() {
            transposedColumns<C>(w, r, c, at, d, s, out, derivative);
        };
        withGroups<kMaxColumnGroups>(count, sweep);
    });
}

}  // namespace

void transposedProduct(const float* w, std::int32_t rows, std::int32_t cols, const float* d, float* s) {
    transposedProductOr(w, rows, cols, d, s, nullptr, nullptr);
}

void hiddenErrorTerms(const float* w, std::int32_t rows, std::int32_t cols, const float* above, const float* out,
                      float* derivative, float* delta) {
    transposedProductOr(w, rows, cols, above, delta, out, derivative);
}

void updateWeights(float* w, std::int32_t rows, std::int32_t cols, float rate, const float* delta, const float* out) {
    const size_t c = size_t(cols);
    const double widened = rate;
    alignas(32) double od[kWide];
    for (size_t j0 = 0; j0 < c; j0 += kWide) {
        const size_t n = c - j0 < kWide ? c - j0 : kWide;
        widenInto(out + j0, n, od);
        const size_t whole = n - n % 4;
        const __m256d tailOut = whole < n ? _mm256_load_pd(od + whole) : _mm256_setzero_pd();
        const __m128d tailOut2 = _mm256_castpd256_pd128(tailOut);
        for (size_t i = 0; i < size_t(rows); ++i) {
            const __m256d s = stepOf(widened, delta[i]);
            float* r = w + i * c + j0;
            for (size_t j = 0; j < whole; j += 4) {
                _mm_storeu_ps(r + j, updated(_mm_loadu_ps(r + j), s, _mm256_load_pd(od + j)));
            }
            // The last columns as a narrow group: an update must not run
            // twice on a weight.
            if (const int m = int(n - whole); m > 2) {
                storeFirst(r + whole, updated(loadFirst(r + whole, m), s, tailOut), m);
            } else if (m != 0) {
                // Two lanes or one convert faster in 128 bits.
                storeFirst(r + whole, updated(loadFirst(r + whole, m), _mm256_castpd256_pd128(s), tailOut2), m);
            }
        }
    }
}

namespace {

template <PenaltyKind K>
void updateWithPenalty(float* w, size_t rows, size_t c, float rate, const float* delta, const float* out,
                       const PenaltyTerms& t) {
    const double widened = rate;
    alignas(32) double od[kWide];
    for (size_t j0 = 0; j0 < c; j0 += kWide) {
        const size_t n = c - j0 < kWide ? c - j0 : kWide;
        widenInto(out + j0, n, od);
        const size_t whole = n - n % 4;
        const __m256d tailOut = whole < n ? _mm256_load_pd(od + whole) : _mm256_setzero_pd();
        const int m = int(n - whole);
        for (size_t i = 0; i < rows; ++i) {
            const __m256d s = stepOf(widened, delta[i]);
            float* r = w + i * c + j0;
            size_t j = 0;
            if (j0 == 0 && whole != 0) {
                _mm_storeu_ps(r, penalised<K>(_mm_loadu_ps(r), s, _mm256_load_pd(od), t, true));
                j = 4;
            }
            for (; j < whole; j += 4) {
                _mm_storeu_ps(r + j, penalised<K>(_mm_loadu_ps(r + j), s, _mm256_load_pd(od + j), t, false));
            }
            // The last columns as a narrow group: an update must not run
            // twice on a weight.
            if (m != 0) {
                const bool bias = j0 == 0 && whole == 0;
                storeFirst(r + whole, penalised<K>(loadFirst(r + whole, m), s, tailOut, t, bias), m);
            }
        }
    }
}

template <PenaltyKind K>
void panelWithPenalty(float* panel, size_t count, size_t c, float rate, const float* delta, const float* out,
                      const PenaltyTerms& t) {
    const double widened = rate;
    alignas(32) double od[kWide];
    for (size_t j0 = 0; j0 < c; j0 += kWide) {
        const size_t n = c - j0 < kWide ? c - j0 : kWide;
        widenInto(out + j0, n, od);
        for (size_t g = 0; g < (count + 3) / 4; ++g) {
            const size_t i = 4 * g;
            const int lanes = count - i < 4 ? int(count - i) : 4;
            const __m256d s = mulLeft(_mm256_set1_pd(widened), widen(loadFirst(delta + i, lanes)));
            float* p = panel + (g * c + j0) * 4;
            size_t j = 0;
            if (j0 == 0) {
                // Column 0 holds the four rows' bias weights.
                _mm_store_ps(p, updated(_mm_load_ps(p), s, _mm256_broadcast_sd(od)));
                j = 1;
            }
            for (; j < n; ++j) {
                _mm_store_ps(p + 4 * j, penalised<K>(_mm_load_ps(p + 4 * j), s, _mm256_broadcast_sd(od + j), t, false));
            }
        }
    }
}

}  // namespace

void updateWeightsWithPenalty(float* w, std::int32_t rows, std::int32_t cols, float rate, const float* delta,
                              const float* out, const PenaltyTerms& terms) {
    if (terms.kind == PenaltyKind::Elimination) {
        updateWithPenalty<PenaltyKind::Elimination>(w, size_t(rows), size_t(cols), rate, delta, out, terms);
    } else {
        updateWithPenalty<PenaltyKind::Decay>(w, size_t(rows), size_t(cols), rate, delta, out, terms);
    }
}

void panelUpdateWithPenalty(float* panel, std::int32_t count, std::int32_t cols, float rate, const float* delta,
                            const float* out, const PenaltyTerms& terms) {
    if (terms.kind == PenaltyKind::Elimination) {
        panelWithPenalty<PenaltyKind::Elimination>(panel, size_t(count), size_t(cols), rate, delta, out, terms);
    } else {
        panelWithPenalty<PenaltyKind::Decay>(panel, size_t(count), size_t(cols), rate, delta, out, terms);
    }
}

std::size_t panelFloats(std::int32_t count, std::int32_t cols) {
    return (size_t(count) + 3) / 4 * 4 * size_t(cols);
}

void toPanel(const float* w, std::int32_t count, std::int32_t cols, float* panel) {
    const size_t c = size_t(cols);
    for (size_t g = 0; g < (size_t(count) + 3) / 4; ++g) {
        for (size_t j = 0; j < c; ++j) {
            for (size_t r = 0; r < 4; ++r) {
                const size_t i = 4 * g + r;
                panel[(g * c + j) * 4 + r] = i < size_t(count) ? w[i * c + j] : 0.0f;
            }
        }
    }
}

void fromPanel(const float* panel, std::int32_t count, std::int32_t cols, float* w) {
    const size_t c = size_t(cols);
    for (size_t i = 0; i < size_t(count); ++i) {
        for (size_t j = 0; j < c; ++j) {
            w[i * c + j] = panel[((i / 4) * c + j) * 4 + i % 4];
        }
    }
}

void panelNetInputs(const float* panel, std::int32_t count, std::int32_t cols, const float* x, float* net) {
    const size_t c = size_t(cols);
    const size_t groups = (size_t(count) + 3) / 4;
    alignas(32) double xd[kWide];
    // The sums of whole groups, also of the lanes past count, wait here
    // between column chunks; count of them go to net.
    alignas(16) float sums[4 * kMaxRowGroups];
    inSweeps(groups, kMaxRowGroups, [&](size_t first, size_t sweepGroups) {
        for (size_t k0 = 0; k0 < c; k0 += kWide) {
            const size_t n = c - k0 < kWide ? c - k0 : kWide;
            widenInto(x + k0, n, xd);
            const float* groupPanel = panel + first * c * 4;
            auto sweep = [&]<int G>() {
                panelSweep<G>(groupPanel, c, 0, k0, n, xd, sums);
            };
            withGroups<kMaxRowGroups>(sweepGroups, sweep);
        }
        for (size_t g = 0; g < sweepGroups; ++g) {
            const size_t i = 4 * (first + g);
            const int lanes = size_t(count) - i < 4 ? int(size_t(count) - i) : 4;
            storeFirst(net + i, _mm_load_ps(sums + 4 * g), lanes);
        }
    });
}

void panelUpdate(float* panel, std::int32_t count, std::int32_t cols, float rate, const float* delta,
                 const float* out) {
    const size_t c = size_t(cols);
    const double widened = rate;
    alignas(32) double od[kWide];
    for (size_t j0 = 0; j0 < c; j0 += kWide) {
        const size_t n = c - j0 < kWide ? c - j0 : kWide;
        widenInto(out + j0, n, od);
        for (size_t g = 0; g < (size_t(count) + 3) / 4; ++g) {
            const size_t i = 4 * g;
            const int lanes = size_t(count) - i < 4 ? int(size_t(count) - i) : 4;
            // learnRate times each row's error term first, kept in double.
            const __m256d s = mulLeft(_mm256_set1_pd(widened), widen(loadFirst(delta + i, lanes)));
            float* p = panel + (g * c + j0) * 4;
            for (size_t j = 0; j < n; ++j) {
                _mm_store_ps(p + 4 * j, updated(_mm_load_ps(p + 4 * j), s, _mm256_broadcast_sd(od + j)));
            }
        }
    }
}

}  // namespace quarvel::avx2
