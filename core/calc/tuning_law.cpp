// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calc/tuning_law.h"

#include <cmath>

#include "core/calc/extended.h"

namespace velkor {

long double tank_capacitance(const Tank& t, long double cv)
{
    if (t.variant == 1) return t.cs + t.cp + t.cr * cv / (t.cr + cv);
    return t.cs + t.cr * (cv + t.cp) / (t.cr + cv + t.cp);
}

long double tank_slope(const Tank& t, long double cv)
{
    const long double d = t.variant == 1 ? t.cr + cv : t.cr + cv + t.cp;
    // Both variants share the form Cr²/d², where d is the denominator of the series term.
    return (t.cr * t.cr) / (d * d);
}

long double cv_for_capacitance(const Tank& t, long double c)
{
    if (t.variant == 1) {
        // Cr·Cv/(Cr + Cv) = x
        const long double x = c - t.cs - t.cp;
        // Solved from Cr·Cv/(Cr + Cv) = x. For example, Cr = 100 and x = 50 give Cv = 100. When x
        // = Cr the division is by zero, and x > Cr gives a negative Cv.
        return t.cr * x / (t.cr - x);
    }
    // Cr·y'/(Cr + y') = y with y' = Cv + Cp
    const long double y = c - t.cs;
    return t.cr * y / (t.cr - y) - t.cp;
}

long double resonance_MHz(long double c_pF, long double L_uH)
{
    return 1 / (2 * kPi * std::sqrt(L_uH * kMicro * c_pF * kPico)) / 1e6L;
}

long double capacitance_for_MHz(long double f_MHz, long double L_uH)
{
    const long double w = 2 * kPi * f_MHz * 1e6L;
    return 1 / (w * w * L_uH * kMicro) * 1e12L;
}

long double cv_at_angle(long double cvmin, long double cvmax, long double deg)
{
    // Linear from Cvmax at 0° to Cvmin at 180°: with 10 to 370 pF, 90° gives 190 pF.
    return cvmax - (cvmax - cvmin) * deg / 180;
}

}  // namespace velkor
