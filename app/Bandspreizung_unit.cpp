// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Bandspreizung_unit.h"

#include <algorithm>
#include <string>

#include "app/accessibility.h"
#include "app/text_fit.h"
#include "app/toolkit/hints.h"
#include "app/toolkit/menu_bar.h"
#include "app/toolkit/window_frame.h"
#include "app/info/info_unit.h"
#include "core/form/velkor_layout.h"
#include "resources/pictures.h"
#include "settings/settings_file.h"

namespace velkor {

TVelkorForm* VelkorForm = nullptr;

namespace {

GtkWidget* solid_rectangle(int width, int height, std::uint32_t bgr)
{
    GdkPixbuf* pix = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    const Rgb rgb = rgb_of(bgr);
    const guint32 rgba = (guint32{rgb.r} << 24) | (guint32{rgb.g} << 16) | (guint32{rgb.b} << 8) | 0xFF;
    gdk_pixbuf_fill(pix, rgba);
    return gtk::image_taking(pix);
}

GtkWidget* bevel(const layout::BevelRow& row)
{
    GtkWidget* w;
    if (row.kind == layout::BevelKind::Frame) {
        w = gtk_frame_new(nullptr);
        gtk_frame_set_shadow_type(GTK_FRAME(w), GTK_SHADOW_IN);
        gtk_widget_set_size_request(w, row.width, row.height);
    } else {
        // Only the top edge of this bevel is drawn.
        w = gtk_hseparator_new();
        gtk_widget_set_size_request(w, row.width, 2);
    }
    return w;
}

// A caption measured with a narrower desktop font may not fit its button
// here; shrink its font to the largest half-point size that fits.
void fit_caption(GtkWidget* label, int width)
{
    const PangoFontDescription* own = gtk_widget_get_style(label)->font_desc;
    const int size = fitting_text_size(label, gtk_label_get_text(GTK_LABEL(label)), nullptr, width);
    if (size >= pango_font_description_get_size(own)) return;
    PangoFontDescription* font = pango_font_description_copy(own);
    pango_font_description_set_size(font, size);
    gtk_widget_modify_font(label, font);
    pango_font_description_free(font);
}

int label_group(std::string_view name)
{
    for (const auto& row : layout::kLabelGroups)
        if (row.name == name) return row.group;
    return 0;
}

GtkWidget* menu_item(gtk::Form& form, const char* name, const char* caption)
{
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(gtk::mnemonic(caption).c_str());
    form.add_control(name, item);
    return item;
}

// The stored layout of the main window: everything that does not depend on
// the form's state. Fields and the chart are put in by the form itself,
// since their widgets show its models.
void build_velkor_layout(gtk::Form& form)
{
    using namespace layout;
    GtkWindow* win = form.window();
    gtk_window_set_title(win, std::string(kCaption).c_str());
    GdkColor cream = gtk::colour(gtk::clCream);
    gtk_widget_modify_bg(GTK_WIDGET(win), GTK_STATE_NORMAL, &cream);
    GtkFixed* fixed = form.client();
    gtk_widget_modify_bg(GTK_WIDGET(fixed), GTK_STATE_NORMAL, &cream);
    gtk_widget_set_size_request(GTK_WIDGET(fixed), kClientWidth, kClientHeight);
    if (GdkPixbuf* icon = load_picture("icon")) {
        gtk_window_set_icon(win, icon);
        g_object_unref(icon);
    }

    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* programm = menu_item(form, "MenuItem1", "&Programm");
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(submenu), menu_item(form, "MenuItem3", "&beenden"));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(programm), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), programm);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), menu_item(form, "MenuItem2", "&Info"));
    gtk::choose_on_click(GTK_MENU_SHELL(bar));
    gtk_box_pack_start(form.frame_box(), bar, FALSE, FALSE, 0);
    form.add_control("MainMenu1", bar);

    // Stacking: what is added first lies lowest. The title block's ground
    // and frame lie below the background picture, which is clear there.
    GtkWidget* shape = solid_rectangle(kShape1.width, kShape1.height, kShape1.fill);
    gtk_fixed_put(fixed, shape, kShape1.left, kShape1.top);
    form.add_control(std::string(kShape1.name), shape);
    GtkWidget* bevel5 = bevel(kBevels[0]);
    gtk_fixed_put(fixed, bevel5, kBevels[0].left, kBevels[0].top);
    form.add_control(std::string(kBevels[0].name), bevel5);

    for (const auto& row : kPictures) {
        GtkWidget* image = gtk::image_taking(load_picture(std::string(row.name).c_str()));
        gtk_fixed_put(fixed, image, row.left, row.top);
        gtk::set_hint(image, row.hint);
        form.add_control(std::string(row.name), image);
    }
    for (const auto& row : kLabels) {
        GtkWidget* label = gtk_label_new(std::string(row.caption).c_str());
        gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 1.0f);
        // Width fitted to the text (-1), measured when the window is laid out.
        gtk_widget_set_size_request(label, -1, kLabelHeight);
        gtk_fixed_put(fixed, label, row.left, row.top);
        form.add_control(std::string(row.name), label);
    }
    for (std::size_t i = 1; i < kBevels.size(); ++i) {
        GtkWidget* b = bevel(kBevels[i]);
        gtk_fixed_put(fixed, b, kBevels[i].left, kBevels[i].top);
        form.add_control(std::string(kBevels[i].name), b);
    }
    for (const auto& row : kTitleLabels) {
        GtkWidget* label = gtk_label_new(std::string(row.caption).c_str());
        if (row.font_px) gtk::set_pixel_size(label, row.font_px);
        if (row.width) gtk_widget_set_size_request(label, row.width, row.height);
        gtk_misc_set_alignment(GTK_MISC(label), row.right_aligned ? 1.0f : 0.0f, 0.5f);
        gtk_fixed_put(fixed, label, row.left, row.top);
        form.add_control(std::string(row.name), label);
    }
    for (const auto& row : kButtons) {
        GtkWidget* button = gtk_button_new_with_mnemonic(gtk::mnemonic(row.caption).c_str());
        gtk_widget_set_size_request(button, row.width, kButtonHeight);
        fit_caption(gtk_bin_get_child(GTK_BIN(button)), row.width - 8);
        gtk_widget_set_sensitive(button, row.enabled);
        gtk::set_hint(button, row.hint);
        gtk_fixed_put(fixed, button, row.left, row.top);
        form.add_control(std::string(row.name), button);
    }
}

}  // namespace

