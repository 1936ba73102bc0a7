// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc's files to print and keep, end to end: the real program
// writes the dial (SVG, PDF) and the chart (SVG, PDF, PNG); the test reads
// them back and measures. Marks are checked against the tuning law solved
// here by bisection, texts and distances are measured with the font itself
// (cairo's own text API, not the program's pango path), page sizes are read
// from the files' headers.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli/report.h"
#include "draw/chart_painter.h"

namespace {

// Multiplying by this turns degrees into radians for cos and sin; dividing by it turns atan2's
// radians into degrees.
constexpr double kDeg = std::numbers::pi / 180;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wraps the text in single quotes and writes each quote inside it as '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Outcome {
    // Stays -1 when the shell did not exit normally, for example when a signal killed it.
    int status = -1;
    std::string out, err;
};

// A scratch directory, removed with its content.
class PrintFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/velkor_print_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // The directory is quoted so that a path with blanks or quotes still reaches rm as one
    // argument.
    void TearDown() override { std::system(("rm -rf " + shell_quoted(dir)).c_str()); }

    Outcome run(const std::vector<std::string>& args) const
    {
        // A fixed locale keeps the program's output the same on every machine. Stdout and stderr
        // go to files in the scratch directory and are read back after the run, so each run
        // overwrites the last one's out and err.
        std::string cmd = "LC_ALL=C.UTF-8 " + shell_quoted(VELKOR_CALC_PATH);
        for (const auto& a : args) cmd += ' ' + shell_quoted(a);
        cmd += " >" + shell_quoted(dir + "/out") + " 2>" + shell_quoted(dir + "/err");
        const int ws = std::system(cmd.c_str());
        return {WIFEXITED(ws) ? WEXITSTATUS(ws) : -1, slurp(dir + "/out"), slurp(dir + "/err")};
    }

    std::string dir;
};

// ---------------------------------------------------------------- the law

struct Design {
    // Variant picks how the capacitors are wired (see law_f). L is in µH and the capacitances in
    // pF, as law_f's scale factors show.
    int variant;
    long double L, cvmin, cvmax, cr, cp;
    long double cs = 0;  // stray capacitance across the tank
};

// f = 1 / (2 pi sqrt(L C)), the capacitor linear from Cvmax at 0 degrees to
// Cvmin at 180 degrees, the stray capacitance across the whole tank.
long double law_f(const Design& d, long double angle)
{
    // Linear in the angle: 0° gives cvmax and 180° gives cvmin, 90° the mean of the two.
    const long double cv = d.cvmax - (d.cvmax - d.cvmin) * angle / 180;
    // Variant 1: cp in parallel with the series pair cr and cv. Variant 2: cr in series with cv
    // and cp in parallel. cs is added in both.
    const long double c = d.cs + (d.variant == 1 ? d.cp + 1 / (1 / d.cr + 1 / cv) : 1 / (1 / d.cr + 1 / (cv + d.cp)));
    // 1e-6 and 1e-12 turn µH and pF into H and F, and the last division turns Hz into MHz.
    return 1 / (2 * std::numbers::pi_v<long double> * std::sqrt(d.L * 1e-6L * c * 1e-12L)) / 1e6L;
}

// Bisects for the angle at which law_f reaches f. Frequency rises with the angle because cv
// shrinks, so a value below f moves the lower end up. The bracket reaches 10° past either stop. If
// f lies outside the bracket, the result converges to that end.
double law_angle(const Design& d, long double f)
{
    long double lo = -10, hi = 190;
    // 200 halvings of a 200° bracket go far below long double resolution, so the loop ends at
    // machine precision and not at a tolerance.
    for (int i = 0; i < 200; ++i) {
        const long double mid = (lo + hi) / 2;
        (law_f(d, mid) < f ? lo : hi) = mid;
    }
    return static_cast<double>((lo + hi) / 2);
}

// ---------------------------------------------------------------- the SVG

// One element per line: its name and attributes.
struct Element {
    std::string name;
    std::map<std::string, std::string> at;
    std::string text;
    // at() throws std::out_of_range when the attribute is missing, which fails the test rather
    // than reading a default.
    double num(const std::string& key) const { return std::stod(at.at(key)); }
    bool is(const std::string& cls) const
    {
        const auto it = at.find("class");
        // Pads both sides with blanks so only whole class names match: for class "strich gross",
        // is("gross") is true and is("gro") is false.
        return it != at.end() && (" " + it->second + " ").find(" " + cls + " ") != std::string::npos;
    }
};

