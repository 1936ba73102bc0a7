// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/linearity.h"

#include <cmath>

#include "cli/variant.h"
#include "core/calc/extended.h"
#include "core/fields/number_text.h"

namespace velkor::cli {
namespace {

using ld = long double;

// df/dα up to the common factor ΔCv/180.
ld slope(const Tank& t, ld cv)
{
    // |df/dC| is f/(2C) because f goes as C^(-1/2); tank_slope supplies dC/dCv. The sign is
    // dropped, since only ratios of slopes are used.
    const ld c = tank_capacitance(t, cv);
    return resonance_MHz(c, t.L_uH) / (2 * c) * tank_slope(t, cv);
}

}  // namespace

DialLinearity dial_linearity(const Tank& t, double cvmin, double cvmax)
{
    DialLinearity d;
    // Rejects equal or inverted Cv limits, a non-positive Cr or L and a negative Cp or Cs. Written
    // as negations, so a NaN fails too and yields the invalid default.
    if (!(cvmin < cvmax) || !(t.cr > 0) || !(t.cp >= 0) || !(t.cs >= 0) || !(t.L_uH > 0)) return d;
    const ld steep = slope(t, cvmin), flat = slope(t, cvmax);
    const ld f0 = resonance_MHz(tank_capacitance(t, cvmax), t.L_uH);
    const ld f135 = resonance_MHz(tank_capacitance(t, cv_at_angle(cvmin, cvmax, 135)), t.L_uH);
    const ld f180 = resonance_MHz(tank_capacitance(t, cvmin), t.L_uH);
    // Example: f0 10 MHz, f135 17 MHz and f180 20 MHz give (20 - 17) / (20 - 10) · 100 = 30 %.
    const ld ratio = steep / flat, share = (f180 - f135) / (f180 - f0) * 100;
    // A zero flattest slope makes the ratio infinite, and a band that does not rise gives no
    // usable share; either leaves the result invalid.
    if (!std::isfinite(ratio) || !(flat > 0) || !std::isfinite(share) || !(f180 > f0)) return d;
    d.valid = true;
    d.slope_ratio = to_double(ratio);
    d.last_45_percent = to_double(share);
    return d;
}

DialLinearity dial_linearity(const VelkorFormModel& m, int variant, double cs)
{
    const auto f = variant_fields(m, variant);
    // With no curve from the check, the default result is returned, with valid false.
    if (f.curve.Count() == 0) return {};
    const Tank t{variant, m.LFloatSpinEdit.Value(), f.chosen_cr.Value(), f.chosen_cp.Value(), cs};
    return dial_linearity(t, m.vorhandenerDrehkoMinFloatSpinEdit.Value(), m.vorhandenerDrehkoMaxFloatSpinEdit.Value());
}

std::string linearity_text(const DialLinearity& d)
{
    if (!d.valid) return "Skala: Linearität nicht berechenbar";
    return "Skala: steilste/flachste Steigung " + format_fixed_even(d.slope_ratio, 2) +
           ", in den letzten 45° (135° bis 180°) " + format_fixed_even(d.last_45_percent, 1) +
           " % des Bereichs (linear: 1.00 und 25 %)";
}

Json linearity_json(const DialLinearity& d)
{
    if (!d.valid) return nullptr;
    return Json{{"steigung_steil_zu_flach", json_number(d.slope_ratio)},
                {"anteil_letzte_45_grad_prozent", json_number(d.last_45_percent)}};
}

}  // namespace velkor::cli
