// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/recommendation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "core/calc/extended.h"
#include "core/calc/tuning_law.h"

namespace velkor::cli {
namespace {

using ld = long double;

constexpr std::array<Trimmer, 8> kTrimmers{{{2, 6}, {2, 10}, {4, 20}, {5, 30}, {6, 45}, {10, 100}, {25, 150}, {50, 300}}};

// What the search aims at: the tank's total capacitance at the two wanted
// edges, with everything but Cr and Cp given.
struct Aim {
    int variant;
    ld L, cvmin, cvmax, cs;
    ld c_at_fmin, c_at_fmax;  // pF; the larger one at fmin
    ld tolerance;             // 0.1 for ±10 %
    int tolerance_percent;
};

// The totals of Cp (fixed part plus trimmer) with which Cr = r covers the
// band: reached fmin <= wanted fmin needs C(Cvmax) >= c_at_fmin, reached
// fmax >= wanted fmax needs C(Cvmin) <= c_at_fmax. Both totals grow with Cp,
// so the answer is one interval, empty (from > to) where none covers.
struct Interval {
    ld from, to;
};

Interval covering_cp(const Aim& a, ld r)
{
    constexpr ld inf = std::numeric_limits<ld>::infinity();
    if (a.variant == 1)
        return {a.c_at_fmin - a.cs - r * a.cvmax / (r + a.cvmax), a.c_at_fmax - a.cs - r * a.cvmin / (r + a.cvmin)};
    // Cr in series caps the network below Cr: it must exceed what is needed.
    const ld y_low = a.c_at_fmin - a.cs, y_high = a.c_at_fmax - a.cs;
    if (!(y_high > 0) || !(r > y_low)) return {inf, -inf};
    const ld to = r > y_high ? r * y_high / (r - y_high) - a.cvmin : inf;
    return {r * y_low / (r - y_low) - a.cvmax, to};
}

// A tolerance corner of a value: v·(100 ± p)/100.
double corner(double v, int percent, int sign)
{
    return to_double(static_cast<ld>(v) * (100 + sign * percent) / 100);
}

// Cr at its nominal value and at both tolerance corners, each with the Cp
// totals that cover there; worked out once for all trimmers and fixed Cp.
struct CrCorners {
    double nominal, low, high;
    Interval at_nominal, at_low, at_high;
};

CrCorners cr_corners(const Aim& a, double cr)
{
    const double low = corner(cr, a.tolerance_percent, -1), high = corner(cr, a.tolerance_percent, 1);
    return {cr, low, high, covering_cp(a, cr), covering_cp(a, low), covering_cp(a, high)};
}

// The settings of `t` that cover, given the Cp totals that do and the fixed Cp.
Interval settings(const Interval& cp, ld pf, const Trimmer& t)
{
    return {std::max<ld>(cp.from - pf, t.min), std::min<ld>(cp.to - pf, t.max)};
}

bool covers(const Interval& i) { return i.from <= i.to; }

ReachedBand reached(const Aim& a, double cr, double pf, double trim)
{
    const Tank t{a.variant, a.L, cr, static_cast<ld>(pf) + trim, a.cs};
    return {cr, pf, trim, to_double(resonance_MHz(tank_capacitance(t, a.cvmax), a.L)),
            to_double(resonance_MHz(tank_capacitance(t, a.cvmin), a.L))};
}

struct Candidate {
    std::vector<double> parts;
    double cr = 0;
    std::optional<double> pf;
    Trimmer trimmer;
    Interval nominal{0, 0};
    double setting = 0;
    ld unused = 0;
    std::tuple<long long, double, ld, std::size_t> rank;  // smaller is better
};

// Checks one choice at nominal values and at every tolerance corner; fills
// what the ranking needs when it serves.
std::optional<Candidate> evaluate(const Aim& a, const std::vector<double>& parts, const CrCorners& r,
                                  std::optional<double> pf, const Trimmer& t)
{
    const double fixed = pf.value_or(0);
    const Interval nominal = settings(r.at_nominal, fixed, t);
    if (!covers(nominal)) return std::nullopt;
    for (const Interval* cp : {&r.at_low, &r.at_high})
        for (int cp_sign : {-1, 1}) {
            const double p = pf ? corner(*pf, a.tolerance_percent, cp_sign) : 0.0;
            if (!covers(settings(*cp, p, t))) return std::nullopt;
        }

    Candidate c;
    c.parts = parts;
    c.cr = r.nominal;
    c.pf = pf;
    c.trimmer = t;
    c.nominal = nominal;
    c.setting = to_double((nominal.from + nominal.to) / 2);
    const Tank tank{a.variant, a.L, r.nominal, static_cast<ld>(fixed) + c.setting, a.cs};
    const ld span = a.cvmax - a.cvmin;
    const ld at_fmin = 180 * (a.cvmax - cv_for_capacitance(tank, a.c_at_fmin)) / span;
    const ld at_fmax = 180 * (a.cvmax - cv_for_capacitance(tank, a.c_at_fmax)) / span;
    c.unused = 180 - (at_fmax - at_fmin);
    if (!std::isfinite(c.unused)) return std::nullopt;
    const ld off_centre = std::fabs(c.setting - (static_cast<ld>(t.min) + t.max) / 2) / (t.max - t.min);
    c.rank = {std::llround(c.unused * 10), t.max - t.min, off_centre, parts.size() + (pf ? 1 : 0)};
    return c;
}

// The fixed Cp values worth trying with trimmer t: the standard values on
// either side of the one that would centre the trimmer, kept within the
// range where every corner can still be reached, and no fixed part at all.
std::vector<std::optional<double>> fixed_cp_choices(const Aim& a, const CrCorners& r, const Trimmer& t,
                                                    const std::vector<double>& values)
{
    const ld most_needed = std::max(r.at_low.from, r.at_high.from);
    const ld least_allowed = std::min(r.at_low.to, r.at_high.to);
    const ld lo = (most_needed - t.max) / (1 - a.tolerance);
    const ld hi = (least_allowed - t.min) / (1 + a.tolerance);
    const ld centre = (r.at_nominal.from + r.at_nominal.to) / 2 - (static_cast<ld>(t.min) + t.max) / 2;
    std::vector<std::optional<double>> out;
    // First value >= max(centre, lo), and the last <= min(centre, hi).
    const auto up = std::lower_bound(values.begin(), values.end(), std::max(centre, lo),
                                     [](double v, ld x) { return v < x; });
    if (up != values.end() && *up <= hi) out.emplace_back(*up);
    auto down = std::upper_bound(values.begin(), values.end(), std::min(centre, hi),
                                 [](ld x, double v) { return x < v; });
    if (down != values.begin() && *std::prev(down) >= lo && (out.empty() || *std::prev(down) != *out[0]))
        out.emplace_back(*std::prev(down));
    if (most_needed <= t.max && least_allowed >= t.min) out.emplace_back(std::nullopt);
    return out;
}

void consider(const Aim& a, const std::vector<double>& parts, double cr, const std::vector<double>& values,
              std::optional<Candidate>& best)
{
    const CrCorners r = cr_corners(a, cr);
    // Too narrow a span at some corner: no Cp and no trimmer helps.
    if (!covers(r.at_nominal) || !covers(r.at_low) || !covers(r.at_high)) return;
    for (const Trimmer& t : kTrimmers)
        for (const auto& pf : fixed_cp_choices(a, r, t, values))
            if (auto c = evaluate(a, parts, r, pf, t); c && (!best || c->rank < best->rank)) best = std::move(c);
}

}  // namespace

std::span<const Trimmer> trimmer_table() { return kTrimmers; }

std::optional<Recommendation> recommend_parts(const RecommendationInputs& in)
{
    const int percent = eseries_tolerance_percent(in.series);
    const Aim a{in.variant,
                in.L,
                in.cvmin,
                in.cvmax,
                in.cs,
                capacitance_for_MHz(in.want_low, in.L),
                capacitance_for_MHz(in.want_high, in.L),
                static_cast<ld>(percent) / 100,
                percent};
    if (!(in.cvmin < in.cvmax) || !(in.cr_computed > 0) || !std::isfinite(in.cr_computed)) return std::nullopt;

    const std::vector<double>& values = eseries_values(in.series);
    // Below half the computed Cr the band's width is out of reach (it is
    // just reached at the computed Cr itself).
    const ld lowest = static_cast<ld>(in.cr_computed) / 2;
    std::optional<Candidate> best;
    for (double v : values)
        if (v >= lowest) consider(a, {v}, v, values, best);
    // Two in parallel only where no single value serves.
    if (!best)
        for (std::size_t i = 0; i < values.size(); ++i)
            for (std::size_t j = 0; j <= i; ++j) {
                const double sum = to_double(static_cast<ld>(values[i]) + values[j]);
                if (sum >= lowest) consider(a, {values[i], values[j]}, sum, values, best);
            }
    if (!best) return std::nullopt;

    const Candidate& c = *best;
    Recommendation r;
    r.cr_parts = c.parts;
    r.cr = c.cr;
    r.cp_fixed = c.pf;
    r.trimmer = c.trimmer;
    r.tolerance_percent = percent;
    r.trim_from = to_double(c.nominal.from);
    r.trim_to = to_double(c.nominal.to);
    const double fixed = c.pf.value_or(0);
    r.tuned = reached(a, c.cr, fixed, c.setting);
    const Tank tank{a.variant, a.L, c.cr, static_cast<ld>(fixed) + c.setting, a.cs};
    r.angle_fmin = to_double(180 * (a.cvmax - cv_for_capacitance(tank, a.c_at_fmin)) / (a.cvmax - a.cvmin));
    r.angle_fmax = to_double(180 * (a.cvmax - cv_for_capacitance(tank, a.c_at_fmax)) / (a.cvmax - a.cvmin));
    r.unused_deg = to_double(c.unused);
    const double middle = to_double((static_cast<ld>(c.trimmer.min) + c.trimmer.max) / 2);
    r.trimmer_ends = {reached(a, c.cr, fixed, c.trimmer.min), reached(a, c.cr, fixed, middle),
                      reached(a, c.cr, fixed, c.trimmer.max)};
    for (int cr_sign : {-1, 1})
        for (int cp_sign : {-1, 1}) {
            if (!c.pf && cp_sign > 0) continue;
            const double cr = corner(c.cr, percent, cr_sign);
            const double pf = c.pf ? corner(*c.pf, percent, cp_sign) : 0.0;
            const Interval s = settings(covering_cp(a, cr), pf, c.trimmer);
            ToleranceCorner k;
            k.trim_from = to_double(s.from);
            k.trim_to = to_double(s.to);
            k.tuned = reached(a, cr, pf, to_double((s.from + s.to) / 2));
            r.corners.push_back(k);
        }
    return r;
}

}  // namespace velkor::cli
