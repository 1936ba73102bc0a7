// SPDX-License-Identifier: GPL-3.0-or-later
// Locale-free number texts for the fields. '.' is always the decimal point
// and ',' the thousands separator, whatever LC_NUMERIC says: every function
// here goes through std::to_chars / std::from_chars, never printf/strtod.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// Fixed-point text with exactly `decimals` decimals, the double rounded to the
// nearest such number, an exact tie going to the even last digit.
//   0.25 -> "0.2" (a true tie), 0.35 -> "0.3" (stored as 0.34999...),
//   0.05 -> "0.1" (stored as 0.05000000000000000277...).
std::string format_fixed_even(double v, int decimals);

// Display pattern "#,0.0" / "#,0.00": `decimals` decimals, ',' between groups
// of three integer digits, rounded half away from zero on the double's exact
// value: 2.125 -> "2.13", but 2.675 (stored as 2.67499999...) -> "2.67".
// Non-finite values show as "NaN", "∞" and "-∞".
std::string format_pattern(double v, int decimals);

// Shortest form with at most 15 significant digits and no grouping, as
// "%.15g" would give it: 0.01 -> "0.01", 999999.9 -> "999999.9".
std::string format_shortest15(double v);

// Shortest text that reads back as the same double (for machine output).
std::string format_roundtrip(double v);

// The number a whole text spells: an optional sign, digits with at most one
// '.', and an optional exponent. No spaces, no grouping, no "inf"/"nan".
// Empty, "+", "-", "." and anything else that is not a number give nullopt.
std::optional<double> parse_number(std::string_view text);

}  // namespace velkor
