// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/eseries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/fields/number_text.h"

namespace velkor::cli {
namespace {

// Mantissas of one decade in tenths, ascending; build and the binary search in eseries_neighbours
// both rely on that order.
constexpr std::array<int, 6> kE6{10, 15, 22, 33, 47, 68};
constexpr std::array<int, 12> kE12{10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
constexpr std::array<int, 24> kE24{10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                   33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};

// 1 pF up to the 10^5 pF decade.
constexpr int kFirstDecade = 0;
constexpr int kLastDecade = 5;

std::vector<double> build(ESeries s)
{
    std::vector<double> values;
    // Decades outer and mantissas inner keep the table ascending, and decade d puts the mantissa
    // at exponent d - 1: E12 decade 0 gives 1 to 8.2 pF, and decade 5 ends at 820000 pF.
    for (int decade = kFirstDecade; decade <= kLastDecade; ++decade)
        for (int tenths : eseries_mantissas(s)) {
            // Multiplying 4.7 by 10 would round twice; "47e0" rounds once.
            const std::string text = std::to_string(tenths) + 'e' + std::to_string(decade - 1);
            values.push_back(*parse_number(text));
        }
    return values;
}

}  // namespace

std::optional<ESeries> parse_eseries(std::string_view name)
{
    // Only an exact "6", "12" or "24" after the letter is taken, so "E06" or "E24x" give nullopt.
    if (name.size() < 2 || (name[0] != 'E' && name[0] != 'e')) return std::nullopt;
    const std::string_view digits = name.substr(1);
    if (digits == "6") return ESeries::E6;
    if (digits == "12") return ESeries::E12;
    if (digits == "24") return ESeries::E24;
    return std::nullopt;
}

std::string_view eseries_name(ESeries s)
{
    switch (s) {
    case ESeries::E6: return "E6";
    case ESeries::E12: return "E12";
    case ESeries::E24: return "E24";
    }
    return "";
}

int eseries_tolerance_percent(ESeries s)
{
    switch (s) {
    case ESeries::E6: return 20;
    case ESeries::E12: return 10;
    case ESeries::E24: return 5;
    }
    return 0;
}

std::span<const int> eseries_mantissas(ESeries s)
{
    switch (s) {
    case ESeries::E6: return kE6;
    case ESeries::E12: return kE12;
    case ESeries::E24: return kE24;
    }
    return {};
}

const std::vector<double>& eseries_values(ESeries s)
{
    static const std::array<std::vector<double>, 3> tables{build(ESeries::E6), build(ESeries::E12),
                                                           build(ESeries::E24)};
    // Indexes by the enumerator's value, so the array must list the tables in the enum's order E6,
    // E12, E24; the function-local static builds all three once, on the first call.
    return tables[static_cast<std::size_t>(s)];
}

Neighbours eseries_neighbours(ESeries s, double v)
{
    Neighbours n;
    if (std::isnan(v)) return n;
    const auto& values = eseries_values(s);
    const auto above = std::lower_bound(values.begin(), values.end(), v);  // first >= v
    if (above != values.end()) n.above = *above;
    // The exact comparison can hit because each table value is the double its text spells. With
    // E12, v = 50 gives above 56 and below 47, v = 0.5 gives above 1 and no below, and v beyond
    // 820000 gives below 820000 and no above.
    if (above != values.end() && *above == v)
        n.below = v;
    else if (above != values.begin())
        n.below = *std::prev(above);
    return n;
}

}  // namespace velkor::cli
