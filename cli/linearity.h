// SPDX-License-Identifier: GPL-3.0-or-later
// How linear a variant's dial is: the ratio of the steepest to the flattest
// slope df/dα over the 180° rotation, and the share of the band that lies
// in the last 45° (135° to 180°, the high-frequency end). A linear dial has
// 1 and 25 %. Both come from the tuning law with the values the curves use
// (the chosen Cr and Cp, and the stray capacitance), not from the curve's
// points. Wording the figures is left to the reports.
#pragma once

#include <string>

#include "cli/json_text.h"
#include "core/calc/tuning_law.h"
#include "core/form/velkor_form_model.h"

namespace velkor::cli {

struct DialLinearity {
    bool valid = false;         // false: the frequency does not rise over the rotation
    double slope_ratio = 0;     // steepest / flattest df/dα
    double last_45_percent = 0;  // share of f(0°)..f(180°) between 135° and 180°
};

// With Cv linear in the angle, df/dα = f/(2C) · dC/dCv · ΔCv/180. For
// positive parts both factors grow as Cv falls, so the slope is steepest at
// 180° (Cvmin) and flattest at 0° (Cvmax), and the ratio is of those two.
DialLinearity dial_linearity(const Tank& t, double cvmin, double cvmax);

// The variant's tank as the check calculation last ran it; not valid when
// that variant's curve is empty.
DialLinearity dial_linearity(const VelkorFormModel& m, int variant, double cs);

// "Skala: steilste/flachste Steigung 2.94, in den letzten 45° (135° bis
// 180°) 52.8 % des Bereichs (linear: 1.00 und 25 %)"
std::string linearity_text(const DialLinearity& d);

// {"steigung_steil_zu_flach": ..., "anteil_letzte_45_grad_prozent": ...}, or null.
Json linearity_json(const DialLinearity& d);

}  // namespace velkor::cli
