// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/info/info_unit.h"

#include <string>

#include "resources/pictures.h"

namespace velkor {

// Set by FormClose once the dialog has been closed; it decides whether the dialog still comes up
// by itself.
bool InfoGelesen = false;
// Filled by the application's CreateForm, which main calls.
TInfoForm* InfoForm = nullptr;

// Joined line by line with newlines into Memo1; the loop in build_info_layout reads exactly 19
// entries, so its count must match this array's.
const char* const kInfoText[19] = {
    "",
    "",
    "",
    "",
    "",
    "Das Programm ist, soweit möglich, auf Fehler getestet worden, absolut",
    "ausschließen kann man Fehler bei Software aber nie. Die Benutzung",
    "des Programms erfolgt daher auf eigene Gefahr, ich übernehme keine",
    "Gewährleistung für fehlerfreie Funktion oder Haftung für etwaige Schäden,",
    "die durch Benutzung des Programms eventuell entstehen.",
    "",
    "Die Berechnung beruht auf den bekannten Formeln für die Bandspreizung",
    "mit Serien- und Parallelkondensator am vorhandenen Drehkondensator.",
    "Ein Berechnungsprogramm und die erwähnten Formeln findet man hier:",
    "velkor-calc und die Datei FORMELN.md in der Dokumentation von Velkor.",
    "",
    "",
    "Velkor ist freie Software unter der GNU GPL, Version 3 oder später.",
    "Fehler und Anregungen bitte über den Fehlerbericht des Projekts melden.",
};

namespace {

// The client area's fixed size; the window is not resizable.
constexpr int kClientWidth = 433;
constexpr int kClientHeight = 568;

// Builds the dialog's widgets at fixed positions in the client area. Each control is registered by
// name, so the constructor can find "OkButton" through control().
void build_info_layout(gtk::Form& form)
{
    GtkWindow* win = form.window();
    gtk_window_set_title(win, " Info");
    gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_resizable(win, FALSE);
    form.SetPosition(gtk::Position::poMainFormCenter);
    gtk_widget_set_size_request(GTK_WIDGET(form.client()), kClientWidth, kClientHeight);
    GdkColor cream = gtk::colour(gtk::clCream);
    gtk_widget_modify_bg(GTK_WIDGET(win), GTK_STATE_NORMAL, &cream);
    gtk_widget_modify_bg(GTK_WIDGET(form.client()), GTK_STATE_NORMAL, &cream);
    GtkFixed* fixed = form.client();

    GtkWidget* image = gtk::image_taking(load_picture("info_circuit"));
    gtk_fixed_put(fixed, image, 25, 116);
    form.add_control("Image1", image);

    GtkWidget* title = gtk_label_new("Velkor");
    gtk::set_pixel_size(title, 19);
    gtk_fixed_put(fixed, title, 24, 64);
    form.add_control("Label1", title);

    GtkWidget* version = gtk_label_new("V 1.00");
    // Right-aligns the text within the label's own allocation.
    gtk_misc_set_alignment(GTK_MISC(version), 1.0f, 0.5f);
    gtk_fixed_put(fixed, version, 24, 88);
    form.add_control("Label2", version);

    GtkWidget* ok = gtk_button_new_with_label("Ok");
    gtk_widget_set_size_request(ok, 75, 25);
    gtk_fixed_put(fixed, ok, 322, 205);
    form.add_control("OkButton", ok);

    GtkWidget* memo = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(memo), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(memo), FALSE);
    // Not editable, with no cursor and no focus, the text view only displays the text.
    gtk_widget_set_can_focus(memo, FALSE);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(memo), 5);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(memo), 5);
    gtk_container_set_border_width(GTK_CONTAINER(memo), 5);
    gtk_widget_modify_base(memo, GTK_STATE_NORMAL, &cream);
    gtk_widget_modify_bg(memo, GTK_STATE_NORMAL, &cream);
    GdkColor navy = gtk::colour(0x800000);
    gtk_widget_modify_text(memo, GTK_STATE_NORMAL, &navy);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    // An absolute size of 9 pixels, whatever the screen's resolution.
    pango_font_description_set_absolute_size(font, 9 * PANGO_SCALE);
    gtk_widget_modify_font(memo, font);
    pango_font_description_free(font);
    std::string text;
    for (int i = 0; i < 19; ++i) {
        if (i) text += '\n';
        text += kInfoText[i];
    }
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(memo)), text.c_str(), -1);
    gtk_widget_set_size_request(memo, 403, 288);
    gtk_fixed_put(fixed, memo, 21, 272);
    form.add_control("Memo1", memo);

    // Only the Ok button is in the focus chain, so Tab never leaves it.
    GList* chain = g_list_append(nullptr, ok);
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), chain);
    g_list_free(chain);
    // Shows every control inside the frame box; the window's own visibility is not set here.
    gtk_widget_show_all(GTK_WIDGET(form.frame_box()));
}

}  // namespace

// Registered under the same class name that the constructor passes to gtk::Form, so it has to run
// before any TInfoForm is created, as main does.
void register_info_layout() { gtk::register_layout("TInfoForm", build_info_layout); }

TInfoForm::TInfoForm() : gtk::Form("TInfoForm")
{
    // Centred over the main window, which exists by now.
    if (gtk::Form* main = gtk::Application::instance().MainForm()) gtk_window_set_transient_for(window(), main->window());
    // Found by the name given in add_control when the layout was built.
    gtk::connect<void(GtkButton*)>(control("OkButton"), "clicked", [this](GtkButton*) { OkButtonClick(); });
}

void TInfoForm::OkButtonClick() { Close(); }

// Closing marks the info as read; the close action is left unchanged.
void TInfoForm::FormClose(gtk::CloseAction&) { InfoGelesen = true; }

}  // namespace velkor
