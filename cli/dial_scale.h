// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc's dial and chart files: the window's form model turned into a
// printable dial for one variant (the law from its chosen values, the wanted
// band from the inputs, the title and data lines in German) and into the
// window's tuning chart. Layout and drawing live in core/dial and draw/;
// writing the bytes is left to the program's main.
#pragma once

#include <optional>
#include <string>

#include "core/dial/dial_layout.h"
#include "core/form/velkor_form_model.h"
#include "core/form/velkor_layout.h"
#include "draw/chart_export.h"
#include "draw/dial.h"

namespace velkor::cli {

enum class PageFormat { Svg, Pdf };

// By the file name's ending: ".svg" or ".pdf" (any case). A name without an
// ending ("-", /dev/stdout) gets SVG; any other ending nullopt.
std::optional<PageFormat> page_format(const std::string& path);
// ".svg", ".pdf" or ".png"; no ending gives SVG, any other nullopt.
std::optional<draw::ImageFormat> image_format(const std::string& path);

struct DialOptions {
    int variant = 1;
    double diameter_mm = dial::kDefaultDiameterMm;
    double shaft_mm = dial::kDefaultShaftMm;
    double stray_pF = 0;  // as the design and the check took it
};

// What the dial of a model after run_design shows. Throws dial::DialRefused
// when the variant's check gives no scale (no curve, no span).
dial::DialRequest dial_request(const VelkorFormModel& m, const DialOptions& o);
draw::DialTexts dial_texts(const VelkorFormModel& m, const DialOptions& o, const dial::DialLayout& l);
draw::Drawing dial_page(const VelkorFormModel& m, const DialOptions& o);
std::string dial_document(const VelkorFormModel& m, const DialOptions& o, PageFormat format);

struct PixelSize {
    int width = layout::kChart.width, height = layout::kChart.height;  // the window's chart
};
// "BxH" in whole pixels, kMinChartPixels to kMaxChartPixels each ("640x480").
std::optional<PixelSize> parse_pixel_size(const std::string& text);

// The window's chart with both curves, at width x height pixels.
std::string chart_document(const VelkorFormModel& m, int width, int height, draw::ImageFormat format);

}  // namespace velkor::cli
