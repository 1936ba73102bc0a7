// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/chart/layout.h"
#include "tests/core/chart/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing::fill_worked_example;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> texts(const std::vector<double>& values)
{
    std::vector<std::string> out;
    for (double v : values) out.push_back(mark_text(v));
    return out;
}

// A monospaced stand-in for pango: 6 px per byte, 14 px high.
TextSize fake_measure(const std::string& s)
{
    return TextSize{6.0 * static_cast<double>(s.size()), 14};
}

class TwoSeries : public ::testing::Test {
protected:
    Viewport automatic() const
    {
        const LineSeries* both[] = {&cs, &cp};
        return auto_viewport(both);
    }
    std::optional<Viewport> extent() const
    {
        const LineSeries* both[] = {&cs, &cp};
        return finite_extent(both);
    }
    LineSeries cs;
    LineSeries cp;
};

TEST_F(TwoSeries, WorkedExampleRangesSpanAllPointsWithoutExpansion)
{
    fill_worked_example(cs, cp);
    const Viewport v = automatic();
    EXPECT_EQ(v.x.min, testing::kCsLastX);
    EXPECT_EQ(v.x.max, testing::kCsFirstX);
    EXPECT_EQ(v.y.min, testing::kLastY);
    EXPECT_EQ(v.y.max, 180);
}

TEST_F(TwoSeries, HundredAndOnePointsReachJustBelowZero)
{
    fill_worked_example(cs, cp, 101);
    const Viewport v = automatic();
    EXPECT_EQ(v.y.min, testing::kBelowZeroY);
    EXPECT_EQ(v.y.max, 180);
    EXPECT_LT(v.x.min, testing::kCsLastX);

    const std::vector<double> marks = vertical_mark_values(v.y, 270);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(mark_text(marks.front()), "0");
    EXPECT_FALSE(std::signbit(marks.front()));
}

TEST_F(TwoSeries, EmptySeriesShowUnitRanges)
{
    EXPECT_FALSE(extent().has_value());
    EXPECT_EQ(automatic(), (Viewport{{0, 1}, {0, 1}}));
    const ChartLayout l = make_layout(336, 308, automatic(), fake_measure);
    EXPECT_FALSE(l.x_marks.empty());
    EXPECT_FALSE(l.y_marks.empty());
}

TEST_F(TwoSeries, SinglePointIsWidenedSymmetrically)
{
    cs.AddXY(14.4, 180);
    cp.AddXY(14.4, 180);
    const Viewport v = automatic();
    EXPECT_DOUBLE_EQ(v.x.min, 14.4 * 0.99);
    EXPECT_DOUBLE_EQ(v.x.max, 14.4 * 1.01);
    EXPECT_DOUBLE_EQ(v.y.min, 178.2);
    EXPECT_DOUBLE_EQ(v.y.max, 181.8);
    const ChartLayout l = make_layout(336, 308, v, fake_measure);
    EXPECT_DOUBLE_EQ(l.x_to_px(14.4), (l.plot.left + l.plot.right) / 2);
    EXPECT_DOUBLE_EQ(l.y_to_px(180), (l.plot.top + l.plot.bottom) / 2);
}

TEST(UsableRange, ZeroWidthCases)
{
    EXPECT_EQ(usable_range({0, 0}), (DataRange{-1, 1}));
    EXPECT_EQ(usable_range({-200, -200}), (DataRange{-202, -198}));
    const DataRange tiny = usable_range({5e-324, 5e-324});  // 1 % of it is 0
    EXPECT_LT(tiny.min, tiny.max);
    const DataRange huge = usable_range({1e299, 1e299});  // 1 would be lost
    EXPECT_LT(huge.min, huge.max);
    EXPECT_EQ(usable_range({kInf, kInf}), (DataRange{0, 1}));
}

