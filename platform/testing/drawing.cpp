// The records of the texts drawn, and the pels of the windows.
#include "platform/testing/recorder.h"

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace quarvel::platform::test {
namespace seams {

void Recorder::textDrawn(Window client, Point baseline, std::string_view text, Color color) {
    texts[client].push_back({baseline.x, baseline.y, std::string(text), color});
}

void Recorder::areaErased(Window client, const Rect& area, bool whole) {
    // A plain lookup rather than operator[], so erasing a client that has no texts leaves no empty
    // entry behind.
    const auto it = texts.find(client);
    if (it == texts.end()) {
        return;
    }
    // A text counts as inside by the start of its baseline alone; one that merely reaches into the
    // area stays. Left and bottom belong to the area, right and top do not: with left 0 and right
    // 10, a text at x 9 is forgotten and one at x 10 is kept.
    std::erase_if(it->second, [&](const DrawnText& t) {
        return whole || (t.x >= area.left && t.x < area.right && t.y >= area.bottom && t.y < area.top);
    });
}

}  // namespace seams

namespace {

Color fromRgb(QRgb rgb) {
    return {static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
            static_cast<std::uint8_t>(qBlue(rgb))};
}

}  // namespace

std::vector<DrawnText> drawnTexts(Window window) {
    const platform::detail::Surface* surface = platform::detail::surfaceOf(window);
    if (surface == nullptr) {
        return {};
    }
    const auto& texts = seams::recorder().texts;
    // The records are keyed by the client's handle, which the surface supplies, so a frame's
    // handle finds its client's texts too.
    const auto it = texts.find(surface->client);
    return it != texts.end() ? it->second : std::vector<DrawnText>{};
}

Color pixel(Window window, int x, int y) {
    const platform::detail::Surface* surface = platform::detail::surfaceOf(window);
    if (surface == nullptr) {
        return kBlack;
    }
    const QImage& image = *surface->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return kBlack;
    }
    // The caller counts y from the bottom, QImage from the top: in an image 100 pels high, y 0
    // reads row 99.
    return fromRgb(image.pixel(x, image.height() - 1 - y));
}

Color shownPixel(Window window, int x, int y) {
    const platform::detail::Surface* surface = platform::detail::surfaceOf(window);
    if (surface == nullptr) {
        return kBlack;
    }
    // Has the widget paint itself into a pixmap, so this also covers its paint code, which pixel()
    // bypasses.
    const QImage shot = surface->widget->grab().toImage();
    if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) {
        return kBlack;
    }
    return fromRgb(shot.pixel(x, shot.height() - 1 - y));
}

FontMetrics fontMetrics() {
    const QFontMetrics metrics(platform::detail::defaultFont());
    return {metrics.horizontalAdvance(QLatin1Char('M')), metrics.ascent(), metrics.descent()};
}

}  // namespace quarvel::platform::test
