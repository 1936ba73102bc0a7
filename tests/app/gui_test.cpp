// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window in a real X session: keys and clicks go through the
// X server (XTest), so focus, key filtering, mnemonics and change events
// run exactly as for a user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Bandspreizung_unit.h"
#include "app/info/info_unit.h"
#include "core/form/velkor_layout.h"
#include "core/calc/band_spread.h"
#include "resources/pictures.h"

// Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include "tests/app/gtk_pump.h"

namespace velkor {
namespace {

using testing::pump;
using testing::wait_for;
using testing::xdisplay;

using Clock = std::chrono::steady_clock;

// Key releases that GTK has dispatched, counted by a snooper: a fixed pause
// after a fake key is not enough on a busy machine, where the server may
// hand the event over only later and the next step would see the old focus.
unsigned released_keys = 0;

gint count_release(GtkWidget*, GdkEventKey* event, gpointer)
{
    if (event->type == GDK_KEY_RELEASE) ++released_keys;
    return FALSE;
}

void key(KeySym sym, unsigned mods = 0)
{
    static const guint snooper = gtk_key_snooper_install(count_release, nullptr);
    (void)snooper;
    const unsigned before = released_keys;
    const unsigned expected = 1 + ((mods & ShiftMask) != 0) + ((mods & Mod1Mask) != 0) + ((mods & ControlMask) != 0);
    Display* d = xdisplay();
    KeyCode shift = XKeysymToKeycode(d, XK_Shift_L), alt = XKeysymToKeycode(d, XK_Alt_L),
            ctrl = XKeysymToKeycode(d, XK_Control_L);
    if (mods & ShiftMask) XTestFakeKeyEvent(d, shift, True, 0);
    if (mods & Mod1Mask) XTestFakeKeyEvent(d, alt, True, 0);
    if (mods & ControlMask) XTestFakeKeyEvent(d, ctrl, True, 0);
    KeyCode kc = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, kc, True, 0);
    XTestFakeKeyEvent(d, kc, False, 0);
    if (mods & ControlMask) XTestFakeKeyEvent(d, ctrl, False, 0);
    if (mods & Mod1Mask) XTestFakeKeyEvent(d, alt, False, 0);
    if (mods & ShiftMask) XTestFakeKeyEvent(d, shift, False, 0);
    pump();
    wait_for([&] { return released_keys - before >= expected; }, 3000);
    pump(10);
}

void type(std::string_view text)
{
    for (char c : text) {
        KeySym sym = c == '.' ? XK_period : c == ',' ? XK_comma : c == '-' ? XK_minus : static_cast<KeySym>(c);
        key(sym);
    }
}

// Pointer events that GTK has dispatched: as with keys, a fixed pause after
// a fake click is not enough, since the window manager holds each press on
// our window (click to focus) and passes it on only when it gets round to it.
unsigned dispatched_releases = 0, dispatched_scrolls = 0;

void count_pointer_events(GdkEvent* event, gpointer)
{
    gtk_main_do_event(event);
    if (event->type == GDK_BUTTON_RELEASE) ++dispatched_releases;
    if (event->type == GDK_SCROLL) ++dispatched_scrolls;
}

void count_pointer_events_from_now()
{
    static const bool installed = (gdk_event_handler_set(count_pointer_events, nullptr, nullptr), true);
    (void)installed;
}

void click_at(GtkWidget* w, double fx = 0.5, double fy = 0.5)
{
    count_pointer_events_from_now();
    const unsigned before = dispatched_releases;
    GtkWidget* top = gtk_widget_get_toplevel(w);
    int x = 0, y = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(w, top, 0, 0, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    Display* d = xdisplay();
    XTestFakeMotionEvent(d, -1, ox + x + static_cast<int>(a.width * fx), oy + y + static_cast<int>(a.height * fy), 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    pump();
    wait_for([&] { return dispatched_releases != before; }, 3000);
    pump(10);
}

std::string text_of(GtkWidget* entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

class MainWindow : public ::testing::Test {
protected:
    static inline TVelkorForm* form = nullptr;

    static void SetUpTestSuite()
    {
        if (form) return;
        // A normal start: the settings of a clean temporary directory
        // would make this a first start, which the program tests cover.
        char dir[] = "/tmp/velkor-gui-XXXXXX";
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
        app.error_report_hook = [](const std::string& text) {
            ADD_FAILURE() << "error report: " << text;
            return true;
        };
        app.CreateForm(VelkorForm);
        app.CreateForm(InfoForm);
        InfoGelesen = true;
        form = VelkorForm;
        gtk_window_set_position(form->window(), GTK_WIN_POS_CENTER);
        form->Show();
        ASSERT_TRUE(wait_for([] { return gtk_window_is_active(form->window()); })) << "main window never active";
    }

    void SetUp() override
    {
        if (!form) GTEST_SKIP();
        if (!gtk_window_is_active(form->window())) {
            form->Show();
            wait_for([] { return gtk_window_is_active(form->window()); });
        }
        form->model.fmaxFloatSpinEdit.SetValue(14.4);
        form->model.fminFloatSpinEdit.SetValue(13.95);
        form->model.fmaxFloatSpinEdit.SetValue(14.4);
        form->model.LFloatSpinEdit.SetValue(1);
        pump();
    }

    GtkWidget* w(const char* name) { return form->control(name); }
    std::string t(const char* name) { return text_of(w(name)); }

    void select_all_of(const char* name)
    {
        click_at(w(name));
        key(XK_Home);
        key(XK_End, ShiftMask);
    }

    GdkColor base_of(const char* name) { return gtk_widget_get_style(w(name))->base[GTK_STATE_NORMAL]; }
};

// Declared first: these need the state at start, before any calculation.
TEST_F(MainWindow, AtStartFocusIsOnBerechnenAndTabFollowsTheLayoutOrder)
{
    GtkWidget* focus = gtk_window_get_focus(form->window());
    ASSERT_TRUE(focus);
    EXPECT_STREQ(gtk_widget_get_name(focus), "AllesBerechnen");
    const char* order[] = {"vorhandenerDrehkoMaxFloatSpinEdit", "vorhandenerDrehkoMinFloatSpinEdit", "fminFloatSpinEdit",
                           "fmaxFloatSpinEdit", "LFloatSpinEdit", "AllesBerechnen"};
    for (const char* name : order) {
        key(XK_Tab);
        focus = gtk_window_get_focus(form->window());
        ASSERT_TRUE(focus);
        EXPECT_STREQ(gtk_widget_get_name(focus), name);
    }
}

TEST_F(MainWindow, ChosenValueFieldsTakeNoInputBeforeTheFirstCalculation)
{
    EXPECT_FALSE(gtk_widget_is_sensitive(w("Cr_RFloatSpinEdit")));
    EXPECT_FALSE(gtk_widget_is_sensitive(w("CrCpBerechnen")));
    click_at(w("Cr_RFloatSpinEdit"));
    type("5");
    EXPECT_EQ(t("Cr_RFloatSpinEdit"), "0.0");
}

TEST_F(MainWindow, AltBComputesTheWorkedExample)
{
    key(XK_b, Mod1Mask);
    EXPECT_EQ(t("errechneteKapazitaetMinJLabeledFloatEdit"), "122.2");
    EXPECT_EQ(t("errechneteKapazitaetMaxJLabeledFloatEdit"), "130.2");
    EXPECT_EQ(t("Cr_RJLabeledFloatEdit"), "15.4");
    EXPECT_EQ(t("Cp_SJLabeledFloatEdit"), "118.4");
    EXPECT_EQ(t("Cr_PJLabeledFloatEdit"), "218.4");
    EXPECT_EQ(t("Cp_PJLabeledFloatEdit"), "272.5");
    EXPECT_EQ(t("Cr_PFloatSpinEdit"), "218.4");
    EXPECT_EQ(t("BerechneteFrequenzMinRJLabeledFloatEdit"), "13.95");
    EXPECT_EQ(t("BerechneteFrequenzMaxPJLabeledFloatEdit"), "14.40");
    GdkColor green = base_of("Cr_PJLabeledFloatEdit");
    GdkColor expected = gtk::colour(kVariant2Colour);
    EXPECT_EQ(green.red, expected.red);
    EXPECT_EQ(green.green, expected.green);
    EXPECT_EQ(green.blue, expected.blue);
    for (const char* name : {"CrCpBerechnen", "Cr_RFloatSpinEdit", "Cp_RFloatSpinEdit", "Cr_PFloatSpinEdit",
                             "Cp_PFloatSpinEdit"})
        EXPECT_TRUE(gtk_widget_is_sensitive(w(name))) << name;
}

TEST_F(MainWindow, ClickOnBerechnenDrawsBothCurves)
{
    click_at(w("AllesBerechnen"));
    GtkWidget* chart = w("f_Chart");
    pump(100);
    GtkAllocation a;
    gtk_widget_get_allocation(chart, &a);
    GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, gtk_widget_get_window(chart), nullptr, 0, 0, 0, 0,
                                                   a.width, a.height);
    ASSERT_TRUE(shot);
    int blue = 0, green = 0;
    const guchar* px = gdk_pixbuf_get_pixels(shot);
    int stride = gdk_pixbuf_get_rowstride(shot), n = gdk_pixbuf_get_n_channels(shot);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const guchar* p = px + y * stride + x * n;
            if (p[0] == 0x27 && p[1] == 0x87 && p[2] == 0xA7) ++blue;
            if (p[0] == 0x00 && p[1] == 0xA8 && p[2] == 0x00) ++green;
        }
    g_object_unref(shot);
    EXPECT_GT(blue, 50);
    EXPECT_GT(green, 50);
}

TEST_F(MainWindow, DisplayFieldShowsItsStoredValueWhileFocused)
{
    click_at(w("AllesBerechnen"));
    click_at(w("BerechneteFrequenzMinRJLabeledFloatEdit"));
    EXPECT_EQ(t("BerechneteFrequenzMinRJLabeledFloatEdit"), "13.949");
    click_at(w("LFloatSpinEdit"));
    EXPECT_EQ(t("BerechneteFrequenzMinRJLabeledFloatEdit"), "13.95");
}

TEST_F(MainWindow, DownArrowOnFmaxPushesFminFromThirteenNinetyOn)
{
    click_at(w("fmaxFloatSpinEdit"));
    for (int i = 0; i < 8; ++i) key(XK_Down);
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "13.60");
    EXPECT_EQ(t("fminFloatSpinEdit"), "13.59");
    // The arrow beside the field steps the same way.
    click_at(form->entry_widget(1).arrows(), 0.5, 0.8);
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "13.50");
    EXPECT_EQ(t("fminFloatSpinEdit"), "13.49");
}

