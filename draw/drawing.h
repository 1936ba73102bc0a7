// SPDX-License-Identifier: GPL-3.0-or-later
// A page as a short list of drawing commands (paths and texts, in mm, y
// down), rendered the same way to SVG and, through cairo, to PDF or any
// cairo surface. One list, two renderers: what the SVG shows is what the
// PDF prints. The SVG keeps texts as <text> elements, so they stay
// editable and measurable; every element may carry a class and a frequency.
// What goes on the page is left to whoever builds the list.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velkor::draw {

// The font of every printed text, with fallbacks for other machines' viewers.
inline constexpr const char* kPrintFont = "DejaVu Sans";
inline constexpr const char* kPrintFontFallbacks = "DejaVu Sans, Verdana, sans-serif";

struct Pen {
    double width = 0.2;  // mm
    std::uint32_t colour = 0;  // red in the low byte
    bool dashed = false;
};

struct MoveTo {
    double x, y;
};
struct LineTo {
    double x, y;
};
// A circular arc from the current point, which lies on it at `from`;
// angles in degrees, clockwise on the page from the +x axis, `to` > `from`.
struct ArcTo {
    double cx, cy, r, from, to;
};
using Segment = std::variant<MoveTo, LineTo, ArcTo>;

struct Path {
    std::vector<Segment> segments;
    Pen pen;
    bool closed = false;
    std::string role;  // class in the SVG
    std::string mhz;   // the frequency the element stands for, if any
};

struct Circle {
    double cx, cy, r;
    Pen pen;
    std::string role;
};

enum class TextAnchor { Start, Middle, End };

struct Text {
    std::string text;
    double x, y;  // the anchor point on the baseline
    double size;  // font size, mm
    double rotate = 0;  // degrees, clockwise about (x, y)
    TextAnchor anchor = TextAnchor::Start;
    bool bold = false;
    std::uint32_t colour = 0;
    std::string role;
    std::string mhz;
};

using Item = std::variant<Path, Circle, Text>;

struct Drawing {
    double width = 0, height = 0;  // page, mm
    std::string title;
    std::vector<Item> items;
};

// Convenience: a straight line as a path.
Path line(double x1, double y1, double x2, double y2, Pen pen, std::string role = {}, std::string mhz = {});

// The SVG document, sized in mm, one element per line.
std::string to_svg(const Drawing& d);

// Paints onto a context whose user space is the page in mm.
void render(cairo_t* cr, const Drawing& d);

// A one-page PDF of exactly the page's size. Throws std::runtime_error when
// cairo fails.
std::string to_pdf(const Drawing& d);

// The width of a text in the print font at `size` mm (bold or not), as
// render() sets it.
double text_width(const std::string& text, double size, bool bold = false);
// The height of the digits per unit of font size.
double digit_height_ratio();

}  // namespace velkor::draw
