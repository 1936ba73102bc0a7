// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry of what the toolkit measures for us, kept free of the toolkit so
// that it is tested without a display: when a measured size is believed,
// where a label's text may run, which font size fits a room, and where a
// window goes so that its frame, not only its client area, is centred.
// The widgets that use it live in app/text_fit and app/toolkit/window_frame.
#pragma once

#include <algorithm>

namespace velkor::geometry {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;

    constexpr int right() const { return left + width; }
    constexpr int bottom() const { return top + height; }
    constexpr bool empty() const { return width <= 0 || height <= 0; }
    constexpr bool intersects(const Rect& o) const
    {
        return !empty() && !o.empty() && left < o.right() && o.left < right() && top < o.bottom() && o.top < bottom();
    }
    constexpr bool contains(const Rect& o) const
    {
        return o.left >= left && o.top >= top && o.right() <= right() && o.bottom() <= bottom();
    }
    constexpr bool contains_point(int x, int y) const { return x >= left && x < right() && y >= top && y < bottom(); }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A size measured by the font system is used only when it lies in
// [0, limit]. Anything else is a measurement gone wrong (a font system
// without fonts hands back heights of tens of thousands of pixels, or
// whatever was in memory) and gives `fallback`, a size known without it.
constexpr int sane_extent(int measured, int limit, int fallback)
{
    return measured >= 0 && measured <= limit ? measured : fallback;
}

// What a line of text of a font `font_px` pixels high may take: no font
// has lines taller than two and a half times its size, and no glyph is
// wider than two of its size. The fallbacks are those of a plain sans font
// (lines 1.25 times the size, glyphs as wide as the size).
struct TextLimits {
    int max_height, fallback_height, max_width, fallback_width;
};
constexpr TextLimits text_limits(int font_px, int lines, int chars)
{
    font_px = std::max(font_px, 1);
    lines = std::max(lines, 1);
    chars = std::max(chars, 0);
    return TextLimits{lines * font_px * 5 / 2, lines * ((font_px * 5 + 3) / 4), chars * font_px * 2, chars * font_px};
}

// How a text is anchored in its box: it grows away from its anchor.
enum class Anchor { Left, Right };

// What lies around a text, as the text's room sees it.
enum class Neighbour {
    Control,    // any other control: the text must stop short of it
    Enclosure,  // a frame round the text: the text stays inside its border
    Underline,  // the line under a heading: the heading must not overhang it
};

// The room of a text: its own box, cut back on the free side (away from
// its anchor) a pixel short of where another control begins, so that the
// text keeps its place and does not touch it; inside an enclosing frame it
// is cut to the frame's inside on every side; a heading ends where its
// underline ends. `thickness` is the border width of an enclosure.
inline constexpr int kTextGap = 1;
constexpr Rect text_room(Rect own, Anchor anchor, Rect other, Neighbour kind, int thickness = 0)
{
    switch (kind) {
    case Neighbour::Control:
        if (!own.intersects(Rect{other.left - kTextGap, other.top, other.width + 2 * kTextGap, other.height})) break;
        if (anchor == Anchor::Left && other.left > own.left)
            own.width = std::min(own.right(), other.left - kTextGap) - own.left;
        if (anchor == Anchor::Right && other.right() < own.right()) {
            const int left = std::max(own.left, other.right() + kTextGap);
            own.width = own.right() - left;
            own.left = left;
        }
        break;
    case Neighbour::Enclosure: {
        const int l = std::max(own.left, other.left + thickness), t = std::max(own.top, other.top + thickness);
        const int r = std::min(own.right(), other.right() - thickness);
        const int b = std::min(own.bottom(), other.bottom() - thickness);
        own = Rect{l, t, r - l, b - t};
        break;
    }
    case Neighbour::Underline:
        own.width = std::min(own.right(), other.right()) - own.left;
        break;
    }
    own.width = std::max(own.width, 0);
    own.height = std::max(own.height, 0);
    return own;
}

// A line lies under a heading when its top is within a few pixels of the
// heading box's bottom and the two overlap across.
constexpr bool is_underline(const Rect& heading, const Rect& line)
{
    return line.height <= 3 && line.top >= heading.bottom() - 4 && line.top <= heading.bottom() + 4 &&
           line.left < heading.right() && heading.left < line.right();
}

// The largest font size from `base` down to `smallest`, in steps of
// `step`, at which `width_at(size)` (the text's measured width) is at most
// `room`; `smallest` when none fits. Each size is a font for the font
// system to load (a millisecond at start-up), so the first guess scales
// the size by the width (text grows nearly in step with its size) to the
// nearest step, and single steps only correct it.
// A measured width that is not believable (negative, or more than `limit`)
// counts as not fitting and is never used for a guess.
template <typename WidthAt>
int fitting_font_size(int base, int smallest, int step, int room, int limit, WidthAt width_at)
{
    if (step <= 0 || base <= smallest) return std::max(base, smallest);
    auto fits = [&](int size) {
        const int w = width_at(size);
        return w >= 0 && w <= limit && w <= room;
    };
    const int w = width_at(base);
    if (w >= 0 && w <= limit && w <= room) return base;
    int size = base - step;
    if (w > 0 && w <= limit && room > 0)
        size = static_cast<int>((static_cast<long long>(base) * room / w + step / 2) / step * step);
    size = std::clamp(size, smallest, base - step);
    // Bounded: at most one pass over the sizes between smallest and base.
    const int steps = (base - smallest) / step + 1;
    if (fits(size)) {
        for (int i = 0; i < steps && size + step < base && fits(size + step); ++i) size += step;
        return size;
    }
    for (int i = 0; i < steps && size > smallest; ++i) {
        size = std::max(size - step, smallest);
        if (fits(size)) break;
    }
    return size;
}

// Distances of a window's frame from its client area, as the window
// manager draws them; all zero where no frame is known.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Where a client area of `width` x `height` goes so that its frame is
// centred on `area` (the screen, or another window's frame), then moved
// into `bounds` (the screen) as far as it fits there, its top left corner
// first, so that the title bar stays reachable. The result is the frame's
// top left corner, which is what a window manager places at the requested
// position of a window of north-west gravity.
struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};
constexpr Point centred_frame(const Rect& area, const Rect& bounds, int width, int height, const FrameExtents& e)
{
    const int fw = width + e.left + e.right, fh = height + e.top + e.bottom;
    // As the toolkit centres: start + (room - size) / 2, the half cut to an integer.
    auto place = [](int start, int room, int size, int bound_start, int bound_room) {
        int p = start + (room - size) / 2;
        p = std::min(p, bound_start + bound_room - size);
        return std::max(p, bound_start);
    };
    return Point{place(area.left, area.width, fw, bounds.left, bounds.width),
                 place(area.top, area.height, fh, bounds.top, bounds.height)};
}

}  // namespace velkor::geometry
