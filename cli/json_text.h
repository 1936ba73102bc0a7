// SPDX-License-Identifier: GPL-3.0-or-later
// JSON numbers as the command line writes them: shortest round-trip text for
// a finite double, "NaN"/"Infinity"/"-Infinity" strings for the rest, so a
// script reads back the very double the window holds.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace velkor::cli {

using Json = nlohmann::ordered_json;  // keys stay in the order they were written

// A number for a Json value; only `dump_json` turns it into plain digits.
Json json_number(double v);

// The dumped text with the numbers from `json_number` unquoted, plus '\n'.
std::string dump_json(const Json& j);

// "NaN", "Infinity" or "-Infinity" for a value that is not finite.
const char* non_finite_name(double v);

}  // namespace velkor::cli
