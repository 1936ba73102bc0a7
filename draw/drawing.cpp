// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawing.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <numbers>
#include <type_traits>

#include "core/colour.h"
#include "core/fields/number_text.h"
#include "draw/cairo_bytes.h"

namespace velkor::draw {
namespace {

// Angles in a Drawing are in degrees; this converts them to radians for cos, sin and cairo.
constexpr double kDeg = std::numbers::pi / 180.0;

// Coordinates to the µm: finer than any printer, and stable text.
std::string num(double v) { return format_fixed_even(v + 0.0, 3); }  // + 0.0: no "-0.000"

std::string hex_colour(std::uint32_t c)
{
    static const char digits[] = "0123456789abcdef";
    const Rgb rgb = rgb_of(c);
    std::string s = "#";
    for (std::uint8_t v : {rgb.r, rgb.g, rgb.b}) {
        // Each channel is written as its high nibble and then its low one in lowercase. For
        // example, r = 255, g = 128, b = 0 gives "#ff8000", and the result is always 7 characters.
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

// Escapes the four characters that could end a double-quoted attribute or start markup.
std::string escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string attributes(const std::string& role, const std::string& mhz)
{
    std::string s;
    // An empty role or mhz leaves its attribute out entirely. Each attribute starts with a space
    // so it can follow the element name directly.
    if (!role.empty()) s += " class=\"" + escape(role) + '"';
    if (!mhz.empty()) s += " data-mhz=\"" + escape(mhz) + '"';
    return s;
}

std::string stroke(const Pen& pen)
{
    std::string s = " fill=\"none\" stroke=\"" + hex_colour(pen.colour) + "\" stroke-width=\"" + num(pen.width) + '"';
    // The dashes grow with the width plus a fixed unit, the same numbers set_pen gives cairo. For
    // example, width 0.2 gives a 1.8 dash and a 1.4 gap.
    if (pen.dashed) s += " stroke-dasharray=\"" + num(4 * pen.width + 1) + ' ' + num(2 * pen.width + 1) + '"';
    return s;
}

void svg_item(std::string& s, const Path& p)
{
    // A single straight segment is a <line>: the simplest thing to read back.
    if (p.segments.size() == 2 && !p.closed && std::holds_alternative<MoveTo>(p.segments[0]) &&
        std::holds_alternative<LineTo>(p.segments[1])) {
        // Both points are known to exist, because the test above checked the variant alternatives
        // of both segments.
        const auto& a = std::get<MoveTo>(p.segments[0]);
        const auto& b = std::get<LineTo>(p.segments[1]);
        s += "<line" + attributes(p.role, p.mhz) + " x1=\"" + num(a.x) + "\" y1=\"" + num(a.y) + "\" x2=\"" +
             num(b.x) + "\" y2=\"" + num(b.y) + '"' + stroke(p.pen) + " stroke-linecap=\"butt\"/>\n";
        return;
    }
    std::string d;
    for (const Segment& seg : p.segments) {
        if (!d.empty()) d += ' ';
        if (const auto* m = std::get_if<MoveTo>(&seg)) {
            d += "M " + num(m->x) + ' ' + num(m->y);
        } else if (const auto* l = std::get_if<LineTo>(&seg)) {
            d += "L " + num(l->x) + ' ' + num(l->y);
        } else {
            const auto& a = std::get<ArcTo>(seg);
            // An SVG arc needs its end point, which is computed from the centre, radius and end
            // angle. With y pointing down, growing angles run clockwise, hence sweep flag 1. The
            // large-arc flag is set only above 180°: 180 to 360 spans exactly 180 and gets 0.
            const double x = a.cx + a.r * std::cos(a.to * kDeg), y = a.cy + a.r * std::sin(a.to * kDeg);
            d += "A " + num(a.r) + ' ' + num(a.r) + " 0 " + (a.to - a.from > 180 ? "1" : "0") + " 1 " + num(x) + ' ' +
                 num(y);
        }
    }
    // Z closes the path back to its first MoveTo, as cairo_close_path does in render_item.
    if (p.closed) d += " Z";
    s += "<path" + attributes(p.role, p.mhz) + " d=\"" + d + '"' + stroke(p.pen) + " stroke-linejoin=\"round\"/>\n";
}

void svg_item(std::string& s, const Circle& c)
{
    // Circles carry only a role, never an mhz value.
    s += "<circle" + attributes(c.role, {}) + " cx=\"" + num(c.cx) + "\" cy=\"" + num(c.cy) + "\" r=\"" + num(c.r) +
         '"' + stroke(c.pen) + "/>\n";
}

void svg_item(std::string& s, const Text& t)
{
    const char* anchor = t.anchor == TextAnchor::Start ? "start" : t.anchor == TextAnchor::Middle ? "middle" : "end";
    s += "<text" + attributes(t.role, t.mhz) + " x=\"" + num(t.x) + "\" y=\"" + num(t.y) + "\" font-size=\"" +
         num(t.size) + "\" text-anchor=\"" + anchor + '"';
    if (t.bold) s += " font-weight=\"bold\"";
    // A colour of 0 leaves fill out, since SVG already fills text black by default.
    if (t.colour != 0) s += " fill=\"" + hex_colour(t.colour) + '"';
    // The rotation turns about the text's own anchor point, matching TextPainter's translate
    // before rotate.
    if (t.rotate != 0) s += " transform=\"rotate(" + num(t.rotate) + ' ' + num(t.x) + ' ' + num(t.y) + ")\"";
    s += '>' + escape(t.text) + "</text>\n";
}

void set_colour(cairo_t* cr, std::uint32_t c)
{
    const Rgb rgb = rgb_of(c);
    cairo_set_source_rgb(cr, rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0);
}

void set_pen(cairo_t* cr, const Pen& pen)
{
    set_colour(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    if (pen.dashed) {
        const double dash[] = {4 * pen.width + 1, 2 * pen.width + 1};
        cairo_set_dash(cr, dash, 2, 0);
    } else {
        // Pens are set on one shared context, so a plain pen must clear any dash left by the item
        // before it.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void set_font(PangoLayout* layout, double size, bool bold)
{
    PangoFontDescription* font = pango_font_description_from_string(kPrintFont);
    // The absolute size is in the context's user units, which are mm once to_pdf has scaled the
    // context.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
}

// Texts are laid out without hinting and without rounding glyph positions,
// so that a width measured once holds at every size and on every surface.
PangoLayout* print_layout(cairo_t* cr, double size, bool bold)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    PangoContext* context = pango_layout_get_context(layout);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Glyphs on whole units would be whole mm here.
    pango_context_set_round_glyph_positions(context, FALSE);
    // The layout must be told its context changed, or it keeps the hinting and rounding it was
    // created with.
    pango_layout_context_changed(layout);
    set_font(layout, size, bold);
    return layout;
}

void render_item(cairo_t* cr, const Path& p)
{
    cairo_new_path(cr);
    for (const Segment& seg : p.segments) {
        if (const auto* m = std::get_if<MoveTo>(&seg)) {
            cairo_move_to(cr, m->x, m->y);
        } else if (const auto* l = std::get_if<LineTo>(&seg)) {
            cairo_line_to(cr, l->x, l->y);
        } else {
            const auto& a = std::get<ArcTo>(seg);
            // cairo_arc adds a line from the current point to the arc's start. A path whose MoveTo
            // sits on that start therefore draws the same shape as the SVG "A" command.
            cairo_arc(cr, a.cx, a.cy, a.r, a.from * kDeg, a.to * kDeg);
        }
    }
    if (p.closed) cairo_close_path(cr);
    set_pen(cr, p.pen);
    // Butt caps match the stroke-linecap written for SVG lines, so ends stop exactly at their
    // points.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void render_item(cairo_t* cr, const Circle& c)
{
    cairo_new_path(cr);
    // A full turn from angle 0 draws the circle as one closed arc.
    cairo_arc(cr, c.cx, c.cy, c.r, 0, 2 * std::numbers::pi);
    set_pen(cr, c.pen);
    cairo_stroke(cr);
}

// One layout serves every text of a page; only its font changes.
struct TextPainter {
    // The context is borrowed, and only the layout is released by the destructor.
    cairo_t* cr;
    PangoLayout* layout = nullptr;
    // size and bold remember the font last set, so set_font runs only when a text differs from the
    // one before it.
    double size = -1;
    bool bold = false;

    ~TextPainter()
    {
        if (layout) g_object_unref(layout);
    }

    void paint(const Text& t)
    {
        cairo_save(cr);
        cairo_translate(cr, t.x, t.y);
        // The rotation is in degrees, clockwise on the page as y points down, the same as SVG's
        // rotate.
        cairo_rotate(cr, t.rotate * kDeg);
        if (!layout) {
            // The first text creates the layout on the already transformed context; later texts
            // need pango_cairo_update_layout to follow their own transform.
            layout = print_layout(cr, t.size, t.bold);
            size = t.size;
            bold = t.bold;
        } else {
            pango_cairo_update_layout(cr, layout);
            if (t.size != size || t.bold != bold) {
                set_font(layout, t.size, t.bold);
                size = t.size;
                bold = t.bold;
            }
        }
        pango_layout_set_text(layout, t.text.c_str(), static_cast<int>(t.text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double w = static_cast<double>(logical.width) / PANGO_SCALE;
        const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        // dx shifts the text by its anchor; for a 20 mm wide text, Middle starts it at -10.
        const double dx = t.anchor == TextAnchor::Start ? 0 : t.anchor == TextAnchor::Middle ? -w / 2 : -w;
        set_colour(cr, t.colour);
        // Moving up by the baseline puts the layout's baseline on t.y, where SVG places a text's
        // y.
        cairo_move_to(cr, dx, -baseline);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }
};

// One context for measuring, never drawn on, with a layout at 100 mm for
// each weight.
struct Measurer {
    // The 1×1 A8 surface exists only to give pango a cairo context to measure with.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // Texts are measured at size 100 so the widths carry many significant digits before text_width
    // scales them down.
    PangoLayout* regular = print_layout(cr, 100, false);
    PangoLayout* bold = print_layout(cr, 100, true);
    ~Measurer()
    {
        g_object_unref(bold);
        g_object_unref(regular);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

Measurer& measurer()
{
    // The measurer is built on first use and shared by every later measurement.
    static Measurer m;
    return m;
}

}  // namespace

Path line(double x1, double y1, double x2, double y2, Pen pen, std::string role, std::string mhz)
{
    Path p;
    // Two segments, MoveTo then LineTo, let svg_item write this path as a <line>.
    p.segments = {MoveTo{x1, y1}, LineTo{x2, y2}};
    p.pen = pen;
    p.role = std::move(role);
    p.mhz = std::move(mhz);
    return p;
}

std::string to_svg(const Drawing& d)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Width and height are given in mm, and a viewBox with the same numbers makes one user unit 1
    // mm.
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(d.width) + "mm\" height=\"" + num(d.height) +
         "mm\" viewBox=\"0 0 " + num(d.width) + ' ' + num(d.height) + "\" font-family=\"" + kPrintFontFallbacks +
         "\">\n";
    if (!d.title.empty()) s += "<title>" + escape(d.title) + "</title>\n";
    // The white background comes first, and items are then painted over it in list order.
    s += "<rect width=\"" + num(d.width) + "\" height=\"" + num(d.height) + "\" fill=\"white\"/>\n";
    for (const Item& item : d.items) std::visit([&](const auto& x) { svg_item(s, x); }, item);
    s += "</svg>\n";
    return s;
}

void render(cairo_t* cr, const Drawing& d)
{
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, d.width, d.height);
    cairo_fill(cr);
    TextPainter texts{cr};
    for (const Item& item : d.items) {
        // Texts all go through the one TextPainter so its layout is reused. Everything else goes
        // to render_item, and the if constexpr keeps the generic lambda from instantiating
        // render_item for Text, which has no overload.
        if (const auto* t = std::get_if<Text>(&item)) {
            texts.paint(*t);
        } else {
            std::visit([&](const auto& x) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(x)>, Text>) render_item(cr, x);
            }, item);
        }
    }
    // The TextPainter is destroyed when the function returns, which releases its layout.
    cairo_restore(cr);
}

std::string to_pdf(const Drawing& d)
{
    // There are 72 pt per inch and 25.4 mm per inch, so a 210 mm wide page becomes about 595.3 pt.
    constexpr double kPointsPerMm = 72 / 25.4;
    std::string bytes;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(detail::append_bytes, &bytes, d.width * kPointsPerMm, d.height * kPointsPerMm);
    if (!d.title.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, d.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Velkor");
    cairo_t* cr = cairo_create(surface);
    // After this scale, every coordinate of the Drawing is in mm.
    cairo_scale(cr, kPointsPerMm, kPointsPerMm);
    render(cr, d);
    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF into bytes; the surface status read afterwards also
    // covers errors in that write.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    detail::check_status(status);
    return bytes;
}

double text_width(const std::string& text, double size, bool bold)
{
    // Measured at 100 mm and scaled: unhinted widths are linear in the size.
    PangoLayout* layout = bold ? measurer().bold : measurer().regular;
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // The width is scaled linearly from size 100. For example, 40 mm measured at 100 becomes 1 mm
    // at size 2.5.
    return static_cast<double>(logical.width) / PANGO_SCALE * (size / 100);
}

double digit_height_ratio()
{
    PangoLayout* layout = measurer().regular;
    pango_layout_set_text(layout, "0123456789", -1);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    // This gives the ink height of the digits per unit of font size. If the ratio were 0.7, 2 mm
    // high digits would need size 2 / 0.7 ≈ 2.86, which is how dial_drawing divides its heights.
    return static_cast<double>(ink.height) / PANGO_SCALE / 100;
}

}  // namespace velkor::draw
