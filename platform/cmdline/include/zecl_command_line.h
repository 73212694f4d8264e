// The suite's one command-line parser: a small wrapper over the CLI11
// library that every program of the suite (and the GUI program) uses, so
// that all of them answer --help the same way and refuse a wrong call with
// a numbered message and a non-zero status.
//
// A program declares its options and positional arguments, each bound to a
// variable of its own, then calls Parse() before it does anything else (in
// particular before it makes a QApplication: --help needs no display):
//
//     zecl::CommandLine line("kvsql", "runs a script ...", {"KVSQL-1"});
//     line.Positional("SERVICE", &service, "the service name").Flag("--commit", &commit, "commit at the end");
//     if (const auto status = line.Parse(argc, argv))
//         return *status;          // 0 after --help, the refusal's status after a wrong call
//
// Not for: reading a command line text (a rule engine's own "-K file"
// string) or a program's configuration files.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zecl {

// How a program refuses a wrong call. The line written to the error stream
// is "<code>: <program>: <detail>" followed by a hint to --help, unless
// `report` is set: then it is called with the detail and writes the
// program's own numbered message (a message catalogue's text, say).
struct Refusal {
    std::string code;
    int status = 2;
    std::function<void(const std::string& detail)> report = {};
};

class CommandLine {
public:
    // `program` is the name in the usage line; `summary` the sentence the
    // help text starts with.
    CommandLine(std::string program, std::string summary, Refusal refusal);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // An option without a value ("-v,--verbose"): `*value` becomes true.
    CommandLine& Flag(const std::string& names, bool* value, const std::string& help);
    // An option with one text value. An empty value is refused unless
    // `mayBeEmpty`. Given twice, the last value holds.
    CommandLine& Option(const std::string& names, std::string* value, const std::string& help,
                        const std::string& valueName = "TEXT", bool mayBeEmpty = false);
    // An option with a whole decimal number (digits only: no sign, no 0x,
    // no octal) between `low` and `high`.
    CommandLine& Number(const std::string& names, long* value, long low, long high, const std::string& help,
                        const std::string& valueName = "N");
    // An option whose every occurrence is handed to `onValue` while the
    // line is parsed, in the order of the command line (options that group
    // the ones after them). `onValue` returns an empty text, or the detail
    // of a refusal.
    CommandLine& Each(const std::string& names, std::function<std::string(const std::string&)> onValue,
                      const std::string& help, const std::string& valueName = "TEXT");
    // A positional argument, in the order of declaration. A value that
    // begins with "-" is taken for an option (and refused if there is no
    // such option); a name beginning with "-" is given as "./-name".
    CommandLine& Positional(const std::string& name, std::string* value, const std::string& help, bool required = true);
    // A positional whole decimal number (as Number).
    CommandLine& PositionalNumber(const std::string& name, long* value, long low, long high, const std::string& help);
    // The rest of the positional arguments, none or more (at least `least`).
    CommandLine& Rest(const std::string& name, std::vector<std::string>* values, const std::string& help,
                      std::size_t least = 0);
    // Text shown after the options in --help (environment, exit status).
    CommandLine& Footer(const std::string& text);

    // A sub-command ("cvnadm run ..."): its own options and positionals;
    // the parent's options are accepted after it too. Owned by this line.
    CommandLine& Command(const std::string& name, const std::string& summary);
    // Was this sub-command named on the command line (after Parse)?
    bool Chosen() const;
    // Exactly one sub-command must be named.
    CommandLine& RequireCommand();

    // Parses argv. Returns nothing when the program goes on; otherwise the
    // exit status it must end with: 0 after --help or -h (the help text
    // written to `out`), the refusal's status after a wrong call (the
    // numbered message written to `err`).
    std::optional<int> Parse(int argc, const char* const* argv);
    std::optional<int> Parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

    // The help text (as --help writes it).
    std::string Help() const;
    // The underlying parser, for what the wrapper does not offer.
    CLI::App& App();

private:
    CommandLine(CLI::App* app, std::string program, const Refusal& refusal);

    std::unique_ptr<CLI::App> owned_;
    CLI::App* app_;
    std::string program_;
    Refusal refusal_;
    std::vector<std::unique_ptr<CommandLine>> commands_;
};

}  // namespace zecl
