// SPDX-License-Identifier: GPL-3.0-or-later
// The dial's law and geometry against an independent computation: the
// textbook resonance f = 1 / (2 pi sqrt(L C)) on each variant's network,
// with the capacitor linear in the angle, inverted by bisection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/dial/dial_layout.h"
#include "tests/core/chart/curves.h"

namespace velkor::dial {
namespace {

using ld = long double;

struct Case {
    const char* name;
    int variant;
    ld L, cvmin, cvmax, cr, cp;
    ld want_lo, want_hi;
    double diameter;
    ld stray = 0;
};

// Start values, medium wave (0.53-1.6 MHz, 200 uH, 12-500 pF) and 40 m
// (7.0-7.2 MHz, 4.7 uH, 5-50 pF), each variant with its designed Cr and Cp
// as the window shows them; every value the double a field holds.
const Case kCases[] = {
    {"start_v1", 1, 1, 5, 50, 15.4, 118.4, 13.95, 14.4, 100},
    {"start_v2", 2, 1, 5, 50, 218.4, 272.5, 13.95, 14.4, 100},
    {"mw_v1", 1, 200, 12, 500, 2384.8, 37.6, 0.53, 1.6, 100},
    {"mw_v2", 2, 200, 12, 500, 2774.5, 38.4, 0.53, 1.6, 150},
    {"m40_v1", 1, 4.7, 5, 50, 11.7, 100.5, 7.0, 7.2, 46},
    {"m40_v2", 2, 4.7, 5, 50, 168.7, 266.3, 7.0, 7.2, 60},
    {"mw_v1_large", 1, 200, 12, 500, 2384.8, 37.6, 0.53, 1.6, 500},
    // 10 pF of stray capacitance across the tank, variant 2 redesigned for it.
    {"start_v2_stray", 2, 1, 5, 50, 201.3, 249.1, 13.95, 14.4, 100, 10},
};

ld reference_f(const Case& c, ld angle)
{
    const ld cv = c.cvmax - (c.cvmax - c.cvmin) * angle / 180;
    const ld total = c.stray + (c.variant == 1 ? c.cp + 1 / (1 / c.cr + 1 / cv) : 1 / (1 / c.cr + 1 / (cv + c.cp)));
    return 1 / (2 * std::numbers::pi_v<ld> * std::sqrt(c.L * 1e-6L * total * 1e-12L)) / 1e6L;
}

// The angle where the reference reaches f; the frequency rises with the angle.
ld reference_angle(const Case& c, ld f)
{
    ld lo = -5, hi = 185;
    for (int i = 0; i < 200; ++i) {
        const ld mid = (lo + hi) / 2;
        (reference_f(c, mid) < f ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

TuningLaw law_of(const Case& c) { return TuningLaw{c.variant, c.L, c.cvmin, c.cvmax, c.cr, c.cp, c.stray}; }

DialRequest request_of(const Case& c)
{
    DialRequest rq;
    rq.law = law_of(c);
    rq.diameter_mm = c.diameter;
    rq.wanted_low = WantedEdge{c.want_lo, "lo"};
    rq.wanted_high = WantedEdge{c.want_hi, "hi"};
    return rq;
}

// A font stand-in: digits 0.73 of the size high, every character 0.6 wide.
TextMetrics metrics()
{
    TextMetrics m;
    m.digit_height = 0.73;
    m.width = [](const std::string& s) { return 0.6 * static_cast<double>(s.size()); };
    return m;
}

// The law is the tuning curves' law: the window's worked example points.
TEST(TuningLaw, GivesTheCheckCalculationsCurvePoints)
{
    const TuningLaw v1{1, 1, 5, 50, 15.4, 118.4, 0}, v2{2, 1, 5, 50, 218.4, 272.5, 0};
    // The curves round each step in their own order and sum the capacitance
    // as they go: the same law to within a few units in the last place.
    const struct {
        const TuningLaw& law;
        double angle, mhz;
    } points[] = {
        {v1, 180, testing::kCsFirstX}, {v1, 90, testing::kCsMidX}, {v1, testing::kLastY, testing::kCsLastX},
        {v2, 180, testing::kCpFirstX}, {v2, 90, testing::kCpMidX}, {v2, testing::kLastY, testing::kCpLastX},
    };
    for (const auto& p : points) EXPECT_NEAR(static_cast<double>(p.law.frequency_MHz(p.angle)), p.mhz, 1e-12) << p.angle;
}

TEST(TuningLaw, AngleSolvesTheLawOverTheWholeRotation)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const TuningLaw law = law_of(c);
        const ld lo = reference_f(c, 0), hi = reference_f(c, 180);
        EXPECT_NEAR(static_cast<double>(law.low_MHz()), static_cast<double>(lo), 1e-12 * static_cast<double>(lo));
        EXPECT_NEAR(static_cast<double>(law.high_MHz()), static_cast<double>(hi), 1e-12 * static_cast<double>(hi));
        for (int k = 0; k <= 64; ++k) {
            const ld f = lo + (hi - lo) * k / 64;
            EXPECT_NEAR(static_cast<double>(law.angle_deg(f)), static_cast<double>(reference_angle(c, f)), 1e-6) << k;
        }
    }
}

double chord(double a, double b, double r) { return 2 * r * std::sin(std::abs(b - a) * std::numbers::pi / 360); }

TEST(DialLayout, MarksSitWhereTheLawPutsThemAndKeepTheirDistance)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DialLayout l = layout_dial(request_of(c), metrics());
        ASSERT_GE(l.marks.size(), 20u);
        EXPECT_GE(l.min_spacing, 1.0);
        double largest_gap = 0;
        for (std::size_t i = 0; i < l.marks.size(); ++i) {
            const Mark& m = l.marks[i];
            const ld f = std::stold(m.value);
            EXPECT_EQ(m.mhz, f) << m.value;
            EXPECT_NEAR(m.angle, static_cast<double>(reference_angle(c, f)), 0.01) << m.value;
            EXPECT_GE(f, l.low_mhz);
            EXPECT_LE(f, l.high_mhz);
            if (i > 0) {
                EXPECT_GT(m.mhz, l.marks[i - 1].mhz);
                const double gap = chord(l.marks[i - 1].angle, m.angle, l.r_base);
                EXPECT_GE(gap, l.min_spacing) << l.marks[i - 1].value << " " << m.value;
                largest_gap = std::max(largest_gap, gap);
            }
        }
        // The marks run up to both stops, keeping their distance from them:
        // no empty stretch at either end wider than one step and that distance.
        EXPECT_GE(chord(0, l.marks.front().angle, l.r_base), l.min_spacing);
        EXPECT_LE(chord(0, l.marks.front().angle, l.r_base), largest_gap + l.min_spacing);
        EXPECT_GE(chord(l.marks.back().angle, 180, l.r_base), l.min_spacing);
        EXPECT_LE(chord(l.marks.back().angle, 180, l.r_base), largest_gap + l.min_spacing);
    }
}

TEST(DialLayout, OnlyMajorMarksCarryLabelsAllWithTheSameDecimals)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DialLayout l = layout_dial(request_of(c), metrics());
        std::size_t majors = 0, decimals = std::string::npos;
        for (const Mark& m : l.marks) {
            if (m.kind != MarkKind::Major) {
                EXPECT_EQ(m.label, "") << m.value;
                continue;
            }
            ASSERT_LT(majors, l.labels.size());
            EXPECT_EQ(l.labels[majors].text, m.label);
            EXPECT_EQ(l.labels[majors].angle, m.angle);
            ++majors;
            EXPECT_EQ(std::stold(m.label), m.mhz) << m.label;
            const std::size_t dot = m.label.find('.');
            const std::size_t d = dot == std::string::npos ? 0 : m.label.size() - dot - 1;
            if (decimals == std::string::npos) decimals = d;
            EXPECT_EQ(d, decimals) << m.label;
        }
        EXPECT_EQ(majors, l.labels.size());
        EXPECT_GE(majors, 2u);
        EXPECT_LT(l.minor_length, 0.5 * l.major_length);
        EXPECT_LT(l.mid_length, 0.75 * l.major_length);
    }
}

