// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report.h"

#include <cmath>

#include "core/fields/number_text.h"
#include "core/form/velkor_layout.h"
#include "cli/json_text.h"
#include "cli/variant.h"

namespace velkor::cli {
namespace {

std::string csv_number(double v)
{
    if (std::isfinite(v)) return format_roundtrip(v);
    return non_finite_name(v);
}

// The shown text says "-4.9" or "0.0" for a small negative result, "NaN" or
// "∞" for a failed one; the mark says why in words.
std::string marked(const DisplayField& f, std::string_view unit)
{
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

void write_variant(std::string& out, const VelkorFormModel& m, int number)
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
    out += '\n';
}

}  // namespace

void run_design(VelkorFormModel& m, const DesignInputs& in)
{
    // The settings loader's order.
    if (in.cvmax) m.vorhandenerDrehkoMaxFloatSpinEdit.SetValue(*in.cvmax);
    if (in.cvmin) m.vorhandenerDrehkoMinFloatSpinEdit.SetValue(*in.cvmin);
    if (in.fmax) m.fmaxFloatSpinEdit.SetValue(*in.fmax);
    if (in.fmin) m.fminFloatSpinEdit.SetValue(*in.fmin);
    if (in.L) m.LFloatSpinEdit.SetValue(*in.L);
    m.Show();
    m.AllesBerechnenClick();

    if (!(in.cr_r || in.cp_r || in.cr_p || in.cp_p)) return;
    if (in.cr_r) m.Cr_RFloatSpinEdit.SetValue(*in.cr_r);
    if (in.cp_r) m.Cp_RFloatSpinEdit.SetValue(*in.cp_r);
    if (in.cr_p) m.Cr_PFloatSpinEdit.SetValue(*in.cr_p);
    if (in.cp_p) m.Cp_PFloatSpinEdit.SetValue(*in.cp_p);
    m.CrCpBerechnenClick();
}

std::string summary_text(const VelkorFormModel& m)
{
    std::string out = "Benötigte Kapazität des Schwingkreises:\n";
    out += "  Cmin = " + marked(m.errechneteKapazitaetMinJLabeledFloatEdit, "pF") + " (bei fmax)\n";
    out += "  Cmax = " + marked(m.errechneteKapazitaetMaxJLabeledFloatEdit, "pF") + " (bei fmin)\n\n";
    write_variant(out, m, 1);
    out += '\n';
    write_variant(out, m, 2);
    return out;
}

std::string curves_csv(const VelkorFormModel& m)
{
    // Both curves are filled by the same loop: same length, same angles.
    const auto& v1 = m.f_Cs_ChartLineSeries.points();
    const auto& v2 = m.f_Cp_ChartLineSeries.points();
    std::string out = "winkel_grad,f_variante1_mhz,f_variante2_mhz\n";
    for (std::size_t i = 0; i < v1.size() && i < v2.size(); ++i)
        out += csv_number(v1[i].y) + ',' + csv_number(v1[i].x) + ',' + csv_number(v2[i].x) + '\n';
    return out;
}

std::string window_state_json(const VelkorFormModel& m)
{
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
    return dump_json(state);
}

}  // namespace velkor::cli
