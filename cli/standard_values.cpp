// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/fields/number_text.h"
#include "cli/json_text.h"
#include "cli/stray.h"
#include "cli/variant.h"

namespace velkor::cli {
namespace {

// The band fields keep three decimals and fmin/fmax two, so every edge is a
// whole number of kHz and the deviations can be exact integers.
long long khz(double mhz) { return std::llround(mhz * 1000.0); }

// An empty string means the value can be used, and the message quotes the field's shown text.
// Finiteness is tested first, so -∞ is "ungültig" and NaN, for which v < 0 is false, is still
// caught.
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
    // Returns at most two values, so a variant gets at most four pairs. 100 lying between 82 and
    // 120 gives {82, 120}. A standard 100 gives below == above == 100 and so only {100}. A value
    // beyond the table's end gives one side only.
    std::vector<double> v;
    if (n.below) v.push_back(*n.below);
    if (n.above && !(n.below && *n.below == *n.above)) v.push_back(*n.above);
    return v;
}

// The ordering for stable_sort. Pairs with a finite band come first, then those that cover. Among
// covering pairs the smaller excess wins; among the rest the smaller worst deviation wins, then
// the smaller sum of both deviations. For 3.50–3.80 MHz wanted, 3.480–3.820 (−20/+20 kHz, excess
// 40) ranks before 3.510–3.900 (+10/+100, worst 100).
bool better(const StandardPair& a, const StandardPair& b)
{
    if (a.finite != b.finite) return a.finite;
    if (a.covered != b.covered) return a.covered;
    if (a.covered) return a.excess_khz < b.excess_khz;
    if (a.worst_khz != b.worst_khz) return a.worst_khz < b.worst_khz;
    return std::llabs(a.d_low_khz) + std::llabs(a.d_high_khz) < std::llabs(b.d_low_khz) + std::llabs(b.d_high_khz);
}

StandardPair try_pair(VelkorFormModel& m, const VariantFields<VelkorFormModel>& f, double cr, double cp, double want_low,
                      double want_high, double cs)
{
    // Typed in and the check button pressed, as a builder would do it.
    f.chosen_cr.SetValue(cr);
    // Writes into m and runs the check on it, so this variant's chosen fields keep the last pair
    // tried, not the values they held before.
    f.chosen_cp.SetValue(cp);
    if (cs == 0)
        m.CrCpBerechnenClick();
    else
        check_with_stray(m, cs);

    StandardPair p;
    p.cr = cr;
    p.cp = cp;
    // With Cvmin above Cvmax the "Min" field holds the higher frequency.
    p.f_low = std::min(f.band_low.Value(), f.band_high.Value());
    p.f_high = std::max(f.band_low.Value(), f.band_high.Value());
    // With a non-finite edge the kHz members are not set, and the pair is ranked by finite alone.
    p.finite = std::isfinite(p.f_low) && std::isfinite(p.f_high);
    if (!p.finite) return p;
    // Each edge is rounded to whole kHz before subtracting, so 3.482 reached against 3.50 wanted
    // gives 3482 − 3500 = −18 exactly.
    p.d_low_khz = khz(p.f_low) - khz(want_low);
    p.d_high_khz = khz(p.f_high) - khz(want_high);
    // Equality in whole kHz counts as covering: d_low 0 and d_high 0 give covered with excess 0.
    p.covered = p.d_low_khz <= 0 && p.d_high_khz >= 0;
    // The surplus at both ends together: d_low −18 and d_high +25 give 43 kHz.
    if (p.covered) p.excess_khz = p.d_high_khz - p.d_low_khz;
    // The larger deviation, in either direction. better() uses it only for pairs that do not
    // cover.
    p.worst_khz = std::max(std::llabs(p.d_low_khz), std::llabs(p.d_high_khz));
    return p;
}

// Column padding counts characters, not bytes: "Δ" and "ü" are two bytes.
std::size_t width(std::string_view s)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is, code points.
    // "Δfmin/kHz" is ten bytes but nine characters.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string right(std::string_view s, std::size_t w)
{
    // Pads on the left only. A text longer than w is kept whole and pushes the following columns
    // to the right.
    const std::size_t n = width(s);
    return std::string(n < w ? w - n : 0, ' ') + std::string(s);
}

// Only positives get a sign added: 0 gives "0", and −18 already reads "-18" from to_string.
std::string signed_khz(long long v) { return (v > 0 ? "+" : "") + std::to_string(v); }

std::string pf(double v) { return format_shortest15(v); }

std::string neighbours_text(const Neighbours& n)
{
    // below == above marks a value that is itself standard, the same case choices() keeps once.
    if (n.below && n.above && *n.below == *n.above) return pf(*n.below) + " pF (selbst ein Normwert)";
    std::string s = n.below ? pf(*n.below) + " pF" : std::string("kein kleinerer");
    s += " / ";
    s += n.above ? pf(*n.above) + " pF" : std::string("kein größerer");
    return s;
}

Json neighbours_json(const Neighbours& n)
{
    // A missing neighbour becomes JSON null, not 0.
    return Json{{"darunter", n.below ? json_number(*n.below) : Json()},
                {"darueber", n.above ? json_number(*n.above) : Json()}};
}

// Three decimals, as the band fields keep them. pf1 gives the single decimal used for pF and
// degrees in the tables.
std::string mhz(double v) { return format_fixed_even(v, 3); }
std::string pf1(double v) { return format_fixed_even(v, 1); }

std::string parts_text(const Recommendation& rec)
{
    // recommend_parts fills cr_parts with one or two values, so [0] always exists and [1] is read
    // only when the size is 2.
    std::string s = "Cr = " + pf(rec.cr_parts[0]) + " pF";
    if (rec.cr_parts.size() == 2)
        s += " parallel zu " + pf(rec.cr_parts[1]) + " pF (zusammen " + pf(rec.cr) + " pF)";
    s += ", Cp = ";
    if (rec.cp_fixed) s += pf(*rec.cp_fixed) + " pF parallel zu einem ";
    s += "Trimmer " + pf(rec.trimmer.min) + "–" + pf(rec.trimmer.max) + " pF";
    return s;
}

// A choice that serves but leaves the band less than half the dial is no
// band spread; said in words rather than left to the figures. Two
// sentences, printed on two lines.
std::optional<std::array<std::string, 2>> warning(const Recommendation& rec)
{
    // Written as !(> 90) so that a NaN angle gives no warning. With 110° unused the first sentence
    // says "nutzt nur 70.0°".
    if (!(rec.unused_deg > 90)) return std::nullopt;
    return std::array<std::string, 2>{
        "Achtung: der gewünschte Bereich nutzt nur " + pf1(180 - rec.unused_deg) + "° des Drehwinkels.",
        "Mit ±" + std::to_string(rec.tolerance_percent) +
            " % Toleranz geht es hier nicht besser: eine engere Reihe wählen oder die Teile ausmessen."};
}

void recommendation_text(std::string& out, const Recommendation& rec)
{
    const std::string tol = std::to_string(rec.tolerance_percent);
    out += "  Empfehlung (Toleranz ±" + tol + " %): " + parts_text(rec) + '\n';
    // Widths are in characters. The label column gets kW[0] + 2 because rows are indented four
    // spaces and the head only two, so both reach the Cr column at character 24.
    constexpr std::size_t kW[] = {22, 8, 8, 12, 10, 10};
    const char* head[] = {"", "Cr/pF", "Cp/pF", "Trimmer/pF", "fmin/MHz", "fmax/MHz"};
    out += "  ";
    for (std::size_t i = 0; i < 6; ++i) out += right(head[i], kW[i]);
    out += '\n';
    auto row = [&](const char* label, const ReachedBand& b, const std::string& note) {
        std::string line = "    " + std::string(label);
        // Pads the label to 24 characters. A longer label is not cut and shifts that row's numbers
        // to the right.
        line += std::string(kW[0] + 2 > width(line) ? kW[0] + 2 - width(line) : 0, ' ');
        // Without a fixed Cp the column shows "–" rather than the 0.0 that ReachedBand holds for
        // none.
        line += right(pf1(b.cr), kW[1]) + right(rec.cp_fixed ? pf1(b.cp_fixed) : "–", kW[2]) +
                right(pf1(b.trimmer), kW[3]) + right(mhz(b.f_low), kW[4]) + right(mhz(b.f_high), kW[5]);
        out += line + (note.empty() ? "" : "  " + note) + '\n';
    };
    row("Trimmer am Minimum", rec.trimmer_ends[0], "");
    row("Trimmer in der Mitte", rec.trimmer_ends[1], "");
    row("Trimmer am Maximum", rec.trimmer_ends[2], "");
    row("abgeglichen", rec.tuned, "passend " + pf1(rec.trim_from) + " bis " + pf1(rec.trim_to) + " pF");
    // Labels follow recommend_parts' loop, with the Cr sign outer and the Cp sign inner. Without a
    // fixed Cp only the Cp− corners remain, so index k maps onto Cr− and Cr+ in kCornerCrOnly.
    static const char* const kCorner[] = {"Ecke Cr−, Cp−", "Ecke Cr−, Cp+", "Ecke Cr+, Cp−", "Ecke Cr+, Cp+"};
    static const char* const kCornerCrOnly[] = {"Ecke Cr−", "Ecke Cr+"};
    for (std::size_t k = 0; k < rec.corners.size(); ++k) {
        const ToleranceCorner& c = rec.corners[k];
        row(rec.cp_fixed ? kCorner[k] : kCornerCrOnly[k], c.tuned,
            "passend " + pf1(c.trim_from) + " bis " + pf1(c.trim_to) + " pF");
    }
    out += std::string("    Ecken: Cr") + (rec.cp_fixed ? " und der feste Cp" : "") + " je " + tol +
           " % darunter (−) oder darüber (+), der Trimmer dort abgeglichen\n"
           "    (Mitte der passenden Stellungen). Abgeglichen mit Nennwerten liegt der gewünschte Bereich\n"
           "    zwischen " + pf1(rec.angle_fmin) + "° und " + pf1(rec.angle_fmax) + "°; " + pf1(rec.unused_deg) +
           "° des Drehwinkels bleiben ungenutzt.\n";
    if (const auto w = warning(rec)) out += "    " + (*w)[0] + "\n    " + (*w)[1] + '\n';
}

// Cr and the fixed Cp are left out because the enclosing object already gives them.
Json band_json(const ReachedBand& b)
{
    return Json{{"trimmer_pf", json_number(b.trimmer)},
                {"fmin_mhz", json_number(b.f_low)},
                {"fmax_mhz", json_number(b.f_high)}};
}

Json recommendation_json(const Recommendation& rec)
{
    Json parts = Json::array();
    for (double v : rec.cr_parts) parts.push_back(json_number(v));
    Json tuned = band_json(rec.tuned);
    tuned["passend_von_pf"] = json_number(rec.trim_from);
    tuned["passend_bis_pf"] = json_number(rec.trim_to);
    tuned["winkel_fmin_grad"] = json_number(rec.angle_fmin);
    tuned["winkel_fmax_grad"] = json_number(rec.angle_fmax);
    tuned["ungenutzt_grad"] = json_number(rec.unused_deg);
    Json ends = Json::array();
    for (const ReachedBand& b : rec.trimmer_ends) ends.push_back(band_json(b));
    Json corners = Json::array();
    for (const ToleranceCorner& c : rec.corners)
        corners.push_back(Json{{"cr_pf", json_number(c.tuned.cr)},
                               {"cp_fest_pf", json_number(c.tuned.cp_fixed)},
                               {"passend_von_pf", json_number(c.trim_from)},
                               {"passend_bis_pf", json_number(c.trim_to)},
                               {"trimmer_pf", json_number(c.tuned.trimmer)},
                               {"fmin_mhz", json_number(c.tuned.f_low)},
                               {"fmax_mhz", json_number(c.tuned.f_high)}});
    // warning() is evaluated up to three times for one key. Its two sentences are joined with a
    // space, or the key is null when there is no warning.
    return Json{{"cr_pf", json_number(rec.cr)},
                {"cr_teile_pf", std::move(parts)},
                {"cp_fest_pf", rec.cp_fixed ? json_number(*rec.cp_fixed) : Json()},
                {"trimmer_pf", Json{{"min", json_number(rec.trimmer.min)}, {"max", json_number(rec.trimmer.max)}}},
                {"toleranz_prozent", rec.tolerance_percent},
                {"abgleich", std::move(tuned)},
                {"trimmer_stellungen", std::move(ends)},
                {"toleranzecken", std::move(corners)},
                {"warnung", warning(rec) ? Json((*warning(rec))[0] + ' ' + (*warning(rec))[1]) : Json()}};
}

}  // namespace

