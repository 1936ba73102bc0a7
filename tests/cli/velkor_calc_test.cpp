// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc end to end: the real program, its real output, its exit code.
// The figures are the window's worked examples; they must come through the
// command line, the form model and the JSON/CSV writers unchanged.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/exact.h"

extern char** environ;

namespace {

using nlohmann::json;

struct Outcome {
    std::string out, err;
    int status = -1;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs velkor-calc with `args` and LC_ALL=`locale`; stdout and stderr go to
// files, so neither can block the other.
Outcome run(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8")
{
    char out_path[] = "/tmp/velkor_calc_test_out_XXXXXX";
    char err_path[] = "/tmp/velkor_calc_test_err_XXXXXX";
    const int out_fd = mkstemp(out_path);
    const int err_fd = mkstemp(err_path);

    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("LC_ALL=", 0) != 0) env_store.emplace_back(*e);
    env_store.push_back("LC_ALL=" + locale);
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_store{VELKOR_CALC_PATH};
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fa, err_fd, STDERR_FILENO);
    pid_t pid = 0;
    Outcome r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    close(out_fd);
    close(err_fd);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    unlink(out_path);
    unlink(err_path);
    return r;
}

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
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity") return INFINITY;
        if (s == "-Infinity") return -INFINITY;
        ADD_FAILURE() << "not a number name: " << s;
        return 0;
    }
    return j.get<double>();
}

TEST(VelkorCalcJson, DefaultRunIsTheWorkedExample)
{
    const Outcome r = run({"--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Shortest round-trip text, not "180.0".
    EXPECT_NE(r.out.find("[14.398917024493425,180]"), std::string::npos);

    const json j = json::parse(r.out);
    ASSERT_EQ(j.size(), 4u);
    const json& d = j.at("display_fields");
    ASSERT_EQ(d.size(), 10u);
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
        ASSERT_EQ(f.size(), 3u);
        EXPECT_BITEQ(number(f.at("value")), s.value);
        EXPECT_EQ(f.at("text"), s.text);
        EXPECT_EQ(f.at("colour"), s.colour);
    }

    const json& e = j.at("entry_fields");
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e.at("fmaxFloatSpinEdit"), (json{{"value", 14.4}, {"text", "14.40"}, {"enabled", true}}));
    EXPECT_EQ(e.at("LFloatSpinEdit").at("text"), "1.00");
    EXPECT_BITEQ(number(e.at("Cp_PFloatSpinEdit").at("value")), 272.5);
    EXPECT_EQ(e.at("Cr_RFloatSpinEdit").at("enabled"), true);
    EXPECT_EQ(j.at("enabled"), (json{{"CrCpBerechnen", true}}));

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
    for (std::size_t i = 0; i < cs.size(); ++i) {
        EXPECT_BITEQ(number(cs[i][0]), 14.626630167458663) << i;
        EXPECT_EQ(cp[i][0], "Infinity") << i;
    }
}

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
        auto args = c.args;
        args.push_back("--csv");
        const Outcome r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), c.rows + 1) << r.out.substr(0, 200);
        EXPECT_EQ(lines[0], "winkel_grad,f_variante1_mhz,f_variante2_mhz");
        if (c.first) {
            EXPECT_EQ(lines[1], c.first);
            EXPECT_EQ(lines.back(), c.last);
        }
        if (c.rows == 101) {
            EXPECT_EQ(lines.back().substr(0, 24), "-1.5265566588595902e-16,");
        }
    }
}

