// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc's half without a command line: puts a design into the window's
// form model exactly as the window would take it, and writes the result as a
// German summary, as CSV tuning curves or as the whole window state in JSON.
// Parsing the arguments and printing are left to the program's main.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/form/velkor_form_model.h"

namespace velkor::cli {

// Every input is optional; an omitted one keeps the window's start value.
struct DesignInputs {
    std::optional<double> fmin, fmax, L, cvmin, cvmax;
    // Chosen values; any one given runs the check calculation once more.
    std::optional<double> cr_r, cp_r, cr_p, cp_p;
    // Stray capacitance across the whole tank, pF, as given (finite, >= 0).
    std::optional<double> stray;
};

// An input outside its field's range, which the field limited.
struct LimitedInput {
    std::string_view name;  // as the option is called: "fmax", "cr-r"
    std::string_view unit;  // "MHz"
    double given = 0, used = 0;
};

// The stray capacitance the calculations take: the given one on the 0.1 pF
// grid, 0 when none is given. At 0 everything is the window's.
double stray_used(const DesignInputs& in);

// The window's path: the inputs in as the settings loader puts them (before
// the window is up, so limited but neither rounded nor band-coupled), the
// window shown, "&Berechnen" pressed; then the given chosen values written
// and the check calculation run. With a stray capacitance both calculations
// are the ones with Cs, and a Cs that leaves no solution throws
// StrayRefused (cli/stray.h). Returns the inputs the fields limited, in the
// order of the options.
std::vector<LimitedInput> run_design(VelkorFormModel& m, const DesignInputs& in);

// "fmax 108 liegt über 100 MHz; gerechnet wird mit 100"
std::string limited_text(const LimitedInput& l);

// Short German summary from the fields' shown texts, with negative and
// non-finite results marked; the inputs first, as the calculation used them,
// the stray capacitance `cs` (pF, 0 for none) and each variant's dial
// linearity.
std::string summary_text(const VelkorFormModel& m, double cs);

// The tuning curves, one row per point: angle, frequency of variant 1 and of
// variant 2, numbers in shortest round-trip form.
std::string curves_csv(const VelkorFormModel& m);

// The whole window state as one JSON object (fields in layout order), then
// the dial linearity of both variants and, for cs != 0, the stray
// capacitance with the network's needed capacitances.
std::string window_state_json(const VelkorFormModel& m, double cs);

}  // namespace velkor::cli
