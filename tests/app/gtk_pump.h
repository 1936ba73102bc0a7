// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting on a real X session: the server and GTK deliver events when they
// get to it, so window tests wait for what they expect, never a fixed pause.
// Include after the app's headers (Xlib's macros clash with theirs).
#pragma once

#include <chrono>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace velkor::testing {

inline Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Lets the X server and GTK deliver everything that is under way.
inline void pump(int ms = 40)
{
    XSync(xdisplay(), False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        while (gtk_events_pending()) gtk_main_iteration();
        g_usleep(1000);
    } while (std::chrono::steady_clock::now() < end);
}

// True as soon as pred holds, false if it still does not after ms.
template <typename Pred>
bool wait_for(Pred pred, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        pump(10);
        if (pred()) return true;
    }
    return pred();
}

}  // namespace velkor::testing
