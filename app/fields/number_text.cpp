// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fields/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velkor {
namespace {

// 10^d as an extended value; exact for every d we meet (a 64-bit significand
// holds 10^27 exactly).
long double pow10l_exact(int d)
{
    long double p = 1.0L;
    for (int i = 0; i < d; ++i) p *= 10.0L;
    return p;
}

// |v| x 10^d is exact in extended while the significand of v (53 bits) plus
// the odd part of 10^d (5^d) fits in 64 bits, that is for d <= 4; beyond that
// we fall back to the decimal expansion, which is exact for any d.
constexpr int kExactDecimals = 4;

std::string digits_of(std::uint64_t n)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

// Integer N written as a fixed-point number with `decimals` decimals.
std::string scaled_integer_text(bool negative, std::uint64_t n, int decimals)
{
    std::string s = digits_of(n);
    if (decimals > 0) {
        if (s.size() <= static_cast<std::size_t>(decimals))
            s.insert(0, static_cast<std::size_t>(decimals) + 1 - s.size(), '0');
        s.insert(s.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    if (negative) s.insert(0, 1, '-');
    return s;
}

std::string group_thousands(const std::string& fixed)
{
    std::size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    std::size_t dot = fixed.find('.');
    std::size_t int_end = dot == std::string::npos ? fixed.size() : dot;
    std::string out = fixed.substr(0, start);
    std::size_t n = int_end - start;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += fixed[start + i];
    }
    out += fixed.substr(int_end);
    return out;
}

std::string to_chars_fixed(double v, int decimals)
{
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return "?";
    return std::string(buf, r.ptr);
}

std::string non_finite_text(double v)
{
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-\u221E" : "\u221E";
}

}  // namespace

std::string format_fixed_even(double v, int decimals)
{
    if (!std::isfinite(v)) return non_finite_text(v);
    if (decimals < 0) decimals = 0;
    if (decimals <= kExactDecimals) {
        long double p = static_cast<long double>(v) * pow10l_exact(decimals);  // exact
        long double n = std::nearbyint(p);  // ties to even in the default rounding mode
        if (std::fabs(n) < 0x1p63L) {
            bool neg = std::signbit(n) && n != 0;
            auto mag = static_cast<std::uint64_t>(std::fabs(n));
            return scaled_integer_text(neg, mag, decimals);
        }
    }
    // to_chars rounds the exact binary value, ties to even.
    std::string s = to_chars_fixed(v, decimals);
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string format_pattern(double v, int decimals)
{
    if (!std::isfinite(v)) return non_finite_text(v);
    if (decimals < 0) decimals = 0;
    if (decimals <= kExactDecimals) {
        long double p = static_cast<long double>(v) * pow10l_exact(decimals);  // exact
        long double n = std::round(p);  // half away from zero
        if (std::fabs(n) < 0x1p63L) {
            bool neg = n < 0;
            auto mag = static_cast<std::uint64_t>(std::fabs(n));
            return group_thousands(scaled_integer_text(neg, mag, decimals));
        }
    }
    // Only integers are this large; no rounding is left to decide.
    std::string s = to_chars_fixed(v, decimals);
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return group_thousands(s);
}

std::string format_shortest15(double v)
{
    if (!std::isfinite(v)) return non_finite_text(v);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

std::string format_roundtrip(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::optional<double> parse_number(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and hex; a field spells none of them.
    if (text.empty() || !(text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) return std::nullopt;
    if (text[0] == '.' && (text.size() < 2 || text[1] < '0' || text[1] > '9')) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ptr != text.data() + text.size()) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched here; the text still spells a number.
        bool tiny = text.find_first_of("123456789") == std::string_view::npos ||
                    text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

}  // namespace velkor
