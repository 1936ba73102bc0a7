// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fields/display_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/exact.h"

namespace velkor {
namespace {

// One row: the value written, the value the field must then store after rounding to its decimals,
// and the text its pattern must show.
struct WriteCase {
    double written;
    double stored;
    const char* shown;
};

// Each row gets a fresh field, so no row's result depends on a value stored by the row before.
void expect_rows(const DisplayField::Settings& s, std::initializer_list<WriteCase> rows)
{
    for (const auto& r : rows) {
        DisplayField f(s);
        f.SetValue(r.written);
        EXPECT_BITEQ(f.Value(), r.stored) << "written " << r.written;
        EXPECT_EQ(f.text(), r.shown) << "written " << r.written;
    }
}

TEST(DisplayField, OneDecimal)
{
    // With one decimal and the pattern "#,0.0": 0.25, which a double holds exactly, is stored as
    // 0.2; -0.04 rounds to zero; thousands get a comma.
    expect_rows({1, "#,0.0"}, {
                                  {123.45, 123.5, "123.5"},
                                  {0.25, 0.2, "0.2"},
                                  {-0.04, 0.0, "0.0"},
                                  {-3.14159, -3.1, "-3.1"},
                                  {1234.56, 1234.6, "1,234.6"},
                              });
}

TEST(DisplayField, ThreeDecimalsShownWithTwo)
{
    expect_rows({3, "#,0.00"}, {
                                   {14.1254, 14.125, "14.13"},
                                   {14.1346, 14.135, "14.13"},  // the double 14.135 lies just below
                                   {1234.5678, 1234.568, "1,234.57"},
                                   {14.389, 14.389, "14.39"},
                               });
}

TEST(DisplayField, MinusZeroIsStoredAsZero)
{
    DisplayField f({1, "#,0.0"});
    f.SetValue(-0.04);
    // The sign bit is checked because -0.0 compares equal to 0.0 and would pass a plain equality
    // test.
    EXPECT_FALSE(std::signbit(f.Value()));
}

TEST(DisplayField, NewFieldShowsZeroInItsPattern)
{
    EXPECT_EQ(DisplayField({1, "#,0.0"}).text(), "0.0");
    EXPECT_EQ(DisplayField({3, "#,0.00"}).text(), "0.00");
}

TEST(DisplayField, DecimalsOutsideZeroToElevenAreIgnored)
{
    DisplayField f({3, "#,0.00"});
    // Twelve and minus one lie outside 0 to 11, so both calls leave the three decimals in place.
    f.SetDecimals(12);
    EXPECT_EQ(f.Decimals(), 3);
    f.SetDecimals(-1);
    EXPECT_EQ(f.Decimals(), 3);
    // With zero decimals the written value is stored unrounded.
    f.SetDecimals(0);
    f.SetValue(1.23456);
    EXPECT_BITEQ(f.Value(), 1.23456);
}

TEST(DisplayField, ValuesThatCannotBeRoundedAreKeptAndShown)
{
    DisplayField f({1, "#,0.0"});
    f.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(f.Value()));
    // A NaN is kept and shown as "NaN", infinity as the infinity sign, not through the pattern.
    EXPECT_EQ(f.text(), "NaN");
    f.SetValue(INFINITY);
    EXPECT_EQ(f.text(), "\u221E");
    f.SetValue(1e300);  // |v x 10| far beyond 2^63
    EXPECT_BITEQ(f.Value(), 1e300);
    EXPECT_EQ(f.text().substr(0, 5), "1,000");
}

TEST(DisplayField, FocusShowsShortestFormAndRestoresThePattern)
{
    DisplayField f({3, "#,0.00"});
    f.SetValue(14.389);
    // Focus shows the stored value in its shortest form, all three decimals; leaving focus brings
    // back the two-decimal pattern without touching the value.
    f.FocusIn();
    EXPECT_EQ(f.text(), "14.389");
    f.FocusOut();
    EXPECT_EQ(f.text(), "14.39");
    EXPECT_BITEQ(f.Value(), 14.389);
}

}  // namespace
}  // namespace velkor