TEST_F(MainWindow, TypingOneFiveIntoFminPushesFmax)
{
    select_all_of("fminFloatSpinEdit");
    type("1");
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "14.40");
    type("5");
    EXPECT_EQ(t("fminFloatSpinEdit"), "15");
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "15.01");
}

TEST_F(MainWindow, TypingOneFourIntoFmaxPushesFminOnce)
{
    select_all_of("fmaxFloatSpinEdit");
    type("1");
    EXPECT_EQ(t("fminFloatSpinEdit"), "0.99");
    type("4");
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "14");
    EXPECT_EQ(t("fminFloatSpinEdit"), "0.99");
}

TEST_F(MainWindow, TypedTextIsLimitedCutAndCommittedOnFocusOut)
{
    select_all_of("LFloatSpinEdit");
    key(XK_BackSpace);
    EXPECT_EQ(t("LFloatSpinEdit"), "");
    EXPECT_EQ(form->model.LFloatSpinEdit.Value(), 1.0);  // the committed value
    type("13.957");
    EXPECT_EQ(t("LFloatSpinEdit"), "13.95");
    type("x");  // dropped by the key filter
    EXPECT_EQ(t("LFloatSpinEdit"), "13.95");
    key(XK_Tab);
    EXPECT_EQ(t("LFloatSpinEdit"), "13.95");

    select_all_of("fminFloatSpinEdit");
    type("200");
    EXPECT_EQ(t("fminFloatSpinEdit"), "100");
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "100.00");

    select_all_of("LFloatSpinEdit");
    type("7,5");  // ',' enters '.'
    EXPECT_EQ(t("LFloatSpinEdit"), "7.5");
    key(XK_Return);
    EXPECT_EQ(t("LFloatSpinEdit"), "7.50");
}

