// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fields/gtk_display_field.h"

#include <algorithm>

namespace velkor {

GtkDisplayField::GtkDisplayField(DisplayField& model, const std::string& caption, int width, int height)
    : m_model(model), m_height(height)
{
    m_entry = gtk_entry_new();
    gtk_editable_set_editable(GTK_EDITABLE(m_entry), FALSE);
    gtk_entry_set_has_frame(GTK_ENTRY(m_entry), FALSE);
    gtk_entry_set_alignment(GTK_ENTRY(m_entry), 1.0f);
    gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 1);
    GtkBorder no_border{0, 0, 0, 0};
    gtk_entry_set_inner_border(GTK_ENTRY(m_entry), &no_border);
    gtk_widget_set_size_request(m_entry, width, height);
    GdkColor black = gtk::colour(gtk::clBlack);
    gtk_widget_modify_text(m_entry, GTK_STATE_NORMAL, &black);

    m_label = gtk_label_new(caption.c_str());
    gtk_misc_set_alignment(GTK_MISC(m_label), 0.0f, 1.0f);

    using namespace gtk;
    connect<gboolean(GtkWidget*, GdkEventFocus*)>(m_entry, "focus-in-event", [this](GtkWidget*, GdkEventFocus*) {
        m_model.FocusIn();
        gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
        return FALSE;
    }, true);
    // The click that gives the focus must not place the caret: GTK's entry
    // takes the focus and then puts the caret where the click was, which
    // undoes the selection made on focus-in. So that first press only gives
    // the focus, and so do the further presses of the same double or triple
    // click, which would select a word of the value ("2" of "122.2"). Once
    // focused, later clicks place the caret and select as usual.
    connect<gboolean(GtkWidget*, GdkEventButton*)>(m_entry, "button-press-event",
                                                   [this](GtkWidget* w, GdkEventButton* ev) -> gboolean {
                                                       if (ev->button != 1) return FALSE;
                                                       if (!gtk_widget_has_focus(w)) {
                                                           if (ev->type != GDK_BUTTON_PRESS) return FALSE;
                                                           gtk_widget_grab_focus(w);
                                                           m_focusing_click = true;
                                                           m_last_press = ev->time;
                                                           return TRUE;
                                                       }
                                                       return m_focusing_click && same_click(ev);
                                                   });
    connect<gboolean(GtkWidget*, GdkEventFocus*)>(m_entry, "focus-out-event", [this](GtkWidget*, GdkEventFocus*) {
        m_focusing_click = false;
        m_model.FocusOut();
        return FALSE;
    });

    m_model.on_text_changed = [this] { show_text(); };
    m_model.on_color_changed = [this] { show_colour(); };
    show_text();
    show_colour();
}

// Whether a press on the focused field continues the click that gave it
// the focus: the multi-click events of it, or a press within the desktop's
// double-click time of the last one.
bool GtkDisplayField::same_click(const GdkEventButton* ev)
{
    if (ev->type == GDK_2BUTTON_PRESS || ev->type == GDK_3BUTTON_PRESS) return true;
    gint double_click_ms = 400;
    g_object_get(gtk_widget_get_settings(m_entry), "gtk-double-click-time", &double_click_ms, nullptr);
    const guint32 since = ev->time - m_last_press;  // X time wraps round; the difference does not
    if (since > static_cast<guint32>(std::max(double_click_ms, 0))) {
        m_focusing_click = false;
        return false;
    }
    m_last_press = ev->time;
    return true;
}

void GtkDisplayField::show_text()
{
    gtk_entry_set_text(GTK_ENTRY(m_entry), m_model.text().c_str());
    // GTK keeps text and selection when the text is the same (122.2 both
    // focused and not), and a selection left in a field without the focus
    // is drawn white on the field's own colour: the value could no longer
    // be read once the focus had gone.
    if (m_model.focused())
        gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
    else
        gtk_editable_set_position(GTK_EDITABLE(m_entry), -1);
}

void GtkDisplayField::show_colour()
{
    GdkColor bg = gtk::colour(m_model.Color());
    gtk_widget_modify_base(m_entry, GTK_STATE_NORMAL, &bg);
    gtk_widget_modify_base(m_entry, GTK_STATE_ACTIVE, &bg);
}

void GtkDisplayField::place(GtkFixed* fixed, int left, int top, int label_height, int spacing)
{
    GtkRequisition req;
    gtk_widget_size_request(m_label, &req);
    gtk_widget_set_size_request(m_label, req.width, label_height);
    gtk_fixed_put(fixed, m_label, left - spacing - req.width, top + (m_height - label_height) / 2);
    gtk_fixed_put(fixed, m_entry, left, top);
}

}  // namespace velkor
