// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window under a real window manager, measured as it is
// drawn: every text whole and clear of the other controls, every value of
// an entry field inside the field's visible text area, and both windows
// centred by their frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Bandspreizung_unit.h"
#include "core/form/geometry.h"
#include "app/info/info_unit.h"
#include "app/text_fit.h"
#include "core/form/velkor_layout.h"

// Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "tests/app/gtk_pump.h"

namespace velkor {
namespace {

using testing::pump;
using testing::wait_for;
using testing::xdisplay;

using Clock = std::chrono::steady_clock;
using geometry::Rect;

std::string str(const Rect& r)
{
    std::ostringstream s;
    s << r.left << ',' << r.top << ' ' << r.width << 'x' << r.height;
    return s.str();
}

bool drawn_and_mapped(GtkWidget* w)
{
    return gtk_widget_get_mapped(w) && gdk_window_is_viewable(gtk_widget_get_window(w));
}

// Where a widget stands in the client area's coordinates.
Rect box_in(GtkWidget* w, GtkWidget* client)
{
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(w, client, 0, 0, &x, &y);
    return Rect{x, y, a.width, a.height};
}

// The ink of a label's text, in the client area's coordinates: where it
// draws, as the label itself places its layout.
Rect label_ink(GtkWidget* label, GtkWidget* client)
{
    int x = 0, y = 0;
    gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(label)), &ink, nullptr);
    // The offsets are in the coordinates of the window the label draws on.
    GtkWidget* holder = gtk_widget_get_parent(label);
    while (holder && !gtk_widget_get_has_window(holder)) holder = gtk_widget_get_parent(holder);
    int hx = 0, hy = 0;
    // A widget with a window has its window where its allocation starts.
    if (holder && holder != client) gtk_widget_translate_coordinates(holder, client, 0, 0, &hx, &hy);
    return Rect{x + ink.x + hx, y + ink.y + hy, ink.width, ink.height};
}

struct EntryText {
    Rect area;  // the visible text area, in the entry's text window
    Rect ink;   // the text's ink, in the same coordinates
    Rect area_in_client;
};

// An entry's text against its text area, as the entry draws it.
EntryText entry_text(GtkWidget* entry, GtkWidget* client)
{
    GdkWindow* text_window = gtk_entry_get_text_window(GTK_ENTRY(entry));
    int tx = 0, ty = 0, tw = 0, th = 0;
    gdk_window_get_position(text_window, &tx, &ty);
    gdk_drawable_get_size(GDK_DRAWABLE(text_window), &tw, &th);
    int lx = 0, ly = 0;
    gtk_entry_get_layout_offsets(GTK_ENTRY(entry), &lx, &ly);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(gtk_entry_get_layout(GTK_ENTRY(entry)), &ink, nullptr);
    const Rect box = box_in(entry, client);
    return EntryText{Rect{0, 0, tw, th}, Rect{lx - tx + ink.x, ly - ty + ink.y, ink.width, ink.height},
                     Rect{box.left + tx, box.top + ty, tw, th}};
}

// Is any pixel of `picture` (placed at `at`) drawn inside `r`?
bool picture_drawn_in(GtkWidget* image, const Rect& at, const Rect& r)
{
    const GdkPixbuf* pix = gtk_image_get_pixbuf(GTK_IMAGE(image));
    if (!pix || !gdk_pixbuf_get_has_alpha(pix)) return at.intersects(r);
    const int w = gdk_pixbuf_get_width(pix), h = gdk_pixbuf_get_height(pix);
    const int ox = at.left + (at.width - w) / 2, oy = at.top + (at.height - h) / 2;
    const guchar* px = gdk_pixbuf_get_pixels(pix);
    const int stride = gdk_pixbuf_get_rowstride(pix);
    for (int y = std::max(r.top, oy); y < std::min(r.bottom(), oy + h); ++y)
        for (int x = std::max(r.left, ox); x < std::min(r.right(), ox + w); ++x)
            if (px[(y - oy) * stride + (x - ox) * 4 + 3] >= kVisibleAlpha) return true;
    return false;
}

class WindowFit : public ::testing::Test {
protected:
    static inline TVelkorForm* form = nullptr;

    static void SetUpTestSuite()
    {
        if (form) return;
        char dir[] = "/tmp/velkor-fit-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        ASSERT_EQ(chdir(dir), 0);
        int argc = 1;
        char arg0[] = "velkor";
        char* args[] = {arg0, nullptr};
        char** argv = args;
        register_velkor_layout();
        register_info_layout();
        auto& app = gtk::Application::instance();
        app.Initialize(argc, argv);
        use_window_style();
        app.error_report_hook = [](const std::string& text) {
            ADD_FAILURE() << "error report: " << text;
            return true;
        };
        app.CreateForm(VelkorForm);
        app.CreateForm(InfoForm);
        InfoGelesen = true;
        form = VelkorForm;
        app.ShowMainForm();
        ASSERT_TRUE(wait_for([] { return drawn_and_mapped(GTK_WIDGET(form->window())); })) << "never mapped";
        pump(100);
    }

