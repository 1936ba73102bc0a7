// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_fit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace velkor {
namespace {

using geometry::Rect;

// Half-point steps down to six points: smaller text is no longer read.
constexpr int kStep = PANGO_SCALE / 2;
constexpr int kSmallest = 6 * PANGO_SCALE;

double screen_dpi(GtkWidget* w)
{
    const double dpi = gdk_screen_get_resolution(gtk_widget_get_screen(w));
    return dpi > 0 && dpi < 10000 ? dpi : 96.0;
}

// Pixel height of a font description as the screen renders it.
int font_px(GtkWidget* w, const PangoFontDescription* font)
{
    if (!font) return 1;
    const double size = pango_font_description_get_size(font) / double(PANGO_SCALE);
    const double px = pango_font_description_get_size_is_absolute(font) ? size : size * screen_dpi(w) / 72.0;
    return px >= 1 && px < 1000 ? static_cast<int>(std::ceil(px)) : 1;
}

// The largest font of a label: its style's, or a larger one set by its
// attributes (the title's 17-pixel text).
int label_font_px(GtkWidget* label)
{
    int px = font_px(label, gtk_widget_get_style(label)->font_desc);
    PangoAttrList* attrs = gtk_label_get_attributes(GTK_LABEL(label));
    if (!attrs) return px;
    PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
    // Bounded by the attributes that the list holds.
    do {
        if (auto* a = reinterpret_cast<PangoAttrSize*>(pango_attr_iterator_get(it, PANGO_ATTR_ABSOLUTE_SIZE)))
            px = std::max(px, static_cast<int>(std::ceil(a->size / double(PANGO_SCALE))));
        if (auto* a = reinterpret_cast<PangoAttrSize*>(pango_attr_iterator_get(it, PANGO_ATTR_SIZE)))
            px = std::max(px, static_cast<int>(std::ceil(a->size / double(PANGO_SCALE) * screen_dpi(label) / 72.0)));
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
    return std::min(px, 999);
}

gboolean guard_label_size(GSignalInvocationHint*, guint n, const GValue* values, gpointer)
{
    if (n < 2) return TRUE;
    GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_LABEL(object)) return TRUE;
    auto* req = static_cast<GtkRequisition*>(g_value_get_boxed(&values[1]));
    if (!req) return TRUE;
    GtkWidget* label = GTK_WIDGET(object);
    const int lines = pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(label)));
    const long chars = g_utf8_strlen(gtk_label_get_text(GTK_LABEL(label)), -1);
    const auto limits =
        geometry::text_limits(label_font_px(label), lines, static_cast<int>(std::min(chars, 100000L)));
    gint xpad = 0, ypad = 0;
    gtk_misc_get_padding(GTK_MISC(label), &xpad, &ypad);
    const int lines_used = std::max(lines, 1);
    req->width = geometry::sane_extent(req->width, limits.max_width + 2 * xpad,
                                       limits.fallback_width / lines_used + 2 * xpad);
    req->height = geometry::sane_extent(req->height, limits.max_height + 2 * ypad, limits.fallback_height + 2 * ypad);
    return TRUE;
}

PangoFontDescription* sized_copy(const PangoFontDescription* font, int size)
{
    PangoFontDescription* f = pango_font_description_copy(font);
    if (pango_font_description_get_size_is_absolute(font))
        pango_font_description_set_absolute_size(f, size);
    else
        pango_font_description_set_size(f, size);
    return f;
}

// The width a text needs so that all of its ink and its logical extent
// (by which the toolkit places it) lie in its box.
int needed_width(PangoLayout* layout)
{
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const int right = std::max(logical.x + logical.width, ink.x + ink.width);
    const int left = std::min({0, logical.x, ink.x});
    return right - left;
}