// The rule as shown to the user. It restates recommend_parts' search, its ranking and each series'
// tolerance, so a change there needs this text changed too.
const char* const kRecommendationRule =
    "Empfehlung: Cr ist ein Normwert der Reihe (zwei parallel nur, wenn kein einzelner passt), Cp ein\n"
    "Normwert parallel zu einem Trimmer aus der Tabelle 2–6, 2–10, 4–20, 5–30, 6–45 (Folie, Keramik),\n"
    "10–100, 25–150, 50–300 pF (Quetschtrimmer). Eine Wahl passt, wenn sich mit Nennwerten und in jeder\n"
    "Toleranzecke (Cr und fester Cp je ±20 % bei E6, ±10 % bei E12, ±5 % bei E24; Drehko, Trimmerenden\n"
    "und Streukapazität nach Nennwert) der Trimmer so stellen lässt, dass der Drehko den ganzen\n"
    "gewünschten Bereich überstreicht: erreichtes fmin ≤ gewünschtes fmin und erreichtes fmax ≥\n"
    "gewünschtes fmax. Von den passenden gewinnt die mit dem kleinsten ungenutzten Drehwinkel (Nennwerte,\n"
    "Trimmer in der Mitte der passenden Stellungen, auf 0.1° gerundet), dann der kleinste Trimmer, dann\n"
    "die, bei der der Trimmer dabei am nächsten an seiner Mitte steht, dann die mit weniger Teilen.\n"
    "Cr wird vom halben berechneten Wert an aufwärts gesucht.";

