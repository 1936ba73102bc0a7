// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's fields, one row per control: where it stands, how it
// looks and how it behaves. Both the toolkit-free form model (settings) and
// the window (geometry, colours, hints, tab order) read this one table, so a
// control name maps to its settings in exactly one place.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velkor::layout {

// One entry control. left, top and width are client-area pixels, and the height is kEntryHeight
// for all of them. min, max, increment and initial are in `unit`. tab_order numbers are shared
// with the display and button rows.
struct EntryFieldRow {
    std::string_view name;
    int left, top, width;
    std::uint32_t colour;  // red in the low byte
    int decimals;
    double increment, min, max, initial;
    int tab_order;
    std::string_view hint;
    std::string_view unit;  // for readers and accessibility
};

inline constexpr int kEntryHeight = 23;

// Row order fixes the model's indices: row 3 is the capacitor's maximum and row 4 its minimum.
// Rows 5 to 8 are the Cr/Cp chosen-value fields that the model starts disabled. Their max of
// 999999.9 matches the one-decimal display.
inline constexpr std::array<EntryFieldRow, 9> kEntryFields{{
    {"fminFloatSpinEdit", 56, 77, 61, 16771327, 2, 0.1, 0.01, 100, 13.95, 4, "minimale gewünschte Frequenz", "MHz"},
    {"fmaxFloatSpinEdit", 56, 125, 61, 16771327, 2, 0.1, 0.01, 100, 14.4, 5, "maximale gewünschte Frequenz", "MHz"},
    {"LFloatSpinEdit", 176, 100, 61, 16771327, 2, 0.1, 0.01, 10000, 1, 7, "Induktivität der Schwingkreisspule", "µH"},
    {"vorhandenerDrehkoMaxFloatSpinEdit", 322, 341, 61, 12910591, 1, 1, 0.1, 2000, 50, 2,
     "maximale Kapazität des Drehkos", "pF"},
    {"vorhandenerDrehkoMinFloatSpinEdit", 322, 369, 61, 12910591, 1, 1, 0.1, 2000, 5, 3,
     "maximale Kapazität des Drehkos", "pF"},
    {"Cr_RFloatSpinEdit", 160, 249, 70, 15193534, 1, 0.1, 0, 999999.9, 0, 17, "hier ggf. Normwert(e) für Cr eintragen",
     "pF"},
    {"Cp_RFloatSpinEdit", 159, 398, 70, 15193534, 1, 0.1, 0, 999999.9, 0, 18, "hier ggf. Normwert(e) für Cp eintragen",
     "pF"},
    {"Cr_PFloatSpinEdit", 565, 249, 70, 12380114, 1, 0.1, 0, 999999.9, 0, 20, "hier ggf. Normwert(e) für Cr eintragen",
     "pF"},
    {"Cp_PFloatSpinEdit", 567, 398, 70, 12380114, 1, 0.1, 0, 999999.9, 0, 21, "hier ggf. Normwert(e) für Cp eintragen",
     "pF"},
}};

// One read-only result field with its caption label. The label_* values place the caption beside
// the field, pattern and decimals go to the DisplayField settings, and colour is the field
// background.
struct DisplayFieldRow {
    std::string_view name;
    int left, top;
    std::uint32_t colour;
    std::string_view pattern;
    int decimals;
    std::string_view caption;
    int label_left, label_top, label_width;
    int label_spacing;
    int tab_order;
    std::string_view hint;
};

// Every display field has the same size; only its position comes from its row.
inline constexpr int kDisplayWidth = 54;
inline constexpr int kDisplayHeight = 17;
inline constexpr int kDisplayLabelHeight = 18;

// Hint text used by the Cmax row and all four frequency rows.
inline constexpr std::string_view kHintCmax = "errechnete maximale Kapazität des Schwingkreises";

