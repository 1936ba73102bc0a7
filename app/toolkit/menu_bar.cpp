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

// Ends an active bar that shows nothing: no item highlighted, no menu
// open, and the pointer off the bar. GTK keeps the bar active then, with
// the pointer and keyboard grabbed and nothing on screen to show it, so the
// next click or key in the window only ended that invisible menu. It comes
// to that when the pointer leaves an item without a submenu, which takes
// its highlight away: after a press on "Info" dragged off it, or after
// opening "Programm" and moving over "Info" and on off the bar.
gboolean end_if_showing_nothing(gpointer data)
{
    auto* bar = static_cast<GtkWidget*>(data);
    GtkMenuShell* shell = GTK_MENU_SHELL(bar);
    if (shell->active && !shell->active_menu_item && gtk_widget_get_realized(bar)) {
        int x = -1, y = -1;
        gtk_widget_get_pointer(bar, &x, &y);  // in the bar's own window
        GtkAllocation a;
        gtk_widget_get_allocation(bar, &a);
        if (x < 0 || y < 0 || x >= a.width || y >= a.height) gtk_menu_shell_deactivate(shell);
    }
    g_object_unref(bar);
    return FALSE;
}

// Looked at once GTK has finished the crossing: moving from one item to
// the next deselects the first before it selects the second.
void look_when_idle(GtkWidget* bar) { g_idle_add(end_if_showing_nothing, g_object_ref(bar)); }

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
    GtkWidget* widget = GTK_WIDGET(bar);
    connect<gboolean(GtkWidget*, GdkEventCrossing*)>(bar, "leave-notify-event", [widget](GtkWidget*, GdkEventCrossing*) {
        look_when_idle(widget);
        return FALSE;
    });
    GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* l = items; l; l = l->next)
        connect<void(GtkMenuItem*)>(l->data, "deselect", [widget](GtkMenuItem*) { look_when_idle(widget); });
    g_list_free(items);
}

}  // namespace velkor::gtk
