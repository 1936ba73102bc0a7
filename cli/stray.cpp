// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stray.h"

#include <cmath>

#include "cli/variant.h"
#include "core/fields/number_text.h"

namespace velkor::cli {
namespace {

StrayNetwork network_of(const VelkorFormModel& m, double cs)
{
    return stray_network(m.errechneteKapazitaetMinJLabeledFloatEdit.Value(),
                         m.errechneteKapazitaetMaxJLabeledFloatEdit.Value(), cs);
}

// To 0.1 pF, as the window shows capacitances; a stray capacitance has no
// upper limit, and from 10^15 pF on the digits would only fill the line.
std::string pf(double v)
{
    return (std::abs(v) < 1e15 ? format_fixed_even(v, 1) : format_shortest15(v)) + " pF";
}

// NaN and both infinities fail isfinite, and negatives fail the comparison, while -0.0 passes
// because it compares equal to 0.
bool usable(double v) { return std::isfinite(v) && v >= 0; }

// "Cp = -1.6 pF": the first of Cr, Cp that fails.
std::string failing_value(const VelkorFormModel& m, int variant)
{
    const auto f = variant_fields(m, variant);
    // Names Cr when Cr fails, otherwise Cp, so when both fail only Cr is reported; when neither
    // fails the text still shows Cp.
    const DisplayField& bad = usable(f.cr.Value()) ? f.cp : f.cr;
    return std::string(&bad == &f.cr ? "Cr" : "Cp") + " = " + bad.text() + " pF";
}

}  // namespace

double stray_as_used(double given)
{
    // A display field with one decimal does the rounding, so Cs lands on the same 0.1 pF grid as
    // the shown needed capacitances.
    const DisplayField shown(DisplayField::Settings{1, "#,0.0", 0});
    return shown.Round(given);
}

StrayNetwork design_with_stray(VelkorFormModel& m, double cs)
{
    auto c = m.controls();
    return design_calculation_with_stray(c, m.design, cs);
}

void check_with_stray(VelkorFormModel& m, double cs)
{
    auto c = m.controls();
    check_calculation_with_stray(c, cs);
}

bool variant_solved(const VelkorFormModel& m, int variant)
{
    const auto f = variant_fields(m, variant);
    return usable(f.cr.Value()) && usable(f.cp.Value());
}

void refuse_stray_without_solution(const VelkorFormModel& m, double cs, const VelkorFormModel& without)
{
    const double cmin = m.errechneteKapazitaetMinJLabeledFloatEdit.Value();
    // The negated comparison also refuses a NaN Cmin; for example Cs = 120 pF against Cmin = 112.2
    // pF is refused before any variant is looked at.
    if (!(cs < cmin))
        throw StrayRefused("--streu: Cs = " + pf(cs) + " ist nicht kleiner als die bei fmax nötige Kapazität Cmin = " +
                           pf(cmin) + "; kein Cr und Cp kann das ausgleichen");
    // One variant with usable Cr and Cp is enough to accept Cs.
    if (variant_solved(m, 1) || variant_solved(m, 2)) return;
    // When neither variant is solved without Cs either, Cs is not blamed and nothing is thrown.
    if (!variant_solved(without, 1) && !variant_solved(without, 2)) return;  // not the stray's doing
    throw StrayRefused("--streu: mit Cs = " + pf(cs) + " bleibt keiner Variante ein Cr und Cp ≥ 0 (1. Variante: " +
                       failing_value(m, 1) + ", 2. Variante: " + failing_value(m, 2) +
                       "); ohne Streukapazität ginge es");
}

std::string stray_input_line(double cs)
{
    // With Cs = 0 the report gains no line, so the text matches the window's.
    if (cs == 0) return {};
    return "  Streukapazität: Cs = " + pf(cs) + " (Spule und Verdrahtung, parallel zum ganzen Kreis)\n";
}

std::string stray_network_line(const VelkorFormModel& m, double cs)
{
    if (cs == 0) return {};
    const StrayNetwork net = network_of(m, cs);
    return "  davon für Drehko, Cr und Cp (ohne Cs): " + pf(net.min) + " (bei fmax) bis " + pf(net.max) +
           " (bei fmin)\n";
}

Json stray_json(const VelkorFormModel& m, double cs)
{
    // Unlike the text lines, this object is built for Cs = 0 too.
    const StrayNetwork net = network_of(m, cs);
    return Json{{"cs_pf", json_number(cs)},
                {"netz_cmin_pf", json_number(net.min)},
                {"netz_cmax_pf", json_number(net.max)}};
}

}  // namespace velkor::cli
