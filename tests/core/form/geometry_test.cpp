// SPDX-License-Identifier: GPL-3.0-or-later
// Where texts may run, which measured sizes are believed, which font size
// fits, and where a framed window goes: the main window's own cases.
#include "core/form/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

namespace velkor::geometry {

void PrintTo(const Rect& r, std::ostream* os) { *os << r.left << ',' << r.top << ' ' << r.width << 'x' << r.height; }
void PrintTo(const Point& p, std::ostream* os) { *os << '(' << p.x << ", " << p.y << ')'; }

namespace {

TEST(SaneExtent, OnlySizesInRangeAreBelieved)
{
    struct Case {
        int measured, limit, fallback, expected;
    } cases[] = {
        {15, 30, 15, 15},       // an ordinary line
        {0, 30, 15, 0},         // an empty text
        {30, 30, 15, 30},       // the limit itself
        {31, 30, 15, 15},       // just beyond
        {329925, 30, 15, 15},   // what a font system without fonts handed back
        {-1, 30, 15, 15},       // never negative
        {INT_MIN, 30, 15, 15},  // nor uninitialised memory
    };
    for (const auto& c : cases) EXPECT_EQ(sane_extent(c.measured, c.limit, c.fallback), c.expected) << c.measured;
}

TEST(TextLimits, ScaleWithFontLinesAndCharacters)
{
    // Sans 9 at 96 dots per inch: 12 pixels.
    const TextLimits one = text_limits(12, 1, 8);
    EXPECT_EQ(one.max_height, 30);
    EXPECT_EQ(one.fallback_height, 15);
    EXPECT_EQ(one.max_width, 192);
    EXPECT_EQ(one.fallback_width, 96);
    const TextLimits three = text_limits(12, 3, 8);
    EXPECT_EQ(three.max_height, 90);
    EXPECT_EQ(three.fallback_height, 45);
    // Nonsense in gives limits that still hold a line.
    const TextLimits odd = text_limits(-5, 0, -3);
    EXPECT_GT(odd.max_height, 0);
    EXPECT_GT(odd.fallback_height, 0);
    EXPECT_EQ(odd.max_width, 0);
}

// The rooms of the main window's labels that ran into their neighbours;
// a text keeps a pixel clear of another control.
TEST(TextRoom, LabelsStopShortOfWhatLiesBesideThem)
{
    struct Case {
        const char* what;
        Rect own;
        Anchor anchor;
        Rect other;
        Neighbour kind;
        int thickness;
        Rect expected;
    } cases[] = {
        {"fmax before its field", {28, 129, 36, 18}, Anchor::Left, {56, 125, 61, 23}, Neighbour::Control, 0,
         {28, 129, 27, 18}},
        {"max. before its field", {296, 343, 34, 18}, Anchor::Left, {322, 341, 61, 23}, Neighbour::Control, 0,
         {296, 343, 25, 18}},
        {"Drehkondensator before the drawn brace", {312, 319, 119, 18}, Anchor::Left, {415, 308, 9, 82},
         Neighbour::Control, 0, {312, 319, 102, 18}},
        {"a control a pixel beyond the box keeps its distance", {312, 319, 103, 18}, Anchor::Left,
         {415, 308, 9, 82}, Neighbour::Control, 0, {312, 319, 102, 18}},
        {"a control above does not touch", {312, 319, 119, 18}, Anchor::Left, {312, 200, 100, 20}, Neighbour::Control,
         0, {312, 319, 119, 18}},
        {"a control on the anchor side moves nothing", {56, 10, 40, 18}, Anchor::Left, {20, 10, 40, 18},
         Neighbour::Control, 0, {56, 10, 40, 18}},
        {"a caption at the right cut from the left", {346, 77, 39, 18}, Anchor::Right, {300, 80, 50, 10},
         Neighbour::Control, 0, {351, 77, 34, 18}},
        {"2. Variante over its line", {600, 220, 74, 18}, Anchor::Left, {457, 236, 199, 2}, Neighbour::Underline, 0,
         {600, 220, 56, 18}},
        {"V1.00 inside the title frame", {668, 42, 39, 18}, Anchor::Right, {496, 16, 210, 56}, Neighbour::Enclosure, 2,
         {668, 42, 36, 18}},
        {"Linux inside the title frame", {669, 54, 37, 18}, Anchor::Right, {496, 16, 210, 56}, Neighbour::Enclosure, 2,
         {669, 54, 35, 16}},
        {"a frame whose border covers the text leaves no room", {10, 10, 30, 18}, Anchor::Left, {5, 0, 100, 40},
         Neighbour::Enclosure, 60, {65, 60, 0, 0}},
    };
    for (const auto& c : cases) {
        const Rect r = text_room(c.own, c.anchor, c.other, c.kind, c.thickness);
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

TEST(TextRoom, AHeadingIsUnderlinedOnlyByTheLineRightBelowIt)
{
    const Rect heading{600, 220, 74, 18};
    EXPECT_TRUE(is_underline(heading, {457, 236, 199, 2}));
    EXPECT_FALSE(is_underline(heading, {457, 250, 199, 2}));   // further down
    EXPECT_FALSE(is_underline(heading, {700, 236, 100, 2}));   // beside it
    EXPECT_FALSE(is_underline(heading, {457, 236, 199, 23}));  // a field, not a line
}

// Widths of a text at half-point sizes: wider with the size, but hinting
// makes neighbouring sizes equal now and then ("100.00" is 44 pixels at
// both 9 and 8.5 points of the window's font).
int hinted_width(int size)
{
    switch (size) {
    case 9 * 1024: return 44;
    case 8 * 1024 + 512: return 44;
    case 8 * 1024: return 39;
    case 7 * 1024 + 512: return 38;
    case 7 * 1024: return 33;
    default: return size * 44 / (9 * 1024);
    }
}

TEST(FittingFontSize, TheLargestSizeThatFits)
{
    int calls = 0;
    auto width = [&](int s) {
        ++calls;
        return hinted_width(s);
    };
    EXPECT_EQ(fitting_font_size(9 * 1024, 6 * 1024, 512, 44, 4096, width), 9 * 1024);
    EXPECT_EQ(calls, 1);  // fits at once: one measurement
    EXPECT_EQ(fitting_font_size(9 * 1024, 6 * 1024, 512, 40, 4096, width), 8 * 1024);
    EXPECT_EQ(fitting_font_size(9 * 1024, 6 * 1024, 512, 38, 4096, width), 7 * 1024 + 512);
    // A guess that fits but is too cautious climbs back up.
    EXPECT_EQ(fitting_font_size(9 * 1024, 6 * 1024, 512, 43, 4096, width), 8 * 1024);
    // Nothing fits: the smallest size, after a bounded search.
    calls = 0;
    EXPECT_EQ(fitting_font_size(9 * 1024, 6 * 1024, 512, 3, 4096, width), 6 * 1024);
    EXPECT_LE(calls, 9);
}

TEST(FittingFontSize, AbsurdMeasurementsNeverFitAndNeverGuide)
{
    // A font system without fonts: nonsense at every size but the smallest.
    auto broken = [](int s) { return s == 6 * 1024 ? 20 : -329925; };
    EXPECT_EQ(fitting_font_size(9 * 1024, 6 * 1024, 512, 30, 4096, broken), 6 * 1024);
    auto huge = [](int s) { return s > 7 * 1024 ? 1 << 30 : 25; };
    EXPECT_EQ(fitting_font_size(9 * 1024, 6 * 1024, 512, 30, 4096, huge), 7 * 1024);
    // Nonsense steps do not loop.
    EXPECT_EQ(fitting_font_size(9 * 1024, 6 * 1024, 0, 30, 4096, huge), 9 * 1024);
    EXPECT_EQ(fitting_font_size(5 * 1024, 6 * 1024, 512, 30, 4096, huge), 6 * 1024);
}

// The main window as openbox frames it on a 1280 x 1024 screen: one pixel
// of border, a 20-pixel title bar and a 5-pixel handle.
TEST(CentredFrame, TheFrameNotTheClientAreaIsCentred)
{
    const Rect screen{0, 0, 1280, 1024};
    const FrameExtents openbox{1, 1, 20, 5};
    EXPECT_EQ(centred_frame(screen, screen, 1086, 462, openbox), (Point{96, 268}));
    // Without a frame known: the client area centred, as GTK does it.
    EXPECT_EQ(centred_frame(screen, screen, 1086, 462, FrameExtents{}), (Point{97, 281}));
    // A second monitor to the right.
    EXPECT_EQ(centred_frame(Rect{1280, 0, 1920, 1080}, Rect{1280, 0, 1920, 1080}, 1086, 462, openbox),
              (Point{1696, 296}));
}

TEST(CentredFrame, ADialogTallerThanItsParentIsCentredOverItAndKeptOnScreen)
{
    const Rect screen{0, 0, 1280, 1024};
    const Rect main_frame{96, 268, 1088, 487};
    const FrameExtents tool{1, 1, 20, 1};
    // The info dialog, 433 x 568, sticks out above and below the main window.
    EXPECT_EQ(centred_frame(main_frame, screen, 433, 568, tool), (Point{422, 217}));
    // A main window near the top of the screen: the dialog's title bar stays on it.
    EXPECT_EQ(centred_frame(Rect{96, 0, 1088, 487}, screen, 433, 568, tool), (Point{422, 0}));
    // ... and near the bottom right.
    EXPECT_EQ(centred_frame(Rect{900, 900, 1088, 487}, screen, 433, 568, tool), (Point{845, 435}));
    // Larger than the screen: its top left corner stays on it.
    EXPECT_EQ(centred_frame(screen, screen, 2000, 1500, tool), (Point{0, 0}));
}

}  // namespace
}  // namespace velkor::geometry
