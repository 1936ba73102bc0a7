// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/chart/series.h"

namespace velkor {

void LineSeries::Clear()
{
    m_points.clear();
    // Called after the clearing, so a listener that reads points() finds none; with no subscriber
    // set, nothing is called.
    if (on_invalidate) on_invalidate();
}

std::size_t LineSeries::AddXY(double x, double y, std::string label, std::uint32_t colour)
{
    m_points.push_back(ChartPoint{x, y, std::move(label), colour});
    if (on_invalidate) on_invalidate();
    // The new point is last after push_back, so the first point added gets 0.
    return m_points.size() - 1;
}

}  // namespace velkor
