// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fields/gtk_entry_field.h"

#include <gdk/gdkkeysyms.h>

#include <string>

namespace velkor {
namespace {

// Width in pixels kept for the arrow column; the entry's size request is the field's width less
// this.
constexpr int kArrowWidth = 15;

// Counts characters, not bytes, of UTF-8 text, because GTK positions and carets count characters
// while std::string cuts at bytes.
int char_count(const std::string& s) { return static_cast<int>(g_utf8_strlen(s.c_str(), -1)); }

// Turns a character index into a byte index so that substr cuts UTF-8 text between characters; for
// "ä1" and chars 1 the result is 2, since "ä" takes two bytes. The index must not exceed the
// text's length in characters, which callers take from GTK or clamp first.
std::size_t byte_offset(const std::string& s, int chars)
{
    const char* p = g_utf8_offset_to_pointer(s.c_str(), chars);
    return static_cast<std::size_t>(p - s.c_str());
}

}  // namespace

// The model is held by reference and its callbacks capture this, so the model must outlive the
// widget. The entry is packed to stretch and the arrows are packed beside it at a fixed width.
GtkEntryField::GtkEntryField(EntryField& model, int width, int height, std::uint32_t colour) : m_model(model)
{
    m_box = gtk_hbox_new(FALSE, 0);
    m_entry = gtk_entry_new();
    // Before stepping, the arrows move the keyboard focus into this entry, and they ask the model
    // whether input is taken now; the step itself is the model's.
    m_spin = std::make_unique<SpinArrows>(kArrowWidth, height,
                                          SpinArrows::Actions{
                                              [this] { return m_model.Enabled(); },
                                              [this] {
                                                  if (!gtk_widget_has_focus(m_entry)) gtk_widget_grab_focus(m_entry);
                                              },
                                              [this](int direction) { m_model.Step(direction); },
                                          });
    m_arrows = m_spin->widget();
    gtk_widget_set_size_request(m_box, width, height);
    gtk_widget_set_size_request(m_entry, width - kArrowWidth, height);
    // A width of one character keeps GTK's default character count from overriding the size
    // request set above.
    gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 1);
    gtk_box_pack_start(GTK_BOX(m_box), m_entry, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(m_box), m_arrows, FALSE, FALSE, 0);
    GdkColor bg = gtk::colour(colour);
    gtk_widget_modify_base(m_entry, GTK_STATE_NORMAL, &bg);

    using namespace gtk;
    connect<void(GtkEditable*, gchar*, gint, gint*)>(
        m_entry, "insert-text", [this](GtkEditable* e, gchar* text, gint len, gint* pos) {
            // While m_reformat is set, the text comes from sync_from_model and GTK inserts it as
            // usual. Otherwise emission is stopped, so GTK never applies the user's insert itself:
            // the would-be text goes to the model, and what the model holds is then shown.
            if (m_reformat) return;
            g_signal_stop_emission_by_name(e, "insert-text");
            std::string now = gtk_entry_get_text(GTK_ENTRY(m_entry));
            // len counts bytes and is -1 for text ended by a NUL.
            std::string ins = len < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(len));
            std::size_t at = byte_offset(now, *pos);
            // The caret lands after the inserted characters: inserting "12" at position 3 gives
            // caret 5.
            int caret = *pos + char_count(ins);
            user_text(now.substr(0, at) + ins + now.substr(at), caret);
            *pos = gtk_editable_get_position(e);
        });
    // Works like insert-text: GTK's own deletion is stopped, and the model gets the text without
    // the range, with the caret at its start.
    connect<void(GtkEditable*, gint, gint)>(m_entry, "delete-text", [this](GtkEditable* e, gint start, gint end) {
        if (m_reformat) return;
        g_signal_stop_emission_by_name(e, "delete-text");
        std::string now = gtk_entry_get_text(GTK_ENTRY(m_entry));
        int n = char_count(now);
        // An end of -1 means up to the end of the text, and an end past the text is clamped to it.
        // An empty range changes nothing and never reaches the model.
        if (end < 0 || end > n) end = n;
        if (start >= end) return;
        std::size_t a = byte_offset(now, start), b = byte_offset(now, end);
        user_text(now.substr(0, a) + now.substr(b), start);
    });
    connect<gboolean(GtkWidget*, GdkEventKey*)>(m_entry, "key-press-event",
                                                [this](GtkWidget*, GdkEventKey* ev) { return key_press(ev); });
    // Leaving the field commits its text; FALSE lets GTK's own focus handling run as well.
    connect<gboolean(GtkWidget*, GdkEventFocus*)>(m_entry, "focus-out-event", [this](GtkWidget*, GdkEventFocus*) {
        m_model.Commit();
        return FALSE;
    });
    // The wheel over the text steps the field as over its arrows.
    gtk_widget_add_events(m_entry, GDK_SCROLL_MASK);
    // The wheel over the entry uses the arrows' handler, so one notch steps once wherever the
    // pointer is.
    connect<gboolean(GtkWidget*, GdkEventScroll*)>(m_entry, "scroll-event",
                                                   [this](GtkWidget*, GdkEventScroll* ev) { return m_spin->scroll(ev); });

    // Text the model changes on its own, through a step or a commit, is shown with the caret at
    // the end.
    m_model.on_text_changed = [this] { sync_from_model(-1); };
    m_model.on_enabled_changed = [this] { gtk_widget_set_sensitive(m_box, m_model.Enabled()); };
    // The box holds both the entry and the arrows, so one call greys out both; SpinArrows ends a
    // held press when it becomes insensitive.
    gtk_widget_set_sensitive(m_box, m_model.Enabled());
}

