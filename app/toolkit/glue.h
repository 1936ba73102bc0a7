// SPDX-License-Identifier: GPL-3.0-or-later
// The thin C++ layer over GTK 2's C API: signal connection with lambdas,
// colours in the program's 24-bit form, and the one place where an exception
// that escapes a handler is caught and handed to the error report.
#pragma once

#ifndef GLIB_DISABLE_DEPRECATION_WARNINGS
#define GLIB_DISABLE_DEPRECATION_WARNINGS
#endif
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/colour.h"

namespace velkor::gtk {

namespace detail {
// Hands the exception being handled to the general error report.
void report_current_exception();
}  // namespace detail

// Runs a handler body; an exception that escapes it goes to the general
// error report, and the handler is abandoned at that point. A template, so
// that the body of every signal (each keystroke, each expose) is called
// directly, not through a heap-allocated std::function.
template <typename F>
void guarded(F&& body)
{
    try {
        body();
    } catch (...) {
        detail::report_current_exception();
    }
}

namespace detail {
template <typename F>
struct Closure {
    F f;
    static void destroy(gpointer data, GClosure*) { delete static_cast<Closure*>(data); }
};

template <typename R, typename... A>
struct Thunk {
    template <typename F>
    static R call(A... args, gpointer data)
    {
        auto* c = static_cast<Closure<F>*>(data);
        if constexpr (std::is_void_v<R>) {
            guarded([&] { c->f(args...); });
        } else {
            R result{};
            guarded([&] { result = c->f(args...); });
            return result;
        }
    }
};
}  // namespace detail

// connect<R(Args...)>(instance, "signal", lambda): the lambda receives the
// signal's arguments without the trailing user-data pointer. Exceptions never
// cross into C; they reach the error report.
template <typename Sig, typename F>
gulong connect(gpointer instance, const char* signal, F f, bool after = false);

template <typename R, typename... A, typename F>
gulong connect_impl(gpointer instance, const char* signal, F f, bool after)
{
    auto* c = new detail::Closure<F>{std::move(f)};
    return g_signal_connect_data(instance, signal,
                                 reinterpret_cast<GCallback>(&detail::Thunk<R, A...>::template call<F>), c,
                                 &detail::Closure<F>::destroy, after ? G_CONNECT_AFTER : GConnectFlags(0));
}

template <typename Sig>
struct Connector;
template <typename R, typename... A>
struct Connector<R(A...)> {
    template <typename F>
    static gulong run(gpointer instance, const char* signal, F f, bool after)
    {
        return connect_impl<R, A...>(instance, signal, std::move(f), after);
    }
};

template <typename Sig, typename F>
gulong connect(gpointer instance, const char* signal, F f, bool after)
{
    return Connector<Sig>::run(instance, signal, std::move(f), after);
}

// 24-bit colour value, red in the low byte, as a GdkColor.
inline GdkColor colour(std::uint32_t bgr)
{
    GdkColor c{};
    const Rgb rgb = rgb_of(bgr);
    c.red = static_cast<guint16>(rgb.r * 257);
    c.green = static_cast<guint16>(rgb.g * 257);
    c.blue = static_cast<guint16>(rgb.b * 257);
    return c;
}

inline constexpr std::uint32_t clCream = 0xF0FBFF;
inline constexpr std::uint32_t clBlack = 0x000000;

// An image widget showing `pixbuf`, which it takes over; a null pixbuf
// gives an empty image.
GtkWidget* image_taking(GdkPixbuf* pixbuf);

// Sets a label's text height in pixels, whatever the screen's resolution.
void set_pixel_size(GtkWidget* label, int px);

// Gives a widget its control name, both as the GTK widget name and as the
// accessible id by which automation finds it.
void name_control(GtkWidget* w, const char* name);

// GTK mnemonics use '_' where the window texts use '&'.
std::string mnemonic(std::string_view caption);

// The caption as it reads, without the access-key marker ("&&" is a
// literal '&').
std::string caption_text(std::string_view caption);

}  // namespace velkor::gtk
