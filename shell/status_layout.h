// What the status display of the main window shows, as texts at baseline
// points, worked out from the state alone so that it can be checked without
// a window.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/app_state.h"

namespace quarvel::shell {

struct StatusText {
    int x;             // pels from the left edge of the client area
    int baseline;      // pels from its bottom edge
    std::string text;  // exactly the characters drawn (UTF-8)
};

// Loads string `id` cut to `size` - 1 characters, as the string tables do.
using StringLoader = std::function<std::string(int id, int size)>;

// The rows of the display below its heading, for a client area `height`
// pels high, drawn at `now`: labels at x = 20 (20 characters, padded), file
// names at x = 200 (up to 30 characters whole; a longer one as "..." and its
// last 27), values at x = 200 (10 characters, padded and
// cut), layer sizes at x = 250, 300, ..., and, once a training has started,
// its start time at x = 140 and the time of drawing at x = 240.
// After a run that Stop ended, `stopped` adds string 2311 + languageOffset
// ("stopped") at x = 300 in the cycle row.
std::vector<StatusText> statusRows(const AppState& state, const StringLoader& load, int height, std::time_t now,
                                   bool stopped = false);

// A time of day as the display shows it: "%.2d:%.2d:%.4d" of the local hour,
// minute and second.
std::string clockText(std::time_t t);

}  // namespace quarvel::shell