TEST_F(MainWindow, BandLimitsMeetAtTheEndsOfTheRange)
{
    select_all_of("fmaxFloatSpinEdit");
    type("0");  // below the minimum: the text becomes 0.01
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "0.01");
    EXPECT_EQ(t("fminFloatSpinEdit"), "0.01");
}

TEST(ErrorReport, MessageGetsAFullStopAndTheTwoChoices)
{
    EXPECT_EQ(gtk::error_report_text("Read past end of file"),
              "Read past end of file.\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.");
    EXPECT_EQ(gtk::error_report_text("Disk Full.").substr(0, 12), "Disk Full.\r\r");
}

// "Berechnen" fits at the window's font; the long caption does not and is
// shrunk, but only as far as it must: half a point more would not fit.
TEST_F(MainWindow, ButtonCaptionsFitTheirButtonsAtTheLargestSizeThatFits)
{
    for (const auto& row : layout::kButtons) {
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(w(std::string(row.name).c_str())));
        const int room = row.width - 8;
        PangoLayout* text = gtk_widget_create_pango_layout(label, gtk_label_get_text(GTK_LABEL(label)));
        PangoFontDescription* font = pango_font_description_copy(gtk_widget_get_style(label)->font_desc);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(text, &width, &height);
        EXPECT_LE(width, room) << row.name;
        const int size = pango_font_description_get_size(font);
        const int window_size = pango_font_description_get_size(gtk_widget_get_style(GTK_WIDGET(form->window()))->font_desc);
        if (size < window_size) {
            pango_font_description_set_size(font, size + PANGO_SCALE / 2);
            pango_layout_set_font_description(text, font);
            pango_layout_get_pixel_size(text, &width, &height);
            EXPECT_GT(width, room) << row.name << " could be larger";
        }
        if (row.name == "AllesBerechnen") {
            EXPECT_EQ(size, window_size);
        }
        if (row.name == "CrCpBerechnen") {
            EXPECT_LT(size, window_size);
        }
        pango_font_description_free(font);
        g_object_unref(text);
    }
}

