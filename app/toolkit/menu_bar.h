// SPDX-License-Identifier: GPL-3.0-or-later
// A menu bar on which an ordinary click on an item without a submenu
// chooses it, as on every desktop. GTK 2 chooses such an item only when the
// button is released more than half a second after the press; a quicker
// release, which is what a click is, leaves the item merely highlighted.
#pragma once

#include "app/toolkit/glue.h"

namespace velkor::gtk {

// From now on a release of the pressing button over the highlighted item of
// `bar` that has no submenu chooses it (once), whatever the time since the
// press; a release off it chooses nothing and leaves the bar inactive.
// Items with a submenu keep GTK's behaviour. An active bar that shows
// nothing (no item highlighted, no menu open, the pointer elsewhere) ends,
// so that it never takes the next click or key unseen. Call it once the
// bar holds its items.
void choose_on_click(GtkMenuShell* bar);

}  // namespace velkor::gtk