TEST(VelkorCalcSummary, MarksNegativeAndInvalidResults)
{
    struct Case {
        std::vector<std::string> args;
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
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    std::setlocale(LC_ALL, "C");
    const std::vector<std::string> arg_sets[] = {
        {}, {"--json"}, {"--csv"}, {"--fmin", "13.5", "--L", "1.25", "--cr-p", "1234.5", "--json"}, {"--fmin", "14.4"},
        {"--normwerte", "E24"}};
    for (const auto& args : arg_sets) {
        const Outcome c = run(args, "C.UTF-8");
        const Outcome de = run(args, "de_DE.UTF-8");
        EXPECT_EQ(c.status, 0);
        EXPECT_EQ(de.status, 0) << de.err;
        EXPECT_EQ(de.out, c.out);
    }
}

TEST(VelkorCalc, BadCommandLineExitsTwoWithNothingOnStdout)
{
    const std::vector<std::string> bad[] = {
        {"--foo"}, {"--fmin", "abc"}, {"--fmin", "13,95"}, {"--fmin", "1x"}, {"--fmin"}, {"--csv", "--json"},
        {"stray"}, {"--L", ""}, {"--cr-r", "nan"},
        {"--normwerte", "E7"}, {"--normwerte"}, {"--normwerte", "E12", "--csv"}, {"--normwerte", "E12", "--cr-r", "15"},
        {"--variante", "1"}, {"--skala", "/tmp/velkor_bad.svg", "--variante", "3"},
        {"--skala", "/tmp/velkor_bad.svg", "--durchmesser", "10"},
        {"--skala", "/tmp/velkor_bad.svg", "--durchmesser", "abc"}, {"--skala"},
    };
    for (const auto& args : bad) {
        const Outcome r = run(args);
        SCOPED_TRACE(args.empty() ? "" : args[0] + (args.size() > 1 ? " " + args[1] : ""));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("velkor-calc: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("Aufruf: velkor-calc"), std::string::npos) << r.err;
    }
    EXPECT_NE(access("/tmp/velkor_bad.svg", F_OK), 0);
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--cvmax"), std::string::npos);
}

// --normwerte: every pair's band must be the band the window shows when the
// pair is typed into the chosen-value fields and the check button pressed.
TEST(VelkorCalcNormwerte, EveryPairIsTheWindowsCheckOfThatPair)
{
    const json j = run_json({"--normwerte", "E12"});
    EXPECT_EQ(j.at("reihe"), "E12");
    EXPECT_EQ(j.at("gewuenscht_mhz"), (json{{"fmin", 13.95}, {"fmax", 14.4}}));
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
        EXPECT_EQ(got.at("uebersprungen"), nullptr);
        EXPECT_EQ(got.at("normwerte_cr_pf"), variants[v].cr_near);
        EXPECT_EQ(got.at("normwerte_cp_pf"), variants[v].cp_near);
        const json& pairs = got.at("kombinationen");
        ASSERT_EQ(pairs.size(), 4u);
        std::vector<std::pair<double, double>> seen;
        for (const json& p : pairs) {
            seen.emplace_back(p.at("cr_pf").get<double>(), p.at("cp_pf").get<double>());
            const json window =
                run_json({variants[v].cr_flag, p.at("cr_pf").dump(), variants[v].cp_flag, p.at("cp_pf").dump()});
            const json& d = window.at("display_fields");
            EXPECT_BITEQ(number(p.at("fmin_mhz")), number(d.at(variants[v].low_field).at("value")));
            EXPECT_BITEQ(number(p.at("fmax_mhz")), number(d.at(variants[v].high_field).at("value")));
            EXPECT_EQ(p.at("dfmin_khz"), std::lround(number(p.at("fmin_mhz")) * 1000) - 13950);
            EXPECT_EQ(p.at("dfmax_khz"), std::lround(number(p.at("fmax_mhz")) * 1000) - 14400);
        }
        std::sort(seen.begin(), seen.end());
        const double cr[] = {variants[v].cr_near["darunter"], variants[v].cr_near["darueber"]};
        const double cp[] = {variants[v].cp_near["darunter"], variants[v].cp_near["darueber"]};
        EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{
                            {cr[0], cp[0]}, {cr[0], cp[1]}, {cr[1], cp[0]}, {cr[1], cp[1]}}));
    }
    // The worked case: variant 1 with 15 pF and 120 pF, the nearest to the design.
    const json& best = j.at("varianten").at(0).at("kombinationen").at(0);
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
            for (std::size_t i = 1; i < pairs.size(); ++i) {
                const json &a = pairs[i - 1], &b = pairs[i];
                SCOPED_TRACE(args[1] + " pair " + std::to_string(i));
                EXPECT_GE(a.at("ueberdeckt"), b.at("ueberdeckt"));
                if (a.at("ueberdeckt") == b.at("ueberdeckt")) {
                    if (a.at("ueberdeckt") == true)
                        EXPECT_LE(a.at("ueberschuss_khz"), b.at("ueberschuss_khz"));
                    else
                        EXPECT_LE(a.at("max_abweichung_khz"), b.at("max_abweichung_khz"));
                }
            }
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
    for (const char* line : {
             "Normwerte E12, gewünschter Bereich 13.95 MHz bis 14.40 MHz\n",
             "1. Variante: berechnet Cr = 15.4 pF, Cp = 118.4 pF\n",
             "  Normwerte Cr: 15 pF / 18 pF\n",
             "    1.       15      120    13.877    14.307        -73        -93  nicht überdeckt, größte Abweichung 93 kHz\n",
             "  Normwerte Cp: 270 pF / 330 pF\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;

    const Outcome covered = run({"--normwerte", "E12", "--fmin", "14", "--fmax", "14.3"});
    EXPECT_NE(covered.out.find("    1.       12      120    13.976    14.320        -24        +20  überdeckt, Überschuss 44 kHz\n"),
              std::string::npos)
        << covered.out;

    const Outcome negative = run({"--normwerte", "E6", "--fmin", "7"});
    ASSERT_EQ(negative.status, 0);
    EXPECT_NE(negative.out.find("  übersprungen: Cr = -4.9 pF ist negativ\n"), std::string::npos) << negative.out;
    EXPECT_NE(negative.out.find("  übersprungen: Cr = -140.2 pF ist negativ\n"), std::string::npos);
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
    void SetUp() override
    {
        char tmpl[] = "/tmp/velkor_skala_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string dir;
};

TEST_F(VelkorCalcSkala, UnwritablePathIsOneLineAndExitOne)
{
    const Outcome r = run({"--skala", dir + "/fehlt/skala.svg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("velkor-calc: Fehler: " + dir + "/fehlt/skala.svg.tmp konnte nicht geschrieben werden: ", 0),
              0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);

    // A directory in the way of the rename: the old content stays, no .tmp.
    const std::string blocked = dir + "/besetzt.svg";
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    EXPECT_EQ(run({"--skala", blocked}).status, 1);
    EXPECT_NE(access((blocked + ".tmp").c_str(), F_OK), 0);

    // A link planted at the temporary name is neither followed nor removed.
    const std::string victim = dir + "/fremd.txt", target = dir + "/ziel.svg";
    { std::ofstream(victim) << "fremd"; }
    ASSERT_EQ(symlink(victim.c_str(), (target + ".tmp").c_str()), 0);
    const Outcome planted = run({"--skala", target});
    EXPECT_EQ(planted.status, 1);
    EXPECT_NE(planted.err.find(target + ".tmp konnte nicht geschrieben werden: "), std::string::npos) << planted.err;
    EXPECT_EQ(slurp(victim), "fremd");
    struct stat st{};
    EXPECT_EQ(lstat((target + ".tmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}

}  // namespace
