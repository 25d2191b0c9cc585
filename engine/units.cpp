/*
 * Evaluates the network's unit functions; the derivative calls logistic again, so x = 0 gives 0.5,
 * then 0.25.
 */
#include "engine/units.h"

#include <cmath>

namespace quarvel {

float constantOne(float) {
    return 1.0f;
}

float constantZero(float) {
    return 0.0f;
}

float logistic(float x) {
    return static_cast<float>(1.0 / (1.0 + std::exp(-static_cast<double>(x))));
}

float logisticDerivative(float x) {
    const double f = logistic(x);
    return static_cast<float>((1.0 - f) * f);
}

}  // namespace quarvel
