// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the calculations is x87 80-bit extended: long double on
// x86-64 Linux, every operation rounded once to a 64-bit significand, ties to
// even. Values cross into doubles only where a field or a point takes them.
#pragma once

#include <limits>
#include <stdexcept>

namespace velkor {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the calculations need long double with a 64-bit significand (x87 extended)");

// The constants as the extended values nearest to the exact numbers.
inline constexpr long double kPi = 3.141592653589793238462643383279502884L;
inline constexpr long double kMicro = 1e-6L;
inline constexpr long double kPico = 1e-12L;

// Raised where a finite extended value is too large for a double: the one
// floating-point error the program does not mask.
class OverflowError : public std::runtime_error {
public:
    OverflowError() : std::runtime_error("Floating point overflow") {}
};

// Rounds to the nearest double; a finite value beyond the double range raises
// OverflowError instead of silently becoming infinite. NaN and the infinities
// pass through.
double to_double(long double x);

// Puts the x87 unit into the state every handler relies on: 64-bit precision
// control, round to nearest, invalid operation and division by zero masked
// (they give NaN and infinities). Overflow is detected by to_double().
void fix_floating_point_environment();

}  // namespace velkor
