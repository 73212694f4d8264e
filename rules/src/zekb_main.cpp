// The console driver: one run of the rule engine from a command line (an
// optional initialisation file, then a statement text, a rule file or the
// engine's interactive loop), and the splitting of a command line into
// words.
#include <cstring>
#include <string>
#include <vector>

#include "zefl_file.h"
#include "zekb_engine.h"
#include "zekb_internal.h"
#include "zekb_msgids.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zest_utf8.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

namespace {

// Most words a command line text is split into.
constexpr int kMaxWords = 9;

void Progress(const ZEST_String& text)
{
    zefl_printf(ZEST_String("%1\n"), ZEST_Arg(text));
}

// White space: the ASCII blanks and the ideographic space U+3000.
bool Is_space(const char* p, std::size_t n)
{
    // strchr also finds the terminating zero of its search string, so without the second test a
    // NUL byte would count as white space.
    if (n == 1)
        return std::strchr(" \t\n\v\f\r", *p) != nullptr && *p != '\0';
    return n == 3 && std::memcmp(p, "\xE3\x80\x80", 3) == 0;
}

// What the next word that is not an option is taken for. Each state falls back to option after one
// word, except ignoring, which lasts until the next option.
enum class State { option, text, file, debug, init, ignoring };

}  // namespace

long ZEKB_Engine::Main(const ZEST_String& command_line)
{
    std::vector<std::string> words;
    std::string word;
    bool has_word = false;
    bool quoted = false;
    const char* p = command_line.Text();
    const char* end = p + command_line.View().size();
    auto finish = [&]() {
        if (has_word)
            words.push_back(word);
        word.clear();
        has_word = false;
    };
    // Stops at the ninth word; whatever follows on the line is dropped.
    while (p < end && static_cast<int>(words.size()) < kMaxWords) {
        const std::size_t n = zest_utf8::Decode(p, end);
        if (quoted) {
            if (n == 1 && *p == '"')
                quoted = false;
            else
                word.append(p, n);
        } else if (Is_space(p, n)) {
            finish();
        } else if (n == 1 && *p == '"') {
            // An opening quote ends the unquoted text before it, while text after a closing quote
            // joins the quoted word: ab"c d"e gives the words ab and c de.
            if (has_word && !word.empty())
                finish();
            quoted = true;
            // Set at the quote itself, so that "" still yields an empty word.
            has_word = true;
        } else {
            word.append(p, n);
            has_word = true;
        }
        p += n;
    }
    // Ends the last word, also when its quote was never closed, but never adds a tenth one.
    if (static_cast<int>(words.size()) < kMaxWords)
        finish();
    std::vector<const char*> argv;
    // Stands in for the program name, since the other Main reads from index 1.
    argv.push_back("");
    // The pointers borrow from words, which must not change or go away before the call below
    // returns.
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    return Main(static_cast<int>(argv.size()), argv.data());
}

long ZEKB_Engine::Main(int argc, const char* const* argv)
{
    long status = ZEEX_SUCCESS;
    zeut_set_wip(Progress);
    ZEST_String init_file;
    zeut_getenv(ZEST_String("kb_init_file"), init_file);
    bool init_from_setting = init_file.IsNotEmpty() != 0;
    ZEST_String text;
    ZEST_String file;
    try {
        State state = State::option;
        for (int i = 1; i < argc; ++i) {
            const char* w = argv[i] ? argv[i] : "";
            // Tested before the state, so a value cannot begin with a dash: -c -5 fails on -5
            // instead of running it.
            if (w[0] == '-') {
                switch (w[1]) {
                case 'c':
                case 'C': state = State::text; break;
                case 'k':
                case 'K': state = State::file; break;
                case 'd':
                case 'D': state = State::debug; break;
                case 'i':
                case 'I': state = State::init; break;
                case 'l':
                case 'L': state = State::ignoring; break;
                default: {
                    ZEST_String option("-");
                    option += w + 1;
                    zekb::Fail(ZEKB_MSG_BAD_OPTION, option);
                }
                }
                continue;
            }
            switch (state) {
            // Fail does not return, so this case cannot fall into the next.
            case State::option: zekb::Fail(ZEKB_MSG_BAD_OPTION, w);
            case State::text:
                text = w;
                state = State::option;
                break;
            case State::file:
                file = w;
                state = State::option;
                break;
            case State::debug:
                zeut_set_debug_flags(ZEST_String(w));
                state = State::option;
                break;
            case State::init:
                init_file = w;
                init_from_setting = false;
                state = State::option;
                break;
            case State::ignoring: break;
            }
        }

        // Reached only when the whole command line was accepted; a bad option therefore runs no
        // rules at all.
        if (init_file.IsNotEmpty()) {
            bool named = false;
            try {
                ZEST_String extension;
                zeut_getenv(ZEST_String("kb_source_extension"), extension);
                ZEST_String full;
                zefl_construct_filename(full, init_file, extension, 0);
                named = true;
                Execute_file(full);
            } catch (const ZEEX_Exception&) {
                // A failure while building the name of a file that came from the setting is
                // dropped silently; one given with -i, or one that fails while running, shows its
                // messages. Either way the main run goes on and the exit status is unaffected.
                if (!named && init_from_setting)
                    ZEMM_Message::Purge();
                else
                    ZEMM_Message::DumpMessages();
            }
        }

        // A text takes precedence over a file. An empty value counts as none, so -c "" alone
        // starts the interactive loop.
        if (text.IsNotEmpty())
            Execute_buffer(text);
        else if (file.IsNotEmpty())
            Execute_file(file);
        else
            Execute();
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    // Runs after success and failure alike, so that messages still pending are shown before the
    // status is reduced to 0 or 1.
    ZEMM_Message::DumpMessages();
    return status == ZEEX_SUCCESS ? 0 : 1;
}
