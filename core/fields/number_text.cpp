// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fields/number_text.h"

#include <algorithm>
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

// True when v lies exactly halfway between two numbers of `decimals`
// decimals: its exact decimal expansion (a double's ends after at most 1074
// digits) has one more digit, and that digit is a 5.
bool is_tie(double v, int decimals)
{
    char buf[1500];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1074);
    if (r.ec != std::errc{}) return false;
    std::string_view exact(buf, static_cast<std::size_t>(r.ptr - buf));
    exact = exact.substr(0, exact.find_last_not_of('0') + 1);
    const std::size_t dot = exact.find('.');
    return dot != std::string_view::npos && exact.size() - dot - 1 == static_cast<std::size_t>(decimals) + 1 &&
           exact.back() == '5';
}

// Adds one unit in the last place to the magnitude of a fixed-point text.
std::string away_from_zero(std::string s)
{
    std::size_t i = s.size();
    while (i > 0) {
        char& c = s[--i];
        if (c == '.') continue;
        if (c == '-') break;
        if (c != '9') {
            ++c;
            return s;
        }
        c = '0';
    }
    s.insert((!s.empty() && s[0] == '-') ? 1 : 0, 1, '1');
    return s;
}

enum class Ties { ToEven, AwayFromZero };

// v with `decimals` decimals, rounded on the exact double.
std::string fixed_text(double v, int decimals, Ties ties)
{
    if (decimals < 0) decimals = 0;
    if (decimals <= kExactDecimals) {
        long double p = static_cast<long double>(v) * pow10l_exact(decimals);  // exact
        // nearbyint: ties to even in the default rounding mode.
        long double n = ties == Ties::ToEven ? std::nearbyint(p) : std::round(p);
        if (std::fabs(n) < 0x1p63L) {
            bool neg = std::signbit(n) && n != 0;
            auto mag = static_cast<std::uint64_t>(std::fabs(n));
            return scaled_integer_text(neg, mag, decimals);
        }
    }
    // to_chars rounds the exact binary value, ties to even.
    std::string s = to_chars_fixed(v, decimals);
    if (ties == Ties::AwayFromZero && is_tie(v, decimals)) {
        // Away from zero: the exact value without its final 5, plus one unit
        // in the last place.
        std::string cut = to_chars_fixed(v, decimals + 1);
        if (cut.size() > 2) {
            cut.pop_back();
            if (cut.back() == '.') cut.pop_back();
            s = away_from_zero(cut);
        }
    }
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// The power of ten of the first significant digit of a number text that
// from_chars has accepted (digits, at most one '.', an optional exponent);
// below zero for a magnitude under 1, -inf-like for zero.
long long decimal_exponent(std::string_view text)
{
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view x = text.substr(e + 1);
        bool negative = !x.empty() && x[0] == '-';
        if (!x.empty() && (x[0] == '-' || x[0] == '+')) x.remove_prefix(1);
        // Saturate: a longer exponent decides nothing more.
        for (char c : x) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return std::numeric_limits<long long>::min();
    const long long place = first < dot ? static_cast<long long>(dot - first) - 1 : -static_cast<long long>(first - dot);
    return place + exponent;
}

}  // namespace

std::string format_fixed_even(double v, int decimals)
{
    if (!std::isfinite(v)) return non_finite_text(v);
    return fixed_text(v, decimals, Ties::ToEven);
}

std::string format_pattern(double v, int decimals)
{
    if (!std::isfinite(v)) return non_finite_text(v);
    return group_thousands(fixed_text(v, decimals, Ties::AwayFromZero));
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
        v = decimal_exponent(text) < 0 ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

}  // namespace velkor
