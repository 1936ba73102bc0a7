// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc end to end: the real program, its real output, its exit code.
// The figures are the window's worked examples; they must come through the
// command line, the form model and the JSON/CSV writers unchanged.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/exact.h"

// The process environment, read by run_with; every entry except LC_ALL is passed on to the child
// unchanged.
extern char** environ;

namespace {

using nlohmann::json;

// What one run leaves behind: stdout and stderr as read back from their files, and the exit code.
// status stays -1 when fork fails, and a child ended by a signal gets the negated signal number,
// so a kill can never look like an exit code.
struct Outcome {
    std::string out, err;
    int status = -1;
};

// Reads a whole file as raw bytes. A path that cannot be opened gives an empty string, and nothing
// here reports that.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where the program's standard output goes.
enum class Stdout {
    File,        // a temporary file, read back as Outcome::out
    Full,        // /dev/full: every write fails with ENOSPC
    Closed,      // no descriptor 1 at all
    BrokenPipe,  // a pipe whose reader has gone
};

// How run_with sets up the child; the defaults give a plain run in C.UTF-8 with stdout captured in
// a file.
struct RunOptions {
    // Set as LC_ALL in the child's environment, replacing any LC_ALL the test process has; other
    // locale variables pass through as they are.
    std::string locale = "C.UTF-8";
    Stdout out = Stdout::File;
    bool unprivileged = false;  // as nobody (the caller must be root)
    std::string cwd;            // empty: the test's own
};

// The uid and gid the child takes when unprivileged, and the owner given to files in the ownership
// checks.
constexpr uid_t kNobody = 65534;

// Runs velkor-calc with `args`; stdout and stderr go to files, so neither
// can block the other. SIGPIPE is at its default, as a shell leaves it.
Outcome run_with(const std::vector<std::string>& args, const RunOptions& o)
{
    // mkstemp replaces the X's in place, so these must be writable arrays; the finished names are
    // used later to read the files back and unlink them.
    char out_path[] = "/tmp/velkor_calc_test_out_XXXXXX";
    char err_path[] = "/tmp/velkor_calc_test_err_XXXXXX";
    const int out_fd = mkstemp(out_path);
    const int err_fd = mkstemp(err_path);
    // Opened with O_CLOEXEC, so only its dup2 copy on descriptor 1 survives execve.
    const int full_fd = o.out == Stdout::Full ? open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    int pipe_fds[2] = {-1, -1};
    // Closing the read end at once leaves the pipe with no reader, so the program's first write to
    // stdout raises SIGPIPE, or fails with EPIPE if the signal is caught or ignored.
    if (o.out == Stdout::BrokenPipe) {
        EXPECT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
        close(pipe_fds[0]);
    }
    // Picks the source for descriptor 1. For Closed it falls through to out_fd, but that value is
    // never used because the child closes descriptor 1 instead.
    const int child_out = o.out == Stdout::Full ? full_fd : o.out == Stdout::BrokenPipe ? pipe_fds[1] : out_fd;

    // Everything the child needs is built before the fork.
    std::vector<std::string> env_store;
    // Any inherited LC_ALL is dropped by prefix match and exactly one is appended, so the child's
    // locale is the requested one whatever locale the test was started in.
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("LC_ALL=", 0) != 0) env_store.emplace_back(*e);
    env_store.push_back("LC_ALL=" + o.locale);
    // These pointers point into env_store's strings, which stay alive in this frame across fork
    // and execve.
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);

    // VELKOR_CALC_PATH is both argv[0] and the path execve runs.
    std::vector<std::string> argv_store{VELKOR_CALC_PATH};
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);

    Outcome r;
    const pid_t pid = fork();
    // The child only redirects, drops rights, changes directory and executes, all with arrays
    // built before the fork. Setup failures exit 126 and a failed execve 127, codes that no test
    // expects from the program itself.
    if (pid == 0) {
        // Ignored signals stay ignored across execve, and the test runner may ignore SIGPIPE;
        // resetting it here makes the BrokenPipe case see what a run started from a shell sees.
        signal(SIGPIPE, SIG_DFL);
        // A fixed umask makes the modes of files the program creates independent of the umask the
        // tests run under.
        umask(022);
        // stderr is redirected first, so a later setup failure still leaves the error file in
        // place for the parent to read.
        if (dup2(err_fd, STDERR_FILENO) < 0) _exit(126);
        // With descriptor 1 closed, nothing is open on stdout when the program starts.
        if (o.out == Stdout::Closed) {
            close(STDOUT_FILENO);
        } else if (dup2(child_out, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        // The order matters: supplementary groups and the gid must be dropped while the process is
        // still root, because after setresuid to nobody it may no longer change them.
        if (o.unprivileged && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                               setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(126);
        // chdir comes after the drop of rights, so in an unprivileged run the directory must be
        // enterable by nobody.
        if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // If fork failed, pid is negative and status stays -1, but the files are still closed, read
    // and unlinked below.
    if (pid > 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        // WIFEXITED gives the plain exit code; otherwise the signal is returned negated, keeping
        // it apart from exit codes 0 to 255.
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws);
    }
    // The parent closes its copies only after waitpid. full_fd and pipe_fds[1] are -1 when unused
    // and are skipped.
    for (int fd : {out_fd, err_fd, full_fd, pipe_fds[1]})
        if (fd >= 0) close(fd);
    // Read back by name, so for Full, Closed and BrokenPipe out is the untouched, empty output
    // file.
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    unlink(out_path);
    unlink(err_path);
    return r;
}

// Shortcut for the common case: only the locale may differ from the defaults.
Outcome run(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8")
{
    RunOptions o;
    o.locale = locale;
    return run_with(args, o);
}

// Cases that leave the root user need to be root to do so.
bool can_drop_privileges() { return geteuid() == 0; }

// args is taken by value so --json can be appended. A nonzero exit is recorded but parsing still
// runs; json::parse throws on output that is not JSON, and gtest reports that as a failure of the
// test.
json run_json(std::vector<std::string> args)
{
    args.push_back("--json");
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
}

// A JSON number, or one of the three names for a non-finite value.
double number(const json& j)
{
    // The JSON writer names non-finite doubles with these strings, as the NonFinite test checks.
    // Values therefore go through here rather than straight to get<double>, which throws on a
    // string.
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity") return INFINITY;
        if (s == "-Infinity") return -INFINITY;
        // Any other string fails the test but still returns 0, so the caller's own comparison runs
        // and reports as well.
        ADD_FAILURE() << "not a number name: " << s;
        return 0;
    }
    // get<double> also converts integers, so an output of 180 compares equal to 180.0.
    return j.get<double>();
}

// With no inputs, the program computes the default design. Every display field, the entry fields
// and both curves are pinned to exact figures.
TEST(VelkorCalcJson, DefaultRunIsTheWorkedExample)
{
    const Outcome r = run({"--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Shortest round-trip text, not "180.0".
    EXPECT_NE(r.out.find("[14.398917024493425,180]"), std::string::npos);

    const json j = json::parse(r.out);
    // Only the count of top-level keys is checked here; the parts are checked by name below.
    ASSERT_EQ(j.size(), 5u);  // the window's four parts, then the dials' linearity
    const json& d = j.at("display_fields");
    ASSERT_EQ(d.size(), 10u);
    // value is the unrounded number, text is what the field shows (so 13.949 shows as 13.95 and
    // 14.399 as 14.40), and colour is the integer the writer emits.
    struct Shown {
        const char* name;
        double value;
        const char* text;
        std::uint32_t colour;
    } const shown[] = {
        {"errechneteKapazitaetMinJLabeledFloatEdit", 122.2, "122.2", 15987699},
        {"errechneteKapazitaetMaxJLabeledFloatEdit", 130.2, "130.2", 15987699},
        {"Cr_RJLabeledFloatEdit", 15.4, "15.4", 15193534},
        {"Cp_SJLabeledFloatEdit", 118.4, "118.4", 15193534},
        {"Cr_PJLabeledFloatEdit", 218.4, "218.4", 12182480},
        {"Cp_PJLabeledFloatEdit", 272.5, "272.5", 12182480},
        {"BerechneteFrequenzMinRJLabeledFloatEdit", 13.949, "13.95", 15193534},
        {"BerechneteFrequenzMinPJLabeledFloatEdit", 13.947, "13.95", 11592125},
        {"BerechneteFrequenzMaxRJLabeledFloatEdit", 14.399, "14.40", 15193534},
        {"BerechneteFrequenzMaxPJLabeledFloatEdit", 14.397, "14.40", 11592125},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.name);
        const json& f = d.at(s.name);
        // Exactly three keys per field, so any extra key added to the writer fails here.
        ASSERT_EQ(f.size(), 3u);
        EXPECT_BITEQ(number(f.at("value")), s.value);
        EXPECT_EQ(f.at("text"), s.text);
        EXPECT_EQ(f.at("colour"), s.colour);
    }

    const json& e = j.at("entry_fields");
    ASSERT_EQ(e.size(), 9u);
    // The whole object is compared, so an added or missing key fails. value is the parsed 14.4 and
    // text its two-decimal display.
    EXPECT_EQ(e.at("fmaxFloatSpinEdit"), (json{{"value", 14.4}, {"text", "14.40"}, {"enabled", true}}));
    EXPECT_EQ(e.at("LFloatSpinEdit").at("text"), "1.00");
    EXPECT_BITEQ(number(e.at("Cp_PFloatSpinEdit").at("value")), 272.5);
    EXPECT_EQ(e.at("Cr_RFloatSpinEdit").at("enabled"), true);
    // enabled holds only CrCpBerechnen; the negative-result test sees it turn false.
    EXPECT_EQ(j.at("enabled"), (json{{"CrCpBerechnen", true}}));

    // Each curve has 100 points of [frequency, angle]. The angles run from 180 at the first point
    // to about 1.8 at the hundredth, as steps of 1.8 would give (180 − 99·1.8 = 1.8, with
    // rounding).
    const json& cs = j.at("series").at("f_Cs_ChartLineSeries");
    const json& cp = j.at("series").at("f_Cp_ChartLineSeries");
    ASSERT_EQ(cs.size(), 100u);
    ASSERT_EQ(cp.size(), 100u);
    EXPECT_BITEQ(number(cs[0][0]), 14.398917024493425);
    EXPECT_BITEQ(number(cs[0][1]), 180.0);
    EXPECT_BITEQ(number(cs[50][0]), 14.052530797661062);
    EXPECT_BITEQ(number(cs[99][1]), 1.7999999999999998);
    EXPECT_BITEQ(number(cp[0][0]), 14.396581330493868);
    EXPECT_BITEQ(number(cp[99][0]), 13.951147278500297);
}

// fmin 7 with the default fmax gives a negative Cr in both variants. Such a value is shown in
// colour 255 with its negative text, the check button and the chosen-Cr entry are disabled, and
// neither curve gets points.
TEST(VelkorCalcJson, NegativeResultShowsRedAndLeavesTheCurvesEmpty)
{
    const json j = run_json({"--fmin", "7"});
    const json& cr = j.at("display_fields").at("Cr_RJLabeledFloatEdit");
    EXPECT_EQ(cr.at("text"), "-4.9");
    EXPECT_EQ(cr.at("colour"), 255);
    EXPECT_EQ(j.at("display_fields").at("Cr_PJLabeledFloatEdit").at("text"), "-140.2");
    EXPECT_EQ(j.at("enabled").at("CrCpBerechnen"), false);
    EXPECT_EQ(j.at("entry_fields").at("Cr_RFloatSpinEdit").at("enabled"), false);
    EXPECT_EQ(j.at("series").at("f_Cs_ChartLineSeries"), json::array());
    EXPECT_EQ(j.at("series").at("f_Cp_ChartLineSeries"), json::array());
}

// With fmin equal to fmax, variant 2's Cp is infinite and its Cr NaN. Both appear as the strings
// number() decodes, and the NaN field also gets colour 255; variant 1's Cr comes out as exactly 0.
TEST(VelkorCalcJson, NonFiniteValuesAreNamedStrings)
{
    const json j = run_json({"--fmin", "14.4", "--fmax", "14.4"});
    const json& d = j.at("display_fields");
    EXPECT_EQ(d.at("Cp_PJLabeledFloatEdit").at("value"), "Infinity");
    EXPECT_EQ(d.at("Cr_PJLabeledFloatEdit").at("value"), "NaN");
    EXPECT_EQ(d.at("Cr_PJLabeledFloatEdit").at("colour"), 255);
    EXPECT_EQ(d.at("Cr_RJLabeledFloatEdit").at("value"), 0);
}

// The chosen values go in after the design, and the check runs with them.
TEST(VelkorCalcJson, ChosenValuesRunTheCheckAgain)
{
    // With Cr 0 in variant 1, only the fixed Cp_R of 118.4 pF is left with the coil, so the lowest
    // and highest frequency agree at 14.627. Variant 2 with Cr 0 gives an infinite frequency.
    const json j = run_json({"--cr-r", "0", "--cp-r", "118.4", "--cr-p", "0"});
    const json& d = j.at("display_fields");
    EXPECT_BITEQ(number(d.at("BerechneteFrequenzMinRJLabeledFloatEdit").at("value")), 14.627);
    EXPECT_BITEQ(number(d.at("BerechneteFrequenzMaxRJLabeledFloatEdit").at("value")), 14.627);
    EXPECT_EQ(d.at("BerechneteFrequenzMinPJLabeledFloatEdit").at("value"), "Infinity");
    EXPECT_EQ(j.at("entry_fields").at("Cr_RFloatSpinEdit").at("text"), "0.0");
    // Variant 1 is Cp_R alone: a vertical line. Variant 2 has no series capacitor.
    const json& cs = j.at("series").at("f_Cs_ChartLineSeries");
    const json& cp = j.at("series").at("f_Cp_ChartLineSeries");
    ASSERT_EQ(cs.size(), 100u);
    ASSERT_EQ(cp.size(), 100u);
    // Every one of the 100 points has the same frequency, so variant 1's curve is a vertical line
    // and variant 2's is all Infinity.
    for (std::size_t i = 0; i < cs.size(); ++i) {
        EXPECT_BITEQ(number(cs[i][0]), 14.626630167458663) << i;
        EXPECT_EQ(cp[i][0], "Infinity") << i;
    }
}

// The CSV has one header line and one line per curve point: 100 points for the default, 101 for a
// 10..365 pF tuning capacitor, and none when the result is negative.
TEST(VelkorCalcCsv, HeaderAndOneRowPerPoint)
{
    struct Case {
        std::vector<std::string> args;
        std::size_t rows;
        const char* first;
        const char* last;
    } const cases[] = {
        {{}, 100, "180,14.398917024493425,14.396581330493868", "1.7999999999999998,13.950842045855348,13.951147278500297"},
        {{"--cvmin", "10", "--cvmax", "365"}, 101, nullptr, nullptr},
        {{"--fmin", "7"}, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // A copy, because the case table is const and --csv must be appended.
        auto args = c.args;
        args.push_back("--csv");
        const Outcome r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        // getline drops the final newline, so a trailing newline does not add an empty row.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), c.rows + 1) << r.out.substr(0, 200);
        EXPECT_EQ(lines[0], "winkel_grad,f_variante1_mhz,f_variante2_mhz");
        if (c.first) {
            EXPECT_EQ(lines[1], c.first);
            EXPECT_EQ(lines.back(), c.last);
        }
        // The 101st angle is a tiny negative number rather than 0, and it is printed in shortest
        // round-trip form with an exponent.
        if (c.rows == 101) {
            EXPECT_EQ(lines.back().substr(0, 24), "-1.5265566588595902e-16,");
        }
    }
}

// Each expected piece must appear somewhere in stdout; order and the other lines are not checked.
TEST(VelkorCalcSummary, MarksNegativeAndInvalidResults)
{
    struct Case {
        std::vector<std::string> args;
        // "Frequenzbereich: nicht berechnet" has no newline, so only that start of the line is
        // required.
        std::vector<const char*> lines;
    } const cases[] = {
        {{},
         {"  Cmin = 122.2 pF (bei fmax)\n", "  Cmax = 130.2 pF (bei fmin)\n", "  Cr = 15.4 pF\n", "  Cp = 118.4 pF\n",
          "  Cr = 218.4 pF\n", "  Cp = 272.5 pF\n", "  Frequenzbereich: 13.95 MHz bis 14.40 MHz\n"}},
        {{"--fmin", "7"},
         {"  Cr = -4.9 pF (negativ)\n", "  Cr = -140.2 pF (negativ)\n", "  Cp = 60.3 pF\n",
          "  Frequenzbereich: nicht berechnet"}},
        {{"--fmin", "14.4"}, {"  Cr = NaN pF (ungültig)\n", "  Cp = ∞ pF (ungültig)\n"}},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
    }
}

TEST(VelkorCalc, GermanLocaleChangesNoCharacter)
{
    // setlocale is used only to find out whether the German locale exists; the test process is
    // then set back to C.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    std::setlocale(LC_ALL, "C");
    const std::vector<std::string> arg_sets[] = {
        {}, {"--json"}, {"--csv"}, {"--fmin", "13.5", "--L", "1.25", "--cr-p", "1234.5", "--json"}, {"--fmin", "14.4"},
        {"--normwerte", "E24"}};
    // Each set must give byte-identical stdout in both locales, so no decimal comma or other
    // locale formatting may reach the text, JSON, CSV or --normwerte output.
    for (const auto& args : arg_sets) {
        const Outcome c = run(args, "C.UTF-8");
        const Outcome de = run(args, "de_DE.UTF-8");
        EXPECT_EQ(c.status, 0);
        EXPECT_EQ(de.status, 0) << de.err;
        EXPECT_EQ(de.out, c.out);
    }
}

// Each mistake is named in German on the first line, with the user's words
// shortened and escaped, and the help follows.
TEST(VelkorCalc, BadCommandLineExitsTwoWithOneGermanLineAndNothingOnStdout)
{
    // A path that must never be created: every case here fails on the command line before anything
    // is written, which is checked after the loop.
    const std::string svg = "/tmp/velkor_bad.svg";
    // Each case pairs the arguments with the exact message. Bytes that are not printable UTF-8
    // come back as \xNN, and the 61-character word comes back as its first 40 characters (µ and 39
    // nines) plus an ellipsis. More than five stray words list the first five and an ellipsis.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } bad[] = {
        {{"--foo"}, "unerwartetes Argument: --foo"},
        {{"--fmin", "abc"}, "--fmin: \"abc\" ist keine Zahl"},
        {{"--fmin", "13,95"}, "--fmin: \"13,95\" ist keine Zahl"},
        {{"--fmin", "1x"}, "--fmin: \"1x\" ist keine Zahl"},
        {{"--fmin"}, "--fmin: Wert fehlt"},
        {{"--fmin", "1", "--fmin", "2"}, "--fmin: nur einmal erlaubt"},
        {{"--csv", "--json"}, "--csv und --json schließen einander aus"},
        {{"--csv=banana"}, "--csv: Schalter ohne Wert, \"banana\" ist nicht erlaubt"},
        {{"--json=\xff"}, "--json: Schalter ohne Wert, \"\\xFF\" ist nicht erlaubt"},
        {{"stray"}, "unerwartetes Argument: stray"},
        {{"a", "b", "c", "d", "e", "f"}, "unerwartete Argumente: a b c d e …"},
        {{"--L", ""}, "--L: \"\" ist keine Zahl"},
        {{"--cr-r", "nan"}, "--cr-r: \"nan\" ist keine Zahl"},
        // Not UTF-8, a terminal escape, a line break, a very long word.
        {{"--fmin", "13\xe9" "5"}, "--fmin: \"13\\xE95\" ist keine Zahl"},
        {{"--fmin", "\x1b[2J\nx\\"}, "--fmin: \"\\x1B[2J\\x0Ax\\\\\" ist keine Zahl"},
        {{"--L", "µ" + std::string(60, '9')}, "--L: \"µ" + std::string(39, '9') + "…\" ist keine Zahl"},
        {{"--fmin", "1", "weg\xc3"}, "unerwartetes Argument: weg\\xC3"},
        {{"--normwerte", "E7"}, "--normwerte: \"E7\" ist keine der Reihen E6, E12, E24"},
        {{"--normwerte"}, "--normwerte: Wert fehlt"},
        {{"--normwerte", "E12", "--csv"}, "--csv und --normwerte schließen einander aus"},
        {{"--normwerte", "E12", "--cr-r", "15"}, "--cr-r und --normwerte schließen einander aus"},
        {{"--variante", "1"}, "--variante nur zusammen mit --skala"},
        {{"--skala", svg, "--variante", "3"}, "--variante: \"3\" ist weder 1 noch 2"},
        {{"--skala", svg, "--durchmesser", "10"}, "--durchmesser: 10 mm ist zu klein; damit jede Schrift mindestens 2 mm hoch bleibt, braucht die Skala bei 6 mm Welle mindestens 46 mm"},
        {{"--skala", svg, "--durchmesser", "abc"}, "--durchmesser: \"abc\" ist keine Zahl bis 500"},
        {{"--skala", svg, "--durchmesser", "0"}, "--durchmesser: 0 mm ist zu klein; damit jede Schrift mindestens 2 mm hoch bleibt, braucht die Skala bei 6 mm Welle mindestens 46 mm"},
        {{"--skala", svg, "--durchmesser", "-50"}, "--durchmesser: -50 mm ist zu klein; damit jede Schrift mindestens 2 mm hoch bleibt, braucht die Skala bei 6 mm Welle mindestens 46 mm"},
        {{"--skala", svg, "--durchmesser", "nan"}, "--durchmesser: \"nan\" ist keine Zahl bis 500"},
        {{"--skala"}, "--skala: Wert fehlt"},
        // A forgotten file name: the next option is not taken for one.
        {{"--skala", "--json"}, "--skala: \"--json\" ist eine Option, kein Dateiname (eine Datei dieses Namens: ./--json)"},
        {{"--kurve", "-h"}, "--kurve: \"-h\" ist eine Option, kein Dateiname (eine Datei dieses Namens: ./-h)"},
        {{"--skala", "--", "--fmin", "7"}, "--skala: \"--\" ist eine Option, kein Dateiname (eine Datei dieses Namens: ./--)"},
        {{"--skala", "-", "--json"}, "--skala - und --json schreiben beide auf die Standardausgabe"},
        {{"--skala", "-", "--normwerte", "E6"}, "--skala - und --normwerte schreiben beide auf die Standardausgabe"},
        {{"--welle", "6"}, "--welle nur zusammen mit --skala"},
        {{"--skala", svg, "--welle", "0.5"}, "--welle: \"0.5\" ist keine Zahl von 1 bis 25"},
        {{"--skala", svg, "--durchmesser", "49", "--welle", "10"},
         "--durchmesser: 49 mm ist zu klein; damit jede Schrift mindestens 2 mm hoch bleibt, braucht die Skala bei 10 mm Welle mindestens 50 mm"},
        {{"--skala", svg, "--durchmesser", "501"}, "--durchmesser: \"501\" ist keine Zahl bis 500"},
        {{"--skala", "/tmp/velkor_bad.png"}, "--skala: /tmp/velkor_bad.png endet weder auf .svg noch auf .pdf"},
        {{"--kurve", "/tmp/velkor_bad.jpg"}, "--kurve: /tmp/velkor_bad.jpg endet nicht auf .svg, .pdf oder .png"},
        {{"--groesse", "640x480"}, "--groesse nur zusammen mit --kurve"},
        {{"--kurve", svg, "--groesse", "99x308"}, "--groesse: \"99x308\" ist nicht BREITExHÖHE mit 100 bis 4000 Pixeln je Seite"},
        {{"--skala", svg, "--kurve", svg}, "--skala und --kurve nennen dieselbe Datei " + svg},
        {{"--skala", "-", "--kurve", "/dev/stdout"}, "--skala - und --kurve /dev/stdout schreiben beide auf die Standardausgabe"},
        {{"--kurve", "-", "--csv"}, "--kurve - und --csv schreiben beide auf die Standardausgabe"},
    };
    // Every case must exit 2 with nothing on stdout, the message as the first stderr line after
    // the program name, and the usage text somewhere after it.
    for (const auto& c : bad) {
        const Outcome r = run(c.args);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // If stderr had no newline, find returns npos and npos + 1 wraps to 0, so substr gives an
        // empty string and the comparison fails.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "velkor-calc: " + c.line + "\n");
        EXPECT_NE(r.err.find("\nAufruf: velkor-calc"), std::string::npos) << r.err;
    }
    EXPECT_NE(access(svg.c_str(), F_OK), 0);
    // --help, unlike the errors, writes to stdout and exits 0.
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--cvmax"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

// A lost output is an error that names its cause, never a silent exit 0.
TEST(VelkorCalcOutput, FailedWriteExitsOneNamingTheCause)
{
    // Each broken stdout is tried with every kind of output, including --help and a scale on
    // stdout. Each run must exit 1 with exactly one stderr line naming the cause in German.
    const struct {
        Stdout out;
        const char* cause;
    } sinks[] = {
        {Stdout::Full, "Kein Platz mehr auf dem Gerät"},
        {Stdout::Closed, "Ausgabekanal ist geschlossen oder nicht zum Schreiben geöffnet"},
        {Stdout::BrokenPipe, "Empfänger hat die Pipe geschlossen"},
    };
    const std::vector<std::string> arg_sets[] = {
        {}, {"--json"}, {"--csv"}, {"--normwerte", "E12"}, {"--help"}, {"--skala", "-"},
    };
    for (const auto& sink : sinks) {
        for (const auto& args : arg_sets) {
            RunOptions o;
            o.out = sink.out;
            const Outcome r = run_with(args, o);
            SCOPED_TRACE(std::string(sink.cause) + (args.empty() ? "" : " " + args[0]));
            // For BrokenPipe the child starts with SIGPIPE at its default, yet status 1 is
            // required; a kill by the signal would show as a negative status.
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, std::string("velkor-calc: Ausgabe konnte nicht geschrieben werden: ") + sink.cause + "\n");
        }
    }
}

// The window limits each input to its field's range; velkor-calc does the
// same, says so on stderr and shows the values it used.
TEST(VelkorCalcInputs, LimitedInputsAreNamedAndTheSummaryShowsTheValuesUsed)
{
    // Out-of-range inputs are clamped to the field's bounds. Each clamp adds one stderr line, and
    // the summary shows the clamped value. 1e3 is reported as 1000, so the number is echoed as
    // parsed, not as typed.
    const struct {
        std::vector<std::string> args;
        std::string err;
        std::vector<std::string> summary;
    } cases[] = {
        {{},
         "",
         {"Eingaben (wie gerechnet):\n  fmin = 13.95 MHz, fmax = 14.40 MHz\n  L = 1.00 µH\n"
          "  Drehko: Cvmin = 5.0 pF, Cvmax = 50.0 pF\n\nBenötigte Kapazität des Schwingkreises:\n"}},
        {{"--fmax", "108"},
         "velkor-calc: fmax 108 liegt über 100 MHz; gerechnet wird mit 100\n",
         {"  fmin = 13.95 MHz, fmax = 100.00 MHz\n"}},
        // A typo for 14.0.
        {{"--fmin", "140", "--fmax", "1e3"},
         "velkor-calc: fmin 140 liegt über 100 MHz; gerechnet wird mit 100\n"
         "velkor-calc: fmax 1000 liegt über 100 MHz; gerechnet wird mit 100\n",
         {"  fmin = 100.00 MHz, fmax = 100.00 MHz\n"}},
        {{"--L", "0.001", "--cvmin", "-5", "--cvmax", "2500"},
         "velkor-calc: L 0.001 liegt unter 0.01 µH; gerechnet wird mit 0.01\n"
         "velkor-calc: cvmin -5 liegt unter 0.1 pF; gerechnet wird mit 0.1\n"
         "velkor-calc: cvmax 2500 liegt über 2000 pF; gerechnet wird mit 2000\n",
         {"  L = 0.01 µH\n", "  Drehko: Cvmin = 0.1 pF, Cvmax = 2000.0 pF\n"}},
        {{"--cr-r", "-1", "--cp-p", "1e6"},
         "velkor-calc: cr-r -1 liegt unter 0 pF; gerechnet wird mit 0\n"
         "velkor-calc: cp-p 1000000 liegt über 999999.9 pF; gerechnet wird mit 999999.9\n",
         {"  gewählt: Cr = 0.0 pF, Cp = 118.4 pF\n", "  gewählt: Cr = 218.4 pF, Cp = 999999.9 pF\n"}},
        // At the limits nothing was changed, so there is nothing to say.
        {{"--fmin", "0.01", "--fmax", "100", "--cr-r", "0"}, "", {"  fmin = 0.01 MHz, fmax = 100.00 MHz\n"}},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        SCOPED_TRACE(c.err);
        // r.err is compared whole, so the clamps must be the only stderr output, and values right
        // at the limits must produce none.
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        for (const std::string& line : c.summary)
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
    }
    // The machine-readable outputs stay as they are; stderr says it there too.
    const std::vector<std::string> machine[] = {{"--json", "--fmax", "108"}, {"--normwerte", "E6", "--json", "--fmax", "108"}};
    // With JSON output the warning still goes to stderr, and stdout stays one parseable document.
    for (const auto& args : machine) {
        const Outcome r = run(args);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "velkor-calc: fmax 108 liegt über 100 MHz; gerechnet wird mit 100\n");
        EXPECT_TRUE(json::accept(r.out));
    }
}

// --normwerte: every pair's band must be the band the window shows when the
// pair is typed into the chosen-value fields and the check button pressed.
TEST(VelkorCalcNormwerte, EveryPairIsTheWindowsCheckOfThatPair)
{
    const json j = run_json({"--normwerte", "E12"});
    EXPECT_EQ(j.at("reihe"), "E12");
    EXPECT_EQ(j.at("gewuenscht_mhz"), (json{{"fmin", 13.95}, {"fmax", 14.4}}));
    // For each variant: the flags that type in chosen values, the display fields that hold the
    // check's frequencies, and the E12 neighbours expected below and above the computed values.
    // For example, 15.4 pF lies between 15 and 18.
    const struct {
        const char *cr_flag, *cp_flag, *low_field, *high_field;
        json cr_near, cp_near;
    } variants[] = {
        {"--cr-r", "--cp-r", "BerechneteFrequenzMinRJLabeledFloatEdit", "BerechneteFrequenzMaxRJLabeledFloatEdit",
         {{"darunter", 15}, {"darueber", 18}}, {{"darunter", 100}, {"darueber", 120}}},
        {"--cr-p", "--cp-p", "BerechneteFrequenzMinPJLabeledFloatEdit", "BerechneteFrequenzMaxPJLabeledFloatEdit",
         {{"darunter", 180}, {"darueber", 220}}, {{"darunter", 270}, {"darueber", 330}}},
    };
    for (std::size_t v = 0; v < 2; ++v) {
        SCOPED_TRACE(v + 1);
        const json& got = j.at("varianten").at(v);
        // A null "uebersprungen" means the variant was not skipped.
        EXPECT_EQ(got.at("uebersprungen"), nullptr);
        EXPECT_EQ(got.at("normwerte_cr_pf"), variants[v].cr_near);
        EXPECT_EQ(got.at("normwerte_cp_pf"), variants[v].cp_near);
        const json& pairs = got.at("kombinationen");
        // Four pairs: each of the two Cr neighbours with each of the two Cp neighbours.
        ASSERT_EQ(pairs.size(), 4u);
        std::vector<std::pair<double, double>> seen;
        for (const json& p : pairs) {
            seen.emplace_back(p.at("cr_pf").get<double>(), p.at("cp_pf").get<double>());
            // Each pair is fed back as chosen values in a fresh run. dump() gives the number's
            // JSON text, which the command line parses as a number.
            const json window =
                run_json({variants[v].cr_flag, p.at("cr_pf").dump(), variants[v].cp_flag, p.at("cp_pf").dump()});
            const json& d = window.at("display_fields");
            EXPECT_BITEQ(number(p.at("fmin_mhz")), number(d.at(variants[v].low_field).at("value")));
            EXPECT_BITEQ(number(p.at("fmax_mhz")), number(d.at(variants[v].high_field).at("value")));
            // The offsets are the rounded kHz distance from the wanted edges. For 15/120 pF,
            // 13.877 MHz gives 13877 − 13950 = −73.
            EXPECT_EQ(p.at("dfmin_khz"), std::lround(number(p.at("fmin_mhz")) * 1000) - 13950);
            EXPECT_EQ(p.at("dfmax_khz"), std::lround(number(p.at("fmax_mhz")) * 1000) - 14400);
        }
        // Sorted because the pairs come ranked by quality, not by value.
        std::sort(seen.begin(), seen.end());
        const double cr[] = {variants[v].cr_near["darunter"], variants[v].cr_near["darueber"]};
        const double cp[] = {variants[v].cp_near["darunter"], variants[v].cp_near["darueber"]};
        EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{
                            {cr[0], cp[0]}, {cr[0], cp[1]}, {cr[1], cp[0]}, {cr[1], cp[1]}}));
    }
    // The worked case: variant 1 with 15 pF and 120 pF, the nearest to the design.
    const json& best = j.at("varianten").at(0).at("kombinationen").at(0);
    // The worst deviation is the larger of |−73| and |−93|, so 93. ueberschuss_khz is null because
    // this pair does not cover the band.
    EXPECT_EQ(best, (json{{"cr_pf", 15}, {"cp_pf", 120}, {"fmin_mhz", 13.877}, {"fmax_mhz", 14.307},
                          {"dfmin_khz", -73}, {"dfmax_khz", -93}, {"ueberdeckt", false},
                          {"ueberschuss_khz", nullptr}, {"max_abweichung_khz", 93}}));
}

