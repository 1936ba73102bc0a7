// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fields/display_field.h"

#include <cmath>

#include "core/fields/number_text.h"

namespace velkor {

// The default callbacks are still empty here, so building the text fires no event; with value 0
// and two pattern decimals the first text comes from the pattern.
DisplayField::DisplayField() { rebuild_text(); }

// The colour is taken directly rather than through SetColor, so no colour event fires during
// construction.
DisplayField::DisplayField(const Settings& s) : m_color(s.Color)
{
    // An out-of-range count is ignored, leaving the default of 2; SetDisplayFormat then builds the
    // text.
    SetDecimals(s.Decimals);
    SetDisplayFormat(s.DisplayFormat);
}

double DisplayField::Round(double v) const
{
    if (m_decimals == 0 || !std::isfinite(v)) return v;
    long double scale = 1.0L;
    for (int i = 0; i < m_decimals; ++i) scale *= 10.0L;
    long double product = static_cast<long double>(v) * scale;
    // At or above 2^63 the product is not rounded, and the value is kept as it is: d = 2 and v =
    // 1e18 give 1e20, which is returned unchanged.
    if (std::fabs(product) >= 0x1p63L) return v;
    long double n = std::nearbyint(product);  // ties to even
    double stored = static_cast<double>(n / scale);
    // With d = 2, -0.004 gives n = -0 and is stored as plain 0.
    return stored == 0 ? 0.0 : stored;  // no minus zero
}

void DisplayField::SetValue(double v)
{
    m_value = Round(v);
    rebuild_text();
}

void DisplayField::SetDecimals(int d)
{
    if (d < 0 || d > 11) return;
    m_decimals = d;
}

void DisplayField::SetDisplayFormat(std::string f)
{
    m_format = std::move(f);
    // "#,0.00": the zeros after the point are the decimals shown.
    std::size_t dot = m_format.find('.');
    m_pattern_decimals = 0;
    // Only the run of '0' or '#' right after the point counts: "#,0.00" gives 2, and "#,0" gives
    // 0.
    if (dot != std::string::npos)
        for (std::size_t i = dot + 1; i < m_format.size() && (m_format[i] == '0' || m_format[i] == '#'); ++i)
            ++m_pattern_decimals;
    rebuild_text();
}

void DisplayField::SetColor(std::uint32_t c)
{
    // Every calculation sets four colours; restyling a widget for the colour
    // it already has is wasted work.
    if (c == m_color) return;
    m_color = c;
    if (on_color_changed) on_color_changed();
}

void DisplayField::rebuild_text()
{
    // The pattern shows m_pattern_decimals digits, which can differ from m_decimals.
    m_text = m_focused ? format_shortest15(m_value) : format_pattern(m_value, m_pattern_decimals);
    if (on_text_changed) on_text_changed();
}

void DisplayField::FocusIn()
{
    m_focused = true;
    rebuild_text();
}

void DisplayField::FocusOut()
{
    if (!m_focused) return;
    m_focused = false;
    // Text that no longer spells a number leaves the value as it was.
    if (auto n = parse_number(m_text)) m_value = Round(*n);
    rebuild_text();
}

}  // namespace velkor