// A curve at an infinite frequency (Cr_P = 0) must not change the scale of
// the other one.
TEST_F(TwoSeries, NonFinitePointsTakeNoPartInTheRanges)
{
    fill_worked_example(cs, cp);
    const LineSeries* only_cs[] = {&cs};
    const Viewport alone = auto_viewport(only_cs);

    LineSeries infinite;
    for (const ChartPoint& p : cp.points()) infinite.AddXY(kInf, p.y);
    infinite.AddXY(kNaN, 500);
    infinite.AddXY(1000, -kInf);
    cp.Clear();
    for (const ChartPoint& p : infinite.points()) cp.AddXY(p.x, p.y);

    EXPECT_EQ(automatic(), alone);
    EXPECT_EQ(alone.x, (DataRange{testing::kCsLastX, testing::kCsFirstX}));

    cs.Clear();
    EXPECT_FALSE(extent().has_value());
    EXPECT_EQ(automatic(), (Viewport{{0, 1}, {0, 1}}));
}

TEST(MarkText, NineSignificantDigitsAndAlwaysAPoint)
{
    EXPECT_EQ(mark_text(14.1), "14.1");
    EXPECT_EQ(mark_text(180), "180");
    EXPECT_EQ(mark_text(0.1 + 0.2), "0.3");
    EXPECT_EQ(mark_text(-0.5), "-0.5");
    EXPECT_EQ(mark_text(14.398917024493425), "14.398917");
    EXPECT_EQ(mark_text(1e-5), "1e-05");
    EXPECT_EQ(mark_text(123456789012.0), "1.23456789e+11");
    EXPECT_EQ(mark_text(1234567890.0), "1.23456789e+09");
    EXPECT_EQ(mark_text(123456789.0), "123456789");
}

struct HorizontalCase {
    const char* name;
    DataRange range;
    double length_px;
    std::vector<std::string> expected;
};

class HorizontalMarks : public ::testing::TestWithParam<HorizontalCase> {};

TEST_P(HorizontalMarks, MatchHandWorkedValues)
{
    const HorizontalCase& c = GetParam();
    EXPECT_EQ(texts(horizontal_mark_values(c.range, c.length_px)), c.expected);
}

// Worked by hand: 290 px / 5 = 58 px is too long, so 6 intervals; at
// 647 px per MHz the 10 px tolerance is 0.0155 MHz, enough for hundredths
// (13.9508 -> 13.95) but not tenths (-> 14.0 is 31 px off). 200 px keeps 5
// intervals of 40 px, where 0.0224 MHz is enough for 14.2197 -> 14.2.
// On [90, 340] over 250 px (1 px per unit) 90 -> 100 would be exactly
// 10 px and is refused; 90.5 -> 100 is 9.5 px and taken
// (190.5 -> 200 and 290.5 -> 300 likewise, past 190 and 290 on the way).
INSTANTIATE_TEST_SUITE_P(
    Cases, HorizontalMarks,
    ::testing::Values(
        HorizontalCase{"WorkedExample290px",
                       {13.950842045855348, 14.398917024493425},
                       290,
                       {"13.95", "14.03", "14.1", "14.17", "14.25", "14.32", "14.4"}},
        HorizontalCase{"WorkedExample200px",
                       {13.950842045855348, 14.398917024493425},
                       200,
                       {"13.95", "14.04", "14.13", "14.2", "14.3", "14.4"}},
        HorizontalCase{"ToleranceIsStrict", {90, 340}, 250, {"90", "140", "190", "240", "290", "340"}},
        HorizontalCase{"JustInsideTolerance", {90.5, 340.5}, 250, {"100", "140", "200", "240", "300", "340"}},
        HorizontalCase{"NegativeRange", {-1, 0}, 100, {"-1", "-0.8", "-0.6", "-0.4", "-0.2", "0"}}),
    [](const ::testing::TestParamInfo<HorizontalCase>& p) { return std::string(p.param.name); });

TEST(HorizontalMarkCount, FiveIntervalsMoreWhenLongFewerWhenShort)
{
    EXPECT_EQ(horizontal_mark_values({0, 1}, 250).size(), 6u);   // 50 px: still 5
    EXPECT_EQ(horizontal_mark_values({0, 1}, 251).size(), 7u);   // 50.2 px: 6
    EXPECT_EQ(horizontal_mark_values({0, 1}, 1000).size(), 21u);
    EXPECT_EQ(horizontal_mark_values({0, 1}, 5).size(), 6u);     // 1 px: still 5
    EXPECT_EQ(horizontal_mark_values({0, 1}, 3).size(), 4u);     // 0.6 px: 3
    EXPECT_TRUE(horizontal_mark_values({0, 1}, 0).empty());
    EXPECT_TRUE(horizontal_mark_values({0, 1}, -20).empty());
}

