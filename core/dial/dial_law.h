// SPDX-License-Identifier: GPL-3.0-or-later
// The tuning law as a printed dial needs it: the tank of core/calc/tuning_law.h
// (one of the two variants, an optional stray capacitance across it) with
// the variable capacitor's capacitance falling linearly from Cvmax at 0° to
// Cvmin at 180°, the same assumption as the tuning curves. Solved exactly
// in both directions: the frequency at an angle, and the angle of a
// frequency. Which values go in (chosen or designed) is left to the caller.
#pragma once

#include <optional>
#include <string>

#include "core/calc/tuning_law.h"

namespace velkor::dial {

struct TuningLaw {
    int variant = 1;  // 1: Cr in series with the capacitor, Cp across both; 2: Cp across, Cr in series
    long double L_uH = 0;
    long double cv_min_pF = 0, cv_max_pF = 0;
    long double cr_pF = 0, cp_pF = 0;
    long double stray_pF = 0;  // across the whole tank

    Tank tank() const { return Tank{variant, L_uH, cr_pF, cp_pF, stray_pF}; }
    // The variable capacitor's capacitance at a rotation angle.
    long double cv_at(long double angle_deg) const;
    long double frequency_MHz(long double angle_deg) const;
    // Lowest and highest frequency of the scale: at 0° (Cvmax) and 180° (Cvmin).
    long double low_MHz() const { return frequency_MHz(0); }
    long double high_MHz() const { return frequency_MHz(180); }
    // The angle at which the law reaches `f`, not limited to 0..180°.
    long double angle_deg(long double f_MHz) const;
};

// Why this law gives no dial (German, for a message), or nullopt when its
// frequency rises strictly and finitely from 0° to 180°.
std::optional<std::string> why_no_dial(const TuningLaw& law);

}  // namespace velkor::dial
