// SPDX-License-Identifier: GPL-3.0-or-later
// The tuning chart as a file: both curves painted by the window's own
// painter (chart_painter.h) on an SVG, PDF or PNG surface in memory, at any
// size in pixels. In SVG and PDF a pixel is 1/96 inch (0.75 pt), so the
// chart prints as large as the window shows it on a 96 dpi screen. Writing
// the bytes is left to the caller.
#pragma once

#include <optional>
#include <string>

#include "core/chart/series.h"

namespace velkor::draw {

enum class ImageFormat { Svg, Pdf, Png };

inline constexpr int kMinChartPixels = 100;
inline constexpr int kMaxChartPixels = 4000;

// Throws std::runtime_error when cairo fails (out of memory).
std::string chart_image(const LineSeries& f_Cs_ChartLineSeries, const LineSeries& f_Cp_ChartLineSeries, int width,
                        int height, ImageFormat format);

}  // namespace velkor::draw
