// velkor-calc: the band-spread design of the desktop program for scripts.
// It runs the window's own form model without a display, so its figures are
// the window's figures, bit for bit.
//
// Exit codes: 0 done, 2 bad command line (nothing on stdout), 1 an error of
// the calculation itself (not expected within the fields' ranges).
#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/fields/number_text.h"
#include "app/velkor_form_model.h"
#include "calc/extended.h"
#include "cli/report.h"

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
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) return "--csv und --json schließen einander aus";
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
    auto* json_flag = app.add_flag("--json", json, "ganzer Fensterzustand als JSON");
    csv_flag->excludes(json_flag);

    DesignInputs inputs;
    try {
        app.parse(argc, argv);
        for (auto& n : numbers) {
            if (n.option->count() == 0) continue;
            auto v = velkor::parse_number(n.text);
            if (!v) throw UsageError(std::string(n.flag) + ": \"" + n.text + "\" ist keine Zahl");
            inputs.*n.target = *v;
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
    std::string out;
    try {
        velkor::VelkorFormModel model;
        velkor::cli::run_design(model, inputs);
        out = json  ? velkor::cli::window_state_json(model)
              : csv ? velkor::cli::curves_csv(model)
                    : velkor::cli::summary_text(model);
    } catch (const std::exception& e) {
        std::cerr << "velkor-calc: Fehler: " << e.what() << '\n';
        return kExitFailure;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}