// Where the law crowds the band (variant 1 towards 180 degrees), the step
// grows; where it spreads it, the step shrinks.
TEST(DialLayout, StepFollowsTheCrowding)
{
    const DialLayout l = layout_dial(request_of(kCases[0]), metrics());
    EXPECT_EQ(l.finest_step, "0.002");
    EXPECT_EQ(l.coarsest_step, "0.02");
    auto step_near = [&](double angle) {
        for (std::size_t i = 1; i < l.marks.size(); ++i)
            if (l.marks[i].angle >= angle) return l.marks[i].mhz - l.marks[i - 1].mhz;
        return 0.0L;
    };
    EXPECT_LT(step_near(20), step_near(170));
}

TEST(DialLayout, WantedEdgesOnTheScaleAtTheLawsAngle)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DialLayout l = layout_dial(request_of(c), metrics());
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(l.has_edge[k]);
            const BandEdge& e = l.edges[k];
            const double at = static_cast<double>(reference_angle(c, e.wanted.mhz));
            // Cr and Cp rounded to 0.1 pF leave an edge a little beyond a
            // stop: up to two degrees it is drawn where it lies.
            EXPECT_EQ(e.on_scale, at >= -2 && at <= 182) << k << " at " << at;
            if (!e.on_scale) continue;
            EXPECT_NEAR(e.angle, at, 0.01) << k;
            EXPECT_TRUE(e.label.has_value()) << k;
        }
    }
    // 7.000 MHz lies half a degree before the stop: on the scale.
    const DialLayout m40 = layout_dial(request_of(kCases[4]), metrics());
    EXPECT_TRUE(m40.edges[0].on_scale);
    EXPECT_LT(m40.edges[0].angle, 0);
    // Chosen values that miss the band by more: the edge is named, not drawn.
    Case narrow = kCases[0];
    narrow.cp = 120;
    const DialLayout l = layout_dial(request_of(narrow), metrics());
    EXPECT_TRUE(l.edges[0].on_scale);
    EXPECT_FALSE(l.edges[1].on_scale);
    EXPECT_LT(l.high_mhz, 14.4L);

    // The law carried past a stop reaches any frequency within a few
    // degrees: where the end is crowded (the capacitor near 0.1 pF), or
    // beyond a pole (variant 2 with Cr = 1 pF, whose band lies at
    // 1592-2199 MHz: 14 MHz would need a negative capacitance there, at
    // "180.2°"). An edge so far off in frequency is not on the scale.
    const struct {
        const char* name;
        TuningLaw law;
    } far_off[] = {
        {"crowded end", {1, 10000, 0.1L, 2000, 999999.9L, 0.1L, 0}},
        {"beyond a pole", {2, 0.01L, 0.1L, 2000, 1, 1, 0}},
    };
    for (const auto& f : far_off) {
        SCOPED_TRACE(f.name);
        DialRequest rq;
        rq.law = f.law;
        rq.wanted_low = WantedEdge{13.95, "13.95"};
        rq.wanted_high = WantedEdge{14.4, "14.40"};
        const DialLayout far = layout_dial(rq, metrics());
        for (ld mhz : {13.95L, 14.4L}) EXPECT_TRUE(mhz < far.low_mhz || mhz > far.high_mhz) << static_cast<double>(mhz);
        EXPECT_FALSE(far.edges[0].on_scale);
        EXPECT_FALSE(far.edges[1].on_scale);
        EXPECT_FALSE(band_arc(far).has_value());
    }
}

