// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/chart_painter.h"
#include "tests/core/chart/curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace velkor {
namespace {

using testing::fill_worked_example;
namespace colour = chart_colour;

constexpr int kWidth = 336;
constexpr int kHeight = 308;

// Paints the chart on an image surface, as the main window sizes it.
class Painted : public ::testing::Test {
protected:
    Painted() : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight)) {}
    ~Painted() override { cairo_surface_destroy(surface); }

    void paint(const std::optional<Viewport>& zoom = std::nullopt)
    {
        cairo_t* cr = cairo_create(surface);
        layout = paint_chart(cr, kWidth, kHeight, cs, cp, zoom);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }

    // The pixel as a colour value with red in the lowest byte.
    std::uint32_t at(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
        return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }

    // Some pixel of this colour within `r` pixels of a data point.
    bool near(double x, double y, std::uint32_t c, int r = 1) const
    {
        const int px = static_cast<int>(std::floor(layout.x_to_px(x)));
        const int py = static_cast<int>(std::floor(layout.y_to_px(y)));
        for (int j = py - r; j <= py + r; ++j) {
            for (int i = px - r; i <= px + r; ++i) {
                if (i >= 0 && j >= 0 && i < kWidth && j < kHeight && at(i, j) == c) return true;
            }
        }
        return false;
    }

    int count(std::uint32_t c) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) n += at(x, y) == c;
        }
        return n;
    }

    // Pixels of this colour outside the plot rectangle.
    int count_outside_plot(std::uint32_t c) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= layout.plot.left && x < layout.plot.right && y >= layout.plot.top &&
                                    y < layout.plot.bottom;
                n += !inside && at(x, y) == c;
            }
        }
        return n;
    }

    cairo_surface_t* surface;
    LineSeries cs;
    LineSeries cp;
    ChartLayout layout;
};

TEST_F(Painted, WorkedExampleCurvesLieWhereTheMappingPutsThem)
{
    fill_worked_example(cs, cp);
    paint();
    EXPECT_EQ(layout.view.x, (DataRange{testing::kCsLastX, testing::kCsFirstX}));
    EXPECT_EQ(layout.view.y, (DataRange{testing::kLastY, 180}));

    EXPECT_TRUE(near(testing::kCsMidX, 90, colour::f_Cs, 0));
    EXPECT_TRUE(near(testing::kCpMidX, 90, colour::f_Cp, 0));
    EXPECT_TRUE(near(testing::kCsFirstX, 180, colour::f_Cs));
    EXPECT_TRUE(near(testing::kCpFirstX, 180, colour::f_Cp));
    EXPECT_TRUE(near(testing::kCpLastX, testing::kLastY, colour::f_Cp));
    // The last points are a fifth of a pixel apart: variant 2 covers
    // variant 1 there, which still shows just above.
    EXPECT_EQ(at(static_cast<int>(layout.x_to_px(testing::kCsLastX)),
                 static_cast<int>(layout.y_to_px(testing::kLastY)) - 1),
              colour::f_Cp);
    EXPECT_TRUE(near(testing::kCsLastX, testing::kLastY, colour::f_Cs, 3));

    // The curves run from the upper right to the lower left, so the upper
    // left of the plot and its lower right hold no curve.
    EXPECT_FALSE(near(testing::kCsLastX + 0.02, 170, colour::f_Cs, 3));
    EXPECT_FALSE(near(testing::kCsFirstX - 0.02, 10, colour::f_Cp, 3));
    EXPECT_EQ(count_outside_plot(colour::f_Cs), 0);
    EXPECT_EQ(count_outside_plot(colour::f_Cp), 0);
}

TEST_F(Painted, AreaBackgroundAndGridColours)
{
    fill_worked_example(cs, cp);
    paint();
    EXPECT_EQ(at(0, 0), colour::Area);
    EXPECT_EQ(at(kWidth - 1, kHeight - 1), colour::Area);
    EXPECT_EQ(at(kWidth - 1, 0), colour::Area);

    // Between the first two marks of each axis (lower left of the plot,
    // which the curves leave free above them).
    ASSERT_GE(layout.x_marks.size(), 3u);
    ASSERT_GE(layout.y_marks.size(), 3u);
    const AxisMark& x1 = layout.x_marks[1];
    const AxisMark& y_top = layout.y_marks[layout.y_marks.size() - 2];
    const int between_y = static_cast<int>((layout.y_marks.back().pixel + y_top.pixel) / 2);
    const int between_x = static_cast<int>((layout.x_marks[0].pixel + x1.pixel) / 2) + 2;
    EXPECT_EQ(at(between_x, between_y), colour::Back);
    // Grid: the column of the second horizontal mark, the row of a
    // vertical mark, both in that free upper left region.
    EXPECT_EQ(at(static_cast<int>(std::floor(x1.pixel)), between_y), colour::clGray);
    EXPECT_EQ(at(between_x, static_cast<int>(std::floor(y_top.pixel))), colour::clGray);
}

