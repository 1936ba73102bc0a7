// SPDX-License-Identifier: GPL-3.0-or-later
// Parts a builder can solder: for one variant, Cr as a standard value (two
// in parallel only where no single value serves) and Cp as a standard value
// in parallel with a trimmer from a table of common trimmers, chosen so that
// the trimmer can always be set to make the variable capacitor cover the
// wanted band, however the fixed parts stray within their series' tolerance.
//
// "Covers": the band reached, from the frequency at Cvmax to the one at
// Cvmin, contains the wanted band: reached fmin <= wanted fmin and reached
// fmax >= wanted fmax, compared unrounded. A choice serves when, at every
// tolerance corner (Cr and the fixed Cp each at -t or +t; the variable
// capacitor, the trimmer's ends and the stray capacitance at their nominal
// values), some trimmer setting covers, and at nominal values too.
//
// Among the choices that serve, the winner wastes the least rotation of the
// variable capacitor outside the wanted band (nominal values, trimmer in the
// middle of the settings that cover; rounded to 0.1°), then has the
// smallest trimmer, then puts that setting nearest the trimmer's middle,
// then has fewer parts. Cr is searched from half the computed Cr upward
// (below, the band's width is out of reach), through the whole table.
//
// The arithmetic is the closed formulas of the tuning law in extended
// precision, not the window's field path; formatting is left to callers.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "cli/eseries.h"

namespace velkor::cli {

struct Trimmer {
    double min = 0, max = 0;  // pF, the ends as rated
};

// 2-6, 2-10, 4-20, 5-30, 6-45 (film and ceramic), 10-100, 25-150, 50-300
// (compression), smallest first.
std::span<const Trimmer> trimmer_table();

struct RecommendationInputs {
    int variant = 1;
    ESeries series = ESeries::E12;
    double L = 0;                      // µH
    double cvmin = 0, cvmax = 0;       // pF
    double cs = 0;                     // stray capacitance, pF
    double want_low = 0, want_high = 0;  // MHz
    double cr_computed = 0;            // pF, the design's Cr as shown
};

// The band one set of values gives: the frequencies at Cvmax and at Cvmin.
struct ReachedBand {
    double cr = 0, cp_fixed = 0, trimmer = 0;  // pF as used; cp_fixed 0: none
    double f_low = 0, f_high = 0;              // MHz
};

// One tolerance corner: which trimmer settings cover there, and the band
// with the trimmer in their middle.
struct ToleranceCorner {
    double trim_from = 0, trim_to = 0;  // pF
    ReachedBand tuned;
};

struct Recommendation {
    std::vector<double> cr_parts;    // one value, or two in parallel
    double cr = 0;                   // their sum, pF
    std::optional<double> cp_fixed;  // empty: the trimmer alone
    Trimmer trimmer;
    int tolerance_percent = 0;
    // Nominal values.
    double trim_from = 0, trim_to = 0;  // settings that cover
    ReachedBand tuned;                  // trimmer in their middle
    double angle_fmin = 0, angle_fmax = 0;  // where the wanted edges fall, degrees
    double unused_deg = 0;                  // 180 minus the rotation between them
    std::array<ReachedBand, 3> trimmer_ends;  // trimmer at its minimum, middle, maximum
    // Cr -t/-t, -t/+t, +t/-t, +t/+t (Cr/Cp); without a fixed Cp only Cr -t, +t.
    std::vector<ToleranceCorner> corners;
};

// Empty when no choice serves.
std::optional<Recommendation> recommend_parts(const RecommendationInputs& in);

}  // namespace velkor::cli
