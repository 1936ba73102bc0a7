// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of the main window, the info dialog and the window icon.
// They are drawn as SVG under resources/pictures/, rendered to PNG at their
// exact pixel size when the program is built, and compiled into the program
// as a GResource under /velkor/<name>.png.  Nothing is read from disk at run
// time.  Placing the pictures in the windows is left to the window code.
//
// Names: "Image7" (background, 1070 x 421), "Image6" (resonant circuit,
// 132 x 105), "Image10" (variant 1, 203 x 116), "Image9" (variant 2,
// 202 x 116), "Image1" and "Image2" (braces, 15 x 82), "icon" (window icon,
// 159 x 114, opaque white ground), "info_circuit" (info dialog, 208 x 116).
// All but the icon carry an alpha channel: what is not drawn is transparent,
// so no colour needs to be keyed out.

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace velkor {

// Resource path prefix of the pictures, for code that wants the GResource
// path itself ("/velkor/icon.png").  Calling load_picture() once, or
// register_pictures(), guarantees that the resource is registered.
inline constexpr const char* kPicturePrefix = "/velkor/";

// Makes sure the embedded resource bundle is linked in and registered.
// Cheap and idempotent.
void register_pictures();

// A new reference to the named picture (release it with g_object_unref), or
// nullptr when no picture of that name is embedded.
GdkPixbuf* load_picture(const char* name);

}  // namespace velkor
