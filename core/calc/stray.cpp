// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calc/stray.h"

#include <cmath>

#include "core/calc/extended.h"

namespace velkor {
namespace {

using ld = long double;

// The window's helpers, repeated here on purpose: this path must never
// change the window's, and a test holds the two together at Cs = 0.
ld needed_capacitance(ld f_MHz, ld L_uH)
{
    // Returns farads, not pF: 1/(L·(2πf)²) with f turned into Hz and L into henries. The order of
    // the multiplications is the window's, since each extended step rounds.
    ld a = (f_MHz * (kPi * 2)) * 1e6L;
    ld t = a * a;
    return 1 / ((L_uH * t) * kMicro);
}

ld resonance_Hz(ld C_pF, ld L_uH)
{
    ld t = C_pF * kPico;
    t = L_uH * t;
    t = t * kMicro;
    t = std::sqrt(t);
    t = t * (kPi * 2);
    return 1 / t;
}

// Zero counts as non-negative and keeps the variant's colour; only a value below zero turns red.
std::uint32_t sign_colour(ld v, std::uint32_t non_negative) { return v >= 0 ? non_negative : kNegativeColour; }

void show_variant(const DesignState& s, std::uint32_t colour, DisplayField& cr, DisplayField& cp,
                  EntryField& cr_chosen, EntryField& cp_chosen)
{
    // The colours follow the sign of the extended values, while the fields and the entry-field
    // proposals receive the values rounded to double.
    cp.SetColor(sign_colour(s.CpWert, colour));
    cr.SetColor(sign_colour(s.CrWert, colour));
    cr.SetValue(to_double(s.CrWert));
    cp.SetValue(to_double(s.CpWert));
    cr_chosen.SetValue(to_double(s.CrWert));
    cp_chosen.SetValue(to_double(s.CpWert));
}

// The network's total at a band limit, rounded as in the window; Cs is
// added last, in extended.
ld variant1_total(ld Cr, ld Cp, ld Cv, ld Cs)
{
    // Passing through to_double rounds each intermediate to double before it is used again in
    // extended; the sum Cp + b stays extended.
    ld a = to_double(Cr * Cv);
    ld b = to_double(a / (Cr + Cv));
    ld C = Cp + b;
    return C + Cs;
}

ld variant2_total(ld Cr, ld Cp, ld Cv, ld Cs)
{
    ld s = to_double(Cv + Cp);
    ld a = to_double(Cr * s);
    ld C = a / (Cr + s);
    return C + Cs;
}

}  // namespace

StrayNetwork stray_network(double cmin, double cmax, double cs)
{
    // The same 0.1 pF rounding as the needed-capacitance fields.
    const DisplayField shown(DisplayField::Settings{1, "#,0.0", 0});
    // The difference is formed in extended and rounded once to double, then to the 0.1 pF grid.
    return {shown.Round(to_double(static_cast<ld>(cmin) - cs)), shown.Round(to_double(static_cast<ld>(cmax) - cs))};
}

StrayNetwork design_calculation_with_stray(BandSpreadControls& c, DesignState& s, double cs)
{
    const ld L = c.LFloatSpinEdit.Value();
    // The higher frequency needs the smaller capacitance, so fmax gives the minimum and fmin the
    // maximum.
    s.KapazitaetMinFarad = needed_capacitance(c.fmaxFloatSpinEdit.Value(), L);
    s.KapazitaetMaxFarad = needed_capacitance(c.fminFloatSpinEdit.Value(), L);
    c.errechneteKapazitaetMinJLabeledFloatEdit.SetValue(to_double(1e12L * s.KapazitaetMinFarad));
    c.errechneteKapazitaetMaxJLabeledFloatEdit.SetValue(to_double(1e12L * s.KapazitaetMaxFarad));

    // Read back from the fields, so the design uses the needed capacitances as rounded to 0.1 pF.
    const StrayNetwork net = stray_network(c.errechneteKapazitaetMinJLabeledFloatEdit.Value(),
                                           c.errechneteKapazitaetMaxJLabeledFloatEdit.Value(), cs);
    const ld Cmin = net.min, Cmax = net.max;
    const ld Cvmin = c.vorhandenerDrehkoMinFloatSpinEdit.Value();
    const ld Cvmax = c.vorhandenerDrehkoMaxFloatSpinEdit.Value();

    s.DrehkoDifferenz = Cvmax - Cvmin;
    s.KapazitaetDifferenz = Cmax - Cmin;
    s.DrehkoProdukt = Cvmin * Cvmax;
    s.KapazitaetProdukt = Cmin * Cmax;
    s.DrehkoSumme = Cvmin + Cvmax;

    // If the two spreads are equal, n is 0 and p and q become infinite or NaN, since division by
    // zero is masked.
    ld n = s.KapazitaetDifferenz - s.DrehkoDifferenz;
    s.pWert = (s.DrehkoSumme * s.KapazitaetDifferenz) / n;
    s.qWert = (s.DrehkoProdukt * s.KapazitaetDifferenz) / n;
    ld half_p = s.pWert / 2;
    // The larger root of Cr² + p·Cr + q = 0. A negative radicand gives NaN, which reaches the
    // fields unchanged.
    s.CrWert = std::sqrt(half_p * half_p - s.qWert) - s.pWert / 2;
    ld series = (Cvmax * s.CrWert) / (Cvmax + s.CrWert);
    // Chooses Cp so the total at Cvmax equals Cmax: Cp plus Cr in series with Cvmax.
    s.CpWert = Cmax - series;
    show_variant(s, kVariant1Colour, c.Cr_RJLabeledFloatEdit, c.Cp_SJLabeledFloatEdit, c.Cr_RFloatSpinEdit,
                 c.Cp_RFloatSpinEdit);

    s.pWert = Cvmin + Cvmax;
    // Variant 2 solves Cp² + p·Cp + q = 0 with p = Cvmin + Cvmax, taking the root the same way.
    s.qWert = s.DrehkoProdukt - (s.DrehkoDifferenz / s.KapazitaetDifferenz) * s.KapazitaetProdukt;
    half_p = s.pWert / 2;
    s.CpWert = std::sqrt(half_p * half_p - s.qWert) - s.pWert / 2;
    ld u = Cvmax + s.CpWert;
    // Solved from Cr·u/(Cr + u) = Cmax with u = Cvmax + Cp; u equal to Cmax gives an infinite Cr.
    s.CrWert = (u * Cmax) / (u - Cmax);
    show_variant(s, kVariant2Colour, c.Cr_PJLabeledFloatEdit, c.Cp_PJLabeledFloatEdit, c.Cr_PFloatSpinEdit,
                 c.Cp_PFloatSpinEdit);

    // Tested on the values read back from the entry fields, not on the extended results.
    const bool enable = !(c.Cr_PFloatSpinEdit.Value() == 0 || c.Cp_PFloatSpinEdit.Value() == 0 ||
                          c.Cr_RFloatSpinEdit.Value() == 0 || c.Cp_RFloatSpinEdit.Value() == 0);
    if (enable) {
        check_calculation_with_stray(c, cs);
    } else {
        c.f_Cs_ChartLineSeries.Clear();
        c.f_Cp_ChartLineSeries.Clear();
    }
    c.CrCpBerechnen.SetEnabled(enable);
    c.Cr_RFloatSpinEdit.SetEnabled(enable);
    c.Cp_RFloatSpinEdit.SetEnabled(enable);
    c.Cr_PFloatSpinEdit.SetEnabled(enable);
    c.Cp_PFloatSpinEdit.SetEnabled(enable);
    return net;
}

void check_calculation_with_stray(BandSpreadControls& c, double cs)
{
    c.f_Cs_ChartLineSeries.Clear();
    c.f_Cp_ChartLineSeries.Clear();

    const ld l = c.LFloatSpinEdit.Value();
    const ld cv_min = c.vorhandenerDrehkoMinFloatSpinEdit.Value();
    const ld cv_max = c.vorhandenerDrehkoMaxFloatSpinEdit.Value();
    const ld cr_r = c.Cr_RFloatSpinEdit.Value(), cp_r = c.Cp_RFloatSpinEdit.Value();
    const ld cr_p = c.Cr_PFloatSpinEdit.Value(), cp_p = c.Cp_PFloatSpinEdit.Value();
    const ld Cs = cs;
    auto MHz = [&](ld C) { return to_double(resonance_Hz(C, l) / 1e6L); };

    c.BerechneteFrequenzMinRJLabeledFloatEdit.SetValue(MHz(variant1_total(cr_r, cp_r, cv_max, Cs)));
    c.BerechneteFrequenzMinPJLabeledFloatEdit.SetValue(MHz(variant2_total(cr_p, cp_p, cv_max, Cs)));
    c.BerechneteFrequenzMaxRJLabeledFloatEdit.SetValue(MHz(variant1_total(cr_r, cp_r, cv_min, Cs)));
    c.BerechneteFrequenzMaxPJLabeledFloatEdit.SetValue(MHz(variant2_total(cr_p, cp_p, cv_min, Cs)));

    // The window's sweep: a running sum compared after each step.
    ld alpha = 0;
    // A hundredth of the range per step and 1.8° per step, so 100 steps span 180°. The running
    // sum's rounding decides whether a point falls on cv_max, and cv_max ≤ cv_min still draws one
    // point.
    ld delta = (cv_max - cv_min) / 100;
    ld C = cv_min;
    do {
        ld t = cr_r * C;
        t = t / (cr_r + C);
        ld C1 = cp_r + t;
        C1 = C1 + Cs;
        // The y value is the rotation angle: 180° at Cvmin, falling as C grows.
        c.f_Cs_ChartLineSeries.AddXY(MHz(C1), to_double(180 - alpha), {}, clDefault);

        ld u = cp_p + C;
        t = cr_p * u;
        ld w = cr_p + (cp_p + C);
        ld C2 = t / w;
        C2 = C2 + Cs;
        c.f_Cp_ChartLineSeries.AddXY(MHz(C2), to_double(180 - alpha), {}, clDefault);

        C = C + delta;
        alpha = alpha + 1.8L;
    } while (C < cv_max);
}

}  // namespace velkor
