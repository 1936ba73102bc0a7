// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window in a real X session: keys and clicks go through the
// X server (XTest), so focus, key filtering, mnemonics and change events
// run exactly as for a user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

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

namespace velkor {
namespace {

using Clock = std::chrono::steady_clock;

Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Lets the X server and GTK deliver everything that is under way.
void pump(int ms = 40)
{
    XSync(xdisplay(), False);
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
        while (gtk_events_pending()) gtk_main_iteration();
        g_usleep(1000);
    } while (Clock::now() < end);
}

template <typename Pred>
bool wait_for(Pred pred, int ms = 3000)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        pump(10);
        if (pred()) return true;
    }
    return pred();
}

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

void click_at(GtkWidget* w, double fx = 0.5, double fy = 0.5)
{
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
