// SPDX-License-Identifier: GPL-3.0-or-later
// Where everything of the tuning chart goes: the axis ranges over the points
// of both curves, the plot rectangle inside the margins and axis titles, the
// axis marks with their texts, and the mapping between data and pixels.
// Pure arithmetic: texts are measured by whoever calls (the painter, through
// pango), the view supplies the widget size and any zoom.
//
// Non-finite points. The check calculation hands over points whose x is
// infinite (a total capacitance of zero) and never filters them. Such points,
// and any point with a NaN or infinite coordinate, take no part in the
// automatic ranges and are skipped when drawing: the line is broken where one
// lies. A curve whose every x is infinite therefore draws nothing, and the
// other curve keeps exactly the scale it would have alone.
//
// Degenerate ranges. No finite point at all: both axes show 0 .. 1 (axes and
// grid only). A zero-width range (a single point, or a vertical line when
// Cr is 0), or one too narrow to divide by (below the smallest normal
// double): widened by 1 % of the value on each side, or by 1 when the value
// is 0 or too large for 1 % to change it, so nothing divides by zero.
//
// Marks, horizontal axis (frequency). The axis is divided into 5 equal
// intervals; into more when those would be over 50 px long, into fewer when
// under 1 px. Marks sit evenly from the left end of the range. Each mark
// value is then rounded to coarser and coarser powers of ten (0.001, 0.01,
// 0.1, ...) as long as the rounded value stays less than 10 px from the exact
// position. Worked example: 13.950842045855348 .. 14.398917024493425 MHz over
// 290 px gives 6 intervals of 48.3 px; the first mark becomes 13.95
// (0.5 px away) but not 14 (31 px away).
//
// Marks, vertical axis (angle). The step is 0.2, 0.5 or 1 times a power of
// ten. Of the steps that keep marks between 10 and 50 px apart we take the
// largest, so the spacing lands between 20 and 50 px and the labels of a
// short axis never touch; marks sit at the multiples of the step inside the
// range. 1.8 .. 180 degrees over 270 px: step 20, marks 20, 40, ..., 180.
//
// Any range, however narrow or wide, gives a bounded number of marks: the
// marks are counted with integers, never by adding to a double (beyond 2^53
// adding 1 changes nothing), and no axis gets more than kMaxMarks + 1. A
// range too narrow to divide (below the smallest normal double) gets no
// marks, nor does a vertical axis whose step would be that small. Where
// the doubles run out of digits, neighbouring marks may come out equal:
// the vertical axis keeps such a value once; the horizontal rule keeps its
// count, and the labels below keep only one text.
//
// Mark texts: the value with up to nine significant digits, like "%.9g",
// always with '.' whatever the locale ("14.1", "180", "-0.5", "1e-05").
// A label that would come closer than label_space to the last label kept
// before it on its axis, or would repeat its text, is left out; its mark,
// tick and grid line stay. Zoomed in, "14.18" would otherwise run into
// "14.2", and a narrow range with nine-digit labels into its neighbours.
//
// Measured text sizes are used only when they are plausible: a font system
// that failed may hand back negative, huge or garbage sizes, and a size
// that is not finite or lies outside 0 .. kLargestText counts as 0, so the
// plot keeps its place instead of being pushed out of the widget.
#pragma once

#include "core/chart/series.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velkor {

struct DataRange {
    double min = 0;
    double max = 0;
    bool operator==(const DataRange&) const = default;
};

// What the two axes show.
struct Viewport {
    DataRange x;
    DataRange y;
    bool operator==(const Viewport&) const = default;
};

// Smallest and largest finite x and y over all points; nullopt when there is
// no point with both coordinates finite.
std::optional<Viewport> finite_extent(std::span<const LineSeries* const> series);

// The automatic ranges: the finite extent with no expansion, degenerate
// cases handled as described above.
Viewport auto_viewport(std::span<const LineSeries* const> series);

// Widens a zero-width (or reversed) range so that it can be mapped.
DataRange usable_range(DataRange r);

