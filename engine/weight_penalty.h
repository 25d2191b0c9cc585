// Opt-in penalties on the size of the weights, applied in the weight update
// of every pattern out of tolerance. Off by default: the plain update is
// then the one of backprop.h, unchanged and by its own path.
//
// With error e = output - target and error terms δ formed from it (as
// backprop.h does), the plain update is w ← w − (η·δ)·o. A penalty adds a
// term p(w) for every weight from a unit that is not a bias unit into a unit
// that is not a bias unit:
//
//   decay        p(w) = (η·L)·w
//   elimination  p(w) = (η·L)·(2w/W0²) / (1 + (w/W0)²)²
//                (the gradient of L·Σ (w/W0)² / (1 + (w/W0)²))
//
// The bias weights (column 0 of every weight matrix) and the weights into a
// hidden layer's bias unit (row 0 of the matrix below it, which no output
// depends on) keep the plain update.
//
// The operation order, one answer to the bit in the scalar loops and the
// AVX2 kernels alike (everything in double, the weight rounded to float once
// when stored; the constants formed once per update by penaltyTerms):
//
//   factor  = decay: η·L;   elimination: ((2·(η·L))·(1/W0))·(1/W0)
//   decay        p = factor·w
//   elimination  s = w·(1/W0),  q = 1 + s·s,  p = (factor·w) / (q·q)
//   w ← float((w − (η·δ)·o) − p)
#pragma once

#include <cstdint>

namespace quarvel {

enum class PenaltyKind : std::int32_t {
    None,
    Decay,        // strength L
    Elimination,  // strength L, scale W0
};

struct WeightPenalty {
    PenaltyKind kind = PenaltyKind::None;
    float strength = 0.0f;  // L, at least 0
    float scale = 1.0f;     // W0 of elimination, above 0
};

// True when the penalty changes the update: a kind other than None and a
// strength other than 0. A strength of 0 keeps the plain update, bit for bit.
bool penaltyApplies(const WeightPenalty& penalty);

// The constants of one update (a plain aggregate, as the AVX2 kernels take
// it: no function of this header runs there).
struct PenaltyTerms {
    PenaltyKind kind;
    double factor;
    double inverseScale;  // 1/W0; elimination only
};

// The constants for an update with step size learnRate, in the order above.
PenaltyTerms penaltyTerms(const WeightPenalty& penalty, float learnRate);

}  // namespace quarvel
