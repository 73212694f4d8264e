// The suite's command-line parser over CLI11 (see zecl_command_line.h).
// CLI11 is included here and nowhere else in the programs that only use
// the wrapper, so that its headers are compiled once.
#include "zecl_command_line.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <sstream>

namespace zecl {

namespace {

// "" when `text` is a whole decimal number between low and high, else why not.
std::string NumberProblem(const std::string& text, long low, long high)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return "\"" + text + "\" is no whole decimal number";
    const long long value = std::stoll(text);
    if (value < low || value > high)
        return "\"" + text + "\" is not between " + std::to_string(low) + " and " + std::to_string(high);
    return {};
}

CLI::Validator DecimalIn(long low, long high)
{
    return CLI::Validator([low, high](std::string& text) { return NumberProblem(text, low, high); },
                          "NUMBER " + std::to_string(low) + ".." + std::to_string(high));
}

const CLI::Validator kNotEmpty(
    [](std::string& text) { return text.empty() ? std::string("the value must not be empty") : std::string(); }, "");

// Is `name` ("-x", "--name") an option of `app` or of one of its
// sub-commands (whose options may come anywhere after it)?
const CLI::Option* KnownOption(const CLI::App& app, const std::string& name)
{
    if (const CLI::Option* option = app.get_option_no_throw(name))
        return option;
    for (const CLI::App* sub : app.get_subcommands({}))
        if (const CLI::Option* option = KnownOption(*sub, name))
            return option;
    return nullptr;
}

// The option name of an option word: "--name=value" gives "--name", a
// short option with its value or others attached ("-Kfile") its first two
// characters.
std::string OptionName(const std::string& word)
{
    if (word.starts_with("--"))
        return word.substr(0, word.find('='));
    return word.substr(0, 2);
}

// Why the words of a call are wrong, where a missing argument would hide it:
// CLI11 checks what is required before it reports a word it does not know,
// so "prog --bogus" would only say that an argument is missing. The first
// option word no option takes, or, where a sub-command is required, the
// first word before it that names none; empty when every word is known.
std::string WrongWord(const CLI::App& app, int argc, const char* const* argv)
{
    const bool needsCommand = app.get_require_subcommand_min() > 0;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i] ? argv[i] : "";
        if (word == "--")
            break;
        if (word.size() > 1 && word[0] == '-') {
            const CLI::Option* option = KnownOption(app, OptionName(word));
            if (option == nullptr)
                return "The following argument was not expected: " + word;
            // A value in the next word is not a sub-command's name.
            if (option->get_expected_min() > 0 && word.find('=') == std::string::npos &&
                word.size() == OptionName(word).size())
                ++i;
            continue;
        }
        if (!needsCommand)
            continue;
        for (const CLI::App* sub : app.get_subcommands({}))
            if (sub->check_name(word))
                return {};
        return "unknown subcommand " + word;
    }
    return {};
}

}  // namespace

CommandLine::CommandLine(std::string program, std::string summary, Refusal refusal)
    : owned_(std::make_unique<CLI::App>(std::move(summary), program)), app_(owned_.get()), program_(std::move(program)),
      refusal_(std::move(refusal))
{
    // Options after a sub-command may be the parent's; an option given
    // twice keeps its last value, as the programs always did.
    app_->fallthrough();
    app_->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CommandLine::CommandLine(CLI::App* app, std::string program, const Refusal& refusal)
    : app_(app), program_(std::move(program)), refusal_(refusal)
{ }

CommandLine::~CommandLine() = default;

CommandLine& CommandLine::Flag(const std::string& names, bool* value, const std::string& help)
{
    app_->add_flag(names, *value, help);
    return *this;
}

CommandLine& CommandLine::Option(const std::string& names, std::string* value, const std::string& help,
                                 const std::string& valueName, bool mayBeEmpty)
{
    CLI::Option* option = app_->add_option(names, *value, help)->type_name(valueName);
    if (!mayBeEmpty)
        option->check(kNotEmpty);
    return *this;
}

CommandLine& CommandLine::Number(const std::string& names, long* value, long low, long high, const std::string& help,
                                 const std::string& valueName)
{
    app_->add_option_function<std::string>(
            names, [value](const std::string& text) { *value = std::stol(text); }, help)
        ->check(DecimalIn(low, high))
        ->type_name(valueName);
    return *this;
}

CommandLine& CommandLine::Each(const std::string& names, std::function<std::string(const std::string&)> onValue,
                               const std::string& help, const std::string& valueName)
{
    // Parsed one occurrence at a time: the results hold that one value.
    CLI::Option* option = app_->add_option(
        names,
        [onValue = std::move(onValue), names](const CLI::results_t& values) {
            for (const std::string& text : values) {
                if (std::string problem = onValue(text); !problem.empty())
                    throw CLI::ValidationError(names, problem);
            }
            return true;
        },
        help);
    option->trigger_on_parse()->type_name(valueName)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    return *this;
}

CommandLine& CommandLine::Positional(const std::string& name, std::string* value, const std::string& help,
                                     bool required)
{
    CLI::Option* option = app_->add_option(name, *value, help)->check(kNotEmpty);
    if (required)
        option->required();
    return *this;
}

CommandLine& CommandLine::PositionalNumber(const std::string& name, long* value, long low, long high,
                                           const std::string& help)
{
    app_->add_option_function<std::string>(
            name, [value](const std::string& text) { *value = std::stol(text); }, help)
        ->check(DecimalIn(low, high))
        ->required();
    return *this;
}

CommandLine& CommandLine::Rest(const std::string& name, std::vector<std::string>* values, const std::string& help,
                               std::size_t least)
{
    CLI::Option* option = app_->add_option(name, *values, help);
    option->expected(static_cast<int>(least), CLI::detail::expected_max_vector_size);
    if (least > 0)
        option->required();
    return *this;
}

CommandLine& CommandLine::Footer(const std::string& text)
{
    app_->footer(text);
    return *this;
}

CommandLine& CommandLine::Command(const std::string& name, const std::string& summary)
{
    CLI::App* sub = app_->add_subcommand(name, summary);
    commands_.push_back(std::unique_ptr<CommandLine>(new CommandLine(sub, program_ + " " + name, refusal_)));
    return *commands_.back();
}

bool CommandLine::Chosen() const
{
    return app_->parsed();
}

CommandLine& CommandLine::RequireCommand()
{
    app_->require_subcommand(1);
    return *this;
}

std::optional<int> CommandLine::Parse(int argc, const char* const* argv)
{
    return Parse(argc, argv, std::cout, std::cerr);
}

std::optional<int> CommandLine::Parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    try {
        app_->parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        // The help of the sub-command named before --help, if any.
        const CLI::App* shown = app_;
        for (const CLI::App* sub : app_->get_subcommands())
            shown = sub;
        const std::string text = shown->help();
        out << text << (text.ends_with('\n') ? "" : "\n");
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string detail = e.what();
        if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
            if (std::string wrong = WrongWord(*app_, argc, argv); !wrong.empty())
                detail = std::move(wrong);
        }
        if (refusal_.report) {
            refusal_.report(detail);
        } else {
            err << refusal_.code << ": " << program_ << ": " << detail << "\n"
                << "Run \"" << program_ << " --help\" for the usage.\n";
        }
        return refusal_.status;
    }
}

std::string CommandLine::Help() const
{
    return app_->help();
}

CLI::App& CommandLine::App()
{
    return *app_;
}

}  // namespace zecl
