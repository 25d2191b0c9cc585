// The state of one program run, composed of its parts.
//
// The desktop program owns one AppState for the whole run; each command of
// the batch front end makes its own. Core functions take only the parts they
// read and write; only the chains that a menu command runs as a whole
// (datafiles/propagation.h, training/chains.h, training/virtual_loop.h) take
// the whole state.
#pragma once

#include "engine/file_names.h"
#include "engine/learning_values.h"
#include "engine/network.h"
#include "engine/network_entries.h"
#include "engine/pattern_buffer.h"
#include "engine/results.h"
#include "engine/settings.h"
#include "engine/training_progress.h"

namespace quarvel {

struct AppState {
    Network network;
    PatternBuffer patterns;  // the training patterns, with the read position
    NetworkEntries entries;
    LearningValues learning;
    TrainingProgress progress;
    Results results;
    FileNames files;
    Settings settings;
};

}  // namespace quarvel
