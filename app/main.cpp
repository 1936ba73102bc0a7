// SPDX-License-Identifier: GPL-3.0-or-later
// Velkor: band spread of a tuned circuit for an existing variable capacitor.
#include "app/Bandspreizung_unit.h"
#include "app/info/info_unit.h"
#include "resources/pictures.h"

int main(int argc, char** argv)
{
    using velkor::gtk::Application;
    Application& app = Application::instance();
    // Every window is built from its stored layout; a class without one
    // cannot be created.
    velkor::register_velkor_layout();
    velkor::register_info_layout();
    velkor::register_pictures();
    app.Initialize(argc, argv);
    // The fixed layout was measured with a 9-point sans font; a larger
    // desktop font would run labels into the fields beside them.
    gtk_settings_set_string_property(gtk_settings_get_default(), "gtk-font-name", "Sans 9", "velkor");
    // Buttons are 22 pixels high and their captions long; keep the padding small.
    gtk_rc_parse_string(
        "style \"velkor-button\" { GtkButton::inner-border = {2, 2, 0, 0} GtkButton::default-border = {0, 0, 0, 0}"
        " GtkWidget::focus-padding = 0 }\n"
        "widget_class \"*GtkButton\" style \"velkor-button\"\n");
    velkor::gtk::guarded([&] { app.CreateForm(velkor::VelkorForm); });
    velkor::gtk::guarded([&] { app.CreateForm(velkor::InfoForm); });
    app.Run();
    return 0;
}
