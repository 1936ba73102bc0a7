// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as velkor-calc's arguments (split at NUL bytes), through
// the whole command line: parsing, the design, and whichever of summary,
// CSV, JSON, standard values, dial and chart the arguments ask for. Nothing
// is written. A crash, a sanitizer report or a broken promise of the output
// (trap) is a finding:
//   - the exit code is 0, 1 or 2, and only 0 has anything for stdout;
//   - stderr is whole lines of valid UTF-8, each "velkor-calc: ..." (or the
//     help after a bad command line) and short, whatever was typed;
//   - no English of the option parser gets through;
//   - JSON parses, CSV has three columns, a dial is a finished SVG with
//     finite numbers or a finished PDF, a chart a finished SVG, PDF or PNG.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/calc/extended.h"
#include "cli/command_line.h"

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

bool valid_utf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

bool contains(std::string_view haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string_view::npos;
}

// Lines of the option parser's English; only a user who typed them may see them.
constexpr std::string_view kEnglish[] = {
    "Could not", "convert", "Expected", "expected", "required", "excludes", "requires",
    "missing",   "argument", "flag",    "allowed",  "received", "Should be", "The following",
};

// A single message line may echo several typed words (five at most, forty
// characters each, four bytes for an escaped one) and a path.
constexpr std::size_t kLongestLine = 1200;

void check_stderr(const std::string& err, const std::string& typed)
{
    check(valid_utf8(err));
    check(err.empty() || err.back() == '\n');
    for (std::string_view word : kEnglish) check(!contains(err, word) || contains(typed, word));
    // Message lines come first; after a bad command line the help follows
    // behind an empty line.
    std::size_t begin = 0;
    while (begin < err.size()) {
        const std::size_t end = err.find('\n', begin);
        const std::string_view line(err.data() + begin, end - begin);
        if (line.empty()) break;
        check(line.starts_with("velkor-calc: "));
        check(line.size() <= kLongestLine);
        begin = end + 1;
    }
}

// Every number in the SVG's attributes is finite.
void check_svg(const std::string& svg)
{
    check(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    check(svg.ends_with("</svg>\n"));
    check(valid_utf8(svg));
    for (std::string_view bad : {"nan", "inf", "NaN"}) check(!contains(svg, bad));
}

// The dial: our own SVG, or a finished PDF.
void check_dial(const std::string& page)
{
    if (page.starts_with("%PDF-")) {
        check(page.ends_with("%%EOF\n"));
        return;
    }
    check_svg(page);
}

// The chart: cairo's SVG, PDF or PNG, finished.
void check_chart(const std::string& image)
{
    if (image.starts_with("%PDF-")) {
        check(image.ends_with("%%EOF\n"));
    } else if (image.starts_with("\x89PNG\r\n\x1a\n")) {
        check(image.ends_with(std::string_view("IEND\xae\x42\x60\x82", 8)));
    } else {
        check(image.starts_with("<?xml") && image.ends_with("</svg>\n"));
    }
}

void check_out(const std::string& out)
{
    check(valid_utf8(out));
    if (out.starts_with("{")) {
        check(nlohmann::json::accept(out));
    } else if (out.starts_with("winkel_grad,")) {
        std::size_t begin = 0;
        while (begin < out.size()) {
            const std::size_t end = out.find('\n', begin);
            check(end != std::string::npos);
            std::size_t commas = 0;
            for (std::size_t i = begin; i < end; ++i) commas += out[i] == ',';
            check(commas == 2);
            begin = end + 1;
        }
    } else {
        check(out.starts_with("Eingaben (wie gerechnet):\n") || out.starts_with("Normwerte ") ||
              out.starts_with("Bandspreizung:"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velkor::fix_floating_point_environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kMaxArgs = 40;
    const std::string typed(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"velkor-calc"};
    for (std::size_t begin = 0; begin <= typed.size() && args.size() <= kMaxArgs;) {
        std::size_t end = typed.find('\0', begin);
        if (end == std::string::npos) end = typed.size();
        args.push_back(typed.substr(begin, end - begin));
        begin = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    // "-" and one fixed name stand for standard output.
    const auto names_stdout = [](const std::string& path) { return path == "-" || path == "/dev/stdout"; };
    const velkor::cli::CalcRun run =
        velkor::cli::run_command_line(static_cast<int>(args.size()), argv.data(), names_stdout);

    check(run.status == velkor::cli::kExitDone || run.status == velkor::cli::kExitFailure ||
          run.status == velkor::cli::kExitUsage);
    check_stderr(run.err, typed);
    if (run.status != velkor::cli::kExitDone) {
        check(run.out.empty());
        check(run.scale.empty() && run.scale_path.empty());
        check(run.chart.empty() && run.chart_path.empty());
        check(!run.err.empty());
        return 0;
    }
    check(!run.out.empty() || !run.scale_path.empty() || !run.chart_path.empty());
    if (!run.out.empty()) check_out(run.out);
    if (!run.scale_path.empty()) check_dial(run.scale);
    if (!run.chart_path.empty()) check_chart(run.chart);
    if (names_stdout(run.scale_path) || names_stdout(run.chart_path)) check(run.out.empty());
    return 0;
}