// "%.9g" without the locale.
std::string mark_text(double value);

// Most marks on one axis: a plot of the widest window X allows needs
// fewer than 700 on the horizontal axis and 1700 on the vertical one.
inline constexpr int kMaxMarks = 2000;

// Mark values for an axis of `length_px` pixels showing `r`, at most
// kMaxMarks + 1 of them; the vertical ones strictly ascending.
std::vector<double> horizontal_mark_values(DataRange r, double length_px);
std::vector<double> vertical_mark_values(DataRange r, double length_px);

struct TextSize {
    double width = 0;
    double height = 0;
};
using MeasureText = std::function<TextSize(const std::string&)>;

// Larger than any text of the chart in any sensible font (its longest
// title is about 280 px wide in the chart's font).
inline constexpr double kLargestText = 1024;
// The measured size with every dimension that is not finite or outside
// 0 .. kLargestText taken as 0.
TextSize usable_text_size(TextSize s);

struct AxisMark {
    double value = 0;
    double pixel = 0;  // x for the horizontal axis, y for the vertical one
    std::string text;
    TextSize size;
    bool labelled = true;  // false: too close to its neighbour's label
};

struct PlotRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// Fixed spacings, in pixels.
struct LayoutMetrics {
    static constexpr double margin = 4;       // widget edge to anything
    static constexpr double title_gap = 4;    // axis title to mark labels
    static constexpr double label_gap = 2;    // mark label to tick
    static constexpr double tick_length = 4;  // outward tick at each mark
    static constexpr double label_space = 4;  // least room between two mark labels
};

struct ChartLayout {
    int width = 0;
    int height = 0;
    Viewport view;  // always of nonzero width on both axes
    PlotRect plot;
    std::vector<AxisMark> x_marks;
    std::vector<AxisMark> y_marks;
    // Centres of the two axis titles; the vertical one reads upwards.
    double x_title_x = 0, x_title_y = 0;
    double y_title_x = 0, y_title_y = 0;
    TextSize x_title_size, y_title_size;  // as laid out horizontally

    double x_to_px(double x) const;
    double y_to_px(double y) const;
    double px_to_x(double px) const;
    double px_to_y(double py) const;
};

inline constexpr const char* kVerticalAxisTitle = "vorhandener Drehkondensator - Drehwinkel / °";
inline constexpr const char* kHorizontalAxisTitle = "f / MHz";

// Widget sizes are taken as 0 .. kLargestWidget (no X window is larger).
inline constexpr int kLargestWidget = 32767;
ChartLayout make_layout(int width, int height, const Viewport& view, const MeasureText& measure);

// Clips the segment to the rectangle (Liang-Barsky); false when nothing of it
// lies inside. Keeps far-off points (a deep zoom) out of cairo's fixed-point
// range.
bool clip_segment(const PlotRect& r, double& x0, double& y0, double& x1, double& y1);

// Mouse zoom: a drag with the left button to the right and downwards zooms
// into the rectangle; a drag to the left or upwards restores the automatic
// ranges; a click without movement does nothing.
//
// The zoom stops where the marks could no longer be told apart: the view
// of a rectangle is refused when, on either axis and at the current plot
// size, two neighbouring marks (or the two ends of the range) would show
// the same nine-digit text, or when the range could not be shown at all
// (not finite, beyond +-1e300, or too narrow to divide by). A refused drag
// keeps the current view. Around 14 MHz this ends at some 0.1 Hz per mark,
// after four or five drags of 8 x 8 px; the marks never reach the point
// where a mark step is no longer a number of its own.
enum class DragAction { None, Zoom, Restore };
DragAction classify_drag(double x0, double y0, double x1, double y1);
// The data ranges under a rectangle dragged from (x0, y0) to (x1, y1), or
// nullopt where the zoom stops (see above).
std::optional<Viewport> zoom_viewport(const ChartLayout& layout, double x0, double y0, double x1, double y1);

}  // namespace velkor
