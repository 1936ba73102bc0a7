// SPDX-License-Identifier: GPL-3.0-or-later
// The calculations with a stray capacitance across the tank: at Cs = 0 they
// must leave every field, colour, enabled state, point and working value
// exactly as the window's own calculations do; with Cs the network is
// designed for the needed capacitances minus Cs and every total carries Cs.
#include <gtest/gtest.h>

#include <cmath>

#include "core/calc/extended.h"
#include "core/calc/stray.h"
#include "core/form/velkor_form_model.h"
#include "tests/support/exact.h"
#include "tests/support/textbook.h"

namespace velkor {
namespace {

struct Inputs {
    double fmin = 13.95, fmax = 14.4, L = 1, cvmin = 5, cvmax = 50;
};

void start(VelkorFormModel& m, const Inputs& in)
{
    m.vorhandenerDrehkoMaxFloatSpinEdit.SetValue(in.cvmax);
    m.vorhandenerDrehkoMinFloatSpinEdit.SetValue(in.cvmin);
    m.fmaxFloatSpinEdit.SetValue(in.fmax);
    m.fminFloatSpinEdit.SetValue(in.fmin);
    m.LFloatSpinEdit.SetValue(in.L);
    m.Show();
}

bool same(long double a, long double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void expect_same_state(const VelkorFormModel& window, const VelkorFormModel& stray)
{
    for (std::size_t i = 0; i < window.display.size(); ++i) {
        SCOPED_TRACE("display field " + std::to_string(i));
        EXPECT_BITEQ(stray.display[i].Value(), window.display[i].Value());
        EXPECT_EQ(stray.display[i].text(), window.display[i].text());
        EXPECT_EQ(stray.display[i].Color(), window.display[i].Color());
    }
    for (std::size_t i = 0; i < window.entry.size(); ++i) {
        SCOPED_TRACE("entry field " + std::to_string(i));
        EXPECT_BITEQ(stray.entry[i].Value(), window.entry[i].Value());
        EXPECT_EQ(stray.entry[i].text(), window.entry[i].text());
        EXPECT_EQ(stray.entry[i].Enabled(), window.entry[i].Enabled());
    }
    EXPECT_EQ(stray.CrCpBerechnen.Enabled(), window.CrCpBerechnen.Enabled());
    for (auto series : {&VelkorFormModel::f_Cs_ChartLineSeries, &VelkorFormModel::f_Cp_ChartLineSeries}) {
        const auto &a = (window.*series).points(), &b = (stray.*series).points();
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_BITEQ(b[k].x, a[k].x) << "point " << k;
            EXPECT_BITEQ(b[k].y, a[k].y) << "point " << k;
        }
    }
    const DesignState &s = window.design, &t = stray.design;
    for (auto v : {&DesignState::DrehkoDifferenz, &DesignState::KapazitaetDifferenz, &DesignState::DrehkoSumme,
                   &DesignState::DrehkoProdukt, &DesignState::KapazitaetProdukt, &DesignState::pWert,
                   &DesignState::qWert, &DesignState::CrWert, &DesignState::CpWert, &DesignState::KapazitaetMaxFarad,
                   &DesignState::KapazitaetMinFarad})
        EXPECT_TRUE(same(t.*v, s.*v)) << static_cast<double>(t.*v) << " vs " << static_cast<double>(s.*v);
}

TEST(StrayCalculation, AtZeroEveryStepIsTheWindows)
{
    const Inputs cases[] = {
        {},                          // 100 points, all results positive
        {1.8, 2.0, 10, 10, 365},     // 101 points, Cr and Cp from the rounded needed values
        {7, 14.4, 1, 5, 50},         // negative results: curves emptied, controls locked
        {14.4, 14.4, 1, 5, 50},      // +inf and NaN results
        {13.95, 14.4, 1, 50, 5},     // swapped variable capacitor: NaN everywhere
        {0.53, 1.6, 200, 12, 500},   // medium wave
        {7.0, 7.2, 4.7, 5, 50},      // 40 m
    };
    for (const Inputs& in : cases) {
        SCOPED_TRACE(std::to_string(in.fmin) + ".." + std::to_string(in.fmax) + " MHz, L " + std::to_string(in.L));
        VelkorFormModel window, stray;
        start(window, in);
        start(stray, in);
        // A run after a successful one: NaN results leave the previous proposals.
        window.AllesBerechnenClick();
        auto c = stray.controls();
        design_calculation_with_stray(c, stray.design, 0);
        window.AllesBerechnenClick();
        design_calculation_with_stray(c, stray.design, 0);
        expect_same_state(window, stray);

        // The check alone, with chosen values typed over the proposals.
        for (VelkorFormModel* m : {&window, &stray}) {
            m->Cr_RFloatSpinEdit.SetValue(0);
            m->Cp_PFloatSpinEdit.SetValue(333.3);
        }
        window.CrCpBerechnenClick();
        check_calculation_with_stray(c, 0);
        expect_same_state(window, stray);
    }
}

TEST(StrayCalculation, TheNetworkGetsTheNeededCapacitancesMinusTheStray)
{
    // 0.1 pF values in, the doubles of the 0.1 pF differences out.
    const StrayNetwork n = stray_network(122.2, 130.2, 10);
    EXPECT_BITEQ(n.min, 112.2);
    EXPECT_BITEQ(n.max, 120.2);
    EXPECT_BITEQ(stray_network(633.3, 781.8, 0.3).min, 633.0);

    // The 20 m start values with 10 pF: variant 1 keeps Cr (only the span
    // of the series pair matters there) and loses 10 pF of Cp; variant 2
    // changes both, 218.4/272.5 to about 201/249 pF.
    VelkorFormModel m;
    start(m, {});
    auto c = m.controls();
    const StrayNetwork net = design_calculation_with_stray(c, m.design, 10);
    EXPECT_BITEQ(net.min, 112.2);
    EXPECT_BITEQ(net.max, 120.2);
    EXPECT_EQ(m.errechneteKapazitaetMinJLabeledFloatEdit.text(), "122.2");
    EXPECT_EQ(m.errechneteKapazitaetMaxJLabeledFloatEdit.text(), "130.2");
    EXPECT_EQ(m.Cr_RJLabeledFloatEdit.text(), "15.4");
    EXPECT_EQ(m.Cp_SJLabeledFloatEdit.text(), "108.4");
    EXPECT_EQ(m.Cr_PJLabeledFloatEdit.text(), "201.1");
    EXPECT_EQ(m.Cp_PJLabeledFloatEdit.text(), "248.8");
    EXPECT_TRUE(m.CrCpBerechnen.Enabled());
}

TEST(StrayCalculation, TheCheckAndTheCurvesCountTheStray)
{
    VelkorFormModel m;
    start(m, {});
    auto c = m.controls();
    design_calculation_with_stray(c, m.design, 10);
    for (DisplayField* f : {&m.BerechneteFrequenzMinRJLabeledFloatEdit, &m.BerechneteFrequenzMinPJLabeledFloatEdit,
                            &m.BerechneteFrequenzMaxRJLabeledFloatEdit, &m.BerechneteFrequenzMaxPJLabeledFloatEdit})
        f->SetDecimals(0);
    check_calculation_with_stray(c, 10);

    const long double cr1 = m.Cr_RFloatSpinEdit.Value(), cp1 = m.Cp_RFloatSpinEdit.Value();
    const long double cr2 = m.Cr_PFloatSpinEdit.Value(), cp2 = m.Cp_PFloatSpinEdit.Value();
    using testing::textbook_MHz;
    auto v1 = [&](long double cv) { return testing::textbook_total(1, cr1, cp1, cv, 10); };
    auto v2 = [&](long double cv) { return testing::textbook_total(2, cr2, cp2, cv, 10); };
    const struct {
        const DisplayField& field;
        long double mhz;
    } edges[] = {
        {m.BerechneteFrequenzMinRJLabeledFloatEdit, textbook_MHz(1, v1(50))},
        {m.BerechneteFrequenzMaxRJLabeledFloatEdit, textbook_MHz(1, v1(5))},
        {m.BerechneteFrequenzMinPJLabeledFloatEdit, textbook_MHz(1, v2(50))},
        {m.BerechneteFrequenzMaxPJLabeledFloatEdit, textbook_MHz(1, v2(5))},
    };
    for (const auto& e : edges) EXPECT_NEAR(e.field.Value(), static_cast<double>(e.mhz), 1e-12);
    // With Cs the design reaches the wanted band, to the 0.1 pF of its inputs.
    for (const auto& e : {edges[0], edges[2]}) EXPECT_NEAR(e.field.Value(), 13.95, 0.003);
    for (const auto& e : {edges[1], edges[3]}) EXPECT_NEAR(e.field.Value(), 14.4, 0.003);

    const auto& p1 = m.f_Cs_ChartLineSeries.points();
    const auto& p2 = m.f_Cp_ChartLineSeries.points();
    ASSERT_EQ(p1.size(), 100u);
    for (std::size_t k : {0u, 50u, 99u}) {
        const long double cv = 5 + 0.45L * k;
        EXPECT_NEAR(p1[k].x, static_cast<double>(textbook_MHz(1, v1(cv))), 1e-12) << k;
        EXPECT_NEAR(p2[k].x, static_cast<double>(textbook_MHz(1, v2(cv))), 1e-12) << k;
    }
}

}  // namespace
}  // namespace velkor
