// SPDX-License-Identifier: GPL-3.0-or-later
// The chart widget `f_Chart`: a GTK drawing area that paints the two tuning
// curves and zooms with the mouse. It watches the two series it is given:
// any change only queues a redraw, which the event loop performs after the
// handler that changed them has returned. Its size comes from the parent
// (the main window requests 336 x 308 and places it).
//
// Zoom: dragging with the left button to the right and downwards zooms into
// the dragged rectangle, shown as a rubber band while dragging; dragging to
// the left or upwards returns to the automatic ranges. The zoom stays until
// the user changes it, also across recalculations. A rectangle narrower
// than the marks can tell apart keeps the current view. A drag whose
// pointer is taken by another grab (a menu, a message box) ends without
// a zoom.
#pragma once

#include "core/chart/layout.h"
#include "core/chart/series.h"

#include <gtk/gtk.h>

#include <optional>

namespace velkor {

class ChartView {
public:
    // Series in drawing order: variant 1, then variant 2 over it. Both must
    // outlive the view; their `on_invalidate` belongs to the view.
    ChartView(LineSeries& f_Cs_ChartLineSeries, LineSeries& f_Cp_ChartLineSeries);
    ~ChartView();
    ChartView(const ChartView&) = delete;
    ChartView& operator=(const ChartView&) = delete;

    GtkWidget* widget() const { return m_widget; }

    // The zoomed ranges, or nullopt while the ranges are automatic.
    const std::optional<Viewport>& zoom() const { return m_zoom; }
    // The layout of the last paint (empty before the first expose).
    const ChartLayout& last_layout() const { return m_layout; }
    // Whether a drag is under way (its rubber band shown).
    bool dragging() const { return m_dragging; }

private:
    static gboolean on_expose(GtkWidget* w, GdkEventExpose* ev, gpointer self);
    static gboolean on_press(GtkWidget* w, GdkEventButton* ev, gpointer self);
    static gboolean on_motion(GtkWidget* w, GdkEventMotion*, gpointer self);
    static gboolean on_release(GtkWidget* w, GdkEventButton* ev, gpointer self);
    static gboolean on_grab_broken(GtkWidget* w, GdkEventGrabBroken*, gpointer self);
    static void on_grab_notify(GtkWidget* w, gboolean was_grabbed, gpointer self);
    void cancel_drag();
    void redraw();

    LineSeries& m_cs;
    LineSeries& m_cp;
    GtkWidget* m_widget;
    std::optional<Viewport> m_zoom;
    ChartLayout m_layout;
    bool m_dragging = false;
    double m_drag_x0 = 0, m_drag_y0 = 0, m_drag_x1 = 0, m_drag_y1 = 0;
};

}  // namespace velkor
