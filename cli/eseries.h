// SPDX-License-Identifier: GPL-3.0-or-later
// The E6, E12 and E24 series of standard capacitor values, in pF, and the
// nearest of them below and above a computed value.
//
// The table covers the decades 1 pF to 910000 pF: every value there has at
// most one decimal, so it passes the chosen-value fields (one decimal, up to
// 999999.9 pF) unchanged. Each value is the double that its decimal text
// spells, so 4.7 x 10 is 47 and not 46.99999...
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velkor::cli {

enum class ESeries { E6, E12, E24 };

// "E6", "E12", "E24" (a lower-case 'e' too); anything else gives nullopt.
std::optional<ESeries> parse_eseries(std::string_view name);
std::string_view eseries_name(ESeries s);

// The tolerance the series is made for, in percent either way: E6 20,
// E12 10, E24 5.
int eseries_tolerance_percent(ESeries s);

// The mantissas of one decade in tenths: E12 gives 10, 12, 15, ... 82.
std::span<const int> eseries_mantissas(ESeries s);

// All values of the series, ascending, from 1 pF to the last below 1 µF.
const std::vector<double>& eseries_values(ESeries s);

// The largest standard value <= v and the smallest >= v; a standard value
// itself is both. A side is empty beyond the ends of the table, and both are
// empty for NaN.
struct Neighbours {
    std::optional<double> below, above;
};
Neighbours eseries_neighbours(ESeries s, double v);

}  // namespace velkor::cli