TEST(StoredLayout, AFormClassWithoutOneCannotBeCreated)
{
    try {
        gtk::Form form("TUnbekannteForm");
        FAIL() << "created without a stored layout";
    } catch (const gtk::FormResourceError& e) {
        EXPECT_STREQ(e.what(),
                     "Form resource TUnbekannteForm not found. For resourceless forms CreateNew constructor must be "
                     "used. See the global variable RequireDerivedFormResource.");
    }
}

// A layout that fails half-way leaves no window behind.
TEST(StoredLayout, AFailingLayoutLeavesNoWindow)
{
    gtk::register_layout("TKaputteForm", [](gtk::Form& form) {
        gtk_fixed_put(form.client(), gtk_label_new("halb"), 0, 0);
        throw std::runtime_error("Layout kaputt");
    });
    auto windows = [] {
        GList* all = gtk_window_list_toplevels();
        const guint n = g_list_length(all);
        g_list_free(all);
        return n;
    };
    const guint before = windows();
    EXPECT_THROW(gtk::Form("TKaputteForm"), std::runtime_error);
    EXPECT_EQ(windows(), before);
}

// --- The window as a desktop user handles it: pointer, wheel and menu ---

// The pointer to a point of `w`, in its own coordinates.
void move_to(GtkWidget* w, int x, int y)
{
    GtkWidget* top = gtk_widget_get_toplevel(w);
    int tx = 0, ty = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(w, top, x, y, &tx, &ty);
    gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    XTestFakeMotionEvent(xdisplay(), -1, ox + tx, oy + ty, 0);
    pump(10);
}

void move_to(GtkWidget* w, double fx, double fy)
{
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    move_to(w, static_cast<int>(a.width * fx), static_cast<int>(a.height * fy));
}

// The pointer comes to rest on a point of `w` as a mouse brings it, in more
// than one motion: GTK starts a tooltip's delay only on a motion inside the
// area of the control it last asked about.
void hover(GtkWidget* w, int x, int y)
{
    move_to(w, x - 1, y);
    move_to(w, x, y);
}

void hover(GtkWidget* w, double fx, double fy)
{
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    hover(w, static_cast<int>(a.width * fx), static_cast<int>(a.height * fy));
}

// A press or release of a pointer button; a release, or a press of the
// wheel's buttons 4 and 5, returns once GTK has dispatched it.
void button(unsigned number, bool down)
{
    count_pointer_events_from_now();
    const bool wheel = number == 4 || number == 5;
    const unsigned before = wheel ? dispatched_scrolls : dispatched_releases;
    XTestFakeButtonEvent(xdisplay(), number, down ? True : False, 0);
    pump(10);
    if (wheel == down)
        wait_for([&] { return (wheel ? dispatched_scrolls : dispatched_releases) != before; }, 3000);
}

// One notch of the wheel: X reports it as a click of button 4 (up) or 5.
void wheel(GtkWidget* w, bool up)
{
    move_to(w, 0.3, 0.5);
    button(up ? 4 : 5, true);
    button(up ? 4 : 5, false);
    pump();
}

void find_label_text(GtkWidget* w, gpointer out)
{
    if (GTK_IS_LABEL(w) && gtk_widget_get_visible(w)) *static_cast<std::string*>(out) = gtk_label_get_text(GTK_LABEL(w));
    if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), find_label_text, out);
}

// The text of the tooltip on screen, or "" when none is up.
std::string tooltip_text()
{
    std::string text;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        GtkWidget* win = GTK_WIDGET(l->data);
        if (gtk_widget_get_mapped(win) && std::string_view(gtk_widget_get_name(win)) == "gtk-tooltip")
            find_label_text(win, &text);
    }
    g_list_free(all);
    return text;
}

