// The entries that describe a new network, as the parameter dialogs hold
// them: 16-bit integers, with the dialogs' wrap of typed values.
// engine/create_network.h turns them into a network.
#pragma once

#include <array>
#include <cstdint>

#include "engine/defaults.h"

namespace quarvel {

struct NetworkEntries {
    std::int16_t layerCountEntry = 0;
    std::int16_t inputCountEntry = 0;
    std::int16_t outputCountEntry = 0;
    std::array<std::int16_t, kMaxHiddenLayers> hiddenSizes{};  // each counts its bias unit
    std::int16_t randomSeed = 0;
    float randomSeedValue = 0.0f;       // the seed field read as a real number, as its dialog shows it
    std::int16_t observationCount = 0;  // patterns in the training data file
};

}  // namespace quarvel
