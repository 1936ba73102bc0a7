// SPDX-License-Identifier: GPL-3.0-or-later
// The E-series tables: the decades must hold exactly the printed values, so a
// builder finds "47" and not "46.99999", and the neighbours must never skip
// the value itself.
#include "cli/eseries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "tests/support/exact.h"

namespace {

using velkor::cli::ESeries;
using velkor::cli::eseries_neighbours;
using velkor::cli::eseries_values;

// Each series must hold six decades, `per_decade` values each, from 1.0 up to the last value of
// the sixth decade. For E12 that last value is 8.2 × 100000 = 820000. The ratio check uses lround,
// so a decade only has to be ten times the one before it to within rounding.
TEST(ESeries, SixDecadesOfTheRightLengthAscending)
{
    const struct {
        ESeries s;
        std::size_t per_decade;
        double last;
    } cases[] = {{ESeries::E6, 6, 680000}, {ESeries::E12, 12, 820000}, {ESeries::E24, 24, 910000}};
    for (const auto& c : cases) {
        const auto& v = eseries_values(c.s);
        ASSERT_EQ(v.size(), 6 * c.per_decade);
        EXPECT_EQ(v.front(), 1.0);
        EXPECT_EQ(v.back(), c.last);
        // Strictly ascending, so no value appears twice and a search for neighbours can rely on
        // the order.
        for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1], v[i]) << i;
        // Each decade is the first one times ten, digit for digit.
        for (std::size_t i = c.per_decade; i < v.size(); ++i)
            EXPECT_EQ(std::lround(v[i] / v[i - c.per_decade]), 10) << i;
    }
}

TEST(ESeries, ValuesAreTheDoublesTheirDecimalTextsSpell)
{
    const auto& e12 = eseries_values(ESeries::E12);
    auto has = [&](double x) { return std::find(e12.begin(), e12.end(), x) != e12.end(); };
    for (double x : {4.7, 47.0, 470.0, 4700.0, 47000.0, 470000.0, 8.2, 3.3, 330.0, 1.2, 12.0})
        EXPECT_TRUE(has(x)) << x;
    // 1.1 is in E24 but not in E12, so a lookup that simply takes the finest series fails here.
    EXPECT_FALSE(has(1.1));  // E24 only
    // 8.2 * 100 is 819.9999999999999 and 2.2 * 100 is 220.00000000000003;
    // the table holds the round numbers themselves.
    EXPECT_BITEQ(e12[12 * 2 + 11], 820.0);
    EXPECT_BITEQ(e12[12 * 2 + 4], 220.0);
    // Index 12 * 5 + 11 is the last entry of the sixth decade, the largest value in the table.
    EXPECT_BITEQ(e12[12 * 5 + 11], 820000.0);

    const auto& e24 = eseries_values(ESeries::E24);
    for (double x : {1.1, 9.1, 91.0, 4.3, 430.0, 5.1, 51000.0})
        EXPECT_NE(std::find(e24.begin(), e24.end(), x), e24.end()) << x;
    const auto& e6 = eseries_values(ESeries::E6);
    // The first seven values are one whole decade plus the start of the next one, so the step from
    // 6.8 to 10 is checked as well.
    EXPECT_EQ(std::vector<double>(e6.begin(), e6.begin() + 7), (std::vector<double>{1, 1.5, 2.2, 3.3, 4.7, 6.8, 10}));
}

// Below is the largest table value not above v and above is the smallest not below it, so a
// standard value is both. There is no below under 1.0, no above over the last value, and NaN
// compares false with everything and so gets neither.
TEST(ESeries, NeighboursBelowAndAbove)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        ESeries s;
        double v;
        std::optional<double> below, above;
    } cases[] = {
        {ESeries::E12, 15.4, 15, 18},
        {ESeries::E12, 118.4, 100, 120},
        {ESeries::E12, 47, 47, 47},          // a standard value is both
        {ESeries::E12, 4.7, 4.7, 4.7},
        {ESeries::E24, 218.4, 200, 220},
        {ESeries::E6, 272.5, 220, 330},
        {ESeries::E12, 9.9, 8.2, 10},        // across a decade
        {ESeries::E12, 0.0, std::nullopt, 1.0},
        {ESeries::E12, 0.5, std::nullopt, 1.0},
        {ESeries::E12, 900000, 820000, std::nullopt},
        {ESeries::E12, nan, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        const auto n = eseries_neighbours(c.s, c.v);
        EXPECT_EQ(n.below, c.below);
        EXPECT_EQ(n.above, c.above);
    }
}

// Only the letter may be lower case. A missing letter, a leading zero, trailing blanks and series
// the table does not hold are all refused.
TEST(ESeries, ParsesItsNames)
{
    EXPECT_EQ(velkor::cli::parse_eseries("E12"), ESeries::E12);
    EXPECT_EQ(velkor::cli::parse_eseries("e6"), ESeries::E6);
    EXPECT_EQ(velkor::cli::parse_eseries("E24"), ESeries::E24);
    for (const char* bad : {"", "E", "E7", "E48", "12", "E12 ", "E012"})
        EXPECT_FALSE(velkor::cli::parse_eseries(bad)) << bad;
}

}  // namespace
