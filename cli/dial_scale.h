// SPDX-License-Identifier: GPL-3.0-or-later
// A printable 180° dial scale for the variable capacitor, drawn from one
// variant's tuning curve: major and minor marks at round frequencies, each
// at the angle where the curve reaches it, labels in MHz. The SVG is sized
// in mm so that it prints 1:1. Choosing the file and the variant is left to
// the program's main.
//
// Geometry: a semicircle over its diameter line, rotation angle 0° at the
// left end (Cvmax, lowest frequency) and 180° at the right end (Cvmin,
// highest frequency), so the frequency rises from left to right.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/chart/series.h"
#include "core/form/velkor_form_model.h"

namespace velkor::cli {

// The curve gives no scale (empty, not finite, no span); the message says why.
class DialRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DialMark {
    double mhz = 0;
    double angle = 0;  // degrees, interpolated linearly between curve points
    bool major = false;
    std::string label;  // "14.05"; empty for minors and for majors too close to the last label
};

struct DialMarks {
    std::string major_step, minor_step;  // MHz, as text: "0.05", "0.01"
    std::vector<DialMark> marks;         // ascending frequency
};

// Marks on a 1-2-5 grid: the finest major step that leaves at most 12
// majors on the curve's span; 5 (after a 1 or a 5) or 4 (after a 2) minor
// intervals per major one. Labels go from the low end upward and skip a
// major mark whose label would touch the previous one. Throws DialRefused for a curve that cannot carry
// a scale; `what` names the curve in the message.
DialMarks dial_marks(const std::vector<ChartPoint>& curve, const std::string& what);

inline constexpr double kDialDefaultDiameterMm = 100;
inline constexpr double kDialMinDiameterMm = 30;
inline constexpr double kDialMaxDiameterMm = 500;

// The whole SVG for variant 1 or 2 of a model after run_design.
std::string dial_svg(const VelkorFormModel& m, int variant, double diameter_mm);

}  // namespace velkor::cli
