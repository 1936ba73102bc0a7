// SPDX-License-Identifier: GPL-3.0-or-later
// The pair of arrows beside an entry field, behaving as GTK's own spin
// buttons do: a press of the first button steps once and, held, steps again
// after the desktop's initial delay and then at its repeat rate until the
// release; the pressed arrow is drawn pressed and the one under the pointer
// lit; the wheel over the field steps it. What a step does is the field's
// business: the arrows only say which way, and ask for the focus first.
#pragma once

#include <functional>

#include "app/toolkit/glue.h"

namespace velkor {

class SpinArrows {
public:
    struct Actions {
        std::function<bool()> enabled;    // does the field take input now?
        std::function<void()> take_focus; // the keyboard focus into the field
        std::function<void(int)> step;    // +1 up, -1 down
    };

    SpinArrows(int width, int height, Actions actions);
    ~SpinArrows();
    SpinArrows(const SpinArrows&) = delete;
    SpinArrows& operator=(const SpinArrows&) = delete;

    GtkWidget* widget() const { return m_area; }
    // The arrow held down: +1 up, -1 down, 0 none.
    int pressed() const { return m_pressed; }

    // The wheel over any part of the field (connect it to each of its
    // windows): one step per notch.
    gboolean scroll(const GdkEventScroll* ev);

private:
    gboolean press(const GdkEventButton* ev);
    gboolean release(const GdkEventButton* ev);
    void hover(int direction);
    void stop();
    void draw();
    int direction_at(double y) const;
    bool repeat_step();
    static gboolean on_timer(gpointer self);

    GtkWidget* m_area;
    Actions m_do;
    int m_pressed = 0;
    int m_hover = 0;
    guint m_button = 0;
    guint m_timer = 0;
    bool m_initial_delay = false;  // the timer runs its first, longer delay
};

}  // namespace velkor
