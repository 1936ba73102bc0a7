// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/chart/layout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace velkor {

namespace {

constexpr int kHorizontalCount = 5;
constexpr double kHorizontalMaxLength = 50;
constexpr double kHorizontalMinLength = 1;
constexpr double kHorizontalTolerance = 10;
constexpr double kVerticalMaxLength = 50;

// Beyond this a range's width would overflow; no field gets near it.
constexpr double kLargestShown = 1e300;
// Narrower ranges would divide by a subnormal (or by zero).
constexpr double kNarrowestShown = std::numeric_limits<double>::min();

bool finite_point(const ChartPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// 10^e as the double nearest to it: exact up to 1e22, and dividing by an
// exact power gives the decimal fraction correctly rounded (0.1, not
// 0.1 * 1.0000000000000002).
// Looked up: the mark search asks for thousands of powers per layout of a
// wide range. Beyond the table 10^e is 0 or infinity anyway.
double pow10(int e)
{
    constexpr int lowest = -340;
    constexpr int highest = 320;
    static const std::array<double, highest - lowest + 1> table = [] {
        std::array<double, highest - lowest + 1> t{};
        for (int i = lowest; i <= highest; ++i) t[static_cast<std::size_t>(i - lowest)] = std::pow(10.0, i);
        return t;
    }();
    if (e < lowest) return 0;
    if (e > highest) return std::numeric_limits<double>::infinity();
    return table[static_cast<std::size_t>(e - lowest)];
}

// v rounded to a multiple of 10^e.
double round_to_power(double v, int e)
{
    double r;
    if (e >= 0) {
        const double p = pow10(e);
        r = std::round(v / p) * p;
    } else if (e >= -22) {
        const double q = pow10(-e);
        r = std::round(v * q) / q;
    } else {
        const double p = pow10(e);
        r = std::round(v / p) * p;
    }
    return r == 0 ? 0.0 : r;  // no "-0" texts
}

// k * mantissa * 10^e as the double nearest to the decimal.
double decimal_multiple(double k, int mantissa, int e)
{
    const double m = k * mantissa;
    double v = (e >= 0) ? m * pow10(e) : (e >= -22 ? m / pow10(-e) : m * pow10(e));
    return v == 0 ? 0.0 : v;
}

}  // namespace

std::optional<Viewport> finite_extent(std::span<const LineSeries* const> series)
{
    std::optional<Viewport> ext;
    for (const LineSeries* s : series) {
        if (!s) continue;
        for (const ChartPoint& p : s->points()) {
            if (!finite_point(p)) continue;
            if (!ext) {
                ext = Viewport{{p.x, p.x}, {p.y, p.y}};
                continue;
            }
            ext->x.min = std::min(ext->x.min, p.x);
            ext->x.max = std::max(ext->x.max, p.x);
            ext->y.min = std::min(ext->y.min, p.y);
            ext->y.max = std::max(ext->y.max, p.y);
        }
    }
    return ext;
}

DataRange usable_range(DataRange r)
{
    if (!std::isfinite(r.min) || !std::isfinite(r.max)) return {0, 1};
    r.min = std::clamp(r.min, -kLargestShown, kLargestShown);
    r.max = std::clamp(r.max, -kLargestShown, kLargestShown);
    if (r.max < r.min) std::swap(r.min, r.max);
    if (r.max - r.min >= kNarrowestShown) return r;
    const double v = r.min;
    double half = std::fabs(v) * 0.01;
    if (half == 0 || v - half == v || v + half == v) half = 1;
    return {v - half, v + half};
}

Viewport auto_viewport(std::span<const LineSeries* const> series)
{
    const std::optional<Viewport> ext = finite_extent(series);
    if (!ext) return Viewport{{0, 1}, {0, 1}};
    return Viewport{usable_range(ext->x), usable_range(ext->y)};
}

std::string mark_text(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
    return std::string(buf, res.ptr);
}

namespace {

// Both ends finite and the width a normal double: anything else cannot be
// divided into marks.
bool markable(DataRange r, double length_px)
{
    const double span = r.max - r.min;
    return length_px > 0 && std::isfinite(r.min) && std::isfinite(r.max) && span >= kNarrowestShown &&
           std::isfinite(span);
}

// A value equal to the last one is the same mark again: beyond 2^53 the
// step count rounds, and neighbouring counts give one value.
void add_mark(std::vector<double>& marks, double v)
{
    if (marks.empty() || v > marks.back()) marks.push_back(v);
}

}  // namespace

std::vector<double> horizontal_mark_values(DataRange r, double length_px)
{
    std::vector<double> marks;
    if (!markable(r, length_px)) return marks;

    double intervals = kHorizontalCount;
    const double interval_px = length_px / intervals;
    if (interval_px > kHorizontalMaxLength) {
        intervals = std::ceil(length_px / kHorizontalMaxLength);
    } else if (interval_px < kHorizontalMinLength) {
        intervals = std::max(1.0, std::floor(length_px / kHorizontalMinLength));
    }
    const int n = static_cast<int>(std::min(intervals, static_cast<double>(kMaxMarks)));

    const double span = r.max - r.min;
    const double step = span / n;
    const double tolerance = kHorizontalTolerance * (span / length_px);  // in data units
    // Start where rounding moves a mark by at most half a pixel. A pixel
    // worth less than the smallest double (an absurd length) has no
    // logarithm; clamped, the search just ends at once.
    const double finest = std::floor(std::log10(span / length_px));
    const int first_power = static_cast<int>(std::clamp(finest, -330.0, 310.0));

    marks.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // Never past the end: next to the largest double that is infinity.
        const double exact = std::min(r.min + i * step, r.max);
        double shown = exact;
        // Rounding to 10^(e+1) never lands closer than rounding to 10^e, so
        // the first miss ends the search.
        for (int e = first_power; e <= 308; ++e) {
            const double rounded = round_to_power(exact, e);
            if (!(std::fabs(rounded - exact) < tolerance)) break;
            shown = rounded;
            if (rounded == 0) break;  // coarser powers all give 0 as well
        }
        marks.push_back(shown);
    }
    return marks;
}

