// SPDX-License-Identifier: GPL-3.0-or-later
// Centring a window by its frame. GTK centres a window's client area; the
// window manager then adds its title bar and borders round it, and the
// frame ends up half a title bar below the centre. So before a window is
// first shown we ask the window manager which frame it will get
// (_NET_REQUEST_FRAME_EXTENTS) and place the frame ourselves; where the
// window manager does not tell, the client area is centred, as before.
#pragma once

#include <optional>

#include "core/form/geometry.h"
#include "app/toolkit/glue.h"

namespace velkor::gtk {

// The extents of the frame that the window manager will give `window`
// (realized, not yet shown), or none when it cannot tell within `wait_ms`.
std::optional<geometry::FrameExtents> request_frame_extents(GtkWindow* window, int wait_ms);

// The frame of a shown window on the screen; its client area when it has
// no frame.
geometry::Rect frame_rect(GtkWindow* window);

// Moves the not yet shown `window` so that its frame is centred on the
// monitor under the pointer.
void centre_on_screen(GtkWindow* window);

// Moves the not yet shown `window` so that its frame is centred on the
// frame of the shown window `over` (on the screen when `over` is not shown).
void centre_over(GtkWindow* window, GtkWindow* over);

}  // namespace velkor::gtk