struct VerticalCase {
    const char* name;
    DataRange range;
    double length_px;
    std::vector<std::string> expected;
};

class VerticalMarks : public ::testing::TestWithParam<VerticalCase> {};

TEST_P(VerticalMarks, MatchHandWorkedValues)
{
    const VerticalCase& c = GetParam();
    EXPECT_EQ(texts(vertical_mark_values(c.range, c.length_px)), c.expected);
}

// 1.8 .. 180 over 270 px: the largest step at most 50 px is 33 degrees, so
// 20 (30 px apart); 0 lies below 1.8 and is no mark. Decimal steps are the
// nearest doubles to the decimals: 0.6, not 3 * 0.2 = 0.6000000000000001.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerticalMarks,
    ::testing::Values(
        VerticalCase{"WorkedExample",
                     {1.7999999999999998, 180},
                     270,
                     {"20", "40", "60", "80", "100", "120", "140", "160", "180"}},
        VerticalCase{"WorkedExampleShort", {1.7999999999999998, 180}, 100, {"50", "100", "150"}},
        VerticalCase{"HalfStep", {0, 1}, 100, {"0", "0.5", "1"}},
        VerticalCase{"FifthStep", {0, 1}, 250, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        VerticalCase{"AroundZero", {-0.3, 0.25}, 100, {"-0.2", "0", "0.2"}},
        VerticalCase{"Large", {0, 1e7}, 200, {"0", "2000000", "4000000", "6000000", "8000000", "10000000"}}),
    [](const ::testing::TestParamInfo<VerticalCase>& p) { return std::string(p.param.name); });

TEST(VerticalMarkSpacing, StaysBetweenTenAndFiftyPixels)
{
    for (double length = 40; length <= 2000; length += 7.3) {
        for (double span : {0.37, 1.0, 178.2, 180.0, 2.5e-6, 4.4e5}) {
            const std::vector<double> m = vertical_mark_values({1.8, 1.8 + span}, length);
            if (length >= 100) {
                ASSERT_GE(m.size(), 2u) << length << " " << span;
            }
            if (m.size() < 2) continue;
            const double px = (m[1] - m[0]) * length / span;
            EXPECT_GE(px, 10) << length << " " << span;
            EXPECT_LE(px, 50 + 1e-9) << length << " " << span;
        }
    }
}

TEST_F(TwoSeries, LayoutMapsRangeOntoPlotAndKeepsEverythingInside)
{
    fill_worked_example(cs, cp);
    const ChartLayout l = make_layout(336, 308, automatic(), fake_measure);

    EXPECT_GT(l.plot.left, LayoutMetrics::margin + 14);  // title and labels on the left
    EXPECT_LE(l.plot.right, 336 - LayoutMetrics::margin);
    EXPECT_GE(l.plot.top, LayoutMetrics::margin);
    EXPECT_LT(l.plot.bottom, 308 - 2 * 14);  // labels and title below
    EXPECT_GT(l.plot.width(), 200);
    EXPECT_GT(l.plot.height(), 200);

    EXPECT_DOUBLE_EQ(l.x_to_px(testing::kCsLastX), l.plot.left);
    EXPECT_DOUBLE_EQ(l.x_to_px(testing::kCsFirstX), l.plot.right);
    EXPECT_DOUBLE_EQ(l.y_to_px(testing::kLastY), l.plot.bottom);
    EXPECT_DOUBLE_EQ(l.y_to_px(180), l.plot.top);
    EXPECT_NEAR(l.px_to_x(l.x_to_px(14.1)), 14.1, 1e-12);
    EXPECT_NEAR(l.px_to_y(l.y_to_px(90)), 90, 1e-12);

    // Hand-worked marks for this plot width, and each within 10 px of the
    // plot; the last label fits inside the widget.
    ASSERT_GE(l.x_marks.size(), 6u);
    EXPECT_EQ(l.x_marks.front().text, "13.95");
    EXPECT_EQ(l.x_marks.back().text, "14.4");
    for (const AxisMark& m : l.x_marks) {
        EXPECT_GT(m.pixel, l.plot.left - 10);
        EXPECT_LT(m.pixel, l.plot.right + 10);
        EXPECT_LE(m.pixel + m.size.width / 2, 336 - LayoutMetrics::margin);
    }
    ASSERT_EQ(l.y_marks.size(), 9u);
    EXPECT_EQ(l.y_marks.back().text, "180");
    EXPECT_DOUBLE_EQ(l.y_marks.back().pixel, l.plot.top);

    // The long vertical title stays inside the widget.
    EXPECT_GE(l.y_title_y - l.y_title_size.width / 2, LayoutMetrics::margin);
    EXPECT_LE(l.y_title_y + l.y_title_size.width / 2, 308 - LayoutMetrics::margin);
}

