// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/glue.h"

#include <exception>

#include "app/toolkit/application.h"

namespace velkor::gtk {

void guarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        Application::instance().ShowException(e.what());
    } catch (...) {
        Application::instance().ShowException("Unknown error");
    }
}

void name_control(GtkWidget* w, const char* name)
{
    gtk_widget_set_name(w, name);
    if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_accessible_id(a, name);
}

std::string mnemonic(const char* caption)
{
    std::string out;
    for (const char* p = caption; *p; ++p) {
        if (*p == '&') {
            if (p[1] == '&') {
                out += '&';
                ++p;
            } else {
                out += '_';
            }
        } else if (*p == '_') {
            out += "__";
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace velkor::gtk
