// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric entry field: one double with a range, a number of decimals, an
// arrow step and a change event. This is the whole behaviour of the field; a
// toolkit widget only mirrors `text()` and routes the user's actions here.
//
// Two states. Off screen (until `Show`): a write only limits the stored value
// and a read returns it unrounded; no change event. On screen: the shown text
// is the truth, a read returns the number it spells (or the committed value
// while it spells none), and every change fires `OnChange` synchronously,
// before the operation that caused it returns, so handlers may nest.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

class EntryField {
public:
    struct Settings {
        double MinValue = 0;
        double MaxValue = 100;
        int DecimalPlaces = 2;
        double Increment = 1;
        double Value = 0;  // initial value, written off screen
    };

    EntryField() = default;
    explicit EntryField(const Settings& s);

    // --- properties -------------------------------------------------------
    double Value() const;
    void SetValue(double v);

    double MinValue() const { return m_min; }
    double MaxValue() const { return m_max; }
    int DecimalPlaces() const { return m_decimals; }
    double Increment() const { return m_increment; }
    void SetMinValue(double v);
    void SetMaxValue(double v);
    void SetDecimalPlaces(int d);
    void SetIncrement(double v);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool e);

    bool OnScreen() const { return m_on_screen; }
    // First showing: builds the text from the stored value; no change event.
    void Show();

    // Shown text (empty while off screen) and the last committed number.
    const std::string& text() const { return m_text; }
    double committed() const { return m_committed; }

    // --- user actions (on screen) ----------------------------------------
    // Key filter for a typed character. Returns the character to insert
    // ('.' for ',' too) or 0 when the key is dropped.
    char FilterKey(char32_t c) const;
    // The text after a user edit (typing, paste, delete): runs the correction
    // loop, then fires the change event. Returns true when the text had to be
    // corrected, so a widget knows to place its caret anew.
    bool UserEdited(std::string_view new_text);
    // Enter or focus-out.
    void Commit();
    // Arrow button or Up/Down key: commit, then step by +-Increment.
    void Step(int direction);

    // --- events ------------------------------------------------------------
    std::function<void(EntryField&)> OnChange;
    // For a widget: the text or the enabled state changed by the model.
    std::function<void()> on_text_changed;
    std::function<void()> on_enabled_changed;

    double Limit(double v) const;

private:
    void set_shown(double v);  // text and committed value from a limited v
    void fire_change();
    void show_and_notify(double v);
    void relimit();
    void set_text(std::string text);

    double m_min = 0, m_max = 100;
    int m_decimals = 2;
    double m_increment = 1;
    double m_stored = 0;
    double m_committed = 0;
    std::string m_text;
    // The number m_text spells, parsed once per text, not once per read
    // (a calculation reads each field several times).
    std::optional<double> m_text_number;
    bool m_on_screen = false;
    bool m_enabled = true;
};

}  // namespace velkor