// A point of `control` (a child of the window's fixed container) that no
// control added after it, and so lying above it, covers.
bool uncovered_point(GtkWidget* control, int& x, int& y)
{
    GtkWidget* fixed = gtk_widget_get_parent(control);
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    GList* self = g_list_find(children, control);
    GtkAllocation a;
    gtk_widget_get_allocation(control, &a);
    bool found = false;
    for (int fy = 1; fy < 8 && !found; ++fy)
        for (int fx = 1; fx < 8 && !found; ++fx) {
            const int px = a.x + a.width * fx / 8, py = a.y + a.height * fy / 8;
            bool covered = false;
            for (GList* l = self ? self->next : nullptr; l && !covered; l = l->next) {
                GtkAllocation b;
                gtk_widget_get_allocation(GTK_WIDGET(l->data), &b);
                covered = gtk_widget_get_visible(GTK_WIDGET(l->data)) && px >= b.x && px < b.x + b.width &&
                          py >= b.y && py < b.y + b.height;
            }
            if (!covered) {
                x = px - a.x;
                y = py - a.y;
                found = true;
            }
        }
    g_list_free(children);
    return found;
}

// Hints of controls without a window of their own (buttons, pictures) came
// from the background picture below them, which has none.
TEST_F(MainWindow, EveryControlWithAHintShowsItAsATooltip)
{
    struct Case {
        std::string name;
        GtkWidget* control;  // the child of the window's fixed container
        std::string_view hint;
    };
    std::vector<Case> cases;
    for (const auto& row : layout::kButtons) cases.push_back({std::string(row.name), w(std::string(row.name).c_str()), row.hint});
    for (const auto& row : layout::kPictures)
        if (!row.hint.empty()) cases.push_back({std::string(row.name), w(std::string(row.name).c_str()), row.hint});
    for (std::size_t i = 0; i < layout::kEntryFields.size(); ++i) {
        const auto& row = layout::kEntryFields[i];
        cases.push_back({std::string(row.name), form->entry_widget(i).widget(), row.hint});
    }
    for (const auto& row : layout::kDisplayFields)
        if (!row.hint.empty()) cases.push_back({std::string(row.name), w(std::string(row.name).c_str()), row.hint});
    ASSERT_EQ(cases.size(), 2u + 2u + 9u + 6u);

    GtkWidget* heading = w("Label5");  // a label without a hint
    for (const auto& c : cases) {
        hover(heading, 0.5, 0.5);
        ASSERT_TRUE(wait_for([] { return tooltip_text().empty(); })) << "a tooltip stays up over a label: " << tooltip_text();
        int x = 0, y = 0;
        ASSERT_TRUE(uncovered_point(c.control, x, y)) << c.name;
        hover(c.control, x, y);
        EXPECT_TRUE(wait_for([&] { return tooltip_text() == c.hint; })) << c.name << " shows \"" << tooltip_text() << '"';
    }
    // The field's arrows are part of it.
    hover(heading, 0.5, 0.5);
    ASSERT_TRUE(wait_for([] { return tooltip_text().empty(); }));
    hover(form->entry_widget(2).arrows(), 0.5, 0.25);
    EXPECT_TRUE(wait_for([] { return tooltip_text() == layout::kEntryFields[2].hint; })) << tooltip_text();

    // A label lying on a picture with a hint has none of its own: nothing.
    GtkWidget* cr = w("Label19");
    hover(cr, 0.5, 0.5);
    EXPECT_TRUE(wait_for([] { return tooltip_text().empty(); })) << tooltip_text();
    pump(1200);  // well past GTK's tooltip delay
    EXPECT_EQ(tooltip_text(), "");
    hover(heading, 0.5, 0.5);
}

// GTK's menu bar chooses an item without a submenu only when the button is
// released more than half a second after the press.
TEST_F(MainWindow, InfoOpensOnceOnAClickALongPressAndAltI)
{
    GtkWidget* item = w("MenuItem2");
    int chosen = 0;
    const gulong id =
        g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer n) { ++*static_cast<int*>(n); }), &chosen);
    struct Way {
        const char* name;
        std::function<void()> act;
    };
    const Way ways[] = {
        {"click",
         [&] {
             move_to(item, 0.5, 0.5);
             button(1, true);
             button(1, false);
         }},
        {"long press",
         [&] {
             move_to(item, 0.5, 0.5);
             button(1, true);
             pump(800);
             button(1, false);
         }},
        {"Alt+I", [] { key(XK_i, Mod1Mask); }},
    };
    for (const Way& way : ways) {
        chosen = 0;
        ASSERT_FALSE(InfoForm->Visible());
        way.act();
        EXPECT_TRUE(wait_for([] { return InfoForm->Visible(); })) << way.name;
        pump(700);  // a late second choice would come within this
        EXPECT_EQ(chosen, 1) << way.name;
        EXPECT_FALSE(GTK_MENU_SHELL(w("MainMenu1"))->active) << way.name << " leaves the menu bar active";
        InfoForm->Close();
        form->Show();
        ASSERT_TRUE(wait_for([] { return gtk_window_is_active(form->window()); }));
    }
    g_signal_handler_disconnect(item, id);
}

