// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calc/band_spread.h"

#include <cmath>

#include "core/calc/extended.h"

namespace velkor {
namespace {

using ld = long double;

// A field read is a double and enters the extended arithmetic exactly.
ld read(const EntryField& f) { return f.Value(); }
ld read(const DisplayField& f) { return f.Value(); }

// Needed tank capacitance in farad for a frequency in MHz and L in µH.
ld needed_capacitance(ld f_MHz, ld L_uH)
{
    ld a = (f_MHz * (kPi * 2)) * 1e6L;
    ld t = a * a;
    return 1 / ((L_uH * t) * kMicro);
}

// Resonance frequency in Hz of C (pF) with L (µH), one rounding per step.
ld resonance_Hz(ld C_pF, ld L_uH)
{
    ld t = C_pF * kPico;
    t = L_uH * t;
    t = t * kMicro;
    t = std::sqrt(t);
    t = t * (kPi * 2);
    return 1 / t;
}

std::uint32_t sign_colour(ld v, std::uint32_t non_negative)
{
    // An ordered comparison: NaN fails it and shows red, +inf passes.
    return v >= 0 ? non_negative : kNegativeColour;
}

// Colours a variant's result fields by sign (Cp first, then Cr), then
// writes Cr and Cp to the result fields and proposes them as chosen values.
void show_variant(const DesignState& s, std::uint32_t colour, DisplayField& cr, DisplayField& cp,
                  EntryField& cr_chosen, EntryField& cp_chosen)
{
    cp.SetColor(sign_colour(s.CpWert, colour));
    cr.SetColor(sign_colour(s.CrWert, colour));
    cr.SetValue(to_double(s.CrWert));
    cp.SetValue(to_double(s.CpWert));
    cr_chosen.SetValue(to_double(s.CrWert));
    cp_chosen.SetValue(to_double(s.CpWert));
}

// Total capacitance at a band limit; the intermediates are rounded to double
// here, unlike on the curves.
ld variant1_total(ld Cr, ld Cp, ld Cv)
{
    ld a = to_double(Cr * Cv);
    ld b = to_double(a / (Cr + Cv));
    return Cp + b;
}

ld variant2_total(ld Cr, ld Cp, ld Cv)
{
    ld s = to_double(Cv + Cp);
    ld a = to_double(Cr * s);
    return a / (Cr + s);
}

}  // namespace

void design_calculation(BandSpreadControls& c, DesignState& s)
{
    s.KapazitaetMinFarad = needed_capacitance(read(c.fmaxFloatSpinEdit), read(c.LFloatSpinEdit));
    s.KapazitaetMaxFarad = needed_capacitance(read(c.fminFloatSpinEdit), read(c.LFloatSpinEdit));

    c.errechneteKapazitaetMinJLabeledFloatEdit.SetValue(to_double(1e12L * s.KapazitaetMinFarad));
    c.errechneteKapazitaetMaxJLabeledFloatEdit.SetValue(to_double(1e12L * s.KapazitaetMaxFarad));
    // From here on the needed capacitances are the rounded values shown.
    auto Cmin = [&] { return read(c.errechneteKapazitaetMinJLabeledFloatEdit); };
    auto Cmax = [&] { return read(c.errechneteKapazitaetMaxJLabeledFloatEdit); };
    auto Cvmin = [&] { return read(c.vorhandenerDrehkoMinFloatSpinEdit); };
    auto Cvmax = [&] { return read(c.vorhandenerDrehkoMaxFloatSpinEdit); };

    s.DrehkoDifferenz = Cvmax() - Cvmin();
    s.KapazitaetDifferenz = Cmax() - Cmin();
    s.DrehkoProdukt = Cvmin() * Cvmax();
    s.KapazitaetProdukt = Cmin() * Cmax();
    s.DrehkoSumme = Cvmin() + Cvmax();

    // Variant 1: Cr in series with the variable capacitor, Cp across both.
    ld n = s.KapazitaetDifferenz - s.DrehkoDifferenz;
    s.pWert = (s.DrehkoSumme * s.KapazitaetDifferenz) / n;
    s.qWert = (s.DrehkoProdukt * s.KapazitaetDifferenz) / n;
    ld half_p = s.pWert / 2;
    s.CrWert = std::sqrt(half_p * half_p - s.qWert) - s.pWert / 2;
    ld series = (Cvmax() * s.CrWert) / (Cvmax() + s.CrWert);
    s.CpWert = Cmax() - series;

    show_variant(s, kVariant1Colour, c.Cr_RJLabeledFloatEdit, c.Cp_SJLabeledFloatEdit, c.Cr_RFloatSpinEdit,
                 c.Cp_RFloatSpinEdit);

    // Variant 2: Cp across the variable capacitor, Cr in series with both.
    s.pWert = Cvmin() + Cvmax();
    s.qWert = s.DrehkoProdukt - (s.DrehkoDifferenz / s.KapazitaetDifferenz) * s.KapazitaetProdukt;
    half_p = s.pWert / 2;
    s.CpWert = std::sqrt(half_p * half_p - s.qWert) - s.pWert / 2;
    ld u = Cvmax() + s.CpWert;
    s.CrWert = (u * Cmax()) / (u - Cmax());

    show_variant(s, kVariant2Colour, c.Cr_PJLabeledFloatEdit, c.Cp_PJLabeledFloatEdit, c.Cr_PFloatSpinEdit,
                 c.Cp_PFloatSpinEdit);

    // The chosen values as the fields now hold them: a NaN result left its
    // field at the previous value, a negative one was clamped to 0.
    bool any_zero = c.Cr_PFloatSpinEdit.Value() == 0 || c.Cp_PFloatSpinEdit.Value() == 0 ||
                    c.Cr_RFloatSpinEdit.Value() == 0 || c.Cp_RFloatSpinEdit.Value() == 0;
    bool enable = !any_zero;
    if (enable) {
        c.CrCpBerechnen.Click();
    } else {
        c.f_Cs_ChartLineSeries.Clear();
        c.f_Cp_ChartLineSeries.Clear();
    }
    c.CrCpBerechnen.SetEnabled(enable);
    c.Cr_RFloatSpinEdit.SetEnabled(enable);
    c.Cp_RFloatSpinEdit.SetEnabled(enable);
    c.Cr_PFloatSpinEdit.SetEnabled(enable);
    c.Cp_PFloatSpinEdit.SetEnabled(enable);
}

void check_calculation(BandSpreadControls& c)
{
    c.f_Cs_ChartLineSeries.Clear();
    c.f_Cp_ChartLineSeries.Clear();

    auto L = [&] { return read(c.LFloatSpinEdit); };
    auto Cvmin = [&] { return read(c.vorhandenerDrehkoMinFloatSpinEdit); };
    auto Cvmax = [&] { return read(c.vorhandenerDrehkoMaxFloatSpinEdit); };
    auto Cr_R = [&] { return read(c.Cr_RFloatSpinEdit); };
    auto Cp_R = [&] { return read(c.Cp_RFloatSpinEdit); };
    auto Cr_P = [&] { return read(c.Cr_PFloatSpinEdit); };
    auto Cp_P = [&] { return read(c.Cp_PFloatSpinEdit); };
    auto MHz = [&](ld C) { return to_double(resonance_Hz(C, L()) / 1e6L); };

    c.BerechneteFrequenzMinRJLabeledFloatEdit.SetValue(MHz(variant1_total(Cr_R(), Cp_R(), Cvmax())));
    c.BerechneteFrequenzMinPJLabeledFloatEdit.SetValue(MHz(variant2_total(Cr_P(), Cp_P(), Cvmax())));
    c.BerechneteFrequenzMaxRJLabeledFloatEdit.SetValue(MHz(variant1_total(Cr_R(), Cp_R(), Cvmin())));
    c.BerechneteFrequenzMaxPJLabeledFloatEdit.SetValue(MHz(variant2_total(Cr_P(), Cp_P(), Cvmin())));

    // A running sum, compared after each step: rounding decides whether the
    // sweep ends with 100 or 101 points, and that is part of the result.
    ld alpha = 0;
    ld delta = (Cvmax() - Cvmin()) / 100;
    ld C = Cvmin();
    // Nothing in the sweep writes a field, so each is read once, not once
    // per point: the same numbers, without parsing a field 700 times.
    const ld cr_r = Cr_R(), cp_r = Cp_R(), cr_p = Cr_P(), cp_p = Cp_P(), cv_max = Cvmax(), l = L();
    auto sweep_MHz = [&](ld total) { return to_double(resonance_Hz(total, l) / 1e6L); };
    // The sum decides the end, but a step too small to move it would never
    // end: a hundred steps give 100 or 101 points, so a bound of twice that
    // never cuts a real sweep short.
    constexpr int kMaxPoints = 202;
    int points = 0;
    do {
        ld t = cr_r * C;
        t = t / (cr_r + C);
        ld C1 = cp_r + t;
        c.f_Cs_ChartLineSeries.AddXY(sweep_MHz(C1), to_double(180 - alpha), {}, clDefault);

        ld u = cp_p + C;
        t = cr_p * u;
        ld w = cr_p + (cp_p + C);
        ld C2 = t / w;
        c.f_Cp_ChartLineSeries.AddXY(sweep_MHz(C2), to_double(180 - alpha), {}, clDefault);

        C = C + delta;
        alpha = alpha + 1.8L;
        ++points;
    } while (C < cv_max && points < kMaxPoints);
}

}  // namespace velkor
