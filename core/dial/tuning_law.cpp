// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dial/tuning_law.h"

#include <cmath>

#include "core/calc/extended.h"

namespace velkor::dial {
namespace {

using ld = long double;

// The check calculation's steps, one rounding each, so that a frequency at
// a curve point's angle is that point's frequency.
ld resonance_MHz(ld C_pF, ld L_uH)
{
    ld t = C_pF * kPico;
    t = L_uH * t;
    t = t * kMicro;
    t = std::sqrt(t);
    t = t * (kPi * 2);
    return (1 / t) / 1e6L;
}

}  // namespace

ld TuningLaw::total_pF(ld cv) const
{
    ld c;
    if (variant == 1) {
        ld t = cr_pF * cv;
        t = t / (cr_pF + cv);
        c = cp_pF + t;
    } else {
        ld t = cr_pF * (cp_pF + cv);
        c = t / (cr_pF + (cp_pF + cv));
    }
    return c + stray_pF;
}

ld TuningLaw::cv_at(ld angle_deg) const
{
    // Exact at both ends, whatever the rounding of the difference.
    if (angle_deg == 0) return cv_max_pF;
    if (angle_deg == 180) return cv_min_pF;
    return cv_max_pF - (cv_max_pF - cv_min_pF) * (angle_deg / 180);
}

ld TuningLaw::frequency_MHz(ld angle_deg) const { return resonance_MHz(total_pF(cv_at(angle_deg)), L_uH); }
ld TuningLaw::low_MHz() const { return frequency_MHz(0); }
ld TuningLaw::high_MHz() const { return frequency_MHz(180); }

ld TuningLaw::angle_deg(ld f_MHz) const
{
    // The tank capacitance that resonates at f, as the design computes it ...
    const ld w = (f_MHz * (kPi * 2)) * 1e6L;
    const ld total = (1 / ((L_uH * (w * w)) * kMicro)) * 1e12L;
    const ld c = total - stray_pF;
    // ... and the variant's network solved for the capacitor's share.
    ld cv;
    if (variant == 1) {
        const ld s = c - cp_pF;  // the series pair Cr, Cv
        cv = cr_pF * s / (cr_pF - s);
    } else {
        const ld u = c * cr_pF / (cr_pF - c);  // Cv + Cp behind Cr
        cv = u - cp_pF;
    }
    return 180 * ((cv_max_pF - cv) / (cv_max_pF - cv_min_pF));
}

std::optional<std::string> why_no_dial(const TuningLaw& law)
{
    for (ld v : {law.L_uH, law.cv_min_pF, law.cv_max_pF, law.cr_pF, law.cp_pF, law.stray_pF})
        if (!std::isfinite(v) || v < 0) return "ein Wert ist negativ oder ungültig";
    if (!(law.L_uH > 0)) return "die Induktivität ist 0";
    if (!(law.cv_max_pF > law.cv_min_pF)) return "der Drehko überstreicht keinen Bereich (Cvmin nicht unter Cvmax)";
    const ld lo = law.low_MHz(), hi = law.high_MHz();
    if (!std::isfinite(lo) || !std::isfinite(hi)) return "die Frequenz ist unendlich (die Kapazität ist 0)";
    if (!(hi > lo)) return "die Abstimmung überstreicht keinen Frequenzbereich";
    return std::nullopt;
}

}  // namespace velkor::dial
