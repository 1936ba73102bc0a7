// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that stay whole in a fixed pixel layout, whatever font the desktop
// gives us. A label gets the largest font size, in half-point steps, at
// which its text fits the room the layout leaves it (half a point more
// where its letters set half a pixel closer make it fit); an entry's text is
// fitted to the entry's text area each time it changes, so that a value is
// never shown cut (a cut "1000.00" reads "000.00"). And no size that the
// font system measures for a label is believed when it is absurd, so a
// machine without fonts still gets a window of the layout's size.
// The geometry behind it is in geometry.h.
#pragma once

#include <span>

#include "core/form/geometry.h"
#include "app/toolkit/glue.h"

namespace velkor {

// Installs (once) the guard on the measured size of every label, menu
// entries and message boxes included: a width or height that is negative
// or beyond what its font can take is replaced by the size its font
// would give.
void guard_text_sizes();

// The font size (pango units) that a text needs to fit `room` pixels,
// measured with `widget`'s font and the label attributes `attrs` (may be
// null); `base` when it fits at the widget's own size.
int fitting_text_size(GtkWidget* widget, const char* text, PangoAttrList* attrs, int room);

// Keeps the whole text of `entry` inside its text area: each time the text
// changes, the entry's font is set to the largest size at which it fits.
void keep_entry_text_whole(GtkWidget* entry);

// A pixel of a picture counts as drawn from this opacity on; fainter
// edges of its smoothing are not seen.
inline constexpr int kVisibleAlpha = 32;

// The box round the drawn pixels of a picture (relative to the picture);
// empty when nothing is drawn. A picture without transparency is drawn all over.
geometry::Rect drawn_box(const GdkPixbuf* picture);

// One label of a fixed layout and the box the layout gives it.
struct LabelPlace {
    GtkWidget* label;
    geometry::Rect box;
    geometry::Anchor anchor;
    int group;  // labels of one group (not 0) share one font size
};

// Fits each label into its room: its box, cut back where another control
// of `fixed` begins, inside an enclosing frame, and not beyond the line it
// heads; a picture counts where it is drawn, and not at all when it lies
// under the label. The label keeps its anchor edge and gets the room as its
// size; text anchored at the right ends there with its ink.
void fit_labels(GtkFixed* fixed, std::span<const LabelPlace> labels);

}  // namespace velkor
