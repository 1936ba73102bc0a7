// SPDX-License-Identifier: GPL-3.0-or-later
// The chart widget on a real X display (Xvfb under CTest); skipped when
// there is none.
#include "app/chart/chart_view.h"
#include "draw/chart_painter.h"
#include "tests/core/chart/curves.h"

#include <gtest/gtest.h>

#include <memory>

namespace velkor {
namespace {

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

    LineSeries cs;
    LineSeries cp;
    std::unique_ptr<ChartView> view;
    GtkWidget* window = nullptr;
    bool mapped = false;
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