TEST_F(TwoSeries, TinyWidgetGivesAnEmptyPlotAndNoMarks)
{
    fill_worked_example(cs, cp);
    for (int size : {0, 1, 10, 40}) {
        const ChartLayout l = make_layout(size, size, automatic(), fake_measure);
        EXPECT_GE(l.plot.width(), 0);
        EXPECT_GE(l.plot.height(), 0);
        if (l.plot.width() == 0) {
            EXPECT_TRUE(l.x_marks.empty());
        }
        if (l.plot.height() == 0) {
            EXPECT_TRUE(l.y_marks.empty());
        }
        EXPECT_TRUE(std::isfinite(l.px_to_x(5)));
    }
}

struct ClipCase {
    const char* name;
    double in[4];
    bool visible;
    double out[4];
};

class ClipSegment : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipSegment, CutsToTheRectangle)
{
    const PlotRect r{10, 20, 110, 220};
    const ClipCase& c = GetParam();
    double x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
    ASSERT_EQ(clip_segment(r, x0, y0, x1, y1), c.visible);
    if (!c.visible) return;
    EXPECT_NEAR(x0, c.out[0], 1e-9);
    EXPECT_NEAR(y0, c.out[1], 1e-9);
    EXPECT_NEAR(x1, c.out[2], 1e-9);
    EXPECT_NEAR(y1, c.out[3], 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipSegment,
    ::testing::Values(ClipCase{"Inside", {20, 30, 100, 200}, true, {20, 30, 100, 200}},
                      ClipCase{"Outside", {0, 0, 5, 300}, false, {}},
                      ClipCase{"Crossing", {0, 120, 200, 120}, true, {10, 120, 110, 120}},
                      ClipCase{"Diagonal", {0, 10, 120, 130}, true, {10, 20, 110, 120}},
                      // A deep zoom puts neighbours a trillion pixels away.
                      ClipCase{"FarAway", {-1e12, 120, 1e12, 120}, true, {10, 120, 110, 120}},
                      ClipCase{"Point", {50, 50, 50, 50}, true, {50, 50, 50, 50}}),
    [](const ::testing::TestParamInfo<ClipCase>& p) { return std::string(p.param.name); });

TEST(Zoom, DragDirectionDecides)
{
    EXPECT_EQ(classify_drag(10, 10, 50, 60), DragAction::Zoom);
    EXPECT_EQ(classify_drag(50, 60, 10, 10), DragAction::Restore);
    EXPECT_EQ(classify_drag(10, 60, 50, 10), DragAction::Restore);  // up and right
    EXPECT_EQ(classify_drag(50, 10, 10, 60), DragAction::Restore);  // down and left
    EXPECT_EQ(classify_drag(10, 10, 50, 10), DragAction::None);     // no height
    EXPECT_EQ(classify_drag(10, 10, 10, 10), DragAction::None);     // a click
}

TEST_F(TwoSeries, ZoomViewportIsTheDataUnderTheRectangle)
{
    fill_worked_example(cs, cp);
    const ChartLayout l = make_layout(336, 308, automatic(), fake_measure);
    const Viewport whole = zoom_viewport(l, l.plot.left, l.plot.top, l.plot.right, l.plot.bottom).value();
    EXPECT_NEAR(whole.x.min, testing::kCsLastX, 1e-12);
    EXPECT_NEAR(whole.x.max, testing::kCsFirstX, 1e-12);
    EXPECT_NEAR(whole.y.min, testing::kLastY, 1e-12);
    EXPECT_NEAR(whole.y.max, 180, 1e-12);

    const double mx = l.x_to_px(testing::kCsMidX);
    const double my = l.y_to_px(90);
    const Viewport z = zoom_viewport(l, mx - 10, my - 5, mx + 10, my + 5).value();
    EXPECT_LT(z.x.min, testing::kCsMidX);
    EXPECT_GT(z.x.max, testing::kCsMidX);
    EXPECT_LT(z.y.min, 90);
    EXPECT_GT(z.y.max, 90);
    const ChartLayout zl = make_layout(336, 308, z, fake_measure);
    EXPECT_NEAR(zl.x_to_px(testing::kCsMidX), (zl.plot.left + zl.plot.right) / 2, 1e-6);
}

// What a font system that failed may hand back instead of text sizes.
TextSize negative_measure(const std::string&)
{
    return TextSize{-12, -7};
}
TextSize nan_measure(const std::string&)
{
    return TextSize{kNaN, kNaN};
}
TextSize absurd_measure(const std::string& s)
{
    return TextSize{1e9 * static_cast<double>(s.size()), 16882};
}
TextSize infinite_measure(const std::string&)
{
    return TextSize{kInf, -kInf};
}

bool finite_rect(const PlotRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom);
}

