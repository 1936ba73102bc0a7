// SPDX-License-Identifier: GPL-3.0-or-later
// The law behind a printed dial: the variable capacitor's capacitance falls
// linearly from Cvmax at 0° to Cvmin at 180° (the same assumption as the
// tuning curves, which sample it at 1.8° steps), Cr and Cp sit around it as
// in one of the two variants, an optional stray capacitance lies across the
// whole tank, and the coil closes the circuit. The law is solved exactly in
// both directions: the frequency at an angle, and the angle of a frequency.
// Which values go in (chosen or designed) is left to the caller.
#pragma once

#include <optional>
#include <string>

namespace velkor::dial {

struct TuningLaw {
    int variant = 1;  // 1: Cr in series with the capacitor, Cp across both; 2: Cp across, Cr in series
    long double L_uH = 0;
    long double cv_min_pF = 0, cv_max_pF = 0;
    long double cr_pF = 0, cp_pF = 0;
    long double stray_pF = 0;  // across the whole tank; 0 leaves every figure as without it

    // Capacitance of the tank with the variable capacitor at `cv`.
    long double total_pF(long double cv) const;
    // The variable capacitor's capacitance at a rotation angle.
    long double cv_at(long double angle_deg) const;
    long double frequency_MHz(long double angle_deg) const;
    // Lowest and highest frequency of the scale: at 0° (Cvmax) and 180° (Cvmin).
    long double low_MHz() const;
    long double high_MHz() const;
    // The angle at which the law reaches `f`, not limited to 0..180°.
    long double angle_deg(long double f_MHz) const;
};

// Why this law gives no dial (German, for a message), or nullopt when its
// frequency rises strictly and finitely from 0° to 180°.
std::optional<std::string> why_no_dial(const TuningLaw& law);

}  // namespace velkor::dial
