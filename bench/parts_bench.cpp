// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of velkor-calc --normwerte E24 for both variants with the start
// values: the recommended parts with their trimmer (search, corners, bands)
// and the four neighbour pairs, each a check run through the window's
// fields. The aim is at most 5 ms for the whole; the search alone, and the
// worst case where no single Cr serves and pairs are tried, for comparison.
#include <benchmark/benchmark.h>

#include "cli/recommendation.h"
#include "cli/report.h"
#include "cli/standard_values.h"
#include "core/calc/extended.h"

namespace {

using namespace velkor::cli;

void BM_StandardValuesE24(benchmark::State& state)
{
    velkor::VelkorFormModel m;
    run_design(m, {});
    for (auto _ : state) {
        StandardValueReport r = standard_values(m, ESeries::E24, 0);
        benchmark::DoNotOptimize(r.variants.data());
        benchmark::ClobberMemory();
    }
    // A run that found nothing would look fast; make it visible.
    const StandardValueReport r = standard_values(m, ESeries::E24, 0);
    if (!r.variants[0].recommendation || !r.variants[1].recommendation || r.variants[1].pairs.size() != 4)
        state.SkipWithError("no full recommendation for the start values");
}
BENCHMARK(BM_StandardValuesE24)->Unit(benchmark::kMillisecond);

// The search alone, both variants: E24, 13.95-14.4 MHz, 1 µH, 5-50 pF.
void BM_RecommendE24(benchmark::State& state)
{
    const RecommendationInputs v1{1, ESeries::E24, 1, 5, 50, 0, 13.95, 14.4, 15.4};
    const RecommendationInputs v2{2, ESeries::E24, 1, 5, 50, 0, 13.95, 14.4, 218.4};
    for (auto _ : state) {
        auto a = recommend_parts(v1);
        auto b = recommend_parts(v2);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_RecommendE24)->Unit(benchmark::kMillisecond);

// No single E12 value serves (Cr about 1.6 pF): every pair is tried.
void BM_RecommendPairsE12(benchmark::State& state)
{
    const RecommendationInputs in{1, ESeries::E12, 47, 6, 100, 0, 11.6, 12.1, 1.6};
    for (auto _ : state) {
        auto r = recommend_parts(in);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RecommendPairsE12)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    velkor::fix_floating_point_environment();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
