// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dial/dial_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <span>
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
constexpr double kTickClearance = 0.25;  // texts from the axis of a tick or the red arc: half its pen and a gap

// The labels' digit height for a diameter: in proportion up to a limit.
double text_height(double diameter) { return std::clamp(diameter / 40, kMinTextHeightMm, 4.0); }

ld pow10(int k)
{
    ld p = 1;
    for (int i = 0; i < k; ++i) p *= 10;  // exact up to 10^27, and k is below 5000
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

// A stroke from p to q as a box, `half` to each side of its axis.
std::vector<Point> stroke_box(Point p, Point q, double half)
{
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    const double nx = -(q.y - p.y) / len * half, ny = (q.x - p.x) / len * half;
    return {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}};
}

// The grid unit is 10^-6 of the span's decade; the coarsest decade, which
// holds the whole band, is 10^7 units.
constexpr std::int64_t kRoot = 10'000'000;

// An interval of the grid, [a, a + size] in grid units, between two
// neighbours of one step of the 1-2-5 ladder: a decade (size 10^k) is cut
// into 10, 5 or 2 parts, a five (5 x 10^k) into 5, a two (2 x 10^k) into 2;
// every part is again such an interval, down to decades.
enum class Span { Decade, Five, Two };

struct Node {
    std::int64_t a = 0, size = 0;
    Span span = Span::Decade;
};

std::span<const int> cuts(Span s)
{
    static constexpr int decade[] = {10, 5, 2}, five[] = {5}, two[] = {2};
    if (s == Span::Decade) return decade;
    return s == Span::Five ? std::span<const int>(five) : std::span<const int>(two);
}

// The kind of interval one part of a cut is.
Span part_of(Span s, int parts)
{
    if (s != Span::Decade || parts == 10) return Span::Decade;
    return parts == 5 ? Span::Two : Span::Five;
}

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
    void find_kept_range();
    bool fits(const Node& node, int parts);
    void refine(const Node& node, int depth);

    double width(const std::string& text);
    ArcText label_at(std::int64_t n, int decimals);
    bool label_valid(const ArcText& t);
    bool has_marks_inside(const Node& node) const;
    void label_candidates(const Node& node, int decimals, int depth,
                          std::vector<std::pair<std::int64_t, std::int64_t>>& out);
    std::vector<std::int64_t> place_labels(int decimals, std::vector<ArcText>& boxes,
                                           std::map<std::int64_t, std::int64_t>& step_of);
    std::vector<std::vector<Point>> tick_boxes() const;
    bool edge_label_clear(const ArcText& t, const std::vector<std::vector<Point>>& ticks) const;
    std::vector<ArcText> edge_label_places(const BandEdge& e);
    void place_edges(const DialRequest& rq);
    void place_unit();

    const TuningLaw& m_law;
    const TextMetrics& m_metrics;
    DialLayout& m_out;
    double m_h;
    int m_e = 0;       // one grid unit is 10^e MHz
    ld m_scale = 1;    // 10^|e|
    std::int64_t m_lo = 0, m_hi = 0;  // the band in grid units
    std::int64_t m_first = 0, m_last = -1;  // the marks' range within it, clear of the stops
    double m_clear_deg = 0;           // marks keep this far from the end stops
    std::unordered_map<std::int64_t, double> m_angles;
    std::map<std::string, double> m_widths;
    std::vector<Node> m_roots;
    std::set<std::int64_t> m_marks;  // grid positions
    std::set<std::int64_t> m_mid;
};

double Planner::angle(std::int64_t n)
{
    const auto it = m_angles.find(n);
    if (it != m_angles.end()) return it->second;
    const double a = static_cast<double>(m_law.angle_deg(value(n)));
    m_angles.emplace(n, a);
    return a;
}

bool Planner::kept(std::int64_t n) { return n >= m_first && n <= m_last; }

// The grid positions far enough from the stops: the angle rises with n,
// so both ends are found by bisection.
void Planner::find_kept_range()
{
    std::int64_t lo = m_lo, hi = m_hi + 1;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (angle(mid) >= m_clear_deg) hi = mid;
        else lo = mid + 1;
    }
    m_first = lo;
    lo = m_lo - 1;
    hi = m_hi;
    while (lo < hi) {
        const std::int64_t mid = hi - (hi - lo) / 2;
        if (angle(mid) <= 180 - m_clear_deg) lo = mid;
        else hi = mid - 1;
    }
    m_last = lo;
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

