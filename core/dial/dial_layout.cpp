// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dial/dial_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <unordered_map>

namespace velkor::dial {
namespace {

using ld = long double;

constexpr double kDeg = std::numbers::pi / 180.0;

// Rings and lengths in label digit heights, from the cut arc inwards.
constexpr double kLabelTop = 0.6;      // cut arc to the labels' digit tops
constexpr double kLabelBase = 1.6;     // cut arc to the labels' baseline
constexpr double kBase = 4.0;          // cut arc to the base arc
constexpr double kMajor = 1.8, kMid = 1.2, kMinor = 0.7;
constexpr double kBand = 0.45;         // base arc to the wanted band's arc
constexpr double kEdgeInner = 1.2;     // base arc to the inner end of the edge ticks and end stops
constexpr double kEdgeLabelBase = 6.5;  // cut arc to the edge labels' baseline
constexpr double kFree = 7.0;          // cut arc to the knob's room
constexpr double kLabelGap = 0.8;      // between neighbouring labels
constexpr double kLineClearance = 0.4;  // labels above the diameter line
constexpr double kMarkSpacing = 0.5;   // least distance of marks, at least 1 mm
constexpr double kEdgeTolerance = 2;  // degrees a wanted edge may lie beyond a stop

// The labels' digit height for a diameter: in proportion up to a limit.
double text_height(double diameter) { return std::clamp(diameter / 40, kMinTextHeightMm, 4.0); }

ld pow10(int k)
{
    ld p = 1;
    for (int i = 0; i < k; ++i) p *= 10;  // exact up to 10^27
    return p;
}

std::int64_t ipow10(int k)
{
    std::int64_t p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

// n x 10^e with `decimals` places (decimals >= -e, or the digits that are
// cut are zeros).
std::string decimal_text(std::int64_t n, int e, int decimals)
{
    std::string digits = std::to_string(n);
    if (e >= 0) {
        digits.append(static_cast<std::size_t>(e), '0');
        return decimals > 0 ? digits + '.' + std::string(static_cast<std::size_t>(decimals), '0') : digits;
    }
    const auto frac = static_cast<std::size_t>(-e);
    if (digits.size() <= frac) digits.insert(0, frac + 1 - digits.size(), '0');
    const std::string whole = digits.substr(0, digits.size() - frac);
    std::string part = digits.substr(digits.size() - frac);
    part.resize(static_cast<std::size_t>(std::max(decimals, 0)), '0');
    return decimals > 0 ? whole + '.' + part : whole;
}

// The fewest decimals that spell n x 10^e exactly.
int needed_decimals(std::int64_t n, int e)
{
    int d = std::max(0, -e);
    while (d > 0 && n % 10 == 0) {
        n /= 10;
        --d;
    }
    return d;
}

// The coarsest step of the 1-2-5 ladder that divides n, as a rank: 3k for
// 10^k, 3k+1 for 2 x 10^k, 3k+2 for 5 x 10^k.
int roundness(std::int64_t n)
{
    if (n == 0) return std::numeric_limits<int>::max();
    int k = 0;
    while (n % 10 == 0) {
        n /= 10;
        ++k;
    }
    return 3 * k + (n % 5 == 0 ? 2 : n % 2 == 0 ? 1 : 0);
}

bool boxes_apart(const std::vector<Point>& a, const std::vector<Point>& b)
{
    // Separating axes: the edge normals of both rectangles.
    for (const auto* poly : {&a, &b}) {
        for (std::size_t i = 0; i < 2; ++i) {
            const Point& p = (*poly)[i];
            const Point& q = (*poly)[i + 1];
            const double nx = -(q.y - p.y), ny = q.x - p.x;
            double amin = std::numeric_limits<double>::max(), amax = -amin, bmin = amin, bmax = -amin;
            for (const Point& c : a) {
                const double v = c.x * nx + c.y * ny;
                amin = std::min(amin, v);
                amax = std::max(amax, v);
            }
            for (const Point& c : b) {
                const double v = c.x * nx + c.y * ny;
                bmin = std::min(bmin, v);
                bmax = std::max(bmax, v);
            }
            if (amax < bmin || bmax < amin) return true;
        }
    }
    return false;
}

// The grid unit is 10^-6 of the span's decade; the coarsest decade, which
// holds the whole band, is 10^7 units.
constexpr std::int64_t kRoot = 10'000'000;

// One decade of the grid, [a, a + size] in grid units, cut into `parts`.
struct Node {
    std::int64_t a = 0, size = 0;
    int parts = 1;
    int first_child = -1;  // ten children when cut into ten and refined
};

// One dial's planning; the members are its working state.
struct Planner {
    Planner(const DialRequest& rq, const TextMetrics& metrics, DialLayout& out, double h)
        : m_law(rq.law), m_metrics(metrics), m_out(out), m_h(h)
    {
    }

    void plan();

    ld value(std::int64_t n) const { return m_e < 0 ? static_cast<ld>(n) / m_scale : static_cast<ld>(n) * m_scale; }
    double angle(std::int64_t n);
    bool kept(std::int64_t n);
    bool fits(const Node& node, int parts);
    void refine(int index, int depth);

    double width(const std::string& text);
    ArcText label_at(std::int64_t n, int decimals);
    bool label_valid(const ArcText& t);
    void label_candidates(int index, int decimals, std::vector<std::pair<std::int64_t, std::int64_t>>& out);
    std::vector<std::int64_t> place_labels(int decimals, std::vector<ArcText>& boxes,
                                           std::map<std::int64_t, std::int64_t>& step_of);
    void place_edges(const DialRequest& rq);
    void place_unit();

    const TuningLaw& m_law;
    const TextMetrics& m_metrics;
    DialLayout& m_out;
    double m_h;
    int m_e = 0;       // one grid unit is 10^e MHz
    ld m_scale = 1;    // 10^|e|
    std::int64_t m_lo = 0, m_hi = 0;  // the band in grid units
    double m_clear_deg = 0;           // marks keep this far from the end stops
    std::unordered_map<std::int64_t, double> m_angles;
    std::map<std::string, double> m_widths;
    std::vector<Node> m_nodes;
    std::set<std::int64_t> m_marks;  // grid positions
    std::map<std::int64_t, bool> m_mid;
};

double Planner::angle(std::int64_t n)
{
    const auto it = m_angles.find(n);
    if (it != m_angles.end()) return it->second;
    const double a = static_cast<double>(m_law.angle_deg(value(n)));
    m_angles.emplace(n, a);
    return a;
}

bool Planner::kept(std::int64_t n)
{
    if (n < m_lo || n > m_hi) return false;
    const double a = angle(n);
    return a >= m_clear_deg && a <= 180 - m_clear_deg;
}

// The marks of `node` cut into `parts`, with its ends, keep their distance.
bool Planner::fits(const Node& node, int parts)
{
    const std::int64_t step = node.size / parts;
    const double r = m_out.r_base;
    bool have = false;
    double prev = 0;
    for (int i = 0; i <= parts; ++i) {
        const std::int64_t n = node.a + i * step;
        if (!kept(n)) continue;
        const double a = angle(n);
        if (have && 2 * r * std::sin((a - prev) * kDeg / 2) < m_out.min_spacing) return false;
        prev = a;
        have = true;
    }
    return true;
}

void Planner::refine(int index, int depth)
{
    const Node node = m_nodes[static_cast<std::size_t>(index)];
    if (node.a > m_hi || node.a + node.size < m_lo || node.size < 10 || depth > 24) return;
    for (int parts : {10, 5, 2}) {
        if (!fits(node, parts)) continue;
        const std::int64_t step = node.size / parts;
        for (int i = 1; i < parts; ++i) {
            const std::int64_t n = node.a + i * step;
            if (!kept(n)) continue;
            m_marks.insert(n);
            if (parts == 10 && i == 5) m_mid[n] = true;
        }
        m_nodes[static_cast<std::size_t>(index)].parts = parts;
        if (parts == 10 && step >= 10) {
            const int first = static_cast<int>(m_nodes.size());
            m_nodes[static_cast<std::size_t>(index)].first_child = first;
            for (int i = 0; i < 10; ++i) m_nodes.push_back(Node{node.a + i * step, step, 1, -1});
            for (int i = 0; i < 10; ++i) refine(first + i, depth + 1);
        }
        return;
    }
}

double Planner::width(const std::string& text)
{
    const auto it = m_widths.find(text);
    if (it != m_widths.end()) return it->second;
    double w = m_metrics.width ? m_metrics.width(text) * m_out.font_size : 0;
    if (!std::isfinite(w) || w < 0) w = 0.7 * m_out.font_size * static_cast<double>(text.size());
    m_widths.emplace(text, w);
    return w;
}

ArcText Planner::label_at(std::int64_t n, int decimals)
{
    ArcText t;
    t.text = decimal_text(n, m_e, decimals);
    t.angle = angle(n);
    t.radius = m_out.r_label;
    t.anchor = Anchor::Middle;
    t.width = width(t.text);
    return t;
}

// Above the diameter line and inside the cut arc.
bool Planner::label_valid(const ArcText& t)
{
    for (const Point& p : text_box(t, m_h)) {
        if (p.y < kLineClearance * m_h) return false;
        if (std::hypot(p.x, p.y) > m_out.r_cut - 0.2 * m_h) return false;
    }
    return true;
}

// Label positions for one decade, (grid position, step), as its marks
// allow and its labels have room; a decade labelled in ten is refined.
void Planner::label_candidates(int index, int decimals, std::vector<std::pair<std::int64_t, std::int64_t>>& out)
{
    const Node node = m_nodes[static_cast<std::size_t>(index)];
    const std::int64_t smallest = decimals + m_e >= 0 ? 1 : ipow10(-(decimals + m_e));  // 10^-decimals MHz
    for (int parts : {10, 5, 2}) {
        if (node.parts % parts != 0) continue;
        const std::int64_t step = node.size / parts;
        if (step % smallest != 0) continue;
        std::vector<ArcText> boxes;
        std::vector<std::int64_t> at;
        for (int i = 0; i <= parts; ++i) {
            const std::int64_t n = node.a + i * step;
            if (!kept(n)) continue;
            ArcText t = label_at(n, decimals);
            if (!label_valid(t)) continue;
            boxes.push_back(std::move(t));
            at.push_back(n);
        }
        bool apart = true;
        for (std::size_t i = 1; i < boxes.size() && apart; ++i)
            apart = boxes_apart(text_box(boxes[i - 1], m_h, kLabelGap * m_h / 2), text_box(boxes[i], m_h, kLabelGap * m_h / 2));
        if (!apart) continue;
        for (std::int64_t n : at)
            if (n != node.a && n != node.a + node.size) out.emplace_back(n, step);
        if (parts == 10 && node.first_child >= 0)
            for (int i = 0; i < 10; ++i) label_candidates(node.first_child + i, decimals, out);
        return;
    }
}

// The labels one choice of decimals gives: the candidates, roundest first,
// each taken where it touches none taken before.
std::vector<std::int64_t> Planner::place_labels(int decimals, std::vector<ArcText>& boxes,
                                                std::map<std::int64_t, std::int64_t>& step_of)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> candidates;
    const std::int64_t smallest = decimals + m_e >= 0 ? 1 : ipow10(-(decimals + m_e));
    // The roots' ends first: the coarsest grid.
    for (std::size_t i = 0; i < m_nodes.size() && m_nodes[i].size == m_nodes.front().size; ++i) {
        for (std::int64_t n : {m_nodes[i].a, m_nodes[i].a + m_nodes[i].size})
            if (n % smallest == 0 && kept(n) && label_valid(label_at(n, decimals))) candidates.emplace_back(n, m_nodes[i].size);
        label_candidates(static_cast<int>(i), decimals, candidates);
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& x, const auto& y) {
        const int rx = roundness(x.first), ry = roundness(y.first);
        return rx != ry ? rx > ry : x.first < y.first;
    });
    std::vector<std::int64_t> taken;
    std::vector<std::vector<Point>> grown;
    for (const auto& [n, step] : candidates) {
        if (step_of.count(n)) continue;
        ArcText t = label_at(n, decimals);
        std::vector<Point> box = text_box(t, m_h, kLabelGap * m_h / 2);
        bool apart = true;
        for (const auto& other : grown)
            if (!boxes_apart(box, other)) {
                apart = false;
                break;
            }
        step_of[n] = step;
        if (!apart) continue;
        grown.push_back(std::move(box));
        boxes.push_back(std::move(t));
        taken.push_back(n);
    }
    return taken;
}

void Planner::place_edges(const DialRequest& rq)
{
    const std::optional<WantedEdge>* wanted[] = {&rq.wanted_low, &rq.wanted_high};
    std::vector<Point> first_box;
    for (int k = 0; k < 2; ++k) {
        if (!*wanted[k]) continue;
        m_out.has_edge[k] = true;
        BandEdge& e = m_out.edges[k];
        e.wanted = **wanted[k];
        // An edge a hair beyond a stop, as the rounding of Cr and Cp to
        // 0.1 pF leaves it, is still drawn where it lies.
        const double a = static_cast<double>(m_law.angle_deg(e.wanted.mhz));
        e.on_scale = a >= -kEdgeTolerance && a <= 180 + kEdgeTolerance;
        if (!e.on_scale) continue;
        e.angle = a;
        ArcText t;
        t.text = e.wanted.text;
        t.radius = m_out.r_edge_label;
        t.width = width(t.text);
        t.angle = e.angle;
        t.anchor = Anchor::Middle;
        auto clear = [&](const ArcText& x) {
            for (const Point& p : text_box(x, m_h))
                if (p.y < kLineClearance * m_h) return false;
            return true;
        };
        if (!clear(t)) {
            // Beside the tick, away from the end it is near.
            // A hundredth of a degree more than needed, against rounding.
            const double least = std::asin(std::min(1.0, kLineClearance * m_h / t.radius)) / kDeg + 0.01;
            if (e.angle < 90) {
                t.anchor = Anchor::Start;
                t.angle = std::max(e.angle, least);
            } else {
                t.anchor = Anchor::End;
                t.angle = std::min(e.angle, 180 - least);
            }
        }
        if (!clear(t)) continue;
        const std::vector<Point> box = text_box(t, m_h, kLabelGap * m_h / 2);
        if (k == 1 && !first_box.empty() && !boxes_apart(box, first_box)) {
            // Too close to the low edge's label: both turn away from each other.
            ArcText& low = *m_out.edges[0].label;
            ArcText low2 = low, high2 = t;
            low2.anchor = Anchor::End;
            low2.angle = m_out.edges[0].angle;
            high2.anchor = Anchor::Start;
            high2.angle = e.angle;
            if (clear(low2) && clear(high2) &&
                boxes_apart(text_box(low2, m_h, kLabelGap * m_h / 2), text_box(high2, m_h, kLabelGap * m_h / 2))) {
                low = low2;
                e.label = high2;
            }
            continue;
        }
        first_box = box;
        e.label = t;
    }
}

void Planner::place_unit()
{
    FlatText u;
    u.text = "MHz";
    u.width = width(u.text);
    u.x = m_out.r_cut - kLabelTop * m_h - u.width;
    u.y = -(kLabelTop + 1) * m_h;
    // Its nearest corner to the shaft must lie outside the knob.
    const double top = -kLabelTop * m_h;
    if (u.x > 0 && std::hypot(u.x, top) >= m_out.r_free && -u.y + 0.4 * m_h <= m_out.strip) m_out.unit = u;
}

void Planner::plan()
{
    const ld lo = m_out.low_mhz, hi = m_out.high_mhz;
    const ld span = hi - lo;
    m_e = static_cast<int>(std::floor(std::log10(span))) - 6;
    m_scale = pow10(std::abs(m_e));
    m_lo = static_cast<std::int64_t>(std::ceil(m_e < 0 ? lo * m_scale : lo / m_scale));
    m_hi = static_cast<std::int64_t>(std::floor(m_e < 0 ? hi * m_scale : hi / m_scale));
    while (value(m_lo) < lo) ++m_lo;
    while (m_lo > 0 && value(m_lo - 1) >= lo) --m_lo;
    while (value(m_hi) > hi) --m_hi;
    while (value(m_hi + 1) <= hi) ++m_hi;
    m_clear_deg = 2 * std::asin(m_out.min_spacing / (2 * m_out.r_base)) / kDeg;

    // Decades of 10^7 units hold the whole band: one or two of them.
    const std::int64_t root = kRoot;
    for (std::int64_t a = (m_lo / root) * root; a <= m_hi && m_nodes.size() < 2; a += root)
        m_nodes.push_back(Node{a, root, 1, -1});
    const std::size_t roots = m_nodes.size();
    for (std::size_t i = 0; i < roots; ++i)
        for (std::int64_t n : {m_nodes[i].a, m_nodes[i].a + root})
            if (kept(n)) m_marks.insert(n);
    for (std::size_t i = 0; i < roots; ++i) refine(static_cast<int>(i), 0);

    // Decimals: from those of the coarsest grid on, the choice with the most
    // labels, the fewer decimals on a tie.
    const int base_decimals = std::max(0, -(m_e + 7));
    std::vector<std::int64_t> best;
    std::vector<ArcText> best_boxes;
    std::map<std::int64_t, std::int64_t> best_steps, candidates_of_best;
    for (int d = base_decimals; d <= base_decimals + 3; ++d) {
        std::vector<ArcText> boxes;
        std::map<std::int64_t, std::int64_t> steps;
        std::vector<std::int64_t> taken = place_labels(d, boxes, steps);
        if (taken.size() > best.size()) {
            best = std::move(taken);
            best_boxes = std::move(boxes);
            candidates_of_best = std::move(steps);
        }
    }

    std::map<std::int64_t, const ArcText*> label_of;
    for (std::size_t i = 0; i < best.size(); ++i) label_of[best[i]] = &best_boxes[i];
    // Steps as the reader sees them: the distances of neighbouring marks
    // and of neighbouring labels.
    std::int64_t fine = 0, coarse = 0, label_fine = 0, label_coarse = 0;
    std::int64_t prev = -1, prev_label = -1;
    for (const std::int64_t n : m_marks) {
        Mark m;
        m.value = decimal_text(n, m_e, needed_decimals(n, m_e));
        m.mhz = value(n);
        m.angle = angle(n);
        const auto l = label_of.find(n);
        if (l != label_of.end()) {
            m.kind = MarkKind::Major;
            m.label = l->second->text;
            m_out.labels.push_back(*l->second);
            if (prev_label >= 0) {
                label_fine = label_fine ? std::min(label_fine, n - prev_label) : n - prev_label;
                label_coarse = std::max(label_coarse, n - prev_label);
            }
            prev_label = n;
        } else {
            // A label's place without its label, or the middle of ten.
            m.kind = candidates_of_best.count(n) || m_mid.count(n) ? MarkKind::Mid : MarkKind::Minor;
        }
        if (prev >= 0) {
            fine = fine ? std::min(fine, n - prev) : n - prev;
            coarse = std::max(coarse, n - prev);
        }
        prev = n;
        m_out.marks.push_back(std::move(m));
    }
    auto step_text = [&](std::int64_t s) { return s ? decimal_text(s, m_e, needed_decimals(s, m_e)) : std::string(); };
    m_out.finest_step = step_text(fine);
    m_out.coarsest_step = step_text(coarse);
    m_out.finest_label_step = step_text(label_fine);
    m_out.coarsest_label_step = step_text(label_coarse);
}

}  // namespace

