// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fields/spin_arrows.h"

namespace velkor {
namespace {

// The desktop's delays for a held button, as GTK's spin buttons use them
// (200 ms before the first repeat and 20 ms between repeats by default).
guint setting_ms(GtkWidget* w, const char* name)
{
    // The named setting is read as an integer and used directly as milliseconds by g_timeout_add.
    guint ms = 0;
    g_object_get(gtk_widget_get_settings(w), name, &ms, nullptr);
    return ms;
}

}  // namespace

SpinArrows::SpinArrows(int width, int height, Actions actions) : m_do(std::move(actions))
{
    m_area = gtk_drawing_area_new();
    gtk_widget_set_size_request(m_area, width, height);
    // A drawing area gets none of these events unless asked, and without them presses, crossings
    // and the wheel would not reach the handlers below.
    gtk_widget_add_events(m_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                      GDK_LEAVE_NOTIFY_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK);

    using namespace gtk;
    // Every expose repaints both halves from the current press and hover state; TRUE skips default
    // drawing.
    connect<gboolean(GtkWidget*, GdkEventExpose*)>(m_area, "expose-event", [this](GtkWidget*, GdkEventExpose*) {
        draw();
        return TRUE;
    });
    connect<gboolean(GtkWidget*, GdkEventButton*)>(m_area, "button-press-event",
                                                   [this](GtkWidget*, GdkEventButton* ev) { return press(ev); });
    connect<gboolean(GtkWidget*, GdkEventButton*)>(m_area, "button-release-event",
                                                   [this](GtkWidget*, GdkEventButton* ev) { return release(ev); });
    connect<gboolean(GtkWidget*, GdkEventScroll*)>(m_area, "scroll-event",
                                                   [this](GtkWidget*, GdkEventScroll* ev) { return scroll(ev); });
    connect<gboolean(GtkWidget*, GdkEventMotion*)>(m_area, "motion-notify-event", [this](GtkWidget*, GdkEventMotion* ev) {
        // While a button is held, the lit half is left as it is; only the pressed half changes its
        // look.
        if (!m_button) hover(direction_at(ev->y));
        return FALSE;
    });
    connect<gboolean(GtkWidget*, GdkEventCrossing*)>(m_area, "enter-notify-event",
                                                     [this](GtkWidget*, GdkEventCrossing* ev) {
                                                         // Entering lights the half under the pointer at
                                                         // once, without waiting for a motion event.
                                                         hover(direction_at(ev->y));
                                                         return FALSE;
                                                     });
    connect<gboolean(GtkWidget*, GdkEventCrossing*)>(m_area, "leave-notify-event", [this](GtkWidget*, GdkEventCrossing*) {
        hover(0);
        return FALSE;
    });
    // A modal dialog coming up (the error report), the window being
    // minimised or another grab taking the pointer, or the field being
    // disabled ends a held press, as the release would never reach us.
    connect<gboolean(GtkWidget*, GdkEventGrabBroken*)>(m_area, "grab-broken-event",
                                                      [this](GtkWidget*, GdkEventGrabBroken*) {
                                                          stop();
                                                          hover(0);
                                                          return FALSE;
                                                      });
    connect<void(GtkWidget*, gboolean)>(m_area, "grab-notify", [this](GtkWidget*, gboolean was_grabbed) {
        // A was_grabbed of FALSE means another grab now shadows this widget, so a release may
        // never come.
        if (!was_grabbed) stop();
    });
    connect<void(GtkWidget*, GtkStateType)>(m_area, "state-changed", [this](GtkWidget* w, GtkStateType) {
        // state-changed fires for every state move; only a loss of sensitivity ends the press.
        if (!gtk_widget_is_sensitive(w)) {
            stop();
            hover(0);
        }
    });
}

SpinArrows::~SpinArrows()
{
    // A pending timer would call on_timer with a destroyed this, so it is removed here.
    if (m_timer) g_source_remove(m_timer);
}

int SpinArrows::direction_at(double y) const
{
    GtkAllocation a;
    gtk_widget_get_allocation(m_area, &a);
    // The upper half is +1: with a height of 24, y 11.9 steps up and y 12 steps down.
    return y < a.height / 2.0 ? +1 : -1;
}

gboolean SpinArrows::press(const GdkEventButton* ev)
{
    // A double click is two presses for us; its extra event is no third.
    if (ev->type != GDK_BUTTON_PRESS || m_button || !m_do.enabled()) return TRUE;
    // Moving the focus can commit another field, and that commit can disable this one, so enabled
    // is asked again. Any button takes the focus; only button 1 steps.
    m_do.take_focus();  // the field that had the focus commits here
    if (ev->button != 1 || !m_do.enabled()) return TRUE;
    // State and timer are set before the first step, so a step that ends the press through stop
    // finds a timer to remove.
    m_button = ev->button;
    m_pressed = direction_at(ev->y);
    m_initial_delay = true;
    // The first wait uses the initial delay; repeat_step switches to the repeat interval after it.
    m_timer = g_timeout_add(setting_ms(m_area, "gtk-timeout-initial"), on_timer, this);
    gtk_widget_queue_draw(m_area);
    m_do.step(m_pressed);
    return TRUE;
}

gboolean SpinArrows::release(const GdkEventButton* ev)
{
    // Only the release of the held button ends the press. With no press, m_button is 0, and button
    // numbers start at 1, so the release is ignored.
    if (ev->button != m_button) return TRUE;
    stop();
    // Negative coordinates mean the release came above or left of the area, and the lit half is
    // then cleared.
    hover(ev->x >= 0 && ev->y >= 0 ? direction_at(ev->y) : 0);
    return TRUE;
}

gboolean SpinArrows::scroll(const GdkEventScroll* ev)
{
    // Only vertical notches step. Sideways scrolling gives 0 and returns FALSE, so the event
    // propagates.
    int direction = ev->direction == GDK_SCROLL_UP ? +1 : ev->direction == GDK_SCROLL_DOWN ? -1 : 0;
    if (!direction || !m_do.enabled()) return FALSE;
    m_do.take_focus();
    // Taking the focus may commit another field and disable this one, hence the second check.
    if (m_do.enabled()) m_do.step(direction);
    return TRUE;
}

void SpinArrows::hover(int direction)
{
    // A redraw is queued only on a change, so motion within one half costs nothing.
    if (direction == m_hover) return;
    m_hover = direction;
    gtk_widget_queue_draw(m_area);
}

void SpinArrows::stop()
{
    // With no timer and no press, stop only clears fields; it can be called any number of times.
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
    m_button = 0;
    if (m_pressed) gtk_widget_queue_draw(m_area);
    m_pressed = 0;
}

// One repeat of a held arrow. Returns whether the timer goes on as it is.
bool SpinArrows::repeat_step()
{
    // A press that ended, or a field disabled between ticks, ends the repeat.
    if (!m_pressed || !m_do.enabled()) {
        stop();
        return false;
    }
    const guint running = m_timer;
    m_do.step(m_pressed);
    if (m_timer != running) return false;  // stopped during the step
    // After the first, longer delay, a new source at the repeat rate takes over. This one ends by
    // returning false; m_timer already names the new source, so on_timer leaves it alone.
    if (m_initial_delay) {
        m_initial_delay = false;
        m_timer = g_timeout_add(setting_ms(m_area, "gtk-timeout-repeat"), on_timer, this);
        return false;
    }
    return true;
}

gboolean SpinArrows::on_timer(gpointer data)
{
    auto* self = static_cast<SpinArrows*>(data);
    const guint running = self->m_timer;
    bool keep = false;
    gtk::guarded([&] { keep = self->repeat_step(); });
    // This source ends when we return false; never remove it twice.
    if (!keep && self->m_timer == running) self->m_timer = 0;
    return keep;
}

void SpinArrows::draw()
{
    GtkWidget* w = m_area;
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    GtkStyle* style = gtk_widget_get_style(w);
    GdkWindow* win = gtk_widget_get_window(w);
    const bool sensitive = gtk_widget_is_sensitive(w);
    // The upper half gets height/2 rows and the lower half the rest, so a height of 25 gives 12
    // and 13.
    const int half = a.height / 2;
    struct Half {
        int direction;
        const char* detail;
        GtkArrowType arrow;
        int y, height, arrow_y, arrow_height;
    };
    const Half halves[] = {
        {+1, "spinbutton_up", GTK_ARROW_UP, 0, half, 3, half - 5},
        {-1, "spinbutton_down", GTK_ARROW_DOWN, half, a.height - half, half + 2, a.height - half - 5},
    };
    for (const Half& h : halves) {
        // Insensitive looks win over pressed, and pressed over lit. A half is lit only while no
        // button is held.
        GtkStateType state = !sensitive                  ? GTK_STATE_INSENSITIVE
                             : m_pressed == h.direction ? GTK_STATE_ACTIVE
                             : m_hover == h.direction && !m_button ? GTK_STATE_PRELIGHT
                                                                   : GTK_STATE_NORMAL;
        GtkShadowType shadow = m_pressed == h.direction ? GTK_SHADOW_IN : GTK_SHADOW_OUT;
        // The detail names let the theme paint these halves as those of a spin button.
        gtk_paint_box(style, win, state, shadow, nullptr, w, h.detail, 0, h.y, a.width, h.height);
        gtk_paint_arrow(style, win, state, shadow, nullptr, w, "spinbutton", h.arrow, TRUE, 4, h.arrow_y, a.width - 8,
                        h.arrow_height);
    }
}

}  // namespace velkor
