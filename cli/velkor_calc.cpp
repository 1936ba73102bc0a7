// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-calc: the band-spread design of the desktop program for scripts.
// It runs the window's own form model without a display, so its figures are
// the window's figures, bit for bit.
//
// Exit codes: 0 done, 2 bad command line or a variant that gives no dial
// (nothing on stdout), 1 an error of the calculation itself (not expected
// within the fields' ranges) or a dial or chart file that could not be
// written.
#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/fields/number_text.h"
#include "core/form/velkor_form_model.h"
#include "core/calc/extended.h"
#include "cli/dial_scale.h"
#include "cli/eseries.h"
#include "cli/report.h"
#include "cli/standard_values.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

// One numeric option. CLI11 only collects the text: its own conversion would
// follow the C library, and under de_DE that reads "13.95" differently.
struct NumberOption {
    const char* flag;
    const char* help;
    std::optional<double> velkor::cli::DesignInputs::*target;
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

// CLI11 speaks English; the few errors a caller can make get German words.
std::string german(const CLI::ParseError& e, const CLI::App& app)
{
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        std::string args;
        for (const auto& a : app.remaining()) args += (args.empty() ? "" : " ") + a;
        return "unerwartetes Argument: " + args;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // "--fmin: 1 required ZAHL missing" / "... at most 1 ..."
        const auto colon = what.find(':');
        if (colon != std::string::npos) {
            const std::string flag = what.substr(0, colon);
            if (what.find("missing", colon) != std::string::npos) return flag + ": Wert fehlt";
            return flag + ": nur einmal erlaubt";
        }
    }
    // "--csv excludes --json", "--variante requires --skala"
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        const auto at = what.find(" excludes ");
        if (at != std::string::npos)
            return what.substr(0, at) + " und " + what.substr(at + 10) + " schließen einander aus";
    }
    if (dynamic_cast<const CLI::RequiresError*>(&e)) {
        const auto at = what.find(" requires ");
        if (at != std::string::npos) return what.substr(0, at) + " nur zusammen mit " + what.substr(at + 10);
    }
    return what;
}

