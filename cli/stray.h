// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc's stray capacitance (--streu): the value as the calculation
// takes it, the calculations with it, the judgement whether it leaves any
// solution, and its lines in the reports. With Cs = 0 nothing here runs and
// every output is the window's.
#pragma once

#include <stdexcept>
#include <string>

#include "cli/json_text.h"
#include "core/calc/stray.h"
#include "core/form/velkor_form_model.h"

namespace velkor::cli {

// Cs on the 0.1 pF grid of the window's capacitances, rounded like the
// needed capacitances: 10.04 -> 10.0, 0.04 -> 0 (then the window's own
// calculations run). `given` is finite and not negative.
double stray_as_used(double given);

// The stray capacitance leaves no Cr and Cp: not below Cmin, or neither
// variant keeps results >= 0 that it has without it. The message says which.
class StrayRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Berechnen" and "Mit geänderten Cr und Cp rechnen" with Cs != 0.
StrayNetwork design_with_stray(VelkorFormModel& m, double cs);
void check_with_stray(VelkorFormModel& m, double cs);

// After design_with_stray: throws StrayRefused when Cs is not below Cmin, or
// when no variant has finite results >= 0 while `without` (the same design
// without Cs) has one.
void refuse_stray_without_solution(const VelkorFormModel& m, double cs, const VelkorFormModel& without);

// A variant's Cr and Cp are finite and not negative.
bool variant_solved(const VelkorFormModel& m, int variant);

// Lines for the summary under the needed capacitances; empty for Cs = 0.
std::string stray_summary_lines(const VelkorFormModel& m, double cs);

// {"cs_pf": 10, "netz_cmin_pf": 112.2, "netz_cmax_pf": 120.2}
Json stray_json(const VelkorFormModel& m, double cs);

}  // namespace velkor::cli
