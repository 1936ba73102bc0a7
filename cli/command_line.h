// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc from its arguments to its finished texts: the options, their
// checks, the design and every output (summary, CSV, JSON, standard values,
// dial, chart), without writing anything. The program's main does the
// writing, so a failed write can still be reported and a test or fuzzer can
// run the whole command line in process.
#pragma once

#include <functional>
#include <string>

namespace velkor::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;  // the calculation failed, or an output could not be written
inline constexpr int kExitUsage = 2;    // bad command line, a variant that gives no dial, a chart without curves

struct CalcRun {
    int status = kExitDone;
    std::string out;         // for standard output; empty unless done
    std::string err;         // for standard error: whole lines, each "velkor-calc: ..."
    std::string scale_path;  // empty: no dial asked for
    std::string scale;       // the dial's SVG or PDF
    std::string chart_path;  // empty: no chart asked for
    std::string chart;       // the chart's SVG, PDF or PNG
};

// `names_standard_output` says whether a file name given to --skala or
// --kurve is standard output itself; that file is then all that goes there.
CalcRun run_command_line(int argc, const char* const* argv,
                         const std::function<bool(const std::string&)>& names_standard_output);

}  // namespace velkor::cli
