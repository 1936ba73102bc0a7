// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the tuning chart on any cairo context: the area around the plot, the
// plot background, grid lines and labelled marks on both axes, the two axis
// titles, and the curves as plain lines in list order. No toolkit: the view
// hands in the context of its window, tests and the benchmark an image
// surface. Where things go is decided by the layout (layout.h); this only
// measures texts for it and paints.
//
// Text: pango with "Sans 9" (12 px at 96 dpi), a little below the toolkit's
// default "Sans 10" so that the long vertical title fits beside a 308 px
// high chart; a lower one (an export) ends it in "…". Grid lines and curves are drawn without antialiasing, as
// crisp pixel lines of their exact colours; texts are antialiased.
#pragma once

#include "core/chart/layout.h"
#include "core/chart/series.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velkor {

// Colours as 24-bit values, red in the lowest byte.
namespace chart_colour {
inline constexpr std::uint32_t Area = 14671839;  // 0xDF, 0xDF, 0xDF
inline constexpr std::uint32_t Back = 16316664;  // 0xF8, 0xF8, 0xF8
inline constexpr std::uint32_t clGray = 0x808080;
inline constexpr std::uint32_t clBlack = 0x000000;
inline constexpr std::uint32_t f_Cs = 10979111;  // 0x27, 0x87, 0xA7
inline constexpr std::uint32_t f_Cp = 43008;     // 0x00, 0xA8, 0x00
}  // namespace chart_colour

inline constexpr double kCurveWidth = 2;
inline constexpr const char* kChartFont = "Sans 9";

struct Curve {
    const LineSeries* series = nullptr;
    std::uint32_t colour = chart_colour::clBlack;
};

class ChartPainter {
public:
    explicit ChartPainter(cairo_t* cr);
    ~ChartPainter();
    ChartPainter(const ChartPainter&) = delete;
    ChartPainter& operator=(const ChartPainter&) = delete;

    // Logical size of a text in the chart's font, in pixels.
    TextSize measure(const std::string& text);
    ChartLayout layout(int width, int height, const Viewport& view);
    // Paints everything; the curves in the order given, later ones on top.
    void paint(const ChartLayout& layout, std::span<const Curve> curves);

private:
    void draw_text(const std::string& text, double x, double y);
    void draw_curve(const ChartLayout& layout, const Curve& curve);

    cairo_t* m_cr;
    PangoLayout* m_text;
};

// The whole chart in one call: `f_Cs_ChartLineSeries` first, then
// `f_Cp_ChartLineSeries` over it, on automatic ranges unless zoomed.
// Returns the layout used, which maps mouse positions back to data.
ChartLayout paint_chart(cairo_t* cr, int width, int height, const LineSeries& f_Cs_ChartLineSeries,
                        const LineSeries& f_Cp_ChartLineSeries, const std::optional<Viewport>& zoom);

}  // namespace velkor