// Row order fixes display[i] in the model: the maximum capacity comes before the minimum, then
// variant R and variant P pairs. The frequency rows run min R, max R, min P, max P.
inline constexpr std::array<DisplayFieldRow, 10> kDisplayFields{{
    {"errechneteKapazitaetMaxJLabeledFloatEdit", 388, 78, 15987699, "#,0.0", 1, "Cmax", 346, 77, 39, 3, 15, kHintCmax},
    {"errechneteKapazitaetMinJLabeledFloatEdit", 388, 133, 15987699, "#,0.0", 1, "Cmin", 349, 132, 35, 4, 8,
     "errechnete minimale Kapazität des Schwingkreises"},
    {"Cr_RJLabeledFloatEdit", 101, 252, 15193534, "#,0.0", 1, "Cr / pF", 53, 251, 45, 3, 9, ""},
    {"Cp_SJLabeledFloatEdit", 100, 401, 15193534, "#,0.0", 1, "Cp / pF", 49, 400, 48, 3, 10, ""},
    {"Cr_PJLabeledFloatEdit", 505, 252, 12380114, "#,0.0", 1, "Cr / pF", 457, 251, 45, 3, 16, ""},
    {"Cp_PJLabeledFloatEdit", 508, 401, 12380114, "#,0.0", 1, "Cp / pF", 457, 400, 48, 3, 6, ""},
    {"BerechneteFrequenzMinRJLabeledFloatEdit", 800, 369, 15193534, "#,0.00", 3, "fmin", 761, 368, 32, 7, 14, kHintCmax},
    {"BerechneteFrequenzMaxRJLabeledFloatEdit", 800, 392, 15193534, "#,0.00", 3, "fmax", 759, 391, 36, 5, 13, kHintCmax},
    {"BerechneteFrequenzMinPJLabeledFloatEdit", 954, 368, 11592125, "#,0.00", 3, "fmin", 915, 367, 32, 7, 12, kHintCmax},
    {"BerechneteFrequenzMaxPJLabeledFloatEdit", 954, 392, 11592125, "#,0.00", 3, "fmax", 913, 391, 36, 5, 11, kHintCmax},
}};


// Plain labels: position and caption; their size follows the text.
struct LabelRow {
    std::string_view name;
    int left, top, width;
    std::string_view caption;
};

// Label23, Label25 and Label26 are not here; they are rows of kTitleLabels.
inline constexpr std::array<LabelRow, 26> kLabels{{
    {"Label5", 28, 28, 335, "Gewünschter Frequenzbereich des Schwingkreises"},
    {"Label9", 28, 81, 32, "fmin"},
    {"Label12", 122, 81, 31, "MHz"},
    {"Label10", 28, 129, 36, "fmax"},
    {"Label14", 122, 129, 31, "MHz"},
    {"Label7", 164, 103, 9, "L"},
    {"Label8", 240, 103, 20, "µH"},
    {"Label6", 448, 77, 18, "pF"},
    {"Label15", 448, 132, 18, "pF"},
    {"Label20", 312, 212, 118, "BANDSPREIZUNG"},
    {"Label21", 48, 220, 74, "1. Variante"},
    {"Label22", 600, 220, 74, "2. Variante"},
    {"Label19", 188, 296, 16, "Cr"},
    {"Label18", 130, 349, 19, "Cp"},
    {"Label16", 586, 296, 16, "Cr"},
    {"Label17", 536, 349, 19, "Cp"},
    {"Label1", 320, 304, 86, "vorhandener"},
    {"Label2", 312, 319, 119, "Drehkondensator"},
    {"Label3", 296, 343, 34, "max."},
    {"Label4", 387, 343, 18, "pF"},
    {"Label13", 296, 371, 30, "min."},
    {"Label11", 387, 371, 18, "pF"},
    {"Label27", 860, 368, 31, "MHz"},
    {"Label29", 860, 392, 31, "MHz"},
    {"Label28", 1013, 368, 31, "MHz"},
    {"Label30", 1013, 392, 31, "MHz"},
}};
inline constexpr int kLabelHeight = 18;

// Labels read together (the two band limits, the two capacitor limits, the
// two lines of a heading, the two variants, version and platform) share
// one font size where one of them must be made smaller to fit.
struct LabelGroupRow {
    std::string_view name;
    int group;
};
// Labels sharing a group number share one font size. Group 5 names Label25 and Label26, which are
// title labels from kTitleLabels, so names here span both tables.
inline constexpr std::array<LabelGroupRow, 10> kLabelGroups{{
    {"Label9", 1}, {"Label10", 1}, {"Label3", 2}, {"Label13", 2}, {"Label1", 3},
    {"Label2", 3}, {"Label21", 4}, {"Label22", 4}, {"Label25", 5}, {"Label26", 5},
}};

