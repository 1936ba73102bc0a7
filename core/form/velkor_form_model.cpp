// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/form/velkor_form_model.h"

#include "core/form/velkor_layout.h"
#include "core/calc/extended.h"

namespace velkor {
namespace {

// Builds the entry fields in the order of layout::kEntryFields, so entry[i] and kEntryFields[i]
// always describe the same control, the order the model's named references rely on.
std::array<EntryField, 9> make_entry_fields()
{
    std::array<EntryField, 9> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& row = layout::kEntryFields[i];
        // Settings takes min, max, decimals, increment, initial, while the row stores increment
        // first; the fmin row, for example, gives min 0.01, max 100, decimals 2, increment 0.1,
        // initial 13.95.
        fields[i] = EntryField(EntryField::Settings{row.min, row.max, row.decimals, row.increment, row.initial});
    }
    // The chosen-value fields wait for the first design calculation.
    for (std::size_t i = 5; i < 9; ++i) fields[i].SetEnabled(false);
    return fields;
}

std::array<DisplayField, 10> make_display_fields()
{
    std::array<DisplayField, 10> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& row = layout::kDisplayFields[i];
        // The row's pattern is a string_view into the constant table and becomes an owned
        // std::string here.
        fields[i] = DisplayField(DisplayField::Settings{row.decimals, std::string(row.pattern), row.colour});
    }
    return fields;
}

}  // namespace

// entry and display are declared before the reference members, so those references bind to arrays
// that already exist. The handlers capture this, which is why copying is deleted: a copy would
// carry lambdas pointing back at the original.
VelkorFormModel::VelkorFormModel() : entry(make_entry_fields()), display(make_display_fields())
{
    AllesBerechnen.OnClick = [this] { AllesBerechnenClick(); };
    CrCpBerechnen.OnClick = [this] { CrCpBerechnenClick(); };
    // The changed field passed in is ignored, since each handler reads both band limits itself.
    fminFloatSpinEdit.OnChange = [this](EntryField&) { fminFloatSpinEditChange(); };
    fmaxFloatSpinEdit.OnChange = [this](EntryField&) { fmaxFloatSpinEditChange(); };
}

// Builds a fresh set of references on every call; note that the capacitor limits go in min before
// max, the reverse of their order in entry and display.
BandSpreadControls VelkorFormModel::controls()
{
    return BandSpreadControls{fminFloatSpinEdit,
                              fmaxFloatSpinEdit,
                              LFloatSpinEdit,
                              vorhandenerDrehkoMinFloatSpinEdit,
                              vorhandenerDrehkoMaxFloatSpinEdit,
                              Cr_RFloatSpinEdit,
                              Cp_RFloatSpinEdit,
                              Cr_PFloatSpinEdit,
                              Cp_PFloatSpinEdit,
                              errechneteKapazitaetMinJLabeledFloatEdit,
                              errechneteKapazitaetMaxJLabeledFloatEdit,
                              Cr_RJLabeledFloatEdit,
                              Cp_SJLabeledFloatEdit,
                              Cr_PJLabeledFloatEdit,
                              Cp_PJLabeledFloatEdit,
                              BerechneteFrequenzMinRJLabeledFloatEdit,
                              BerechneteFrequenzMinPJLabeledFloatEdit,
                              BerechneteFrequenzMaxRJLabeledFloatEdit,
                              BerechneteFrequenzMaxPJLabeledFloatEdit,
                              CrCpBerechnen,
                              f_Cs_ChartLineSeries,
                              f_Cp_ChartLineSeries};
}

void VelkorFormModel::Show()
{
    for (auto& f : entry) f.Show();
}

void VelkorFormModel::AllesBerechnenClick()
{
    auto c = controls();
    // design is a model member, so whatever design_calculation stores there outlives the click.
    design_calculation(c, design);
}

void VelkorFormModel::CrCpBerechnenClick()
{
    auto c = controls();
    check_calculation(c);
}

// The field being changed wins; the other one is pushed 0.01 MHz past it.
// The write fires the other field's change event inside this one, which
// then finds the pair ordered and stops.
void VelkorFormModel::fminFloatSpinEditChange()
{
    double fmin = fminFloatSpinEdit.Value();
    double fmax = fmaxFloatSpinEdit.Value();
    // Only a strict inversion moves the other field; equal limits stay. For example, fmin set to
    // 14.5 while fmax is 14.4 makes fmax 14.51. The sum is taken in long double before converting
    // back.
    if (fmin > fmax) fmaxFloatSpinEdit.SetValue(to_double(static_cast<long double>(fminFloatSpinEdit.Value()) + 0.01L));
}

void VelkorFormModel::fmaxFloatSpinEditChange()
{
    double fmin = fminFloatSpinEdit.Value();
    double fmax = fmaxFloatSpinEdit.Value();
    // Mirror of the fmin handler: fmax set to 13.9 while fmin is 13.95 makes fmin 13.89.
    if (fmin > fmax) fminFloatSpinEdit.SetValue(to_double(static_cast<long double>(fmaxFloatSpinEdit.Value()) - 0.01L));
}

}  // namespace velkor
