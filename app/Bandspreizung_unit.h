// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its toolkit-free half (fields, buttons, series and the
// calculations) is the form model; this class puts it on screen, binds the
// widgets of the stored layout to it, and carries the window's life cycle:
// creation (settings load), activation (first-start info), close (save).
#pragma once

#include <memory>
#include <vector>

#include "app/chart/chart_view.h"
#include "app/fields/gtk_display_field.h"
#include "app/fields/gtk_entry_field.h"
#include "app/toolkit/application.h"
#include "core/form/velkor_form_model.h"
#include "settings/settings_file.h"

namespace velkor {

class TVelkorForm : public gtk::Form {
public:
    TVelkorForm();
    ~TVelkorForm() override;

    VelkorFormModel model;

    // Handlers.
    void FormCreate();
    void MenuItem2Click();
    void MenuItem3Click();

    GtkEntryField& entry_widget(std::size_t i) { return *m_entries[i]; }
    GtkDisplayField& display_widget(std::size_t i) { return *m_displays[i]; }
    ChartView& chart() { return *m_chart; }

    // Hints appear as tooltips once switched on.
    void SetShowHint(bool on);

protected:
    void FormActivate() override;
    void FormClose(gtk::CloseAction& action) override;

private:
    SettingsFields settings_fields();
    void fit_texts();

    std::vector<std::unique_ptr<GtkEntryField>> m_entries;
    std::vector<std::unique_ptr<GtkDisplayField>> m_displays;
    std::unique_ptr<ChartView> m_chart;
    bool m_shown = false;
};

extern TVelkorForm* VelkorForm;

void register_velkor_layout();

// The font and button style that the fixed layout was made for; before
// any window is created.
void use_window_style();

}  // namespace velkor
