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
    velkor::use_window_style();
    velkor::gtk::guarded([&] { app.CreateForm(velkor::VelkorForm); });
    velkor::gtk::guarded([&] { app.CreateForm(velkor::InfoForm); });
    app.Run();
    return 0;
}