void GtkEntryField::show_first_time()
{
    m_model.Show();
    // The text built by Show is put on screen at once, with the caret at the end.
    sync_from_model(-1);
}

// Shows the model's text; the caret goes to `caret`, or to the end when the
// model replaced the text by one of its own.
void GtkEntryField::sync_from_model(int caret)
{
    const std::string& text = m_model.text();
    // Setting the text emits delete-text and insert-text; m_reformat lets them through unstopped,
    // so they do not loop back into the model. When the text is already equal, the call and its
    // signals are skipped.
    if (text != gtk_entry_get_text(GTK_ENTRY(m_entry))) {
        m_reformat = true;
        gtk_entry_set_text(GTK_ENTRY(m_entry), text.c_str());
        m_reformat = false;
    }
    int n = char_count(text);
    // A caret of -1, or one past the text, goes to the end: for "1.5" (3 characters) and caret 7,
    // the caret is put at 3.
    gtk_editable_set_position(GTK_EDITABLE(m_entry), caret < 0 || caret > n ? n : caret);
}

void GtkEntryField::user_text(const std::string& text, int caret)
{
    bool corrected = m_model.UserEdited(text);
    // If the model corrected the text, or now holds other text than the edit produced, the caret
    // the edit implied no longer fits, so it goes to the end.
    sync_from_model(corrected || m_model.text() != text ? -1 : caret);
}

gboolean GtkEntryField::key_press(GdkEventKey* ev)
{
    // Up, Down and Enter are consumed (TRUE) so that GTK does not also act on them.
    switch (ev->keyval) {
    case GDK_Up:
    case GDK_KP_Up:
        m_model.Step(+1);
        return TRUE;
    case GDK_Down:
    case GDK_KP_Down:
        m_model.Step(-1);
        return TRUE;
    case GDK_Return:
    case GDK_KP_Enter:
        m_model.Commit();
        return TRUE;
    default:
        break;
    }
    if (ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;  // shortcuts and access keys
    gunichar uc = gdk_keyval_to_unicode(ev->keyval);
    // gdk_keyval_to_unicode gives 0 for keys with no character, and these fall under the 0x20
    // test, so GTK handles them.
    if (uc < 0x20 || uc == 0x7F) return FALSE;  // editing and navigation keys
    // FilterKey returns the character to enter, or 0 to swallow the key.
    char accepted = m_model.FilterKey(uc);
    if (!accepted) return TRUE;
    // Going through unsigned char stops a char with the high bit set from sign-extending. Text
    // that GTK inserts still reaches the model through insert-text.
    if (static_cast<gunichar>(static_cast<unsigned char>(accepted)) == uc) return FALSE;  // GTK inserts it
    // ',' enters '.': replace the selection by it ourselves.
    std::string now = gtk_entry_get_text(GTK_ENTRY(m_entry));
    gint a = 0, b = 0;
    // With no selection, the range is empty at the caret, so the character is inserted there.
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(m_entry), &a, &b)) a = b = gtk_editable_get_position(GTK_EDITABLE(m_entry));
    std::size_t ba = byte_offset(now, a), bb = byte_offset(now, b);
    // One character replaces the range, so the caret goes after it: a selection from 2 to 4
    // replaced by '.' puts the caret at 3.
    user_text(now.substr(0, ba) + accepted + now.substr(bb), a + 1);
    return TRUE;
}

}  // namespace velkor
