// The four unit functions of the network and their tables.
//
// A unit function maps a unit's float net input to its float output. Bias
// units use constantOne (derivative constantZero); every other unit is
// logistic. logistic is evaluated as 1 / (1 + exp(-x)) in double with the C
// library's exp and rounded to float once, which fixes the last bit of every
// result. None of them fails; a NaN input gives a NaN output.
#pragma once

namespace quarvel {

using UnitFunction = float (*)(float);

float constantOne(float x);
float constantZero(float x);
float logistic(float x);
// (1 - f) * f in double, with f = logistic(x) already rounded to float.
float logisticDerivative(float x);

}  // namespace quarvel
