// SPDX-License-Identifier: GPL-3.0-or-later
// Hints as tooltips, found the way the controls stack: the control that lies
// on top under the pointer shows its hint, and a control without a hint shows
// nothing, even where it lies on a picture that has one.
//
// GTK 2 cannot do this on its own for controls placed in a fixed container:
// for a widget without a window of its own (a picture, a label, a button's
// face) it asks the first child of the container that contains the pointer,
// which is the lowest one, here the window-sized background picture. So the
// container answers every tooltip query itself, from the hints set here.
#pragma once

#include "app/toolkit/glue.h"

#include <string_view>

namespace velkor::gtk {

// The hint of a control placed directly in a fixed container; an empty hint
// is no hint.
void set_hint(GtkWidget* control, std::string_view hint);
// The control's hint, or nullptr.
const char* hint_of(GtkWidget* control);

// Switches the hints of the controls in `fixed` on or off as tooltips.
void show_hints(GtkFixed* fixed, bool on);

// The control of `fixed` whose hint shows at (x, y), in the container's
// coordinates: the topmost visible child there, or nullptr when none.
GtkWidget* control_at(GtkFixed* fixed, int x, int y);

}  // namespace velkor::gtk
