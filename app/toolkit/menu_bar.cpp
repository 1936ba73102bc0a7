// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/menu_bar.h"

namespace velkor::gtk {
namespace {

bool pointer_inside(GtkWidget* item, const GdkEventButton* ev)
{
    // A menu item has no window of its own; its allocation is in its
    // parent's window.
    GdkWindow* window = gtk_widget_get_window(item);
    if (!window) return false;
    int ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(item, &a);
    const double x = ev->x_root - ox - a.x, y = ev->y_root - oy - a.y;
    return x >= 0 && x < a.width && y >= 0 && y < a.height;
}

gboolean release(GtkWidget* bar, GdkEventButton* ev)
{
    GtkMenuShell* shell = GTK_MENU_SHELL(bar);
    if (!shell->active) return FALSE;
    GtkWidget* item = shell->active_menu_item;  // GTK 2 has no getter for it
    // An open submenu stays open, as GTK has it.
    if (item && GTK_IS_MENU_ITEM(item) && gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) return FALSE;
    if (item && GTK_IS_MENU_ITEM(item) && gtk_widget_is_sensitive(item) && pointer_inside(item, ev)) {
        // Closes the bar's grab first, then emits "activate"; GTK's own
        // release handler does not run, so a long press chooses it only once.
        gtk_menu_shell_activate_item(shell, item, TRUE);
        return TRUE;
    }
    // Released off the item: nothing is chosen and no menu is open. GTK
    // would keep the bar active after a quick release, holding the pointer
    // grabbed with nothing on screen to show it, so that the next click
    // anywhere in the window only closed that invisible menu.
    gtk_menu_shell_deactivate(shell);
    return TRUE;
}

}  // namespace

void choose_on_click(GtkMenuShell* bar)
{
    connect<gboolean(GtkWidget*, GdkEventButton*)>(bar, "button-release-event", release);
}

}  // namespace velkor::gtk
