// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc: the band-spread design of the desktop program for scripts.
// It runs the window's own form model without a display, so its figures are
// the window's figures, bit for bit.
//
// Exit codes: 0 done, 2 bad command line, a variant that gives no dial or a
// chart without either curve (nothing on stdout), 1 an error of the
// calculation itself (not expected within the fields' ranges) or an output
// that could not be written.
#include <clocale>

#include "core/calc/extended.h"
#include "cli/command_line.h"
#include "cli/messages.h"
#include "cli/output_file.h"

int main(int argc, char** argv)
{
    using namespace velkor::cli;
    // The user's locale is taken on purpose: every number still comes out
    // with '.', which the tests check under de_DE.
    std::setlocale(LC_ALL, "");
    velkor::fix_floating_point_environment();
    secure_standard_streams();

    // Everything is built before anything is written, so a failure leaves
    // standard output empty.
    const CalcRun run = run_command_line(argc, argv, names_standard_output);
    write_standard_error(run.err);
    if (run.status != kExitDone) return run.status;
    try {
        if (!run.scale_path.empty()) write_output_file(run.scale_path, run.scale);
        if (!run.chart_path.empty()) write_output_file(run.chart_path, run.chart);
        write_standard_output(run.out);
        finish_standard_output();
    } catch (const OutputError& e) {
        write_standard_error(message_line(e.what()));
        return kExitFailure;
    }
    return kExitDone;
}
