// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessibility.h"

#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "app/Bandspreizung_unit.h"
#include "core/form/velkor_layout.h"

namespace velkor {
namespace {

// What a screen reader says for each field: the label a sighted user reads
// beside it, its unit, and which part of the window it belongs to. The same
// caption "Cr / pF" stands four times in the window; only the variant and
// whether it is a result or a chosen value tell them apart by ear.
struct SpokenName {
    std::string_view control;
    std::string_view name;
};

inline constexpr SpokenName kSpokenNames[] = {
    {"fminFloatSpinEdit", "fmin / MHz, gewünschter Frequenzbereich"},
    {"fmaxFloatSpinEdit", "fmax / MHz, gewünschter Frequenzbereich"},
    {"LFloatSpinEdit", "L / µH, Induktivität der Spule"},
    {"vorhandenerDrehkoMaxFloatSpinEdit", "max. / pF, vorhandener Drehkondensator"},
    {"vorhandenerDrehkoMinFloatSpinEdit", "min. / pF, vorhandener Drehkondensator"},
    {"Cr_RFloatSpinEdit", "Cr / pF, 1. Variante, gewählter Wert"},
    {"Cp_RFloatSpinEdit", "Cp / pF, 1. Variante, gewählter Wert"},
    {"Cr_PFloatSpinEdit", "Cr / pF, 2. Variante, gewählter Wert"},
    {"Cp_PFloatSpinEdit", "Cp / pF, 2. Variante, gewählter Wert"},

    {"errechneteKapazitaetMaxJLabeledFloatEdit", "Cmax / pF, benötigte Kapazität, Ergebnis"},
    {"errechneteKapazitaetMinJLabeledFloatEdit", "Cmin / pF, benötigte Kapazität, Ergebnis"},
    {"Cr_RJLabeledFloatEdit", "Cr / pF, 1. Variante, Ergebnis"},
    {"Cp_SJLabeledFloatEdit", "Cp / pF, 1. Variante, Ergebnis"},
    {"Cr_PJLabeledFloatEdit", "Cr / pF, 2. Variante, Ergebnis"},
    {"Cp_PJLabeledFloatEdit", "Cp / pF, 2. Variante, Ergebnis"},
    {"BerechneteFrequenzMinRJLabeledFloatEdit", "fmin / MHz, 1. Variante, berechneter Bereich"},
    {"BerechneteFrequenzMaxRJLabeledFloatEdit", "fmax / MHz, 1. Variante, berechneter Bereich"},
    {"BerechneteFrequenzMinPJLabeledFloatEdit", "fmin / MHz, 2. Variante, berechneter Bereich"},
    {"BerechneteFrequenzMaxPJLabeledFloatEdit", "fmax / MHz, 2. Variante, berechneter Bereich"},

    // The pictures: a short name, their content goes into the description.
    {"Image7", "Hintergrund"},
    {"Image6", "Schaltbild Schwingkreis"},
    {"Image10", "Schaltbild 1. Variante"},
    {"Image9", "Schaltbild 2. Variante"},
    {"Image1", "Klammer links"},
    {"Image2", "Klammer rechts"},
};

inline constexpr std::string_view kChartName = "Abstimmkurven beider Varianten";
inline constexpr std::string_view kChartDescription =
    "Drehwinkel des vorhandenen Drehkondensators in Grad über der Frequenz in MHz, "
    "je eine Kurve für die 1. und die 2. Variante";

std::string_view spoken_name(std::string_view control)
{
    for (const auto& row : kSpokenNames)
        if (row.control == control) return row.name;
    return {};
}

// Without the accessibility module loaded GTK hands out inert objects, on
// which these calls are harmless; so they run unconditionally.
void describe(GtkWidget* w, std::string_view name, std::string_view description)
{
    if (!w) return;
    AtkObject* a = gtk_widget_get_accessible(w);
    if (!a) return;
    if (!name.empty()) atk_object_set_name(a, std::string(name).c_str());
    if (!description.empty()) atk_object_set_description(a, std::string(description).c_str());
}

}  // namespace

void describe_for_screen_readers(TVelkorForm& form)
{
    using namespace layout;
    for (const auto& row : kEntryFields) describe(form.control(row.name), spoken_name(row.name), row.hint);
    for (const auto& row : kDisplayFields) describe(form.control(row.name), spoken_name(row.name), row.hint);
    for (const auto& row : kButtons) describe(form.control(row.name), gtk::caption_text(row.caption), row.hint);
    for (const auto& row : kPictures) {
        std::string description(row.description);
        if (!row.hint.empty()) description += ". " + std::string(row.hint);
        describe(form.control(row.name), spoken_name(row.name), description);
    }
    describe(form.control(kChart.name), kChartName, kChartDescription);
}

}  // namespace velkor
