/*
 * Decides whether a weight penalty is on and forms its constants in double before an update.
 */
#include "engine/weight_penalty.h"

#include "engine/ordered_arithmetic.h"

namespace quarvel {

bool penaltyApplies(const WeightPenalty& penalty) {
    return penalty.kind != PenaltyKind::None && penalty.strength != 0.0f;
}

PenaltyTerms penaltyTerms(const WeightPenalty& penalty, float learnRate) {
    const double rateTimesStrength = ordered::mul(double(learnRate), double(penalty.strength));
    if (penalty.kind != PenaltyKind::Elimination) {
        return {penalty.kind, rateTimesStrength, 0.0};
    }
    const double inverse = 1.0 / double(penalty.scale);
    // Strength 0.5, learnRate 0.5 and scale 2 give inverse 0.5 and factor ((2·0.25)·0.5)·0.5 =
    // 0.125.
    return {penalty.kind, ordered::mul(ordered::mul(ordered::mul(2.0, rateTimesStrength), inverse), inverse), inverse};
}

}  // namespace quarvel
