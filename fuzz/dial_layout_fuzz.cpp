// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a dial: any law (including NaN, infinities, negative
// and absurd values), any diameter and shaft, any wanted band, and a font
// whose measurements may be nonsense. The layout must refuse or finish,
// quickly, with marks that rise, lie on the scale and keep their distance,
// and one label per major mark. A crash, a sanitizer report, a timeout or a
// broken invariant (trap) is a finding.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/dial/dial_layout.h"

namespace {

using namespace velkor::dial;

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    double next()
    {
        double v = 0;
        if (size >= sizeof v) {
            std::memcpy(&v, data, sizeof v);
            data += sizeof v;
            size -= sizeof v;
        }
        return v;
    }
    // Mostly plausible values: a byte picks a decade, another the digits.
    double plausible(double lo, double hi)
    {
        if (size < 2) return lo;
        const double t = (data[0] | (data[1] << 8)) / 65535.0;
        data += 2;
        size -= 2;
        return std::exp(std::log(lo) + t * (std::log(hi) - std::log(lo)));
    }
    std::uint8_t byte()
    {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in{data, size};
    const std::uint8_t mode = in.byte();
    const bool raw = mode & 1;  // raw doubles, or values in the fields' ranges
    auto value = [&](double lo, double hi) { return raw ? in.next() : in.plausible(lo, hi); };

    DialRequest rq;
    rq.law.variant = (mode & 2) ? 2 : 1;
    rq.law.L_uH = value(0.01, 10000);
    rq.law.cv_min_pF = value(0.1, 2000);
    rq.law.cv_max_pF = value(0.1, 2000);
    rq.law.cr_pF = value(0.1, 999999.9);
    rq.law.cp_pF = (mode & 4) ? 0 : value(0.1, 999999.9);
    rq.law.stray_pF = (mode & 8) ? value(0.1, 100) : 0;
    rq.diameter_mm = (mode & 16) ? in.next() : 46 + in.byte() * 1.8;
    rq.shaft_mm = (mode & 32) ? in.next() : 1 + in.byte() % 25;
    if (mode & 64) rq.wanted_low = WantedEdge{value(0.01, 100), "lo"};
    if (mode & 128) rq.wanted_high = WantedEdge{value(0.01, 100), "hi"};
    const std::uint8_t font = in.byte();
    TextMetrics metrics;
    metrics.digit_height = font & 1 ? in.next() : 0.73;
    const double per_char = font & 2 ? in.next() : 0.6;
    metrics.width = [per_char](const std::string& s) { return per_char * static_cast<double>(s.size()); };

    DialLayout l;
    try {
        l = layout_dial(rq, metrics);
    } catch (const DialRefused&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
    check(l.text_height >= kMinTextHeightMm);
    check(l.min_spacing >= 1);
    // No more marks than fit on the base arc at their distance.
    check(static_cast<double>(l.marks.size()) <= std::acos(-1.0) * l.r_base / l.min_spacing + 2);
    std::size_t majors = 0;
    for (std::size_t i = 0; i < l.marks.size(); ++i) {
        const Mark& m = l.marks[i];
        check(m.angle >= 0 && m.angle <= 180);
        check((m.kind == MarkKind::Major) == !m.label.empty());
        majors += m.kind == MarkKind::Major;
        if (i == 0) continue;
        check(m.mhz > l.marks[i - 1].mhz);
        const double chord = 2 * l.r_base * std::sin((m.angle - l.marks[i - 1].angle) * std::acos(-1.0) / 360);
        check(chord >= l.min_spacing * (1 - 1e-9));
    }
    check(majors == l.labels.size() && majors > 0);
    return 0;
}
