// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric display field: a read-only value that keeps each written
// number rounded to `Decimals` and shows it with a "#,0.0"-style pattern.
//
// Rounding on write takes its decision on the product v x 10^d formed in
// extended precision (ties to even); for the one to four decimals the window
// uses that product is exact. The pattern rounds the stored double half away from zero, again on
// its exact value. So 14.1346 is stored as 14.135 (the double just below it)
// and shown as 14.13, while 14.1254 is stored as 14.125 and shown as 14.13.
//
// A value that cannot be rounded (not finite, or |v x 10^d| >= 2^63) is kept
// as it is and shown as "NaN", "∞", "-∞" or its plain digits; nothing here
// ever raises or asks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velkor {

class DisplayField {
public:
    struct Settings {
        int Decimals = 2;
        std::string DisplayFormat = "#,0.00";
        std::uint32_t Color = 0xF0FBFF;  // background, red in the low byte
    };

    DisplayField();
    explicit DisplayField(const Settings& s);

    double Value() const { return m_value; }
    void SetValue(double v);

    int Decimals() const { return m_decimals; }
    void SetDecimals(int d);  // 0..11; anything else is ignored

    const std::string& DisplayFormat() const { return m_format; }
    void SetDisplayFormat(std::string f);

    std::uint32_t Color() const { return m_color; }
    void SetColor(std::uint32_t c);

    // Shown text: the pattern text, or the focus text while focused.
    const std::string& text() const { return m_text; }
    bool focused() const { return m_focused; }
    // Clicked into: shows the value in shortest form, all of it selected.
    void FocusIn();
    // Focus leaves: the text is read back, rounded and shown with the pattern.
    void FocusOut();

    // For a widget: text or colour changed.
    std::function<void()> on_text_changed;
    std::function<void()> on_color_changed;

    double Round(double v) const;

private:
    void rebuild_text();

    double m_value = 0;
    int m_decimals = 2;
    std::string m_format = "#,0.00";
    int m_pattern_decimals = 2;
    std::uint32_t m_color = 0xF0FBFF;
    std::string m_text;
    bool m_focused = false;
};

}  // namespace velkor
