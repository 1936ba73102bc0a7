// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as number texts and as doubles: the parser must take any
// text without a crash and give back only numbers that print and read back
// to themselves; the formatters must take any double and write only the
// characters of a field's text, at the promised precision.
// A crash, a sanitizer report or a broken invariant (trap) is a finding.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/fields/number_text.h"

namespace {

using namespace velkor;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool non_finite_text(const std::string& t) { return t == "NaN" || t == "\u221E" || t == "-\u221E"; }

bool only(const std::string& t, std::string_view alphabet) {
    return t.find_first_not_of(alphabet) == std::string::npos;
}

std::size_t decimals_of(const std::string& t) {
    const std::size_t dot = t.find('.');
    return dot == std::string::npos ? 0 : t.size() - dot - 1;
}

// A '-' only before a number that is not zero: -0.04 shows as 0.0.
bool no_negative_zero(const std::string& t) {
    return t.empty() || t[0] != '-' || t.find_first_of("123456789") != std::string::npos;
}

// The printed number lies within half a unit of its last decimal of v
// (plus the rounding of reading the text back into a double).
bool within_half_unit(double v, const std::string& t, int decimals) {
    std::string plain;
    for (char c : t)
        if (c != ',') plain += c;
    const auto back = parse_number(plain);
    if (!back) return false;
    const long double half = 0.5L * std::pow(10.0L, -decimals);
    const long double err = std::fabs(static_cast<long double>(*back) - static_cast<long double>(v));
    return err <= half * (1 + 1e-12L) + std::fabs(static_cast<long double>(v)) * 0x1p-52L;
}

void check_parse(std::string_view text) {
    const auto v = parse_number(text);
    if (!v) return;
    check(!std::isnan(*v));
    if (!std::isfinite(*v)) return;  // an overflowing text; no text of ours spells infinity
    const auto again = parse_number(format_roundtrip(*v));
    check(again && std::bit_cast<std::uint64_t>(*again) == std::bit_cast<std::uint64_t>(*v));
}

void check_formats(double v, int decimals) {
    const std::string fixed = format_fixed_even(v, decimals);
    const std::string pattern = format_pattern(v, decimals);
    const std::string shortest = format_shortest15(v);
    if (!std::isfinite(v)) {
        check(non_finite_text(fixed) && non_finite_text(pattern) && non_finite_text(shortest));
        return;
    }
    check(only(fixed, "0123456789-.") && decimals_of(fixed) == static_cast<std::size_t>(decimals));
    check(within_half_unit(v, fixed, decimals));
    if (decimals <= 4) check(no_negative_zero(fixed));  // the field's own decimals

    check(only(pattern, "0123456789-.,") && decimals_of(pattern) == static_cast<std::size_t>(decimals));
    check(within_half_unit(v, pattern, decimals));
    check(no_negative_zero(pattern));
    // Groups of three digits before the point, the first of one to three.
    const std::size_t start = pattern[0] == '-' ? 1 : 0;
    const std::size_t end = decimals > 0 ? pattern.find('.') : pattern.size();
    for (std::size_t i = end, digits = 0; i-- > start;) {
        if (pattern[i] == ',') {
            check(digits == 3 && i > start);
            digits = 0;
        } else {
            check(++digits <= 3);
        }
    }

    // The %.15g form: digits, sign, point, and an exponent for very large or small numbers.
    check(only(shortest, "0123456789-.e+"));
    const auto back = parse_number(shortest);
    check(back.has_value());
    // Subnormals may read back as 0: the parser flushes what from_chars calls out of range.
    // Near the largest double, 15 digits round up past it (1.79769313486232e+308).
    if (std::isinf(*back))
        check(std::fabs(v) > 1.79769313486231e308);
    else
        check(std::fabs(*back - v) <= std::fabs(v) * 1e-14 || std::fabs(v) < 0x1p-1022);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // The same bytes as doubles, each with a number of decimals.
    for (std::size_t at = 0; at + 9 <= size && at < 9 * 64; at += 9) {
        double v;
        std::memcpy(&v, data + at, sizeof v);
        check_formats(v, data[at + 8] % 12);
    }
    return 0;
}