struct HostileCase {
    const char* name;
    DataRange range;
};
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileRanges : public ::testing::TestWithParam<HostileCase> {};

// Ranges a mouse or a calculation can produce, on either axis, with text
// sizes from a working and from a failed font system: every layout ends,
// with at most the marks a 336 x 308 chart can hold (the plot is at most
// 318 px wide and 300 px high: 7 intervals of 45 px, marks 20 px apart),
// everything inside the widget, and no size outside what is plausible.
TEST_P(HostileRanges, LayoutEndsWithFewMarksInsideTheWidget)
{
    const DataRange r = GetParam().range;
    const MeasureText measures[] = {fake_measure, negative_measure, nan_measure, absurd_measure, infinite_measure};
    const Viewport views[] = {{r, r}, {r, {0, 180}}, {{13.9, 14.4}, r}};
    for (const MeasureText& measure : measures) {
        for (const Viewport& v : views) {
            const ChartLayout l = make_layout(336, 308, v, measure);
            EXPECT_LE(l.x_marks.size(), 8u);
            EXPECT_LE(l.y_marks.size(), 16u);
            EXPECT_GT(l.view.x.max - l.view.x.min, 0);
            EXPECT_GT(l.view.y.max - l.view.y.min, 0);
            EXPECT_TRUE(std::isfinite(l.view.x.max - l.view.x.min) && std::isfinite(l.view.y.max - l.view.y.min));
            ASSERT_TRUE(finite_rect(l.plot));
            EXPECT_GE(l.plot.left, 0);
            EXPECT_GE(l.plot.top, 0);
            EXPECT_LE(l.plot.left, l.plot.right);
            EXPECT_LE(l.plot.top, l.plot.bottom);
            EXPECT_LE(l.plot.right, 336);
            EXPECT_LE(l.plot.bottom, 308);
            for (const AxisMark& m : l.x_marks) {
                EXPECT_GE(m.pixel, l.plot.left - 10);
                EXPECT_LE(m.pixel, l.plot.right + 10);
                EXPECT_TRUE(m.size.width >= 0 && m.size.width <= kLargestText);
            }
            for (const AxisMark& m : l.y_marks) {
                EXPECT_GE(m.pixel, l.plot.top - 1);
                EXPECT_LE(m.pixel, l.plot.bottom + 1);
                EXPECT_TRUE(m.size.height >= 0 && m.size.height <= kLargestText);
            }
            EXPECT_TRUE(std::isfinite(l.x_title_x) && std::isfinite(l.x_title_y) && std::isfinite(l.y_title_x) &&
                        std::isfinite(l.y_title_y));
        }
    }
    // The mark rules alone, at any length: few marks, each a number.
    for (double length : {-5.0, kNaN, 1e-300, 0.5, 270.0, 32767.0, 1e300, kInf}) {
        for (const std::vector<double>& marks : {horizontal_mark_values(r, length), vertical_mark_values(r, length)}) {
            EXPECT_LE(marks.size(), static_cast<std::size_t>(kMaxMarks) + 1) << length;
            for (double v : marks) EXPECT_TRUE(std::isfinite(v)) << length;
        }
    }
}

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileRanges,
    ::testing::Values(HostileCase{"OneUlpAt14", {14, std::nextafter(14.0, 15.0)}},
                      HostileCase{"OneUlpAt180", {std::nextafter(180.0, 0.0), 180}},
                      HostileCase{"OneUlpBelowMinus14", {std::nextafter(-14.0, -15.0), -14}},
                      HostileCase{"FewUlps", {1, 1 + 4e-16}},
                      HostileCase{"FarFromZeroNarrow", {1e17, 1e17 + 64}},  // steps beyond 2^53
                      HostileCase{"Subnormal", {0, kTiniest}},
                      HostileCase{"SubnormalWidth", {kSmallestNormal, kSmallestNormal + kTiniest}},
                      HostileCase{"SmallestNormalWidth", {0, kSmallestNormal}},
                      HostileCase{"AroundZeroTiny", {-1e-310, 1e-310}},
                      HostileCase{"Huge", {-1e300, 1e300}},
                      HostileCase{"AllDoubles", {-kMax, kMax}},
                      HostileCase{"UpToTheLargestDouble", {26.68, kMax}},
                      HostileCase{"HugeZeroWidth", {1e300, 1e300}},
                      HostileCase{"Infinite", {-kInf, kInf}},
                      HostileCase{"HalfInfinite", {0, kInf}},
                      HostileCase{"NaN", {kNaN, 1}},
                      HostileCase{"BothNaN", {kNaN, kNaN}},
                      HostileCase{"Reversed", {14.4, 13.95}}),
    [](const ::testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.name); });