// Covering pairs first by least excess, then the rest by least worst edge.
TEST(VelkorCalcNormwerte, BestFirst)
{
    const std::vector<std::string> arg_sets[] = {
        {"--normwerte", "E12"},
        {"--normwerte", "E24", "--fmin", "13.9"},
        {"--normwerte", "E12", "--fmin", "14", "--fmax", "14.3"},
        {"--normwerte", "E6", "--L", "2.2"},
    };
    std::size_t covered_seen = 0;
    for (const auto& args : arg_sets) {
        const json j = run_json(args);
        for (const json& v : j.at("varianten")) {
            const json& pairs = v.at("kombinationen");
            // Checks the ranking between each pair and the next one in the list.
            for (std::size_t i = 1; i < pairs.size(); ++i) {
                const json &a = pairs[i - 1], &b = pairs[i];
                SCOPED_TRACE(args[1] + " pair " + std::to_string(i));
                // JSON booleans order false before true, so this requires covering pairs to come
                // first.
                EXPECT_GE(a.at("ueberdeckt"), b.at("ueberdeckt"));
                if (a.at("ueberdeckt") == b.at("ueberdeckt")) {
                    if (a.at("ueberdeckt") == true)
                        EXPECT_LE(a.at("ueberschuss_khz"), b.at("ueberschuss_khz"));
                    else
                        EXPECT_LE(a.at("max_abweichung_khz"), b.at("max_abweichung_khz"));
                }
            }
            // Counts covering pairs, so the least-excess branch above is not checked only
            // vacuously.
            for (const json& p : pairs) covered_seen += p.at("ueberdeckt") == true;
        }
    }
    EXPECT_GE(covered_seen, 2u);
    // A covering pair wins even when another pair's worst edge is closer.
    const json j = run_json({"--normwerte", "E24", "--fmin", "13.9"});
    const json& pairs = j.at("varianten").at(1).at("kombinationen");
    EXPECT_EQ(pairs[0].at("cr_pf"), 240);
    EXPECT_EQ(pairs[0].at("cp_pf"), 240);
    EXPECT_EQ(pairs[0].at("ueberschuss_khz"), 66);
    EXPECT_EQ(pairs[1].at("max_abweichung_khz"), 39);
}

