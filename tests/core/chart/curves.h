// SPDX-License-Identifier: GPL-3.0-or-later
// Tuning curves for the chart tests: the two curves of the default inputs
// (L 1 uH, Cvmin 5 pF, Cvmax 50 pF, Cr_R 15.4, Cp_R 118.4, Cr_P 218.4,
// Cp_P 272.5), 100 points each, y = 180 - 1.8 k. The points in between are
// computed here in long double; the first, middle and last points are the
// published figures, so the extent is exact to the last bit.
#pragma once

#include "core/chart/series.h"

#include <cmath>
#include <numbers>

namespace velkor::testing {

inline constexpr double kCsFirstX = 14.398917024493425;
inline constexpr double kCsMidX = 14.052530797661062;
inline constexpr double kCsLastX = 13.950842045855348;
inline constexpr double kCpFirstX = 14.396581330493868;
inline constexpr double kCpMidX = 14.156819137212464;
inline constexpr double kCpLastX = 13.951147278500297;
inline constexpr double kLastY = 1.7999999999999998;
inline constexpr double kBelowZeroY = -1.5265566588595902e-16;

inline double resonance_mhz(long double c_pf)
{
    const long double t = std::sqrt(1.0L * (c_pf * 1e-12L) * 1e-6L) * (std::numbers::pi_v<long double> * 2);
    return static_cast<double>(1 / t / 1e6L);
}

// Fills both series with `count` points (100, or 101 for the run whose
// last point lies just below 0 degrees).
inline void fill_worked_example(LineSeries& cs, LineSeries& cp, int count = 100)
{
    cs.Clear();
    cp.Clear();
    for (int k = 0; k < count; ++k) {
        const long double c = 5 + 0.45L * k;
        double y = static_cast<double>(180 - 1.8L * k);
        double x1 = resonance_mhz(118.4L + 15.4L * c / (15.4L + c));
        double x2 = resonance_mhz(218.4L * (c + 272.5L) / (218.4L + c + 272.5L));
        if (k == 0) {
            x1 = kCsFirstX;
            x2 = kCpFirstX;
            y = 180;
        } else if (k == 50) {
            x1 = kCsMidX;
            x2 = kCpMidX;
            y = 90;
        } else if (k == 99) {
            x1 = kCsLastX;
            x2 = kCpLastX;
            y = kLastY;
        } else if (k == 100) {
            y = kBelowZeroY;
        }
        cs.AddXY(x1, y);
        cp.AddXY(x2, y);
    }
}

}  // namespace velkor::testing