    GtkWidget* client() { return GTK_WIDGET(form->client()); }

    // Every text of the client area against everything else in it.
    void expect_every_text_whole_and_clear(const char* when)
    {
        struct Control {
            GtkWidget* widget;
            Rect box;
            std::string name;
        };
        std::vector<Control> controls;
        GList* children = gtk_container_get_children(GTK_CONTAINER(client()));
        for (GList* l = children; l; l = l->next) {
            GtkWidget* w = GTK_WIDGET(l->data);
            if (!gtk_widget_get_visible(w)) continue;
            controls.push_back({w, box_in(w, client()), gtk_widget_get_name(w)});
        }
        g_list_free(children);

        struct Text {
            std::string what;
            GtkWidget* holder;  // the control of the client area that shows it
            Rect own;           // where the text must stay
            Rect ink;
        };
        std::vector<Text> texts;
        auto walk = [&](auto&& self, GtkWidget* w, GtkWidget* holder) -> void {
            if (GTK_IS_LABEL(w) && *gtk_label_get_text(GTK_LABEL(w))) {
                texts.push_back({std::string("label \"") + gtk_label_get_text(GTK_LABEL(w)) + '"', holder,
                                 box_in(w, client()), label_ink(w, client())});
            } else if (GTK_IS_ENTRY(w) && *gtk_entry_get_text(GTK_ENTRY(w))) {
                const EntryText t = entry_text(w, client());
                const int dx = t.area_in_client.left, dy = t.area_in_client.top;
                texts.push_back({std::string(gtk_widget_get_name(w)) + " \"" + gtk_entry_get_text(GTK_ENTRY(w)) + '"',
                                 holder, t.area_in_client,
                                 Rect{t.ink.left + dx, t.ink.top + dy, t.ink.width, t.ink.height}});
            }
            if (GTK_IS_CONTAINER(w)) {
                GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
                for (GList* k = kids; k; k = k->next) self(self, GTK_WIDGET(k->data), holder);
                g_list_free(kids);
            }
        };
        for (const Control& c : controls) walk(walk, c.widget, c.widget);
        ASSERT_GT(texts.size(), 50u);

        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(when) + ": " + t.what + " ink " + str(t.ink));
            EXPECT_TRUE(t.own.contains(t.ink)) << "outside its own box " << str(t.own);
            const int cx = t.own.left + t.own.width / 2, cy = t.own.top + t.own.height / 2;
            for (const Control& c : controls) {
                if (c.widget == t.holder) continue;
                // The background and the title block's ground carry everything.
                if (c.name == "Image7" || c.name == "Shape1") continue;
                if (GTK_IS_LABEL(c.widget)) {
                    const Rect other = label_ink(c.widget, client());
                    EXPECT_FALSE(other.intersects(t.ink)) << "touches the text of " << c.name << ' ' << str(other);
                } else if (GTK_IS_IMAGE(c.widget)) {
                    EXPECT_FALSE(picture_drawn_in(c.widget, c.box, t.ink)) << "touches the picture " << c.name;
                } else if (GTK_IS_FRAME(c.widget) && c.box.contains_point(cx, cy)) {
                    const int b = gtk_widget_get_style(c.widget)->xthickness;
                    const Rect inside{c.box.left + b, c.box.top + b, c.box.width - 2 * b, c.box.height - 2 * b};
                    EXPECT_TRUE(inside.contains(t.ink)) << "runs into the border of " << c.name << ' ' << str(c.box);
                } else if (GTK_IS_SEPARATOR(c.widget) && geometry::is_underline(t.own, c.box)) {
                    EXPECT_GE(t.ink.left, c.box.left) << "overhangs its underline " << c.name << ' ' << str(c.box);
                    EXPECT_LE(t.ink.right(), c.box.right()) << "overhangs its underline " << c.name << ' '
                                                            << str(c.box);
                } else {
                    EXPECT_FALSE(c.box.intersects(t.ink)) << "under or against " << c.name << ' ' << str(c.box);
                }
            }
        }
    }
};

