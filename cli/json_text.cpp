// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_text.h"

#include <cmath>
#include <string_view>

#include "core/fields/number_text.h"

namespace velkor::cli {
namespace {

// nlohmann writes 50 as "50.0" and, with Grisu2, is not always shortest. So a
// finite number goes in as a marked string holding format_roundtrip's text,
// and the marks and quotes come off after dumping; the texts we write never
// hold a control character, so nothing else can match.
constexpr std::string_view kNumberMark = "\x1f";
constexpr std::string_view kDumpedMark = "\"\\u001f";

}  // namespace

const char* non_finite_name(double v)
{
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

Json json_number(double v)
{
    if (std::isfinite(v)) return std::string(kNumberMark) + format_roundtrip(v);
    return non_finite_name(v);
}

std::string dump_json(const Json& j)
{
    const std::string dumped = j.dump();
    std::string out;
    out.reserve(dumped.size() + 1);
    std::size_t pos = 0;
    for (std::size_t at; (at = dumped.find(kDumpedMark, pos)) != std::string::npos;) {
        const std::size_t begin = at + kDumpedMark.size();
        const std::size_t end = dumped.find('"', begin);
        out.append(dumped, pos, at - pos);
        out.append(dumped, begin, end - begin);
        pos = end + 1;
    }
    out.append(dumped, pos);
    out += '\n';
    return out;
}

}  // namespace velkor::cli
