// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dial/dial_law.h"

#include <cmath>

namespace velkor::dial {

using ld = long double;

ld TuningLaw::cv_at(ld angle_deg) const
{
    // Exact at both ends, whatever the rounding of the difference.
    if (angle_deg == 0) return cv_max_pF;
    if (angle_deg == 180) return cv_min_pF;
    return cv_at_angle(cv_min_pF, cv_max_pF, angle_deg);
}

ld TuningLaw::frequency_MHz(ld angle_deg) const
{
    return resonance_MHz(tank_capacitance(tank(), cv_at(angle_deg)), L_uH);
}

ld TuningLaw::angle_deg(ld f_MHz) const
{
    // The tank's capacitance that resonates at f, the capacitor's share of
    // it, and where the capacitor has that value.
    const ld cv = cv_for_capacitance(tank(), capacitance_for_MHz(f_MHz, L_uH));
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
