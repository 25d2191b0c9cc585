// What the result grid shows in each cell: its number, the text of that
// number, whether a real result equals its value (a white number) and whether
// a propagated value falls within half a hundredth of it (a cross). The chart
// window only places these in its cells.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/prediction_store.h"

namespace quarvel {

// The number of the cell in `row` (from the top) and `column` of a grid of
// `columns` columns: rangeFrom + (row * columns + column) * rangeStep, wrapped
// to a signed 16-bit number as the cell-by-cell count wraps.
std::int16_t gridCellNumber(std::int16_t rangeFrom, std::int16_t rangeStep, std::int16_t columns, int row, int column);

// The cell's text: the number as "%d " prints it, cut or padded with blanks to
// 3 characters (1234 shows "123", -5 shows "-5 ").
std::string gridCellText(std::int16_t number);

// The value a cell stands for, number / 100 in single precision.
float gridCellValue(std::int16_t number);

// The matches of one grid repaint, taken from copies made at its start: the
// propagated values 1 .. count of the store, and the real results that were
// read (the first `realResultsRead` of the array, and never beyond its end).
class GridMatches {
public:
    GridMatches(const PredictionStore& predictions, std::span<const float> realResults, std::int16_t realResultsRead);

    // Some real result equals the cell's value exactly as a single (-0.0
    // equals 0.0; NaN equals nothing).
    bool isReal(std::int16_t number) const;

    // Some propagated value p lies strictly between the cell's value minus
    // and plus 0.005, all in double: two cells when p is on the edge between
    // them, none when no cell's window holds it (NaN, infinities).
    bool isCrossed(std::int16_t number) const;

private:
    std::vector<double> predictions_;  // widened, sorted, without NaN
    std::vector<float> realResults_;
};

}  // namespace quarvel
