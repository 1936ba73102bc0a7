// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/hints.h"

namespace velkor::gtk {
namespace {

// Key under which set_hint keeps the control's own copy of its hint. Setting a new hint frees the
// old copy with g_free, and GObject frees the last one when the control is finalized.
const char* const kHintKey = "velkor-hint";
// Marks a container whose "query-tooltip" handler is already connected, so that calling show_hints
// again does not connect it a second time.
const char* const kAnswersKey = "velkor-hints-answer";

// Half-open test. For an allocation at x 10 with width 5, x 10 to 14 are inside and 15 is not, so
// two controls that touch never both claim the shared edge.
bool contains(const GtkAllocation& a, int x, int y)
{
    return x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
}

// The child of `fixed` that holds `w` (or is it).
GtkWidget* child_holding(GtkFixed* fixed, GtkWidget* w)
{
    while (w && gtk_widget_get_parent(w) != GTK_WIDGET(fixed)) w = gtk_widget_get_parent(w);
    return w;
}

// Returning FALSE shows no tooltip at all. That is how a topmost control without a hint hides the
// hint of whatever lies beneath it.
gboolean answer(GtkWidget* fixed, gint x, gint y, gboolean keyboard_mode, GtkTooltip* tooltip)
{
    GtkWidget* control = nullptr;
    if (keyboard_mode) {
        // Ctrl+F1: the hint of the control with the keyboard focus.
        GtkWidget* top = gtk_widget_get_toplevel(fixed);
        // The focus may sit in a widget nested inside a child of the container. Walking up finds
        // the direct child that carries the hint. A focus outside the container, or no focus,
        // walks up to null.
        if (GTK_IS_WINDOW(top)) control = child_holding(GTK_FIXED(fixed), gtk_window_get_focus(GTK_WINDOW(top)));
    } else {
        control = control_at(GTK_FIXED(fixed), x, y);
    }
    const char* hint = control ? hint_of(control) : nullptr;
    if (!hint) return FALSE;
    gtk_tooltip_set_text(tooltip, hint);
    // Moving on to another control hides the tooltip and asks again.
    GtkAllocation a;
    gtk_widget_get_allocation(control, &a);
    gtk_tooltip_set_tip_area(tooltip, &a);
    return TRUE;
}

}  // namespace

void set_hint(GtkWidget* control, std::string_view hint)
{
    // An empty hint stores null, which hint_of then reports as no hint.
    g_object_set_data_full(G_OBJECT(control), kHintKey, hint.empty() ? nullptr : g_strndup(hint.data(), hint.size()),
                           g_free);
}

const char* hint_of(GtkWidget* control)
{
    return static_cast<const char*>(g_object_get_data(G_OBJECT(control), kHintKey));
}

GtkWidget* control_at(GtkFixed* fixed, int x, int y)
{
    // Children are listed from the lowest to the topmost.
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    GtkWidget* found = nullptr;
    // Walks backwards from the topmost child and stops at the first hit. A control over the
    // background picture therefore wins, although both contain the point.
    for (GList* l = g_list_last(children); l && !found; l = l->prev) {
        GtkWidget* child = GTK_WIDGET(l->data);
        GtkAllocation a;
        gtk_widget_get_allocation(child, &a);
        // Children that are not drawable are skipped, so a hidden control neither shows its hint
        // nor hides the one below it.
        if (gtk_widget_is_drawable(child) && contains(a, x, y)) found = child;
    }
    g_list_free(children);
    return found;
}

void show_hints(GtkFixed* fixed, bool on)
{
    GObject* object = G_OBJECT(fixed);
    if (!g_object_get_data(object, kAnswersKey)) {
        connect<gboolean(GtkWidget*, gint, gint, gboolean, GtkTooltip*)>(fixed, "query-tooltip", answer);
        g_object_set_data(object, kAnswersKey, GINT_TO_POINTER(1));
    }
    // Switching off only clears has-tooltip. The handler stays connected for the next switch on.
    gtk_widget_set_has_tooltip(GTK_WIDGET(fixed), on);
}

}  // namespace velkor::gtk
