// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/dial_scale.h"

#include <cmath>
#include <numbers>

#include "core/fields/number_text.h"
#include "cli/variant.h"

namespace velkor::cli {
namespace {

constexpr std::size_t kMaxMajors = 12;

// Proportions of the drawing, as fractions of the diameter. Labels sit on a
// circle inside the marks; their spacing test below only needs angles, so it
// holds for every diameter.
constexpr double kLabelSize = 0.032;
constexpr double kLabelRadius = 0.405;
constexpr double kDigitWidth = 0.6;  // of the font size, generous for sans-serif

// The angle a label of `chars` characters needs on the label circle, with a
// gap of one fifth of the font size.
double label_span_degrees(std::size_t chars)
{
    const double arc = (static_cast<double>(chars) * kDigitWidth + 0.2) * kLabelSize;
    return arc / kLabelRadius * (180.0 / std::numbers::pi);
}

// N x 10^q as the double its decimal text spells: 1405 x 10^-2 is 14.05 to
// the last bit, which 1405 * 0.01 is not.
double decimal_value(long long n, int q) { return *parse_number(std::to_string(n) + 'e' + std::to_string(q)); }

// N x 10^q written with `decimals` places; only called where that is exact.
std::string decimal_text(long long n, int q, int decimals)
{
    std::string digits = std::to_string(n);
    if (q >= 0) {
        digits.append(static_cast<std::size_t>(q), '0');
        return decimals > 0 ? digits + '.' + std::string(static_cast<std::size_t>(decimals), '0') : digits;
    }
    const auto frac = static_cast<std::size_t>(-q);
    if (digits.size() <= frac) digits.insert(0, frac + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - frac);
    std::string part = digits.substr(digits.size() - frac);
    part.resize(static_cast<std::size_t>(decimals), '0');  // cut digits are zeros here
    return decimals > 0 ? whole + '.' + part : whole;
}

// The multiples N of `units` (in 10^q) whose value lies in [lo, hi]; nullopt
// when there are more than `limit`, before any of them is spelled out.
std::optional<std::vector<long long>> grid(double lo, double hi, long long units, int q, std::size_t limit)
{
    const double step = static_cast<double>(units) * std::pow(10.0, q);
    const double first = std::floor(lo / step) - 1, last = std::ceil(hi / step) + 1;
    if (last - first > static_cast<double>(limit) + 3) return std::nullopt;
    std::vector<long long> found;
    for (auto k = static_cast<long long>(std::max(first, 0.0)); k <= static_cast<long long>(last); ++k) {
        const double v = decimal_value(k * units, q);
        if (v >= lo && v <= hi) found.push_back(k * units);
    }
    if (found.size() > limit) return std::nullopt;
    return found;
}

// The curve falls in x from its first point to its last.
double angle_at(const std::vector<ChartPoint>& curve, double f)
{
    for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
        const ChartPoint &a = curve[i], &b = curve[i + 1];
        if (f <= a.x && f >= b.x) {
            if (a.x == b.x) return a.y;
            return a.y + (f - a.x) * ((b.y - a.y) / (b.x - a.x));
        }
    }
    return curve.back().y;
}

std::string mm(double v) { return format_fixed_even(v + 0.0, 3); }  // + 0.0: no "-0.000"

std::string escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

DialMarks dial_marks(const std::vector<ChartPoint>& curve, const std::string& what)
{
    if (curve.empty())
        throw DialRefused("die Abstimmkurve der " + what +
                          " ist leer (ein gewählter Wert ist 0, die Nachrechnung lief nicht)");
    for (const ChartPoint& p : curve)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw DialRefused("die Abstimmkurve der " + what + " hat unendliche oder ungültige Frequenzen");
    for (std::size_t i = 0; i + 1 < curve.size(); ++i)
        if (curve[i + 1].x > curve[i].x)
            throw DialRefused("die Abstimmkurve der " + what + " fällt nicht stetig mit dem Winkel");
    const double hi = curve.front().x, lo = curve.back().x;
    if (!(hi > lo)) throw DialRefused("die Abstimmkurve der " + what + " überstreicht keinen Frequenzbereich");

    // Units of 10^(e-1): a major step m x 10^e is m x 10 of them.
    const int start = static_cast<int>(std::floor(std::log10(hi - lo))) - 2;
    for (int e = start; e <= start + 6; ++e)
        for (int m : {1, 2, 5}) {
            const long long major_units = m * 10LL;
            if (!grid(lo, hi, major_units, e - 1, kMaxMajors)) continue;
            const long long minor_units = m == 1 ? 2 : m == 2 ? 5 : 10;
            const int decimals = std::max(0, -e);
            DialMarks out;
            out.major_step = decimal_text(major_units, e - 1, decimals);
            out.minor_step = decimal_text(minor_units, e - 1, std::max(0, minor_units == 10 ? -e : 1 - e));
            const auto all = grid(lo, hi, minor_units, e - 1, 10 * kMaxMajors + 20);
            // The tuning curve is far from linear: near 180° the marks crowd.
            // A major mark whose label would touch the last one stays unlabelled.
            double last_label = -1e9;
            std::size_t last_chars = 0;
            for (long long n : *all) {
                DialMark mark;
                mark.mhz = decimal_value(n, e - 1);
                mark.angle = angle_at(curve, mark.mhz);
                mark.major = n % major_units == 0;
                if (mark.major) {
                    std::string label = decimal_text(n, e - 1, decimals);
                    const double need = (label_span_degrees(label.size()) + label_span_degrees(last_chars)) / 2;
                    if (std::abs(mark.angle - last_label) >= need) {
                        last_label = mark.angle;
                        last_chars = label.size();
                        mark.label = std::move(label);
                    }
                }
                out.marks.push_back(std::move(mark));
            }
            return out;
        }
    throw DialRefused("die Abstimmkurve der " + what + " gibt keine Teilung");  // unreachable for a finite span
}

std::string dial_svg(const VelkorFormModel& m, int variant, double diameter_mm)
{
    const auto v = variant_fields(m, variant);
    const std::string what = std::to_string(v.number) + ". Variante";
    const DialMarks dial = dial_marks(v.curve.points(), what);

    const double d = diameter_mm, r = d / 2;
    const double margin = 0.05 * d;
    const double label_size = kLabelSize * d, title_size = 0.045 * d, small_size = 0.022 * d;
    const double width = d + 2 * margin;
    const double cx = width / 2, cy = margin + r;
    const double line = 1.6 * small_size;
    const double height = cy + 0.06 * d + title_size + 5 * line + margin;

    // Angle 0 at the left end, 90 at the top, 180 at the right (y points down).
    auto at = [&](double angle, double radius, double& x, double& y) {
        const double rad = angle * (std::numbers::pi / 180.0);
        x = cx - radius * std::cos(rad);
        y = cy - radius * std::sin(rad);
    };

    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + mm(width) + "mm\" height=\"" + mm(height) +
         "mm\" viewBox=\"0 0 " + mm(width) + ' ' + mm(height) + "\">\n";
    s += "<title>Velkor – Skala Variante " + std::to_string(variant) + "</title>\n";
    s += "<rect width=\"" + mm(width) + "\" height=\"" + mm(height) + "\" fill=\"white\"/>\n";
    s += "<g fill=\"none\" stroke=\"black\" stroke-linecap=\"round\">\n";
    s += "<path stroke-width=\"" + mm(0.003 * d) + "\" d=\"M " + mm(cx - r) + ' ' + mm(cy) + " A " + mm(r) + ' ' +
         mm(r) + " 0 0 1 " + mm(cx + r) + ' ' + mm(cy) + "\"/>\n";
    s += "<line stroke-width=\"" + mm(0.0015 * d) + "\" x1=\"" + mm(cx - r) + "\" y1=\"" + mm(cy) + "\" x2=\"" +
         mm(cx + r) + "\" y2=\"" + mm(cy) + "\"/>\n";
    // The shaft's centre, for drilling.
    const double c = 0.03 * d;
    s += "<path stroke-width=\"" + mm(0.0015 * d) + "\" d=\"M " + mm(cx - c) + ' ' + mm(cy) + " H " + mm(cx + c) +
         " M " + mm(cx) + ' ' + mm(cy - c) + " V " + mm(cy + c) + "\"/>\n";
    for (const DialMark& mark : dial.marks) {
        double x1, y1, x2, y2;
        at(mark.angle, r, x1, y1);
        at(mark.angle, r * (mark.major ? 0.90 : 0.95), x2, y2);
        s += std::string("<line class=\"") + (mark.major ? "gross" : "klein") + "\" stroke-width=\"" +
             mm((mark.major ? 0.004 : 0.002) * d) + "\" x1=\"" + mm(x1) + "\" y1=\"" + mm(y1) + "\" x2=\"" + mm(x2) +
             "\" y2=\"" + mm(y2) + "\"/>\n";
    }
    s += "</g>\n";

    s += "<g font-family=\"sans-serif\" fill=\"black\" text-anchor=\"middle\">\n";
    for (const DialMark& mark : dial.marks) {
        if (mark.label.empty()) continue;
        double x, y;
        at(mark.angle, kLabelRadius * d, x, y);
        // Upright along the arc, read from the centre; the baseline shift
        // centres the digits on the point.
        s += "<text class=\"marke\" font-size=\"" + mm(label_size) + "\" transform=\"translate(" + mm(x) + ' ' + mm(y) +
             ") rotate(" + mm(mark.angle - 90) + ")\" y=\"" + mm(0.35 * label_size) + "\">" + mark.label + "</text>\n";
    }
    double ty = cy + 0.06 * d + title_size;
    s += "<text font-size=\"" + mm(0.75 * label_size) + "\" x=\"" + mm(cx - r) + "\" y=\"" + mm(cy + 0.9 * label_size) +
         "\">0°</text>\n";
    s += "<text font-size=\"" + mm(0.75 * label_size) + "\" x=\"" + mm(cx + r) + "\" y=\"" + mm(cy + 0.9 * label_size) +
         "\">180°</text>\n";
    s += "<text font-size=\"" + mm(title_size) + "\" font-weight=\"bold\" x=\"" + mm(cx) + "\" y=\"" + mm(ty) +
         "\">Velkor – Skala Variante " + std::to_string(variant) + "</text>\n";

    const std::string lines[] = {
        "Bereich " + v.band_low.text() + " – " + v.band_high.text() + " MHz (gewünscht " + m.fminFloatSpinEdit.text() + " – " +
            m.fmaxFloatSpinEdit.text() + " MHz)",
        "Teilung " + dial.major_step + " MHz, kleine Striche " + dial.minor_step + " MHz",
        "Drehko " + m.vorhandenerDrehkoMinFloatSpinEdit.text() + " – " + m.vorhandenerDrehkoMaxFloatSpinEdit.text() +
            " pF, L = " + m.LFloatSpinEdit.text() + " µH, Cr = " + v.chosen_cr.text() + " pF, Cp = " + v.chosen_cp.text() + " pF",
        what + ": " + v.arrangement,
        "Durchmesser " + format_shortest15(d) + " mm, 1:1 drucken; 0° = Cvmax (eingedreht), 180° = Cvmin",
    };
    for (const std::string& text : lines) {
        ty += line;
        s += "<text class=\"daten\" font-size=\"" + mm(small_size) + "\" x=\"" + mm(cx) + "\" y=\"" + mm(ty) + "\">" +
             escape(text) + "</text>\n";
    }
    s += "</g>\n</svg>\n";
    return s;
}

}  // namespace velkor::cli