// An active menu bar that showed nothing (no item highlighted, no menu
// open) held the pointer and keyboard: the next click anywhere in the
// window only ended that invisible menu and was lost. It came to that after
// a quick press on "Info" released off it, and after opening "Programm" and
// moving over "Info" and on into the window.
TEST_F(MainWindow, AMenuBarShowingNothingTakesNoClick)
{
    GtkWidget* item = w("MenuItem2");
    GtkWidget* field = w("LFloatSpinEdit");
    int chosen = 0;
    const gulong id =
        g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer n) { ++*static_cast<int*>(n); }), &chosen);
    struct Way {
        const char* name;
        std::function<void()> act;
    };
    const Way ways[] = {
        {"press on Info, released off it",
         [&] {
             move_to(item, 0.5, 0.5);
             button(1, true);
             move_to(field, 0.5, 0.5);
             button(1, false);
         }},
        {"Programm opened, then over Info and off",
         [&] {
             click_at(w("MenuItem1"));
             ASSERT_TRUE(wait_for([&] { return gtk_widget_get_mapped(gtk_menu_item_get_submenu(GTK_MENU_ITEM(w("MenuItem1")))) != FALSE; }));
             hover(item, 0.5, 0.5);
             ASSERT_TRUE(wait_for([&] { return GTK_MENU_SHELL(w("MainMenu1"))->active_menu_item == item; }));
             move_to(field, 0.5, 0.5);
         }},
    };
    for (const Way& way : ways) {
        chosen = 0;
        gtk_widget_grab_focus(w("AllesBerechnen"));
        way.act();
        wait_for([&] { return !GTK_MENU_SHELL(w("MainMenu1"))->active; }, 2000);
        // The next click is the user's: it reaches the field under it.
        click_at(field);
        EXPECT_EQ(gtk_window_get_focus(form->window()), field) << way.name;
        EXPECT_FALSE(GTK_MENU_SHELL(w("MainMenu1"))->active) << way.name;
        EXPECT_EQ(chosen, 0) << way.name;
        EXPECT_FALSE(InfoForm->Visible()) << way.name;
        if (InfoForm->Visible()) InfoForm->Close();
        if (GTK_MENU_SHELL(w("MainMenu1"))->active) gtk_menu_shell_deactivate(GTK_MENU_SHELL(w("MainMenu1")));
    }
    g_signal_handler_disconnect(item, id);
}

// The presses of one click, sent at once: the server stamps them within a
// millisecond, so GDK sees a double or triple click.
void multi_click_at(GtkWidget* w, int clicks, double fx, double fy)
{
    count_pointer_events_from_now();
    const unsigned before = dispatched_releases;
    move_to(w, fx, fy);
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(xdisplay(), 1, True, 0);
        XTestFakeButtonEvent(xdisplay(), 1, False, 0);
    }
    pump();
    wait_for([&] { return dispatched_releases - before >= static_cast<unsigned>(clicks); }, 3000);
    pump(10);
}

// GTK's entry puts the caret where the click was once it has the focus,
// which undid the selection made when the focus came; the second press of
// a double click then selected one word of the value ("2" of "122.2").
TEST_F(MainWindow, AClickIntoADisplayFieldSelectsItsWholeFocusText)
{
    click_at(w("AllesBerechnen"));
    for (int clicks = 1; clicks <= 3; ++clicks)
        for (const char* name : {"BerechneteFrequenzMinRJLabeledFloatEdit", "Cr_PJLabeledFloatEdit",
                                 "errechneteKapazitaetMinJLabeledFloatEdit"}) {
            click_at(w("LFloatSpinEdit"));
            multi_click_at(w(name), clicks, 0.85, 0.5);
            EXPECT_EQ(gtk_window_get_focus(form->window()), w(name)) << name << ", " << clicks << " clicks";
            gint start = -1, end = -1;
            EXPECT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(w(name)), &start, &end)) << name;
            EXPECT_EQ(start, 0) << name << ", " << clicks << " clicks";
            EXPECT_EQ(end, static_cast<gint>(g_utf8_strlen(t(name).c_str(), -1))) << name << ", " << clicks << " clicks";
        }
    click_at(w("LFloatSpinEdit"));
    EXPECT_EQ(t("BerechneteFrequenzMinRJLabeledFloatEdit"), "13.95");
    EXPECT_EQ(t("Cr_PJLabeledFloatEdit"), "218.4");
    // Focused already, a click places the caret as in any entry.
    click_at(w("Cr_PJLabeledFloatEdit"), 0.85, 0.5);
    pump(500);  // past the double-click time: a click of its own
    click_at(w("Cr_PJLabeledFloatEdit"), 0.85, 0.5);
    EXPECT_FALSE(gtk_editable_get_selection_bounds(GTK_EDITABLE(w("Cr_PJLabeledFloatEdit")), nullptr, nullptr));
}

