// SPDX-License-Identifier: GPL-3.0-or-later
// The main window without its toolkit: every field, both buttons and both
// series, wired to the calculations and to the band-limit coupling exactly as
// the window wires them. The window binds widgets to this; the command-line
// front end and the tests drive it directly.
#pragma once

#include <array>
#include <string_view>

#include "core/chart/series.h"
#include "core/fields/display_field.h"
#include "core/fields/entry_field.h"
#include "core/fields/push_button.h"
#include "core/calc/band_spread.h"

namespace velkor {

class VelkorFormModel {
public:
    VelkorFormModel();
    VelkorFormModel(const VelkorFormModel&) = delete;
    VelkorFormModel& operator=(const VelkorFormModel&) = delete;

    // The window is shown: every entry field rounds to its decimals from now on.
    void Show();

    // Handlers.
    void AllesBerechnenClick();
    void CrCpBerechnenClick();
    void fminFloatSpinEditChange();
    void fmaxFloatSpinEditChange();

    // Controls, in the order of the layout table.
    std::array<EntryField, 9> entry;
    std::array<DisplayField, 10> display;

    EntryField& fminFloatSpinEdit = entry[0];
    EntryField& fmaxFloatSpinEdit = entry[1];
    EntryField& LFloatSpinEdit = entry[2];
    EntryField& vorhandenerDrehkoMaxFloatSpinEdit = entry[3];
    EntryField& vorhandenerDrehkoMinFloatSpinEdit = entry[4];
    EntryField& Cr_RFloatSpinEdit = entry[5];
    EntryField& Cp_RFloatSpinEdit = entry[6];
    EntryField& Cr_PFloatSpinEdit = entry[7];
    EntryField& Cp_PFloatSpinEdit = entry[8];

    DisplayField& errechneteKapazitaetMaxJLabeledFloatEdit = display[0];
    DisplayField& errechneteKapazitaetMinJLabeledFloatEdit = display[1];
    DisplayField& Cr_RJLabeledFloatEdit = display[2];
    DisplayField& Cp_SJLabeledFloatEdit = display[3];
    DisplayField& Cr_PJLabeledFloatEdit = display[4];
    DisplayField& Cp_PJLabeledFloatEdit = display[5];
    DisplayField& BerechneteFrequenzMinRJLabeledFloatEdit = display[6];
    DisplayField& BerechneteFrequenzMaxRJLabeledFloatEdit = display[7];
    DisplayField& BerechneteFrequenzMinPJLabeledFloatEdit = display[8];
    DisplayField& BerechneteFrequenzMaxPJLabeledFloatEdit = display[9];

    PushButton AllesBerechnen{true};
    PushButton CrCpBerechnen{false};

    LineSeries f_Cs_ChartLineSeries;
    LineSeries f_Cp_ChartLineSeries;

    DesignState design;

    // The controls as the calculations see them; velkor-calc runs its own
    // calculation with a stray capacitance on them.
    BandSpreadControls controls();
};

}  // namespace velkor
