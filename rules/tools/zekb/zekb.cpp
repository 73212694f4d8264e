// zekb [-I init-file] [-C "statements"] [-K rule-file] [-D letters] [-L words...]:
// the rule language at the console. Runs the initialisation file (setting
// kb_init_file or -I), then the statement text, the rule file or, with
// neither, reads statements at the prompt until EXIT or the end of input.
// When the debugger stops, the buffer's name and the source line are shown
// before the "kdebug> " prompt. Exit status 0 when the run succeeded, 1
// otherwise (the messages are written out) and for a wrong call (8004), as
// the engine's own command line ends. Only the letter after an option's
// dash counts: -Cmd is -C. A crash is reported on the
// standard error stream (the foundation's fault reporter) before the
// process ends.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zecl_command_line.h"
#include "zekb_debug.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zekb_frontend.h"
#include "zekb_msgids.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeut_workbench.h"

namespace {

void Show_buffer(ZEKB_Debug& buffer)
{
    std::printf("[%s]\n", buffer.Name().Text());
    std::fflush(stdout);
}

// The source line under the marker of the buffer on display.
void Show_line(long line)
{
    const ZEKB_Debug* b = ZEKB_Engine::Current_buffer();
    if (!b || line <= 0)
        return;
    const char* p = b->Buffer();
    for (long k = 1; k < line && p; ++k) {
        p = std::strchr(p, '\n');
        if (p)
            ++p;
    }
    if (!p || !*p)
        return;
    const char* end = std::strchr(p, '\r');
    std::printf("%.*s\n", static_cast<int>(end ? end - p : std::strlen(p)), p);
    std::fflush(stdout);
}

// Writes message 8004 (unknown option or misplaced word) for `detail`.
void Refuse(const std::string& detail)
{
    zemm_signal(ZEKB_MSG_BAD_OPTION, ZEST_Arg(detail.c_str()));
    ZEMM_Message::DumpMessages(stderr);
}

// An option is a dash and one letter; whatever follows the letter in the
// same word does not count ("-Cmd" is "-C", "-kfile" is "-k"), so the word
// is cut to the dash and its letter before the options are parsed. "--"
// words (--help) and a lone dash stay as they are.
std::vector<std::string> OptionWords(int argc, char** argv)
{
    std::vector<std::string> words(argv, argv + argc);
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string& w = words[i];
        if (w.size() > 2 && w[0] == '-' && w[1] != '-')
            w.resize(2);
    }
    return words;
}

}  // namespace

int main(int argc, char** argv)
{
    ZEEX_CException::InstallTranslator("zekb");
    // The cache sizes and the message language, before anything else.
    zeut_apply_settings();
    std::string text, file, debug, init;
    bool ignoring = false;
    std::vector<std::string> ignored;
    zecl::CommandLine line("zekb",
                           "The rule language at the console: runs the initialisation file (setting kb_init_file "
                           "or -I), then the statement text or the rule file or, with neither, reads statements at "
                           "the prompt until EXIT or the end of input.",
                           {"", 1, Refuse});
    bool statements = false;
    line.Each(
            "-C,-c",
            [&](const std::string& value) {
                text = value;
                statements = true;
                return std::string();
            },
            "statements to run (wins over -K)")
        .Option("-K,-k", &file, "a rule file to run", "FILE")
        .Option("-D,-d", &debug,
                "debug letters: I reads the file each #INCLUDE names (when rules are loaded or compiled "
                "too), V echoes every line read",
                "LETTERS")
        .Option("-I,-i", &init, "the initialisation file", "FILE")
        .Flag("-L,-l", &ignoring, "the words that follow are ignored")
        .Rest("WORDS", &ignored, "words after -L")
        .Footer("Only the letter after an option's dash counts, in either case (-Cmd is -C).\n"
                "Exit status: 0 when the run succeeded, 1 otherwise (the messages are written out) and for a "
                "wrong call (8004).");
    const std::vector<std::string> option_words = OptionWords(argc, argv);
    std::vector<const char*> parsed;
    for (const std::string& w : option_words)
        parsed.push_back(w.c_str());
    if (const auto status = line.Parse(static_cast<int>(parsed.size()), parsed.data()))
        return *status;
    if (!ignored.empty() && !ignoring) {
        Refuse(ignored.front());
        return 1;
    }
    // The engine's own command line, from the options given.
    std::vector<const char*> words{argv[0]};
    for (const auto& [option, value] : {std::pair{"-I", &init}, std::pair{"-K", &file}, std::pair{"-D", &debug}}) {
        if (!value->empty()) {
            words.push_back(option);
            words.push_back(value->c_str());
        }
    }
    if (statements) {
        words.push_back("-C");
        words.push_back(text.c_str());
    }
    ZEKB_TTY_Engine engine;
    ZEKB_Engine::Set_buf_cb(Show_buffer);
    ZEKB_Engine::Set_line_cb(Show_line);
    return static_cast<int>(engine.Main(static_cast<int>(words.size()), words.data()));
}