std::vector<Element> parse_svg(const std::string& svg)
{
    std::vector<Element> out;
    std::istringstream in(svg);
    for (std::string line; std::getline(in, line);) {
        // Only lines that open a tag with a letter count, so closing tags, <?xml and <!-- lines
        // are skipped. The parser relies on one element per line.
        if (line.size() < 2 || line[0] != '<' || !std::isalpha(static_cast<unsigned char>(line[1]))) continue;
        Element e;
        std::size_t at = 1;
        while (at < line.size() && std::isalnum(static_cast<unsigned char>(line[at]))) e.name += line[at++];
        // key="value" pairs up to the end of the opening tag.
        for (;;) {
            while (at < line.size() && line[at] == ' ') ++at;
            // Stops at the tag's end, '>' or the '/' of a self-closing tag.
            if (at >= line.size() || line[at] == '>' || line[at] == '/') break;
            const std::size_t eq = line.find("=\"", at);
            const std::size_t end = eq == std::string::npos ? eq : line.find('"', eq + 2);
            // A line without a closing quote ends the attribute list instead of reading past it.
            if (end == std::string::npos) break;
            e.at[line.substr(at, eq - at)] = line.substr(eq + 2, end - eq - 2);
            at = end + 1;
        }
        if (at < line.size() && line[at] == '>') {
            // Text is kept only when the closing tag is on the same line; it is taken raw, without
            // entity decoding.
            const std::size_t close = line.find("</", at);
            if (close != std::string::npos) e.text = line.substr(at + 1, close - at - 1);
        }
        out.push_back(std::move(e));
    }
    return out;
}

// The page size a PDF states, in points.
std::pair<double, double> media_box(const std::string& pdf)
{
    // Only the first MediaBox counts, which is enough for a one-page file.
    const std::size_t at = pdf.find("/MediaBox [");
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return {0, 0};
    // 11 is the length of "/MediaBox [". The four numbers are x0 y0 x1 y1, and with the origin
    // checked to be 0 0, x1 and y1 are the page width and height.
    std::istringstream in(pdf.substr(at + 11, 100));
    double x0 = -1, y0 = -1, x1 = 0, y1 = 0;
    in >> x0 >> y0 >> x1 >> y1;
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    return {x1, y1};
}

struct Pt {
    double x, y;
};

// The text's box as printed: advance width along the baseline from its
// anchor, ink from the top of its glyphs to their bottom, turned by its
// rotation; measured with cairo's toy text API on the font the file names.
struct TextMeter {
    // A 1×1 alpha surface is only there to give a context for measuring; nothing is drawn on it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    TextMeter()
    {
        cairo_font_options_t* o = cairo_font_options_create();
        // Unhinted metrics keep advances from being rounded to whole pixels at size 100, which
        // would not scale down exactly.
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, o);
        cairo_font_options_destroy(o);
    }
    ~TextMeter()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_text_extents_t extents(const std::string& text, double size, bool bold)
    {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        // Measured at 100 and scaled: unhinted extents are linear in the size.
        cairo_set_font_size(cr, 100);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text.c_str(), &e);
        // For a 3.5 font-size the factor is 0.035, applied to every extent measured at 100.
        const double k = size / 100;
        e.x_bearing *= k;
        e.y_bearing *= k;
        e.width *= k;
        e.height *= k;
        e.x_advance *= k;
        e.y_advance *= k;
        return e;
    }
    // Height of the digits, as a ruler on the printout reads a text's size.
    double digit_height(double size, bool bold) { return extents("0123456789", size, bold).height; }

    std::vector<Pt> box(const Element& t)
    {
        const double size = t.num("font-size");
        // Any font-weight attribute counts as bold, whatever its value.
        const auto e = extents(t.text, size, t.at.count("font-weight") > 0);
        const std::string anchor = t.at.at("text-anchor");
        // The anchor moves the box's left edge: start keeps it at x, middle moves it left by half
        // the advance, end by the whole advance.
        const double x0 = anchor == "start" ? 0 : anchor == "middle" ? -e.x_advance / 2 : -e.x_advance;
        double angle = 0;
        // substr(7) skips "rotate(" and stod reads the angle up to the first character that is not
        // part of a number. The rotation is taken about the text's own x and y.
        if (t.at.count("transform")) angle = std::stod(t.at.at("transform").substr(7));
        const double c = std::cos(angle * kDeg), s = std::sin(angle * kDeg);
        const double x = t.num("x"), y = t.num("y");
        std::vector<Pt> out;
        // Corners in order left-top, right-top, right-bottom, left-bottom. y_bearing is negative,
        // so the top lies above the baseline in SVG's downward y.
        for (auto [u, v] : {std::pair{x0, e.y_bearing}, {x0 + e.x_advance, e.y_bearing},
                            {x0 + e.x_advance, e.y_bearing + e.height}, {x0, e.y_bearing + e.height}})
            out.push_back({x + u * c - v * s, y + u * s + v * c});
        return out;
    }
};

