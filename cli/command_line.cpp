// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "core/fields/number_text.h"
#include "core/form/velkor_form_model.h"
#include "core/calc/extended.h"
#include "cli/dial_scale.h"
#include "cli/eseries.h"
#include "cli/messages.h"
#include "cli/report.h"
#include "cli/standard_values.h"
#include "cli/stray.h"

namespace velkor::cli {
namespace {

// One numeric option. CLI11 only collects the text: its own conversion would
// follow the C library, and under de_DE that reads "13.95" differently.
struct NumberOption {
    const char* flag;
    const char* help;
    std::optional<double> DesignInputs::*target;
    std::string text;
    CLI::Option* option = nullptr;
};

class UsageError : public std::exception {
public:
    explicit UsageError(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// Every name an option answers to; CLI11 names an option in its messages by
// the first of them.
const std::vector<std::string_view> kOptionNames{
    "-h",        "--help",      "--fmin",      "--fmax",     "--L",         "--cvmin",    "--cvmax",
    "--cr-r",    "--cp-r",      "--cr-p",      "--cp-p",     "--csv",       "--json",     "--normwerte",
    "--standard-values", "--skala", "--dial", "--variante", "--variant", "--durchmesser", "--diameter",
};

// Our option names in CLI11's English text, in the order they appear there.
std::vector<std::string> options_named_in(std::string_view text)
{
    std::vector<std::pair<std::size_t, std::string>> found;
    const auto boundary = [&](std::size_t at) {
        return at >= text.size() || text[at] == ' ' || text[at] == ':' || text[at] == ',' || text[at] == '=';
    };
    for (std::string_view name : kOptionNames)
        for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1))
            if ((at == 0 || text[at - 1] == ' ') && boundary(at + name.size())) found.emplace_back(at, name);
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& f : found) names.push_back(std::move(f.second));
    return names;
}

// CLI11 speaks English. Its error classes say what went wrong and its texts
// name the options; the user's own words come from the arguments and are
// shown shortened and escaped. Whatever is not recognised still gets a
// German line.
std::string german(const CLI::ParseError& e, const CLI::App& app)
{
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        constexpr std::size_t kShown = 5;
        const std::vector<std::string> rest = app.remaining();
        std::string args;
        for (std::size_t i = 0; i < rest.size() && i < kShown; ++i) args += (i ? " " : "") + shown_argument(rest[i]);
        if (rest.size() > kShown) args += " …";
        return (rest.size() == 1 ? "unerwartetes Argument: " : "unerwartete Argumente: ") + args;
    }
    const std::string what = e.what();
    // "Could not convert: --csv = banana": the value is the user's.
    const std::size_t equals = what.find(" = ");
    const std::string head = what.substr(0, equals);
    const std::vector<std::string> named = options_named_in(head);
    if (named.empty()) return "Befehlszeile nicht verstanden";
    const std::string& flag = named[0];
    if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        if (equals == std::string::npos) return flag + ": Schalter ohne Wert";
        return flag + ": Schalter ohne Wert, \"" + shown_argument(what.substr(equals + 3)) + "\" ist nicht erlaubt";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        if (what.find("flag override") != std::string::npos) return flag + ": Schalter ohne Wert";
        if (what.find("At Most") != std::string::npos || what.find("at most") != std::string::npos)
            return flag + ": nur einmal erlaubt";
        return flag + ": Wert fehlt";
    }
    if (named.size() >= 2 && dynamic_cast<const CLI::ExcludesError*>(&e))
        return flag + " und " + named[1] + " schließen einander aus";
    if (named.size() >= 2 && dynamic_cast<const CLI::RequiresError*>(&e))
        return flag + " nur zusammen mit " + named[1];
    return flag + ": Befehlszeile nicht verstanden";
}

CalcRun usage_error(const std::string& message, const CLI::App& app)
{
    CalcRun r;
    r.status = kExitUsage;
    r.err = message_line(message) + '\n' + app.help();
    return r;
}

CalcRun failure(int status, const std::string& message, std::string err_so_far)
{
    CalcRun r;
    r.status = status;
    r.err = std::move(err_so_far) + message_line(message);
    return r;
}

}  // namespace

