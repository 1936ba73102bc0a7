// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc's half without a command line: puts a design into the window's
// form model exactly as the window would take it, and writes the result as a
// German summary, as CSV tuning curves or as the whole window state in JSON.
// Parsing the arguments and printing are left to the program's main.
#pragma once

#include <optional>
#include <string>

#include "core/form/velkor_form_model.h"

namespace velkor::cli {

// Every input is optional; an omitted one keeps the window's start value.
struct DesignInputs {
    std::optional<double> fmin, fmax, L, cvmin, cvmax;
    // Chosen values; any one given runs the check calculation once more.
    std::optional<double> cr_r, cp_r, cr_p, cp_p;
};

// The window's path: the inputs in as the settings loader puts them (before
// the window is up, so limited but neither rounded nor band-coupled), the
// window shown, "&Berechnen" pressed; then the given chosen values written
// and the check calculation run.
void run_design(VelkorFormModel& m, const DesignInputs& in);

// Short German summary from the fields' shown texts, with negative and
// non-finite results marked.
std::string summary_text(const VelkorFormModel& m);

// The tuning curves, one row per point: angle, frequency of variant 1 and of
// variant 2, numbers in shortest round-trip form.
std::string curves_csv(const VelkorFormModel& m);

// The whole window state as one JSON object (fields in layout order).
std::string window_state_json(const VelkorFormModel& m);

}  // namespace velkor::cli
