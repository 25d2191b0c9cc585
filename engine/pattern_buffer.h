// The training patterns in memory: patternCount patterns of width n + m
// floats each (n inputs, then m targets), one after another, and the read
// position of the next pattern to feed. datafiles/training_set.h fills it
// from a file; a program may fill it itself (allocate values, set
// patternCount and width, write the patterns).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/float_block.h"

namespace quarvel {

struct PatternBuffer {
    FloatBlock values;              // trainingBuffer
    std::int32_t patternCount = 0;  // patterns held
    std::int32_t width = 0;         // values per pattern: inputs + targets
    std::size_t cursor = 0;         // patternCursor: index of the next value to feed

    bool loaded() const { return patternCount > 0 && width > 0 && !values.empty(); }
    float* pattern(std::int32_t k) { return values.data() + std::size_t(k) * std::size_t(width); }
    std::size_t valueCount() const { return std::size_t(patternCount) * std::size_t(width); }
};

}  // namespace quarvel
