// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a user at an entry field: a setting of one of the four
// kinds of field in the main window, then a sequence of typed keys, pastes,
// deletions, Enter, arrow steps, program writes and the first showing.
// After every operation the field must hold a value in its range and show a
// text that the correction rules can leave standing; a crash, a sanitizer
// report or a broken invariant (trap) is a finding.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/fields/entry_field.h"
#include "core/fields/number_text.h"

namespace {

using namespace velkor;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// The four settings of the window's entry fields.
constexpr EntryField::Settings kKinds[] = {
    {0.01, 100, 2, 0.1, 13.95},    // band limits
    {0.01, 10000, 2, 0.1, 1},      // coil
    {0.1, 2000, 1, 1, 50},         // variable capacitor
    {0, 999999.9, 1, 0.1, 0},      // chosen capacitors
};

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}
    bool empty() const { return m_p == m_end; }
    std::uint8_t byte() { return m_p == m_end ? 0 : *m_p++; }
    std::string text(std::size_t max) {
        std::size_t n = byte() % (max + 1);
        std::string s;
        while (n-- > 0 && !empty()) s += static_cast<char>(byte());
        return s;
    }
    double number() {
        // Mostly values near the ranges, sometimes any bit pattern (NaN, infinities, subnormals).
        static constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity(),
                                              0.0, -0.0, 0.005, 0.015, 0.05, 0.25, 0.35, 99.995, 100.005,
                                              999999.95, 1e300, -1e300, 5e-324};
        const std::uint8_t how = byte();
        if (how < 64) return kSpecial[how % std::size(kSpecial)];
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
        if (how < 160) return static_cast<double>(bits % 2000000) / 1000.0 - 10.0;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

// The caret and the selection a widget would hand over: [from, to) in the text.
struct Span {
    std::size_t from, to;
};
Span span(Bytes& in, const std::string& text) {
    const std::size_t from = in.byte() % (text.size() + 1);
    const std::uint8_t selection = in.byte();
    if ((selection & 1) == 0) return {from, from};  // a bare caret
    return {from, from + (selection >> 1) % (text.size() - from + 1)};
}

std::string replaced(const std::string& text, Span s, std::string_view by) {
    return text.substr(0, s.from) + std::string(by) + text.substr(s.to);
}

bool in_range(const EntryField& f, double v) { return v >= f.MinValue() && v <= f.MaxValue(); }

// A text that the correction leaves standing: one of the lone texts kept as
// typed, or a text without ',' whose number (0 for no number) lies in the
// range and that has no more characters after its first '.' than decimals.
void check_text_may_stand(const EntryField& f) {
    const std::string& t = f.text();
    if (t.empty() || t == "+" || t == "-" || t == "." || t == ",") return;
    check(t.find(',') == std::string::npos);
    check(in_range(f, parse_number(t).value_or(0.0)));
    const std::size_t dot = t.find('.');
    if (dot != std::string::npos && t.size() > 1)
        check(t.size() - dot - 1 <= static_cast<std::size_t>(f.DecimalPlaces()));
}

// A text the field has built itself: exactly DecimalPlaces decimals, a
// number in range, the committed value.
void check_own_text(const EntryField& f) {
    const std::string& t = f.text();
    const std::size_t dot = t.find('.');
    check(dot != std::string::npos && t.size() - dot - 1 == static_cast<std::size_t>(f.DecimalPlaces()));
    const auto n = parse_number(t);
    check(n && *n == f.committed());
}

void check_field(const EntryField& f) {
    const double v = f.Value();
    check(!std::isnan(v));
    check(in_range(f, v));
    if (!f.OnScreen()) {
        check(f.text().empty());
        return;
    }
    check(in_range(f, f.committed()));
    check_text_may_stand(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    EntryField field{kKinds[in.byte() % std::size(kKinds)]};
    int changes = 0;
    field.OnChange = [&](EntryField&) { ++changes; };
    check_field(field);

    for (int ops = 0; !in.empty() && ops < 200; ++ops) {
        const std::string before_text = field.text();
        const double before_committed = field.committed();
        const bool was_on_screen = field.OnScreen();
        changes = 0;
        bool own_text = false;
        switch (in.byte() % 9) {
        case 0:
        case 1: {  // a typed key over the caret or the selection
            static constexpr char32_t kKeys[] = {U'0', U'1', U'2', U'5', U'9', U'+', U'-', U'.', U',',
                                                 U'e', U' ', U'a', U'\u00e4', U'\u221e', U'\t', U'\b'};
            const char32_t key = kKeys[in.byte() % std::size(kKeys)];
            const char c = field.FilterKey(key);
            check(c == 0 || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
            if (c == 0 || !field.OnScreen()) break;
            field.UserEdited(replaced(field.text(), span(in, field.text()), std::string_view(&c, 1)));
            break;
        }
        case 2:  // a paste: no key filter
            if (field.OnScreen()) field.UserEdited(replaced(field.text(), span(in, field.text()), in.text(24)));
            break;
        case 3: {  // backspace or delete: the selection, or one character
            if (!field.OnScreen()) break;
            Span s = span(in, field.text());
            if (s.from == s.to && s.from > 0) --s.from;
            field.UserEdited(replaced(field.text(), s, ""));
            break;
        }
        case 4:
            field.Commit();
            own_text = field.OnScreen();
            break;
        case 5:
            field.Step((in.byte() & 1) ? 1 : -1);
            own_text = field.OnScreen();
            break;
        case 6: {
            const double v = in.number();
            const double was = field.Value();
            field.SetValue(v);
            if (std::isnan(v) || v == was) {
                check(field.text() == before_text && field.committed() == before_committed && changes == 0);
            } else if (field.OnScreen()) {
                own_text = true;
                check(field.committed() == parse_number(format_fixed_even(field.Limit(v), field.DecimalPlaces())));
            } else {
                check(field.Value() == field.Limit(v));
            }
            break;
        }
        case 7: {
            const bool first = !field.OnScreen();
            field.Show();
            own_text = first;
            check(changes == 0);
            break;
        }
        case 8:
            // Reads have no side effects.
            (void)field.Value();
            check(field.text() == before_text && field.committed() == before_committed && changes == 0);
            break;
        }
        check_field(field);
        if (own_text) check_own_text(field);
        if (!field.OnScreen()) check(changes == 0);
        // Every change of the text or of the committed value is announced
        // (the first showing excepted).
        if (was_on_screen && (field.text() != before_text || field.committed() != before_committed))
            check(changes > 0);
    }
    return 0;
}
