// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the chart sees them: a widget size, text sizes from a
// working or a failed font system, two curves of any points (or a view set
// directly), then a sequence of mouse drags of any size and direction, each
// followed by a layout, as the view would paint it; and the two mark rules
// alone over any range and length. Every layout must end quickly with a
// bounded number of marks inside the plot, plausible sizes and labels that
// never touch; a zoom may only narrow to a view the chart can show. A crash,
// a sanitizer report, a slow input or a broken invariant (trap) is a finding.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "core/chart/layout.h"
#include "core/chart/series.h"

namespace {

using namespace velkor;

// Names the broken invariant before the trap.
#define check(ok)                                                 \
    do {                                                          \
        if (!(ok)) {                                              \
            std::fprintf(stderr, "broken: %s (line %d)\n", #ok, __LINE__); \
            __builtin_trap();                                     \
        }                                                         \
    } while (0)

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}
    bool empty() const { return m_p == m_end; }
    std::uint8_t byte() { return m_p == m_end ? 0 : *m_p++; }
    int small(int range) { return static_cast<int>((byte() << 8 | byte()) % range); }
    double number() {
        // Mostly values near the chart's own, sometimes any bit pattern
        // (NaN, infinities, subnormals), sometimes their neighbours.
        static constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity(),
                                              0.0, -0.0, 14.0, 13.95, 14.4, 180.0, 1.8, -1.5265566588595902e-16,
                                              1e300, -1e300, std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::min(),
                                              std::numeric_limits<double>::denorm_min()};
        const std::uint8_t how = byte();
        double v;
        if (how < 80) {
            v = kSpecial[how % std::size(kSpecial)];
        } else {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
            if (how < 180) {
                v = static_cast<double>(bits % 4000000) / 10000.0 - 100.0;
            } else {
                std::memcpy(&v, &bits, sizeof v);
            }
        }
        // Now and then one ulp away: the narrowest ranges there are.
        if ((how & 3) == 3) v = std::nextafter(v, std::numeric_limits<double>::infinity());
        return v;
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

// Text sizes: a stand-in for a working font of any size, or a table of
// whatever a failed one hands back, looked up by text length.
struct Measurer {
    bool failed = false;
    double char_width = 6;
    double line = 14;
    TextSize table[8];