StandardValueReport standard_values(VelkorFormModel& m, ESeries series, double cs)
{
    StandardValueReport r;
    r.series = series;
    r.cs = cs;
    // The wanted band is the lower and the higher of fmin and fmax, so swapped inputs still give
    // want_low <= want_high.
    r.want_low = std::min(m.fminFloatSpinEdit.Value(), m.fmaxFloatSpinEdit.Value());
    r.want_high = std::max(m.fminFloatSpinEdit.Value(), m.fmaxFloatSpinEdit.Value());

    for (int variant = 1; variant <= 2; ++variant) {
        StandardVariant& v = r.variants[static_cast<std::size_t>(variant - 1)];
        const auto f = variant_fields(m, variant);
        v.variant = variant;
        v.cr = f.cr.Value();
        v.cp = f.cp.Value();
        // Cr is checked first and only one problem is kept. A skipped variant gets no
        // recommendation, no neighbours and no pairs.
        v.problem = problem_of("Cr", f.cr);
        if (v.problem.empty()) v.problem = problem_of("Cp", f.cp);
        if (!v.problem.empty()) continue;
        // The search is handed this variant's computed Cr, and its first candidate is half that
        // value.
        v.recommendation = recommend_parts({variant, series, m.LFloatSpinEdit.Value(),
                                            m.vorhandenerDrehkoMinFloatSpinEdit.Value(),
                                            m.vorhandenerDrehkoMaxFloatSpinEdit.Value(), cs, r.want_low, r.want_high,
                                            v.cr});
        v.cr_near = eseries_neighbours(series, v.cr);
        v.cp_near = eseries_neighbours(series, v.cp);
        // Each neighbour of Cr is tried with each neighbour of Cp, below before above, and each
        // pair goes through the window's check.
        for (double cr : choices(v.cr_near))
            for (double cp : choices(v.cp_near))
                v.pairs.push_back(try_pair(m, f, cr, cp, r.want_low, r.want_high, cs));
        // stable_sort keeps the tried order among pairs that better() cannot tell apart.
        std::stable_sort(v.pairs.begin(), v.pairs.end(), better);
    }
    return r;
}

