// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/chart_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/colour.h"

namespace velkor {

namespace {

// rgb_of splits the packed value into bytes, and each byte is scaled from 0..255 to cairo's 0..1.
void set_colour(cairo_t* cr, std::uint32_t c)
{
    const Rgb rgb = rgb_of(c);
    cairo_set_source_rgb(cr, rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0);
}

// Centre of the pixel column (row) that a position falls into, kept inside
// [lo, hi): a 1 px line there covers exactly that column.
double pixel_centre(double p, double lo, double hi)
{
    // Example: with p = 57.8, lo = 40 and hi = 300, the floor is 57, clamping keeps 57, and the
    // result is 57.5, so an unantialiased 1 px line covers column 57 exactly. A mark at 300, the
    // right edge, clamps to 299.5 and stays inside the plot.
    return std::clamp(std::floor(p), lo, hi - 1) + 0.5;
}

}  // namespace

// One layout, created for this context, serves both measure and draw_text. The font is set once
// here, and each later call only replaces the text.
ChartPainter::ChartPainter(cairo_t* cr) : m_cr(cr), m_text(pango_cairo_create_layout(cr))
{
    PangoFontDescription* font = pango_font_description_from_string(kChartFont);
    pango_layout_set_font_description(m_text, font);
    pango_font_description_free(font);
}

ChartPainter::~ChartPainter()
{
    // Only the layout is released; m_cr belongs to the caller.
    g_object_unref(m_text);
}

TextSize ChartPainter::measure(const std::string& text)
{
    pango_layout_set_text(m_text, text.c_str(), static_cast<int>(text.size()));
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(m_text, &w, &h);
    // Without usable fonts pango may hand back garbage.
    return usable_text_size(TextSize{static_cast<double>(w), static_cast<double>(h)});
}

ChartLayout ChartPainter::layout(int width, int height, const Viewport& view)
{
    // Passing measure as the callback means make_layout sizes every label with the same font and
    // layout that later draw it.
    return make_layout(width, height, view, [this](const std::string& t) { return measure(t); });
}

void ChartPainter::draw_text(const std::string& text, double x, double y)
{
    pango_layout_set_text(m_text, text.c_str(), static_cast<int>(text.size()));
    cairo_move_to(m_cr, x, y);
    pango_cairo_show_layout(m_cr, m_text);
}

void ChartPainter::paint(const ChartLayout& l, std::span<const Curve> curves)
{
    using M = LayoutMetrics;
    cairo_t* cr = m_cr;
    const PlotRect& p = l.plot;
    // Save and restore bracket the whole paint, so the colours, antialias mode, line settings and
    // clip set below do not reach the caller's context.
    cairo_save(cr);

    set_colour(cr, chart_colour::Area);
    cairo_rectangle(cr, 0, 0, l.width, l.height);
    cairo_fill(cr);
    set_colour(cr, chart_colour::Back);
    cairo_rectangle(cr, p.left, p.top, p.width(), p.height());
    cairo_fill(cr);

    // No antialiasing, a 1 px width and pixel_centre together give grid, frame and ticks as crisp
    // single-pixel lines.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    // A plot less than one pixel wide or high gets no grid, frame, ticks or curves, but still its
    // backgrounds, labels and titles.
    const bool has_plot = p.width() >= 1 && p.height() >= 1;
    if (has_plot) {
        set_colour(cr, chart_colour::clGray);
        // The grid lines of both axes are collected into one path and stroked once in grey.
        for (const AxisMark& m : l.x_marks) {
            const double x = pixel_centre(m.pixel, p.left, p.right);
            cairo_move_to(cr, x, p.top);
            cairo_line_to(cr, x, p.bottom);
        }
        for (const AxisMark& m : l.y_marks) {
            const double y = pixel_centre(m.pixel, p.top, p.bottom);
            cairo_move_to(cr, p.left, y);
            cairo_line_to(cr, p.right, y);
        }
        cairo_stroke(cr);

        // Frame and outward ticks.
        set_colour(cr, chart_colour::clBlack);
        // The rectangle is inset half a pixel so its 1 px stroke lies on the plot's outermost rows
        // and columns. For a plot from 40 to 300, the stroke falls at 40.5 and 299.5.
        cairo_rectangle(cr, p.left + 0.5, p.top + 0.5, p.width() - 1, p.height() - 1);
        for (const AxisMark& m : l.x_marks) {
            const double x = pixel_centre(m.pixel, p.left, p.right);
            cairo_move_to(cr, x, p.bottom);
            cairo_line_to(cr, x, p.bottom + M::tick_length);
        }
        for (const AxisMark& m : l.y_marks) {
            const double y = pixel_centre(m.pixel, p.top, p.bottom);
            cairo_move_to(cr, p.left, y);
            cairo_line_to(cr, p.left - M::tick_length, y);
        }
        cairo_stroke(cr);
    }

    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    set_colour(cr, chart_colour::clBlack);
    // The layout is brought in line with the context's current transformation before any text is
    // drawn on it.
    pango_cairo_update_layout(cr, m_text);
    for (const AxisMark& m : l.x_marks) {
        // X labels are centred on their mark and start below the tick plus the gap.
        if (m.labelled) draw_text(m.text, m.pixel - m.size.width / 2, p.bottom + M::tick_length + M::label_gap);
    }
    for (const AxisMark& m : l.y_marks) {
        if (m.labelled) {
            // Y labels are right-aligned so they end one gap left of the tick, and are centred
            // vertically on the mark.
            draw_text(m.text, p.left - M::tick_length - M::label_gap - m.size.width, m.pixel - m.size.height / 2);
        }
    }
    draw_text(kHorizontalAxisTitle, l.x_title_x - l.x_title_size.width / 2,
              l.x_title_y - l.x_title_size.height / 2);

    cairo_save(cr);
    // The origin moves to the title's centre and is rotated, so negative half sizes below centre
    // the text on that point.
    cairo_translate(cr, l.y_title_x, l.y_title_y);
    cairo_rotate(cr, -std::numbers::pi / 2);  // reads upwards
    pango_cairo_update_layout(cr, m_text);
    // A chart lower than the window's (an export) has no room for the whole
    // title: it ends in "…" inside the margins rather than at the edges.
    const double room = l.height - 2 * M::margin;
    double title_width = l.y_title_size.width;
    if (title_width > room) {
        // The width is kept at least 1 px and converted to pango units. The text is set here so
        // the ellipsized width can be measured; draw_text sets the same text again before showing
        // it.
        pango_layout_set_width(m_text, static_cast<int>(std::max(room, 1.0) * PANGO_SCALE));
        pango_layout_set_ellipsize(m_text, PANGO_ELLIPSIZE_END);
        pango_layout_set_text(m_text, kVerticalAxisTitle, -1);
        int w = 0;
        pango_layout_get_pixel_size(m_text, &w, nullptr);
        title_width = w;
    }
    // When the title is cut, it is centred on its shortened width, while its height stays the
    // measured one.
    draw_text(kVerticalAxisTitle, -title_width / 2, -l.y_title_size.height / 2);
    // The width limit and ellipsizing are reset because the layout is shared, and otherwise every
    // later measure and draw_text would be cut as well.
    pango_layout_set_ellipsize(m_text, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_width(m_text, -1);
    cairo_restore(cr);
    // After the restore, the layout must follow the unrotated context again.
    pango_cairo_update_layout(cr, m_text);

    if (has_plot) {
        cairo_rectangle(cr, p.left, p.top, p.width(), p.height());
        // The clip keeps curves inside the plot; the final cairo_restore removes it.
        cairo_clip(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, kCurveWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Each curve is stroked separately, so later ones lie over earlier ones.
        for (const Curve& c : curves) draw_curve(l, c);
    }
    cairo_restore(cr);
}

void ChartPainter::draw_curve(const ChartLayout& l, const Curve& curve)
{
    // A curve without a series draws nothing.
    if (!curve.series) return;
    // Segments are cut to a little more than the plot before cairo sees
    // them: a deep zoom puts other points millions of pixels away, beyond
    // cairo's fixed-point coordinates. The margin keeps joins at the edge.
    const double pad = 2 * kCurveWidth;
    // With kCurveWidth 2, the cut rectangle reaches 4 px beyond each side of the plot.
    const PlotRect cut{l.plot.left - pad, l.plot.top - pad, l.plot.right + pad, l.plot.bottom + pad};

    bool have_prev = false;  // previous point finite
    double px = 0, py = 0;
    bool pen_down = false;  // the path ends at (ex, ey)
    double ex = 0, ey = 0;
    for (const ChartPoint& pt : curve.series->points()) {
        // A NaN or infinite point ends the current run, and the next finite point starts a new one
        // without a connecting segment.
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) {
            have_prev = false;  // the line breaks at a point it cannot place
            continue;
        }
        const double x = l.x_to_px(pt.x);
        const double y = l.y_to_px(pt.y);
        if (have_prev) {
            double x0 = px, y0 = py, x1 = x, y1 = y;
            if (clip_segment(cut, x0, y0, x1, y1)) {
                // A move_to is issued only when the clipped start differs from where the path
                // ends. Consecutive visible segments thus stay one subpath with round joins, while
                // a piece re-entering the plot starts a new subpath.
                if (!pen_down || x0 != ex || y0 != ey) cairo_move_to(m_cr, x0, y0);
                cairo_line_to(m_cr, x1, y1);
                pen_down = true;
                ex = x1;
                ey = y1;
            } else {
                // This segment lies wholly outside the cut, so the next visible one must begin
                // with a move_to.
                pen_down = false;
            }
        }
        // The unclipped position is kept, so the next segment is clipped from the true point.
        px = x;
        py = y;
        have_prev = true;
    }
    set_colour(m_cr, curve.colour);
    // The whole curve is one stroke in its colour; if no segment survived, the empty path draws
    // nothing.
    cairo_stroke(m_cr);
}

ChartLayout paint_chart(cairo_t* cr, int width, int height, const LineSeries& f_Cs_ChartLineSeries,
                        const LineSeries& f_Cp_ChartLineSeries, const std::optional<Viewport>& zoom)
{
    const LineSeries* both[] = {&f_Cs_ChartLineSeries, &f_Cp_ChartLineSeries};
    ChartPainter painter(cr);
    // A given zoom is used as it is; otherwise the ranges come from auto_viewport over both
    // series.
    const ChartLayout l = painter.layout(width, height, zoom ? *zoom : auto_viewport(both));
    // Cs comes first and Cp second, so Cp is painted on top.
    const Curve curves[] = {{&f_Cs_ChartLineSeries, chart_colour::f_Cs}, {&f_Cp_ChartLineSeries, chart_colour::f_Cp}};
    painter.paint(l, curves);
    // The returned layout is the one used to paint, so its mappings match the pixels on screen.
    return l;
}

}  // namespace velkor