std::vector<double> vertical_mark_values(DataRange r, double length_px)
{
    std::vector<double> marks;
    if (!markable(r, length_px)) return marks;

    const double units_per_px = (r.max - r.min) / length_px;
    const double largest = kVerticalMaxLength * units_per_px;  // largest step allowed
    // A step below the normal doubles or beyond them (an absurd length)
    // would be no step.
    if (!(largest >= kNarrowestShown) || !std::isfinite(largest)) return marks;
    int e = static_cast<int>(std::floor(std::log10(largest)));
    // log10 may be off by one next to a power of ten.
    if (pow10(e) > largest) --e;
    if (pow10(e + 1) <= largest) ++e;
    int mantissa = 1;
    if (5 * pow10(e) <= largest) {
        mantissa = 5;
    } else if (2 * pow10(e) <= largest) {
        mantissa = 2;
    }
    const double step = mantissa * pow10(e);

    const double slack = 1e-6 * units_per_px;  // a mark on the very edge stays
    const double k_first = std::floor(r.min / step) - 1;
    const double k_last = std::ceil(r.max / step) + 1;
    // Two more than the marks inside; none when that cannot be counted.
    if (!(k_last - k_first <= kMaxMarks + 2)) return marks;
    const int count = static_cast<int>(k_last - k_first);
    for (int i = 0; i <= count; ++i) {
        const double v = decimal_multiple(k_first + static_cast<double>(i), mantissa, e);
        // Next to the largest double the slack may reach infinity.
        if (std::isfinite(v) && v >= r.min - slack && v <= r.max + slack) add_mark(marks, v);
    }
    return marks;
}

double ChartLayout::x_to_px(double x) const
{
    return plot.left + (x - view.x.min) / (view.x.max - view.x.min) * plot.width();
}

double ChartLayout::y_to_px(double y) const
{
    return plot.bottom - (y - view.y.min) / (view.y.max - view.y.min) * plot.height();
}

double ChartLayout::px_to_x(double px) const
{
    if (!(plot.width() > 0)) return view.x.min;
    return view.x.min + (px - plot.left) / plot.width() * (view.x.max - view.x.min);
}

double ChartLayout::px_to_y(double py) const
{
    if (!(plot.height() > 0)) return view.y.min;
    return view.y.min + (plot.bottom - py) / plot.height() * (view.y.max - view.y.min);
}

TextSize usable_text_size(TextSize s)
{
    const auto usable = [](double v) { return v >= 0 && v <= kLargestText ? v : 0.0; };
    return TextSize{usable(s.width), usable(s.height)};
}

namespace {

// Leaves out each label that would come closer than label_space to the
// last label kept before it along its axis, or would repeat its text.
// Measured along the axis: x grows to the right, the vertical axis'
// values grow upwards, so there the position is the negated pixel.
void leave_out_crowded_labels(std::vector<AxisMark>& marks, bool vertical)
{
    const AxisMark* kept = nullptr;
    double kept_end = 0;
    for (AxisMark& m : marks) {
        const double pos = vertical ? -m.pixel : m.pixel;
        const double half = (vertical ? m.size.height : m.size.width) / 2;
        // The gap itself is compared, not its ends: "start >= end + space"
        // rounds differently and let a gap a rounding short of the space pass.
        m.labelled = !kept || ((pos - half) - kept_end >= LayoutMetrics::label_space && m.text != kept->text);
        if (m.labelled) {
            kept = &m;
            kept_end = pos + half;
        }
    }
}

}  // namespace

