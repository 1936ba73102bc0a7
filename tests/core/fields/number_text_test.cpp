// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fields/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace velkor {
namespace {

struct FormatCase {
    double v;
    int decimals;
    const char* text;
};

// format_fixed_even rounds the double's exact binary value, so a tie occurs only when the double
// lies exactly halfway. 0.25 and 2.125 are exact and go to the even digit (0.2, 2.12); 2.675 lies
// just below its half and gives 2.67.
TEST(FormatFixedEven, RoundsTheExactDoubleTiesToEven)
{
    const FormatCase cases[] = {
        {0.25, 1, "0.2"},      {0.35, 1, "0.3"},  // 0.35 is 0.34999...
        {0.05, 1, "0.1"},      // 0.05 is 0.05000000000000000277...
        {0.15, 1, "0.1"},      // 0.1499999...
        {123.45, 1, "123.5"},  // 123.4500000000000028...
        {2.125, 2, "2.12"},    {2.675, 2, "2.67"},
        {0.04, 1, "0.0"},      {-0.04, 1, "0.0"},  // no minus zero
        {14.4, 2, "14.40"},    {100, 2, "100.00"}, {999999.9, 1, "999999.9"}, {1234567.0, 0, "1234567"},
        {-12.35, 1, "-12.3"},
    };
    // Streaming c.v names the failing row's input in the failure message, since the loop runs
    // every row under one test.
    for (const auto& c : cases) EXPECT_EQ(format_fixed_even(c.v, c.decimals), c.text) << c.v;
}

// format_pattern breaks ties away from zero and puts a comma between each group of three integer
// digits. 2.125 gives 2.13 here against 2.12 above. 1e20 shows the integer part written out in
// full, not in exponent form, and -0.001 rounds to a zero without a minus sign.
TEST(FormatPattern, RoundsHalfAwayFromZeroAndGroupsThousands)
{
    const FormatCase cases[] = {
        {2.125, 2, "2.13"},          {2.675, 2, "2.67"},    {0.25, 1, "0.3"},    {0.35, 1, "0.3"},
        {0.05, 1, "0.1"},            {-0.25, 1, "-0.3"},    {0, 1, "0.0"},       {0, 2, "0.00"},
        {1234.6, 1, "1,234.6"},      {1234.568, 2, "1,234.57"},                  {-3.1, 1, "-3.1"},
        {14.135, 2, "14.13"},        {999999.9, 1, "999,999.9"},                 {-1234567.25, 1, "-1,234,567.3"},
        {1e20, 2, "100,000,000,000,000,000,000.00"}, {-0.001, 2, "0.00"},
        // Beyond four decimals the exact expansion decides, ties still away.
        {0.015625, 5, "0.01563"},    {-0.015625, 5, "-0.01563"}, {0.0078125, 6, "0.007813"},
        {0.0999999, 5, "0.10000"},   {9.9999995, 6, "9.999999"},  // the double lies below the half
    };
    for (const auto& c : cases) EXPECT_EQ(format_pattern(c.v, c.decimals), c.text) << c.v;
}

// Non-finite values skip rounding and grouping: each one maps to a fixed text, and the infinity
// sign carries a minus only for negative infinity.
TEST(FormatPattern, NonFiniteValuesHaveTextsOfTheirOwn)
{
    EXPECT_EQ(format_pattern(std::numeric_limits<double>::quiet_NaN(), 1), "NaN");
    EXPECT_EQ(format_pattern(INFINITY, 1), "\u221E");
    EXPECT_EQ(format_pattern(-INFINITY, 2), "-\u221E");
}

// At most fifteen significant digits, with trailing zeros dropped: 0.1 + 0.2 is
// 0.30000000000000004 at seventeen digits, but at fifteen it comes out as 0.3.
TEST(FormatShortest15, AtMostFifteenDigitsNoGrouping)
{
    EXPECT_EQ(format_shortest15(0.01), "0.01");
    EXPECT_EQ(format_shortest15(100), "100");
    EXPECT_EQ(format_shortest15(999999.9), "999999.9");
    EXPECT_EQ(format_shortest15(14.389), "14.389");
    EXPECT_EQ(format_shortest15(1234.568), "1234.568");
    EXPECT_EQ(format_shortest15(0.1 + 0.2), "0.3");
}

// Only a complete text of optional sign, digits, point and exponent counts. A bare sign or point,
// a comma, a leading blank, a hex prefix, inf, nan or an exponent without digits all give an empty
// optional.
TEST(ParseNumber, ReadsWholeTextsOnly)
{
    struct Case {
        const char* text;
        std::optional<double> v;
    } const cases[] = {
        {"14.40", 14.4}, {"+2", 2.0},  {"-0.5", -0.5}, {".5", 0.5},   {"3.", 3.0},  {"1e3", 1000.0},
        {"", {}},        {"+", {}},    {"-", {}},      {".", {}},     {"1.2.", {}}, {"1,5", {}},
        {"inf", {}},     {"nan", {}},  {" 1", {}},     {"0x10", {}},  {"1e", {}},   {"-.", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.v) << '"' << c.text << '"';
    // A value out of range is not a failure: too large gives infinity, too small gives zero.
    EXPECT_EQ(parse_number("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse_number("1e-999"), 0.0);
    // Out of range either way: the place of the first digit decides, not
    // the sign of the exponent alone.
    EXPECT_EQ(parse_number(std::string(400, '1') + "e-5"), std::numeric_limits<double>::infinity());
    // The 400 zeros put the first digit at 1e-401; the exponent 30 lifts that only to 1e-371,
    // still below the smallest double.
    EXPECT_EQ(parse_number("0." + std::string(400, '0') + "1e+30"), 0.0);
    // 320 nines make about 1e320, above the largest double, so the result is negative infinity.
    EXPECT_EQ(parse_number("-" + std::string(320, '9') + ".5"), -std::numeric_limits<double>::infinity());
    // A zero mantissa stays zero whatever the exponent, even one far outside the double range.
    EXPECT_EQ(parse_number("0.000e99999"), 0.0);
}

// GTK sets the locale from the environment at start-up; a German locale
// must not turn a single '.' into ','.
TEST(NumberText, GermanLocaleChangesNoText)
{
    // Passing nullptr only asks for the current locale. The text is copied because the next
    // setlocale call may overwrite it.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_EQ(format_fixed_even(13.95, 2), "13.95");
    EXPECT_EQ(format_pattern(1234.56, 1), "1,234.6");
    EXPECT_EQ(format_shortest15(14.389), "14.389");
    // format_roundtrip writes enough digits to read back the same double, here seventeen.
    EXPECT_EQ(format_roundtrip(13.949495673504387), "13.949495673504387");
    EXPECT_EQ(parse_number("13.95"), 13.95);
    // The comma that a German locale uses as its decimal sign is still refused.
    EXPECT_EQ(parse_number("13,95"), std::nullopt);
    // The old locale is put back so later tests run as they started. A skip returns earlier, but
    // then setlocale failed and the locale was never changed.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace velkor
