#include "chart/chart_window.h"

#include "resources/program_messages.h"

namespace quarvel::chart {

long chartWindowProc(AppState& /*state*/, platform::Window window, unsigned msg, long p1, long p2) {
    switch (msg) {
        case resources::msgDrawChart:
            return 0;
        case resources::msgDrawGrid:
            return 0;
        default:
            return platform::defaultProc(window, msg, p1, p2);
    }
}

}  // namespace quarvel::chart