double min_diameter_mm(double shaft_mm)
{
    return std::ceil(2 * (kFree * kMinTextHeightMm + shaft_mm / 2 + kKnobMarginMm));
}

Point polar(double angle_deg, double radius)
{
    const double a = angle_deg * kDeg;
    return Point{-radius * std::cos(a), radius * std::sin(a)};
}

std::vector<Point> text_box(const ArcText& t, double digit_height, double grow)
{
    const double a = t.angle * kDeg;
    const Point out{-std::cos(a), std::sin(a)};   // the digits' up
    const Point along{std::sin(a), std::cos(a)};  // reading direction, clockwise
    const Point base = polar(t.angle, t.radius);
    const double start = t.anchor == Anchor::Start ? 0 : t.anchor == Anchor::Middle ? -t.width / 2 : -t.width;
    const double s0 = start - grow, s1 = start + t.width + grow;
    const double u0 = -grow, u1 = digit_height + grow;
    auto at = [&](double s, double u) { return Point{base.x + s * along.x + u * out.x, base.y + s * along.y + u * out.y}; };
    return {at(s0, u0), at(s1, u0), at(s1, u1), at(s0, u1)};
}

DialLayout layout_dial(const DialRequest& rq, const TextMetrics& metrics)
{
    if (!(rq.shaft_mm >= kMinShaftMm && rq.shaft_mm <= kMaxShaftMm))
        throw std::invalid_argument("shaft diameter out of range");
    if (!(rq.diameter_mm >= min_diameter_mm(rq.shaft_mm) && rq.diameter_mm <= kMaxDiameterMm))
        throw std::invalid_argument("dial diameter out of range");
    if (const auto why = why_no_dial(rq.law)) throw DialRefused(*why);

    DialLayout out;
    out.diameter = rq.diameter_mm;
    out.shaft = rq.shaft_mm;
    const double h = text_height(rq.diameter_mm);
    out.text_height = h;
    const double digit = metrics.digit_height > 0.3 && metrics.digit_height < 1.5 ? metrics.digit_height : 0.73;
    out.font_size = h / digit;
    out.r_cut = rq.diameter_mm / 2;
    out.r_label = out.r_cut - kLabelBase * h;
    out.r_base = out.r_cut - kBase * h;
    out.major_length = kMajor * h;
    out.mid_length = kMid * h;
    out.minor_length = kMinor * h;
    out.r_band = out.r_base - kBand * h;
    out.r_edge_inner = out.r_base - kEdgeInner * h;
    out.r_edge_label = out.r_cut - kEdgeLabelBase * h;
    out.r_free = out.r_cut - kFree * h;
    out.strip = std::max(2.4 * h, rq.shaft_mm / 2 + 1.5 * h);
    out.min_spacing = std::max(1.0, kMarkSpacing * h);
    out.low_mhz = rq.law.low_MHz();
    out.high_mhz = rq.law.high_MHz();
    // A grid of int64 units 10^-6 of the span fine must reach the top.
    if (out.high_mhz / (out.high_mhz - out.low_mhz) > 1e10L)
        throw DialRefused("der Frequenzbereich ist zu schmal für eine Skala");

    Planner p(rq, metrics, out, h);
    p.plan();
    p.place_edges(rq);
    p.place_unit();
    return out;
}

}  // namespace velkor::dial