std::string standard_values_text(const StandardValueReport& r)
{
    std::string out = "Normwerte " + std::string(eseries_name(r.series)) + ", gewünschter Bereich " +
                      format_fixed_even(r.want_low, 2) + " MHz bis " + format_fixed_even(r.want_high, 2) + " MHz\n";
    // The Cs line is printed only when a stray capacitance was used.
    if (r.cs != 0)
        out += "Streukapazität Cs = " + pf1(r.cs) + " pF parallel zum ganzen Kreis, in jedem Bereich enthalten\n";
    out += "Δ = erreicht − gewünscht; beste Kombination zuerst (Bereich überdeckt und kleinster Überschuss,\n"
           "sonst kleinste größte Abweichung)\n";
    // Column widths in characters, as counted by width(): number, Cr, Cp, both frequencies and
    // both deviations.
    constexpr std::size_t kW[] = {4, 9, 9, 10, 10, 11, 11};
    for (const StandardVariant& v : r.variants) {
        out += '\n' + std::to_string(v.variant) + ". Variante: berechnet Cr = " + format_fixed_even(v.cr, 1) +
               " pF, Cp = " + format_fixed_even(v.cp, 1) + " pF\n";
        if (!v.problem.empty()) {
            out += "  übersprungen: " + v.problem + '\n';
            continue;
        }
        // The recommendation comes before the neighbour table. When none serves, a line says so
        // and gives the series tolerance.
        if (v.recommendation)
            recommendation_text(out, *v.recommendation);
        else
            out += "  Empfehlung: keine – kein Cr aus der Reihe mit Cp und Trimmer aus der Tabelle überstreicht den\n"
                   "  Bereich in allen Toleranzecken (±" +
                   std::to_string(eseries_tolerance_percent(r.series)) + " %)\n";
        out += "  Nächste Normwerte ohne Trimmer (Nennwerte; die Toleranz ±" +
               std::to_string(eseries_tolerance_percent(r.series)) + " % ist hier nicht berücksichtigt):\n";
        out += "  Normwerte Cr: " + neighbours_text(v.cr_near) + '\n';
        out += "  Normwerte Cp: " + neighbours_text(v.cp_near) + '\n';
        const char* head[] = {"Nr.", "Cr/pF", "Cp/pF", "fmin/MHz", "fmax/MHz", "Δfmin/kHz", "Δfmax/kHz"};
        out += "  ";
        for (std::size_t i = 0; i < 7; ++i) out += right(head[i], kW[i]);
        out += "  Bereich\n";
        // Rows are numbered from 1 in ranked order, so "1." is the pair better() puts first.
        for (std::size_t k = 0; k < v.pairs.size(); ++k) {
            const StandardPair& p = v.pairs[k];
            out += "  " + right(std::to_string(k + 1) + '.', kW[0]) + right(pf(p.cr), kW[1]) + right(pf(p.cp), kW[2]);
            // A pair without a finite band shows only its values and this note.
            if (!p.finite) {
                out += "  (kein Frequenzbereich berechenbar)\n";
                continue;
            }
            out += right(format_fixed_even(p.f_low, 3), kW[3]) + right(format_fixed_even(p.f_high, 3), kW[4]) +
                   right(signed_khz(p.d_low_khz), kW[5]) + right(signed_khz(p.d_high_khz), kW[6]);
            // Covering pairs report the excess and the others the worst deviation, the same
            // figures better() ranks them by.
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
            // Non-finite pairs get null frequencies and no deviation keys. ueberschuss_khz is null
            // for a pair that does not cover.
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
                                {"empfehlung", v.recommendation ? recommendation_json(*v.recommendation) : Json()},
                                {"normwerte_cr_pf", neighbours_json(v.cr_near)},
                                {"normwerte_cp_pf", neighbours_json(v.cp_near)},
                                {"kombinationen", std::move(pairs)}});
    }
    Json trimmers = Json::array();
    // Lists the trimmer table so that a reader of the JSON sees which trimmers the search tried.
    for (const Trimmer& t : trimmer_table()) trimmers.push_back(Json::array({json_number(t.min), json_number(t.max)}));
    Json j{{"reihe", eseries_name(r.series)},
           {"toleranz_prozent", eseries_tolerance_percent(r.series)},
           {"trimmer_pf", std::move(trimmers)},
           {"gewuenscht_mhz", Json{{"fmin", json_number(r.want_low)}, {"fmax", json_number(r.want_high)}}}};
    if (r.cs != 0) j["streukapazitaet_pf"] = json_number(r.cs);
    j["varianten"] = std::move(variants);
    return dump_json(j);
}

}  // namespace velkor::cli