// Declared first: the windows are placed when they are first shown.
TEST_F(WindowFit, BothWindowsAreCentredByTheirFrames)
{
    GdkScreen* screen = gtk_window_get_screen(form->window());
    if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS")))
        GTEST_SKIP() << "no window manager that tells its frames";
    Display* d = xdisplay();
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    // The frame from what the window manager says of it, not from our code.
    auto frame_of = [&](GtkWindow* w, Rect& frame) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(w)));
        if (XGetWindowProperty(d, xid, extents, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data) !=
                Success ||
            n != 4) {
            if (data) XFree(data);
            return false;
        }
        const long* e = reinterpret_cast<const long*>(data);
        int x = 0, y = 0, width = 0, height = 0;
        Window child = 0;
        XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        Window root = 0;
        unsigned int uw = 0, uh = 0, border = 0, depth = 0;
        int gx = 0, gy = 0;
        XGetGeometry(d, xid, &root, &gx, &gy, &uw, &uh, &border, &depth);
        width = static_cast<int>(uw);
        height = static_cast<int>(uh);
        frame = Rect{x - static_cast<int>(e[0]), y - static_cast<int>(e[2]), width + static_cast<int>(e[0] + e[1]),
                     height + static_cast<int>(e[2] + e[3])};
        XFree(data);
        return true;
    };
    // Twice the centre, so that half pixels stay exact.
    auto centre2 = [](const Rect& r) { return std::pair{2 * r.left + r.width, 2 * r.top + r.height}; };

    Rect main_frame;
    ASSERT_TRUE(wait_for([&] { return frame_of(form->window(), main_frame); })) << "the frame was never told";
    const int screen_w = gdk_screen_get_width(screen), screen_h = gdk_screen_get_height(screen);
    const auto [mx, my] = centre2(main_frame);
    SCOPED_TRACE("main window frame " + str(main_frame));
    // Centred to the pixel (a frame of odd size cannot be centred closer).
    EXPECT_LE(std::abs(mx - screen_w), 1);
    EXPECT_LE(std::abs(my - screen_h), 1);

    InfoForm->Show();
    GtkWidget* info = GTK_WIDGET(InfoForm->window());
    ASSERT_TRUE(wait_for([&] { return drawn_and_mapped(info); }));
    Rect info_frame;
    ASSERT_TRUE(wait_for([&] { return frame_of(InfoForm->window(), info_frame); }));
    const auto [ix, iy] = centre2(info_frame);
    SCOPED_TRACE("info dialog frame " + str(info_frame));
    EXPECT_LE(std::abs(ix - mx), 1);
    EXPECT_LE(std::abs(iy - my), 1);
    InfoForm->Close();
    wait_for([&] { return !gtk_widget_get_mapped(info); });
}

TEST_F(WindowFit, EveryTextIsWholeAndClearOfTheOtherControls)
{
    expect_every_text_whole_and_clear("at start");
    form->model.AllesBerechnen.Click();
    pump(50);
    expect_every_text_whole_and_clear("after Berechnen");
}

// Labels that need no fitting keep the window's font; those that ran into
// their neighbours are as large as they can be.
TEST_F(WindowFit, LabelsAreShrunkOnlyWhereTheyMustBe)
{
    const int window_size = pango_font_description_get_size(gtk_widget_get_style(client())->font_desc);
    auto size_of = [&](const char* name) {
        return pango_font_description_get_size(gtk_widget_get_style(form->control(name))->font_desc);
    };
    for (const char* name : {"Label5", "Label12", "Label7", "Label8", "Label20", "Label19"})
        EXPECT_EQ(size_of(name), window_size) << name;
    EXPECT_EQ(size_of("Label9"), size_of("Label10"));  // fmin and fmax alike
    EXPECT_EQ(size_of("Label21"), size_of("Label22"));
    EXPECT_GE(size_of("Label10"), 6 * PANGO_SCALE);
}

// The widest value of every entry field, and values around it, shown whole
// while the field is not being edited; values that fit keep the window's font.
TEST_F(WindowFit, EveryEntryFieldShowsItsWidestValuesWhole)
{
    const int window_size = pango_font_description_get_size(gtk_widget_get_style(client())->font_desc);
    for (std::size_t i = 0; i < layout::kEntryFields.size(); ++i) {
        const auto& row = layout::kEntryFields[i];
        EntryField& field = form->entry_widget(i).model();
        GtkWidget* entry = form->entry_widget(i).entry();
        const double widest[] = {row.max, row.max - row.increment, row.max / 10, row.min, row.initial};
        for (double v : widest) {
            field.SetValue(v);
            pump(5);
            const EntryText t = entry_text(entry, client());
            EXPECT_TRUE(t.area.contains(t.ink)) << row.name << " \"" << gtk_entry_get_text(GTK_ENTRY(entry))
                                                << "\": ink " << str(t.ink) << " area " << str(t.area);
        }
        EXPECT_EQ(pango_font_description_get_size(gtk_widget_get_style(entry)->font_desc), window_size)
            << row.name << " shrinks its initial value";
        field.SetValue(row.initial);
    }
    pump(20);
}

// The display fields the same way, with results as wide as the calculation
// gives for inputs in range.
TEST_F(WindowFit, DisplayFieldsShowWideResultsWhole)
{
    const double values[] = {999999.9, -12345.6, 1234567.8, 0.0};
    for (std::size_t i = 0; i < layout::kDisplayFields.size(); ++i) {
        GtkWidget* entry = form->display_widget(i).entry();
        for (double v : values) {
            form->display_widget(i).model().SetValue(v);
            pump(5);
            const EntryText t = entry_text(entry, client());
            EXPECT_TRUE(t.area.contains(t.ink)) << layout::kDisplayFields[i].name << " \""
                                                << gtk_entry_get_text(GTK_ENTRY(entry)) << "\": ink " << str(t.ink)
                                                << " area " << str(t.area);
        }
    }
}

}  // namespace
}  // namespace velkor

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("no X display: skipped\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}
