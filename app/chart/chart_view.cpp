// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart/chart_view.h"

#include "draw/chart_painter.h"

#include <algorithm>
#include <cmath>

namespace velkor {

// The view takes over both series' on_invalidate callbacks, so any change to a series only queues
// a repaint of this widget.
ChartView::ChartView(LineSeries& f_Cs_ChartLineSeries, LineSeries& f_Cp_ChartLineSeries)
    : m_cs(f_Cs_ChartLineSeries), m_cp(f_Cp_ChartLineSeries), m_widget(gtk_drawing_area_new())
{
    // Our own reference: the series may announce changes while the widget
    // is being taken out of its parent.
    g_object_ref_sink(m_widget);
    gtk_widget_set_name(m_widget, "f_Chart");
    // With the motion-hint mask, GTK sends one motion event and then waits until on_motion queries
    // the pointer, so a fast drag does not pile up repaints.
    gtk_widget_add_events(m_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK |
                                        GDK_POINTER_MOTION_HINT_MASK);
    g_signal_connect(m_widget, "expose-event", G_CALLBACK(&ChartView::on_expose), this);
    g_signal_connect(m_widget, "button-press-event", G_CALLBACK(&ChartView::on_press), this);
    g_signal_connect(m_widget, "motion-notify-event", G_CALLBACK(&ChartView::on_motion), this);
    g_signal_connect(m_widget, "button-release-event", G_CALLBACK(&ChartView::on_release), this);
    // A menu opened from the keyboard (Alt+P) or a message box coming up
    // takes the pointer from a drag, and its release never reaches us.
    g_signal_connect(m_widget, "grab-broken-event", G_CALLBACK(&ChartView::on_grab_broken), this);
    g_signal_connect(m_widget, "grab-notify", G_CALLBACK(&ChartView::on_grab_notify), this);

    m_cs.on_invalidate = [this] { redraw(); };
    m_cp.on_invalidate = [this] { redraw(); };
}

ChartView::~ChartView()
{
    // The callbacks are cleared first so that a later series change cannot reach a destroyed view.
    // Only the handlers carrying this view as data are then disconnected, and the reference taken
    // in the constructor is dropped.
    m_cs.on_invalidate = nullptr;
    m_cp.on_invalidate = nullptr;
    g_signal_handlers_disconnect_by_data(m_widget, this);
    g_object_unref(m_widget);
}

void ChartView::redraw()
{
    gtk_widget_queue_draw(m_widget);
}

void ChartView::cancel_drag()
{
    if (!m_dragging) return;
    m_dragging = false;  // no zoom: the user did not finish the rectangle
    redraw();
}

gboolean ChartView::on_grab_broken(GtkWidget*, GdkEventGrabBroken*, gpointer self)
{
    static_cast<ChartView*>(self)->cancel_drag();
    return FALSE;
}

void ChartView::on_grab_notify(GtkWidget*, gboolean was_grabbed, gpointer self)
{
    // was_grabbed is FALSE when another widget's grab now shadows this one, so a drag under way
    // ends without a zoom.
    if (!was_grabbed) static_cast<ChartView*>(self)->cancel_drag();
}

gboolean ChartView::on_expose(GtkWidget* w, GdkEventExpose* ev, gpointer self)
{
    auto* v = static_cast<ChartView*>(self);
    cairo_t* cr = gdk_cairo_create(w->window);
    gdk_cairo_region(cr, ev->region);
    cairo_clip(cr);
    // paint_chart returns the layout it drew with, and on_release needs that layout to turn the
    // drag's pixel corners into a viewport.
    v->m_layout = paint_chart(cr, w->allocation.width, w->allocation.height, v->m_cs, v->m_cp, v->m_zoom);
    if (v->m_dragging) {
        // The band starts at the smaller corner so that a drag up or left still draws. At x.5 a
        // 1-pixel line without antialiasing fills one pixel column. For example, a press at
        // (40,30) with the pointer at (10,50) gives a rectangle at (10.5,30.5), 30 wide and 20
        // high.
        const double x = std::min(v->m_drag_x0, v->m_drag_x1);
        const double y = std::min(v->m_drag_y0, v->m_drag_y1);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgb(cr, 0, 0, 0);
        const double dash[] = {3, 3};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_rectangle(cr, std::floor(x) + 0.5, std::floor(y) + 0.5, std::fabs(v->m_drag_x1 - v->m_drag_x0),
                        std::fabs(v->m_drag_y1 - v->m_drag_y0));
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return TRUE;
}

gboolean ChartView::on_press(GtkWidget*, GdkEventButton* ev, gpointer self)
{
    auto* v = static_cast<ChartView*>(self);
    // A double or triple press is passed on rather than starting a second drag. Storing the start
    // in both corners gives a zero-size drag if the release comes without motion.
    if (ev->button != 1 || ev->type != GDK_BUTTON_PRESS) return FALSE;
    v->m_dragging = true;
    v->m_drag_x0 = v->m_drag_x1 = ev->x;
    v->m_drag_y0 = v->m_drag_y1 = ev->y;
    return TRUE;
}

gboolean ChartView::on_motion(GtkWidget* w, GdkEventMotion*, gpointer self)
{
    auto* v = static_cast<ChartView*>(self);
    if (!v->m_dragging) return FALSE;
    int x = 0;
    int y = 0;
    gdk_window_get_pointer(w->window, &x, &y, nullptr);  // also asks for the next hint
    v->m_drag_x1 = x;
    v->m_drag_y1 = y;
    v->redraw();
    return TRUE;
}

gboolean ChartView::on_release(GtkWidget*, GdkEventButton* ev, gpointer self)
{
    auto* v = static_cast<ChartView*>(self);
    // A release after cancel_drag, or without a press here, is passed on untouched.
    if (ev->button != 1 || !v->m_dragging) return FALSE;
    v->m_dragging = false;
    v->m_drag_x1 = ev->x;
    v->m_drag_y1 = ev->y;
    // classify_drag judges the direction from the two corners. zoom_viewport returns nothing for a
    // rectangle too small, which leaves m_zoom as it was.
    switch (classify_drag(v->m_drag_x0, v->m_drag_y0, v->m_drag_x1, v->m_drag_y1)) {
    case DragAction::Zoom:
        // Past the finest view the marks can show, the view stays.
        if (auto z = zoom_viewport(v->m_layout, v->m_drag_x0, v->m_drag_y0, v->m_drag_x1, v->m_drag_y1)) {
            v->m_zoom = *z;
        }
        break;
    case DragAction::Restore:
        v->m_zoom.reset();
        break;
    case DragAction::None:
        break;
    }
    // This repaint runs in every case, which removes the rubber band.
    v->redraw();
    return TRUE;
}

}  // namespace velkor
