// SPDX-License-Identifier: GPL-3.0-or-later
// One printed dial as velkor-calc makes it: marks solved from the law,
// labels measured with the print font, the page drawn and written as SVG or
// PDF. The start values' variant 1 (the crowded one) at 100 mm, and the
// medium-wave band on the largest dial. The aim is at most 20 ms per dial.
#include <benchmark/benchmark.h>

#include "draw/dial.h"

namespace {

velkor::dial::DialRequest request(bool large)
{
    velkor::dial::DialRequest rq;
    if (large) {
        rq.law = {1, 200, 12, 500, 2384.8, 37.6, 0};
        rq.diameter_mm = 500;
        rq.wanted_low = velkor::dial::WantedEdge{0.53, "0.53"};
        rq.wanted_high = velkor::dial::WantedEdge{1.6, "1.60"};
    } else {
        rq.law = {1, 1, 5, 50, 15.4, 118.4, 0};
        rq.wanted_low = velkor::dial::WantedEdge{13.95, "13.95"};
        rq.wanted_high = velkor::dial::WantedEdge{14.4, "14.40"};
    }
    return rq;
}

const velkor::draw::DialTexts kTexts{"Velkor – Skala der 1. Variante",
                                     {"Cr in Reihe mit dem Drehko, Cp parallel dazu: Cr = 15.4 pF, Cp = 118.4 pF",
                                      "L = 1.00 µH, Drehko 5.0 – 50.0 pF",
                                      "Annahme: Kapazität des Drehkos linear im Drehwinkel, wie in den Abstimmkurven"}};

void BM_DialSvg(benchmark::State& state)
{
    const auto rq = request(state.range(0) != 0);
    for (auto _ : state) {
        const auto layout = velkor::dial::layout_dial(rq, velkor::draw::dial_text_metrics());
        std::string svg = velkor::draw::to_svg(velkor::draw::dial_drawing(layout, kTexts));
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(BM_DialSvg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DialPdf(benchmark::State& state)
{
    const auto rq = request(state.range(0) != 0);
    for (auto _ : state) {
        const auto layout = velkor::dial::layout_dial(rq, velkor::draw::dial_text_metrics());
        std::string pdf = velkor::draw::to_pdf(velkor::draw::dial_drawing(layout, kTexts));
        benchmark::DoNotOptimize(pdf);
    }
}
BENCHMARK(BM_DialPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The layout alone: the law solved for every candidate and the labels placed.
void BM_DialLayout(benchmark::State& state)
{
    const auto rq = request(state.range(0) != 0);
    const auto metrics = velkor::draw::dial_text_metrics();
    for (auto _ : state) {
        auto layout = velkor::dial::layout_dial(rq, metrics);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_DialLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