CalcRun run_command_line(int argc, const char* const* argv,
                         const std::function<bool(const std::string&)>& names_standard_output)
{
    CLI::App app{"Bandspreizung: berechnet Cr und Cp beider Varianten wie das Programmfenster.\n"
                 "Fehlende Eingaben behalten den Startwert des Fensters.",
                 "velkor-calc"};
    app.get_formatter()->label("Usage", "Aufruf");
    app.get_formatter()->label("OPTIONS", "OPTIONEN");
    app.get_formatter()->label("Excludes", "schließt aus");
    app.get_formatter()->label("Needs", "braucht");
    app.option_defaults()->group("Optionen");
    app.set_help_flag("-h,--help", "Diese Hilfe zeigen");

    std::vector<NumberOption> numbers{
        {"--fmin", "kleinste gewünschte Frequenz in MHz (Start 13.95)", &DesignInputs::fmin, {}},
        {"--fmax", "größte gewünschte Frequenz in MHz (Start 14.4)", &DesignInputs::fmax, {}},
        {"--L", "Induktivität der Spule in µH (Start 1)", &DesignInputs::L, {}},
        {"--cvmin", "kleinste Kapazität des Drehkos in pF (Start 5)", &DesignInputs::cvmin, {}},
        {"--cvmax", "größte Kapazität des Drehkos in pF (Start 50)", &DesignInputs::cvmax, {}},
        {"--cr-r", "gewähltes Cr der 1. Variante in pF", &DesignInputs::cr_r, {}},
        {"--cp-r", "gewähltes Cp der 1. Variante in pF", &DesignInputs::cp_r, {}},
        {"--cr-p", "gewähltes Cr der 2. Variante in pF", &DesignInputs::cr_p, {}},
        {"--cp-p", "gewähltes Cp der 2. Variante in pF", &DesignInputs::cp_p, {}},
    };
    for (auto& n : numbers) n.option = app.add_option(n.flag, n.text, n.help)->type_name("ZAHL");
    // Stray capacitance, with its own checks below.
    std::string streu_text;
    auto* streu = app.add_option("--streu,--stray", streu_text,
                                 "Streukapazität in pF parallel zum ganzen Kreis (Spule, Verdrahtung; typisch 3\n"
                                 "bis 15), in Entwurf, Nachrechnung, Kurven und Normwerten enthalten (Standard 0)")
                      ->type_name("PF");
    bool csv = false, json = false;
    auto* csv_flag = app.add_flag("--csv", csv, "Abstimmkurven als CSV (Winkel in Grad, f beider Varianten in MHz)");
    auto* json_flag = app.add_flag("--json", json, "ganzer Fensterzustand als JSON (mit --normwerte: deren Tabelle)");
    csv_flag->excludes(json_flag);

    std::string normwerte_text, variante_text, durchmesser_text, skala_path;
    auto* normwerte = app.add_option("--normwerte,--standard-values", normwerte_text,
                                     "Normwerte E6, E12 oder E24: Teile zum Einlöten mit Trimmer (auch bei der\n"
                                     "Toleranz der Reihe) und die Nachbarwerte mit dem Bereich, den jedes Paar\n"
                                     "ergibt (mit --json maschinenlesbar)")
                          ->type_name("REIHE");
    normwerte->excludes(csv_flag);
    for (auto& n : numbers)
        if (n.target == &DesignInputs::cr_r || n.target == &DesignInputs::cp_r || n.target == &DesignInputs::cr_p ||
            n.target == &DesignInputs::cp_p)
            normwerte->excludes(n.option);
    auto* skala = app.add_option("--skala,--dial", skala_path,
                                 "180°-Skala für den Drehko als SVG-Datei (1:1 drucken; - für die Standardausgabe)")
                      ->type_name("DATEI.svg");
    app.add_option("--variante,--variant", variante_text, "Variante der Skala: 1 oder 2 (Standard 1)")
        ->type_name("1|2")
        ->needs(skala);
    app.add_option("--durchmesser,--diameter", durchmesser_text,
                   "Durchmesser der Skala in mm, 30 bis 500 (Standard 100)")
        ->type_name("MM")
        ->needs(skala);
    app.footer(
        "Normwerte: für jede Variante zuerst eine Empfehlung zum Einlöten (Regel unten), darunter die\n"
        "nächsten Normwerte unter und über dem berechneten Cr und Cp (wie angezeigt, auf 0.1 pF; Reihe von\n"
        "1 pF bis unter 1 µF) und für jede Kombination der Bereich, den die Nachrechnung des Fensters mit\n"
        "Nennwerten ergibt. Δ = erreicht − gewünscht in kHz. Beste Kombination zuerst: die den gewünschten\n"
        "Bereich überdecken, nach kleinstem Überschuss (Summe beider Ränder), danach die übrigen nach\n"
        "kleinster größter Abweichung eines Randes. Negative oder ungültige Ergebnisse werden genannt und die\n"
        "Variante übersprungen.\n" +
        std::string(kRecommendationRule) +
        "\nStreukapazität: Cr und Cp werden so berechnet, dass der Kreis samt Cs den gewünschten Bereich\n"
        "erreicht (Drehko, Cr und Cp für Cmin − Cs bis Cmax − Cs); Cs wird auf 0.1 pF gerundet, bei 0 rechnet\n"
        "velkor-calc genau wie das Fenster. Ist Cs nicht kleiner als Cmin oder bleibt damit keiner Variante\n"
        "ein Cr und Cp ≥ 0 (ohne Cs aber schon), endet es mit Status 2.\n"
        "Zeile \"Skala\" der Zusammenfassung: steilste durch flachste Steigung df/dα über die 180° und der\n"
        "Anteil des Bereichs in den letzten 45° (135° bis 180°), aus dem Abstimmgesetz wie in den Kurven\n"
        "(Drehko-Kapazität linear im Winkel); eine lineare Skala hätte 1.00 und 25 %.\n"
        "Skala: Halbkreis, 0° links (Drehko eingedreht, tiefste Frequenz), 180° rechts; Teilung in runden\n"
        "MHz-Schritten aus der Abstimmkurve (mit --cr-r usw. auch für gewählte Werte).\n"
        "Eingaben außerhalb des Bereichs ihres Feldes werden wie im Fenster begrenzt; jede begrenzte\n"
        "Eingabe wird auf der Standardfehlerausgabe genannt.");

    DesignInputs inputs;
    std::optional<ESeries> series;
    int variant = 1;
    double diameter = kDialDefaultDiameterMm;
    bool scale_only = false;
    try {
        app.parse(argc, argv);
        for (auto& n : numbers) {
            if (n.option->count() == 0) continue;
            auto v = parse_number(n.text);
            if (!v) throw UsageError(std::string(n.flag) + ": \"" + shown_argument(n.text) + "\" ist keine Zahl");
            inputs.*n.target = *v;
        }
        if (normwerte->count() > 0) {
            series = parse_eseries(normwerte_text);
            if (!series)
                throw UsageError("--normwerte: \"" + shown_argument(normwerte_text) +
                                 "\" ist keine der Reihen E6, E12, E24");
        }
        if (app.count("--variante") > 0) {
            if (variante_text != "1" && variante_text != "2")
                throw UsageError("--variante: \"" + shown_argument(variante_text) + "\" ist weder 1 noch 2");
            variant = variante_text[0] - '0';
        }
        if (app.count("--durchmesser") > 0) {
            const auto v = parse_number(durchmesser_text);
            if (!v || !(*v >= kDialMinDiameterMm && *v <= kDialMaxDiameterMm))
                throw UsageError("--durchmesser: \"" + shown_argument(durchmesser_text) +
                                 "\" ist keine Zahl von 30 bis 500");
            diameter = *v;
        }
        if (skala->count() > 0 && skala_path.empty()) throw UsageError("--skala: Dateiname fehlt");
        if (streu->count() > 0) {
            const auto v = parse_number(streu_text);
            if (!v || !std::isfinite(*v) || *v < 0)
                throw UsageError("--streu: \"" + shown_argument(streu_text) +
                                 "\" ist keine Kapazität von 0 pF an aufwärts");
            inputs.stray = *v;
        }
        // Scale and text in one stream would spoil both.
        scale_only = skala->count() > 0 && names_standard_output(skala_path);
        if (scale_only && (json || csv || series)) {
            const char* other = json ? "--json" : csv ? "--csv" : "--normwerte";
            throw UsageError(std::string("--skala ") + shown_path(skala_path) + " und " + other +
                             " schreiben beide auf die Standardausgabe");
        }
    } catch (const CLI::CallForHelp&) {
        CalcRun r;
        r.out = app.help();
        return r;
    } catch (const CLI::ParseError& e) {
        return usage_error(german(e, app), app);
    } catch (const UsageError& e) {
        return usage_error(e.what(), app);
    }

    CalcRun r;
    try {
        VelkorFormModel model;
        for (const LimitedInput& l : run_design(model, inputs)) r.err += message_line(limited_text(l));
        const double cs = stray_used(inputs);
        // The scale first: the standard-value runs overwrite the chosen values.
        if (!skala_path.empty()) {
            r.scale_path = skala_path;
            r.scale = dial_svg(model, variant, diameter);
        }
        if (series) {
            const auto report = standard_values(model, *series, cs);
            r.out = json ? standard_values_json(report) : standard_values_text(report);
        } else if (!scale_only) {
            r.out = json ? window_state_json(model, cs) : csv ? curves_csv(model) : summary_text(model, cs);
        }
    } catch (const StrayRefused& e) {
        return failure(kExitUsage, e.what(), std::move(r.err));
    } catch (const DialRefused& e) {
        return failure(kExitUsage, std::string("keine Skala: ") + e.what(), std::move(r.err));
    } catch (const OverflowError&) {
        return failure(kExitFailure, "Fehler: Gleitkommaüberlauf in der Rechnung", std::move(r.err));
    } catch (const std::bad_alloc&) {
        return failure(kExitFailure, "Fehler: nicht genug Speicher", std::move(r.err));
    } catch (const std::exception&) {
        return failure(kExitFailure, "Fehler: interner Fehler der Rechnung", std::move(r.err));
    }
    return r;
}

}  // namespace velkor::cli