TEST_F(Painted, TitlesAndLabelsAreDrawnBesideThePlot)
{
    fill_worked_example(cs, cp);
    paint();
    // The vertical title reads upwards: its ink is far taller than wide.
    int top = kHeight, bottom = -1, left = kWidth, right = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < static_cast<int>(LayoutMetrics::margin + layout.y_title_size.height); ++x) {
            if (at(x, y) == colour::Area) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GE(bottom, 0);
    EXPECT_GT(bottom - top, 8 * (right - left + 1));
    EXPECT_GE(top, 0);
    EXPECT_LT(bottom, kHeight);

    // Ink under the plot: mark labels and "f / MHz".
    int ink = 0;
    for (int y = static_cast<int>(layout.plot.bottom) + 6; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) ink += at(x, y) != colour::Area;
    }
    EXPECT_GT(ink, 100);
}

TEST_F(Painted, VariantTwoWinsWhereTheCurvesOverlap)
{
    fill_worked_example(cs, cp);
    cp.Clear();
    for (const ChartPoint& p : cs.points()) cp.AddXY(p.x, p.y);
    paint();
    EXPECT_EQ(count(colour::f_Cs), 0);
    EXPECT_GT(count(colour::f_Cp), 300);
    EXPECT_TRUE(near(testing::kCsMidX, 90, colour::f_Cp, 0));
}

TEST_F(Painted, NoCurveOnceTheSeriesAreEmptied)
{
    fill_worked_example(cs, cp);
    paint();
    ASSERT_GT(count(colour::f_Cs), 0);
    cs.Clear();
    cp.Clear();
    paint();
    EXPECT_EQ(count(colour::f_Cs), 0);
    EXPECT_EQ(count(colour::f_Cp), 0);
    EXPECT_FALSE(layout.x_marks.empty());  // axes and grid remain
    EXPECT_FALSE(layout.y_marks.empty());
    EXPECT_GT(count(colour::clGray), 200);
}

TEST_F(Painted, CurveAtInfiniteFrequencyDrawsNothingAndLeavesTheOtherScale)
{
    fill_worked_example(cs, cp);
    paint();
    const ChartLayout finite = layout;
    const int cs_pixels = count(colour::f_Cs);

    const double inf = std::numeric_limits<double>::infinity();
    LineSeries copy;
    for (const ChartPoint& p : cp.points()) copy.AddXY(inf, p.y);
    cp.Clear();
    for (const ChartPoint& p : copy.points()) cp.AddXY(p.x, p.y);
    paint();

    EXPECT_EQ(count(colour::f_Cp), 0);
    EXPECT_GE(count(colour::f_Cs), cs_pixels);  // no longer partly covered
    EXPECT_EQ(layout.view, finite.view);
    EXPECT_TRUE(near(testing::kCsMidX, 90, colour::f_Cs, 0));
}

TEST_F(Painted, NonFinitePointBreaksTheLine)
{
    cs.AddXY(1, 1);
    cs.AddXY(2, 2);
    cs.AddXY(std::numeric_limits<double>::quiet_NaN(), 3);
    cs.AddXY(3, 1);
    cs.AddXY(4, 2);
    paint();
    EXPECT_TRUE(near(1.5, 1.5, colour::f_Cs, 0));
    EXPECT_TRUE(near(3.5, 1.5, colour::f_Cs, 0));
    EXPECT_FALSE(near(2.5, 1.5, colour::f_Cs, 2));  // no bridge over the gap
}

TEST_F(Painted, DeepZoomStaysInsideThePlot)
{
    fill_worked_example(cs, cp);
    // A thousandth of a pixel around the middle point of variant 1: its
    // neighbours lie about a million pixels away.
    const Viewport z{{testing::kCsMidX - 1e-6, testing::kCsMidX + 1e-6}, {90 - 1e-4, 90 + 1e-4}};
    paint(z);
    EXPECT_EQ(layout.view, z);
    EXPECT_TRUE(near(testing::kCsMidX, 90, colour::f_Cs, 1));
    EXPECT_GT(count(colour::f_Cs), 100);
    EXPECT_EQ(count_outside_plot(colour::f_Cs), 0);
    EXPECT_EQ(count_outside_plot(colour::f_Cp), 0);
}

