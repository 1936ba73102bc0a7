// The main window's fields, one row per control: where it stands, how it
// looks and how it behaves. Both the toolkit-free form model (settings) and
// the window (geometry, colours, hints, tab order) read this one table, so a
// control name maps to its settings in exactly one place.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velkor::layout {

// One spin field: position and width in window pixels, fill colour, digits shown, step, range,
// start value, place in the tab order, hint and unit.
struct EntryFieldRow {
    std::string_view name;
    int left, top, width;
    std::uint32_t colour;  // red in the low byte
    int decimals;
    // For example, fminFloatSpinEdit starts at 13.95, stays within 0.01 to 100, and each step
    // moves it by 0.1.
    double increment, min, max, initial;
    // The tab orders of both tables share one numbering with no value used twice. Entry fields
    // take 2 to 5, 7, 17, 18, 20 and 21, and display fields take 6 and 8 to 16.
    int tab_order;
    std::string_view hint;
    std::string_view unit;  // for readers and accessibility
};

// Every entry field has this height; rows give only their width.
inline constexpr int kEntryHeight = 23;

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

// One read-only result field with its caption label beside it.
struct DisplayFieldRow {
    std::string_view name;
    int left, top;
    std::uint32_t colour;
    std::string_view pattern;
    int decimals;
    std::string_view caption;
    int label_left, label_top, label_width;
    // In every row, label_left + label_width + label_spacing equals left. For Cmax, 346 + 39 + 3 =
    // 388.
    int label_spacing;
    int tab_order;
    // The four Cr/Cp result rows leave the hint empty.
    std::string_view hint;
};

// Width and height shared by all display fields. Only the label width varies per row.
inline constexpr int kDisplayWidth = 54;
inline constexpr int kDisplayHeight = 17;
inline constexpr int kDisplayLabelHeight = 18;

// Shared by the Cmax row and the four frequency rows.
inline constexpr std::string_view kHintCmax = "errechnete maximale Kapazität des Schwingkreises";

// In every row label_top is one pixel above top. For example, Cmin's label is at 132 and its field
// at 133.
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

}  // namespace velkor::layout
