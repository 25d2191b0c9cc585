// Compiled with -mavx2 and -ffp-contract=off (never -mfma): a fused
// multiply-add would round once where the scalar loops round twice.
#include "engine/kernels_avx2.h"

#include <immintrin.h>

#include <cstddef>

namespace quarvel::avx2 {

namespace {

using std::size_t;

// Row or column groups handled together in one sweep. Each lane's running sum
// is one long chain of add, round to float and widen again; the groups of a
// sweep are independent chains that keep the vector units busy meanwhile.
constexpr int kMaxGroups = 6;

// Products and sums that return the left operand's NaN when both are NaN,
// as the scalar loops do (engine/ordered_arithmetic.h): the intrinsics would
// let the compiler swap the operands.
inline __m256d mulLeft(__m256d left, __m256d right) {
    __m256d r;
    asm("vmulpd %2, %1, %0" : "=x"(r) : "x"(left), "x"(right));
    return r;
}

inline __m256d addLeft(__m256d left, __m256d right) {
    __m256d r;
    asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(left), "x"(right));
    return r;
}

// One step of four running sums: sum = float(double(w) * x + sum), with x
// already widened and sum holding float values widened to double.
inline __m256d accumulate(__m256d sum, __m128 w, __m256d x) {
    const __m256d product = mulLeft(_mm256_cvtps_pd(w), x);
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(addLeft(product, sum)));
}

inline __m256d broadcast(float v) { return _mm256_set1_pd(double(v)); }

// Lanes 0 to m - 1 (m from 1 to 3) from p[0] to p[m - 1]; the other lanes
// repeat p[m - 1]. Reads nothing past p[m - 1].
inline __m128 loadFirst(const float* p, int m) {
    return _mm_setr_ps(p[0], p[m > 1 ? 1 : 0], p[m > 2 ? 2 : m - 1], p[m - 1]);
}

inline void storeFirst(float* p, __m128 v, int m) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    for (int c = 0; c < m; ++c) {
        p[c] = lanes[c];
    }
}

// Splits `groups` groups into sweeps of at most kMaxGroups, as even as
// possible (25 groups: 5 + 5 + 5 + 5 + 5, not 6 + 6 + 6 + 6 + 1), so that no
// sweep is left with too few chains to hide the latency of the others.
template <typename Sweep>
void inSweeps(size_t groups, Sweep sweep) {
    if (groups == 0) {
        return;
    }
    const size_t sweeps = (groups + kMaxGroups - 1) / kMaxGroups;
    size_t first = 0;
    for (size_t k = 0; k < sweeps; ++k) {
        const size_t count = groups / sweeps + (k < groups % sweeps ? 1 : 0);
        sweep(first, count);
        first += count;
    }
}

// Calls f.template operator()<G>() for the G = count known at compile time.
template <typename F>
void withGroups(size_t count, F f) {
    static_assert(kMaxGroups == 6);
    switch (count) {
        case 1: f.template operator()<1>(); break;
        case 2: f.template operator()<2>(); break;
        case 3: f.template operator()<3>(); break;
        case 4: f.template operator()<4>(); break;
        case 5: f.template operator()<5>(); break;
        case 6: f.template operator()<6>(); break;
        default: break;
    }
}

// --- net inputs: four rows per register, the block read as 4 x 4 tiles ---

