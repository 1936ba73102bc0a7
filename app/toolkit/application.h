// SPDX-License-Identifier: GPL-3.0-or-later
// Our small application layer over GTK: the application object with its
// event loop and error report, and the form base class whose windows are
// built from stored layouts registered by class name.
#pragma once

#include "app/toolkit/glue.h"

#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <vector>
#include <string>
#include <string_view>

namespace velkor::gtk {

enum class CloseAction { caNone, caHide, caFree, caMinimize };

// Where a form goes when it is first shown: where the window manager puts
// it, centred on the screen, or centred over the main form; centred always
// by the window's frame.
enum class Position { poDesigned, poScreenCenter, poMainFormCenter };

class Form;

// A stored layout builds a form's widgets into it.
using LayoutBuilder = std::function<void(Form&)>;
void register_layout(std::string class_name, LayoutBuilder builder);

// Raised when a form class has no stored layout.
class FormResourceError : public std::runtime_error {
public:
    explicit FormResourceError(const std::string& class_name);
};

class Form {
public:
    explicit Form(std::string_view class_name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    GtkWindow* window() const { return GTK_WINDOW(m_window); }
    // The client area below the menu bar; controls are placed on it.
    GtkFixed* client() const { return GTK_FIXED(m_client); }
    GtkBox* frame_box() const { return GTK_BOX(m_box); }

    // The control of this name, as the stored layout made it (or nullptr).
    GtkWidget* control(std::string_view name) const;
    void add_control(std::string name, GtkWidget* w);

    // Non-modal show: visible, raised and activated; if already visible,
    // only raised and activated. The first show places the form by its
    // Position; later ones leave it where it was.
    void Show();
    void SetPosition(Position p) { m_position = p; }
    // The kit's close: close query, preset action, OnClose, carry it out.
    void Close();
    bool Visible() const;

protected:
    // Destroys the window now; a form whose members hold widgets' handlers
    // calls it first in its destructor, so no late signal (focus-out while
    // the window goes) reaches a member that is already gone.
    void destroy_window();

    virtual void FormActivate() {}
    virtual void FormClose(CloseAction&) {}
    virtual bool IsMainForm() const;

private:
    GtkWidget* m_window;
    GtkWidget* m_box;
    GtkWidget* m_client;
    std::map<std::string, GtkWidget*, std::less<>> m_controls;
    Position m_position = Position::poDesigned;
    bool m_placed = false;
};

class Application {
public:
    static Application& instance();

    // Toolkit and floating-point environment; errors go to the report from here on.
    void Initialize(int& argc, char**& argv);

    // Creates a form into `ref`: the reference is set before the constructor
    // runs, so the form's creation handler may already use it. The first form
    // created becomes the main form.
    template <typename T>
    void CreateForm(T*& ref)
    {
        void* storage = ::operator new(sizeof(T));
        ref = static_cast<T*>(storage);
        if (!m_main_form) m_creating_main = true;
        try {
            new (storage) T();
        } catch (...) {
            ::operator delete(storage);
            ref = nullptr;
            m_creating_main = false;
            throw;
        }
        if (m_creating_main) m_main_form = ref;
        m_creating_main = false;
        // The form's reference is cleared with the form, so that nothing
        // reaches a destroyed form through it.
        m_forms.push_back({ref, [&ref] { ref = nullptr; }});
    }

    // Shows the main form centred and dispatches events until terminated;
    // then destroys every form (their close handlers do not run).
    void Run();
    // The first part of Run: the main form shown, centred on the screen.
    void ShowMainForm();
    void Terminate();
    bool Terminated() const { return m_terminated; }

    Form* MainForm() const { return m_main_form; }
    bool creating_main_form() const { return m_creating_main; }

    // The general error report: OK returns, Cancel ends the program (exit 0).
    void ShowException(const std::string& message);
    // Title of the application: the program file's name without directory
    // and extension.
    const std::string& Title() const { return m_title; }

    // For tests: answer the error report without showing it.
    std::function<bool(const std::string& text)> error_report_hook;

private:
    Application() = default;
    std::string m_title = "velkor";
    Form* m_main_form = nullptr;
    bool m_creating_main = false;
    bool m_terminated = false;
    bool m_running = false;
    struct OwnedForm {
        Form* form;
        std::function<void()> clear_reference;
    };
    std::vector<OwnedForm> m_forms;
};

// The error report's text for a message (full stop appended unless present).
std::string error_report_text(const std::string& message);

}  // namespace velkor::gtk
