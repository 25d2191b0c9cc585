/*
 * Computes the number, text and markings of grid cells. The GridMatches constructor copies and
 * sorts the propagated values once; isReal and isCrossed then turn a cell number into its value
 * with gridCellValue and search those copies, so values stored later do not show until a new
 * object is built.
 */
#include "engine/result_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quarvel {

std::int16_t gridCellNumber(std::int16_t rangeFrom, std::int16_t rangeStep, std::int16_t columns, int row, int column) {
    // 64 bits keep the product and sum exact before the wrap: from 32767 with step 1, row 0 and
    // column 1 give 32768, returned as -32768.
    const std::int64_t index = std::int64_t(row) * columns + column;
    const std::int64_t number = rangeFrom + index * rangeStep;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(number & 0xFFFF));
}

std::string gridCellText(std::int16_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d ", int(number));
    std::string shown(text);
    shown.resize(3, ' ');
    return shown;
}

float gridCellValue(std::int16_t number) {
    return float(number) / 100.0f;
}

GridMatches::GridMatches(const PredictionStore& predictions, std::span<const float> realResults,
                         std::int16_t realResultsRead) {
    const std::vector<float> stored = predictions.snapshot();
    predictions_.reserve(stored.size());
    for (std::size_t k = 1; k < stored.size(); ++k) {
        // NaN has no order, so it would break the sort and the binary search.
        if (!std::isnan(stored[k])) {
            predictions_.push_back(double(stored[k]));
        }
    }
    // Sorted once per repaint, so that each cell looks up its window in
    // log time instead of comparing every value.
    std::sort(predictions_.begin(), predictions_.end());
    // A negative count becomes 0 instead of a huge size_t.
    const std::size_t read = std::min<std::size_t>(std::max<int>(realResultsRead, 0), realResults.size());
    realResults_.assign(realResults.begin(), realResults.begin() + std::ptrdiff_t(read));
}

bool GridMatches::isReal(std::int16_t number) const {
    const float value = gridCellValue(number);
    return std::any_of(realResults_.begin(), realResults_.end(), [value](float real) { return real == value; });
}

bool GridMatches::isCrossed(std::int16_t number) const {
    const double value = gridCellValue(number);
    const double low = value - 0.005;
    const double high = value + 0.005;
    // The smallest value above low is the one that may lie below high.
    const auto above = std::upper_bound(predictions_.begin(), predictions_.end(), low);
    return above != predictions_.end() && *above < high;
}

}  // namespace quarvel