// A segment from p to q as a thin box, `half` to each side.
std::vector<Point> stroke_box(Point p, Point q, double half)
{
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    const double nx = -(q.y - p.y) / len * half, ny = (q.x - p.x) / len * half;
    return {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}};
}

// Two convex quadrilaterals apart (separating axes).
bool apart(const std::vector<Point>& a, const std::vector<Point>& b)
{
    for (const auto* poly : {&a, &b})
        for (std::size_t i = 0; i < 4; ++i) {
            const Point p = (*poly)[i], q = (*poly)[(i + 1) % 4];
            const double nx = -(q.y - p.y), ny = q.x - p.x;
            double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
            for (const Point& c : a) {
                amin = std::min(amin, c.x * nx + c.y * ny);
                amax = std::max(amax, c.x * nx + c.y * ny);
            }
            for (const Point& c : b) {
                bmin = std::min(bmin, c.x * nx + c.y * ny);
                bmax = std::max(bmax, c.x * nx + c.y * ny);
            }
            if (amax < bmin || bmax < amin) return true;
        }
    return false;
}

// The wanted band's labels stay in their ring, clear of the red arc, of
// every tick and stop and of the diameter line; "MHz" below the line clear
// of a tick drawn past the right stop. Beside a tick near a stop a label
// runs along the tangent and so outwards: on a small dial with a long text
// it would cross the red arc.
TEST(DialLayout, EdgeLabelsAndUnitClearOfTheBandAndTheTicks)
{
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    // 14.97-47.13 MHz on 46 mm: both labels beside their ticks.
    cases.push_back({"wide_small", 1, 0.09L, 83.6L, 1367.3L, 10682.5L, 43.7L, 14.97L, 47.13L, 46});
    cases.push_back({"start_v1_small", 1, 1, 5, 50, 15.4L, 118.4L, 13.95L, 14.4L, 46});
    // 0.24 MHz lies a degree past the right stop, whose tick reaches down to "MHz".
    cases.push_back({"lf_v2_large", 2, 3050.7L, 8, 51.1L, 331.2L, 247.4L, 0.23L, 0.24L, 454});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialRequest rq = request_of(c);
        // The edges' texts as the fields show them.
        for (auto* edge : {&rq.wanted_low, &rq.wanted_high}) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2Lf", (*edge)->mhz);
            (*edge)->text = text;
        }
        const DialLayout l = layout_dial(rq, metrics());
        const double h = l.text_height;
        std::vector<std::vector<Point>> ticks;
        auto tick = [&](double angle) {
            ticks.push_back(stroke_box(polar(angle, l.r_edge_inner), polar(angle, l.r_base + l.major_length), 0.1 * h));
        };
        tick(0);
        tick(180);
        for (const BandEdge& e : l.edges)
            if (e.on_scale) tick(e.angle);
        for (const BandEdge& e : l.edges) {
            if (!e.label) continue;
            SCOPED_TRACE(e.label->text);
            const std::vector<Point> box = text_box(*e.label, h);
            for (const Point& p : box) {
                EXPECT_GE(p.y, 0.4 * h - 1e-9);
                EXPECT_LT(std::hypot(p.x, p.y), l.r_band - 0.1 * h);
                EXPECT_GT(std::hypot(p.x, p.y), l.r_free);
            }
            for (const auto& t : ticks) EXPECT_TRUE(apart(box, t));
        }
        if (l.unit) {
            const FlatText& u = *l.unit;
            const std::vector<Point> box{{u.x, u.y}, {u.x + u.width, u.y}, {u.x + u.width, u.y + h}, {u.x, u.y + h}};
            for (const auto& t : ticks) EXPECT_TRUE(apart(box, t));
            EXPECT_LE(-u.y, l.strip);
        }
    }
}