// Two convex quadrilaterals at least `gap` apart (separating axes).
bool apart(const std::vector<Pt>& a, const std::vector<Pt>& b, double gap)
{
    // Each edge normal of either box is tried as an axis; the boxes are apart if on one axis their
    // projections leave at least gap between them. This holds only for convex shapes, which these
    // rotated rectangles are.
    for (const auto* poly : {&a, &b})
        for (std::size_t i = 0; i < 4; ++i) {
            const Pt p = (*poly)[i], q = (*poly)[(i + 1) % 4];
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            const double nx = -(q.y - p.y) / len, ny = (q.x - p.x) / len;
            double amin = 1e9, amax = -1e9, bmin = 1e9, bmax = -1e9;
            for (const Pt& c : a) {
                amin = std::min(amin, c.x * nx + c.y * ny);
                amax = std::max(amax, c.x * nx + c.y * ny);
            }
            for (const Pt& c : b) {
                bmin = std::min(bmin, c.x * nx + c.y * ny);
                bmax = std::max(bmax, c.x * nx + c.y * ny);
            }
            // The gap is required in either order, so it makes no difference which box lies on
            // which side.
            if (amax + gap <= bmin || bmax + gap <= amin) return true;
        }
    return false;
}

// ---------------------------------------------------------------- dial

struct DialCase {
    const char* name;
    std::vector<std::string> args;
    // In order: variant, L, cvmin, cvmax, cr, cp and, where given, the stray capacitance cs.
    Design design;  // the chosen values the window shows for these inputs
    const char* low;
    const char* high;  // the wanted band as the fields show it
    double diameter, shaft;
};

const std::vector<std::string> kMediumWave{"--fmin", "0.53", "--fmax", "1.6", "--L", "200", "--cvmin", "12", "--cvmax", "500"};
const std::vector<std::string> k40m{"--fmin", "7.0", "--fmax", "7.2", "--L", "4.7", "--cvmin", "5", "--cvmax", "50"};

// Takes the left side by value, so the named constants it is used on stay unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case's low and high are the band edges with two decimals, as the window's fields show them,
// and are later looked up as data-mhz strings.
const DialCase kDials[] = {
    {"start_v1", {}, {1, 1, 5, 50, 15.4, 118.4}, "13.95", "14.40", 100, 6},
    {"start_v2", {"--variante", "2"}, {2, 1, 5, 50, 218.4, 272.5}, "13.95", "14.40", 100, 6},
    {"start_v1_small_wide_shaft", {"--durchmesser", "50", "--welle", "10"}, {1, 1, 5, 50, 15.4, 118.4}, "13.95", "14.40", 50, 10},
    {"mw_v1", kMediumWave + std::vector<std::string>{"--durchmesser", "120"}, {1, 200, 12, 500, 2384.8, 37.6}, "0.53", "1.60", 120, 6},
    {"mw_v2_large", kMediumWave + std::vector<std::string>{"--variante", "2", "--durchmesser", "500"}, {2, 200, 12, 500, 2774.5, 38.4}, "0.53", "1.60", 500, 6},
    {"40m_v1", k40m + std::vector<std::string>{"--durchmesser", "80"}, {1, 4.7, 5, 50, 11.7, 100.5}, "7.00", "7.20", 80, 6},
    {"start_v2_stray", {"--streu", "10", "--variante", "2"}, {2, 1, 5, 50, 201.1, 248.8, 10}, "13.95", "14.40", 100, 6},
    {"40m_v2_smallest", k40m + std::vector<std::string>{"--variante", "2", "--durchmesser", "46"}, {2, 4.7, 5, 50, 168.7, 266.3}, "7.00", "7.20", 46, 6},
};

