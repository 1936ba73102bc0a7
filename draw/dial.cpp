// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/dial.h"

#include <algorithm>

namespace velkor::draw {
namespace {

using dial::Anchor;
using dial::ArcText;
using dial::DialLayout;
using dial::MarkKind;

constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kGray = 0x808080;

// Page position of a dial point given in mm from the shaft, y up.
struct Place {
    double cx, cy;
    double x(const dial::Point& p) const { return cx + p.x; }
    double y(const dial::Point& p) const { return cy - p.y; }
};

TextAnchor anchor_of(Anchor a)
{
    return a == Anchor::Start ? TextAnchor::Start : a == Anchor::Middle ? TextAnchor::Middle : TextAnchor::End;
}

Text arc_text(const Place& at, const ArcText& t, double size, std::uint32_t colour, std::string role, std::string mhz)
{
    const dial::Point p = dial::polar(t.angle, t.radius);
    Text x;
    x.text = t.text;
    x.x = at.x(p);
    x.y = at.y(p);
    x.size = size;
    x.rotate = t.angle - 90;  // upright along the arc, read from outside
    x.anchor = anchor_of(t.anchor);
    x.colour = colour;
    x.role = std::move(role);
    x.mhz = std::move(mhz);
    return x;
}

Path radial(const Place& at, double angle, double r0, double r1, Pen pen, std::string role, std::string mhz = {})
{
    const dial::Point a = dial::polar(angle, r0), b = dial::polar(angle, r1);
    return line(at.x(a), at.y(a), at.x(b), at.y(b), pen, std::move(role), std::move(mhz));
}

// An arc of the dial from angle a0 to a1 (dial degrees, a0 < a1).
Path arc(const Place& at, double r, double a0, double a1, Pen pen, std::string role)
{
    const dial::Point s = dial::polar(a0, r);
    Path p;
    // Dial angle a is page angle 180 + a, clockwise from +x.
    p.segments = {MoveTo{at.x(s), at.y(s)}, ArcTo{at.cx, at.cy, r, 180 + a0, 180 + a1}};
    p.pen = pen;
    p.role = std::move(role);
    return p;
}

}  // namespace

dial::TextMetrics dial_text_metrics()
{
    dial::TextMetrics m;
    m.digit_height = digit_height_ratio();
    m.width = [](const std::string& text) { return text_width(text, 1); };
    return m;
}

Drawing dial_drawing(const DialLayout& l, const DialTexts& texts)
{
    const double h = l.text_height;
    const double ratio = digit_height_ratio();
    const double title_size = kTitleTextHeightMm / ratio, data_size = kDataTextHeightMm / ratio;
    double text_w = text_width(texts.title, title_size, true);
    for (const std::string& s : texts.lines) text_w = std::max(text_w, text_width(s, data_size));

    Drawing d;
    d.title = texts.title;
    d.width = std::max(l.diameter, text_w) + 2 * kPageMarginMm;
    const Place at{d.width / 2, kPageMarginMm + l.r_cut};

    const Pen cut{0.2, kGray, true};
    const Pen base{0.1 * h, kBlack, false};
    const Pen major{0.12 * h, kBlack, false}, minor{0.08 * h, kBlack, false};
    const Pen wanted{0.16 * h, kWantedBandColour, false};
    const Pen thin{0.15, kBlack, false};

    // Cut line: the half disc and a strip below it that holds the shaft.
    {
        Path p;
        p.segments = {MoveTo{at.cx - l.r_cut, at.cy}, ArcTo{at.cx, at.cy, l.r_cut, 180, 360},
                      LineTo{at.cx + l.r_cut, at.cy + l.strip}, LineTo{at.cx - l.r_cut, at.cy + l.strip}};
        p.closed = true;
        p.pen = cut;
        p.role = "schnitt";
        d.items.emplace_back(std::move(p));
    }

    d.items.emplace_back(arc(at, l.r_base, 0, 180, base, "grundlinie"));
    d.items.emplace_back(radial(at, 0, l.r_edge_inner, l.r_base + l.major_length, major, "anschlag"));
    d.items.emplace_back(radial(at, 180, l.r_edge_inner, l.r_base + l.major_length, major, "anschlag"));

    for (const dial::Mark& m : l.marks) {
        const bool is_major = m.kind == MarkKind::Major;
        const double len = is_major ? l.major_length : m.kind == MarkKind::Mid ? l.mid_length : l.minor_length;
        const char* role = is_major ? "strich gross" : m.kind == MarkKind::Mid ? "strich mittel" : "strich klein";
        d.items.emplace_back(radial(at, m.angle, l.r_base, l.r_base + len, is_major ? major : minor, role, m.value));
    }
    std::size_t label = 0;
    for (const dial::Mark& m : l.marks)
        if (m.kind == MarkKind::Major && label < l.labels.size())
            d.items.emplace_back(arc_text(at, l.labels[label++], l.font_size, kBlack, "marke", m.value));

    // The wanted band: an arc inside the base arc over the part of it that
    // lies on the scale, and a tick across the base arc at each edge on it.
    if (const auto band = dial::band_arc(l)) d.items.emplace_back(arc(at, l.r_band, band->from, band->to, wanted, "band"));
    for (int k = 0; k < 2; ++k) {
        if (!l.has_edge[k] || !l.edges[k].on_scale) continue;
        const dial::BandEdge& e = l.edges[k];
        d.items.emplace_back(
            radial(at, e.angle, l.r_edge_inner, l.r_base + l.major_length, wanted, "bandrand", e.wanted.text));
        if (e.label) d.items.emplace_back(arc_text(at, *e.label, l.font_size, kWantedBandColour, "bandrand", e.wanted.text));
    }

    // The shaft's hole and a cross through its centre for the punch.
    d.items.emplace_back(Circle{at.cx, at.cy, l.shaft / 2, thin, "welle"});
    const double c = l.shaft / 2 + 2;
    d.items.emplace_back(line(at.cx - c, at.cy, at.cx + c, at.cy, thin, "welle"));
    d.items.emplace_back(line(at.cx, at.cy - c, at.cx, at.cy + c, thin, "welle"));

    if (l.unit) {
        Text u;
        u.text = l.unit->text;
        u.x = at.cx + l.unit->x;
        u.y = at.cy - l.unit->y;
        u.size = l.font_size;
        u.role = "einheit";
        d.items.emplace_back(std::move(u));
    }

    // Title and data below the cut line, centred.
    double y = at.cy + l.strip + 1.5 * h + title_size;
    Text title;
    title.text = texts.title;
    title.x = at.cx;
    title.y = y;
    title.size = title_size;
    title.anchor = TextAnchor::Middle;
    title.bold = true;
    title.role = "titel";
    d.items.emplace_back(std::move(title));
    y += 0.4 * title_size;
    for (const std::string& s : texts.lines) {
        y += 1.45 * data_size;
        Text t;
        t.text = s;
        t.x = at.cx;
        t.y = y;
        t.size = data_size;
        t.anchor = TextAnchor::Middle;
        t.role = "daten";
        d.items.emplace_back(std::move(t));
    }
    d.height = y + 0.5 * data_size + kPageMarginMm;
    return d;
}

}  // namespace velkor::draw
