// SPDX-License-Identifier: GPL-3.0-or-later
// The entry field on screen: a GtkEntry with a pair of arrows beside it,
// showing an EntryField model. Every route by which the user changes the
// text (typed key, paste, delete, Enter, focus-out, arrow click or hold,
// wheel, Up/Down) ends in one model method; the widget then shows what the
// model holds.
#pragma once

#include <cstdint>
#include <memory>

#include "app/fields/spin_arrows.h"
#include "core/fields/entry_field.h"
#include "app/toolkit/glue.h"

namespace velkor {

class GtkEntryField {
public:
    GtkEntryField(EntryField& model, int width, int height, std::uint32_t colour);
    GtkEntryField(const GtkEntryField&) = delete;
    GtkEntryField& operator=(const GtkEntryField&) = delete;

    GtkWidget* widget() const { return m_box; }
    GtkWidget* entry() const { return m_entry; }
    GtkWidget* arrows() const { return m_arrows; }
    // Whether one of the arrows is held down.
    bool arrows_pressed() const { return m_spin->pressed() != 0; }
    EntryField& model() const { return m_model; }

    // The window is shown for the first time: the model builds its text.
    void show_first_time();

private:
    void sync_from_model(int caret);
    void user_text(const std::string& text, int caret);
    gboolean key_press(GdkEventKey* ev);

    EntryField& m_model;
    GtkWidget* m_box;
    GtkWidget* m_entry;
    GtkWidget* m_arrows;
    std::unique_ptr<SpinArrows> m_spin;
    bool m_reformat = false;  // we are writing the entry's text ourselves
};

}  // namespace velkor
