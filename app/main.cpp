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
    velkor::gtk::guarded([&] { app.CreateForm(velkor::VelkorForm); });
    velkor::gtk::guarded([&] { app.CreateForm(velkor::InfoForm); });
    app.Run();
    return 0;
}
