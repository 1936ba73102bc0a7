// SPDX-License-Identifier: GPL-3.0-or-later
// Standard values for a finished design: for each variant first a
// recommendation a builder can solder (cli/recommendation.h: Cr, a fixed Cp
// and a trimmer that cover the band at the series' tolerance), then the
// E-series neighbours of the computed Cr and Cp, and for every pair of them
// the band that the window's check calculation gives when the pair is typed
// into that variant's chosen-value fields (nominal values). Printing is text
// or JSON; the command line is left to the program's main.
//
// Order, best first: pairs that cover the wanted band come before pairs that
// do not; among covering pairs the one with the least excess (band beyond
// the wanted edges, summed) wins, among the others the one whose larger edge
// deviation is smaller (then the smaller sum of both). Equal pairs keep the
// order Cr below/above x Cp below/above.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/form/velkor_form_model.h"
#include "cli/eseries.h"
#include "cli/recommendation.h"

namespace velkor::cli {

struct StandardPair {
    double cr = 0, cp = 0;          // pF, as written into the chosen-value fields
    double f_low = 0, f_high = 0;   // MHz, the band fields as the window holds them
    long long d_low_khz = 0;        // reached minus wanted lower edge
    long long d_high_khz = 0;       // reached minus wanted upper edge
    bool finite = true;             // false: the band fields hold no number
    bool covered = false;           // the wanted band lies within the reached one
    long long excess_khz = 0;       // covered: band beyond the wanted edges
    long long worst_khz = 0;        // larger of |d_low| and |d_high|
};

struct StandardVariant {
    int variant = 1;
    double cr = 0, cp = 0;  // the computed results as the window shows them
    std::string problem;    // non-empty: the variant was skipped, and why
    std::optional<Recommendation> recommendation;  // empty: none serves (or skipped)
    Neighbours cr_near, cp_near;
    std::vector<StandardPair> pairs;  // best first
};

struct StandardValueReport {
    ESeries series = ESeries::E12;
    double cs = 0;  // stray capacitance in every band, pF
    double want_low = 0, want_high = 0;  // MHz
    std::array<StandardVariant, 2> variants;
};

// Runs on a model after run_design, with the stray capacitance that run_design
// used (0: the window's check). It leaves the chosen-value fields and the
// band fields of the last pair tried behind.
StandardValueReport standard_values(VelkorFormModel& m, ESeries series, double cs);

// The choice rule in a builder's words, for --help.
extern const char* const kRecommendationRule;

std::string standard_values_text(const StandardValueReport& r);
std::string standard_values_json(const StandardValueReport& r);

}  // namespace velkor::cli
