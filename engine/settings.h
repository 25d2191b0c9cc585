// The program's presentation and run settings: language, the result grid's
// range and size, worker priority and the number of virtual runs.
#pragma once

#include <cstdint>

#include "engine/defaults.h"
#include "engine/shared.h"

namespace quarvel {

struct Settings {
    std::int16_t languageOffset = 0;
    std::int16_t rangeFrom = 0;
    std::int16_t rangeTo = 0;
    std::int16_t rangeStep = kDefaultRangeStep;
    std::int16_t gridColumns = 0;
    std::int16_t gridRows = 0;
    std::int16_t threadPriorityClass = kDefaultPriorityClass;
    std::int16_t threadPriorityDelta = kDefaultPriorityDelta;
    Shared<std::int16_t> virtualRuns{kDefaultVirtualRuns};  // read again at every virtual step
};

}  // namespace quarvel
