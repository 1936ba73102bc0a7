// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc's words on stderr: every line begins with the program's name,
// every cause is German whatever the locale says, and every text the caller
// typed is shown shortened and with its unprintable bytes escaped, so one
// message stays one readable line. Deciding what to say is left to callers.
#pragma once

#include <string>
#include <string_view>

namespace velkor::cli {

// The German name of an errno value, e.g. ENOSPC "kein Platz mehr auf dem
// Gerät"; an unknown one gives "Systemfehler Nr. 123". Not strerror: under
// the C locale that would be English.
std::string system_error_text(int err);

// A typed argument for a message: valid UTF-8 passes, anything else byte by
// byte as \xNN (so do control characters, and '\' doubles), and a text longer
// than 40 characters ends after 40 with "…":
//   "13,95" -> "13,95", "\xff" -> "\\xFF", "a\nb" -> "a\\x0Ab".
std::string shown_argument(std::string_view typed);

// A path for a message, escaped the same way; a long one keeps its last 60
// characters, where the file name is, behind "…".
std::string shown_path(std::string_view path);

// "velkor-calc: " + text + '\n'.
std::string message_line(std::string_view text);

}  // namespace velkor::cli
