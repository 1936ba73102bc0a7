// SPDX-License-Identifier: GPL-3.0-or-later
// Where everything on a printed 180° dial goes: which frequencies get marks,
// which marks carry labels, and the rings they sit on. Pure geometry: the
// drawing layer measures the font and paints, the caller supplies the law
// and the texts of the wanted band.
//
// The dial is a half disc over its shaft. Angles run from 0° at the left
// end (capacitor fully meshed, lowest frequency) over 90° at the top to
// 180° at the right end. Radii and lengths are in mm; positions in mm from
// the shaft's centre with y pointing up.
//
// From the outside in (h = the labels' digit height):
//   cut arc           R = diameter / 2
//   labels            digits from R - 1.6h to R - 0.6h, upright along the arc
//   marks             rise from the base arc (R - 4h): major 1.8h, mid 1.2h, minor 0.7h
//   wanted band       a red arc just inside the base arc, ticks across it at its edges
//   edge labels       digits from R - 6.5h to R - 5.5h
//   free for the knob inside R - 7h
//
// Marks: the band is cut into decades of a decimal grid, each decade into
// 10, 5 or 2 parts, the finest whose marks keep the least distance on the
// base arc; every part is cut again the same way (a fifth into 2, a half
// into 5), so the step follows the crowding along the arc. Labels follow
// the same kind of cuts over the marks, with a gap of 0.8 digit heights
// between neighbours and clear of the diameter line; where one has no room
// after all, its mark stays unlabelled and becomes a mid mark.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/dial/dial_law.h"

namespace velkor::dial {

// The law gives no dial; the message says why, in German.
class DialRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr double kMinTextHeightMm = 2;   // digits of every printed text at least this high
inline constexpr double kMaxDiameterMm = 500;
inline constexpr double kDefaultDiameterMm = 100;
inline constexpr double kDefaultShaftMm = 6;
inline constexpr double kMinShaftMm = 1;
inline constexpr double kMaxShaftMm = 25;
// The knob must reach at least this far beyond the shaft to be turned.
inline constexpr double kKnobMarginMm = 6;

// The smallest diameter (whole mm) whose rings keep every text at
// kMinTextHeightMm and leave a knob of shaft + 2 x kKnobMarginMm free.
double min_diameter_mm(double shaft_mm);

// How big the drawing layer's font prints.
struct TextMetrics {
    double digit_height = 0.73;                       // height of the digits per unit of font size
    std::function<double(const std::string&)> width;  // advance width of a text at font size 1
};

enum class MarkKind { Major, Mid, Minor };

struct Mark {
    std::string value;  // exact decimal text of the frequency in MHz, "14.05"
    long double mhz = 0;
    double angle = 0;  // degrees, solved from the law
    MarkKind kind = MarkKind::Minor;
    std::string label;  // majors only, all labels with the same decimals
};

enum class Anchor { Start, Middle, End };  // where the text's anchor point lies along its baseline

// A text upright along the arc: its baseline touches the circle of `radius`
// at `angle`, reading clockwise; its digits stand outward.
struct ArcText {
    std::string text;
    double angle = 0;
    double radius = 0;
    Anchor anchor = Anchor::Middle;
    double width = 0;  // advance width, mm
};

// A horizontal text: baseline starts at (x, y), y up.
struct FlatText {
    std::string text;
    double x = 0, y = 0;
    double width = 0;
};

struct WantedEdge {
    long double mhz = 0;
    std::string text;  // as the input shows it, "13.95"
};

struct BandEdge {
    WantedEdge wanted;
    // Within the scale, or beyond a stop by at most 2° and by at most 2/180
    // of the scale's span in frequency (drawn where it lies).
    bool on_scale = false;
    double angle = 0;       // when on the scale
    std::optional<ArcText> label;
};

struct DialRequest {
    TuningLaw law;
    double diameter_mm = kDefaultDiameterMm;
    double shaft_mm = kDefaultShaftMm;
    std::optional<WantedEdge> wanted_low, wanted_high;
};

struct DialLayout {
    double diameter = 0, shaft = 0;
    double text_height = 0;  // digits of labels, mm
    double font_size = 0;    // of labels, mm
    double r_cut = 0, r_label = 0, r_base = 0, r_band = 0, r_edge_inner = 0, r_edge_label = 0, r_free = 0;
    double major_length = 0, mid_length = 0, minor_length = 0;
    double strip = 0;       // depth of the cut outline below the centre, around the shaft
    double min_spacing = 0;  // least distance of neighbouring marks on the base arc
    long double low_mhz = 0, high_mhz = 0;  // at 0° and 180°
    std::vector<Mark> marks;                // ascending frequency
    std::vector<ArcText> labels;            // one per major mark, same order
    BandEdge edges[2];                      // wanted low, wanted high; absent edges are not on the scale
    bool has_edge[2] = {false, false};
    std::optional<FlatText> unit;                        // "MHz" in the strip, right of the knob, when it fits
    std::string finest_step, coarsest_step;              // of the marks, MHz
    std::string finest_label_step, coarsest_label_step;  // of the labels, MHz; empty without labels
};

// The red arc of the wanted band, in dial degrees (from < to): over the part
// of the scale the band covers, from an edge on the scale or from the stop
// the band reaches past. Nothing when an edge is not given or the band
// misses the scale.
struct AngleSpan {
    double from = 0, to = 0;
};
std::optional<AngleSpan> band_arc(const DialLayout& layout);

// Throws DialRefused when the law cannot carry a scale, std::invalid_argument
// for a diameter or shaft outside the limits above.
DialLayout layout_dial(const DialRequest& request, const TextMetrics& metrics);

// The corners of a text's box (baseline to digit top, advance width), with
// `grow` added on every side: positions in mm, y up.
struct Point {
    double x = 0, y = 0;
};
std::vector<Point> text_box(const ArcText& t, double digit_height, double grow = 0);
Point polar(double angle_deg, double radius);

}  // namespace velkor::dial
