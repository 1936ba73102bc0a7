// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/application.h"

#include <unistd.h>

#include <cstdlib>

#include "app/text_fit.h"
#include "app/toolkit/window_frame.h"
#include "core/calc/extended.h"

namespace velkor::gtk {
namespace {

// The registry is a function-local static so that it already exists when a register_layout call
// made during another file's static initialisation reaches it; std::less<> lets find() take a
// string_view without building a std::string.
std::map<std::string, LayoutBuilder, std::less<>>& layouts()
{
    static std::map<std::string, LayoutBuilder, std::less<>> registry;
    return registry;
}

std::string program_title(const char* argv0)
{
    // A null argv0 gives the name "velkor".
    std::string name = argv0 ? argv0 : "velkor";
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // For example "/opt/bin/velkor.bin" becomes "velkor.bin" and then "velkor"; the dot > 0 test
    // keeps a name that only begins with a dot, such as ".velkor", whole.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

void register_layout(std::string class_name, LayoutBuilder builder)
{
    // Registering the same class name again replaces the earlier builder.
    layouts()[std::move(class_name)] = std::move(builder);
}

FormResourceError::FormResourceError(const std::string& class_name)
    : std::runtime_error("Form resource " + class_name +
                         " not found. For resourceless forms CreateNew constructor must be used. See the global "
                         "variable RequireDerivedFormResource.")
{
}

Form::Form(std::string_view class_name)
{
    // The lookup comes before any widget exists, so a missing layout throws with nothing to undo.
    auto it = layouts().find(class_name);
    if (it == layouts().end()) throw FormResourceError(std::string(class_name));

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Holds the form's own reference to the toplevel; destroy_window releases it after destroying
    // the window.
    g_object_ref_sink(m_window);
    m_box = gtk_vbox_new(FALSE, 0);
    m_client = gtk_fixed_new();
    gtk_fixed_set_has_window(GTK_FIXED(m_client), TRUE);
    // Packed at the end with expand and fill, the client area takes the rest of the box, below
    // anything packed at its start.
    gtk_box_pack_end(GTK_BOX(m_box), m_client, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), m_box);

    connect<gboolean(GtkWidget*, GdkEvent*)>(m_window, "delete-event", [this](GtkWidget*, GdkEvent*) {
        // Close() carries the closing out itself; when it fails, the report
        // has been shown and the window must stay, so never let GTK destroy it.
        guarded([this] { Close(); });
        return TRUE;
    });
    connect<void(GObject*, GParamSpec*)>(m_window, "notify::is-active", [this](GObject*, GParamSpec*) {
        // is-active changes both when the window gains and when it loses focus; only gaining it
        // calls FormActivate.
        if (gtk_window_is_active(window())) FormActivate();
    });

    try {
        // The builder runs last, once the window, its box and the signal handlers exist.
        it->second(*this);
    } catch (...) {
        // No destructor runs for a form whose constructor failed.
        destroy_window();
        throw;
    }
}

Form::~Form() { destroy_window(); }

void Form::destroy_window()
{
    // When the window is already gone this returns, so the destructor after an explicit call from
    // a derived destructor does nothing.
    if (!m_window) return;
    gtk_widget_destroy(m_window);
    g_object_unref(m_window);
    m_window = nullptr;
}

GtkWidget* Form::control(std::string_view name) const
{
    auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : it->second;
}

void Form::add_control(std::string name, GtkWidget* w)
{
    name_control(w, name.c_str());
    // A repeated name replaces the map entry; the earlier widget keeps its GTK name but control()
    // no longer finds it.
    m_controls[std::move(name)] = w;
}

void Form::Show()
{
    // Only the first show of a hidden form places it; m_placed is set first, so later shows leave
    // the window where it is.
    if (!m_placed && !gtk_widget_get_visible(m_window)) {
        m_placed = true;
        switch (m_position) {
        case Position::poDesigned:
            break;
        case Position::poScreenCenter:
            centre_on_screen(window());
            break;
        case Position::poMainFormCenter: {
            Form* main = Application::instance().MainForm();
            // For the main form itself, or when there is no main form, centre_over gets no parent.
            centre_over(window(), main && main != this ? main->window() : nullptr);
            break;
        }
        }
    }
    gtk_widget_show(m_window);
    gtk_window_present(window());
}

bool Form::Visible() const { return gtk_widget_get_visible(m_window); }

bool Form::IsMainForm() const { return Application::instance().MainForm() == this; }

void Form::Close()
{
    // The main form defaults to caFree and every other form to caHide; FormClose may change the
    // action through its reference.
    CloseAction action = IsMainForm() ? CloseAction::caFree : CloseAction::caHide;
    FormClose(action);  // an exception stops the close here (window stays)
    switch (action) {
    case CloseAction::caNone:
        break;
    case CloseAction::caHide:
        gtk_widget_hide(m_window);
        break;
    case CloseAction::caMinimize:
        gtk_window_iconify(window());
        break;
    case CloseAction::caFree:
        if (IsMainForm())
            Application::instance().Terminate();
        else
            gtk_widget_hide(m_window);
        break;
    }
}

Application& Application::instance()
{
    static Application app;
    return app;
}

void Application::Initialize(int& argc, char**& argv)
{
    // The title is taken from argv[0] before gtk_init removes its own options from argc and argv.
    m_title = program_title(argc > 0 ? argv[0] : nullptr);
    gtk_init(&argc, &argv);
    guard_text_sizes();
    fix_floating_point_environment();
}

void Application::Run()
{
    // With no main form, or after an earlier Terminate, no event loop runs, but the forms are
    // still deleted below.
    if (m_main_form && !m_terminated) {
        ShowMainForm();
        m_running = true;
        while (!m_terminated) gtk_main_iteration_do(TRUE);
        m_running = false;
    }
    // Forms are deleted newest first, and each caller's pointer is set to null straight after its
    // form goes.
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it) {
        delete it->form;
        it->clear_reference();
    }
    m_forms.clear();
    m_main_form = nullptr;
}

void Application::ShowMainForm()
{
    if (!m_main_form) return;
    m_main_form->SetPosition(Position::poScreenCenter);
    m_main_form->Show();
}

void Application::Terminate() { m_terminated = true; }

std::string error_report_text(const std::string& message)
{
    std::string first = message;
    // "Disk full" becomes "Disk full."; an empty message becomes ".".
    if (first.empty() || first.back() != '.') first += '.';
    return first + "\r\r" + "Press OK to ignore and risk data corruption." + "\r" + "Press Cancel to kill the program.";
}

void Application::ShowException(const std::string& message)
{
    std::string text = error_report_text(message);
    bool ok;
    if (error_report_hook) {
        ok = error_report_hook(text);
    } else {
        GtkWindow* parent = m_main_form && !m_creating_main ? m_main_form->window() : nullptr;
        GtkWidget* dlg = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s",
                                                text.c_str());
        gtk_window_set_title(GTK_WINDOW(dlg), m_title.c_str());
        gtk_dialog_add_buttons(GTK_DIALOG(dlg), GTK_STOCK_OK, GTK_RESPONSE_OK, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
                               nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_OK);
        centre_over(GTK_WINDOW(dlg), parent);
        name_control(dlg, "ErrorReport");
        // Closing the dialog by its window frame gives a response other than Cancel, so it counts
        // as OK.
        ok = gtk_dialog_run(GTK_DIALOG(dlg)) != GTK_RESPONSE_CANCEL;
        gtk_widget_destroy(dlg);
    }
    // _exit skips atexit handlers and static destructors, so the program ends without running any
    // form's code.
    if (!ok) _exit(0);  // Cancel: at once, no close handler runs
}

}  // namespace velkor::gtk