// Dial degrees: 0 at the left, 90 at the top, 180 at the right, and a
// little beyond either stop below the diameter line.
double angle_of(const Pt& p, const Pt& centre)
{
    // SVG y grows downward, so a point above the centre gives a positive first argument. Left of
    // the centre gives 0, the top 90 and the right 180. Just below the right end atan2 gives about
    // -180, and adding 360 turns that into a little over 180.
    const double a = std::atan2(centre.y - p.y, centre.x - p.x) / kDeg;
    return a < -90 ? a + 360 : a;
}

TEST_F(PrintFiles, DialMarksLabelsAndTextsMeasuredInTheSvg)
{
    TextMeter meter;
    for (const DialCase& c : kDials) {
        SCOPED_TRACE(c.name);
        // The PDF gets an upper-case ending, so its format is not picked by a lower-case match on
        // the ending.
        const std::string svg_path = dir + "/skala.svg", pdf_path = dir + "/skala.PDF";
        const Outcome r = run(std::vector<std::string>{"--skala", svg_path} + c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string svg = slurp(svg_path);
        const std::vector<Element> all = parse_svg(svg);
        if (c.args.empty()) {
            // Only for the default inputs: the report on stdout must equal that of a run without
            // --skala.
            EXPECT_EQ(r.out, run({}).out);  // the dial changes nothing else
        }
        // The rendering only shows that the SVG can be rendered; it is skipped where the tool is
        // not installed.
        if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
            const std::string render = "rsvg-convert -o " + shell_quoted(dir + "/skala.png") + ' ' + shell_quoted(svg_path);
            EXPECT_EQ(std::system((render + " 2>/dev/null").c_str()), 0);
        }

        // The shaft's circle gives the centre; the base arc its radius.
        Pt centre{};
        double r_base = 0, cut_bottom = 0;
        bool have_centre = false;
        for (const Element& e : all) {
            if (e.name == "circle" && e.is("welle")) {
                centre = {e.num("cx"), e.num("cy")};
                EXPECT_NEAR(e.num("r"), c.shaft / 2, 1e-3);
                have_centre = true;
            }
            // The base arc's radius is the first number after "A " in its path data.
            if (e.name == "path" && e.is("grundlinie"))
                r_base = std::stod(e.at.at("d").substr(e.at.at("d").find('A') + 2));
            if (e.name == "path" && e.is("schnitt")) {
                EXPECT_NE(e.at.at("stroke-dasharray"), "");
                const std::string d = e.at.at("d");
                // The cut arc must have the dial's radius printed with three decimals, e.g. "A
                // 50.000 " for a 100 mm dial; every case uses an even diameter, so the integer
                // cast loses nothing.
                EXPECT_NE(d.find("A " + std::to_string(static_cast<int>(c.diameter / 2)) + ".000 "), std::string::npos) << d;
                // The last L command's end point gives the cut line's lowest y; title and data
                // texts must lie below it.
                std::istringstream in(d.substr(d.rfind('L') + 1));
                double x = 0;
                in >> x >> cut_bottom;
            }
        }
        ASSERT_TRUE(have_centre);
        ASSERT_GT(r_base, 10);

        struct MarkSeen {
            std::string mhz, kind;
            Pt inner, outer;
            double angle, length;
        };
        std::vector<MarkSeen> marks;
        std::vector<Pt> stops;
        std::map<std::string, double> edge_angle;
        for (const Element& e : all) {
            if (e.name != "line") continue;
            Pt a{e.num("x1"), e.num("y1")}, b{e.num("x2"), e.num("y2")};
            // After the swap a is the end nearer the centre, which must lie on the base arc.
            if (std::hypot(a.x - centre.x, a.y - centre.y) > std::hypot(b.x - centre.x, b.y - centre.y)) std::swap(a, b);
            if (e.is("strich")) {
                const std::string kind = e.is("gross") ? "gross" : e.is("mittel") ? "mittel" : "klein";
                marks.push_back({e.at.at("data-mhz"), kind, a, b, angle_of(a, centre), std::hypot(b.x - a.x, b.y - a.y)});
                EXPECT_NEAR(std::hypot(a.x - centre.x, a.y - centre.y), r_base, 2e-3);
            } else if (e.is("anschlag")) {
                stops.push_back(a);
            } else if (e.is("bandrand")) {
                edge_angle[e.at.at("data-mhz")] = angle_of(a, centre);
            }
        }
        ASSERT_GE(marks.size(), 20u);
        // Exactly one stop line at each end of the turn.
        ASSERT_EQ(stops.size(), 2u);

        // Every mark where the law puts its frequency, over the whole turn.
        double smallest_gap = 1e9, largest_major = 0, longest_minor = 0;
        std::vector<std::string> majors;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const MarkSeen& m = marks[i];
            // Each mark's angle is checked against the bisected law to within a hundredth of a
            // degree.
            EXPECT_NEAR(m.angle, law_angle(c.design, std::stold(m.mhz)), 0.01) << m.mhz;
            EXPECT_GE(m.angle, 0);
            EXPECT_LE(m.angle, 180);
            if (i > 0) {
                EXPECT_GT(std::stold(m.mhz), std::stold(marks[i - 1].mhz));
                const double gap = std::hypot(m.inner.x - marks[i - 1].inner.x, m.inner.y - marks[i - 1].inner.y);
                smallest_gap = std::min(smallest_gap, gap);
                // Neighbouring inner ends at least 1 mm apart, with 0.002 allowed for rounding.
                EXPECT_GE(gap, 0.998) << marks[i - 1].mhz << " " << m.mhz;
            }
            if (m.kind == "gross") {
                majors.push_back(m.mhz);
                largest_major = std::max(largest_major, m.length);
            } else {
                longest_minor = std::max(longest_minor, m.length);
            }
        }
        // ... and clear of the stops at both ends.
        for (const Pt& s : stops) {
            // The stop's point moved to the base radius by scaling its x offset and keeping its y.
            const Pt at_base{centre.x + (s.x - centre.x) * r_base / std::hypot(s.x - centre.x, s.y - centre.y), s.y};
            for (const MarkSeen& m : {marks.front(), marks.back()})
                EXPECT_GE(std::hypot(m.inner.x - at_base.x, m.inner.y - at_base.y), 0.998) << m.mhz;
        }
        // The marks must cover nearly the whole turn, starting within 12° of either stop.
        EXPECT_LT(law_angle(c.design, std::stold(marks.front().mhz)), 12);
        EXPECT_GT(law_angle(c.design, std::stold(marks.back().mhz)), 168);
        // Minor marks visibly shorter than the labelled ones.
        EXPECT_LT(longest_minor, 0.75 * largest_major);

        // Labels: one per major mark, its frequency, every text at least
        // 2 mm high, none touching another, the marks or the diameter line.
        std::vector<std::string> labelled;
        std::vector<std::vector<Pt>> boxes;
        std::size_t data_lines = 0;
        bool assumption = false, title = false;
        for (const Element& e : all) {
            if (e.name != "text") continue;
            const double size = e.num("font-size");
            // The digit height is measured, not the font-size, because the size includes space
            // above and below the digits.
            EXPECT_GE(meter.digit_height(size, e.at.count("font-weight") > 0), 1.999) << e.text;
            const std::vector<Pt> box = meter.box(e);
            if (e.is("marke")) {
                labelled.push_back(e.at.at("data-mhz"));
                EXPECT_EQ(std::stold(e.text), std::stold(e.at.at("data-mhz")));
                for (const Pt& p : box) {
                    // Labels stay above the diameter line, beyond the tip of the longest major
                    // mark and inside the dial's edge, each with 0.25 mm of room.
                    EXPECT_LT(p.y, centre.y - 0.25) << e.text;
                    EXPECT_GT(std::hypot(p.x - centre.x, p.y - centre.y), r_base + largest_major + 0.25) << e.text;
                    EXPECT_LT(std::hypot(p.x - centre.x, p.y - centre.y), c.diameter / 2) << e.text;
                }
                // Every label is checked against all the labels before it, so each pair is tested
                // once.
                for (const auto& other : boxes) EXPECT_TRUE(apart(box, other, 0.5)) << e.text;
                boxes.push_back(box);
            } else if (e.is("bandrand")) {
                for (const Pt& p : box) {
                    EXPECT_LT(p.y, centre.y - 0.25) << e.text;
                    EXPECT_LT(std::hypot(p.x - centre.x, p.y - centre.y), r_base - 0.25) << e.text;
                    // Band-edge texts lie inside the base arc and at least 6 mm outside the shaft.
                    EXPECT_GT(std::hypot(p.x - centre.x, p.y - centre.y), c.shaft / 2 + 6) << e.text;
                }
            } else if (e.is("titel") || e.is("daten")) {
                // Below the cut line, where no knob covers them.
                for (const Pt& p : box) EXPECT_GT(p.y, cut_bottom) << e.text;
                title = title || e.is("titel");
                data_lines += e.is("daten");
                assumption = assumption || e.text.find("Kapazität des Drehkos linear im Drehwinkel") != std::string::npos;
            }
        }
        // Same frequencies in the same order: each major mark has exactly one label and no label
        // is without a mark.
        EXPECT_EQ(labelled, majors);
        EXPECT_GE(labelled.size(), 3u);
        EXPECT_TRUE(title);
        EXPECT_GE(data_lines, 5u);
        EXPECT_TRUE(assumption);

        // The wanted band's edges, in their own colour, where the law puts them.
        ASSERT_EQ(edge_angle.size(), 2u);
        for (const char* edge : {c.low, c.high}) {
            ASSERT_EQ(edge_angle.count(edge), 1u) << edge;
            EXPECT_NEAR(edge_angle[edge], law_angle(c.design, std::stold(edge)), 0.01) << edge;
        }

        // The PDF is the same page: its size from the MediaBox, in mm.
        ASSERT_EQ(run(std::vector<std::string>{"--skala", pdf_path} + c.args).status, 0);
        const std::string pdf = slurp(pdf_path);
        ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
        const auto [pw, ph] = media_box(pdf);
        const Element& root = *std::find_if(all.begin(), all.end(), [](const Element& e) { return e.name == "svg"; });
        const double w = std::stod(root.at.at("width")), h = std::stod(root.at.at("height"));
        // 72 points per inch and 25.4 mm per inch; the SVG width is in mm, and stod stops at the
        // unit.
        EXPECT_NEAR(pw * 25.4 / 72, w, 0.01);
        EXPECT_NEAR(ph * 25.4 / 72, h, 0.01);
        // The page is never smaller than the dial it carries.
        EXPECT_GE(w, c.diameter);
    }
}

