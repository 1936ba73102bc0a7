// SPDX-License-Identifier: GPL-3.0-or-later
// A tuning-curve series: an ordered, unsorted list of points as the
// calculation appended them. The series only stores; whoever draws it
// subscribes to `on_invalidate` and repaints later, from the event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velkor {

// Point colour meaning "no colour of its own".
inline constexpr std::uint32_t clDefault = 0x20000000;

struct ChartPoint {
    double x = 0;  // frequency, MHz
    double y = 0;  // rotation angle, degrees
    std::string label;
    std::uint32_t colour = clDefault;
};

class LineSeries {
public:
    // Removes all points; marks the chart for repainting.
    void Clear();
    // Appends a point at the end; marks the chart for repainting.
    // Returns the index of the new point.
    std::size_t AddXY(double x, double y, std::string label = {}, std::uint32_t colour = clDefault);

    const std::vector<ChartPoint>& points() const { return m_points; }
    std::size_t Count() const { return m_points.size(); }

    // Called after every change; a view only schedules a repaint here.
    std::function<void()> on_invalidate;

private:
    std::vector<ChartPoint> m_points;
};

}  // namespace velkor
