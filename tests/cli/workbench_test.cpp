// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc's figures for the builder, end to end through the real
// program: the stray capacitance, the recommended parts and each dial's
// linearity, each checked against the textbook formulas rather than the
// program's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/calc_process.h"
#include "tests/support/textbook.h"

namespace velkor::testing {
namespace {

using nlohmann::json;

// Appends --json, runs the program and parses whatever it printed to standard output. A non-zero
// exit is recorded as a test failure but the parse is still tried. If the output is not JSON,
// json::parse throws and the test aborts.
json run_json(std::vector<std::string> args)
{
    args.push_back("--json");
    const CalcOutcome r = run_calc(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
}

// Looks the field up in display_fields first and falls back to entry_fields. If the field is in
// neither group, at() throws.
double value(const json& state, const char* field)
{
    const json& group = state.at("display_fields").contains(field) ? state.at("display_fields") : state.at("entry_fields");
    return group.at(field).at("value").get<double>();
}

// The band fields keep three decimals.
double field_rounding(long double mhz) { return std::round(static_cast<double>(mhz) * 1000) / 1000; }

// Each argument set is run once as it is, then once with each zero-like stray appended. Exit
// status, stdout and stderr must all match the plain run byte for byte. The sets cover text, JSON,
// CSV, --normwerte, a narrowed band and explicitly chosen parts.
TEST(Stray, ZeroChangesNoByteOfAnyOutput)
{
    const std::vector<std::string> arg_sets[] = {
        {}, {"--json"}, {"--csv"}, {"--normwerte", "E12"}, {"--normwerte", "E24", "--json"},
        {"--fmin", "7"}, {"--cr-r", "16", "--cp-p", "300", "--json"}, {"--fmin", "14.4", "--normwerte", "E6"},
    };
    // Both option spellings appear, along with a negative zero and 0.04. All three must behave
    // exactly like leaving the stray option out.
    const std::vector<std::string> zeros[] = {{"--streu", "0"}, {"--stray", "0.04"}, {"--streu", "-0"}};
    for (const auto& args : arg_sets) {
        const CalcOutcome plain = run_calc(args);
        for (const auto& zero : zeros) {
            auto with = args;
            // The stray option always goes after the other arguments, so an option order that
            // matters would show up here.
            with.insert(with.end(), zero.begin(), zero.end());
            const CalcOutcome r = run_calc(with);
            // The trace names only the first argument of the set and the zero option, which is
            // enough to tell the failing combination apart.
            SCOPED_TRACE((args.empty() ? std::string("()") : args[0]) + " " + zero[0] + " " + zero[1]);
            EXPECT_EQ(r.status, plain.status);
            EXPECT_EQ(r.out, plain.out);
            EXPECT_EQ(r.err, plain.err);
        }
    }
}

// The first half keeps the parts of the no-stray design (15.4/118.4 and 218.4/272.5) and only adds
// 10 pF. The displayed band edges must equal the textbook figures rounded to three decimals.
// Within each variant, the low edge is taken with the variable capacitor at 50 pF and the high
// edge at 5 pF, with L = 1.
TEST(Stray, TenPicofaradsMoveTheTwentyMetreBand)
{
    // The design without stray, built with 10 pF across the coil.
    const json old = run_json({"--streu", "10", "--cr-r", "15.4", "--cp-r", "118.4", "--cr-p", "218.4", "--cp-p", "272.5"});
    const long double low1 = textbook_MHz(1, textbook_total(1, 15.4L, 118.4L, 50, 10));
    EXPECT_EQ(value(old, "BerechneteFrequenzMinRJLabeledFloatEdit"), field_rounding(low1));
    EXPECT_EQ(value(old, "BerechneteFrequenzMaxRJLabeledFloatEdit"),
              field_rounding(textbook_MHz(1, textbook_total(1, 15.4L, 118.4L, 5, 10))));
    EXPECT_EQ(value(old, "BerechneteFrequenzMinPJLabeledFloatEdit"),
              field_rounding(textbook_MHz(1, textbook_total(2, 218.4L, 272.5L, 50, 10))));
    EXPECT_EQ(value(old, "BerechneteFrequenzMaxPJLabeledFloatEdit"),
              field_rounding(textbook_MHz(1, textbook_total(2, 218.4L, 272.5L, 5, 10))));
    // Down by 507 kHz at the low edge: more than the whole 450 kHz band.
    const long double without = textbook_MHz(1, textbook_total(1, 15.4L, 118.4L, 50));
    // The shift is expressed in kHz: the difference in MHz times 1000, rounded to a whole number.
    EXPECT_EQ(std::llround((without - low1) * 1000), 507);
    // Pins the rounded field to a literal, so a wrong textbook helper cannot hide an error by
    // agreeing with the program.
    EXPECT_EQ(value(old, "BerechneteFrequenzMinRJLabeledFloatEdit"), 13.443);

    // Designed with the stray: variant 2 changes both parts, 218/272 to 201/249.
    const json j = run_json({"--streu", "10"});
    const json& d = j.at("display_fields");
    EXPECT_EQ(d.at("Cr_RJLabeledFloatEdit").at("text"), "15.4");
    // 108.4 is the no-stray variant-1 Cp of 118.4 less the 10 pF stray.
    EXPECT_EQ(d.at("Cp_SJLabeledFloatEdit").at("text"), "108.4");
    EXPECT_EQ(d.at("Cr_PJLabeledFloatEdit").at("text"), "201.1");
    EXPECT_EQ(d.at("Cp_PJLabeledFloatEdit").at("text"), "248.8");
    // The network figures are the 122.2 and 130.2 pF needed at fmax and fmin with the stray
    // subtracted. They are what the capacitor, Cr and Cp must supply themselves.
    EXPECT_EQ(j.at("streukapazitaet"), (json{{"cs_pf", 10}, {"netz_cmin_pf", 112.2}, {"netz_cmax_pf", 120.2}}));
    // The chosen values reach the wanted band with the stray, to the 0.1 pF
    // the design works in, and the curves carry the stray at every point.
    const struct {
        int variant;
        const char *cr, *cp, *low, *high, *series;
    } variants[] = {
        {1, "Cr_RFloatSpinEdit", "Cp_RFloatSpinEdit", "BerechneteFrequenzMinRJLabeledFloatEdit",
         "BerechneteFrequenzMaxRJLabeledFloatEdit", "f_Cs_ChartLineSeries"},
        {2, "Cr_PFloatSpinEdit", "Cp_PFloatSpinEdit", "BerechneteFrequenzMinPJLabeledFloatEdit",
         "BerechneteFrequenzMaxPJLabeledFloatEdit", "f_Cp_ChartLineSeries"},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.variant);
        // Reads the chosen spin-edit values rather than the display text, so the reference uses
        // exactly the parts the program checked.
        const long double cr = value(j, v.cr), cp = value(j, v.cp);
        const long double low = textbook_MHz(1, textbook_total(v.variant, cr, cp, 50, 10));
        const long double high = textbook_MHz(1, textbook_total(v.variant, cr, cp, 5, 10));
        EXPECT_EQ(value(j, v.low), field_rounding(low));
        EXPECT_EQ(value(j, v.high), field_rounding(high));
        // The recomputed edges must land within 3 kHz of the wanted 13.95 and 14.4 MHz.
        EXPECT_NEAR(static_cast<double>(low), 13.95, 0.003);
        EXPECT_NEAR(static_cast<double>(high), 14.4, 0.003);
        const json& points = j.at("series").at(v.series);
        ASSERT_EQ(points.size(), 100u);
        for (std::size_t k : {0u, 33u, 99u}) {
            // Point k is expected at Cv = 5 + 0.45·k pF, which is a 45 pF swing in 100 steps. For
            // example, k = 33 gives 19.85 pF and k = 99 gives 49.55 pF.
            const long double f = textbook_MHz(1, textbook_total(v.variant, cr, cp, 5 + 0.45L * k, 10));
            EXPECT_NEAR(points[k][0].get<double>(), static_cast<double>(f), 1e-12) << k;
        }
    }

    // Plain text run; each expected line must appear somewhere in the output, and a miss prints
    // the whole output.
    const CalcOutcome text = run_calc({"--streu", "10"});
    for (const char* line : {"  Streukapazität: Cs = 10.0 pF (Spule und Verdrahtung, parallel zum ganzen Kreis)\n",
                             "  davon für Drehko, Cr und Cp (ohne Cs): 112.2 pF (bei fmax) bis 120.2 pF (bei fmin)\n",
                             "  Cp = 248.8 pF\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nin:\n" << text.out;
}

// Every case must exit with 2, print nothing on stdout, and start stderr with the program name.
// The message must contain the expected phrase. The usage text may appear only when the command
// line itself is malformed.
TEST(Stray, OneThatLeavesNoSolutionExitsTwo)
{
    const struct {
        std::vector<std::string> args;
        const char* says;
        bool usage;  // a bad command line also prints the help
    } cases[] = {
        {{"--streu", "122.2"}, "Cs = 122.2 pF ist nicht kleiner als die bei fmax nötige Kapazität Cmin = 122.2 pF", false},
        {{"--stray", "1e6", "--csv"}, "ist nicht kleiner als die bei fmax nötige Kapazität", false},
        // The largest double, not in 309 digits.
        {{"--streu", "1e308"},
         "--streu: Cs = 1e+308 pF ist nicht kleiner als die bei fmax nötige Kapazität Cmin = 122.2 pF; kein Cr und "
         "Cp kann das ausgleichen\n",
         false},
        {{"--streu", "119"},
         "mit Cs = 119.0 pF bleibt keiner Variante ein Cr und Cp ≥ 0 (1. Variante: Cp = -0.6 pF, 2. Variante: Cp = "
         "-0.9 pF); ohne Streukapazität ginge es",
         false},
        {{"--normwerte", "E12", "--streu", "130"}, "ist nicht kleiner", false},
        {{"--streu", "-1"}, "--streu: \"-1\" ist keine Kapazität von 0 pF an aufwärts", true},
        {{"--streu", "abc"}, "ist keine Kapazität", true},
        {{"--streu", "1e999"}, "ist keine Kapazität", true},
        {{"--streu", "nan"}, "ist keine Kapazität", true},
        {{"--streu"}, "--streu", true},
    };
    // The cases span a stray equal to Cmin (122.2), a stray far too large, and 1e308 (printed as
    // 1e+308). They also include 119, which is below Cmin but leaves a negative Cp in both
    // variants. The usage errors are a negative value, non-numbers, an overflowing 1e999, nan, and
    // a missing value.
    for (const auto& c : cases) {
        const CalcOutcome r = run_calc(c.args);
        // Guards args[1] because the last case has only the option itself.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 is a starts-with test.
        EXPECT_EQ(r.err.rfind("velkor-calc: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Aufruf: velkor-calc") != std::string::npos, c.usage) << r.err;
    }
    // A limited input is still named before the refusal.
    const CalcOutcome limited = run_calc({"--fmax", "108", "--streu", "10"});
    EXPECT_EQ(limited.status, 2);
    EXPECT_EQ(limited.err,
              "velkor-calc: fmax 108 liegt über 100 MHz; gerechnet wird mit 100\n"
              "velkor-calc: --streu: Cs = 10.0 pF ist nicht kleiner als die bei fmax nötige Kapazität Cmin = 2.5 pF; "
              "kein Cr und Cp kann das ausgleichen\n");

    // Just below the limit a variant still works, and a band too wide for
    // the capacitor without any stray is no fault of the stray's.
    EXPECT_EQ(run_calc({"--streu", "118"}).status, 0);
    // A band wide enough to give negative parts even without a stray still exits with 0 and marks
    // the result "(negativ)". The stray is not blamed for it.
    const CalcOutcome wide = run_calc({"--fmin", "7", "--streu", "5"});
    EXPECT_EQ(wide.status, 0) << wide.err;
    EXPECT_NE(wide.out.find("(negativ)"), std::string::npos);
}

// The recommendation as printed, recomputed: the unit tests go through many
// designs; this one checks that the JSON carries the same figures.
TEST(Normwerte, RecommendationForTheStartValues)
{
    // With E12 the tolerance is 10 %, eight trimmer sizes are offered, and the stray key is absent
    // because no stray was given.
    const json j = run_json({"--normwerte", "E12"});
    EXPECT_EQ(j.at("toleranz_prozent"), 10);
    EXPECT_EQ(j.at("trimmer_pf").size(), 8u);
    EXPECT_FALSE(j.contains("streukapazitaet_pf"));
    // For the start values, variant 1 is expected to use a single 18 pF part as Cr, a fixed 100 pF
    // Cp, and a 5–30 pF trimmer.
    const json& e = j.at("varianten").at(0).at("empfehlung");
    EXPECT_EQ(e.at("cr_teile_pf"), json::array({18}));
    EXPECT_EQ(e.at("cp_fest_pf"), 100);
    EXPECT_EQ(e.at("trimmer_pf"), (json{{"min", 5}, {"max", 30}}));
    for (std::size_t v = 0; v < 2; ++v) {
        SCOPED_TRACE(v + 1);
        const int variant = static_cast<int>(v) + 1;
        const json& rec = j.at("varianten").at(v).at("empfehlung");
        // A null fixed Cp means the trimmer alone forms Cp, so it counts as 0 here.
        const double cr = rec.at("cr_pf"), cp = rec.at("cp_fest_pf").is_null() ? 0.0 : rec.at("cp_fest_pf").get<double>();
        // Recomputes a band with no stray: the fixed Cp plus the trimmer setting form the parallel
        // capacitance. The low edge is at Cv = 50 pF and the high edge at 5 pF, with L = 1.
        auto band_at = [&](double r, double p, double trimmer) {
            return std::pair{textbook_MHz(1, textbook_total(variant, r, static_cast<long double>(p) + trimmer, 50)),
                             textbook_MHz(1, textbook_total(variant, r, static_cast<long double>(p) + trimmer, 5))};
        };
        // Every listed trimmer position must report the textbook band to within 1e-12 MHz.
        for (const json& s : rec.at("trimmer_stellungen")) {
            const auto [low, high] = band_at(cr, cp, s.at("trimmer_pf"));
            EXPECT_NEAR(s.at("fmin_mhz").get<double>(), static_cast<double>(low), 1e-12);
            EXPECT_NEAR(s.at("fmax_mhz").get<double>(), static_cast<double>(high), 1e-12);
        }
        // Four tolerance corners (Cr and Cp each at plus or minus the tolerance). Each corner,
        // with its own trimmer setting, must still cover the whole wanted band.
        ASSERT_EQ(rec.at("toleranzecken").size(), 4u);
        for (const json& c : rec.at("toleranzecken")) {
            const auto [low, high] = band_at(c.at("cr_pf"), c.at("cp_fest_pf"), c.at("trimmer_pf"));
            EXPECT_NEAR(c.at("fmin_mhz").get<double>(), static_cast<double>(low), 1e-12);
            // fmin is compared to the textbook value and fmax is not. Both recomputed edges must
            // still enclose 13.95 to 14.4 MHz.
            EXPECT_LE(low, 13.95L);
            EXPECT_GE(high, 14.4L);
        }
    }

    // The same recommendation in the text output, including a corner row, the used dial range and
    // the heading for the nominal values without a trimmer.
    const CalcOutcome text = run_calc({"--normwerte", "E12"});
    for (const char* line : {
             "  Empfehlung (Toleranz ±10 %): Cr = 18 pF, Cp = 100 pF parallel zu einem Trimmer 5–30 pF\n",
             "    Ecke Cr−, Cp−           16.2    90.0        28.1    13.939    14.412  passend 27.9 bis 28.3 pF\n",
             "    zwischen 33.0° und 175.5°; 37.5° des Drehwinkels bleiben ungenutzt.\n",
             "  Nächste Normwerte ohne Trimmer (Nennwerte; die Toleranz ±10 % ist hier nicht berücksichtigt):\n",
         })
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nin:\n" << text.out;
}

// A choice that serves but leaves the wanted band a sliver of the dial is
// named as such: a large coil and a small Cr, at ±20 %.
TEST(Normwerte, ASliverOfTheDialIsSaidInWords)
{
    // A 22 µH coil and a 10–365 pF capacitor at E6 (±20 %) squeeze the 13.95–14.4 MHz band into a
    // few degrees of rotation.
    const std::vector<std::string> args{"--normwerte", "E6", "--fmin", "13.95", "--fmax", "14.4",
                                        "--L",         "22", "--cvmin", "10",   "--cvmax", "365"};
    const CalcOutcome text = run_calc(args);
    ASSERT_EQ(text.status, 0);
    // Both warning lines must follow each other exactly, the second explaining that the tolerance
    // leaves no better choice.
    EXPECT_NE(text.out.find("    Achtung: der gewünschte Bereich nutzt nur 2.7° des Drehwinkels.\n"
                            "    Mit ±20 % Toleranz geht es hier nicht besser: eine engere Reihe wählen oder die "
                            "Teile ausmessen.\n"),
              std::string::npos)
        << text.out;
    const json j = run_json(args);
    const json& rec = j.at("varianten").at(1).at("empfehlung");
    // More than 90° of the dial stay unused for variant 2.
    EXPECT_GT(rec.at("abgleich").at("ungenutzt_grad").get<double>(), 90);
    // The JSON warning begins with the same sentence as the printed one.
    EXPECT_EQ(rec.at("warnung").get<std::string>().rfind("Achtung: der gewünschte Bereich nutzt nur 2.7°", 0), 0u);
    // The start values at E12 give no warning, so the key holds null.
    EXPECT_EQ(run_json({"--normwerte", "E12"}).at("varianten").at(0).at("empfehlung").at("warnung"), nullptr);
}

// With a stray every band of --normwerte carries it: each neighbour pair's
// band is the check of that pair with the same stray.
TEST(Normwerte, WithAStrayEveryBandCarriesIt)
{
    // The stray is reported once at the top, and variant 1's Cp is the 108.4 pF of the stray
    // design.
    const json j = run_json({"--normwerte", "E12", "--streu", "10"});
    EXPECT_EQ(j.at("streukapazitaet_pf"), 10);
    const json& v1 = j.at("varianten").at(0);
    EXPECT_EQ(v1.at("cp_pf"), 108.4);
    // Each neighbour pair is rechecked by running the program's window calculation with the same
    // Cr, Cp and stray. dump() passes the numbers back in their JSON spelling, so the band edges
    // must be equal exactly.
    for (const json& p : v1.at("kombinationen")) {
        const json window = run_json({"--streu", "10", "--cr-r", p.at("cr_pf").dump(), "--cp-r", p.at("cp_pf").dump()});
        EXPECT_EQ(p.at("fmin_mhz"), value(window, "BerechneteFrequenzMinRJLabeledFloatEdit"));
        EXPECT_EQ(p.at("fmax_mhz"), value(window, "BerechneteFrequenzMaxRJLabeledFloatEdit"));
    }
    const json& rec = v1.at("empfehlung");
    const json& s = rec.at("abgleich");
    // The effective Cp of the trimmed setting is the fixed part plus the trimmer value at that
    // setting.
    const long double cp = rec.at("cp_fest_pf").get<double>() + s.at("trimmer_pf").get<long double>();
    // The trimmed fmin must match the textbook with the 10 pF stray, at Cv = 50 pF.
    EXPECT_NEAR(s.at("fmin_mhz").get<double>(),
                static_cast<double>(textbook_MHz(1, textbook_total(1, rec.at("cr_pf").get<double>(), cp, 50, 10))),
                1e-12);
    const CalcOutcome text = run_calc({"--normwerte", "E12", "--streu", "10"});
    EXPECT_NE(text.out.find("Streukapazität Cs = 10.0 pF parallel zum ganzen Kreis, in jedem Bereich enthalten\n"),
              std::string::npos)
        << text.out;
}

// The slope df/dα by a numeric derivative of the textbook law over the whole
// rotation, its steepest and flattest values wherever they are.
struct Numeric {
    double ratio, last_45_percent;
};

// Samples the angle every 0.25° from 0 to 180°, 721 points in all, using a step of 1e-3° for the
// derivative. The frequency at each angle comes from the textbook capacitor law with the given
// stray. For a perfectly linear dial both slopes are equal and the last 45° carry 25 %.
Numeric numeric_linearity(int variant, long double L, long double cvmin, long double cvmax, long double cr,
                          long double cp, long double cs)
{
    auto f = [&](long double deg) {
        return textbook_MHz(L, textbook_total(variant, cr, cp, textbook_cv(cvmin, cvmax, deg), cs));
    };
    constexpr long double h = 1e-3L;
    long double steepest = 0, flattest = std::numeric_limits<long double>::infinity();
    // i = 0 and i = 720 are the ends of the rotation, where a central difference would step
    // outside 0 to 180°.
    for (int i = 0; i <= 720; ++i) {
        const long double a = i * 0.25L;
        // One-sided at the ends, central inside; all of second order.
        const long double d = i == 0     ? (-3 * f(a) + 4 * f(a + h) - f(a + 2 * h)) / (2 * h)
                              : i == 720 ? (3 * f(a) - 4 * f(a - h) + f(a - 2 * h)) / (2 * h)
                                         : (f(a + h) - f(a - h)) / (2 * h);
        steepest = std::max(steepest, d);
        flattest = std::min(flattest, d);
    }
    // The share divides the change over the last 45° by the change over the whole rotation and
    // scales it to percent.
    return {static_cast<double>(steepest / flattest), static_cast<double>((f(180) - f(135)) / (f(180) - f(0)) * 100)};
}

TEST(Linearity, AgainstANumericDerivativeOfTheTuningLaw)
{
    // The sets are the start values, a 10 pF stray, three other bands, coils and capacitors, and
    // explicitly chosen parts for both variants.
    const std::vector<std::string> arg_sets[] = {
        {},
        {"--streu", "10"},
        {"--fmin", "7.0", "--fmax", "7.2", "--L", "4.7"},
        {"--fmin", "0.53", "--fmax", "1.6", "--L", "200", "--cvmin", "12", "--cvmax", "500"},
        {"--fmin", "1.8", "--fmax", "2.0", "--L", "10", "--cvmin", "10", "--cvmax", "365"},
        {"--cr-r", "18", "--cp-r", "117.6", "--cr-p", "240", "--cp-p", "240"},
    };
    for (const auto& args : arg_sets) {
        const json j = run_json(args);
        // A stray only appears in the JSON when one was given, and it counts as 0 otherwise.
        const double cs = j.contains("streukapazitaet") ? j.at("streukapazitaet").at("cs_pf").get<double>() : 0.0;
        const struct {
            const char *key, *cr, *cp;
        } variants[] = {{"variante_1", "Cr_RFloatSpinEdit", "Cp_RFloatSpinEdit"},
                        {"variante_2", "Cr_PFloatSpinEdit", "Cp_PFloatSpinEdit"}};
        for (int v = 0; v < 2; ++v) {
            SCOPED_TRACE((args.empty() ? std::string("start values") : args[0] + " " + args[1]) + ", " +
                         variants[v].key);
            const json& got = j.at("linearitaet").at(variants[v].key);
            // Null would mean the program did not compute linearity for this variant, which every
            // set here must avoid.
            ASSERT_TRUE(got.is_object());
            // L, the capacitor limits and the chosen parts are read back from the program's own
            // JSON. Any limiting or rounding the program applied therefore also flows into the
            // reference.
            const Numeric n = numeric_linearity(v + 1, value(j, "LFloatSpinEdit"),
                                                value(j, "vorhandenerDrehkoMinFloatSpinEdit"),
                                                value(j, "vorhandenerDrehkoMaxFloatSpinEdit"), value(j, variants[v].cr),
                                                value(j, variants[v].cp), cs);
            // The ratio is compared with a relative tolerance of 1e-6, the percentage with an
            // absolute one of 1e-9.
            EXPECT_NEAR(got.at("steigung_steil_zu_flach").get<double>(), n.ratio, n.ratio * 1e-6);
            EXPECT_NEAR(got.at("anteil_letzte_45_grad_prozent").get<double>(), n.last_45_percent, 1e-9);
        }
    }

    // For the start values, the two lines give both variants' figures next to those of an ideal
    // linear dial (1.00 and 25 %).
    const CalcOutcome text = run_calc({});
    for (const char* line :
         {"  Skala: steilste/flachste Steigung 11.30, in den letzten 45° (135° bis 180°) 52.8 % des Bereichs "
          "(linear: 1.00 und 25 %)\n",
          "  Skala: steilste/flachste Steigung 1.31, in den letzten 45° (135° bis 180°) 27.6 % des Bereichs "
          "(linear: 1.00 und 25 %)\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\nin:\n" << text.out;

    // No curve, no figures.
    const json none = run_json({"--fmin", "7"});
    // With fmin 7 a chosen value is 0, so no curve exists. Both variants report null in JSON and
    // "nicht berechnet" in the text.
    EXPECT_EQ(none.at("linearitaet"), (json{{"variante_1", nullptr}, {"variante_2", nullptr}}));
    EXPECT_NE(run_calc({"--fmin", "7"}).out.find("  Skala: nicht berechnet (ein gewählter Wert ist 0)\n"),
              std::string::npos);
}

}  // namespace
}  // namespace velkor::testing