// The font every widget of ours starts from: the desktop's (or the
// program's) default font. Read afresh, since an entry's own style carries
// the size we gave it last.
PangoFontDescription* default_font(GtkWidget* w)
{
    gchar* name = nullptr;
    g_object_get(gtk_widget_get_settings(w), "gtk-font-name", &name, nullptr);
    PangoFontDescription* font = pango_font_description_from_string(name ? name : "Sans 10");
    g_free(name);
    if (pango_font_description_get_size(font) <= 0) pango_font_description_set_size(font, 10 * PANGO_SCALE);
    return font;
}

int fitting_size(GtkWidget* widget, const PangoFontDescription* font, const char* text, PangoAttrList* attrs,
                 int room)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, text);
    if (attrs) pango_layout_set_attributes(layout, attrs);
    // No text of ours is wider than the window; a wider measurement is the
    // font system's fault and is not used.
    const int limit = 4096;
    const int base = pango_font_description_get_size(font);
    const int size = geometry::fitting_font_size(base, std::min(base, kSmallest), kStep, room, limit, [&](int s) {
        PangoFontDescription* f = sized_copy(font, s);
        pango_layout_set_font_description(layout, f);
        pango_font_description_free(f);
        return needed_width(layout);
    });
    g_object_unref(layout);
    return size;
}

// Pixels across that an entry's text may take: its text area less the
// inner border, as the entry lays it out.
int entry_text_room(GtkEntry* entry)
{
    GtkWidget* w = GTK_WIDGET(entry);
    int width = -1;
    gtk_widget_get_size_request(w, &width, nullptr);
    if (width < 0) {
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        width = a.width;
    }
    if (gtk_entry_get_has_frame(entry)) width -= 2 * gtk_widget_get_style(w)->xthickness;
    gboolean interior_focus = TRUE;
    gint focus_width = 0;
    gtk_widget_style_get(w, "interior-focus", &interior_focus, "focus-line-width", &focus_width, nullptr);
    if (!interior_focus) width -= 2 * focus_width;
    if (const GtkBorder* b = gtk_entry_get_inner_border(entry)) {
        width -= b->left + b->right;
    } else {
        GtkBorder* style_border = nullptr;
        gtk_widget_style_get(w, "inner-border", &style_border, nullptr);
        width -= style_border ? style_border->left + style_border->right : 4;
        if (style_border) gtk_border_free(style_border);
    }
    return width;
}

struct EntryFit {
    int applied = 0;  // font size set on the entry; 0: its own font
    bool busy = false;
};

void fit_entry(GtkWidget* entry, EntryFit& fit)
{
    if (fit.busy) return;
    fit.busy = true;
    PangoFontDescription* font = default_font(entry);
    const int base = pango_font_description_get_size(font);
    const int size = fitting_size(entry, font, gtk_entry_get_text(GTK_ENTRY(entry)), nullptr,
                                  entry_text_room(GTK_ENTRY(entry)));
    const int wanted = size < base ? size : 0;
    if (wanted != fit.applied) {
        fit.applied = wanted;
        if (wanted) {
            PangoFontDescription* f = sized_copy(font, wanted);
            gtk_widget_modify_font(entry, f);
            pango_font_description_free(f);
        } else {
            gtk_widget_modify_font(entry, nullptr);
        }
    }
    pango_font_description_free(font);
    fit.busy = false;
}

// A label's look when fitted: its font size, and whether its letters are
// set half a pixel closer (which lets a word keep half a point more).
struct LabelStyle {
    int size;
    bool tight;
    // Larger is better: a size set tight comes after the size itself and
    // before the next smaller one.
    int rank() const { return size * 2 + (tight ? 0 : 1); }
};
constexpr int kTightSpacing = -PANGO_SCALE / 2;

PangoAttrList* styled_attributes(GtkWidget* label, bool tight)
{
    PangoAttrList* own = gtk_label_get_attributes(GTK_LABEL(label));
    PangoAttrList* attrs = own ? pango_attr_list_copy(own) : pango_attr_list_new();
    if (tight) pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(kTightSpacing));
    return attrs;
}