TEST(DialLayout, RefusesWhatGivesNoScale)
{
    const struct {
        TuningLaw law;
        const char* why;
    } refused[] = {
        {{1, 1, 5, 50, 0, 118.4L, 0}, "keinen Frequenzbereich"},
        {{2, 1, 5, 50, 0, 272.5L, 0}, "unendlich"},
        {{1, 1, 50, 50, 15.4L, 118.4L, 0}, "Cvmin nicht unter Cvmax"},
        {{1, 1, 50, 5, 15.4L, 118.4L, 0}, "Cvmin nicht unter Cvmax"},
        {{1, 1, 5, 50, NAN, 118.4L, 0}, "ungültig"},
        {{1, 1, 5, 50, 15.4L, -1, 0}, "negativ"},
        {{1, 1, 5, 5.0000001L, 15.4L, 1e9L, 0}, "zu schmal"},
        // 0.159 MHz over a few millionths: no label would have room.
        {{1, 1, 0.1, 2000, 0.1, 999999, 0}, "keine Zahl der Skala hätte Platz"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.why);
        DialRequest rq;
        rq.law = r.law;
        try {
            layout_dial(rq, metrics());
            ADD_FAILURE() << "no refusal";
        } catch (const DialRefused& e) {
            EXPECT_NE(std::string(e.what()).find(r.why), std::string::npos) << e.what();
        }
    }
}

// Texts of 2 mm fix the smallest diameter: the rings plus a knob of the
// shaft and 6 mm around it.
TEST(DialLayout, SmallestDiameterFollowsFromTheTextHeight)
{
    EXPECT_EQ(min_diameter_mm(6), 46);
    EXPECT_EQ(min_diameter_mm(10), 50);
    DialRequest rq = request_of(kCases[0]);
    rq.diameter_mm = 46;
    const DialLayout l = layout_dial(rq, metrics());
    EXPECT_EQ(l.text_height, kMinTextHeightMm);
    EXPECT_GE(l.r_free, 3 + kKnobMarginMm);
    EXPECT_NEAR(l.font_size * 0.73, 2, 1e-12);
    for (double bad : {45.9, 0.0, -1.0, 500.1, double(NAN), double(INFINITY)}) {
        rq.diameter_mm = bad;
        EXPECT_THROW(layout_dial(rq, metrics()), std::invalid_argument) << bad;
    }
    rq.diameter_mm = 100;
    for (double bad : {0.5, 25.5, double(NAN)}) {
        rq.shaft_mm = bad;
        EXPECT_THROW(layout_dial(rq, metrics()), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace velkor::dial
