// SPDX-License-Identifier: GPL-3.0-or-later
// The tank's formulas as a textbook writes them, in long double, for tests
// that check velkor-calc's figures without its own code: the total
// capacitance of either arrangement with a stray capacitance across it,
// f = 1/(2π·√(L·C)), and the capacitance linear in the rotation angle.
#pragma once

#include <cmath>
#include <numbers>

namespace velkor::testing {

// Variant 1: Cr in series with the variable capacitor, Cp across both.
// Variant 2: Cp across the variable capacitor, Cr in series with both. pF.
inline long double textbook_total(int variant, long double cr, long double cp, long double cv, long double cs = 0)
{
    if (variant == 1) return cs + cp + 1 / (1 / cr + 1 / cv);
    return cs + 1 / (1 / cr + 1 / (cv + cp));
}

inline long double textbook_MHz(long double L_uH, long double C_pF)
{
    return 1 / (2 * std::numbers::pi_v<long double> * std::sqrt(L_uH * 1e-6L * C_pF * 1e-12L)) / 1e6L;
}

// Cvmax at 0°, Cvmin at 180°.
inline long double textbook_cv(long double cvmin, long double cvmax, long double deg)
{
    return cvmin + (cvmax - cvmin) * (180 - deg) / 180;
}

}  // namespace velkor::testing
