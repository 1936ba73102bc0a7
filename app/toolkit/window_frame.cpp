// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/window_frame.h"

#include <poll.h>

#include <chrono>

// Xlib's macros (None, Bool, Status) come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace velkor::gtk {
namespace {

using geometry::FrameExtents;
using geometry::Rect;

// A window manager that offers the request answers within milliseconds;
// one that does not answer costs the start no more than this (a window
// manager on a busy machine may take a good part of it).
constexpr int kFrameExtentsWaitMs = 1000;

// No window manager draws a border wider than this.
constexpr int kLargestBorder = 500;

std::optional<FrameExtents> read_frame_extents(Display* d, Window w, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_error_trap_push();
    const int status =
        XGetWindowProperty(d, w, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    const bool failed = gdk_error_trap_pop() != 0 || status != Success;
    std::optional<FrameExtents> result;
    if (!failed && data && type == XA_CARDINAL && format == 32 && count == 4) {
        // Format 32 comes as longs, whatever their width.
        const long* v = reinterpret_cast<const long*>(data);
        bool sane = true;
        for (int i = 0; i < 4; ++i) sane = sane && v[i] >= 0 && v[i] <= kLargestBorder;
        if (sane)
            result = FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                                  static_cast<int>(v[3])};
    }
    if (data) XFree(data);
    return result;
}

Rect monitor_at(GdkScreen* screen, int x, int y)
{
    int n = gdk_screen_get_monitor_at_point(screen, x, y);
    if (n < 0) n = 0;
    GdkRectangle m;
    gdk_screen_get_monitor_geometry(screen, n, &m);
    return Rect{m.x, m.y, m.width, m.height};
}

void move_frame_to_centre(GtkWindow* window, const Rect& area, const Rect& bounds)
{
    gtk_widget_realize(GTK_WIDGET(window));
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    // The window manager draws no resize handle on a window of fixed size;
    // it must know that the size is fixed before it tells the frame, but
    // GTK says so only while showing the window.
    if (!gtk_window_get_resizable(window)) {
        GdkGeometry fixed{};
        fixed.min_width = fixed.max_width = width;
        fixed.min_height = fixed.max_height = height;
        gdk_window_set_geometry_hints(gtk_widget_get_window(GTK_WIDGET(window)), &fixed,
                                      static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    const FrameExtents e = request_frame_extents(window, kFrameExtentsWaitMs).value_or(FrameExtents{});
    const geometry::Point p = geometry::centred_frame(area, bounds, width, height, e);
    // Our position, not the toolkit's client-area centring.
    gtk_window_set_position(window, GTK_WIN_POS_NONE);
    gtk_window_set_gravity(window, GDK_GRAVITY_NORTH_WEST);
    gtk_window_move(window, p.x, p.y);
}

}  // namespace

std::optional<FrameExtents> request_frame_extents(GtkWindow* window, int wait_ms)
{
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk_window || !GDK_IS_WINDOW(gdk_window)) return std::nullopt;
    GdkScreen* screen = gtk_window_get_screen(window);
    if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
        return std::nullopt;
    GdkDisplay* display = gdk_screen_get_display(screen);
    Display* d = GDK_DISPLAY_XDISPLAY(display);
    const Window w = GDK_WINDOW_XID(gdk_window);
    const Atom extents = gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS");
    if (auto known = read_frame_extents(d, w, extents)) return known;

    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_REQUEST_FRAME_EXTENTS");
    ev.xclient.format = 32;
    XSendEvent(d, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(d);

    // Each look at the property is a round trip; between looks we sleep
    // until the server sends something, a few milliseconds at most. The
    // events read meanwhile stay queued for GDK.
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(wait_ms);
    const int slice_ms = 5, slices = wait_ms / slice_ms + 1;
    for (int i = 0; i < slices; ++i) {
        if (auto answer = read_frame_extents(d, w, extents)) return answer;
        if (Clock::now() >= end) break;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, slice_ms);
    }
    return std::nullopt;
}

Rect frame_rect(GtkWindow* window)
{
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window));
    if (!w) return Rect{};
    GdkRectangle r;
    gdk_window_get_frame_extents(w, &r);
    return Rect{r.x, r.y, r.width, r.height};
}

void centre_on_screen(GtkWindow* window)
{
    GdkScreen* screen = gtk_window_get_screen(window);
    int x = 0, y = 0;
    gdk_window_get_pointer(gdk_screen_get_root_window(screen), &x, &y, nullptr);
    const Rect monitor = monitor_at(screen, x, y);
    move_frame_to_centre(window, monitor, monitor);
}

void centre_over(GtkWindow* window, GtkWindow* over)
{
    if (!over || !gtk_widget_get_visible(GTK_WIDGET(over)) || !gtk_widget_get_window(GTK_WIDGET(over))) {
        centre_on_screen(window);
        return;
    }
    const Rect area = frame_rect(over);
    const Rect monitor =
        monitor_at(gtk_window_get_screen(over), area.left + area.width / 2, area.top + area.height / 2);
    move_frame_to_centre(window, area, monitor);
}

}  // namespace velkor::gtk