// The 4 G consecutive rows starting at w; net receives their 4 G sums.
template <int G>
void netInputRows(const float* w, size_t cols, const float* x, float* net) {
    __m256d sum[G];
    for (int g = 0; g < G; ++g) {
        sum[g] = _mm256_setzero_pd();
    }
    size_t k = 0;
    for (; k + 4 <= cols; k += 4) {
        const __m256d x0 = broadcast(x[k]);
        const __m256d x1 = broadcast(x[k + 1]);
        const __m256d x2 = broadcast(x[k + 2]);
        const __m256d x3 = broadcast(x[k + 3]);
        for (int g = 0; g < G; ++g) {
            const float* r = w + size_t(4 * g) * cols + k;
            __m128 c0 = _mm_loadu_ps(r);
            __m128 c1 = _mm_loadu_ps(r + cols);
            __m128 c2 = _mm_loadu_ps(r + 2 * cols);
            __m128 c3 = _mm_loadu_ps(r + 3 * cols);
            // Rows to columns: c0 holds w(i..i+3, k), c1 w(i..i+3, k+1), ...
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            sum[g] = accumulate(sum[g], c0, x0);
            sum[g] = accumulate(sum[g], c1, x1);
            sum[g] = accumulate(sum[g], c2, x2);
            sum[g] = accumulate(sum[g], c3, x3);
        }
    }
    for (; k < cols; ++k) {
        const __m256d xk = broadcast(x[k]);
        for (int g = 0; g < G; ++g) {
            const float* r = w + size_t(4 * g) * cols + k;
            sum[g] = accumulate(sum[g], _mm_setr_ps(r[0], r[cols], r[2 * cols], r[3 * cols]), xk);
        }
    }
    for (int g = 0; g < G; ++g) {
        _mm_storeu_ps(net + 4 * g, _mm256_cvtpd_ps(sum[g]));
    }
}

// The last m rows (1 to 3) starting at w: the missing lanes repeat the last
// row, and only m sums are stored.
void netInputTail(const float* w, size_t cols, int m, const float* x, float* net) {
    const float* r0 = w;
    const float* r1 = w + size_t(m > 1 ? 1 : 0) * cols;
    const float* r2 = w + size_t(m > 2 ? 2 : m - 1) * cols;
    const float* r3 = w + size_t(m - 1) * cols;
    __m256d sum = _mm256_setzero_pd();
    size_t k = 0;
    for (; k + 4 <= cols; k += 4) {
        __m128 c0 = _mm_loadu_ps(r0 + k);
        __m128 c1 = _mm_loadu_ps(r1 + k);
        __m128 c2 = _mm_loadu_ps(r2 + k);
        __m128 c3 = _mm_loadu_ps(r3 + k);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        sum = accumulate(sum, c0, broadcast(x[k]));
        sum = accumulate(sum, c1, broadcast(x[k + 1]));
        sum = accumulate(sum, c2, broadcast(x[k + 2]));
        sum = accumulate(sum, c3, broadcast(x[k + 3]));
    }
    for (; k < cols; ++k) {
        sum = accumulate(sum, _mm_setr_ps(r0[k], r1[k], r2[k], r3[k]), broadcast(x[k]));
    }
    storeFirst(net, _mm256_cvtpd_ps(sum), m);
}

// --- transposed product: four columns per register, rows read in order ---

// The 4 C consecutive columns starting at w (row 0); s receives their sums.
template <int C>
void transposedColumns(const float* w, size_t rows, size_t cols, const float* d, float* s) {
    __m256d sum[C];
    for (int c = 0; c < C; ++c) {
        sum[c] = _mm256_setzero_pd();
    }
    for (size_t i = 0; i < rows; ++i) {
        const __m256d di = broadcast(d[i]);
        const float* r = w + i * cols;
        for (int c = 0; c < C; ++c) {
            sum[c] = accumulate(sum[c], _mm_loadu_ps(r + 4 * c), di);
        }
    }
    for (int c = 0; c < C; ++c) {
        _mm_storeu_ps(s + 4 * c, _mm256_cvtpd_ps(sum[c]));
    }
}

// A block of fewer than four columns, m of them.
void transposedNarrow(const float* w, size_t rows, size_t cols, int m, const float* d, float* s) {
    __m256d sum = _mm256_setzero_pd();
    for (size_t i = 0; i < rows; ++i) {
        sum = accumulate(sum, loadFirst(w + i * cols, m), broadcast(d[i]));
    }
    storeFirst(s, _mm256_cvtpd_ps(sum), m);
}

