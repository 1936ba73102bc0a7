// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/fields/number_text.h"
#include "cli/json_text.h"
#include "cli/variant.h"

namespace velkor::cli {
namespace {

// The band fields keep three decimals and fmin/fmax two, so every edge is a
// whole number of kHz and the deviations can be exact integers.
long long khz(double mhz) { return std::llround(mhz * 1000.0); }

std::string problem_of(const char* name, const DisplayField& f)
{
    const double v = f.Value();
    if (!std::isfinite(v)) return std::string(name) + " = " + f.text() + " pF ist ungültig";
    if (v < 0) return std::string(name) + " = " + f.text() + " pF ist negativ";
    return {};
}

// Below before above, duplicates (a value that is itself standard) once.
std::vector<double> choices(const Neighbours& n)
{
    std::vector<double> v;
    if (n.below) v.push_back(*n.below);
    if (n.above && !(n.below && *n.below == *n.above)) v.push_back(*n.above);
    return v;
}

bool better(const StandardPair& a, const StandardPair& b)
{
    if (a.finite != b.finite) return a.finite;
    if (a.covered != b.covered) return a.covered;
    if (a.covered) return a.excess_khz < b.excess_khz;
    if (a.worst_khz != b.worst_khz) return a.worst_khz < b.worst_khz;
    return std::llabs(a.d_low_khz) + std::llabs(a.d_high_khz) < std::llabs(b.d_low_khz) + std::llabs(b.d_high_khz);
}

StandardPair try_pair(VelkorFormModel& m, const VariantFields<VelkorFormModel>& f, double cr, double cp, double want_low,
                      double want_high)
{
    // Typed in and the check button pressed, as a builder would do it.
    f.chosen_cr.SetValue(cr);
    f.chosen_cp.SetValue(cp);
    m.CrCpBerechnenClick();

    StandardPair p;
    p.cr = cr;
    p.cp = cp;
    // With Cvmin above Cvmax the "Min" field holds the higher frequency.
    p.f_low = std::min(f.band_low.Value(), f.band_high.Value());
    p.f_high = std::max(f.band_low.Value(), f.band_high.Value());
    p.finite = std::isfinite(p.f_low) && std::isfinite(p.f_high);
    if (!p.finite) return p;
    p.d_low_khz = khz(p.f_low) - khz(want_low);
    p.d_high_khz = khz(p.f_high) - khz(want_high);
    p.covered = p.d_low_khz <= 0 && p.d_high_khz >= 0;
    if (p.covered) p.excess_khz = p.d_high_khz - p.d_low_khz;
    p.worst_khz = std::max(std::llabs(p.d_low_khz), std::llabs(p.d_high_khz));
    return p;
}

// Column padding counts characters, not bytes: "Δ" and "ü" are two bytes.
std::size_t width(std::string_view s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string right(std::string_view s, std::size_t w)
{
    const std::size_t n = width(s);
    return std::string(n < w ? w - n : 0, ' ') + std::string(s);
}

std::string signed_khz(long long v) { return (v > 0 ? "+" : "") + std::to_string(v); }

std::string pf(double v) { return format_shortest15(v); }

std::string neighbours_text(const Neighbours& n)
{
    if (n.below && n.above && *n.below == *n.above) return pf(*n.below) + " pF (selbst ein Normwert)";
    std::string s = n.below ? pf(*n.below) + " pF" : std::string("kein kleinerer");
    s += " / ";
    s += n.above ? pf(*n.above) + " pF" : std::string("kein größerer");
    return s;
}

Json neighbours_json(const Neighbours& n)
{
    return Json{{"darunter", n.below ? json_number(*n.below) : Json()},
                {"darueber", n.above ? json_number(*n.above) : Json()}};
}

}  // namespace

StandardValueReport standard_values(VelkorFormModel& m, ESeries series)
{
    StandardValueReport r;
    r.series = series;
    r.want_low = std::min(m.fminFloatSpinEdit.Value(), m.fmaxFloatSpinEdit.Value());
    r.want_high = std::max(m.fminFloatSpinEdit.Value(), m.fmaxFloatSpinEdit.Value());

    for (int variant = 1; variant <= 2; ++variant) {
        StandardVariant& v = r.variants[static_cast<std::size_t>(variant - 1)];
        const auto f = variant_fields(m, variant);
        v.variant = variant;
        v.cr = f.cr.Value();
        v.cp = f.cp.Value();
        v.problem = problem_of("Cr", f.cr);
        if (v.problem.empty()) v.problem = problem_of("Cp", f.cp);
        if (!v.problem.empty()) continue;
        v.cr_near = eseries_neighbours(series, v.cr);
        v.cp_near = eseries_neighbours(series, v.cp);
        for (double cr : choices(v.cr_near))
            for (double cp : choices(v.cp_near)) v.pairs.push_back(try_pair(m, f, cr, cp, r.want_low, r.want_high));
        std::stable_sort(v.pairs.begin(), v.pairs.end(), better);
    }
    return r;
}

std::string standard_values_text(const StandardValueReport& r)
{
    std::string out = "Normwerte " + std::string(eseries_name(r.series)) + ", gewünschter Bereich " +
                      format_fixed_even(r.want_low, 2) + " MHz bis " + format_fixed_even(r.want_high, 2) + " MHz\n";
    out += "Δ = erreicht − gewünscht; beste Kombination zuerst (Bereich überdeckt und kleinster Überschuss,\n"
           "sonst kleinste größte Abweichung)\n";
    constexpr std::size_t kW[] = {4, 9, 9, 10, 10, 11, 11};
    for (const StandardVariant& v : r.variants) {
        out += '\n' + std::to_string(v.variant) + ". Variante: berechnet Cr = " + format_fixed_even(v.cr, 1) +
               " pF, Cp = " + format_fixed_even(v.cp, 1) + " pF\n";
        if (!v.problem.empty()) {
            out += "  übersprungen: " + v.problem + '\n';
            continue;
        }
        out += "  Normwerte Cr: " + neighbours_text(v.cr_near) + '\n';
        out += "  Normwerte Cp: " + neighbours_text(v.cp_near) + '\n';
        const char* head[] = {"Nr.", "Cr/pF", "Cp/pF", "fmin/MHz", "fmax/MHz", "Δfmin/kHz", "Δfmax/kHz"};
        out += "  ";
        for (std::size_t i = 0; i < 7; ++i) out += right(head[i], kW[i]);
        out += "  Bereich\n";
        for (std::size_t k = 0; k < v.pairs.size(); ++k) {
            const StandardPair& p = v.pairs[k];
            out += "  " + right(std::to_string(k + 1) + '.', kW[0]) + right(pf(p.cr), kW[1]) + right(pf(p.cp), kW[2]);
            if (!p.finite) {
                out += "  (kein Frequenzbereich berechenbar)\n";
                continue;
            }
            out += right(format_fixed_even(p.f_low, 3), kW[3]) + right(format_fixed_even(p.f_high, 3), kW[4]) +
                   right(signed_khz(p.d_low_khz), kW[5]) + right(signed_khz(p.d_high_khz), kW[6]);
            out += p.covered ? "  überdeckt, Überschuss " + std::to_string(p.excess_khz) + " kHz\n"
                             : "  nicht überdeckt, größte Abweichung " + std::to_string(p.worst_khz) + " kHz\n";
        }
    }
    return out;
}

std::string standard_values_json(const StandardValueReport& r)
{
    Json variants = Json::array();
    for (const StandardVariant& v : r.variants) {
        Json pairs = Json::array();
        for (const StandardPair& p : v.pairs) {
            Json j{{"cr_pf", json_number(p.cr)}, {"cp_pf", json_number(p.cp)}};
            if (p.finite) {
                j["fmin_mhz"] = json_number(p.f_low);
                j["fmax_mhz"] = json_number(p.f_high);
                j["dfmin_khz"] = p.d_low_khz;
                j["dfmax_khz"] = p.d_high_khz;
                j["ueberdeckt"] = p.covered;
                j["ueberschuss_khz"] = p.covered ? Json(p.excess_khz) : Json();
                j["max_abweichung_khz"] = p.worst_khz;
            } else {
                j["fmin_mhz"] = nullptr;
                j["fmax_mhz"] = nullptr;
            }
            pairs.push_back(std::move(j));
        }
        variants.push_back(Json{{"variante", v.variant},
                                {"cr_pf", json_number(v.cr)},
                                {"cp_pf", json_number(v.cp)},
                                {"uebersprungen", v.problem.empty() ? Json() : Json(v.problem)},
                                {"normwerte_cr_pf", neighbours_json(v.cr_near)},
                                {"normwerte_cp_pf", neighbours_json(v.cp_near)},
                                {"kombinationen", std::move(pairs)}});
    }
    const Json j{{"reihe", eseries_name(r.series)},
                 {"gewuenscht_mhz", Json{{"fmin", json_number(r.want_low)}, {"fmax", json_number(r.want_high)}}},
                 {"varianten", std::move(variants)}};
    return dump_json(j);
}

}  // namespace velkor::cli