ChartLayout make_layout(int width, int height, const Viewport& view, const MeasureText& measure_text)
{
    using M = LayoutMetrics;
    const auto measure = [&measure_text](const std::string& text) { return usable_text_size(measure_text(text)); };
    width = std::clamp(width, 0, kLargestWidget);
    height = std::clamp(height, 0, kLargestWidget);
    ChartLayout l;
    l.width = width;
    l.height = height;
    l.view = Viewport{usable_range(view.x), usable_range(view.y)};
    l.x_title_size = measure(kHorizontalAxisTitle);
    l.y_title_size = measure(kVerticalAxisTitle);
    const double line = measure("0").height;

    // Vertical first: its length depends only on fixed text heights.
    // The plot's edges sit on whole pixels, so its frame and grid are crisp.
    l.plot.top = std::ceil(M::margin + line / 2);
    l.plot.bottom = std::floor(height - M::margin - l.x_title_size.height - M::title_gap - line -
                               M::label_gap - M::tick_length);
    l.plot.bottom = std::max(l.plot.bottom, l.plot.top);

    for (double v : vertical_mark_values(l.view.y, l.plot.height())) {
        AxisMark m{v, l.y_to_px(v), mark_text(v), {}};
        m.size = measure(m.text);
        l.y_marks.push_back(std::move(m));
    }
    leave_out_crowded_labels(l.y_marks, true);
    double widest = 0;
    for (const AxisMark& m : l.y_marks) {
        if (m.labelled) widest = std::max(widest, m.size.width);
    }
    l.plot.left = std::ceil(M::margin + l.y_title_size.height + M::title_gap + widest + M::label_gap +
                            M::tick_length);

    // Horizontal: the last label must fit inside the widget, which may take
    // a second pass with a narrower plot.
    l.plot.right = std::max(l.plot.left, std::floor(width - M::margin));
    for (int pass = 0; pass < 2; ++pass) {
        l.x_marks.clear();
        for (double v : horizontal_mark_values(l.view.x, l.plot.width())) {
            AxisMark m{v, 0, mark_text(v), {}};
            m.size = measure(m.text);
            l.x_marks.push_back(std::move(m));
        }
        double overflow = 0;
        for (const AxisMark& m : l.x_marks) {
            overflow = std::max(overflow, l.x_to_px(m.value) + m.size.width / 2 - (width - M::margin));
        }
        if (overflow <= 0) break;
        if (pass == 0) l.plot.right = std::max(l.plot.left, l.plot.right - std::ceil(overflow));
    }

    for (AxisMark& m : l.x_marks) m.pixel = l.x_to_px(m.value);
    leave_out_crowded_labels(l.x_marks, false);

    l.x_title_x = (l.plot.left + l.plot.right) / 2;
    l.x_title_y = height - M::margin - l.x_title_size.height / 2;

    // The vertical title is centred on the plot, but kept inside the widget
    // while it fits; it is longer than the plot of the main window.
    l.y_title_x = M::margin + l.y_title_size.height / 2;
    const double half = l.y_title_size.width / 2;
    double cy = (l.plot.top + l.plot.bottom) / 2;
    if (2 * half <= height - 2 * M::margin) {
        cy = std::clamp(cy, M::margin + half, height - M::margin - half);
    } else {
        cy = height / 2.0;
    }
    l.y_title_y = cy;
    return l;
}

bool clip_segment(const PlotRect& r, double& x0, double& y0, double& x1, double& y1)
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double t0 = 0;
    double t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left, r.right - x0, y0 - r.top, r.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const double sx = x0;
    const double sy = y0;
    if (t1 < 1) {
        x1 = sx + t1 * dx;
        y1 = sy + t1 * dy;
    }
    if (t0 > 0) {
        x0 = sx + t0 * dx;
        y0 = sy + t0 * dy;
    }
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

DragAction classify_drag(double x0, double y0, double x1, double y1)
{
    if (x1 > x0 && y1 > y0) return DragAction::Zoom;
    if (x1 < x0 || y1 < y0) return DragAction::Restore;
    return DragAction::None;
}

namespace {

// Whether a zoomed range can be shown as it is, with marks a reader can
// tell apart by their texts.
bool told_apart(DataRange r, const std::vector<double>& marks)
{
    if (!(usable_range(r) == r) || mark_text(r.min) == mark_text(r.max)) return false;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        if (mark_text(marks[i]) == mark_text(marks[i - 1])) return false;
    }
    return true;
}

}  // namespace

std::optional<Viewport> zoom_viewport(const ChartLayout& layout, double x0, double y0, double x1, double y1)
{
    Viewport v;
    v.x = {layout.px_to_x(std::min(x0, x1)), layout.px_to_x(std::max(x0, x1))};
    v.y = {layout.px_to_y(std::max(y0, y1)), layout.px_to_y(std::min(y0, y1))};
    if (!told_apart(v.x, horizontal_mark_values(v.x, layout.plot.width())) ||
        !told_apart(v.y, vertical_mark_values(v.y, layout.plot.height()))) {
        return std::nullopt;
    }
    return v;
}

}  // namespace velkor