// The data lines name the scale's ends, as finely as its marks, and the
// wanted band as the dial draws it: "(rot)" for whatever is red, and each
// edge that is not drawn with the side it lies on.
TEST_F(PrintFiles, DialDataLinesNameTheScaleAndTheWantedBandAsDrawn)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* line;
        bool band;
        std::size_t edges;
        // Left null, no scale line is looked for.
        const char* scale = nullptr;
    } cases[] = {
        {"start", {}, "gewünscht 13.95 – 14.40 MHz (rot)", true, 2, "Skala 13.949 – 14.399 MHz"},
        // Cr rounded to 0.8 pF gives 14.003-14.008 MHz: all of it is wanted.
        {"inside the band", {"--fmin", "14", "--fmax", "14.01"},
         "gewünscht 14.00 – 14.01 MHz (rot); 14.00 MHz liegt unter dem Anfang der Skala; 14.01 MHz liegt über dem "
         "Ende der Skala",
         true, 0, "Skala 14.00264 – 14.00794 MHz"},
        // 89 Hz on 180°, marks every Hz: the ends to the Hz, not "3.562 – 3.562".
        {"narrow", {"--cvmin", "1999.9", "--cvmax", "2000", "--cr-r", "999999.9", "--cp-r", "0.1"},
         "gewünscht 13.95 – 14.40 MHz; 13.95 und 14.40 MHz liegen über dem Ende der Skala", false, 0,
         "Skala 3.562281 – 3.562369 MHz"},
        // 1592-2199 MHz: the law carried past the stop would put 14 MHz at
        // "180.2°", through a negative capacitance.
        {"far below",
         {"--cvmin", "0.1", "--cvmax", "2000", "--L", "0.01", "--cr-p", "1", "--cp-p", "1", "--cr-r", "999999.9",
          "--cp-r", "0.1", "--variante", "2"},
         "gewünscht 13.95 – 14.40 MHz; 13.95 und 14.40 MHz liegen unter dem Anfang der Skala", false, 0},
        // 0.036-3.559 MHz, crowded at the end: 14 MHz would be "180.02°".
        {"far above",
         {"--cvmin", "0.1", "--cvmax", "2000", "--L", "10000", "--cr-r", "999999.9", "--cp-r", "0.1", "--cr-p", "1",
          "--cp-p", "1", "--durchmesser", "46"},
         "gewünscht 13.95 – 14.40 MHz; 13.95 und 14.40 MHz liegen über dem Ende der Skala", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/skala.svg";
        const Outcome r = run(std::vector<std::string>{"--skala", path} + c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        bool band = false, line = false, scale = false;
        std::size_t edges = 0;
        for (const Element& e : parse_svg(slurp(path))) {
            band = band || (e.name == "path" && e.is("band"));
            // Counts the band-edge lines drawn; an edge outside the scale is named in the data
            // line instead.
            edges += e.name == "line" && e.is("bandrand");
            if (e.name == "text" && e.is("daten") && e.text.starts_with("gewünscht")) {
                EXPECT_EQ(e.text, c.line);
                line = true;
            }
            if (c.scale && e.name == "text" && e.is("daten") && e.text.starts_with("Skala ")) {
                // Only the part before the first comma is compared, the scale's ends.
                EXPECT_EQ(e.text.substr(0, e.text.find(',')), c.scale);
                scale = true;
            }
        }
        EXPECT_TRUE(line);
        // Fails when an expected scale line was never found.
        EXPECT_EQ(scale, c.scale != nullptr);
        EXPECT_EQ(band, c.band);
        EXPECT_EQ(edges, c.edges);
    }
}

TEST_F(PrintFiles, DialRefusals)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--skala", "s.svg", "--fmin", "7"}, 2, "keine Skala: die Abstimmkurve der 1. Variante ist leer"},
        {{"--skala", "s.svg", "--cr-r", "0"}, 2, "keine Skala: 1. Variante: die Abstimmung überstreicht keinen Frequenzbereich"},
        {{"--skala", "s.svg", "--cr-p", "0", "--variante", "2"}, 2, "keine Skala: 2. Variante: die Frequenz ist unendlich"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a == "s.svg" || a == "s.png") a = dir + "/" + a;
        const Outcome r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refused run must leave no file behind.
        EXPECT_NE(access((dir + "/s.svg").c_str(), F_OK), 0);
    }
    // Variant 1 does not depend on variant 2.
    EXPECT_EQ(run({"--skala", dir + "/s.svg", "--cr-p", "0"}).status, 0);

    // A chart without either curve would be empty axes from 0 to 1; with one
    // curve it is drawn.
    const Outcome empty = run({"--kurve", dir + "/k.png", "--fmin", "7"});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "velkor-calc: keine Kurve: beide Abstimmkurven sind leer (in jeder Variante ist ein "
                         "gewählter Wert 0, die Nachrechnung lief nicht)\n");
    EXPECT_NE(access((dir + "/k.png").c_str(), F_OK), 0);
    EXPECT_EQ(run({"--kurve", dir + "/k.png", "--cr-p", "0"}).status, 0);
}