void register_velkor_layout() { gtk::register_layout("TVelkorForm", build_velkor_layout); }

void use_window_style()
{
    // The fixed layout was measured with a 9-point sans font; a larger
    // desktop font would run labels into the fields beside them.
    gtk_settings_set_string_property(gtk_settings_get_default(), "gtk-font-name", "Sans 9", "velkor");
    // Buttons are 22 pixels high and their captions long; keep the padding small.
    gtk_rc_parse_string(
        "style \"velkor-button\" { GtkButton::inner-border = {2, 2, 0, 0} GtkButton::default-border = {0, 0, 0, 0}"
        " GtkWidget::focus-padding = 0 }\n"
        "widget_class \"*GtkButton\" style \"velkor-button\"\n");
}

TVelkorForm::TVelkorForm() : gtk::Form("TVelkorForm")
{
    using namespace layout;
    GtkFixed* fixed = client();

    for (std::size_t i = 0; i < kDisplayFields.size(); ++i) {
        const auto& row = kDisplayFields[i];
        auto w = std::make_unique<GtkDisplayField>(model.display[i], std::string(row.caption), kDisplayWidth,
                                                   kDisplayHeight);
        w->place(fixed, row.left, row.top, kDisplayLabelHeight, row.label_spacing);
        gtk::set_hint(w->entry(), row.hint);
        add_control(std::string(row.name), w->entry());
        keep_entry_text_whole(w->entry());
        m_displays.push_back(std::move(w));
    }
    for (std::size_t i = 0; i < kEntryFields.size(); ++i) {
        const auto& row = kEntryFields[i];
        auto w = std::make_unique<GtkEntryField>(model.entry[i], row.width, kEntryHeight, row.colour);
        gtk_fixed_put(fixed, w->widget(), row.left, row.top);
        // The hint belongs to the whole field, arrows included.
        gtk::set_hint(w->widget(), row.hint);
        add_control(std::string(row.name), w->entry());
        // The text may come close to the frame: every pixel across counts
        // in a field this narrow.
        const GtkBorder inner{1, 1, 2, 2};
        gtk_entry_set_inner_border(GTK_ENTRY(w->entry()), &inner);
        keep_entry_text_whole(w->entry());
        m_entries.push_back(std::move(w));
    }
    m_chart = std::make_unique<ChartView>(model.f_Cs_ChartLineSeries, model.f_Cp_ChartLineSeries);
    gtk_widget_set_size_request(m_chart->widget(), kChart.width, kChart.height);
    gtk_fixed_put(fixed, m_chart->widget(), kChart.left, kChart.top);
    add_control(std::string(kChart.name), m_chart->widget());
    fit_texts();

    // Tab order by the layout's numbers; display fields are never reached.
    std::vector<std::pair<int, GtkWidget*>> order;
    for (std::size_t i = 0; i < kEntryFields.size(); ++i) order.emplace_back(kEntryFields[i].tab_order, m_entries[i]->widget());
    for (const auto& row : kButtons) order.emplace_back(row.tab_order, control(row.name));
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    GList* chain = nullptr;
    for (auto& [n, w] : order) chain = g_list_append(chain, w);
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), chain);
    g_list_free(chain);

    // Behaviour, bound by control name.
    GtkWidget* alles = control("AllesBerechnen");
    GtkWidget* crcp = control("CrCpBerechnen");
    gtk::connect<void(GtkButton*)>(alles, "clicked", [this](GtkButton*) { model.AllesBerechnen.Click(); });
    gtk::connect<void(GtkButton*)>(crcp, "clicked", [this](GtkButton*) { model.CrCpBerechnen.Click(); });
    model.CrCpBerechnen.on_enabled_changed = [this, crcp] { gtk_widget_set_sensitive(crcp, model.CrCpBerechnen.Enabled()); };
    gtk::connect<void(GtkMenuItem*)>(control("MenuItem2"), "activate", [this](GtkMenuItem*) { MenuItem2Click(); });
    gtk::connect<void(GtkMenuItem*)>(control("MenuItem3"), "activate", [this](GtkMenuItem*) { MenuItem3Click(); });

    // The fields round from their first showing on.
    gtk::connect<void(GtkWidget*)>(window(), "show", [this](GtkWidget*) {
        if (m_shown) return;
        m_shown = true;
        for (auto& e : m_entries) e->show_first_time();
    });

    describe_for_screen_readers(*this);
    gtk_widget_show_all(GTK_WIDGET(frame_box()));
    gtk_widget_grab_focus(alles);

    gtk::guarded([this] { FormCreate(); });
}

