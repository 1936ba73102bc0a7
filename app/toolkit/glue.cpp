// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/glue.h"

#include <exception>

#include "app/toolkit/application.h"

namespace velkor::gtk {

void detail::report_current_exception()
{
    try {
        // Rethrows the exception in flight, so this must be called from inside a catch block, as
        // guarded does.
        throw;
    } catch (const std::exception& e) {
        Application::instance().ShowException(e.what());
    } catch (...) {
        Application::instance().ShowException("Unknown error");
    }
}

GtkWidget* image_taking(GdkPixbuf* pixbuf)
{
    GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
    // The image holds its own reference to the pixbuf, so the caller's reference is dropped here.
    if (pixbuf) g_object_unref(pixbuf);
    return image;
}

void set_pixel_size(GtkWidget* label, int px)
{
    PangoAttrList* attrs = pango_attr_list_new();
    // An absolute size is in device units, so the text is px pixels high at any resolution; it
    // replaces any attributes the label had before.
    pango_attr_list_insert(attrs, pango_attr_size_new_absolute(px * PANGO_SCALE));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);
}

void name_control(GtkWidget* w, const char* name)
{
    gtk_widget_set_name(w, name);
    // The accessible object may be null, and then only the widget name is set.
    if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_accessible_id(a, name);
}

// For example "Save && &Exit_" gives "Save & _Exit__", and a lone '&' at the end becomes '_'.
std::string mnemonic(std::string_view caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (caption[i] == '_') {
            out += "__";
        } else {
            out += caption[i];
        }
    }
    return out;
}

std::string caption_text(std::string_view caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // "&&" keeps one '&' and a single '&' is dropped, so "&Save && Quit" reads "Save &
            // Quit".
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

}  // namespace velkor::gtk