TEST_F(Painted, TinySizesDoNotFail)
{
    fill_worked_example(cs, cp);
    for (int size : {0, 1, 30}) {
        cairo_t* cr = cairo_create(surface);
        const ChartLayout l = paint_chart(cr, size, size, cs, cp, std::nullopt);
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        EXPECT_GE(l.plot.width(), 0);
    }
}

// An exported chart lower than the window's has no room for the whole
// vertical title: it ends in "…" inside the margins, never cut off at the
// picture's edges; where it fits it is drawn whole, as in the window.
TEST(PaintedAtAnySize, VerticalTitleStaysInsideTheMargins)
{
    LineSeries cs, cp;
    fill_worked_example(cs, cp);
    for (auto [w, h] : {std::pair{336, 308}, {640, 200}, {100, 100}, {4000, 100}, {200, 1000}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(surface);
        const ChartLayout l = paint_chart(cr, w, h, cs, cp, std::nullopt);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Ink in the title's column: rows from the first to the last.
        int top = h, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < static_cast<int>(LayoutMetrics::margin + l.y_title_size.height); ++x) {
                const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
                if (p == 0xDFDFDF) continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        cairo_surface_destroy(surface);
        ASSERT_GE(bottom, 0);
        EXPECT_GE(top, LayoutMetrics::margin);
        EXPECT_LT(bottom, h - LayoutMetrics::margin);
        // Most of the room carries text.
        EXPECT_GT(bottom - top, std::min(l.y_title_size.width, h - 2 * LayoutMetrics::margin) * 0.8);
    }
}

// Cvmin = Cvmax: one point per curve, 0.0023 MHz apart, so the marks carry
// labels of six and seven digits some 48 px apart, too close for all of
// them. Those left out leave no ink; every mark keeps its grid line.
TEST_F(Painted, MarksWithoutLabelsKeepTheirGridLines)
{
    cs.AddXY(testing::kCsFirstX, 180);
    cp.AddXY(testing::kCpFirstX, 180);
    paint();
    const PlotRect& p = layout.plot;
    ASSERT_GE(layout.y_marks.size(), 2u);
    const int free_row = static_cast<int>((layout.y_marks[0].pixel + layout.y_marks[1].pixel) / 2);
    const int label_top = static_cast<int>(p.bottom + LayoutMetrics::tick_length + LayoutMetrics::label_gap);
    int left_out = 0;
    for (const AxisMark& m : layout.x_marks) {
        const int column = std::clamp(static_cast<int>(std::floor(m.pixel)), static_cast<int>(p.left),
                                      static_cast<int>(p.right) - 1);
        const bool on_frame = column == static_cast<int>(p.left) || column == static_cast<int>(p.right) - 1;
        EXPECT_EQ(at(column, free_row), on_frame ? colour::clBlack : colour::clGray) << m.text;
        int ink = 0;
        for (int y = label_top; y < label_top + static_cast<int>(m.size.height); ++y) {
            for (int x = column - 1; x <= column + 1; ++x) ink += at(x, y) != colour::Area;
        }
        if (m.labelled) {
            EXPECT_GT(ink, 0) << m.text;
        } else {
            ++left_out;
            EXPECT_EQ(ink, 0) << m.text;
        }
    }
    EXPECT_GT(left_out, 0);
}

// Views no zoom can reach any more, but that the chart must survive: the
// paint returns, and nothing is drawn outside the plot.
TEST_F(Painted, HostileViewsPaintAndReturn)
{
    fill_worked_example(cs, cp);
    const double inf = std::numeric_limits<double>::infinity();
    const DataRange one_ulp{14, std::nextafter(14.0, 15.0)};
    const Viewport views[] = {{one_ulp, one_ulp},
                              {{0, std::numeric_limits<double>::denorm_min()}, {0, 180}},
                              {{-1e300, 1e300}, {-inf, inf}},
                              {{std::numeric_limits<double>::quiet_NaN(), 14}, one_ulp}};
    for (const Viewport& v : views) {
        cairo_t* cr = cairo_create(surface);
        layout = paint_chart(cr, kWidth, kHeight, cs, cp, v);
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        EXPECT_LE(layout.x_marks.size(), 8u);
        EXPECT_LE(layout.y_marks.size(), 16u);
        EXPECT_EQ(count_outside_plot(colour::f_Cs), 0);
        EXPECT_EQ(count_outside_plot(colour::f_Cp), 0);
    }
}

}  // namespace
}  // namespace velkor
