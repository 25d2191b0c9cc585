// Drawing into a client window's picture, in pels with the origin at the
// bottom left and y upward. Every client keeps its picture in a backing image;
// drawing may happen at any time on the main thread, not only in WM_PAINT, and
// what is drawn stays until it is drawn over or the client is erased or
// resized. The screen only ever shows that image.
//
// Text is DejaVu Sans Mono at 12 pels without smoothing: every character is 7
// pels wide, 11 pels reach from the baseline row upward (the baseline row
// included) and 3 below it, so characters stand with their feet on row y.
#pragma once

#include "platform/messages.h"
#include "platform/windows.h"

#include <cstdint>
#include <string_view>

namespace quarvel::platform {

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Color&) const = default;
};

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kRed{255, 0, 0};
inline constexpr Color kDarkBlue{0, 0, 128};
inline constexpr Color kDarkCyan{0, 128, 128};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Flags of Canvas::textInRect. Horizontal: left unless DT_CENTER; vertical:
// top unless DT_VCENTER or DT_BOTTOM.
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_TOP = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0100;
inline constexpr unsigned DT_VCENTER = 0x0400;
inline constexpr unsigned DT_BOTTOM = 0x0800;
inline constexpr unsigned DT_TEXTATTRS = 0x0040;  // accepted; the canvas colours always apply
inline constexpr unsigned DT_ERASERECT = 0x8000;  // fill the rectangle with the background colour first

namespace detail {
struct Surface;
}

// Draws into one client window (given it or its frame), on the main thread.
// Starts with the colour black, the background colour white and the current
// position (0, 0). Anything outside the client is clipped. What is drawn is
// shown at the next paint after the canvas ends. A canvas on anything but a
// client draws nothing.
class Canvas {
public:
    explicit Canvas(Window window);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Rect rect() const;  // the client rectangle, {0, 0, width, height}

    void setColor(Color color);
    void setBackColor(Color color);

    // The whole client in the background colour.
    void erase();

    // The first `count` characters of the text (all when count < 0), the
    // first one's baseline point at `baseline`; only the characters' own
    // pels are set, in the colour.
    void text(Point baseline, std::string_view utf8, int count = -1);

    // As text(), but the characters' cells (each as wide as a character,
    // from the lowest row below the baseline to the top row) are filled with
    // the background colour first, so the text replaces what was there.
    void textOpaque(Point baseline, std::string_view utf8, int count = -1);

    // One line of text placed in the box by the DT_ flags: DT_TOP puts the
    // characters' top row on the box's top row, DT_CENTER centres them.
    void textInRect(const Rect& box, std::string_view utf8, unsigned flags);

    // A line from the current position to `to`, both ends included; `to`
    // becomes the current position. One pel per step along the longer axis
    // (x when both are equal); the other coordinate is the exact one rounded
    // to nearest, a tie toward the first point: (0,0) to (20,18) sets (5,4)
    // and (15,13). The part outside the client costs nothing, so a line may
    // reach millions of pels beyond it.
    void moveTo(Point to);
    void lineTo(Point to);

    void pel(Point at);

private:
    void setPelUnchecked(int x, int y);
    void rasterise(Point from, Point to);

    detail::Surface* surface_ = nullptr;
    Color color_ = kBlack;
    Color backColor_ = kWhite;
    Point position_{};
};

}  // namespace quarvel::platform