// The ink and logical extents of a label's text in a style.
void label_extents(GtkWidget* label, LabelStyle style, PangoRectangle& ink, PangoRectangle& logical)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(label, gtk_label_get_text(GTK_LABEL(label)));
    PangoAttrList* attrs = styled_attributes(label, style.tight);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    PangoFontDescription* f = sized_copy(gtk_widget_get_style(label)->font_desc, style.size);
    pango_layout_set_font_description(layout, f);
    pango_font_description_free(f);
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    g_object_unref(layout);
}

// The best style in which a label's text fits `room` pixels across.
LabelStyle fitting_style(GtkWidget* label, int room)
{
    const int base = pango_font_description_get_size(gtk_widget_get_style(label)->font_desc);
    PangoAttrList* attrs = gtk_label_get_attributes(GTK_LABEL(label));
    const int size = fitting_text_size(label, gtk_label_get_text(GTK_LABEL(label)), attrs, room);
    if (size >= base) return LabelStyle{size, false};
    const LabelStyle tighter{size + kStep, true};
    PangoRectangle ink, logical;
    label_extents(label, tighter, ink, logical);
    const int needed = std::max(logical.x + logical.width, ink.x + ink.width) - std::min({0, logical.x, ink.x});
    return needed >= 0 && needed <= room ? tighter : LabelStyle{size, false};
}

// How far the ink of a text reaches past the right end of its logical
// extent (the foot of an "x", say), by which the toolkit aligns it.
int right_overhang(GtkWidget* label, LabelStyle style)
{
    PangoRectangle ink, logical;
    label_extents(label, style, ink, logical);
    const int overhang = (ink.x + ink.width) - (logical.x + logical.width);
    return overhang > 0 && overhang < 100 ? overhang : 0;
}

}  // namespace

Rect drawn_box(const GdkPixbuf* picture)
{
    if (!picture) return Rect{};
    const int w = gdk_pixbuf_get_width(picture), h = gdk_pixbuf_get_height(picture);
    if (!gdk_pixbuf_get_has_alpha(picture) || gdk_pixbuf_get_n_channels(picture) != 4) return Rect{0, 0, w, h};
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[y * stride + x * 4 + 3] >= kVisibleAlpha) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    return right > left ? Rect{left, top, right - left, bottom - top} : Rect{};
}

void guard_text_sizes()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The hook runs after the label has measured itself (the signal runs
    // its class handler first) and before anyone reads the result.
    g_type_class_ref(GTK_TYPE_LABEL);
    g_signal_add_emission_hook(g_signal_lookup("size-request", GTK_TYPE_WIDGET), 0, guard_label_size, nullptr,
                               nullptr);
}

int fitting_text_size(GtkWidget* widget, const char* text, PangoAttrList* attrs, int room)
{
    return fitting_size(widget, gtk_widget_get_style(widget)->font_desc, text, attrs, room);
}

void keep_entry_text_whole(GtkWidget* entry)
{
    auto* fit = new EntryFit;
    g_object_set_data_full(G_OBJECT(entry), "velkor-text-fit", fit,
                           [](gpointer p) { delete static_cast<EntryFit*>(p); });
    gtk::connect<void(GtkEditable*)>(entry, "changed", [entry, fit](GtkEditable*) { fit_entry(entry, *fit); }, true);
    // A new theme or font changes the room and the base size.
    gtk::connect<void(GtkWidget*, GtkStyle*)>(entry, "style-set",
                                              [entry, fit](GtkWidget*, GtkStyle*) { fit_entry(entry, *fit); }, true);
    fit_entry(entry, *fit);
}

