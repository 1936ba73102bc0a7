// SPDX-License-Identifier: GPL-3.0-or-later
// The chart widget on a real X display (Xvfb under CTest); skipped when
// there is none.
#include "app/chart/chart_view.h"
#include "draw/chart_painter.h"
#include "tests/core/chart/curves.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

// Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace velkor {
namespace {

long resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Ends the test program with a message when the chart stops answering
// within `limit`, or its memory grows by more than a GiB: a paint handler
// that never returns would otherwise hold the test run for good.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
              const long start = resident_bytes();
              const auto end = std::chrono::steady_clock::now() + limit;
              std::unique_lock lock(m_mutex);
              while (!m_done) {
                  if (std::chrono::steady_clock::now() > end || resident_bytes() - start > (1L << 30)) {
                      std::fputs("the chart stopped answering (endless paint or runaway memory)\n", stderr);
                      std::_Exit(1);
                  }
                  m_wake.wait_for(lock, std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

class ChartViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
        view = std::make_unique<ChartView>(cs, cp);
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWidget* fixed = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(window), fixed);
        gtk_widget_set_size_request(view->widget(), 336, 308);
        gtk_fixed_put(GTK_FIXED(fixed), view->widget(), 0, 0);
        g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer flag) -> gboolean {
                             *static_cast<bool*>(flag) = true;
                             return FALSE;
                         }),
                         &mapped);
        gtk_widget_show_all(window);
        // With a window manager the first paint may come before the window
        // is really on screen, and be lost: wait for the map, then paint anew.
        ASSERT_TRUE(settle([this] { return mapped && gdk_window_is_viewable(view->widget()->window); }));
        gtk_widget_queue_draw(view->widget());
        ASSERT_TRUE(settle([this] { return view->last_layout().width == 336; }));
        settle([] { return false; }, 50);
    }

    void TearDown() override
    {
        if (window) gtk_widget_destroy(window);
        view.reset();
    }

    // Runs the event loop until `done` holds (or gives up after a while).
    template <class Done>
    bool settle(Done done, int rounds = 2000)
    {
        for (int i = 0; i < rounds && !done(); ++i) {
            while (gtk_events_pending()) gtk_main_iteration();
            if (!done()) g_usleep(1000);
        }
        while (gtk_events_pending()) gtk_main_iteration();
        return done();
    }

    void button(GdkEventType type, double x, double y)
    {
        GtkWidget* w = view->widget();
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(w->window));
        event->button.button = 1;
        event->button.x = x;
        event->button.y = y;
        gtk_widget_event(w, event);
        gdk_event_free(event);
    }

    void drag(double x0, double y0, double x1, double y1)
    {
        button(GDK_BUTTON_PRESS, x0, y0);
        button(GDK_BUTTON_RELEASE, x1, y1);
    }

    // Whether the widget's window shows a pixel of this colour.
    bool shows(std::uint32_t colour)
    {
        GtkWidget* w = view->widget();
        GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, w->window, nullptr, 0, 0, 0, 0, 336, 308);
        if (!pb) return false;
        const guchar* px = gdk_pixbuf_get_pixels(pb);
        const int stride = gdk_pixbuf_get_rowstride(pb);
        const int n = gdk_pixbuf_get_n_channels(pb);
        bool found = false;
        for (int y = 0; y < 308 && !found; ++y) {
            for (int x = 0; x < 336 && !found; ++x) {
                const guchar* p = px + y * stride + x * n;
                found = (p[0] | (p[1] << 8) | (p[2] << 16)) == static_cast<int>(colour);
            }
        }
        g_object_unref(pb);
        return found;
    }

    // A drag with the real pointer through the X server, in widget
    // coordinates; returns once the chart has handled the release and
    // painted after it.
    bool real_drag(int x0, int y0, int x1, int y1)
    {
        GtkWidget* w = view->widget();
        int ox = 0;
        int oy = 0;
        gdk_window_get_origin(w->window, &ox, &oy);
        Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        const unsigned releases_before = releases;
        XTestFakeMotionEvent(d, -1, ox + x0, oy + y0, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeMotionEvent(d, -1, ox + (x0 + x1) / 2, oy + (y0 + y1) / 2, 0);
        XTestFakeMotionEvent(d, -1, ox + x1, oy + y1, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XSync(d, False);
        return settle([&] { return releases > releases_before && exposes > exposes_at_release; }, 20000);
    }

    // Counts the events the chart has finished handling.
    static void event_after(GtkWidget*, GdkEvent* event, gpointer self)
    {
        auto* t = static_cast<ChartViewTest*>(self);
        if (event->type == GDK_EXPOSE) ++t->exposes;
        if (event->type == GDK_BUTTON_RELEASE) {
            ++t->releases;
            t->exposes_at_release = t->exposes;
        }
    }

    LineSeries cs;
    LineSeries cp;
    std::unique_ptr<ChartView> view;
    GtkWidget* window = nullptr;
    bool mapped = false;
    unsigned exposes = 0;
    unsigned releases = 0;
    unsigned exposes_at_release = 0;
};

TEST_F(ChartViewTest, SeriesChangesRepaintFromTheEventLoopOnly)
{
    EXPECT_EQ(view->last_layout().view, (Viewport{{0, 1}, {0, 1}}));
    testing::fill_worked_example(cs, cp);
    // Nothing is painted inside the handler that filled the series.
    EXPECT_EQ(view->last_layout().view, (Viewport{{0, 1}, {0, 1}}));
    ASSERT_TRUE(settle([this] { return view->last_layout().view.x.max == testing::kCsFirstX; }));
    EXPECT_EQ(view->last_layout().view.y, (DataRange{testing::kLastY, 180}));
    EXPECT_TRUE(shows(chart_colour::f_Cs));
    EXPECT_TRUE(shows(chart_colour::f_Cp));

    cs.Clear();
    cp.Clear();
    ASSERT_TRUE(settle([this] { return view->last_layout().view.x.max == 1; }));
    EXPECT_FALSE(shows(chart_colour::f_Cs));
    EXPECT_FALSE(shows(chart_colour::f_Cp));
}

TEST_F(ChartViewTest, DragZoomsInAndBackOutAndSurvivesRecalculation)
{
    testing::fill_worked_example(cs, cp);
    ASSERT_TRUE(settle([this] { return view->last_layout().view.x.max == testing::kCsFirstX; }));
    const ChartLayout before = view->last_layout();
    const double mx = before.x_to_px(testing::kCsMidX);
    const double my = before.y_to_px(90);

    // Around both middle points (variant 2 lies some 60 px to the right).
    drag(mx - 30, my - 20, mx + 90, my + 20);
    ASSERT_TRUE(view->zoom().has_value());
    EXPECT_EQ(*view->zoom(), zoom_viewport(before, mx - 30, my - 20, mx + 90, my + 20));
    ASSERT_TRUE(settle([this] { return view->last_layout().view == *view->zoom(); }));
    EXPECT_TRUE(shows(chart_colour::f_Cs));
    EXPECT_TRUE(shows(chart_colour::f_Cp));

    // A recalculation that changes the curves keeps the zoom.
    cp.Clear();
    ASSERT_TRUE(settle([this] { return !shows(chart_colour::f_Cp); }));
    ASSERT_TRUE(view->zoom().has_value());
    EXPECT_EQ(view->last_layout().view, *view->zoom());
    EXPECT_TRUE(shows(chart_colour::f_Cs));

    // A click changes nothing; a drag to the upper left restores.
    drag(100, 100, 100, 100);
    EXPECT_TRUE(view->zoom().has_value());
    drag(200, 200, 150, 120);
    EXPECT_FALSE(view->zoom().has_value());
    ASSERT_TRUE(settle([this] { return view->last_layout().view.x.max == testing::kCsFirstX; }));
}

// Small rectangles dragged again and again into the middle of the chart
// once narrowed the view to a single ulp, where the paint handler never
// returned. The zoom now stops where the marks could no longer be told
// apart, and the window keeps answering.
TEST_F(ChartViewTest, RepeatedSmallDragsKeepTheWindowAnswering)
{
    testing::fill_worked_example(cs, cp);
    ASSERT_TRUE(settle([this] { return view->last_layout().view.x.max == testing::kCsFirstX; }));
    g_signal_connect(view->widget(), "event-after", G_CALLBACK(&ChartViewTest::event_after), this);
    const Watchdog watchdog(std::chrono::seconds(30));

    int zooms = 0;
    std::optional<Viewport> before;
    for (int drag = 0; drag < 15; ++drag) {
        const PlotRect p = view->last_layout().plot;
        const int cx = static_cast<int>((p.left + p.right) / 2);
        const int cy = static_cast<int>((p.top + p.bottom) / 2);
        ASSERT_TRUE(real_drag(cx - 4, cy - 4, cx + 4, cy + 4)) << "drag " << drag << " was not answered";
        ASSERT_TRUE(view->zoom().has_value());
        zooms += view->zoom() != before;
        before = view->zoom();
        EXPECT_EQ(view->last_layout().view, *view->zoom());
    }
    EXPECT_GE(zooms, 3);
    EXPECT_LT(zooms, 15);  // the last drags kept the view
    for (const std::vector<AxisMark>* marks : {&view->last_layout().x_marks, &view->last_layout().y_marks}) {
        ASSERT_GE(marks->size(), 2u);
        for (std::size_t i = 1; i < marks->size(); ++i) EXPECT_NE((*marks)[i].text, (*marks)[i - 1].text);
    }

    // A drag to the upper left still restores the automatic ranges.
    const PlotRect p = view->last_layout().plot;
    ASSERT_TRUE(real_drag(static_cast<int>(p.right) - 10, static_cast<int>(p.bottom) - 10,
                          static_cast<int>(p.left) + 10, static_cast<int>(p.top) + 10));
    EXPECT_FALSE(view->zoom().has_value());
    EXPECT_EQ(view->last_layout().view.x.max, testing::kCsFirstX);
}

// A menu opened from the keyboard in the middle of a drag takes the
// pointer; the release went to the menu, and the rubber band stayed on the
// chart until the next click there.
TEST_F(ChartViewTest, ADragWhosePointerAMenuTakesEndsWithoutZoomOrRubberBand)
{
    testing::fill_worked_example(cs, cp);
    ASSERT_TRUE(settle([this] { return view->last_layout().view.x.max == testing::kCsFirstX; }));
    g_signal_connect(view->widget(), "event-after", G_CALLBACK(&ChartViewTest::event_after), this);
    GtkWidget* w = view->widget();
    GdkPixbuf* before = gdk_pixbuf_get_from_drawable(nullptr, w->window, nullptr, 0, 0, 0, 0, 336, 308);
    ASSERT_TRUE(before);

    int ox = 0;
    int oy = 0;
    gdk_window_get_origin(w->window, &ox, &oy);
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XTestFakeMotionEvent(d, -1, ox + 100, oy + 100, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeMotionEvent(d, -1, ox + 150, oy + 140, 0);
    XTestFakeMotionEvent(d, -1, ox + 160, oy + 150, 0);
    XSync(d, False);
    ASSERT_TRUE(settle([&] { return view->dragging() && exposes > 0; }));

    GtkWidget* menu = gtk_menu_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("beenden"));
    gtk_widget_show_all(menu);
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, 0, gtk_get_current_event_time());
    ASSERT_TRUE(settle([&] { return gtk_widget_get_mapped(menu) != FALSE; }));
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    settle([] { return false; }, 50);
    gtk_menu_popdown(GTK_MENU(menu));
    gtk_widget_destroy(menu);

    EXPECT_FALSE(view->dragging());
    EXPECT_FALSE(view->zoom().has_value());
    // Painted anew without the rubber band: as before the press.
    bool same = false;
    settle([&] {
        GdkPixbuf* now = gdk_pixbuf_get_from_drawable(nullptr, w->window, nullptr, 0, 0, 0, 0, 336, 308);
        same = now && std::memcmp(gdk_pixbuf_get_pixels(now), gdk_pixbuf_get_pixels(before),
                                  static_cast<std::size_t>(gdk_pixbuf_get_rowstride(now)) * 307 +
                                      336 * static_cast<std::size_t>(gdk_pixbuf_get_n_channels(now))) == 0;
        if (now) g_object_unref(now);
        return same;
    });
    g_object_unref(before);
    EXPECT_TRUE(same) << "the rubber band stays on the chart";
}

TEST_F(ChartViewTest, ReleasesTheSeriesWhenDestroyed)
{
    EXPECT_TRUE(static_cast<bool>(cs.on_invalidate));
    gtk_widget_destroy(window);
    window = nullptr;
    cs.AddXY(1, 1);  // the widget is gone from the screen, the view is not
    view.reset();
    EXPECT_FALSE(static_cast<bool>(cs.on_invalidate));
    EXPECT_FALSE(static_cast<bool>(cp.on_invalidate));
    cp.AddXY(1, 1);
}

}  // namespace
}  // namespace velkor