// --- weight update: elementwise, four columns per register ---

// The 4 C consecutive columns starting at w (row 0) and at out.
template <int C>
void updateColumns(float* w, size_t rows, size_t cols, double rate, const float* delta, const float* out) {
    __m256d o[C];
    for (int c = 0; c < C; ++c) {
        o[c] = _mm256_cvtps_pd(_mm_loadu_ps(out + 4 * c));
    }
    for (size_t i = 0; i < rows; ++i) {
        // learnRate times the error term first, kept in double.
        const __m256d step = mulLeft(_mm256_set1_pd(rate), _mm256_set1_pd(double(delta[i])));
        float* r = w + i * cols;
        for (int c = 0; c < C; ++c) {
            const __m256d old = _mm256_cvtps_pd(_mm_loadu_ps(r + 4 * c));
            _mm_storeu_ps(r + 4 * c, _mm256_cvtpd_ps(_mm256_sub_pd(old, mulLeft(step, o[c]))));
        }
    }
}

void updateNarrow(float* w, size_t rows, size_t cols, int m, double rate, const float* delta,
                  const float* out) {
    const __m256d o = _mm256_cvtps_pd(loadFirst(out, m));
    for (size_t i = 0; i < rows; ++i) {
        const __m256d step = mulLeft(_mm256_set1_pd(rate), _mm256_set1_pd(double(delta[i])));
        float* r = w + i * cols;
        const __m256d old = _mm256_cvtps_pd(loadFirst(r, m));
        storeFirst(r, _mm256_cvtpd_ps(_mm256_sub_pd(old, mulLeft(step, o))), m);
    }
}

}  // namespace

void netInputs(const float* w, std::int32_t rows, std::int32_t cols, std::int32_t firstRow,
               const float* x, float* net) {
    if (rows <= firstRow) {
        return;
    }
    const size_t c = size_t(cols);
    const size_t count = size_t(rows - firstRow);
    const float* base = w + size_t(firstRow) * c;
    float* target = net + firstRow;
    inSweeps(count / 4, [&](size_t first, size_t groups) {
        withGroups(groups, [&]<int G>() { netInputRows<G>(base + 4 * first * c, c, x, target + 4 * first); });
    });
    if (const int m = int(count % 4); m != 0) {
        const size_t done = count - size_t(m);
        netInputTail(base + done * c, c, m, x, target + done);
    }
}

void transposedProduct(const float* w, std::int32_t rows, std::int32_t cols, const float* d, float* s) {
    const size_t r = size_t(rows);
    const size_t c = size_t(cols);
    if (c < 4) {
        transposedNarrow(w, r, c, int(c), d, s);
        return;
    }
    inSweeps(c / 4, [&](size_t first, size_t groups) {
        withGroups(groups, [&]<int C>() { transposedColumns<C>(w + 4 * first, r, c, d, s + 4 * first); });
    });
    // The last columns again as one overlapping group: a column's sum does
    // not depend on the group it is computed in, so the overlap rewrites the
    // same values.
    if (c % 4 != 0) {
        transposedColumns<1>(w + (c - 4), r, c, d, s + (c - 4));
    }
}

void updateWeights(float* w, std::int32_t rows, std::int32_t cols, float rate, const float* delta,
                   const float* out) {
    const size_t r = size_t(rows);
    const size_t c = size_t(cols);
    const double widened = rate;
    inSweeps(c / 4, [&](size_t first, size_t groups) {
        withGroups(groups,
                   [&]<int C>() { updateColumns<C>(w + 4 * first, r, c, widened, delta, out + 4 * first); });
    });
    // An update must not run twice on a weight: the last columns as a narrow
    // group, not an overlapping one.
    if (const int m = int(c % 4); m != 0) {
        const size_t done = c - size_t(m);
        updateNarrow(w + done, r, c, m, widened, delta, out + done);
    }
}

}  // namespace quarvel::avx2