void fit_labels(GtkFixed* fixed, std::span<const LabelPlace> labels)
{
    struct Other {
        GtkWidget* widget;
        Rect box;  // where it stands
    };
    std::vector<Other> others;
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    for (GList* l = children; l; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (GTK_IS_LABEL(w)) continue;
        gint x = 0, y = 0;
        gtk_container_child_get(GTK_CONTAINER(fixed), w, "x", &x, "y", &y, nullptr);
        GtkRequisition req{0, 0};
        gtk_widget_size_request(w, &req);
        others.push_back({w, Rect{x, y, req.width, req.height}});
    }
    g_list_free(children);

    // A picture counts where it is drawn; found only for the pictures
    // that come near a label, since a look at every pixel is dear.
    std::map<GtkWidget*, Rect> drawn;
    auto drawn_part = [&drawn](const Other& o) {
        if (!GTK_IS_IMAGE(o.widget) || gtk_image_get_storage_type(GTK_IMAGE(o.widget)) != GTK_IMAGE_PIXBUF)
            return o.box;
        auto [it, fresh] = drawn.emplace(o.widget, Rect{});
        if (fresh) {
            const GdkPixbuf* picture = gtk_image_get_pixbuf(GTK_IMAGE(o.widget));
            const Rect ink = drawn_box(picture);
            // The picture is centred in its widget.
            it->second = Rect{o.box.left + (o.box.width - gdk_pixbuf_get_width(picture)) / 2 + ink.left,
                              o.box.top + (o.box.height - gdk_pixbuf_get_height(picture)) / 2 + ink.top, ink.width,
                              ink.height};
        }
        return it->second;
    };

    std::vector<Rect> rooms;
    std::vector<LabelStyle> styles;
    std::map<int, LabelStyle> group_style;
    for (const LabelPlace& p : labels) {
        Rect room = p.box;
        const int cx = p.box.left + p.box.width / 2, cy = p.box.top + p.box.height / 2;
        for (const Other& o : others) {
            using geometry::Neighbour;
            const Rect near{room.left - geometry::kTextGap, room.top, room.width + 2 * geometry::kTextGap, room.height};
            // A picture under the label is what it lies on (the background,
            // the schematic it annotates); a frame round it encloses it.
            const bool under = o.box.contains_point(cx, cy);
            if (GTK_IS_IMAGE(o.widget) && under) continue;
            if (GTK_IS_FRAME(o.widget) && under) {
                room = geometry::text_room(room, p.anchor, o.box, Neighbour::Enclosure,
                                           gtk_widget_get_style(o.widget)->xthickness);
            } else if (GTK_IS_SEPARATOR(o.widget) && geometry::is_underline(p.box, o.box)) {
                room = geometry::text_room(room, p.anchor, o.box, Neighbour::Underline);
            } else if (o.box.intersects(near)) {
                room = geometry::text_room(room, p.anchor, drawn_part(o), Neighbour::Control);
            }
        }
        const LabelStyle style = fitting_style(p.label, room.width);
        rooms.push_back(room);
        styles.push_back(style);
        if (p.group) {
            auto [it, fresh] = group_style.emplace(p.group, style);
            if (!fresh && style.rank() < it->second.rank()) it->second = style;
        }
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const LabelPlace& p = labels[i];
        const LabelStyle style = p.group ? group_style.at(p.group) : styles[i];
        // Aligned at the right by its logical extent, a text whose ink
        // reaches past it is padded by as much.
        if (p.anchor == geometry::Anchor::Right)
            gtk_misc_set_padding(GTK_MISC(p.label), right_overhang(p.label, style), 0);
        const PangoFontDescription* own = gtk_widget_get_style(p.label)->font_desc;
        if (style.size < pango_font_description_get_size(own)) {
            PangoFontDescription* f = sized_copy(own, style.size);
            gtk_widget_modify_font(p.label, f);
            pango_font_description_free(f);
        }
        if (style.tight) {
            PangoAttrList* attrs = styled_attributes(p.label, true);
            gtk_label_set_attributes(GTK_LABEL(p.label), attrs);
            pango_attr_list_unref(attrs);
        }
        gtk_widget_set_size_request(p.label, std::max(rooms[i].width, 1), p.box.height);
        gint y = 0;
        gtk_container_child_get(GTK_CONTAINER(fixed), p.label, "y", &y, nullptr);
        gtk_fixed_move(fixed, p.label, rooms[i].left, y);
    }
}

}  // namespace velkor
