// SPDX-License-Identifier: GPL-3.0-or-later
// The display field on screen: a frameless, read-only GtkEntry with its
// caption label at the left, showing a DisplayField model. It is never
// reached by Tab but takes the focus when clicked, and then shows the value
// in full (all of it selected) until the focus leaves.
#pragma once

#include <string>

#include "core/fields/display_field.h"
#include "app/toolkit/glue.h"

namespace velkor {

class GtkDisplayField {
public:
    GtkDisplayField(DisplayField& model, const std::string& caption, int width, int height);
    GtkDisplayField(const GtkDisplayField&) = delete;
    GtkDisplayField& operator=(const GtkDisplayField&) = delete;

    GtkWidget* entry() const { return m_entry; }
    GtkWidget* label() const { return m_label; }
    DisplayField& model() const { return m_model; }

    // Places field and label in `fixed`: the label's right edge `spacing`
    // pixels left of the field, centred on it vertically.
    void place(GtkFixed* fixed, int left, int top, int label_height, int spacing);

private:
    void show_text();
    void show_colour();
    bool same_click(const GdkEventButton* ev);

    DisplayField& m_model;
    GtkWidget* m_entry;
    GtkWidget* m_label;
    int m_height;
    bool m_focusing_click = false;  // the presses of the click that gave the focus go on
    guint32 m_last_press = 0;
};

}  // namespace velkor
