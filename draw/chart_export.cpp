// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/chart_export.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include "draw/cairo_bytes.h"
#include "draw/chart_painter.h"

namespace velkor::draw {

// A pixel is 1/96 inch, as in CSS.
constexpr double kPointsPerPixel = 0.75;

// Each format gets its own surface: SVG and PDF stream into `bytes` through append_bytes, while
// PNG paints into an in-memory image that is encoded afterwards. The chart is always painted in
// pixel units. For example, 800 × 600 px becomes a 600 × 450 pt PDF page.
std::string chart_image(const LineSeries& cs, const LineSeries& cp, int width, int height, ImageFormat format)
{
    std::string bytes;
    cairo_surface_t* surface = nullptr;
    double scale = 1;
    switch (format) {
    case ImageFormat::Svg:
        // The document states its size in CSS pixels; its user unit is one.
        surface = cairo_svg_surface_create_for_stream(detail::append_bytes, &bytes, width, height);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
        break;
    case ImageFormat::Pdf:
        surface = cairo_pdf_surface_create_for_stream(detail::append_bytes, &bytes, width * kPointsPerPixel, height * kPointsPerPixel);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Velkor – Abstimmkurven");
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Velkor");
        scale = kPointsPerPixel;
        break;
    case ImageFormat::Png:
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        break;
    }
    cairo_t* cr = cairo_create(surface);
    // The scale stays 1 for SVG and PNG, so the painter's pixels are surface units. For PDF, 0.75
    // turns each pixel into its points.
    cairo_scale(cr, scale, scale);
    paint_chart(cr, width, height, cs, cp, std::nullopt);
    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // PNG bytes exist only after painting, so the image is encoded through the same callback, and
    // only if painting succeeded.
    if (status == CAIRO_STATUS_SUCCESS && format == ImageFormat::Png)
        status = cairo_surface_write_to_png_stream(surface, detail::append_bytes, &bytes);
    // Finishing flushes the SVG and PDF streams into `bytes`. A write error shows only in the
    // surface status afterwards, and the first error found is the one kept.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // The surface is already destroyed when this throws, so a failure leaves nothing allocated.
    detail::check_status(status);
    return bytes;
}

}  // namespace velkor::draw