    TextSize operator()(const std::string& text) const {
        if (failed) return table[text.size() % 8];
        return TextSize{char_width * static_cast<double>(text.size()), line};
    }
};

bool finite(double v) { return std::isfinite(v); }

void check_range(DataRange r) {
    check(finite(r.min) && finite(r.max) && r.min < r.max && finite(r.max - r.min));
}

void check_marks_alone(Bytes& in) {
    const DataRange r{in.number(), in.number()};
    const double length = (in.byte() & 1) ? in.number() : in.small(40000);
    const std::vector<double> h = horizontal_mark_values(r, length);
    const std::vector<double> v = vertical_mark_values(r, length);
    check(h.size() <= static_cast<std::size_t>(kMaxMarks) + 1);
    check(v.size() <= static_cast<std::size_t>(kMaxMarks) + 1);
    for (double x : h) check(finite(x));
    for (std::size_t i = 0; i < v.size(); ++i) {
        check(finite(v[i]));
        if (i > 0) check(v[i] > v[i - 1]);
    }
}

// Labels shown along one axis: apart by label_space, and no text twice in
// a row.
void check_labels(const std::vector<AxisMark>& marks, bool vertical) {
    const AxisMark* last = nullptr;
    for (const AxisMark& m : marks) {
        if (!m.labelled) continue;
        if (last) {
            const double gap = vertical ? (last->pixel - last->size.height / 2) - (m.pixel + m.size.height / 2)
                                        : (m.pixel - m.size.width / 2) - (last->pixel + last->size.width / 2);
            check(gap >= LayoutMetrics::label_space);
            check(m.text != last->text);
        }
        last = &m;
    }
    check(marks.empty() || marks.front().labelled);
}

void check_size(TextSize s) {
    check(s.width >= 0 && s.width <= kLargestText && s.height >= 0 && s.height <= kLargestText);
}

void check_layout(const ChartLayout& l) {
    check_range(l.view.x);
    check_range(l.view.y);
    const PlotRect& p = l.plot;
    check(finite(p.left) && finite(p.right) && finite(p.top) && finite(p.bottom));
    check(p.left >= 0 && p.top >= 0 && p.left <= p.right && p.top <= p.bottom);
    check(p.right <= 2 * kLargestWidget && p.bottom <= 2 * kLargestWidget);
    check_size(l.x_title_size);
    check_size(l.y_title_size);
    check(finite(l.x_title_x) && finite(l.x_title_y) && finite(l.y_title_x) && finite(l.y_title_y));
    // The widest plot X allows: 656 intervals of 50 px; marks 20 px apart.
    check(l.x_marks.size() <= 657);
    check(l.y_marks.size() <= static_cast<std::size_t>(p.height() / 20) + 2);
    for (const AxisMark& m : l.x_marks) {
        check_size(m.size);
        check(m.pixel >= p.left - 11 && m.pixel <= p.right + 11);
    }
    for (const AxisMark& m : l.y_marks) {
        check_size(m.size);
        check(m.pixel >= p.top - 1 && m.pixel <= p.bottom + 1);
    }
    check_labels(l.x_marks, false);
    check_labels(l.y_marks, true);
}

// A drag position: mostly inside or near the plot, sometimes anywhere.
double position(Bytes& in, double lo, double hi) {
    const std::uint8_t how = in.byte();
    if (how < 200) return std::floor(lo + (hi - lo) * (in.byte() / 255.0)) + (how % 5) - 2;
    if (how < 240) return in.small(4000) - 2000;
    return in.number();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const std::uint8_t flags = in.byte();
    // Now and then a size no window has: negative, or beyond what X allows.
    const auto any_size = [&in](bool wild) {
        if (!wild) return in.small(1200);
        const double v = in.number();
        return std::fabs(v) < 2e9 ? static_cast<int>(v) : std::numeric_limits<int>::min();
    };
    const int width = any_size(flags & 1);
    const int height = any_size(flags & 2);

    Measurer measurer;
    if (flags & 4) {
        measurer.failed = true;
        for (TextSize& s : measurer.table) s = TextSize{in.number(), in.number()};
    } else {
        measurer.char_width = in.byte() / 8.0;
        measurer.line = in.byte() / 4.0;
    }
    const MeasureText measure = measurer;

    LineSeries cs;
    LineSeries cp;
    for (LineSeries* s : {&cs, &cp}) {
        for (int n = in.byte() % 9; n > 0; --n) s->AddXY(in.number(), in.number());
    }
    const LineSeries* both[] = {&cs, &cp};

    std::optional<Viewport> zoom;
    if (flags & 8) zoom = Viewport{{in.number(), in.number()}, {in.number(), in.number()}};

    for (int ops = 0; ops < 24 && !in.empty(); ++ops) {
        if (in.byte() < 32) {
            check_marks_alone(in);
            continue;
        }
        const ChartLayout l = make_layout(width, height, zoom ? *zoom : auto_viewport(both), measure);
        check_layout(l);
        const double x0 = position(in, l.plot.left, l.plot.right);
        const double y0 = position(in, l.plot.top, l.plot.bottom);
        const double x1 = position(in, l.plot.left, l.plot.right);
        const double y1 = position(in, l.plot.top, l.plot.bottom);
        switch (classify_drag(x0, y0, x1, y1)) {
        case DragAction::Zoom:
            if (const std::optional<Viewport> z = zoom_viewport(l, x0, y0, x1, y1)) {
                check_range(z->x);
                check_range(z->y);
                check(std::fabs(z->x.min) <= 1e300 && std::fabs(z->x.max) <= 1e300);
                check(std::fabs(z->y.min) <= 1e300 && std::fabs(z->y.max) <= 1e300);
                check(mark_text(z->x.min) != mark_text(z->x.max) && mark_text(z->y.min) != mark_text(z->y.max));
                zoom = z;
            }
            break;
        case DragAction::Restore:
            check(x1 < x0 || y1 < y0);
            zoom.reset();
            break;
        case DragAction::None:
            break;
        }
    }
    check_layout(make_layout(width, height, zoom ? *zoom : auto_viewport(both), measure));
    return 0;
}