// The range that alone used to exhaust the memory: the step of the vertical
// marks lies beyond 2^53 steps from zero, where counting on by adding 1 to a
// double stands still.
TEST(OneUlpRange, GivesTwoMarksAtMostAndOneLabel)
{
    const DataRange r{14, std::nextafter(14.0, 15.0)};
    EXPECT_LE(vertical_mark_values(r, 270).size(), 2u);
    EXPECT_LE(horizontal_mark_values(r, 290).size(), 7u);
    const ChartLayout l = make_layout(336, 308, Viewport{r, r}, fake_measure);
    EXPECT_EQ(l.view, (Viewport{r, r}));
    for (const std::vector<AxisMark>* marks : {&l.x_marks, &l.y_marks}) {
        ASSERT_FALSE(marks->empty());
        int labels = 0;
        for (const AxisMark& m : *marks) {
            EXPECT_EQ(m.text, "14");
            labels += m.labelled;
        }
        EXPECT_EQ(labels, 1);  // "14" once, not once per mark
    }
}

TEST(UsableTextSize, KeepsPlausibleSizesOnly)
{
    const auto same = [](TextSize a, TextSize b) { return a.width == b.width && a.height == b.height; };
    EXPECT_TRUE(same(usable_text_size({28, 15}), {28, 15}));
    EXPECT_TRUE(same(usable_text_size({kLargestText, 0}), {kLargestText, 0}));
    EXPECT_TRUE(same(usable_text_size({-1, 16882}), {0, 0}));
    EXPECT_TRUE(same(usable_text_size({kNaN, -kInf}), {0, 0}));
    EXPECT_TRUE(same(usable_text_size({kInf, 15}), {0, 15}));
}

