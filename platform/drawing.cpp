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

namespace quarvel::platform {
namespace detail {
namespace {

QRgb toRgb(Color color) {
    return qRgb(color.red, color.green, color.blue);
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

void Canvas::textInRect(const Rect& box, std::string_view utf8, unsigned flags) {
    if (surface_ == nullptr) {
        return;
    }
    if ((flags & DT_ERASERECT) != 0) {
        detail::fillSurface(*surface_, box, detail::toRgb(backColor_));
    }
    const QFontMetrics metrics(detail::defaultFont());
    const int width = metrics.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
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
        // Bresenham on the pels themselves: both ends set, exactly the same
        // pels whichever way the image is stored.
        int x = position_.x;
        int y = position_.y;
        const int dx = std::abs(to.x - x);
        const int dy = -std::abs(to.y - y);
        const int stepX = x < to.x ? 1 : -1;
        const int stepY = y < to.y ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            setPelUnchecked(x, y);
            if (x == to.x && y == to.y) {
                break;
            }
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += stepX;
            }
            if (twice <= dx) {
                error += dx;
                y += stepY;
            }
        }
    }
    position_ = to;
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
