// SPDX-License-Identifier: GPL-3.0-or-later
// The printed dial as a page: the half disc laid out by the core
// (core/dial/dial_layout.h) with its cut line, shaft mark, marks, labels and
// wanted band, and below the cut line, where no knob covers it, a title and
// the data lines the caller writes. Sized in mm, so that SVG and PDF print
// 1:1. The texts come from the caller; only the unit "MHz" is our own.
#pragma once

#include <string>
#include <vector>

#include "core/dial/dial_layout.h"
#include "draw/drawing.h"

namespace velkor::draw {

// The font as this layer prints it, for layout_dial.
dial::TextMetrics dial_text_metrics();

struct DialTexts {
    std::string title;
    std::vector<std::string> lines;
};

inline constexpr double kPageMarginMm = 8;
inline constexpr double kDataTextHeightMm = 2;  // digits of the data lines
inline constexpr double kTitleTextHeightMm = 3;
inline constexpr std::uint32_t kWantedBandColour = 0x1c1cd0;  // red, in the program's byte order

Drawing dial_drawing(const dial::DialLayout& layout, const DialTexts& texts);

}  // namespace velkor::draw