// ---------------------------------------------------------------- chart

std::pair<int, int> png_size(const std::string& png)
{
    // The signature, then IHDR: width and height, big-endian, at 16 and 20.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Reads four bytes as a big-endian number, most significant byte first.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // 16 = 8 signature bytes + 4 length bytes + the 4 letters IHDR; width comes first, height
    // follows at 20.
    return {be32(16), be32(20)};
}

TEST_F(PrintFiles, ChartInEachFormatAtItsSize)
{
    const struct {
        const char* file;
        std::vector<std::string> size;
        int width, height;
    } cases[] = {
        {"kurve.png", {}, 336, 308},
        {"kurve.png", {"--groesse", "640x480"}, 640, 480},
        {"kurve.svg", {}, 336, 308},
        {"kurve.svg", {"--size", "1200X900"}, 1200, 900},
        {"kurve.pdf", {}, 336, 308},
        {"kurve.pdf", {"--groesse", "100x4000"}, 100, 4000},
    };
    for (const auto& c : cases) {
        // c.size[1] is the size value that follows the option's name.
        SCOPED_TRACE(std::string(c.file) + " " + (c.size.empty() ? "" : c.size[1]));
        const std::string path = dir + "/" + c.file;
        const Outcome r = run(std::vector<std::string>{"--kurve", path} + c.size);
        ASSERT_EQ(r.status, 0) << r.err;
        // Writing the chart must not change the report on stdout.
        EXPECT_EQ(r.out, run({}).out);  // the chart changes nothing else
        const std::string bytes = slurp(path);
        const std::string ending = path.substr(path.size() - 3);
        if (ending == "png") {
            EXPECT_EQ(png_size(bytes), std::make_pair(c.width, c.height));
        } else if (ending == "svg") {
            EXPECT_NE(bytes.find("width=\"" + std::to_string(c.width) + "px\" height=\"" + std::to_string(c.height) +
                                 "px\""),
                      std::string::npos)
                << bytes.substr(0, 300);
        } else {
            // A pixel is 1/96 inch: 0.75 pt.
            const auto [pw, ph] = media_box(bytes);
            // At 0.75 pt per pixel the default 336 × 308 page is 252 × 231 pt.
            EXPECT_NEAR(pw, 0.75 * c.width, 1e-3);
            EXPECT_NEAR(ph, 0.75 * c.height, 1e-3);
        }
    }
    // 100x4000 is accepted and 99 or 4001 refused, so each side lies between 100 and 4000. Other
    // separators, a missing side, a sign and a third number are refused as well.
    for (const char* bad : {"99x308", "336x4001", "336*308", "x308", "336x", "abc", "-336x308", "336x308x1"}) {
        const Outcome r = run({"--kurve", dir + "/k.png", "--groesse", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--groesse: \""), std::string::npos) << r.err;
    }
    // Only png, svg and pdf endings are accepted, and --groesse without --kurve is refused.
    EXPECT_EQ(run({"--kurve", dir + "/k.jpg"}).status, 2);
    EXPECT_EQ(run({"--groesse", "640x480"}).status, 2);
    EXPECT_NE(access((dir + "/k.png").c_str(), F_OK), 0);
}

