#include "platform/drawing.h"

#include "platform/internal.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace quarvel::platform {
namespace detail {
namespace {

QRgb toRgb(Color color) {
    return qRgb(color.red, color.green, color.blue);
}

// A line's steps along its longer axis, 0 .. steps, and how far it moves
// along the shorter one (rise >= 0).
struct LineSteps {
    std::int64_t steps = 0;
    std::int64_t rise = 0;

    // The shorter axis's distance from the first point at this step:
    // step * rise / steps rounded to nearest, a tie down (toward the first
    // point). In 128 bits, as the product may pass 2^63.
    std::int64_t offset(std::int64_t step) const {
        if (steps == 0) {
            return 0;
        }
        using Wide = unsigned __int128;
        const Wide twice = Wide(2) * Wide(step) * Wide(rise);
        return static_cast<std::int64_t>((twice + Wide(steps - 1)) / (Wide(2) * Wide(steps)));
    }
};

// One axis of a line: where it starts, which way it goes, and the image's
// size along it.
struct Axis {
    std::int64_t start = 0;
    int direction = 1;
    std::int64_t limit = 0;

    // The distances from the start, that way, that stay in 0 .. limit - 1.
    std::int64_t lowestInside() const { return direction > 0 ? -start : start - (limit - 1); }
    std::int64_t highestInside() const { return direction > 0 ? limit - 1 - start : start; }
};

// The first step in [first, last] whose offset is at least `wanted`; last + 1
// when there is none. Offsets never fall as the steps go on.
std::int64_t firstReaching(const LineSteps& line, std::int64_t first, std::int64_t last, std::int64_t wanted) {
    while (first <= last) {
        const std::int64_t middle = first + (last - first) / 2;
        if (line.offset(middle) >= wanted) {
            last = middle - 1;
        } else {
            first = middle + 1;
        }
    }
    return first;
}

// The steps [first, last] whose pel lies inside the image (none when
// first > last), found without walking the steps outside it.
std::pair<std::int64_t, std::int64_t> visibleSteps(const LineSteps& line, const Axis& major, const Axis& minor) {
    std::int64_t first = std::max<std::int64_t>(0, major.lowestInside());
    std::int64_t last = std::min(line.steps, major.highestInside());
    first = firstReaching(line, first, last, minor.lowestInside());
    last = firstReaching(line, first, last, minor.highestInside() + 1) - 1;
    return {first, last};
}

}  // namespace

QFont defaultFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(12);  // pels, whatever the screen's scale factor
    font.setStyleHint(QFont::Monospace);
    // Unsmoothed, so every pel of a character has exactly the text colour.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void fillSurface(Surface& surface, const Rect& area, unsigned rgb) {
    QImage& image = *surface.image;
    const int height = image.height();
    const QRect box(area.left, height - area.top, area.width(), area.height());
    QPainter painter(&image);
    painter.fillRect(box, QColor::fromRgb(rgb));
    if (Observer* watcher = observer()) {
        // Erasing the whole client also hides the texts whose point lies
        // outside it (rows pushed below a low window's bottom edge).
        const bool whole = area.left <= 0 && area.bottom <= 0 && area.right >= image.width() && area.top >= height;
        watcher->areaErased(surface.client, area, whole);
    }
}

}  // namespace detail

Canvas::Canvas(Window window) : surface_(detail::surfaceOf(window)) {
    if (surface_ != nullptr && surface_->image->isNull()) {
        surface_ = nullptr;
    }
}

Canvas::~Canvas() {
    if (surface_ != nullptr) {
        surface_->widget->update();
    }
}

Rect Canvas::rect() const {
    if (surface_ == nullptr) {
        return {};
    }
    return {0, 0, surface_->image->width(), surface_->image->height()};
}

void Canvas::setColor(Color color) {
    color_ = color;
}

void Canvas::setBackColor(Color color) {
    backColor_ = color;
}

void Canvas::erase() {
    if (surface_ != nullptr) {
        detail::fillSurface(*surface_, rect(), detail::toRgb(backColor_));
    }
}

