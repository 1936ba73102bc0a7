// SPDX-License-Identifier: GPL-3.0-or-later
// Which fields of the window belong to "1. Variante" and which to
// "2. Variante": the one place velkor-calc maps a variant's number to its
// fields, for the report, the standard values and the dial scale alike.
#pragma once

#include <type_traits>

#include "core/form/velkor_form_model.h"

namespace velkor::cli {

// Model is VelkorFormModel or const VelkorFormModel; the chosen values are
// writable only through a writable model.
template <class Model>
struct VariantFields {
    using Entry = std::conditional_t<std::is_const_v<Model>, const EntryField, EntryField>;

    int number;
    const char* arrangement;  // how Cr and Cp sit around the variable capacitor
    const DisplayField &cr, &cp;
    Entry &chosen_cr, &chosen_cp;
    const DisplayField &band_low, &band_high;
    const LineSeries& curve;
};

template <class Model>
VariantFields<Model> variant_fields(Model& m, int number)
{
    if (number == 1)
        return {1,
                "Cr in Reihe mit dem Drehko, Cp parallel dazu",
                m.Cr_RJLabeledFloatEdit,
                m.Cp_SJLabeledFloatEdit,
                m.Cr_RFloatSpinEdit,
                m.Cp_RFloatSpinEdit,
                m.BerechneteFrequenzMinRJLabeledFloatEdit,
                m.BerechneteFrequenzMaxRJLabeledFloatEdit,
                m.f_Cs_ChartLineSeries};
    return {2,
            "Cp parallel zum Drehko, Cr in Reihe dazu",
            m.Cr_PJLabeledFloatEdit,
            m.Cp_PJLabeledFloatEdit,
            m.Cr_PFloatSpinEdit,
            m.Cp_PFloatSpinEdit,
            m.BerechneteFrequenzMinPJLabeledFloatEdit,
            m.BerechneteFrequenzMaxPJLabeledFloatEdit,
            m.f_Cp_ChartLineSeries};
}

}  // namespace velkor::cli
