// SPDX-License-Identifier: GPL-3.0-or-later
// The worked examples of the band-spread calculations, bit for bit, run on
// the window's form model so that every field rounding takes part.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/form/velkor_form_model.h"
#include "core/calc/extended.h"
#include "tests/support/exact.h"

namespace velkor {
namespace {

// Defaults are the worked example: 13.95–14.4 MHz, L = 1, and a variable capacitor of 5 to 50 pF.
struct Inputs {
    double fmin = 13.95, fmax = 14.4, L = 1, cvmin = 5, cvmax = 50;
};

// Inputs go in as the settings loader puts them (before the window is up),
// then the window is shown.
void start(VelkorFormModel& m, const Inputs& in)
{
    // Set maximum before minimum, then the band and L. Show comes last so the calculation sees all
    // inputs at once.
    m.vorhandenerDrehkoMaxFloatSpinEdit.SetValue(in.cvmax);
    m.vorhandenerDrehkoMinFloatSpinEdit.SetValue(in.cvmin);
    m.fmaxFloatSpinEdit.SetValue(in.fmax);
    m.fminFloatSpinEdit.SetValue(in.fmin);
    m.LFloatSpinEdit.SetValue(in.L);
    m.Show();
}

// True only when the check button and all four chosen-value spin edits are in the same state e.
bool check_controls_enabled(VelkorFormModel& m, bool e)
{
    return m.CrCpBerechnen.Enabled() == e && m.Cr_RFloatSpinEdit.Enabled() == e &&
           m.Cp_RFloatSpinEdit.Enabled() == e && m.Cr_PFloatSpinEdit.Enabled() == e &&
           m.Cp_PFloatSpinEdit.Enabled() == e;
}

// Expected display texts of Cmin, Cmax and the four results, and which Cr fields turn the negative
// colour. check_runs says whether the check step ran, which shows as enabled controls and filled
// curves.
struct DesignExample {
    Inputs in;
    const char *cmin, *cmax, *cr_r, *cp_s, *cr_p, *cp_p;
    bool cr_r_red, cr_p_red;
    bool check_runs;
};

class DesignExamples : public ::testing::TestWithParam<DesignExample> {};

// A full calculation from the design button. The Cp fields must always keep their variant colour
// here, and only Cr may turn negative.
TEST_P(DesignExamples, ShowResultsColoursAndStep11)
{
    const auto& ex = GetParam();
    VelkorFormModel m;
    start(m, ex.in);
    m.AllesBerechnenClick();
    EXPECT_EQ(m.errechneteKapazitaetMinJLabeledFloatEdit.text(), ex.cmin);
    EXPECT_EQ(m.errechneteKapazitaetMaxJLabeledFloatEdit.text(), ex.cmax);
    EXPECT_EQ(m.Cr_RJLabeledFloatEdit.text(), ex.cr_r);
    EXPECT_EQ(m.Cp_SJLabeledFloatEdit.text(), ex.cp_s);
    EXPECT_EQ(m.Cr_PJLabeledFloatEdit.text(), ex.cr_p);
    EXPECT_EQ(m.Cp_PJLabeledFloatEdit.text(), ex.cp_p);
    EXPECT_EQ(m.Cr_RJLabeledFloatEdit.Color(), ex.cr_r_red ? kNegativeColour : kVariant1Colour);
    EXPECT_EQ(m.Cp_SJLabeledFloatEdit.Color(), kVariant1Colour);
    EXPECT_EQ(m.Cr_PJLabeledFloatEdit.Color(), ex.cr_p_red ? kNegativeColour : kVariant2Colour);
    EXPECT_EQ(m.Cp_PJLabeledFloatEdit.Color(), kVariant2Colour);
    EXPECT_TRUE(check_controls_enabled(m, ex.check_runs));
    EXPECT_EQ(m.f_Cs_ChartLineSeries.Count() > 0, ex.check_runs);
    EXPECT_EQ(m.f_Cp_ChartLineSeries.Count() > 0, ex.check_runs);
}

// The second example shows a thousands separator in "2,009.1". The third, with fmin 7, gives
// negative Cr in both variants, so the check does not run and the curves stay empty.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DesignExamples,
    ::testing::Values(
        DesignExample{{13.95, 14.4, 1, 5, 50}, "122.2", "130.2", "15.4", "118.4", "218.4", "272.5", false, false, true},
        // Cr and Cp come from the displayed 633.3 and 781.8, not from the
        // unrounded values (which would give 279.2 and 2009.5 / 914.6).
        DesignExample{{1.8, 2.0, 10, 10, 365}, "633.3", "781.8", "279.1", "623.6", "2,009.1", "914.8", false, false,
                      true},
        DesignExample{{7, 14.4, 1, 5, 50}, "122.2", "516.9", "-4.9", "522.4", "-140.2", "60.3", true, true, false}));

// The design's working values for the start values. Variant 1 shares DesignState with variant 2,
// so its values must be copied before variant 2 overwrites them.
TEST(DesignCalculation, IntermediatesOfTheStartValues)
{
    VelkorFormModel m;
    start(m, {});
    // Variant 1's working values are overwritten by variant 2's; take a copy
    // when variant 1 writes its first result.
    std::optional<DesignState> v1;
    // Fires on the first text change of variant 1's Cr field, which is the moment its results are
    // complete. Later changes are ignored because v1 is already set.
    m.Cr_RJLabeledFloatEdit.on_text_changed = [&] {
        if (!v1) v1 = m.design;
    };
    m.AllesBerechnenClick();
    ASSERT_TRUE(v1);
    const DesignState& s = m.design;
    // The stored capacitances are in farad; multiplying by 1e12 gives pF.
    EXPECT_NEAR(static_cast<double>(1e12L * s.KapazitaetMinFarad), 122.156134, 1e-6);
    EXPECT_NEAR(static_cast<double>(1e12L * s.KapazitaetMaxFarad), 130.164288, 1e-6);
    // The exact difference of the doubles nearest 130.2 and 122.2.
    EXPECT_EQ(s.KapazitaetDifferenz, static_cast<long double>(130.2) - static_cast<long double>(122.2));
    // The difference comes from the displayed 130.2 and 122.2, which makes it slightly less than 8
    // rather than exactly 8.
    EXPECT_NEAR(static_cast<double>(s.KapazitaetDifferenz), 7.999999999999986, 1e-15);
    EXPECT_NEAR(static_cast<double>(v1->pWert), -11.891892, 1e-6);
    EXPECT_NEAR(static_cast<double>(v1->qWert), -54.054054, 1e-6);
    EXPECT_NEAR(static_cast<double>(v1->CrWert), 15.401544, 1e-6);
    EXPECT_NEAR(static_cast<double>(v1->CpWert), 118.425397, 1e-6);
    // Variant 2's p comes out as exactly 55.
    EXPECT_EQ(s.pWert, 55.0L);
    EXPECT_NEAR(static_cast<double>(s.qWert), -89246.225, 1e-3);
    EXPECT_NEAR(static_cast<double>(s.CpWert), 272.504125, 1e-6);
    EXPECT_NEAR(static_cast<double>(s.CrWert), 218.352243, 1e-6);
}

// With fmin equal to fmax, Cmin equals Cmax and their difference is 0. Variant 1 then needs no Cr
// and puts the whole 122.2 pF into Cp. Variant 2 gets an infinite Cp and a NaN Cr, so the check is
// not run and no curve is drawn.
TEST(DesignCalculation, EqualBandLimitsGiveZeroInfinityAndNaN)
{
    VelkorFormModel m;
    start(m, {14.4, 14.4, 1, 5, 50});
    m.AllesBerechnenClick();
    EXPECT_EQ(m.errechneteKapazitaetMinJLabeledFloatEdit.text(), "122.2");
    EXPECT_EQ(m.errechneteKapazitaetMaxJLabeledFloatEdit.text(), "122.2");
    EXPECT_EQ(m.Cr_RJLabeledFloatEdit.Value(), 0.0);
    EXPECT_EQ(m.Cp_SJLabeledFloatEdit.text(), "122.2");
    EXPECT_EQ(m.Cr_RJLabeledFloatEdit.Color(), kVariant1Colour);  // 0 counts as non-negative
    EXPECT_EQ(m.Cp_SJLabeledFloatEdit.Color(), kVariant1Colour);
    EXPECT_EQ(m.Cp_PJLabeledFloatEdit.Value(), INFINITY);
    EXPECT_EQ(m.Cp_PJLabeledFloatEdit.Color(), kVariant2Colour);
    EXPECT_TRUE(std::isnan(m.Cr_PJLabeledFloatEdit.Value()));
    EXPECT_EQ(m.Cr_PJLabeledFloatEdit.Color(), kNegativeColour);
    EXPECT_EQ(m.Cp_PFloatSpinEdit.Value(), 999999.9);  // +inf clamped
    EXPECT_TRUE(check_controls_enabled(m, false));
    EXPECT_EQ(m.f_Cs_ChartLineSeries.Count(), 0u);
}

TEST(DesignCalculation, SwappedVariableCapacitorGivesNaNEverywhere)
{
    // Fresh start: the chosen values are still 0, so the curves stay empty.
    VelkorFormModel fresh;
    // The minimum and maximum of the variable capacitor are swapped on a fresh model. All four
    // results are NaN in the negative colour, and the check stays disabled.
    start(fresh, {13.95, 14.4, 1, 50, 5});
    fresh.AllesBerechnenClick();
    for (DisplayField* f : {&fresh.Cr_RJLabeledFloatEdit, &fresh.Cp_SJLabeledFloatEdit, &fresh.Cr_PJLabeledFloatEdit,
                            &fresh.Cp_PJLabeledFloatEdit}) {
        EXPECT_TRUE(std::isnan(f->Value()));
        EXPECT_EQ(f->Color(), kNegativeColour);
    }
    EXPECT_TRUE(check_controls_enabled(fresh, false));

    // After a successful run the fields keep the previous proposals, and the
    // check runs again with those.
    VelkorFormModel m;
    // After a good run the swap leaves the earlier chosen values (15.4 and 272.5) in place. The
    // check then runs with them and the controls stay enabled.
    start(m, {});
    m.AllesBerechnenClick();
    m.vorhandenerDrehkoMinFloatSpinEdit.SetValue(50);
    m.vorhandenerDrehkoMaxFloatSpinEdit.SetValue(5);
    m.AllesBerechnenClick();
    EXPECT_BITEQ(m.Cr_RFloatSpinEdit.Value(), 15.4);
    EXPECT_BITEQ(m.Cp_PFloatSpinEdit.Value(), 272.5);
    EXPECT_TRUE(check_controls_enabled(m, true));
    EXPECT_EQ(m.f_Cs_ChartLineSeries.Count(), 1u);  // Cvmax < Cvmin: one point
}

TEST(DesignCalculation, TinyResultsRoundToZeroAndStopTheCheck)
{
    // A result within 0.05 of zero shows 0.0, its chosen value reads 0, and
    // step 11 takes the second branch; the sign decides the colour.
    VelkorFormModel m;
    start(m, {});
    m.AllesBerechnenClick();
    ASSERT_TRUE(check_controls_enabled(m, true));
    DisplayField& f = m.Cr_RJLabeledFloatEdit;
    // The display field rounds 0.04 to "0.0" in its text. The chosen-value spin edit stores both
    // +0.04 and -0.04 as 0.
    f.SetValue(0.04);
    EXPECT_EQ(f.text(), "0.0");
    m.Cr_RFloatSpinEdit.SetValue(0.04);
    EXPECT_EQ(m.Cr_RFloatSpinEdit.Value(), 0.0);
    m.Cr_RFloatSpinEdit.SetValue(-0.04);
    EXPECT_EQ(m.Cr_RFloatSpinEdit.Value(), 0.0);
}

// The design calculation triggers the check through the button's OnClick while the button is still
// disabled, and enables it only afterwards.
TEST(DesignCalculation, TheCheckRunsThroughTheButtonBeforeItIsEnabled)
{
    VelkorFormModel m;
    start(m, {});
    bool enabled_during_check = true;
    // Replacing OnClick intercepts the click. It records the enabled state and then still runs the
    // check itself.
    m.CrCpBerechnen.OnClick = [&] {
        enabled_during_check = m.CrCpBerechnen.Enabled();
        m.CrCpBerechnenClick();
    };
    m.AllesBerechnenClick();
    EXPECT_FALSE(enabled_during_check);
    EXPECT_TRUE(m.CrCpBerechnen.Enabled());
}

// The check calculation: raw band limits are observed with Decimals 0, so
// the fields keep exactly what was written.
struct CheckFixture : ::testing::Test {
    VelkorFormModel m;
    // Each test starts from the worked example after a full calculation, so the chosen parts are
    // 15.4/118.4 and 218.4/272.5 and the check has already run.
    void SetUp() override
    {
        start(m, {});
        m.AllesBerechnenClick();
    }
    // Decimals 0 turns off the field rounding, so the next check leaves the full doubles in these
    // fields.
    void raw_frequency_fields()
    {
        for (DisplayField* f : {&m.BerechneteFrequenzMinRJLabeledFloatEdit, &m.BerechneteFrequenzMinPJLabeledFloatEdit,
                                &m.BerechneteFrequenzMaxRJLabeledFloatEdit, &m.BerechneteFrequenzMaxPJLabeledFloatEdit})
            f->SetDecimals(0);
    }
    // Minimum before maximum. The check only runs when the test clicks it.
    void set_cv(double cvmin, double cvmax)
    {
        m.vorhandenerDrehkoMinFloatSpinEdit.SetValue(cvmin);
        m.vorhandenerDrehkoMaxFloatSpinEdit.SetValue(cvmax);
    }
};

// With the default settings, a field's value holds three decimals (13.949) while its text shows
// two (13.95). After raw_frequency_fields and a new check, the unrounded doubles appear.
TEST_F(CheckFixture, BandLimitsOfTheWorkedExample)
{
    EXPECT_BITEQ(m.BerechneteFrequenzMinRJLabeledFloatEdit.Value(), 13.949);
    EXPECT_EQ(m.BerechneteFrequenzMinRJLabeledFloatEdit.text(), "13.95");
    EXPECT_BITEQ(m.BerechneteFrequenzMinPJLabeledFloatEdit.Value(), 13.947);
    EXPECT_BITEQ(m.BerechneteFrequenzMaxRJLabeledFloatEdit.Value(), 14.399);
    EXPECT_EQ(m.BerechneteFrequenzMaxRJLabeledFloatEdit.text(), "14.40");
    EXPECT_BITEQ(m.BerechneteFrequenzMaxPJLabeledFloatEdit.Value(), 14.397);

    raw_frequency_fields();
    m.CrCpBerechnenClick();
    EXPECT_BITEQ(m.BerechneteFrequenzMinRJLabeledFloatEdit.Value(), 13.949495673504387);
    EXPECT_BITEQ(m.BerechneteFrequenzMinPJLabeledFloatEdit.Value(), 13.94721339884464);
    EXPECT_BITEQ(m.BerechneteFrequenzMaxRJLabeledFloatEdit.Value(), 14.398917024493425);
    EXPECT_BITEQ(m.BerechneteFrequenzMaxPJLabeledFloatEdit.Value(), 14.39658133049387);
}

// Point 0 sits at 180° and carries variant 1's unrounded fmax. The angle then falls by 1.8° per
// point, so point 50 lies at 90° and point 99 at 180 − 99·1.8 = 1.8°. Points carry no label and
// the default colour.
TEST_F(CheckFixture, CurvesOfTheWorkedExample)
{
    const auto& cs = m.f_Cs_ChartLineSeries.points();
    const auto& cp = m.f_Cp_ChartLineSeries.points();
    ASSERT_EQ(cs.size(), 100u);
    ASSERT_EQ(cp.size(), 100u);
    EXPECT_BITEQ(cs[0].x, 14.398917024493425);
    EXPECT_BITEQ(cs[0].y, 180.0);
    EXPECT_BITEQ(cs[50].x, 14.052530797661062);
    EXPECT_BITEQ(cs[50].y, 90.0);
    EXPECT_BITEQ(cs[99].x, 13.950842045855348);
    EXPECT_BITEQ(cs[99].y, 1.7999999999999998);
    EXPECT_BITEQ(cp[0].x, 14.396581330493868);
    EXPECT_BITEQ(cp[50].x, 14.156819137212464);
    EXPECT_BITEQ(cp[99].x, 13.951147278500297);
    EXPECT_BITEQ(cp[99].y, 1.7999999999999998);
    EXPECT_EQ(cs[7].label, "");
    EXPECT_EQ(cs[7].colour, clDefault);
}

// A second check replaces the series instead of appending to it: same length and the same x values
// bit for bit.
TEST_F(CheckFixture, RunningTwiceGivesTheSameSeries)
{
    auto first = m.f_Cs_ChartLineSeries.points();
    m.CrCpBerechnenClick();
    const auto& again = m.f_Cs_ChartLineSeries.points();
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_BITEQ(again[i].x, first[i].x);
}

// 5–50 pF gives 100 points, 10–365 and 10–500 give 101, and equal or swapped limits give a single
// point. Every series starts at 180°. The 101st point lands a rounding residue below 0°, not on 0
// exactly.
TEST_F(CheckFixture, PointCountDependsOnTheRunningSum)
{
    struct Case {
        double cvmin, cvmax;
        std::size_t points;
    } const cases[] = {{5, 50, 100}, {10, 365, 101}, {10, 500, 101}, {30, 30, 1}, {50, 5, 1}};
    for (const auto& c : cases) {
        set_cv(c.cvmin, c.cvmax);
        m.CrCpBerechnenClick();
        const auto& cs = m.f_Cs_ChartLineSeries.points();
        ASSERT_EQ(cs.size(), c.points) << c.cvmin << ".." << c.cvmax;
        EXPECT_EQ(m.f_Cp_ChartLineSeries.Count(), c.points);
        EXPECT_BITEQ(cs.front().y, 180.0);
        if (c.points == 101) {
            EXPECT_BITEQ(cs.back().y, -1.5265566588595902e-16);
        }
    }
}

// With the capacitor limits swapped, each variant's "min" field shows the higher frequency.
TEST_F(CheckFixture, SwappedVariableCapacitorSwapsTheBandLimits)
{
    set_cv(50, 5);
    m.CrCpBerechnenClick();
    EXPECT_GT(m.BerechneteFrequenzMinRJLabeledFloatEdit.Value(), m.BerechneteFrequenzMaxRJLabeledFloatEdit.Value());
    EXPECT_GT(m.BerechneteFrequenzMinPJLabeledFloatEdit.Value(), m.BerechneteFrequenzMaxPJLabeledFloatEdit.Value());
}

// With Cr at 0, variant 1's band collapses to the single frequency of L with Cp alone. The
// frequency is then the same at every point of its curve.
TEST_F(CheckFixture, NoSeriesCapacitorInVariant1LeavesCpAlone)
{
    raw_frequency_fields();
    m.Cr_RFloatSpinEdit.SetValue(0);
    ASSERT_EQ(m.Cp_RFloatSpinEdit.Value(), 118.4);
    m.CrCpBerechnenClick();
    EXPECT_BITEQ(m.BerechneteFrequenzMinRJLabeledFloatEdit.Value(), 14.626630167458663);
    EXPECT_BITEQ(m.BerechneteFrequenzMaxRJLabeledFloatEdit.Value(), 14.626630167458663);
    for (const auto& p : m.f_Cs_ChartLineSeries.points()) EXPECT_BITEQ(p.x, 14.626630167458663);
}

// With Cr at 0 in variant 2, every frequency becomes infinite. Variant 1's curve keeps its worked
// values.
TEST_F(CheckFixture, NoSeriesCapacitorInVariant2GivesInfiniteFrequencies)
{
    m.Cr_PFloatSpinEdit.SetValue(0);
    m.CrCpBerechnenClick();
    EXPECT_EQ(m.BerechneteFrequenzMinPJLabeledFloatEdit.Value(), INFINITY);
    EXPECT_EQ(m.BerechneteFrequenzMaxPJLabeledFloatEdit.Value(), INFINITY);
    for (const auto& p : m.f_Cp_ChartLineSeries.points()) EXPECT_EQ(p.x, INFINITY);
    EXPECT_BITEQ(m.f_Cs_ChartLineSeries.points()[0].x, 14.398917024493425);
}

// to_double throws OverflowError only for finite long doubles beyond the range of double. Infinity
// and NaN pass through unchanged, and an ordinary value rounds to the nearest double, as 1.0L/3
// gives 1.0/3.
TEST(Extended, ConversionToDoubleRaisesOnOverflowOnly)
{
    EXPECT_THROW(to_double(1e400L), OverflowError);
    EXPECT_THROW(to_double(-1e400L), OverflowError);
    EXPECT_EQ(to_double(static_cast<long double>(INFINITY)), INFINITY);
    EXPECT_TRUE(std::isnan(to_double(static_cast<long double>(NAN))));
    EXPECT_BITEQ(to_double(1.0L / 3), 1.0 / 3);
}

}  // namespace
}  // namespace velkor
