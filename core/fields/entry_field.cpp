// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fields/entry_field.h"

#include <cmath>

#include "core/fields/number_text.h"

namespace velkor {

// A maximum below the minimum is raised to it, so Min 5 and Max 3 give a range of 5..5; the
// initial value is only limited, since the field is off screen.
EntryField::EntryField(const Settings& s)
    : m_min(s.MinValue), m_max(s.MaxValue < s.MinValue ? s.MinValue : s.MaxValue),
      m_decimals(s.DecimalPlaces), m_increment(s.Increment)
{
    m_stored = Limit(s.Value);
}

double EntryField::Limit(double v) const
{
    if (v < m_min) return m_min;
    if (v > m_max) return m_max;
    return v;
}

double EntryField::Value() const
{
    if (!m_on_screen) return m_stored;
    // A partial text such as "-" spells no number, so the last committed value stands in for it.
    return m_text_number ? *m_text_number : m_committed;
}

void EntryField::SetValue(double v)
{
    if (std::isnan(v)) return;
    // The comparison uses the unlimited v, so writing 100 again when the value is 100 fires
    // nothing.
    if (v == Value()) return;
    m_stored = Limit(v);
    if (!m_on_screen) return;
    set_shown(m_stored);
    fire_change();
}

void EntryField::set_shown(double v)
{
    set_text(format_fixed_even(v, m_decimals));
    // Committed and stored take the number the rounded text spells: 3.14159 with 2 decimals shows
    // "3.14" and commits 3.14.
    m_committed = m_text_number.value_or(v);
    m_stored = m_committed;
    if (on_text_changed) on_text_changed();
}

void EntryField::set_text(std::string text)
{
    m_text = std::move(text);
    m_text_number = parse_number(m_text);
}

void EntryField::fire_change()
{
    if (OnChange) OnChange(*this);
}

void EntryField::relimit()
{
    if (!m_on_screen) {
        m_stored = Limit(m_stored);
        return;
    }
    // Only a change in the text or the committed value fires the event.
    show_and_notify(Limit(Value()));
}

// Shows v on screen; the change event fires only when text or committed
// value actually changed. A program write (SetValue) compares the value
// written instead, before limiting.
void EntryField::show_and_notify(double v)
{
    std::string old_text = m_text;
    double old_committed = m_committed;
    set_shown(v);
    if (m_text != old_text || m_committed != old_committed) fire_change();
}

void EntryField::SetMinValue(double v)
{
    m_min = v;
    // The maximum is kept at least equal to the minimum.
    if (m_max < m_min) m_max = m_min;
    relimit();
}

void EntryField::SetMaxValue(double v)
{
    m_max = v < m_min ? m_min : v;
    relimit();
}

void EntryField::SetDecimalPlaces(int d)
{
    m_decimals = d < 0 ? 0 : d;
    relimit();
}

void EntryField::SetIncrement(double v)
{
    m_increment = v;
    relimit();
}

void EntryField::SetEnabled(bool e)
{
    if (m_enabled == e) return;
    m_enabled = e;
    if (on_enabled_changed) on_enabled_changed();
}

void EntryField::Show()
{
    if (m_on_screen) return;
    m_on_screen = true;
    set_shown(m_stored);
}

char EntryField::FilterKey(char32_t c) const
{
    if (c >= U'0' && c <= U'9') return static_cast<char>(c);
    switch (c) {
    case U'+':
    case U'-':
        return static_cast<char>(c);
    case U'.':
    case U',':
        // With no decimals, a point or comma key is dropped entirely.
        return m_decimals == 0 ? 0 : '.';
    default:
        return 0;
    }
}

namespace {

// One pass of the text correction; returns the text unchanged when it
// needs none, which ends the loop.
std::string corrected(std::string text, double min, double max, int decimals)
{
    // Texts that are only a sign or a point are kept, so typing can continue.
    if (text.empty() || text == "+" || text == "-" || text == "." || text == ",") return text;
    if (text.find(',') != std::string::npos) {
        for (char& ch : text)
            if (ch == ',') ch = '.';
        // ",5" becomes ".5" and then "0.5".
        if (text[0] == '.') text.insert(0, 1, '0');
    }
    // Text that cannot be parsed counts as 0, so with a minimum of 5, typing "1" is replaced at
    // once by "5".
    double n = parse_number(text).value_or(0.0);
    if (n < min) {
        text = format_shortest15(min);
    } else if (n > max) {
        text = format_shortest15(max);
    }
    std::size_t dot = text.find('.');
    if (dot != std::string::npos && text.size() > 1) {
        std::size_t after = text.size() - dot - 1;
        // Extra decimals are cut off, not rounded: "3.147" becomes "3.14" with 2 decimals.
        if (after > static_cast<std::size_t>(decimals)) text.resize(dot + 1 + static_cast<std::size_t>(decimals));
    }
    return text;
}

}  // namespace

bool EntryField::UserEdited(std::string_view new_text)
{
    if (!m_on_screen) return false;
    std::string text(new_text);
    if (m_decimals == 0) {
        set_text(text);
        // With no decimals, every edit commits at once, and the result is true when the commit
        // rewrote the text.
        Commit();
        return m_text != new_text;
    }
    // A corrected text is a further change and is corrected again until it
    // stands; every pass shortens it or replaces it by a limit, so this ends.
    for (int guard = 0; guard < 16; ++guard) {
        std::string next = corrected(text, m_min, m_max, m_decimals);
        if (next == text) break;
        text = std::move(next);
    }
    bool was_corrected = text != new_text;
    set_text(std::move(text));
    if (was_corrected && on_text_changed) on_text_changed();
    // The event fires after every edit, even when the text needed no correction.
    fire_change();
    return was_corrected;
}

void EntryField::Commit()
{
    if (!m_on_screen) return;
    // A text that spells no number is replaced by the last committed value.
    show_and_notify(m_text_number ? Limit(*m_text_number) : m_committed);
}

void EntryField::Step(int direction)
{
    if (!m_on_screen) return;
    // Committing first makes the step start from the typed number; for example, 99.5 plus an
    // increment of 1 is limited to 100.
    Commit();
    show_and_notify(Limit(direction >= 0 ? m_committed + m_increment : m_committed - m_increment));
}

}  // namespace velkor