// Sizes from a font system that failed must not move the plot out of the
// widget: the chart keeps the place it has with texts of no size.
TEST_F(TwoSeries, FailedTextSizesLeaveThePlotWhereEmptyTextsWouldPutIt)
{
    fill_worked_example(cs, cp);
    const auto empty_measure = [](const std::string&) { return TextSize{}; };
    const ChartLayout reference = make_layout(336, 308, automatic(), empty_measure);
    for (const MeasureText& measure : {MeasureText(negative_measure), MeasureText(nan_measure),
                                       MeasureText(absurd_measure), MeasureText(infinite_measure)}) {
        const ChartLayout l = make_layout(336, 308, automatic(), measure);
        EXPECT_EQ(l.plot.left, reference.plot.left);
        EXPECT_EQ(l.plot.top, reference.plot.top);
        EXPECT_EQ(l.plot.right, reference.plot.right);
        EXPECT_EQ(l.plot.bottom, reference.plot.bottom);
    }
}

// Zooming into the middle of the chart with 8 x 8 px rectangles, as a user
// would, used to reach a one-ulp range after about eleven drags.
TEST_F(TwoSeries, ZoomStopsWhereMarksCouldNoLongerBeToldApart)
{
    fill_worked_example(cs, cp);
    Viewport view = automatic();
    int zooms = 0;
    for (int drag = 0; drag < 40; ++drag) {
        const ChartLayout l = make_layout(336, 308, view, fake_measure);
        const double cx = std::round((l.plot.left + l.plot.right) / 2);
        const double cy = std::round((l.plot.top + l.plot.bottom) / 2);
        const std::optional<Viewport> z = zoom_viewport(l, cx - 4, cy - 4, cx + 4, cy + 4);
        if (!z) break;
        EXPECT_LT(z->x.max - z->x.min, view.x.max - view.x.min);
        view = *z;
        ++zooms;
    }
    EXPECT_GE(zooms, 3);
    EXPECT_LE(zooms, 8);
    // At the finest view every mark still has a text of its own.
    const ChartLayout l = make_layout(336, 308, view, fake_measure);
    EXPECT_GE(l.x_marks.size(), 5u);
    EXPECT_GE(l.y_marks.size(), 5u);
    for (const std::vector<AxisMark>* marks : {&l.x_marks, &l.y_marks}) {
        for (std::size_t i = 1; i < marks->size(); ++i) {
            EXPECT_NE((*marks)[i].text, (*marks)[i - 1].text);
        }
    }
}

TEST_F(TwoSeries, ZoomKeepsTheViewForWhatCannotBeShown)
{
    fill_worked_example(cs, cp);
    const ChartLayout l = make_layout(336, 308, automatic(), fake_measure);
    const double cx = (l.plot.left + l.plot.right) / 2;
    const double cy = (l.plot.top + l.plot.bottom) / 2;
    EXPECT_TRUE(zoom_viewport(l, cx - 4, cy - 4, cx + 4, cy + 4).has_value());
    EXPECT_FALSE(zoom_viewport(l, kNaN, cy - 4, cx + 4, cy + 4).has_value());
    EXPECT_FALSE(zoom_viewport(l, cx - 4, cy - 4, kInf, cy + 4).has_value());
    EXPECT_FALSE(zoom_viewport(l, cx - 4, cy - 4, 1e305, cy + 4).has_value());  // beyond 1e300 MHz
    EXPECT_FALSE(zoom_viewport(l, cx, cy, cx + 1e-13, cy + 1e-13).has_value());

    // Already at the end of the digits: no rectangle goes deeper.
    const DataRange ulp{14, std::nextafter(14.0, 15.0)};
    const ChartLayout fine = make_layout(336, 308, Viewport{ulp, ulp}, fake_measure);
    EXPECT_FALSE(zoom_viewport(fine, fine.plot.left, fine.plot.top, fine.plot.right, fine.plot.bottom).has_value());
    // Nor does a chart that has not been laid out yet.
    EXPECT_FALSE(zoom_viewport(ChartLayout{}, 10, 10, 20, 20).has_value());
}

struct LabelCase {
    const char* name;
    Viewport view;
    double char_width;  // px per character
    double line;        // px per line
    std::vector<std::string> left_out;  // texts of the marks without a label
    int width = 336;
    int height = 308;
};
void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarkLabels : public ::testing::TestWithParam<LabelCase> {};

