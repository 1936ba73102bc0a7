// SPDX-License-Identifier: GPL-3.0-or-later
// What a message shows of the user's words: one readable line whatever was
// typed, and the German causes whatever the locale.
#include "cli/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using velkor::cli::shown_argument;
using velkor::cli::shown_path;
using velkor::cli::system_error_text;

TEST(Messages, TypedTextIsValidUtf8OnOneLine)
{
    const struct {
        std::string typed, shown;
    } cases[] = {
        {"13,95", "13,95"},
        {"µF ≤ 1 😀", "µF ≤ 1 😀"},
        {"a\nb\tc\x7f", "a\\x0Ab\\x09c\\x7F"},
        {"\xc2\x85", "\\xC2\\x85"},                      // C1 control NEL
        {"\xc0\xaf", "\\xC0\\xAF"},                      // overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},             // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},    // beyond U+10FFFF
        {"\xe2\x82", "\\xE2\\x82"},                      // cut short
        {"C:\\x", "C:\\\\x"},                            // a typed backslash stays apart from escapes
        {std::string(40, 'x'), std::string(40, 'x')},
        {std::string(41, 'x'), std::string(40, 'x') + "…"},
        {std::string(39, 'x') + "\xff\xff", std::string(39, 'x') + "\\xFF…"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown_argument(c.typed), c.shown) << c.shown;
}

TEST(Messages, LongPathKeepsItsFileName)
{
    EXPECT_EQ(shown_path("/tmp/skala.svg"), "/tmp/skala.svg");
    const std::string name = "/" + std::string(50, 'd') + "/skala\xff.svg";
    EXPECT_EQ(shown_path("/home" + name), "…" + std::string(49, 'd') + "/skala\\xFF.svg");
}

TEST(Messages, CausesAreGermanWithoutTheLocale)
{
    EXPECT_EQ(system_error_text(ENOSPC), "Kein Platz mehr auf dem Gerät");
    EXPECT_EQ(system_error_text(EPIPE), "Empfänger hat die Pipe geschlossen");
    EXPECT_EQ(system_error_text(9999), "Systemfehler Nr. 9999");
}

}  // namespace
