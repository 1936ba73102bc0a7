// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/dial_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>


#include "cli/variant.h"
#include "core/fields/number_text.h"

namespace velkor::cli {
namespace {

// The ending after the last '.' of the last path component, lower case;
// empty when there is none.
std::string ending(const std::string& path)
{
    // Only the last path component is searched, so in "dir.v/scale" the ".v" of the directory is
    // not taken as an ending.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot, as in ".svg", counts as no ending at all.
    if (dot == std::string::npos || dot == 0) return {};
    std::string e = name.substr(dot + 1);
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // A name ending in '.' gives "." rather than empty, so it is refused instead of being treated
    // as having no ending.
    return e.empty() ? std::string(".") : e;
}

// The scale's ends to the kHz, or finer where the marks are finer: a narrow
// scale's ends would otherwise read alike ("3.562 – 3.562").
std::string scale_end(long double v, const dial::DialLayout& l)
{
    // The number of decimals of the finest mark step decides the precision. "0.0005" gives 4
    // decimals, while "1" gives 0, raised to the minimum of 3.
    const std::size_t dot = l.finest_step.find('.');
    const int mark_decimals = dot == std::string::npos ? 0 : static_cast<int>(l.finest_step.size() - dot - 1);
    return format_fixed_even(static_cast<double>(v), std::max(3, mark_decimals));
}

}  // namespace

std::optional<PageFormat> page_format(const std::string& path)
{
    const std::string e = ending(path);
    // No ending means SVG, which is what a bare "-" for standard output gets.
    if (e.empty() || e == "svg") return PageFormat::Svg;
    if (e == "pdf") return PageFormat::Pdf;
    return std::nullopt;
}

std::optional<draw::ImageFormat> image_format(const std::string& path)
{
    const std::string e = ending(path);
    if (e.empty() || e == "svg") return draw::ImageFormat::Svg;
    if (e == "pdf") return draw::ImageFormat::Pdf;
    if (e == "png") return draw::ImageFormat::Png;
    return std::nullopt;
}

dial::DialRequest dial_request(const VelkorFormModel& m, const DialOptions& o)
{
    // The variant number picks the fields of one of the two variants from the window model.
    const auto v = variant_fields(m, o.variant);
    const std::string what = std::to_string(v.number) + ". Variante";
    // The dial shows what the window's check computed; without a check
    // there is nothing to show.
    if (v.curve.points().empty())
        throw dial::DialRefused("die Abstimmkurve der " + what +
                                " ist leer (ein gewählter Wert ist 0, die Nachrechnung lief nicht)");
    // The tuning law is filled from the window's current values together with the stray
    // capacitance from the options.
    dial::DialRequest rq;
    rq.law.variant = v.number;
    rq.law.L_uH = m.LFloatSpinEdit.Value();
    rq.law.cv_min_pF = m.vorhandenerDrehkoMinFloatSpinEdit.Value();
    rq.law.cv_max_pF = m.vorhandenerDrehkoMaxFloatSpinEdit.Value();
    rq.law.cr_pF = v.chosen_cr.Value();
    rq.law.cp_pF = v.chosen_cp.Value();
    rq.law.stray_pF = o.stray_pF;
    // The law is checked before any geometry is set, so a refused variant names its reason
    // together with the variant.
    if (const auto why = dial::why_no_dial(rq.law)) throw dial::DialRefused(what + ": " + *why);
    rq.diameter_mm = o.diameter_mm;
    rq.shaft_mm = o.shaft_mm;
    // Each edge keeps its value and its text as typed, so the dial can print the band exactly as
    // entered.
    rq.wanted_low = dial::WantedEdge{m.fminFloatSpinEdit.Value(), m.fminFloatSpinEdit.text()};
    rq.wanted_high = dial::WantedEdge{m.fmaxFloatSpinEdit.Value(), m.fmaxFloatSpinEdit.text()};
    return rq;
}

draw::DialTexts dial_texts(const VelkorFormModel& m, const DialOptions& o, const dial::DialLayout& l)
{
    const auto v = variant_fields(m, o.variant);
    draw::DialTexts t;
    t.title = "Velkor – Skala der " + std::to_string(v.number) + ". Variante";
    t.lines.push_back(std::string(v.arrangement) + ": Cr = " + v.chosen_cr.text() + " pF, Cp = " + v.chosen_cp.text() +
                      " pF");
    std::string circuit = "L = " + m.LFloatSpinEdit.text() + " µH, Drehko " +
                          m.vorhandenerDrehkoMinFloatSpinEdit.text() + " – " +
                          m.vorhandenerDrehkoMaxFloatSpinEdit.text() + " pF";
    // The stray capacitance is mentioned only when nonzero, rounded to 0.1 pF.
    if (o.stray_pF != 0) circuit += ", Streukapazität " + format_fixed_even(o.stray_pF, 1) + " pF";
    t.lines.push_back(circuit);
    t.lines.push_back("Skala " + scale_end(l.low_mhz, l) + " – " + scale_end(l.high_mhz, l) +
                      " MHz, 0° Drehko eingedreht (Cvmax), 180° ausgedreht (Cvmin)");
    // The wanted band, and where an edge could not be drawn, why.
    std::string wanted = "gewünscht " + m.fminFloatSpinEdit.text() + " – " + m.fmaxFloatSpinEdit.text() + " MHz";
    // Red is the arc over the wanted part of the scale and each edge's tick:
    // the arc alone where the scale lies wholly inside the band.
    if (dial::band_arc(l) || (l.has_edge[0] && l.edges[0].on_scale) || (l.has_edge[1] && l.edges[1].on_scale))
        wanted += " (rot)";
    // Edges that fall off the scale are sorted to the side they miss, judged against the scale's
    // low end.
    std::vector<std::string> below, above;
    for (int k = 0; k < 2; ++k) {
        if (!l.has_edge[k] || l.edges[k].on_scale) continue;
        (l.edges[k].wanted.mhz < l.low_mhz ? below : above).push_back(l.edges[k].wanted.text);
    }
    for (const auto* side : {&below, &above}) {
        if (side->empty()) continue;
        // One edge on a side gives "x MHz liegt", two give "x und y MHz liegen".
        wanted += "; " + side->front() + (side->size() > 1 ? " und " + side->back() + " MHz liegen " : " MHz liegt ") +
                  (side == &below ? "unter dem Anfang" : "über dem Ende") + " der Skala";
    }
    t.lines.push_back(wanted);
    std::string steps = "Teilung " + l.finest_step;
    // A range is shown only when the mark steps differ across the scale; the label steps are
    // handled the same way.
    if (l.coarsest_step != l.finest_step) steps += " – " + l.coarsest_step;
    steps += " MHz";
    if (!l.finest_label_step.empty()) {
        steps += ", beschriftet alle " + l.finest_label_step;
        if (l.coarsest_label_step != l.finest_label_step) steps += " – " + l.coarsest_label_step;
        steps += " MHz";
    }
    t.lines.push_back(steps);
    t.lines.push_back("Annahme: Kapazität des Drehkos linear im Drehwinkel, wie in den Abstimmkurven");
    // The knob may be at most the whole-mm floor of twice the free radius.
    t.lines.push_back("Durchmesser " + format_shortest15(l.diameter) + " mm, Welle " + format_shortest15(l.shaft) +
                      " mm, Knopf bis " + format_shortest15(std::floor(2 * l.r_free)) + " mm Durchmesser");
    t.lines.push_back("1:1 drucken (nicht an die Seite anpassen), an der gestrichelten Linie ausschneiden");
    return t;
}

draw::Drawing dial_page(const VelkorFormModel& m, const DialOptions& o)
{
    // The layout needs the text metrics first; the data lines are then written from that finished
    // layout.
    const dial::DialLayout l = dial::layout_dial(dial_request(m, o), draw::dial_text_metrics());
    return draw::dial_drawing(l, dial_texts(m, o, l));
}

std::string dial_document(const VelkorFormModel& m, const DialOptions& o, PageFormat format)
{
    const draw::Drawing d = dial_page(m, o);
    // PDF only when asked for; every other format is written as SVG.
    return format == PageFormat::Pdf ? draw::to_pdf(d) : draw::to_svg(d);
}

std::optional<PixelSize> parse_pixel_size(const std::string& text)
{
    // Splits at the first 'x' or 'X'. In "100x200x3" the second 'x' is not a digit, so the height
    // is refused.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto whole = [](const std::string& digits) -> std::optional<int> {
        // At most five digits keep v inside an int while it is built up, and the range check then
        // applies the real limit. "336x308" gives 336 by 308.
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        int v = 0;
        for (char c : digits) {
            // Signs, spaces, decimal points and exponents are refused, so "1e3x200" fails.
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        if (v < draw::kMinChartPixels || v > draw::kMaxChartPixels) return std::nullopt;
        return v;
    };
    const auto w = whole(text.substr(0, x)), h = whole(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return PixelSize{*w, *h};
}

std::string chart_document(const VelkorFormModel& m, int width, int height, draw::ImageFormat format)
{
    // The two chart series are drawn from the model just as the window shows them.
    return draw::chart_image(m.f_Cs_ChartLineSeries, m.f_Cp_ChartLineSeries, width, height, format);
}

}  // namespace velkor::cli