int usage_error(const std::string& message, const CLI::App& app)
{
    std::cerr << "velkor-calc: " << message << "\n\n" << app.help();
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    // The user's locale is taken on purpose: every number still comes out
    // with '.', which the tests check under de_DE.
    std::setlocale(LC_ALL, "");
    velkor::fix_floating_point_environment();

    using velkor::cli::DesignInputs;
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
    bool csv = false, json = false;
    auto* csv_flag = app.add_flag("--csv", csv, "Abstimmkurven als CSV (Winkel in Grad, f beider Varianten in MHz)");
    auto* json_flag = app.add_flag("--json", json, "ganzer Fensterzustand als JSON (mit --normwerte: deren Tabelle)");
    csv_flag->excludes(json_flag);

    std::string normwerte_text, variante_text, durchmesser_text, skala_path;
    auto* normwerte = app.add_option("--normwerte,--standard-values", normwerte_text,
                                     "Normwerte E6, E12 oder E24 für Cr und Cp beider Varianten, mit dem Bereich,\n"
                                     "den jede Kombination wirklich ergibt (mit --json maschinenlesbar)")
                          ->type_name("REIHE");
    normwerte->excludes(csv_flag);
    for (auto& n : numbers)
        if (n.target == &DesignInputs::cr_r || n.target == &DesignInputs::cp_r || n.target == &DesignInputs::cr_p ||
            n.target == &DesignInputs::cp_p)
            normwerte->excludes(n.option);
    // The dial and the chart: files to print and to keep.
    std::string welle_text, kurve_path, groesse_text;
    auto* skala = app.add_option("--skala,--dial", skala_path,
                                 "Skala für den Drehko zum Ausdrucken, als SVG oder PDF (nach der Endung),\n"
                                 "1:1 drucken")
                      ->type_name("DATEI");
    app.add_option("--variante,--variant", variante_text, "Variante der Skala: 1 oder 2 (Standard 1)")
        ->type_name("1|2")
        ->needs(skala);
    app.add_option("--durchmesser,--diameter", durchmesser_text,
                   "Durchmesser der Skala in mm, bis 500 (Standard 100; mindestens 46 bei 6 mm Welle,\n"
                   "damit jede Schrift 2 mm hoch bleibt)")
        ->type_name("MM")
        ->needs(skala);
    app.add_option("--welle,--shaft", welle_text, "Durchmesser der Drehko-Achse in mm, 1 bis 25 (Standard 6)")
        ->type_name("MM")
        ->needs(skala);
    auto* kurve = app.add_option("--kurve,--chart", kurve_path,
                                 "Abstimmkurven beider Varianten wie im Fenster, als SVG, PDF oder PNG\n"
                                 "(nach der Endung)")
                      ->type_name("DATEI");
    app.add_option("--groesse,--size", groesse_text,
                   "Größe der Kurvengrafik in Pixeln, 100 bis 4000 je Seite (Standard 336x308 wie im Fenster)")
        ->type_name("BxH")
        ->needs(kurve);
    app.footer(
        "Normwerte: für jede Variante die nächsten Normwerte unter und über dem berechneten Cr und Cp\n"
        "(wie angezeigt, auf 0.1 pF; Reihe von 1 pF bis unter 1 µF) und für jede Kombination der Bereich,\n"
        "den die Nachrechnung des Fensters ergibt. Δ = erreicht − gewünscht in kHz. Beste Kombination zuerst:\n"
        "die den gewünschten Bereich überdecken, nach kleinstem Überschuss (Summe beider Ränder), danach\n"
        "die übrigen nach kleinster größter Abweichung eines Randes. Negative oder ungültige Ergebnisse\n"
        "werden genannt und die Variante übersprungen.\n"
        "Skala: Halbkreis, 0° links (Drehko eingedreht, tiefste Frequenz), 180° rechts. Jeder Strich steht\n"
        "bei dem Winkel, an dem der Schwingkreis seine Frequenz erreicht, unter der Annahme der\n"
        "Abstimmkurven: die Kapazität des Drehkos wächst linear mit dem Drehwinkel. Gerechnet wird mit den\n"
        "gewählten Werten (mit --cr-r usw. die eigenen). Die Teilung wird dort gröber, wo sich die\n"
        "Frequenzen drängen, so dass Striche mindestens 1 mm Abstand halten; beschriftete Striche sind\n"
        "lang, die übrigen kürzer. Der gewünschte Bereich ist rot markiert. Titel und Daten stehen unter\n"
        "der Schnittlinie. PDF und SVG sind in mm bemaßt: ohne Anpassen an die Seite drucken.\n"
        "Kurven: die Grafik des Fensters; in SVG und PDF ist ein Pixel 1/96 Zoll.");

    DesignInputs inputs;
    std::optional<velkor::cli::ESeries> series;
    velkor::cli::DialOptions dial_options;
    std::optional<velkor::cli::PageFormat> page;
    std::optional<velkor::draw::ImageFormat> image;
    velkor::cli::PixelSize chart_size;
    try {
        app.parse(argc, argv);
        for (auto& n : numbers) {
            if (n.option->count() == 0) continue;
            auto v = velkor::parse_number(n.text);
            if (!v) throw UsageError(std::string(n.flag) + ": \"" + n.text + "\" ist keine Zahl");
            inputs.*n.target = *v;
        }
        if (normwerte->count() > 0) {
            series = velkor::cli::parse_eseries(normwerte_text);
            if (!series) throw UsageError("--normwerte: \"" + normwerte_text + "\" ist keine der Reihen E6, E12, E24");
        }
        if (app.count("--variante") > 0) {
            if (variante_text != "1" && variante_text != "2")
                throw UsageError("--variante: \"" + variante_text + "\" ist weder 1 noch 2");
            dial_options.variant = variante_text[0] - '0';
        }
        if (app.count("--welle") > 0) {
            const auto v = velkor::parse_number(welle_text);
            if (!v || !(*v >= velkor::dial::kMinShaftMm && *v <= velkor::dial::kMaxShaftMm))
                throw UsageError("--welle: \"" + welle_text + "\" ist keine Zahl von 1 bis 25");
            dial_options.shaft_mm = *v;
        }
        if (app.count("--durchmesser") > 0) {
            const auto v = velkor::parse_number(durchmesser_text);
            if (!v || !(*v <= velkor::dial::kMaxDiameterMm && *v > 0))
                throw UsageError("--durchmesser: \"" + durchmesser_text + "\" ist keine Zahl bis 500");
            const double least = velkor::dial::min_diameter_mm(dial_options.shaft_mm);
            if (*v < least)
                throw UsageError("--durchmesser: " + velkor::format_shortest15(*v) +
                                 " mm ist zu klein; damit jede Schrift mindestens 2 mm hoch bleibt, braucht die "
                                 "Skala bei " + velkor::format_shortest15(dial_options.shaft_mm) +
                                 " mm Welle mindestens " + velkor::format_shortest15(least) + " mm");
            dial_options.diameter_mm = *v;
        }
        if (skala->count() > 0) {
            if (skala_path.empty()) throw UsageError("--skala: Dateiname fehlt");
            page = velkor::cli::page_format(skala_path);
            if (!page) throw UsageError("--skala: \"" + skala_path + "\" endet weder auf .svg noch auf .pdf");
        }
        if (kurve->count() > 0) {
            if (kurve_path.empty()) throw UsageError("--kurve: Dateiname fehlt");
            image = velkor::cli::image_format(kurve_path);
            if (!image) throw UsageError("--kurve: \"" + kurve_path + "\" endet nicht auf .svg, .pdf oder .png");
        }
        if (page && image && skala_path == kurve_path)
            throw UsageError("--skala und --kurve nennen dieselbe Datei \"" + skala_path + "\"");
        if (app.count("--groesse") > 0) {
            const auto size = velkor::cli::parse_pixel_size(groesse_text);
            if (!size)
                throw UsageError("--groesse: \"" + groesse_text +
                                 "\" ist nicht BREITExHÖHE mit 100 bis 4000 Pixeln je Seite");
            chart_size = *size;
        }
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        return usage_error(german(e, app), app);
    } catch (const UsageError& e) {
        return usage_error(e.what(), app);
    }

    // The whole text is built before anything is printed, so a failure
    // leaves stdout empty.
    std::string out, scale, chart;
    try {
        velkor::VelkorFormModel model;
        velkor::cli::run_design(model, inputs);
        // The files first: the standard-value runs overwrite the chosen values.
        if (page) scale = velkor::cli::dial_document(model, dial_options, *page);
        if (image) chart = velkor::cli::chart_document(model, chart_size.width, chart_size.height, *image);
        if (series) {
            const auto report = velkor::cli::standard_values(model, *series);
            out = json ? velkor::cli::standard_values_json(report) : velkor::cli::standard_values_text(report);
        } else {
            out = json  ? velkor::cli::window_state_json(model)
                  : csv ? velkor::cli::curves_csv(model)
                        : velkor::cli::summary_text(model);
        }
        if (page) velkor::cli::write_file_replacing(skala_path, scale);
        if (image) velkor::cli::write_file_replacing(kurve_path, chart);
    } catch (const velkor::dial::DialRefused& e) {
        std::cerr << "velkor-calc: keine Skala: " << e.what() << '\n';
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "velkor-calc: Fehler: " << e.what() << '\n';
        return kExitFailure;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}
