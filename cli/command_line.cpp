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
#include "cli/output_file.h"
#include "cli/report.h"
#include "cli/standard_values.h"
#include "cli/stray.h"

namespace velkor::cli {
namespace {

// One numeric option. CLI11 only collects the text: its own conversion would
// follow the C library, and under de_DE that reads "13.95" differently.
struct NumberOption {
    // The name handed to CLI11, which is also the option's first name in every message about it.
    const char* flag;
    const char* help;
    // Member of DesignInputs that receives the number once parse_number has accepted the text.
    std::optional<double> DesignInputs::*target;
    // Raw text as given, filled by CLI11 and converted afterwards by parse_number rather than by
    // CLI11.
    std::string text;
    // Set when the option is added. Its count() tells whether the option was given at all, so
    // untouched fields keep their start values.
    CLI::Option* option = nullptr;
};

// Thrown by the checks that follow app.parse and caught inside run_command_line. Its message
// becomes a usage error with status kExitUsage and the help text.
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
    "--welle", "--shaft", "--kurve", "--chart", "--groesse", "--size", "--streu", "--stray",
};

// Our option names in CLI11's English text, in the order they appear there.
std::vector<std::string> options_named_in(std::string_view text)
{
    // Position in the text and name for each match. Sorting these pairs puts the names in the
    // order CLI11 wrote them.
    std::vector<std::pair<std::size_t, std::string>> found;
    // The character after a match must end the name. This keeps "--cr-r" from matching inside a
    // longer word, and the preceding-space test below keeps "-h" from matching inside "--help",
    // where it is preceded by '-'.
    const auto boundary = [&](std::size_t at) {
        return at >= text.size() || text[at] == ' ' || text[at] == ':' || text[at] == ',' || text[at] == '=';
    };
    // Every occurrence of every name is collected, so a name CLI11 repeats appears more than once.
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
    // Leftover arguments are taken from app.remaining() rather than from the English text. At most
    // five are shown: with seven left over, five are listed and then " …". A single argument takes
    // the singular wording.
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
    // With no " = " the whole text is kept. Otherwise everything after it is dropped, so a value
    // such as "--csv = --json" cannot be mistaken for a second option name.
    const std::string head = what.substr(0, equals);
    const std::vector<std::string> named = options_named_in(head);
    // No option name could be found, so there is nothing specific to say.
    if (named.empty()) return "Befehlszeile nicht verstanden";
    // The first name in the text is the one the error is about; for the excludes and requires
    // cases below, named[1] is the other option.
    const std::string& flag = named[0];
    // A conversion error here comes from a flag such as --csv given a value. With " = " the
    // rejected value is quoted after escaping.
    if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        if (equals == std::string::npos) return flag + ": Schalter ohne Wert";
        return flag + ": Schalter ohne Wert, \"" + shown_argument(what.substr(equals + 3)) + "\" ist nicht erlaubt";
    }
    // CLI11 tells these cases apart only by its wording, so each is recognised by a piece of the
    // English text, with both capitalisations of "at most" accepted.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        if (what.find("flag override") != std::string::npos) return flag + ": Schalter ohne Wert";
        if (what.find("At Most") != std::string::npos || what.find("at most") != std::string::npos)
            return flag + ": nur einmal erlaubt";
        return flag + ": Wert fehlt";
    }
    // Both messages need two option names; with only one found they fall through to the general
    // line.
    if (named.size() >= 2 && dynamic_cast<const CLI::ExcludesError*>(&e))
        return flag + " und " + named[1] + " schließen einander aus";
    if (named.size() >= 2 && dynamic_cast<const CLI::RequiresError*>(&e))
        return flag + " nur zusammen mit " + named[1];
    // A recognised option but an unrecognised error class.
    return flag + ": Befehlszeile nicht verstanden";
}

// CLI11 takes the word after --skala or --kurve as its file even when it is
// an option: "--skala --json" would write a file called "--json".
void refuse_option_as_file(const char* flag, const std::string& path)
{
    // A plain "-" is neither "--…" nor in kOptionNames, so it still passes and means standard
    // output. "-h" is refused because it is listed.
    const bool option = path.starts_with("--") || std::find(kOptionNames.begin(), kOptionNames.end(), path) !=
                                                       kOptionNames.end();
    if (option)
        throw UsageError(std::string(flag) + ": \"" + shown_argument(path) +
                         "\" ist eine Option, kein Dateiname (eine Datei dieses Namens: ./" + shown_argument(path) + ")");
}

// The message line comes first, followed by the whole help text, both for standard error.
CalcRun usage_error(const std::string& message, const CLI::App& app)
{
    CalcRun r;
    r.status = kExitUsage;
    r.err = message_line(message) + '\n' + app.help();
    return r;
}

