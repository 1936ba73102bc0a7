// SPDX-License-Identifier: GPL-3.0-or-later
// The tank as a builder solders it, as closed formulas: its capacitance over
// the variable capacitor's, the slope of that, the variable capacitor's
// value for a wanted total, and the resonance frequency. No fields and no
// rounding to double between the steps: these serve the figures velkor-calc
// adds to the window's (standard values with a trimmer, the dial's
// linearity), not the window's own arithmetic, whose rounding is its own.
//
// The angle law is the one of the tuning curves: the variable capacitor's
// capacitance grows linearly with rotation, Cvmin at 180°, Cvmax at 0°.
#pragma once

namespace velkor {

struct Tank {
    int variant = 1;  // 1: Cr in series with the variable capacitor, Cp across both;
                      // 2: Cp across the variable capacitor, Cr in series with both
    long double L_uH = 0;
    long double cr = 0, cp = 0;  // pF
    long double cs = 0;          // stray capacitance across the whole tank, pF
};

// Total capacitance in pF with the variable capacitor at `cv` pF.
//   variant 1: Cs + Cp + Cr·Cv/(Cr + Cv)
//   variant 2: Cs + Cr·(Cv + Cp)/(Cr + Cv + Cp)
long double tank_capacitance(const Tank& t, long double cv);

// dC/dCv of the total: Cr²/(Cr + Cv)² in variant 1, Cr²/(Cr + Cv + Cp)² in 2.
long double tank_slope(const Tank& t, long double cv);

// The variable capacitor's capacitance at which the total is `c` pF; it may
// lie outside the capacitor's range, and is NaN or infinite where the
// network cannot reach `c` at all.
long double cv_for_capacitance(const Tank& t, long double c);

// f = 1/(2π·√(L·C)) in MHz, C in pF, L in µH.
long double resonance_MHz(long double c_pF, long double L_uH);

// The total capacitance whose resonance is `f_MHz`: 1/((2π·f)²·L), in pF.
long double capacitance_for_MHz(long double f_MHz, long double L_uH);

// The variable capacitor's capacitance at `deg` degrees of rotation.
long double cv_at_angle(long double cvmin, long double cvmax, long double deg);

}  // namespace velkor