TVelkorForm::~TVelkorForm() { destroy_window(); }

// Every label's text whole and clear of its neighbours, in the font the
// desktop gives us: plain labels grow to the right from their place, the
// captions of the display fields and the version lines to the left from
// their right edge.
void TVelkorForm::fit_texts()
{
    using namespace layout;
    using geometry::Anchor;
    using geometry::Rect;
    std::vector<LabelPlace> places;
    for (const auto& row : kLabels)
        places.push_back({control(row.name), Rect{row.left, row.top, row.width, kLabelHeight}, Anchor::Left,
                          label_group(row.name)});
    for (const auto& row : kTitleLabels) {
        if (!row.width) continue;  // the title itself: sized by its text, with room to spare
        places.push_back({control(row.name), Rect{row.left, row.top, row.width, row.height},
                          row.right_aligned ? Anchor::Right : Anchor::Left, label_group(row.name)});
    }
    for (std::size_t i = 0; i < kDisplayFields.size(); ++i) {
        const auto& row = kDisplayFields[i];
        GtkWidget* caption = m_displays[i]->label();
        gtk_misc_set_alignment(GTK_MISC(caption), 1.0f, 1.0f);
        places.push_back({caption, Rect{row.label_left, row.label_top, row.label_width, kDisplayLabelHeight},
                          Anchor::Right, 0});
    }
    fit_labels(client(), places);
}

void TVelkorForm::SetShowHint(bool on) { gtk::show_hints(client(), on); }

// The five fields whose values the settings file keeps.
SettingsFields TVelkorForm::settings_fields()
{
    return SettingsFields{model.fminFloatSpinEdit, model.fmaxFloatSpinEdit, model.vorhandenerDrehkoMinFloatSpinEdit,
                          model.vorhandenerDrehkoMaxFloatSpinEdit, model.LFloatSpinEdit};
}

void TVelkorForm::FormCreate()
{
    SetShowHint(true);
    InfoGelesen = true;
    load_settings(settings_fields(), InfoGelesen);
}

void TVelkorForm::FormActivate()
{
    if (!InfoGelesen && InfoForm) InfoForm->Show();
}

void TVelkorForm::FormClose(gtk::CloseAction&)
{
    SaveResult r = save_settings(settings_fields());
    if (r == SaveResult::CannotCreate) {
        GtkWidget* dlg = gtk_message_dialog_new(window(), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                                "Konfigurationsdatei konnte nicht geschrieben werden!");
        gtk_window_set_title(GTK_WINDOW(dlg), gtk::Application::instance().Title().c_str());
        gtk::name_control(dlg, "SettingsMessage");
        gtk::centre_over(GTK_WINDOW(dlg), window());
        gtk_dialog_run(GTK_DIALOG(dlg));
        gtk_widget_destroy(dlg);
    }
}

void TVelkorForm::MenuItem2Click()
{
    if (InfoForm) InfoForm->Show();
}

void TVelkorForm::MenuItem3Click() { gtk::Application::instance().Terminate(); }

}  // namespace velkor