// Lines already gathered, such as limited-input notes, are kept in front of the final message, and
// no help text is added.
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
    // Description and program name shown at the top of the help.
    CLI::App app{"Bandspreizung: berechnet Cr und Cp beider Varianten wie das Programmfenster.\n"
                 "Fehlende Eingaben behalten den Startwert des Fensters.",
                 "velkor-calc"};
    // The help formatter's fixed English labels are replaced with German ones.
    app.get_formatter()->label("Usage", "Aufruf");
    app.get_formatter()->label("OPTIONS", "OPTIONEN");
    app.get_formatter()->label("Excludes", "schließt aus");
    app.get_formatter()->label("Needs", "braucht");
    // Every option added after this line lands in the one group "Optionen".
    app.option_defaults()->group("Optionen");
    app.set_help_flag("-h,--help", "Diese Hilfe zeigen");

    // The nine plain numeric fields, each with an empty text until parsing.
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
    // CLI11 writes each option's text into n.text. numbers is not resized after this loop, so
    // those strings stay where they are.
    for (auto& n : numbers) n.option = app.add_option(n.flag, n.text, n.help)->type_name("ZAHL");
    // Stray capacitance, with its own checks below.
    std::string streu_text;
    // Kept as text and checked after parsing: finite and not negative.
    auto* streu = app.add_option("--streu,--stray", streu_text,
                                 "Streukapazität in pF parallel zum ganzen Kreis (Spule, Verdrahtung; typisch 3\n"
                                 "bis 15), in Entwurf, Nachrechnung, Kurven und Normwerten enthalten (Standard 0)")
                      ->type_name("PF");

    bool csv = false, json = false;
    auto* csv_flag = app.add_flag("--csv", csv, "Abstimmkurven als CSV (Winkel in Grad, f beider Varianten in MHz)");
    auto* json_flag = app.add_flag("--json", json, "ganzer Fensterzustand als JSON (mit --normwerte: deren Tabelle)");
    // Giving both flags makes CLI11 raise an ExcludesError, which german() turns into "… schließen
    // einander aus".
    csv_flag->excludes(json_flag);

    std::string normwerte_text, variante_text, durchmesser_text, skala_path;
    auto* normwerte = app.add_option("--normwerte,--standard-values", normwerte_text,
                                     "Normwerte E6, E12 oder E24: Teile zum Einlöten mit Trimmer (auch bei der\n"
                                     "Toleranz der Reihe) und die Nachbarwerte mit dem Bereich, den jedes Paar\n"
                                     "ergibt (mit --json maschinenlesbar)")
                          ->type_name("REIHE");
    // The standard-value table cannot be combined with CSV output.
    normwerte->excludes(csv_flag);
    // Of the nine numeric options, only the four chosen Cr/Cp values are excluded from
    // --normwerte.
    for (auto& n : numbers)
        if (n.target == &DesignInputs::cr_r || n.target == &DesignInputs::cp_r || n.target == &DesignInputs::cr_p ||
            n.target == &DesignInputs::cp_p)
            normwerte->excludes(n.option);
    // The dial and the chart: files to print and to keep.
    std::string welle_text, kurve_path, groesse_text;
    auto* skala = app.add_option("--skala,--dial", skala_path,
                                 "Skala für den Drehko zum Ausdrucken, als SVG oder PDF (nach der Endung),\n"
                                 "1:1 drucken; - für die Standardausgabe")
                      ->type_name("DATEI");
    // Each dial setting is refused by CLI11 unless --skala is also given; german() words this
    // through RequiresError.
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
                                 "(nach der Endung); - für die Standardausgabe")
                      ->type_name("DATEI");
    // The chart size likewise needs --kurve.
    app.add_option("--groesse,--size", groesse_text,
                   "Größe der Kurvengrafik in Pixeln, 100 bis 4000 je Seite (Standard 336x308 wie im Fenster)")
        ->type_name("BxH")
        ->needs(kurve);
    // Appended below the option list in the help, with kRecommendationRule inserted in the middle.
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
        "Skala: Halbkreis, 0° links (Drehko eingedreht, tiefste Frequenz), 180° rechts. Jeder Strich steht\n"
        "bei dem Winkel, an dem der Schwingkreis seine Frequenz erreicht, unter der Annahme der\n"
        "Abstimmkurven: die Kapazität des Drehkos wächst linear mit dem Drehwinkel. Gerechnet wird mit den\n"
        "gewählten Werten (mit --cr-r usw. die eigenen) und der Streukapazität. Die Teilung wird dort\n"
        "gröber, wo sich die Frequenzen drängen, so dass Striche mindestens 1 mm Abstand halten;\n"
        "beschriftete Striche sind lang, die übrigen kürzer. Der gewünschte Bereich ist rot markiert.\n"
        "Titel und Daten stehen unter der Schnittlinie. PDF und SVG sind in mm bemaßt: ohne Anpassen an\n"
        "die Seite drucken.\n"
        "Kurven: die Grafik des Fensters; in SVG und PDF ist ein Pixel 1/96 Zoll.\n"
        "Eingaben außerhalb des Bereichs ihres Feldes werden wie im Fenster begrenzt; jede begrenzte\n"
        "Eingabe wird auf der Standardfehlerausgabe genannt.");

    // Fields left unset here keep the window's start values.
    DesignInputs inputs;
    std::optional<ESeries> series;
    DialOptions dial_options;
    std::optional<PageFormat> page;
    std::optional<draw::ImageFormat> image;
    PixelSize chart_size;
    // Set when --skala or --kurve names standard output; then no text output may go there.
    bool file_only = false;  // a file goes to standard output, and nothing else
    // Everything in this block is a command-line problem. Each failure leaves with kExitUsage and
    // the help text, before any calculation.
    try {
        app.parse(argc, argv);
        // Only options that were actually given are converted, and a text parse_number rejects
        // names the option and the quoted text.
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
            // Only "1" or "2" reach this line, so the first character minus '0' is the variant
            // number.
            dial_options.variant = variante_text[0] - '0';
        }
        // The shaft is read before the diameter because the least allowed diameter depends on it.
        // The footer's example is 46 mm at a 6 mm shaft.
        if (app.count("--welle") > 0) {
            const auto v = parse_number(welle_text);
            // The negated range test also rejects NaN, since every comparison with NaN is false.
            if (!v || !(*v >= dial::kMinShaftMm && *v <= dial::kMaxShaftMm))
                throw UsageError("--welle: \"" + shown_argument(welle_text) + "\" ist keine Zahl von 1 bis 25");
            dial_options.shaft_mm = *v;
        }
        if (app.count("--durchmesser") > 0) {
            const auto v = parse_number(durchmesser_text);
            // Too small, down to 0 and below, is said as such, with the least.
            if (!v || !(*v <= dial::kMaxDiameterMm))
                throw UsageError("--durchmesser: \"" + shown_argument(durchmesser_text) + "\" ist keine Zahl bis 500");
            // Uses the shaft given above, or the default when --welle was absent.
            const double least = dial::min_diameter_mm(dial_options.shaft_mm);
            if (*v < least)
                throw UsageError("--durchmesser: " + format_shortest15(*v) +
                                 " mm ist zu klein; damit jede Schrift mindestens 2 mm hoch bleibt, braucht die "
                                 "Skala bei " + format_shortest15(dial_options.shaft_mm) + " mm Welle mindestens " +
                                 format_shortest15(least) + " mm");
            dial_options.diameter_mm = *v;
        }
        // An empty name is refused first; an option word used as a name is refused next.
        // page_format treats a name without an ending, such as "-", as SVG.
        if (skala->count() > 0) {
            if (skala_path.empty()) throw UsageError("--skala: Dateiname fehlt");
            refuse_option_as_file("--skala", skala_path);
            page = page_format(skala_path);
            if (!page)
                throw UsageError("--skala: " + shown_path(skala_path) + " endet weder auf .svg noch auf .pdf");
        }
        // Same order of checks as for --skala, with PNG also accepted.
        if (kurve->count() > 0) {
            if (kurve_path.empty()) throw UsageError("--kurve: Dateiname fehlt");
            refuse_option_as_file("--kurve", kurve_path);
            image = image_format(kurve_path);
            if (!image)
                throw UsageError("--kurve: " + shown_path(kurve_path) + " endet nicht auf .svg, .pdf oder .png");
        }
        if (app.count("--groesse") > 0) {
            // Both sides must be whole numbers within the chart's pixel limits; see
            // parse_pixel_size.
            const auto size = parse_pixel_size(groesse_text);
            if (!size)
                throw UsageError("--groesse: \"" + shown_argument(groesse_text) +
                                 "\" ist nicht BREITExHÖHE mit 100 bis 4000 Pixeln je Seite");
            chart_size = *size;
        }
        // Zero is allowed and means no stray capacitance; negative values, infinities and NaN are
        // refused.
        if (streu->count() > 0) {
            const auto v = parse_number(streu_text);
            if (!v || !std::isfinite(*v) || *v < 0)
                throw UsageError("--streu: \"" + shown_argument(streu_text) +
                                 "\" ist keine Kapazität von 0 pF an aufwärts");
            inputs.stray = *v;
        }
        // A file and text, or two files, in one stream would spoil them.
        const bool scale_out = page && names_standard_output(skala_path);
        const bool chart_out = image && names_standard_output(kurve_path);
        if (scale_out && chart_out)
            throw UsageError("--skala " + shown_path(skala_path) + " und --kurve " + shown_path(kurve_path) +
                             " schreiben beide auf die Standardausgabe");
        // The second would replace the first: one file, by whatever names.
        if (page && image && !scale_out && !chart_out && same_output_file(skala_path, kurve_path)) {
            if (skala_path == kurve_path)
                throw UsageError("--skala und --kurve nennen dieselbe Datei " + shown_path(skala_path));
            throw UsageError("--skala " + shown_path(skala_path) + " und --kurve " + shown_path(kurve_path) +
                             " nennen dieselbe Datei");
        }
        file_only = scale_out || chart_out;
        // csv and json cannot both be set, so at most one of them is named. --json is named first,
        // then --csv, then --normwerte.
        if (file_only && (json || csv || series)) {
            const char* other = json ? "--json" : csv ? "--csv" : "--normwerte";
            throw UsageError((scale_out ? "--skala " + shown_path(skala_path) : "--kurve " + shown_path(kurve_path)) +
                             " und " + other + " schreiben beide auf die Standardausgabe");
        }
    } catch (const CLI::CallForHelp&) {
        // In CLI11 CallForHelp is itself a ParseError, so this handler must come before the next
        // one. Help goes to standard output with status kExitDone.
        CalcRun r;
        r.out = app.help();
        return r;
    } catch (const CLI::ParseError& e) {
        // CLI11's own parse errors are put into German before becoming a usage error.
        return usage_error(german(e, app), app);
    } catch (const UsageError& e) {
        return usage_error(e.what(), app);
    }

    // From here on r.err collects notes. Every failure below keeps them in front of its final
    // message.
    CalcRun r;
    try {
        VelkorFormModel model;
        // Each input limited to its field's range is reported as one line, and the run goes on
        // with the limited value.
        for (const LimitedInput& l : run_design(model, inputs)) r.err += message_line(limited_text(l));
        // May throw StrayRefused, which ends the run with kExitUsage.
        check_stray(model, inputs);
        const double cs = stray_used(inputs);
        // The files first: the standard-value runs overwrite the chosen values.
        dial_options.stray_pF = cs;
        if (page) {
            r.scale_path = skala_path;
            r.scale = dial_document(model, dial_options, *page);
        }
        // Refused with kExitUsage rather than kExitFailure, because it depends on the given
        // values.
        if (image) {
            // The window's empty chart has axes from 0 to 1 and tells nothing.
            if (model.f_Cs_ChartLineSeries.Count() == 0 && model.f_Cp_ChartLineSeries.Count() == 0)
                return failure(kExitUsage,
                               "keine Kurve: beide Abstimmkurven sind leer (in jeder Variante ist ein gewählter Wert "
                               "0, die Nachrechnung lief nicht)",
                               std::move(r.err));
            r.chart_path = kurve_path;
            r.chart = chart_document(model, chart_size.width, chart_size.height, *image);
        }
        // The standard-value report replaces the other text outputs: text, or JSON with --json.
        if (series) {
            const auto report = standard_values(model, *series, cs);
            r.out = json ? standard_values_json(report) : standard_values_text(report);
        } else if (!file_only) {
            // Skipped when a file goes to standard output. Otherwise --json wins over --csv, and
            // the summary is the default.
            r.out = json ? window_state_json(model, cs) : csv ? curves_csv(model) : summary_text(model, cs);
        }
    } catch (const StrayRefused& e) {
        return failure(kExitUsage, e.what(), std::move(r.err));
    } catch (const dial::DialRefused& e) {
        return failure(kExitUsage, std::string("keine Skala: ") + e.what(), std::move(r.err));
    } catch (const OverflowError&) {
        return failure(kExitFailure, "Fehler: Gleitkommaüberlauf in der Rechnung", std::move(r.err));
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is also a std::exception, so it has to be caught before the general
        // handler that follows.
        return failure(kExitFailure, "Fehler: nicht genug Speicher", std::move(r.err));
    } catch (const std::exception&) {
        return failure(kExitFailure, "Fehler: interner Fehler der Rechnung", std::move(r.err));
    }
    // Done: status kExitDone. Files are only held in r, and the caller does the writing.
    return r;
}

}  // namespace velkor::cli
