/*
 * Paints the main window's client area: a heading, then the text rows that statusRows works out
 * from the state.
 */
#include "shell/status_display.h"

#include <ctime>

#include "platform/drawing.h"
#include "platform/windows.h"
#include "resources/resources.h"
#include "shell/status_layout.h"

namespace quarvel::shell {

namespace {

constexpr int kHeadingBuffer = 64;

}  // namespace

void drawStatusDisplay(const AppState& state, platform::Window client, bool stopped) {
    platform::Canvas canvas(client);
    canvas.setColor(platform::kDarkCyan);
    const platform::Rect area = canvas.rect();
    // DT_ERASERECT clears the whole area, so this call must come before any row is drawn.
    canvas.textInRect(area,
                      platform::loadString(resources::kStatusHeading + state.settings.languageOffset, kHeadingBuffer),
                      platform::DT_ERASERECT | platform::DT_CENTER | platform::DT_TOP | platform::DT_TEXTATTRS);
    // The height is needed because baselines count from the bottom edge.
    for (const StatusText& row : statusRows(state, platform::loadString, area.height(), std::time(nullptr), stopped)) {
        canvas.text({row.x, row.baseline}, row.text);
    }
}

}  // namespace quarvel::shell
