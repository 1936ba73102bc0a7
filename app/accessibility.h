// SPDX-License-Identifier: GPL-3.0-or-later
// Names and descriptions for screen readers: every field and button of the
// main window is announced by its label, unit and variant, with its hint as
// description, and every picture by what it shows.
#pragma once

namespace velkor {

class TVelkorForm;
void describe_for_screen_readers(TVelkorForm& form);

}  // namespace velkor