// The PNG is the window's chart: the same painter on the same curves gives
// the same pixels.
TEST_F(PrintFiles, ChartIsTheWindowsPainting)
{
    const std::string path = dir + "/kurve.png";
    ASSERT_EQ(run(kMediumWave + std::vector<std::string>{"--kurve", path, "--groesse", "500x400"}).status, 0);
    // Hands the PNG's bytes to cairo's stream reader one chunk at a time.
    struct Reader {
        std::string bytes;
        std::size_t at = 0;
    } reader{slurp(path)};
    cairo_surface_t* file = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            // Asking for more bytes than remain is a read error, so a truncated file fails the
            // status check.
            if (r->at + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
            std::copy_n(r->bytes.data() + r->at, length, data);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    ASSERT_EQ(cairo_surface_status(file), CAIRO_STATUS_SUCCESS);

    // The same medium-wave inputs as the run above, computed in this process.
    velkor::VelkorFormModel model;
    velkor::cli::DesignInputs in;
    in.fmin = 0.53;
    in.fmax = 1.6;
    in.L = 200;
    in.cvmin = 12;
    in.cvmax = 500;
    velkor::cli::run_design(model, in);
    ASSERT_GT(model.f_Cp_ChartLineSeries.Count(), 99u);
    cairo_surface_t* here = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 500, 400);
    cairo_t* cr = cairo_create(here);
    // Both curves at the file's size, painted by the same function the file came from.
    velkor::paint_chart(cr, 500, 400, model.f_Cs_ChartLineSeries, model.f_Cp_ChartLineSeries, std::nullopt);
    cairo_destroy(cr);
    cairo_surface_flush(here);

    int differ = 0, curve = 0;
    for (int y = 0; y < 400; ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(file) +
                                                                y * cairo_image_surface_get_stride(file));
        const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(here) +
                                                                y * cairo_image_surface_get_stride(here));
        for (int x = 0; x < 500; ++x) {
            // Only the low 24 bits, the colour, are compared; the top byte is alpha in the PNG's
            // surface and unused in RGB24.
            differ += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
            curve += (a[x] & 0xFFFFFF) == 0x00A800;  // variant 2's green
        }
    }
    EXPECT_EQ(differ, 0);
    // Enough green pixels show that a curve was actually drawn, so two blank pictures cannot match
    // by accident.
    EXPECT_GT(curve, 300);
    cairo_surface_destroy(here);
    cairo_surface_destroy(file);
}

}  // namespace
