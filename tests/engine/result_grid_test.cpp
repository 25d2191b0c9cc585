/*
 * Checks a grid whose cells carry 16-bit numbers: which number falls in which cell, the short text
 * shown for it, and which cells are marked. A cell number stands for hundredths, so cell 47 means
 * 0.47. Marks come from two sources held by GridMatches: propagated values from a PredictionStore
 * cross a cell by lying close to it, and real results turn a cell white by matching it exactly.
 * The marking tests fill one source, leave the other empty and ask about a range of cell numbers
 * in turn.
 */
#include "engine/result_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "datafiles/number_text.h"

namespace quarvel {
namespace {

// The expected number is from + step * (row * columns + column), reduced to 16 bits. From 5 with
// step 1 and 10 columns, row 2, column 3 gives 5 + 23 = 28.
TEST(ResultGrid, CellNumbersCountFromTheTopLeftAndWrapIn16Bits) {
    struct Case {
        std::int16_t from;
        std::int16_t step;
        std::int16_t columns;
        int row;
        int column;
        std::int16_t number;
    };
    const Case cases[] = {
        {0, 1, 10, 0, 0, 0},
        {0, 1, 10, 9, 9, 99},
        {5, 1, 10, 2, 3, 28},
        {-123, 1357, 10, 0, 1, 1234},
        {-123, 1357, 10, 3, 4, -19521},  // -123 + 34 * 1357 = 46015, less 65536
        {32767, 1, 10, 0, 1, -32768},
        {7, 0, 10, 5, 5, 7},
        {10, -3, 4, 1, 1, -5},               // 10 - 3 * 5
        {0, 32767, 32767, 32766, 32766, 0},  // 32767 * 32766 * 2^15 is a multiple of 2^16
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gridCellNumber(c.from, c.step, c.columns, c.row, c.column), c.number)
            << c.from << " by " << c.step << " at " << c.row << "," << c.column;
    }
    // The same as counting cell by cell in 16 bits, row after row.
    std::int16_t counted = -123;
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 7; ++column) {
            ASSERT_EQ(gridCellNumber(-123, 1357, 7, row, column), counted) << row << "," << column;
            // Adding as unsigned and converting back wraps modulo 2^16. Cell 24 holds 32445; the
            // next sum, 33802, becomes -31734, so this walk does cross the wrap.
            counted = std::int16_t(std::uint16_t(counted) + 1357u);
        }
    }
}

// Longer numbers are cut after three characters, not rounded, and a minus sign uses one of them:
// -123 shows as -12.
TEST(ResultGrid, CellTextsAreThreeCharactersOfTheNumberAndABlank) {
    const std::pair<std::int16_t, const char*> cases[] = {
        {0, "0  "}, {47, "47 "}, {999, "999"}, {1234, "123"}, {-5, "-5 "}, {-123, "-12"}, {-32768, "-32"},
    };
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(gridCellText(number), text) << number;
    }
}

// The cells 0 .. 99 that one propagated value, as a data file gives it, crosses.
std::vector<int> crossedBy(const char* text) {
    float value = 0.0f;
    NumberScanner scanner(text);
    EXPECT_TRUE(scanner.readFloat(value)) << text;
    PredictionStore store;
    EXPECT_TRUE(store.append(std::vector<float>{value}).ok());
    const GridMatches matches(store, {}, 0);
    std::vector<int> cells;
    for (int number = 0; number <= 99; ++number) {
        if (matches.isCrossed(std::int16_t(number))) {
            cells.push_back(number);
        }
    }
    return cells;
}

TEST(ResultGrid, APropagatedValueCrossesTheCellsWithinHalfAHundredth) {
    // Bounds in float would miss 0.475 in cell 47; rounding p * 100 would give
    // one cell where the strict double bounds give two.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"0.4749", {47}}, {"0.4751", {48}}, {"0.475", {47, 48}}, {"0.085", {}}, {"0.125", {13}}, {"0.005", {0, 1}},
        {"-0.0", {0}},    {"0.0", {0}},     {"nan", {}},         {"inf", {}},   {"-inf", {}},    {"5.0", {}},
    };
    // A value near the boundary between two cells may cross both, one or neither: 0.475 crosses 47
    // and 48, 0.125 only 13, and 0.085 none.
    for (const auto& [text, cells] : cases) {
        EXPECT_EQ(crossedBy(text), cells) << text;
    }
}

TEST(ResultGrid, ManyValuesEachCrossTheirOwnCell) {
    PredictionStore store;
    std::vector<float> values;
    for (int k = 0; k < 40000; ++k) {
        // The extra 0.001 keeps each value well inside its own cell. Every third value is NaN,
        // which must not hide the others; as 3 and 50 share no factor, all of 0 to 49 still occur
        // among the rest.
        values.push_back(k % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(k % 50) / 100.0f + 0.001f);
    }
    ASSERT_TRUE(store.append(values).ok());
    const GridMatches matches(store, {}, 0);
    for (int number = -10; number < 60; ++number) {
        EXPECT_EQ(matches.isCrossed(std::int16_t(number)), number >= 0 && number < 50) << number;
    }
}

TEST(ResultGrid, ARealResultTurnsTheCellOfItsExactValueWhite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> reals;
        // How many entries of reals count. It is capped by the array's length, and a negative
        // count means none.
        std::int16_t read;
        std::vector<int> white;
    };
    const Case cases[] = {
        {{0.5f}, 1, {50}},       {{0.505f}, 1, {}},
        {{0.5f, 0.5f}, 2, {50}}, {{-0.0f}, 1, {0}},
        {{nan}, 1, {}},          {{0.2f, 0.3f}, 1, {20}},  // only the entries that were read
        {{0.2f}, 5, {20}},                                 // and never beyond the array
        {{0.2f}, -1, {}},        {{-0.07f, 0.99f}, 2, {-7, 99}},
    };
    PredictionStore none;
    for (const Case& c : cases) {
        const GridMatches matches(none, c.reals, c.read);
        std::vector<int> white;
        for (int number = -20; number <= 120; ++number) {
            if (matches.isReal(std::int16_t(number))) {
                white.push_back(number);
            }
        }
        EXPECT_EQ(white, c.white) << "first real " << c.reals[0] << ", read " << c.read;
    }
}

}  // namespace
}  // namespace quarvel
