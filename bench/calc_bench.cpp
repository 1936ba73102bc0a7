// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one press of "&Berechnen" with the start values: the design, the
// check it runs and both 100-point tuning curves, through every field
// rounding. Also the two number formatters that every field write uses.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "core/fields/number_text.h"
#include "core/form/velkor_form_model.h"
#include "core/calc/extended.h"

namespace {

void BM_DesignAndCheck(benchmark::State& state)
{
    velkor::VelkorFormModel m;
    m.Show();
    for (auto _ : state) {
        m.AllesBerechnenClick();
        benchmark::DoNotOptimize(m.f_Cp_ChartLineSeries.points().data());
        benchmark::ClobberMemory();
    }
    // A run that stopped early would look fast; make it visible.
    if (m.f_Cs_ChartLineSeries.Count() != 100 || m.f_Cp_ChartLineSeries.Count() != 100)
        state.SkipWithError("the check calculation did not fill both curves");
}
BENCHMARK(BM_DesignAndCheck)->Unit(benchmark::kMicrosecond);

// Values as the fields see them: results, band limits, a grouped one, a tie.
constexpr std::array<double, 6> kValues{122.156134, 15.401544, 13.949495673504387, 2009.1, 2.125, -140.2};

void BM_FormatPattern(benchmark::State& state)
{
    const int decimals = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (double v : kValues) {
            std::string s = velkor::format_pattern(v, decimals);
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kValues.size()));
}
BENCHMARK(BM_FormatPattern)->Arg(1)->Arg(2);

void BM_FormatFixedEven(benchmark::State& state)
{
    const int decimals = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (double v : kValues) {
            std::string s = velkor::format_fixed_even(v, decimals);
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kValues.size()));
}
BENCHMARK(BM_FormatFixedEven)->Arg(1)->Arg(2)->Arg(3);

}  // namespace

int main(int argc, char** argv)
{
    // The same x87 state as in the program, so the timing is of the real path.
    velkor::fix_floating_point_environment();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
