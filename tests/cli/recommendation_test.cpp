// SPDX-License-Identifier: GPL-3.0-or-later
// Standard values with a trimmer, checked from the outside: every band the
// recommendation states is recomputed with the textbook formulas, the
// wanted band must be covered wherever it says a trimmer setting covers, and
// must not be a step beyond the settings it calls the fitting ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "cli/eseries.h"
#include "cli/report.h"
#include "cli/standard_values.h"
#include "core/calc/extended.h"
#include "tests/support/textbook.h"

namespace velkor::cli {
namespace {

using testing::textbook_cv;
using testing::textbook_MHz;
using testing::textbook_total;

struct Design {
    double fmin, fmax, L, cvmin, cvmax;
    ESeries series;
    double cs = 0;
};

std::string name(const Design& d)
{
    return std::to_string(d.fmin) + ".." + std::to_string(d.fmax) + " MHz, " + std::to_string(d.L) + " µH, Cv " +
           std::to_string(d.cvmin) + ".." + std::to_string(d.cvmax) + ", " + std::string(eseries_name(d.series)) +
           ", Cs " + std::to_string(d.cs);
}

StandardValueReport report_for(const Design& d)
{
    VelkorFormModel m;
    DesignInputs in;
    in.fmin = d.fmin;
    in.fmax = d.fmax;
    in.L = d.L;
    in.cvmin = d.cvmin;
    in.cvmax = d.cvmax;
    if (d.cs != 0) in.stray = d.cs;
    run_design(m, in);
    return standard_values(m, d.series, stray_used(in));
}

// The band with these values, the trimmer already added to cp.
struct Band {
    long double low, high;
};

Band band(const Design& d, int variant, long double cr, long double cp)
{
    return {textbook_MHz(d.L, textbook_total(variant, cr, cp, d.cvmax, d.cs)),
            textbook_MHz(d.L, textbook_total(variant, cr, cp, d.cvmin, d.cs))};
}

bool covers(const Design& d, const Band& b) { return b.low <= d.fmin && b.high >= d.fmax; }

// The angle at which the dial reaches `f`, by bisection on the tuning law.
long double angle_of(const Design& d, int variant, long double cr, long double cp, long double f)
{
    long double lo = 0, hi = 180;
    for (int i = 0; i < 200; ++i) {
        const long double mid = (lo + hi) / 2;
        const long double at = textbook_MHz(d.L, textbook_total(variant, cr, cp, textbook_cv(d.cvmin, d.cvmax, mid), d.cs));
        (at < f ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

void expect_band(const Design& d, int variant, const ReachedBand& b)
{
    const Band want = band(d, variant, b.cr, static_cast<long double>(b.cp_fixed) + b.trimmer);
    EXPECT_NEAR(b.f_low, static_cast<double>(want.low), 1e-12);
    EXPECT_NEAR(b.f_high, static_cast<double>(want.high), 1e-12);
}

// The settings from..to cover, and 0.01 pF outside them (within the
// trimmer) no longer does.
void expect_fitting_settings(const Design& d, int variant, long double cr, long double cp, const Trimmer& t,
                             double from, double to)
{
    EXPECT_LE(from, to);
    EXPECT_GE(from, t.min);
    EXPECT_LE(to, t.max);
    constexpr long double slack = 1e-9L;  // MHz, for a setting right on the edge
    for (double s : {from, to}) {
        const Band b = band(d, variant, cr, cp + s);
        EXPECT_LE(b.low, d.fmin + slack) << "setting " << s;
        EXPECT_GE(b.high, d.fmax - slack) << "setting " << s;
    }
    if (from - 0.01 >= t.min) {
        EXPECT_FALSE(covers(d, band(d, variant, cr, cp + from - 0.01L))) << from;
    }
    if (to + 0.01 <= t.max) {
        EXPECT_FALSE(covers(d, band(d, variant, cr, cp + to + 0.01L))) << to;
    }
}

void verify(const Design& d, int variant, const Recommendation& r)
{
    const int percent = eseries_tolerance_percent(d.series);
    EXPECT_EQ(r.tolerance_percent, percent);
    const auto& values = eseries_values(d.series);
    long double sum = 0;
    for (double v : r.cr_parts) {
        EXPECT_TRUE(std::binary_search(values.begin(), values.end(), v)) << v;
        sum += v;
    }
    EXPECT_NEAR(r.cr, static_cast<double>(sum), 1e-9);
    if (r.cp_fixed) {
        EXPECT_TRUE(std::binary_search(values.begin(), values.end(), *r.cp_fixed));
    }
    const auto table = trimmer_table();
    EXPECT_NE(std::find_if(table.begin(), table.end(),
                           [&](const Trimmer& t) { return t.min == r.trimmer.min && t.max == r.trimmer.max; }),
              table.end());
    const double cp = r.cp_fixed.value_or(0);

    // The trimmer's ends and middle with nominal values.
    const double settings[] = {r.trimmer.min, (r.trimmer.min + r.trimmer.max) / 2, r.trimmer.max};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("trimmer end " + std::to_string(k));
        EXPECT_EQ(r.trimmer_ends[k].cr, r.cr);
        EXPECT_EQ(r.trimmer_ends[k].cp_fixed, cp);
        EXPECT_NEAR(r.trimmer_ends[k].trimmer, settings[k], 1e-12);
        expect_band(d, variant, r.trimmer_ends[k]);
    }

    // Nominal values, trimmer set: covered, and the angles where the wanted
    // edges fall.
    {
        SCOPED_TRACE("nominal");
        expect_band(d, variant, r.tuned);
        EXPECT_TRUE(covers(d, band(d, variant, r.cr, static_cast<long double>(cp) + r.tuned.trimmer)));
        EXPECT_GE(r.tuned.trimmer, r.trim_from);
        EXPECT_LE(r.tuned.trimmer, r.trim_to);
        expect_fitting_settings(d, variant, r.cr, cp, r.trimmer, r.trim_from, r.trim_to);
        const long double pt = static_cast<long double>(cp) + r.tuned.trimmer;
        const long double a_low = angle_of(d, variant, r.cr, pt, d.fmin);
        const long double a_high = angle_of(d, variant, r.cr, pt, d.fmax);
        EXPECT_NEAR(r.angle_fmin, static_cast<double>(a_low), 1e-6);
        EXPECT_NEAR(r.angle_fmax, static_cast<double>(a_high), 1e-6);
        EXPECT_NEAR(r.unused_deg, static_cast<double>(180 - (a_high - a_low)), 1e-6);
    }

    // Every tolerance corner: the corner's values, a setting that covers.
    ASSERT_EQ(r.corners.size(), r.cp_fixed ? 4u : 2u);
    std::size_t k = 0;
    for (int cr_sign : {-1, 1})
        for (int cp_sign : {-1, 1}) {
            if (!r.cp_fixed && cp_sign > 0) continue;
            SCOPED_TRACE("corner " + std::to_string(k));
            const ToleranceCorner& c = r.corners[k++];
            EXPECT_NEAR(c.tuned.cr, r.cr * (100 + cr_sign * percent) / 100, 1e-9);
            EXPECT_NEAR(c.tuned.cp_fixed, cp * (100 + cp_sign * percent) / 100, 1e-9);
            expect_band(d, variant, c.tuned);
            EXPECT_TRUE(covers(d, band(d, variant, c.tuned.cr, static_cast<long double>(c.tuned.cp_fixed) +
                                                                   c.tuned.trimmer)));
            expect_fitting_settings(d, variant, c.tuned.cr, c.tuned.cp_fixed, r.trimmer, c.trim_from, c.trim_to);
        }
}

TEST(Recommendation, EveryFigureHoldsWhenRecomputed)
{
    const Design designs[] = {
        {13.95, 14.4, 1, 5, 50, ESeries::E6},       {13.95, 14.4, 1, 5, 50, ESeries::E12},
        {13.95, 14.4, 1, 5, 50, ESeries::E24},      {13.95, 14.4, 1, 5, 50, ESeries::E12, 10},
        {13.95, 14.4, 1, 5, 50, ESeries::E24, 15},  {7.0, 7.2, 4.7, 5, 50, ESeries::E12},
        {7.0, 7.2, 4.7, 5, 50, ESeries::E24, 8},    {0.53, 1.6, 200, 12, 500, ESeries::E24},
        {1.8, 2.0, 10, 10, 365, ESeries::E12},      {1.8, 2.0, 4.7, 10, 500, ESeries::E12},
        {13, 14.4, 1, 5, 50, ESeries::E6},          {3.5, 3.8, 4.7, 10, 365, ESeries::E24, 12},
        {11.6, 12.1, 47, 6, 100, ESeries::E12},     {13.95, 14.4, 22, 10, 365, ESeries::E6},
    };
    std::size_t checked = 0;
    for (const Design& d : designs) {
        const StandardValueReport rep = report_for(d);
        for (int variant : {1, 2}) {
            SCOPED_TRACE(name(d) + ", variant " + std::to_string(variant));
            const auto& rec = rep.variants[static_cast<std::size_t>(variant - 1)].recommendation;
            if (!rec) continue;
            verify(d, variant, *rec);
            ++checked;
        }
    }
    EXPECT_GE(checked, 20u);
}

// The builder's case: the nearest pair 15/120 pF spans too little for any
// trimmer, so 18 pF with 100 pF and a trimmer is the pick.
TEST(Recommendation, StartValuesInE12TakeEighteenWithAHundredAndATrimmer)
{
    const Design d{13.95, 14.4, 1, 5, 50, ESeries::E12};
    const StandardValueReport report = report_for(d);
    const auto& rec = report.variants[0].recommendation;
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->cr_parts, std::vector<double>{18});
    ASSERT_TRUE(rec->cp_fixed);
    EXPECT_EQ(*rec->cp_fixed, 100);
    EXPECT_EQ(rec->trimmer.min, 5);
    EXPECT_EQ(rec->trimmer.max, 30);

    // In variant 1, Cp only shifts the band; its width in pF is Cr's alone.
    // 15 pF at -10 % cannot reach the width the band needs, 18 pF at -10 % can.
    auto width = [](long double cr) { return textbook_total(1, cr, 0, 50) - textbook_total(1, cr, 0, 5); };
    const long double needed = 1e12L / (std::pow(2 * std::numbers::pi_v<long double> * 13.95e6L, 2) * 1e-6L) -
                               1e12L / (std::pow(2 * std::numbers::pi_v<long double> * 14.4e6L, 2) * 1e-6L);
    EXPECT_LT(width(15 * 0.9L), needed);
    EXPECT_LT(width(15), needed);
    EXPECT_GE(width(18 * 0.9L), needed);
}

TEST(Recommendation, TwoInParallelOnlyWhereNoSingleValueServes)
{
    // A 25 m band on a large coil needs Cr of about 1.6 pF, between the E12
    // steps 1.5 and 1.8 pF; neither serves at ±10 %, 1 + 1 pF does.
    const Design d{11.6, 12.1, 47, 6, 100, ESeries::E12};
    const StandardValueReport report = report_for(d);
    const auto& rec = report.variants[0].recommendation;
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->cr_parts, (std::vector<double>{1, 1}));
    verify(d, 1, *rec);
    for (const auto& start : {Design{13.95, 14.4, 1, 5, 50, ESeries::E12}, Design{7.0, 7.2, 4.7, 5, 50, ESeries::E24}}) {
        const StandardValueReport single = report_for(start);
        for (const auto& v : single.variants) {
            ASSERT_TRUE(v.recommendation);
            EXPECT_EQ(v.recommendation->cr_parts.size(), 1u);
        }
    }
}

TEST(Recommendation, NoneWhenTheToleranceOutrunsEveryTrimmer)
{
    // 80 m with 1 µH needs about 1.7 nF of Cp: ±20 % of it is far beyond
    // the largest trimmer.
    const StandardValueReport rep = report_for({3.5, 3.8, 1, 10, 365, ESeries::E6});
    for (const auto& v : rep.variants) {
        EXPECT_TRUE(v.problem.empty());
        EXPECT_FALSE(v.recommendation);
    }
}

}  // namespace
}  // namespace velkor::cli
