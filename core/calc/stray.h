// SPDX-License-Identifier: GPL-3.0-or-later
// The two band-spread calculations with a stray capacitance Cs across the
// whole tank: the coil's self-capacitance and the wiring, which the window
// leaves out. The window never runs these; velkor-calc does when it is given
// a stray capacitance other than 0, and runs the window's own calculations
// otherwise.
//
// The tank still needs Cmin at fmax and Cmax at fmin. Cs supplies part of
// that, so the network of variable capacitor, Cr and Cp is designed for
// Cmin - Cs and Cmax - Cs, and the check and both curves add Cs to every
// total. Rounding follows the window: the needed capacitances are shown to
// 0.1 pF and read back; Cs is taken on the same 0.1 pF grid (the caller
// rounds it); the network's two needed capacitances are formed from the
// shown values and rounded to 0.1 pF once more, so they are the doubles the
// decimal figures spell. With Cs = 0 every step is the window's, bit for bit.
//
// Judging whether Cs leaves any solution is the caller's.
#pragma once

#include "core/calc/band_spread.h"

namespace velkor {

// The capacitances the network (variable capacitor, Cr, Cp) must give, pF,
// rounded to 0.1 pF: 122.2 and 130.2 with Cs = 10 give 112.2 and 120.2.
struct StrayNetwork {
    double min = 0;  // at fmax: Cmin - Cs
    double max = 0;  // at fmin: Cmax - Cs
};

// `cmin`, `cmax` as the needed-capacitance fields show them; `cs` in pF.
StrayNetwork stray_network(double cmin, double cmax, double cs);

// "Berechnen" with Cs: the needed capacitances of the tank shown as in the
// window, Cr and Cp of both variants for the network, their colours and
// proposals, and then the check with Cs (run directly, not through the
// button, whose click is the window's check) or empty curves and locked
// check controls, as in the window. Returns the network's needed values.
StrayNetwork design_calculation_with_stray(BandSpreadControls& c, DesignState& s, double cs);

// "Mit geänderten Cr und Cp rechnen" with Cs added to every total: the four
// band limits and both tuning curves.
void check_calculation_with_stray(BandSpreadControls& c, double cs);

}  // namespace velkor