void Planner::refine(const Node& node, int depth)
{
    // Only where marks may go: elsewhere every cut would fit, for ever.
    if (node.a > m_last || node.a + node.size < m_first || depth > 32) return;
    for (int parts : cuts(node.span)) {
        if (node.size % parts != 0 || !fits(node, parts)) continue;
        const std::int64_t step = node.size / parts;
        for (int i = 1; i < parts; ++i) {
            const std::int64_t n = node.a + i * step;
            if (!kept(n)) continue;
            m_marks.insert(n);
            // The middle of a decade, cut in ten or in two, stands out.
            if (node.span == Span::Decade && 2 * i == parts) m_mid.insert(n);
        }
        for (int i = 0; i < parts; ++i) refine(Node{node.a + i * step, step, part_of(node.span, parts)}, depth + 1);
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

bool Planner::has_marks_inside(const Node& node) const
{
    const auto it = m_marks.upper_bound(node.a);
    return it != m_marks.end() && *it < node.a + node.size;
}

// Label positions (grid position, step) for one interval: the finest cut
// whose labels, on marks, have room beside each other and the interval's
// ends; then the same for each part.
void Planner::label_candidates(const Node& node, int decimals, int depth,
                               std::vector<std::pair<std::int64_t, std::int64_t>>& out)
{
    if (depth > 32 || !has_marks_inside(node)) return;
    const std::int64_t smallest = decimals + m_e >= 0 ? 1 : ipow10(-(decimals + m_e));  // 10^-decimals MHz
    for (int parts : cuts(node.span)) {
        if (node.size % parts != 0) continue;
        const std::int64_t step = node.size / parts;
        if (step % smallest != 0) continue;
        std::vector<ArcText> boxes;
        std::vector<std::int64_t> at;
        for (int i = 0; i <= parts; ++i) {
            const std::int64_t n = node.a + i * step;
            if (!m_marks.count(n)) continue;
            ArcText t = label_at(n, decimals);
            if (!label_valid(t)) continue;
            boxes.push_back(std::move(t));
            at.push_back(n);
        }
        bool apart = true;
        const double grow = kLabelGap * m_h / 2;
        for (std::size_t i = 1; i < boxes.size() && apart; ++i)
            apart = boxes_apart(text_box(boxes[i - 1], m_h, grow), text_box(boxes[i], m_h, grow));
        if (!apart) continue;
        for (std::int64_t n : at)
            if (n != node.a && n != node.a + node.size) out.emplace_back(n, step);
        for (int i = 0; i < parts; ++i)
            label_candidates(Node{node.a + i * step, step, part_of(node.span, parts)}, decimals, depth + 1, out);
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
    for (const Node& root : m_roots) {
        for (std::int64_t n : {root.a, root.a + root.size})
            if (n % smallest == 0 && m_marks.count(n) && label_valid(label_at(n, decimals)))
                candidates.emplace_back(n, root.size);
        label_candidates(root, decimals, 0, candidates);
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

std::vector<std::vector<Point>> Planner::tick_boxes() const
{
    std::vector<std::vector<Point>> out;
    auto tick = [&](double angle) {
        out.push_back(stroke_box(polar(angle, m_out.r_edge_inner), polar(angle, m_out.r_base + m_out.major_length),
                                 kTickClearance * m_h));
    };
    tick(0);
    tick(180);
    for (int k = 0; k < 2; ++k)
        if (m_out.has_edge[k] && m_out.edges[k].on_scale) tick(m_out.edges[k].angle);
    return out;
}

// Above the diameter line, inside the red arc and clear of every tick.
bool Planner::edge_label_clear(const ArcText& t, const std::vector<std::vector<Point>>& ticks) const
{
    const std::vector<Point> box = text_box(t, m_h);
    for (const Point& p : box)
        if (p.y < kLineClearance * m_h || std::hypot(p.x, p.y) > m_out.r_band - kTickClearance * m_h) return false;
    for (const auto& tick : ticks)
        if (!boxes_apart(box, tick)) return false;
    return true;
}

// Where an edge's label may go, best first: centred on its tick; near a
// stop, where that would dip below the diameter line, beside the tick away
// from the stop; and, where a text along the tangent runs out of its ring
// (a long text on a small dial), centred as near the tick as the line
// allows.
std::vector<ArcText> Planner::edge_label_places(const BandEdge& e)
{
    ArcText t;
    t.text = e.wanted.text;
    t.radius = m_out.r_edge_label;
    t.width = width(t.text);
    t.angle = e.angle;
    t.anchor = Anchor::Middle;
    std::vector<ArcText> places{t};
    const bool low_end = e.angle < 90;
    // A hundredth of a degree more than needed, against rounding.
    const double c = kLineClearance * m_h;
    const double least_start = std::asin(std::min(1.0, c / t.radius)) / kDeg + 0.01;
    ArcText beside = t;
    beside.anchor = low_end ? Anchor::Start : Anchor::End;
    beside.angle = low_end ? std::max(e.angle, least_start) : std::min(e.angle, 180 - least_start);
    places.push_back(beside);
    // The centred text's lower corner towards the stop on the line's clearance.
    const double half = t.width / 2, rho = std::hypot(t.radius, half);
    const double least_middle = (std::atan2(half, t.radius) + std::asin(std::min(1.0, c / rho))) / kDeg + 0.01;
    ArcText near = t;
    near.angle = low_end ? std::max(e.angle, least_middle) : std::min(e.angle, 180 - least_middle);
    places.push_back(near);
    return places;
}

void Planner::place_edges(const DialRequest& rq)
{
    const std::optional<WantedEdge>* wanted[] = {&rq.wanted_low, &rq.wanted_high};
    for (int k = 0; k < 2; ++k) {
        if (!*wanted[k]) continue;
        m_out.has_edge[k] = true;
        BandEdge& e = m_out.edges[k];
        e.wanted = **wanted[k];
        // An edge a hair beyond a stop, as the rounding of Cr and Cp to
        // 0.1 pF leaves it, is still drawn where it lies. A hair in angle
        // alone is not enough: carried past a stop the law may reach any
        // frequency within a degree (a crowded end), or pass a pole and
        // come back from the other side (a negative capacitance), so the
        // frequency must be as near, at the scale's mean rate.
        const double a = static_cast<double>(m_law.angle_deg(e.wanted.mhz));
        const ld slack = (m_out.high_mhz - m_out.low_mhz) * kEdgeTolerance / 180;
        e.on_scale = a >= -kEdgeTolerance && a <= 180 + kEdgeTolerance && e.wanted.mhz >= m_out.low_mhz - slack &&
                     e.wanted.mhz <= m_out.high_mhz + slack;
        if (e.on_scale) e.angle = a;
    }

    // Labels once both ticks stand: a label must miss the other's tick too.
    const std::vector<std::vector<Point>> ticks = tick_boxes();
    const double grow = kLabelGap * m_h / 2;
    for (int k = 0; k < 2; ++k) {
        BandEdge& e = m_out.edges[k];
        if (!m_out.has_edge[k] || !e.on_scale) continue;
        const std::optional<ArcText>& low = m_out.edges[0].label;
        for (const ArcText& t : edge_label_places(e)) {
            if (!edge_label_clear(t, ticks)) continue;
            if (k == 1 && low && !boxes_apart(text_box(t, m_h, grow), text_box(*low, m_h, grow))) continue;
            e.label = t;
            break;
        }
        if (k == 1 && !e.label && low) {
            // Too close to the low edge's label: both turn away from each other.
            ArcText low2 = *low, high2 = edge_label_places(e).front();
            low2.anchor = Anchor::End;
            low2.angle = m_out.edges[0].angle;
            high2.anchor = Anchor::Start;
            if (edge_label_clear(low2, ticks) && edge_label_clear(high2, ticks) &&
                boxes_apart(text_box(low2, m_h, grow), text_box(high2, m_h, grow))) {
                m_out.edges[0].label = low2;
                e.label = high2;
            }
        }
    }
}

void Planner::place_unit()
{
    FlatText u;
    u.text = "MHz";
    u.width = width(u.text);
    u.x = m_out.r_cut - kLabelTop * m_h - u.width;
    // Its nearest corner to the shaft must lie outside the knob.
    if (!(u.x > 0 && std::hypot(u.x, kLabelTop * m_h) >= m_out.r_free)) return;
    // Below the line, lower where a tick drawn past the right stop reaches
    // down to it; within the strip, or not at all.
    const std::vector<std::vector<Point>> ticks = tick_boxes();
    const double step = 0.1 * m_h;
    for (int i = 0; i <= 1000; ++i) {
        u.y = -(kLabelTop + 1) * m_h - i * step;
        if (-u.y + 0.4 * m_h > m_out.strip) return;
        const std::vector<Point> box{{u.x, u.y}, {u.x + u.width, u.y}, {u.x + u.width, u.y + m_h}, {u.x, u.y + m_h}};
        bool clear = true;
        for (const auto& tick : ticks) clear = clear && boxes_apart(box, tick);
        if (clear) {
            m_out.unit = u;
            return;
        }
    }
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
    find_kept_range();

    // Decades of 10^7 units hold the whole band: one or two of them.
    const std::int64_t root = kRoot;
    for (std::int64_t a = (m_lo / root) * root; a <= m_hi && m_roots.size() < 2; a += root)
        m_roots.push_back(Node{a, root, Span::Decade});
    for (const Node& r : m_roots)
        for (std::int64_t n : {r.a, r.a + root})
            if (kept(n)) m_marks.insert(n);
    for (const Node& r : m_roots) refine(r, 0);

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

    if (best.empty()) throw DialRefused("keine Zahl der Skala hätte Platz (der Frequenzbereich ist zu schmal)");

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

std::optional<AngleSpan> band_arc(const DialLayout& l)
{
    if (!l.has_edge[0] || !l.has_edge[1]) return std::nullopt;
    const BandEdge &lo = l.edges[0], &hi = l.edges[1];
    if (!(lo.wanted.mhz <= l.high_mhz && hi.wanted.mhz >= l.low_mhz)) return std::nullopt;
    const AngleSpan s{lo.on_scale ? lo.angle : 0, hi.on_scale ? hi.angle : 180};
    if (!(s.to > s.from)) return std::nullopt;
    return s;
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