struct ButtonRow {
    std::string_view name;
    int left, top, width;
    // The character after '&' is the access key, so "&Berechnen" takes B.
    std::string_view caption;  // '&' marks the access key
    bool enabled;
    int tab_order;
    std::string_view hint;
};
inline constexpr int kButtonHeight = 22;

// The model creates its buttons with literal enabled states (true, false), not from this table, so
// `enabled` here must be kept in step with VelkorFormModel by hand.
inline constexpr std::array<ButtonRow, 2> kButtons{{
    {"AllesBerechnen", 504, 96, 193, "&Berechnen", true, 0, "Berechnung aller Parameter"},
    {"CrCpBerechnen", 504, 144, 193, "&Mit geänderten Cr und Cp rechnen", false, 1,
     "Der Drehko und L sind in die Berechnung einbezogen"},
}};

// Frame draws a box round an area; TopLine draws only the line along its top edge.
enum class BevelKind { Frame, TopLine };
struct BevelRow {
    std::string_view name;
    BevelKind kind;
    int left, top, width, height;
};
// Bevel5 lies exactly on the title block's corner, framing Shape1, which is two pixels narrower.
// Bevel3 and Bevel4 run above the two variant columns.
inline constexpr std::array<BevelRow, 5> kBevels{{
    {"Bevel5", BevelKind::Frame, 496, 16, 210, 56},
    {"Bevel1", BevelKind::Frame, 496, 88, 210, 40},
    {"Bevel2", BevelKind::Frame, 496, 136, 210, 40},
    {"Bevel3", BevelKind::TopLine, 49, 236, 200, 12},
    {"Bevel4", BevelKind::TopLine, 457, 236, 199, 12},
}};

// Shape1: the grey ground of the title block, below the background picture.
struct ShapeRow {
    std::string_view name;
    int left, top, width, height;
    std::uint32_t fill;
};
inline constexpr ShapeRow kShape1{"Shape1", 496, 16, 208, 56, 15987699};

struct TitleLabelRow {
    std::string_view name;
    int left, top, width, height;  // width/height 0: fitted to the text
    std::string_view caption;
    int font_px;  // 0: the default font
    bool right_aligned;
};
// Label23 has no fixed box and is sized to its 17 px text. The version and platform labels keep a
// fixed box and right-align within it.
inline constexpr std::array<TitleLabelRow, 3> kTitleLabels{{
    {"Label23", 506, 20, 0, 0, "Velkor", 17, false},
    {"Label25", 668, 42, 39, 18, "V1.00", 0, true},
    {"Label26", 669, 54, 37, 18, "Linux", 0, true},
}};

// Pictures, in stacking order after the background; each takes its size.
struct PictureRow {
    std::string_view name;
    int left, top;
    std::string_view hint;
    std::string_view description;  // for readers of the screen
};
inline constexpr std::string_view kDrehkoHint = "Drehko mit kapazitätslinearem Plattenschnitt";
// Later rows are drawn over earlier ones, so Image7, the background, must stay first.
inline constexpr std::array<PictureRow, 6> kPictures{{
    {"Image7", 8, 8, "", "Hintergrund mit Eingabe-, Bandspreizungs- und Ergebnisfeld"},
    {"Image6", 220, 60, "", "Schwingkreis aus Spule und Kondensator"},
    {"Image10", 46, 277, kDrehkoHint, "1. Variante: Cr in Reihe zum Drehko, Cp parallel"},
    {"Image9", 454, 277, kDrehkoHint, "2. Variante: Cp parallel zum Drehko, Cr in Reihe"},
    {"Image1", 273, 307, "", "öffnende geschweifte Klammer"},
    {"Image2", 413, 308, "", "schließende geschweifte Klammer"},
}};

struct ChartRow {
    std::string_view name;
    int left, top, width, height;
};
inline constexpr ChartRow kChart{"f_Chart", 728, 28, 336, 308};

inline constexpr std::string_view kCaption = "  Velkor -  V1.00 ";
// The client area must hold every row: the chart ends at 728 + 336 = 1064 of 1086, and the lowest
// entry fields end at 398 + 23 = 421 of 437.
inline constexpr int kClientWidth = 1086;
inline constexpr int kClientHeight = 437;

}  // namespace velkor::layout
