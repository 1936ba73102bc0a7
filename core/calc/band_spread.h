// SPDX-License-Identifier: GPL-3.0-or-later
// The two calculations of the band spread, as the bodies of the main window's
// click handlers. They work only through the controls they are given: every
// input is read from an entry field, every result written to a field, and
// some results are read back as the fields rounded them. That round trip is
// part of the arithmetic (Cr and Cp come from the *displayed* 0.1 pF values).
#pragma once

#include "core/chart/series.h"
#include "core/fields/display_field.h"
#include "core/fields/entry_field.h"
#include "core/fields/push_button.h"

namespace velkor {

// Result colours, red in the low byte.
inline constexpr std::uint32_t kVariant1Colour = 15193534;  // light blue
inline constexpr std::uint32_t kVariant2Colour = 12182480;  // light green
inline constexpr std::uint32_t kNegativeColour = 255;       // red

struct BandSpreadControls {
    EntryField& fminFloatSpinEdit;
    EntryField& fmaxFloatSpinEdit;
    EntryField& LFloatSpinEdit;
    EntryField& vorhandenerDrehkoMinFloatSpinEdit;
    EntryField& vorhandenerDrehkoMaxFloatSpinEdit;
    EntryField& Cr_RFloatSpinEdit;
    EntryField& Cp_RFloatSpinEdit;
    EntryField& Cr_PFloatSpinEdit;
    EntryField& Cp_PFloatSpinEdit;
    DisplayField& errechneteKapazitaetMinJLabeledFloatEdit;
    DisplayField& errechneteKapazitaetMaxJLabeledFloatEdit;
    DisplayField& Cr_RJLabeledFloatEdit;
    DisplayField& Cp_SJLabeledFloatEdit;
    DisplayField& Cr_PJLabeledFloatEdit;
    DisplayField& Cp_PJLabeledFloatEdit;
    DisplayField& BerechneteFrequenzMinRJLabeledFloatEdit;
    DisplayField& BerechneteFrequenzMinPJLabeledFloatEdit;
    DisplayField& BerechneteFrequenzMaxRJLabeledFloatEdit;
    DisplayField& BerechneteFrequenzMaxPJLabeledFloatEdit;
    PushButton& CrCpBerechnen;
    LineSeries& f_Cs_ChartLineSeries;
    LineSeries& f_Cp_ChartLineSeries;
};

// The design calculation's working values, kept by the main window. Each run
// writes every one of them before reading it.
struct DesignState {
    long double DrehkoDifferenz = 0;    // pF
    long double KapazitaetDifferenz = 0;  // pF, of the displayed values
    long double DrehkoSumme = 0;        // pF
    long double DrehkoProdukt = 0;      // pF^2
    long double KapazitaetProdukt = 0;  // pF^2, of the displayed values
    long double pWert = 0;
    long double qWert = 0;
    long double CrWert = 0;  // pF
    long double CpWert = 0;  // pF
    long double KapazitaetMaxFarad = 0;  // F, needed at fmin
    long double KapazitaetMinFarad = 0;  // F, needed at fmax
};

// "Berechnen": needed capacitances, Cr and Cp of both variants, their colours
// and proposals, then either a check run (by clicking `CrCpBerechnen`) or
// empty curves and locked check controls.
void design_calculation(BandSpreadControls& c, DesignState& s);

// "Mit geänderten Cr und Cp rechnen": the band the chosen values really give,
// and both tuning curves over 180 degrees of rotation.
void check_calculation(BandSpreadControls& c);

}  // namespace velkor
