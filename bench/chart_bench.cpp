// SPDX-License-Identifier: GPL-3.0-or-later
// One paint of the tuning chart as the main window shows it: 336 x 308,
// two curves of 101 points each, layout and texts included, on an image
// surface. The target is at most 1 ms per paint.
#include "draw/chart_painter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

double resonance_mhz(double c_pf)
{
    return 1 / (std::sqrt(1e-6 * c_pf * 1e-12) * (2 * std::numbers::pi)) / 1e6;
}

// The curves of L 1 uH, Cvmin 10 pF, Cvmax 365 pF: 101 points each.
void fill(velkor::LineSeries& cs, velkor::LineSeries& cp)
{
    for (int k = 0; k <= 100; ++k) {
        const double c = 10 + 3.55 * k;
        cs.AddXY(resonance_mhz(118.4 + 15.4 * c / (15.4 + c)), 180 - 1.8 * k);
        cp.AddXY(resonance_mhz(218.4 * (c + 272.5) / (218.4 + c + 272.5)), 180 - 1.8 * k);
    }
}

void BM_PaintChart(benchmark::State& state)
{
    velkor::LineSeries cs;
    velkor::LineSeries cp;
    fill(cs, cp);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 336, 308);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        velkor::ChartLayout l = velkor::paint_chart(cr, 336, 308, cs, cp, std::nullopt);
        benchmark::DoNotOptimize(l);
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PaintChart)->Unit(benchmark::kMicrosecond);

// The layout alone, with texts measured by pango: what a paint costs
// before the first pixel.
void BM_LayoutChart(benchmark::State& state)
{
    velkor::LineSeries cs;
    velkor::LineSeries cp;
    fill(cs, cp);
    const velkor::LineSeries* both[] = {&cs, &cp};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 336, 308);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        velkor::ChartPainter painter(cr);
        velkor::ChartLayout l = painter.layout(336, 308, velkor::auto_viewport(both));
        benchmark::DoNotOptimize(l);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_LayoutChart)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
