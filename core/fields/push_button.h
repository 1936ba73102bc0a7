// SPDX-License-Identifier: GPL-3.0-or-later
// A push button as the calculations see it: an enabled state and a click
// action. Clicking by program runs the action even while the button is
// disabled; only the user cannot press a disabled button.
#pragma once

#include <functional>

namespace velkor {

class PushButton {
public:
    explicit PushButton(bool enabled = true) : m_enabled(enabled) {}

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool e)
    {
        if (m_enabled == e) return;
        m_enabled = e;
        if (on_enabled_changed) on_enabled_changed();
    }
    void Click()
    {
        if (OnClick) OnClick();
    }

    std::function<void()> OnClick;
    std::function<void()> on_enabled_changed;

private:
    bool m_enabled;
};

}  // namespace velkor
