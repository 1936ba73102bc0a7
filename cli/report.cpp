// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report.h"

#include <cmath>
#include <optional>

#include "core/fields/number_text.h"
#include "core/form/velkor_layout.h"
#include "cli/json_text.h"
#include "cli/linearity.h"
#include "cli/stray.h"
#include "cli/variant.h"

namespace velkor::cli {
namespace {

// Finite values go out in shortest round-trip form, so reading the CSV back gives the same
// doubles. NaN and infinities get non_finite_name's spelling, so every row keeps its three
// columns.
std::string csv_number(double v)
{
    if (std::isfinite(v)) return format_roundtrip(v);
    return non_finite_name(v);
}

// The shown text says "-4.9" or "0.0" for a small negative result, "NaN" or
// "∞" for a failed one; the mark says why in words.
std::string marked(const DisplayField& f, std::string_view unit)
{
    // The mark comes from Value(), not from the text, so a result of -0.04 shown as "0.0" still
    // gets "(negativ)". Finiteness is tested first: -∞ is marked "(ungültig)", and NaN, for which
    // v < 0 is false, is marked as well.
    std::string s = f.text();
    s += ' ';
    s += unit;
    const double v = f.Value();
    if (!std::isfinite(v))
        s += " (ungültig)";
    else if (v < 0)
        s += " (negativ)";
    return s;
}

// Writes one block per variant: arrangement, computed Cr and Cp, the chosen values as their fields
// show them, then the band and the dial's linearity. Both band and scale lines test
// f_Cs_ChartLineSeries for either variant, because one check loop fills both curves.
void write_variant(std::string& out, const VelkorFormModel& m, int number, double cs)
{
    const auto v = variant_fields(m, number);
    out += std::to_string(v.number) + ". Variante (" + v.arrangement + "):";
    out += "\n  Cr = " + marked(v.cr, "pF");
    out += "\n  Cp = " + marked(v.cp, "pF");
    out += "\n  gewählt: Cr = " + v.chosen_cr.text() + " pF, Cp = " + v.chosen_cp.text() + " pF";
    // Every check run appends at least one point, so an empty curve means
    // the check did not run and the band fields say nothing about this design.
    if (m.f_Cs_ChartLineSeries.Count() == 0)
        out += "\n  Frequenzbereich: nicht berechnet (ein gewählter Wert ist 0)";
    else
        out += "\n  Frequenzbereich: " + marked(v.band_low, "MHz") + " bis " + marked(v.band_high, "MHz");
    // The dial's linearity, from the same values as the curve.
    if (m.f_Cs_ChartLineSeries.Count() == 0)
        out += "\n  Skala: nicht berechnet (ein gewählter Wert ist 0)";
    else
        out += "\n  " + linearity_text(dial_linearity(m, number, cs));
    out += '\n';
}

// Ties an option to its DesignInputs member and its entry field, so run_design can limit and
// report all nine inputs in one loop.
struct InputRow {
    std::optional<double> DesignInputs::*given;
    std::string_view name;
    // Not the option order: cvmax is entry field 3 and cvmin is field 4.
    std::size_t field;  // in VelkorFormModel::entry
};

// In the order of the options.
constexpr InputRow kInputs[] = {
    {&DesignInputs::fmin, "fmin", 0},   {&DesignInputs::fmax, "fmax", 1},   {&DesignInputs::L, "L", 2},
    {&DesignInputs::cvmin, "cvmin", 4}, {&DesignInputs::cvmax, "cvmax", 3}, {&DesignInputs::cr_r, "cr-r", 5},
    {&DesignInputs::cp_r, "cp-r", 6},   {&DesignInputs::cr_p, "cr-p", 7},   {&DesignInputs::cp_p, "cp-p", 8},
};

}  // namespace

// Rounding onto the grid is done by stray_as_used. An absent stray gives 0, which run_design takes
// as the window's own path.
double stray_used(const DesignInputs& in) { return in.stray ? stray_as_used(*in.stray) : 0; }

std::vector<LimitedInput> run_design(VelkorFormModel& m, const DesignInputs& in)
{
    std::vector<LimitedInput> limited;
    for (const InputRow& row : kInputs) {
        const std::optional<double>& given = in.*row.given;
        if (!given) continue;
        // The given value is compared with what the field's Limit returns. A difference is
        // recorded with the option name and the field's unit: fmax 108 with a top of 100 gives
        // {fmax, MHz, 108, 100}.
        const double used = m.entry[row.field].Limit(*given);
        if (used != *given) limited.push_back({row.name, layout::kEntryFields[row.field].unit, *given, used});
    }

    // The settings loader's order.
    if (in.cvmax) m.vorhandenerDrehkoMaxFloatSpinEdit.SetValue(*in.cvmax);
    if (in.cvmin) m.vorhandenerDrehkoMinFloatSpinEdit.SetValue(*in.cvmin);
    if (in.fmax) m.fmaxFloatSpinEdit.SetValue(*in.fmax);
    if (in.fmin) m.fminFloatSpinEdit.SetValue(*in.fmin);
    if (in.L) m.LFloatSpinEdit.SetValue(*in.L);
    // Show comes only after every input is set, so the inputs go in while the window is not yet
    // up.
    m.Show();
    const double cs = stray_used(in);
    if (cs == 0) {
        m.AllesBerechnenClick();
    } else {
        design_with_stray(m, cs);
        // Judged against the same design without Cs, run the window's way.
        DesignInputs plain = in;
        // The chosen values and the stray are cleared. The nested run therefore takes the cs == 0
        // branch, stops after the design and nests no further. Its limited list is dropped, since
        // it holds the same inputs the outer run already reported.
        plain.cr_r = plain.cp_r = plain.cr_p = plain.cp_p = plain.stray = std::nullopt;
        VelkorFormModel without;
        run_design(without, plain);
        // Throws StrayRefused when Cs leaves no solution, before any chosen value is written.
        refuse_stray_without_solution(m, cs, without);
    }

    if (!(in.cr_r || in.cp_r || in.cr_p || in.cp_p)) return limited;
    if (in.cr_r) m.Cr_RFloatSpinEdit.SetValue(*in.cr_r);
    if (in.cp_r) m.Cp_RFloatSpinEdit.SetValue(*in.cp_r);
    if (in.cr_p) m.Cr_PFloatSpinEdit.SetValue(*in.cr_p);
    if (in.cp_p) m.Cp_PFloatSpinEdit.SetValue(*in.cp_p);
    // The check runs the same way the design did: the window's handler without Cs,
    // check_with_stray with it.
    if (cs == 0)
        m.CrCpBerechnenClick();
    else
        check_with_stray(m, cs);
    return limited;
}

std::string limited_text(const LimitedInput& l)
{
    return std::string(l.name) + ' ' + format_shortest15(l.given) + (l.used > l.given ? " liegt unter " : " liegt über ") +
           format_shortest15(l.used) + ' ' + std::string(l.unit) + "; gerechnet wird mit " + format_shortest15(l.used);
}

// The inputs are printed from the fields' texts after run_design, so a limited input appears as it
// was used, not as it was given.
std::string summary_text(const VelkorFormModel& m, double cs)
{
    std::string out = "Eingaben (wie gerechnet):\n";
    out += "  fmin = " + m.fminFloatSpinEdit.text() + " MHz, fmax = " + m.fmaxFloatSpinEdit.text() + " MHz\n";
    out += "  L = " + m.LFloatSpinEdit.text() + " µH\n";
    out += "  Drehko: Cvmin = " + m.vorhandenerDrehkoMinFloatSpinEdit.text() +
           " pF, Cvmax = " + m.vorhandenerDrehkoMaxFloatSpinEdit.text() + " pF\n\n";
    out += "Benötigte Kapazität des Schwingkreises:\n";
    out += "  Cmin = " + marked(m.errechneteKapazitaetMinJLabeledFloatEdit, "pF") + " (bei fmax)\n";
    out += "  Cmax = " + marked(m.errechneteKapazitaetMaxJLabeledFloatEdit, "pF") + " (bei fmin)\n";
    out += stray_summary_lines(m, cs) + '\n';
    write_variant(out, m, 1, cs);
    out += '\n';
    write_variant(out, m, 2, cs);
    return out;
}

std::string curves_csv(const VelkorFormModel& m)
{
    // Both curves are filled by the same loop: same length, same angles.
    const auto& v1 = m.f_Cs_ChartLineSeries.points();
    const auto& v2 = m.f_Cp_ChartLineSeries.points();
    // Each point holds frequency in x and angle in y, so the angle column is taken from y. The
    // loop stops at the shorter curve.
    std::string out = "winkel_grad,f_variante1_mhz,f_variante2_mhz\n";
    for (std::size_t i = 0; i < v1.size() && i < v2.size(); ++i)
        out += csv_number(v1[i].y) + ',' + csv_number(v1[i].x) + ',' + csv_number(v2[i].x) + '\n';
    return out;
}

std::string window_state_json(const VelkorFormModel& m, double cs)
{
    // Fields are keyed by the layout tables' names at the same index, so m.entry and
    // layout::kEntryFields must keep one order, and likewise m.display and kDisplayFields.
    Json entry = Json::object();
    for (std::size_t i = 0; i < m.entry.size(); ++i) {
        const EntryField& f = m.entry[i];
        entry[std::string(layout::kEntryFields[i].name)] =
            Json{{"value", json_number(f.Value())}, {"text", f.text()}, {"enabled", f.Enabled()}};
    }
    Json display = Json::object();
    for (std::size_t i = 0; i < m.display.size(); ++i) {
        const DisplayField& f = m.display[i];
        display[std::string(layout::kDisplayFields[i].name)] =
            Json{{"value", json_number(f.Value())}, {"text", f.text()}, {"colour", f.Color()}};
    }
    auto points = [](const LineSeries& s) {
        Json a = Json::array();
        for (const ChartPoint& p : s.points()) a.push_back(Json::array({json_number(p.x), json_number(p.y)}));
        return a;
    };
    Json state;
    state["entry_fields"] = std::move(entry);
    state["display_fields"] = std::move(display);
    state["enabled"] = Json{{"CrCpBerechnen", m.CrCpBerechnen.Enabled()}};
    state["series"] = Json{{"f_Cs_ChartLineSeries", points(m.f_Cs_ChartLineSeries)},
                           {"f_Cp_ChartLineSeries", points(m.f_Cp_ChartLineSeries)}};
    state["linearitaet"] = Json{{"variante_1", linearity_json(dial_linearity(m, 1, cs))},
                                {"variante_2", linearity_json(dial_linearity(m, 2, cs))}};
    // The stray block appears only when a Cs was used.
    if (cs != 0) state["streukapazitaet"] = stray_json(m, cs);
    return dump_json(state);
}

}  // namespace velkor::cli