void Canvas::text(Point baseline, std::string_view utf8, int count) {
    if (surface_ == nullptr) {
        return;
    }
    const std::string drawn = count < 0 ? std::string(utf8) : firstCharacters(utf8, static_cast<std::size_t>(count));
    QImage& image = *surface_->image;
    {
        QPainter painter(&image);
        painter.setFont(detail::defaultFont());
        painter.setPen(QColor::fromRgb(detail::toRgb(color_)));
        // Qt's baseline lies between pel rows; the one just below the
        // characters' bottom row (which is row y counted from the bottom)
        // is the image's row height - y. Drawn with no transform, so
        // characters stay upright.
        painter.drawText(QPoint(baseline.x, image.height() - baseline.y), QString::fromStdString(drawn));
    }
    if (Observer* watcher = observer()) {
        watcher->textDrawn(surface_->client, baseline, drawn, color_);
    }
}

void Canvas::textOpaque(Point baseline, std::string_view utf8, int count) {
    if (surface_ == nullptr) {
        return;
    }
    const std::string drawn = count < 0 ? std::string(utf8) : firstCharacters(utf8, static_cast<std::size_t>(count));
    const QFontMetrics metrics(detail::defaultFont());
    const int width = metrics.horizontalAdvance(QString::fromStdString(drawn));
    detail::fillSurface(*surface_,
                        {baseline.x, baseline.y - metrics.descent(), baseline.x + width, baseline.y + metrics.ascent()},
                        detail::toRgb(backColor_));
    text(baseline, drawn);
}

void Canvas::textInRect(const Rect& box, std::string_view utf8, unsigned flags) {
    if (surface_ == nullptr) {
        return;
    }
    if ((flags & DT_ERASERECT) != 0) {
        detail::fillSurface(*surface_, box, detail::toRgb(backColor_));
    }
    const QFontMetrics metrics(detail::defaultFont());
    const int width = metrics.horizontalAdvance(detail::qs(utf8));
    const int ascent = metrics.ascent();
    const int descent = metrics.descent();
    int x = box.left;
    if ((flags & DT_CENTER) != 0) {
        x = box.left + (box.width() - width) / 2;
    }
    int y = box.top - ascent;
    if ((flags & DT_VCENTER) != 0) {
        y = box.bottom + (box.height() - ascent - descent) / 2 + descent;
    } else if ((flags & DT_BOTTOM) != 0) {
        y = box.bottom + descent;
    }
    text({x, y}, utf8);
}

void Canvas::moveTo(Point to) {
    position_ = to;
}

void Canvas::lineTo(Point to) {
    if (surface_ != nullptr) {
        rasterise(position_, to);
    }
    position_ = to;
}

void Canvas::rasterise(Point from, Point to) {
    const QImage& image = *surface_->image;
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    detail::LineSteps line;
    line.steps = alongX ? std::llabs(dx) : std::llabs(dy);
    line.rise = alongX ? std::llabs(dy) : std::llabs(dx);
    const detail::Axis major{alongX ? from.x : from.y, (alongX ? dx : dy) < 0 ? -1 : 1,
                             alongX ? image.width() : image.height()};
    const detail::Axis minor{alongX ? from.y : from.x, (alongX ? dy : dx) < 0 ? -1 : 1,
                             alongX ? image.height() : image.width()};
    const auto [first, last] = detail::visibleSteps(line, major, minor);
    for (std::int64_t i = first; i <= last; ++i) {
        const auto a = static_cast<int>(major.start + major.direction * i);
        const auto b = static_cast<int>(minor.start + minor.direction * line.offset(i));
        setPelUnchecked(alongX ? a : b, alongX ? b : a);
    }
}

void Canvas::pel(Point at) {
    if (surface_ != nullptr) {
        setPelUnchecked(at.x, at.y);
    }
}

void Canvas::setPelUnchecked(int x, int y) {
    QImage& image = *surface_->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return;
    }
    reinterpret_cast<QRgb*>(image.scanLine(image.height() - 1 - y))[x] = detail::toRgb(color_);
}

}  // namespace quarvel::platform