struct TimedText {
    gint64 us;
    std::string text;
};

// A band field's text for a number of hundredths (the program's texts take
// '.' whatever the locale, unlike printf).
std::string cents(int n) { return std::to_string(n / 100) + '.' + (n % 100 < 10 ? "0" : "") + std::to_string(n % 100); }

void record_text(GtkEditable* e, gpointer out)
{
    auto& texts = *static_cast<std::vector<TimedText>*>(out);
    std::string now = gtk_entry_get_text(GTK_ENTRY(e));
    if (texts.empty() || texts.back().text != now) texts.push_back({g_get_monotonic_time(), now});
}

TEST_F(MainWindow, HoldingAnArrowRepeatsItsStepAfterGtksDelays)
{
    GtkWidget* fmax = w("fmaxFloatSpinEdit");
    std::vector<TimedText> texts;
    const gulong id = g_signal_connect(fmax, "changed", G_CALLBACK(record_text), &texts);
    move_to(form->entry_widget(1).arrows(), 0.5, 0.8);
    button(1, true);
    // Down from 14.40; from 13.90 on each step pushes fmin.
    const bool repeated = wait_for([&] { return form->model.fmaxFloatSpinEdit.Value() <= 13.7; }, 5000);
    button(1, false);
    pump(100);
    const std::size_t steps = texts.size();
    pump(300);
    g_signal_handler_disconnect(fmax, id);
    ASSERT_TRUE(repeated) << "held for 5 s: " << t("fmaxFloatSpinEdit");
    EXPECT_EQ(texts.size(), steps) << "stepped on after the release";
    ASSERT_GE(texts.size(), 7u);
    // Each repeat is one step of the increment, limited, rounded and
    // coupled as a single click is.
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].text, cents(1440 - 10 * static_cast<int>(i + 1))) << i;
    // GTK waits before the first repeat (200 ms), then repeats quickly.
    EXPECT_GE(texts[1].us - texts[0].us, 150'000);
    const int fmax_now = 1440 - 10 * static_cast<int>(texts.size());
    EXPECT_EQ(t("fmaxFloatSpinEdit"), cents(fmax_now));
    EXPECT_EQ(t("fminFloatSpinEdit"), cents(fmax_now - 1));
}