// No two labels that are shown touch or overlap, with label_space between
// them, and their texts differ; every mark the rules give stays, with its
// grid line, whether labelled or not.
TEST_P(MarkLabels, KeptLabelsNeverTouchAndEveryMarkStays)
{
    const LabelCase& c = GetParam();
    const MeasureText measure = [&c](const std::string& s) {
        return TextSize{c.char_width * static_cast<double>(s.size()), c.line};
    };
    const ChartLayout l = make_layout(c.width, c.height, c.view, measure);

    std::vector<std::string> x_texts, y_texts, left_out;
    for (const AxisMark& m : l.x_marks) x_texts.push_back(m.text);
    for (const AxisMark& m : l.y_marks) y_texts.push_back(m.text);
    EXPECT_EQ(x_texts, texts(horizontal_mark_values(l.view.x, l.plot.width())));
    EXPECT_EQ(y_texts, texts(vertical_mark_values(l.view.y, l.plot.height())));

    const auto check_apart = [&left_out](const std::vector<AxisMark>& marks, bool vertical) {
        ASSERT_FALSE(marks.empty());
        EXPECT_TRUE(marks.front().labelled);
        const AxisMark* last = nullptr;
        for (const AxisMark& m : marks) {
            if (!m.labelled) {
                left_out.push_back(m.text);
                continue;
            }
            if (last) {
                // Boxes along the axis; y grows downwards, values upwards.
                const double gap = vertical ? (last->pixel - last->size.height / 2) - (m.pixel + m.size.height / 2)
                                            : (m.pixel - m.size.width / 2) - (last->pixel + last->size.width / 2);
                EXPECT_GE(gap, LayoutMetrics::label_space) << last->text << " / " << m.text;
                EXPECT_NE(m.text, last->text);
            }
            last = &m;
        }
    };
    check_apart(l.x_marks, false);
    check_apart(l.y_marks, true);
    EXPECT_EQ(left_out, c.left_out);
}

// Ranges: the worked example, where every label fits; a zoom in which
// "14.18" (rounded towards "14.2") would touch it; Cvmin = Cvmax with the
// chosen values of the worked example, which puts the two single points
// 0.0023 MHz apart at 180 degrees (the vertical range widened by 1 %), so
// labels of 42 to 49 px come 41 to 51 px apart; two curves 2e-7 MHz apart,
// whose nine-digit labels repeat and overlap; a wide font; and a font
// taller than the 21 px between the vertical marks (20 stays, then 80).
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkLabels,
    ::testing::Values(
        LabelCase{"WorkedExample", {{testing::kCsLastX, testing::kCsFirstX}, {testing::kLastY, 180}}, 6, 14, {}},
        LabelCase{"Zoomed14_18Touches14_2", {{14.175, 14.365}, {0, 180}}, 6, 14, {"14.2"}},
        LabelCase{"SameCvMinAndMax",
                  {{14.396581330493868, 14.398917024493425}, usable_range({180, 180})},
                  7,
                  14,
                  {"14.397", "14.3984"}},
        LabelCase{"NineDigitLabels",
                  {{14.0525307, 14.0525309}, {89.99999, 90.00001}},
                  7,
                  14,
                  {"14.0525307", "14.0525308", "14.0525309"}},
        LabelCase{"WideFont",
                  {{testing::kCsLastX, testing::kCsFirstX}, {testing::kLastY, 180}},
                  12,
                  14,
                  {"14.04", "14.22"}},
        LabelCase{"TallFont",
                  {{testing::kCsLastX, testing::kCsFirstX}, {testing::kLastY, 180}},
                  6,
                  40,
                  {"40", "60", "100", "120", "160", "180"}},
        // Labels 42 px wide, 46 px apart: every gap is label_space, give or
        // take a rounding (one came out 3.9999999999999929 px between the
        // boxes and was kept).
        LabelCase{"GapsARoundingShort",
                  {{-9.7101449275362323e+299, -4.9275362318840582e+299}, {66.285616438356158, 179.79657534246576}},
                  6,
                  14,
                  {"-9e+299", "-8e+299", "-7e+299", "-6e+299"},
                  125,
                  929}),
    [](const ::testing::TestParamInfo<LabelCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace velkor