TEST(VelkorCalcNormwerte, GermanTableAndSkippedVariants)
{
    const Outcome r = run({"--normwerte", "E12"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Table rows are matched with their exact column spacing: rank, Cr, Cp, both frequencies, the
    // signed kHz offsets and the verdict.
    for (const char* line : {
             "Normwerte E12, gewünschter Bereich 13.95 MHz bis 14.40 MHz\n",
             "1. Variante: berechnet Cr = 15.4 pF, Cp = 118.4 pF\n",
             "  Normwerte Cr: 15 pF / 18 pF\n",
             "    1.       15      120    13.877    14.307        -73        -93  nicht überdeckt, größte Abweichung 93 kHz\n",
             "  Normwerte Cp: 270 pF / 330 pF\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;

    const Outcome covered = run({"--normwerte", "E12", "--fmin", "14", "--fmax", "14.3"});
    // The excess of 44 kHz equals the 24 kHz margin below fmin plus the 20 kHz margin above fmax.
    EXPECT_NE(covered.out.find("    1.       12      120    13.976    14.320        -24        +20  überdeckt, Überschuss 44 kHz\n"),
              std::string::npos)
        << covered.out;

    // With negative Cr in both variants, each variant prints a skip line instead of a table.
    const Outcome negative = run({"--normwerte", "E6", "--fmin", "7"});
    ASSERT_EQ(negative.status, 0);
    EXPECT_NE(negative.out.find("  übersprungen: Cr = -4.9 pF ist negativ\n"), std::string::npos) << negative.out;
    EXPECT_NE(negative.out.find("  übersprungen: Cr = -140.2 pF ist negativ\n"), std::string::npos);
    // fmin equal to fmax: variant 2's Cr is NaN, so that variant is skipped with no pairs.
    const json j = run_json({"--normwerte", "E6", "--fmin", "14.4"});
    const json& v2 = j.at("varianten").at(1);
    EXPECT_EQ(v2.at("uebersprungen"), "Cr = NaN pF ist ungültig");
    EXPECT_EQ(v2.at("kombinationen"), json::array());
    // Variant 1 has Cr = 0: no standard value below it, 1 pF above.
    EXPECT_EQ(j.at("varianten").at(0).at("normwerte_cr_pf"), (json{{"darunter", nullptr}, {"darueber", 1}}));
}

// A scratch directory for scale files, removed with its content.
class VelkorCalcSkala : public ::testing::Test {
protected:
    // mkdtemp makes the directory with mode 0700; the unprivileged test opens it up to 0755 so
    // nobody can get inside.
    void SetUp() override
    {
        char tmpl[] = "/tmp/velkor_skala_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Runs even when an ASSERT ended the test early, so files, links, FIFOs and device nodes under
    // dir are all removed.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // fchmod after writing sets the exact mode. open's mode alone cannot do this, because the
    // umask masks it and an existing file keeps its old mode.
    static void write_file(const std::string& path, const std::string& content, mode_t mode)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        // An ASSERT failure here returns only from this helper; the calling test carries on.
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ASSERT_EQ(fchmod(fd, mode), 0);
        close(fd);
    }
    // A failed stat is recorded as a failure and returns zeroed fields.
    static struct stat stat_of(const std::string& path)
    {
        struct stat st{};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st;
    }
    // lstat looks at the link itself, so a symlink written through must still show as S_ISLNK.
    static struct stat lstat_of(const std::string& path)
    {
        struct stat st{};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st;
    }
    // Permission bits including setuid, setgid and sticky, without the file type.
    static unsigned mode_of(const std::string& path) { return stat_of(path).st_mode & 07777; }
    // Temporary files of ours anywhere below `top`.
    static std::vector<std::string> leftovers(const std::string& top)
    {
        // Matches by name prefix only and searches every subdirectory. The tests require an empty
        // result after every scenario, successful or refused.
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(top))
            if (e.path().filename().string().rfind(".velkor-", 0) == 0) found.push_back(e.path());
        return found;
    }

    std::string dir;
};

TEST_F(VelkorCalcSkala, EachKindOfTargetGetsTheScaleAsAUserExpects)
{
    // The reference: a new file.
    const std::string fresh = dir + "/neu.svg";
    // The first run creates the reference scale that every other target is compared with.
    ASSERT_EQ(run({"--skala", fresh}).status, 0);
    const std::string scale = slurp(fresh);
    ASSERT_EQ(scale.rfind("<?xml", 0), 0u);
    // A new file gets mode 0644 under the child's umask of 022.
    EXPECT_EQ(mode_of(fresh), 0644u);
    auto scale_to = [&](const std::string& target) {
        const Outcome r = run({"--skala", target});
        EXPECT_EQ(r.status, 0) << target << ": " << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    };

    // An existing file keeps its mode and, replaced by root, its owner.
    const std::string kept = dir + "/modus.svg";
    // The file starts as 0640 and, when the test runs as root, owned by nobody, so a replacement
    // by a new root-owned file would show in both checks below.
    write_file(kept, "alt", 0640);
    if (can_drop_privileges()) {
        ASSERT_EQ(chown(kept.c_str(), kNobody, kNobody), 0);
    }
    scale_to(kept);
    EXPECT_EQ(slurp(kept), scale);
    EXPECT_EQ(mode_of(kept), 0640u);
    if (can_drop_privileges()) {
        EXPECT_EQ(stat_of(kept).st_uid, kNobody);
    }

    // A link is followed, relative to where it lies, and stays a link; so is
    // a link to a file that does not exist yet.
    ASSERT_EQ(mkdir((dir + "/unter").c_str(), 0755), 0);
    // ins-leere.svg points at entsteht.svg, which does not exist yet; the target must be resolved
    // in the link's own directory unter, not in the working directory.
    write_file(dir + "/unter/echt.svg", "alt", 0644);
    ASSERT_EQ(symlink("unter/echt.svg", (dir + "/link.svg").c_str()), 0);
    ASSERT_EQ(symlink("entsteht.svg", (dir + "/unter/ins-leere.svg").c_str()), 0);
    scale_to(dir + "/link.svg");
    scale_to(dir + "/unter/ins-leere.svg");
    EXPECT_EQ(slurp(dir + "/unter/echt.svg"), scale);
    EXPECT_EQ(slurp(dir + "/unter/entsteht.svg"), scale);
    EXPECT_TRUE(S_ISLNK(lstat_of(dir + "/link.svg").st_mode));
    EXPECT_TRUE(S_ISLNK(lstat_of(dir + "/unter/ins-leere.svg").st_mode));

    // Hard links all see the new scale.
    write_file(dir + "/a.svg", "alt", 0644);
    // After the run both names must share one inode, so the file was rewritten, not replaced by a
    // new file that would split the two names.
    ASSERT_EQ(link((dir + "/a.svg").c_str(), (dir + "/b.svg").c_str()), 0);
    scale_to(dir + "/a.svg");
    EXPECT_EQ(slurp(dir + "/b.svg"), scale);
    EXPECT_EQ(stat_of(dir + "/a.svg").st_ino, stat_of(dir + "/b.svg").st_ino);

    // A FIFO with a reader gets the scale and stays a FIFO. The reader is open
    // before the run and the scale fits the pipe, so neither side waits.
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // O_NONBLOCK lets this open return without a writer. With this reader already present, the
    // program's open for writing does not have to wait.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    scale_to(fifo);
    std::string piped;
    char buf[4096];
    // read returns 0 once every writer has closed; the program has exited by now, so the loop ends
    // at the end of the scale.
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) piped.append(buf, static_cast<std::size_t>(n));
    close(reader);
    EXPECT_EQ(piped, scale);
    EXPECT_TRUE(S_ISFIFO(lstat_of(fifo).st_mode));

    // A device node of our own (the null device), where root may make one.
    const std::string device = dir + "/null";
    // mknod needs privileges; when it fails, this case is skipped without a message.
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        scale_to(device);
        EXPECT_TRUE(S_ISCHR(lstat_of(device).st_mode));
    }

    // "-" and any name of standard output: the scale is all stdout carries.
    RunOptions in_dir;
    in_dir.cwd = dir;
    const Outcome dash = run_with({"--skala", "-"}, in_dir);
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, scale);
    EXPECT_NE(access((dir + "/-").c_str(), F_OK), 0);
    // /proc/self/fd/1 resolves in the program to its own stdout, so writing through this name must
    // reach the captured output.
    ASSERT_EQ(symlink("/proc/self/fd/1", (dir + "/stdout").c_str()), 0);
    EXPECT_EQ(scale_to(dir + "/stdout").out, scale);

    // A temporary file left by a run killed long ago is in nobody's way and
    // stays as it is; nor does the longest name a directory takes fail.
    const std::string stale = dir + "/alt.svg";
    // A sibling named .tmp must be neither used nor removed by the run.
    write_file(stale + ".tmp", "halb", 0644);
    scale_to(stale);
    EXPECT_EQ(slurp(stale), scale);
    EXPECT_EQ(slurp(stale + ".tmp"), "halb");
    // Names of 252 to 255 bytes, up to the usual 255-byte limit for one directory entry on Linux
    // file systems, must still be written.
    for (std::size_t length = 252; length <= 255; ++length) {
        // length − 4 letters plus ".svg" gives a name of exactly length bytes.
        const std::string longest = dir + '/' + std::string(length - 4, 'l') + ".svg";
        scale_to(longest);
        EXPECT_EQ(slurp(longest), scale) << length;
    }

    // Refused: a directory, a directory that is not there.
    const struct {
        std::string target;
        const char* cause;
    } refused[] = {
        {dir + "/unter", "Ist ein Verzeichnis"},
        {dir + "/fehlt/skala.svg", "Datei oder Verzeichnis nicht gefunden"},
    };
    for (const auto& c : refused) {
        const Outcome r = run({"--skala", c.target});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // The message names the target as given, followed by the German reason.
        EXPECT_EQ(r.err, "velkor-calc: " + c.target + " konnte nicht geschrieben werden: " +
                             c.cause + "\n");
    }
    // The refused directory is still a directory and was not replaced.
    EXPECT_TRUE(S_ISDIR(lstat_of(dir + "/unter").st_mode));
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

// A disk too full for the new file leaves the old one as it was: replaced
// whole, or, with a second hard link, written in place only once its room
// is reserved.
TEST_F(VelkorCalcSkala, FullDiskLeavesTheOldFileAsItWas)
{
    const std::string mnt = dir + "/mnt";
    ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
    // Mounting needs privileges; without them the test is skipped.
    if (mount("velkor-test", mnt.c_str(), "tmpfs", 0, "size=24k,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    // Two 6000-byte files, one of them with a second name, fill about half of the 24 kB tmpfs. A
    // picture of some 60 kB can fit neither beside the old file nor in its place.
    const std::string old(6000, 'a');
    write_file(mnt + "/allein.png", old, 0644);
    write_file(mnt + "/verlinkt.png", old, 0644);
    // The second name is what makes verlinkt.png differ from allein.png.
    ASSERT_EQ(link((mnt + "/verlinkt.png").c_str(), (mnt + "/zweiter.png").c_str()), 0);
    for (const std::string name : {"allein.png", "verlinkt.png"}) {
        SCOPED_TRACE(name);
        const std::string target = mnt + "/" + name;
        // Some 60 kB of picture.
        const Outcome r = run({"--kurve", target, "--groesse", "2000x2000"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velkor-calc: " + target + " konnte nicht geschrieben werden: Kein Platz mehr auf dem Gerät\n");
        // Compared whole, not printed: the bytes of a picture.
        EXPECT_TRUE(slurp(target) == old) << slurp(target).substr(0, 8);
    }
    // The other name of the linked file still holds the old content.
    EXPECT_TRUE(slurp(mnt + "/zweiter.png") == old);
    EXPECT_EQ(leftovers(mnt), std::vector<std::string>{});
    // A lazy detach, so the unmount succeeds even if something still holds the mount, and TearDown
    // can remove the directory.
    umount2(mnt.c_str(), MNT_DETACH);
}

// A FIFO nobody reads yet: the run says that it waits, and gives the
// scale to the reader that comes.
TEST_F(VelkorCalcSkala, FifoWithoutAReaderIsWaitedForAloud)
{
    const std::string fifo = dir + "/fifo.svg", err_path = dir + "/err";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A fork of its own rather than run_with, because the test must open the reader while the
    // program is still running.
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        // stdout goes to /dev/null; only stderr is watched.
        if (err < 0 || null < 0 || dup2(err, STDERR_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
        execl(VELKOR_CALC_PATH, VELKOR_CALC_PATH, "--skala", fifo.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The line comes before the wait; a run that stays silent fails here.
    const std::string said = "velkor-calc: " + fifo + ": FIFO ohne Leser; warte, bis einer liest\n";
    // Polls every 10 ms for up to 2000 rounds, about 20 s, until stderr holds exactly the
    // announcement; only then is a reader opened.
    for (int i = 0; i < 2000 && slurp(err_path) != said; ++i) usleep(10000);
    EXPECT_EQ(slurp(err_path), said);
    // This blocking open returns once the program has the FIFO open for writing.
    const int reader = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    std::string piped;
    char buf[4096];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) piped.append(buf, static_cast<std::size_t>(n));
    close(reader);
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
    // The bytes read from the FIFO must equal the scale written to stdout.
    EXPECT_EQ(piped, run({"--skala", "-"}).out);
}

// The dial and the chart in one file would leave only the chart: refused
// however the two names reach it, before anything is written.
TEST_F(VelkorCalcSkala, OneFileByTwoNamesIsRefused)
{
    write_file(dir + "/da.svg", "alt", 0644);
    ASSERT_EQ(link((dir + "/da.svg").c_str(), (dir + "/hart.svg").c_str()), 0);
    ASSERT_EQ(symlink("da.svg", (dir + "/link.svg").c_str()), 0);
    ASSERT_EQ(symlink("kommt.svg", (dir + "/ins-leere.svg").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/unter").c_str(), 0755), 0);
    // Each pair reaches one file in a different way: one relative name written two ways, a path
    // through unter/.., relative and absolute names, a hard link, a symlink, and a dangling
    // symlink with the file it would create.
    const struct {
        std::string skala, kurve;
    } pairs[] = {
        {"./neu.svg", "neu.svg"},
        {"neu.svg", dir + "/unter/../neu.svg"},
        {"da.svg", dir + "/da.svg"},
        {"da.svg", "hart.svg"},
        {"link.svg", "da.svg"},
        {"ins-leere.svg", "kommt.svg"},
    };
    RunOptions in_dir;
    in_dir.cwd = dir;
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.skala + " " + p.kurve);
        const Outcome r = run_with({"--skala", p.skala, "--kurve", p.kurve}, in_dir);
        // Exit 2, like the other command-line errors, so the check happens before anything is
        // written.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  "velkor-calc: --skala " + p.skala + " und --kurve " + p.kurve + " nennen dieselbe Datei");
    }
    // Nothing was written, and neither the new nor the dangling link's target file exists.
    EXPECT_EQ(slurp(dir + "/da.svg"), "alt");
    EXPECT_NE(access((dir + "/neu.svg").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/kommt.svg").c_str(), F_OK), 0);
    // Two files beside each other are two files.
    const Outcome both = run_with({"--skala", "neu.svg", "--kurve", "unter/neu.svg"}, in_dir);
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_NE(slurp(dir + "/neu.svg"), slurp(dir + "/unter/neu.svg"));
}

// As a user without root's rights: what a plain `>` could write is written,
// what it could not is refused with the reason, and nothing is left behind.
TEST_F(VelkorCalcSkala, UnprivilegedUserWritesWhatAPlainRedirectCould)
{
    if (!can_drop_privileges()) GTEST_SKIP() << "needs root to run as another user";
    // nobody needs to be able to enter dir to reach the files below it.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // closed is root's and 0755, so nobody cannot create or rename files in it; in sticky anyone
    // may create files, but only the owner may delete or rename them.
    const std::string closed = dir + "/root", sticky = dir + "/sticky";
    ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(sticky.c_str(), 01777), 0);
    // chmod again because mkdir's mode is masked by the umask: under 022, 01777 would come out as
    // 01755.
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    // The offen files are writable by anyone; fremd.svg is root's and read-only for others.
    write_file(closed + "/offen.svg", "alt", 0666);
    write_file(sticky + "/offen.svg", "alt", 0666);
    write_file(sticky + "/fremd.svg", "alt", 0644);
    RunOptions nobody;
    nobody.unprivileged = true;
    // The reference scale, made by a plain root run on stdout.
    const std::string scale = run({"--skala", "-"}).out;

    // Written in place: owner, mode and inode stay.
    for (const std::string& target : {closed + "/offen.svg", sticky + "/offen.svg"}) {
        const ino_t inode = stat_of(target).st_ino;
        const Outcome r = run_with({"--skala", target}, nobody);
        EXPECT_EQ(r.status, 0) << target << ": " << r.err;
        EXPECT_EQ(slurp(target), scale);
        EXPECT_EQ(stat_of(target).st_ino, inode);
        EXPECT_EQ(stat_of(target).st_uid, 0u);
        EXPECT_EQ(mode_of(target), 0666u);
    }
    // Devices and standard output by their /dev names.
    const Outcome null = run_with({"--skala", "/dev/null"}, nobody);
    EXPECT_EQ(null.status, 0) << null.err;
    // /dev/null is still a character device after being written to.
    EXPECT_TRUE(S_ISCHR(lstat_of("/dev/null").st_mode));
    const Outcome out = run_with({"--skala", "/dev/stdout"}, nobody);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, scale);

    // One file cannot be created and the other cannot be written, exactly as a plain redirect
    // would fail.
    const std::string refused[] = {closed + "/neu.svg", sticky + "/fremd.svg"};
    for (const std::string& target : refused) {
        const Outcome r = run_with({"--skala", target}, nobody);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velkor-calc: " + target +
                             " konnte nicht geschrieben werden: Keine Berechtigung\n");
    }
    EXPECT_NE(access((closed + "/neu.svg").c_str(), F_OK), 0);
    // The read-only file keeps its old content, and no temporary files are left anywhere below
    // dir.
    EXPECT_EQ(slurp(sticky + "/fremd.svg"), "alt");
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

}  // namespace