// Minimised while an arrow was held, the window never got the release,
// and the field went on stepping until the arrow was clicked again.
TEST_F(MainWindow, AHeldArrowStopsWhenTheWindowIsMinimised)
{
    GtkWidget* arrows = form->entry_widget(2).arrows();
    move_to(arrows, 0.5, 0.25);
    button(1, true);
    ASSERT_TRUE(wait_for([&] { return form->model.LFloatSpinEdit.Value() > 1.0; }));
    gtk_window_iconify(form->window());
    const bool iconified = wait_for([] {
        GdkWindow* win = gtk_widget_get_window(GTK_WIDGET(form->window()));
        return (gdk_window_get_state(win) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
    XTestFakeButtonEvent(xdisplay(), 1, False, 0);
    pump();
    form->Show();
    ASSERT_TRUE(iconified) << "the window manager did not minimise the window";
    ASSERT_TRUE(wait_for([] { return gtk_window_is_active(form->window()); }));
    EXPECT_TRUE(wait_for([&] { return !form->entry_widget(2).arrows_pressed(); }, 1000)) << "the arrow is still held";
    const double now = form->model.LFloatSpinEdit.Value();
    pump(300);  // the repeats came every 20 ms
    EXPECT_EQ(form->model.LFloatSpinEdit.Value(), now) << "the field steps on";
}

GdkPixbuf* shot_of(GtkWidget* w)
{
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    return gdk_pixbuf_get_from_drawable(nullptr, gtk_widget_get_window(w), nullptr, 0, 0, 0, 0, a.width, a.height);
}

// Whether two shots of one size differ in rows [from, to).
bool rows_differ(GdkPixbuf* a, GdkPixbuf* b, int from, int to)
{
    const int stride = gdk_pixbuf_get_rowstride(a), bytes = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
    for (int y = from; y < to; ++y)
        if (std::memcmp(gdk_pixbuf_get_pixels(a) + y * stride, gdk_pixbuf_get_pixels(b) + y * stride,
                        static_cast<std::size_t>(bytes)) != 0)
            return true;
    return false;
}

TEST_F(MainWindow, APressedArrowLooksPressed)
{
    GtkWidget* arrows = form->entry_widget(2).arrows();
    move_to(arrows, 0.5, 0.25);
    pump(100);
    gdk_window_process_all_updates();  // the lit arrow drawn before the shot
    GdkPixbuf* resting = shot_of(arrows);
    ASSERT_TRUE(resting);
    const int half = gdk_pixbuf_get_height(resting) / 2;
    button(1, true);
    GdkPixbuf* pressed = nullptr;
    const bool changed = wait_for([&] {
        if (pressed) g_object_unref(pressed);
        pressed = shot_of(arrows);
        return rows_differ(resting, pressed, 0, half);
    });
    button(1, false);
    EXPECT_TRUE(changed) << "the pressed up arrow looks as before";
    EXPECT_FALSE(rows_differ(resting, pressed, half + 1, gdk_pixbuf_get_height(resting))) << "the down arrow changed";
    if (const char* dir = std::getenv("VELKOR_SHOT_DIR")) {
        gdk_pixbuf_save(resting, (std::string(dir) + "/arrow-resting.png").c_str(), "png", nullptr, nullptr);
        gdk_pixbuf_save(pressed, (std::string(dir) + "/arrow-pressed.png").c_str(), "png", nullptr, nullptr);
    }
    // Released, it looks as before the press.
    EXPECT_TRUE(wait_for([&] {
        GdkPixbuf* after = shot_of(arrows);
        const bool same = !rows_differ(resting, after, 0, gdk_pixbuf_get_height(resting));
        g_object_unref(after);
        return same;
    }));
    g_object_unref(resting);
    g_object_unref(pressed);
}

// A display field whose text stays the same when the focus leaves (218.4
// both ways) kept its selection, which GTK draws white on the field's own
// colour in a field without the focus: the value could not be read.
TEST_F(MainWindow, ADisplayFieldLeftShowsItsValueUnselectedInBlack)
{
    click_at(w("AllesBerechnen"));
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"click into L", [&] { click_at(w("LFloatSpinEdit")); }},
        {"Tab", [] { key(XK_Tab); }},
    };
    for (const Way& way : ways)
        for (const char* name : {"Cr_PJLabeledFloatEdit", "errechneteKapazitaetMinJLabeledFloatEdit"}) {
            GtkWidget* field = w(name);
            click_at(field, 0.5, 0.5);
            ASSERT_EQ(gtk_window_get_focus(form->window()), field) << name;
            way.leave();
            ASSERT_TRUE(wait_for([&] { return !gtk_widget_has_focus(field); })) << name << ", " << way.name;
            EXPECT_FALSE(gtk_editable_get_selection_bounds(GTK_EDITABLE(field), nullptr, nullptr))
                << name << ", " << way.name;
            bool dark = false;
            wait_for([&] {
                gdk_window_process_all_updates();
                GdkPixbuf* shot = shot_of(field);
                const guchar* px = gdk_pixbuf_get_pixels(shot);
                const int stride = gdk_pixbuf_get_rowstride(shot), n = gdk_pixbuf_get_n_channels(shot);
                for (int y = 0; y < gdk_pixbuf_get_height(shot) && !dark; ++y)
                    for (int x = 0; x < gdk_pixbuf_get_width(shot) && !dark; ++x) {
                        const guchar* p = px + y * stride + x * n;
                        dark = p[0] < 0x60 && p[1] < 0x60 && p[2] < 0x60;
                    }
                g_object_unref(shot);
                return dark;
            }, 1000);
            EXPECT_TRUE(dark) << name << " shows no dark text after " << way.name;
        }
}

TEST_F(MainWindow, TheWheelStepsTheFieldUnderThePointerByItsIncrement)
{
    for (int i = 0; i < 5; ++i) wheel(w("fmaxFloatSpinEdit"), false);
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "13.90");
    EXPECT_EQ(t("fminFloatSpinEdit"), "13.89");
    EXPECT_EQ(gtk_window_get_focus(form->window()), w("fmaxFloatSpinEdit"));
    wheel(form->entry_widget(2).arrows(), true);
    wheel(form->entry_widget(2).arrows(), true);
    EXPECT_EQ(t("LFloatSpinEdit"), "1.20");
    EXPECT_EQ(gtk_window_get_focus(form->window()), w("LFloatSpinEdit"));
}

// The arrows took no focus: the field being typed in kept it, uncommitted.
TEST_F(MainWindow, AnArrowOfAnotherFieldTakesTheFocusAfterTheOldFieldCommits)
{
    select_all_of("LFloatSpinEdit");
    type("5");
    EXPECT_EQ(t("LFloatSpinEdit"), "5");
    click_at(form->entry_widget(0).arrows(), 0.5, 0.25);
    EXPECT_EQ(t("LFloatSpinEdit"), "5.00");
    EXPECT_EQ(t("fminFloatSpinEdit"), "14.05");
    EXPECT_EQ(t("fmaxFloatSpinEdit"), "14.40");
    EXPECT_EQ(gtk_window_get_focus(form->window()), w("fminFloatSpinEdit"));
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
