// Splitting a script into statements, as the server's tools read scripts:
// ";" ends a statement outside quotes and comments, as does a line holding
// only "/"; comments and REM lines are dropped; each statement keeps the
// number of the line it starts on.
#include <cctype>

#include "cvn_dialect.h"
#include "cvn_internal.h"

// Walks the text once with i. cur gathers the current statement and start_line holds the line of
// its first character that is not white space, 0 while there is none. A ";", a "/" line and the
// end of the text all go through finish.
std::vector<CVN_ScriptStatement> CVN_SplitScript(std::string_view s)
{
    std::vector<CVN_ScriptStatement> out;
    std::string cur;
    int line = 1, start_line = 0;
    std::size_t i = 0, n = s.size();
    bool line_start = true;
    // Trims and stores cur; blank text gives no statement, so a "/" line straight after ";" adds
    // nothing.
    auto finish = [&] {
        std::size_t b = cur.find_first_not_of(" \t\r\n");
        if (b != std::string::npos) {
            std::size_t e = cur.find_last_not_of(" \t\r\n");
            out.push_back({cur.substr(b, e - b + 1), start_line});
        }
        cur.clear();
        start_line = 0;
    };
    while (i < n) {
        // Tested only after a newline met outside quotes and block comments, so a "/" alone on a
        // line inside a quoted text stays part of it.
        if (line_start) {
            // A line holding only "/" ends the statement; REM lines are comments.
            std::size_t eol = s.find('\n', i);
            std::string_view ln = s.substr(i, eol == std::string_view::npos ? n - i : eol - i);
            std::size_t b = ln.find_first_not_of(" \t\r");
            std::string_view body = b == std::string_view::npos ? std::string_view() : ln.substr(b);
            while (!body.empty() && (body.back() == ' ' || body.back() == '\t' || body.back() == '\r'))
                body.remove_suffix(1);
            // Seven characters are enough for the longest prefix tested, "REMARK ".
            std::string up = cvn_upper(body.substr(0, 7));
            // REM counts only while cur is blank; inside a statement such a line is ordinary text.
            bool rem = cur.find_first_not_of(" \t\r\n") == std::string::npos &&
                (up == "REM" || up == "REMARK" || up.rfind("REM ", 0) == 0 || up.rfind("REMARK ", 0) == 0 ||
                 up.rfind("REM\t", 0) == 0);
            if (body == "/" || rem) {
                if (body == "/")
                    finish();
                i = eol == std::string_view::npos ? n : eol + 1;
                ++line;
                continue;
            }
            line_start = false;
        }
        char c = s[i];
        if (c == '\n') {
            cur.push_back(c);
            ++line;
            ++i;
            line_start = true;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            // The newline is left for the next pass, which counts it and sets line_start.
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            std::size_t stop = end == std::string_view::npos ? n : end + 2;
            for (std::size_t k = i; k < stop; ++k)
                if (s[k] == '\n') {
                    ++line;
                    cur.push_back('\n');
                }
            cur.push_back(' ');
            i = stop;
        } else if (c == '\'' || c == '"') {
            if (start_line == 0)
                start_line = line;
            std::size_t k = i + 1;
            while (k < n) {
                if (s[k] == c) {
                    // A doubled quote stays inside the literal, so 'a'';b' is not split at its
                    // ";".
                    if (c == '\'' && k + 1 < n && s[k + 1] == '\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                if (s[k] == '\n')
                    ++line;
                ++k;
            }
            // An unclosed quote takes the rest of the script.
            std::size_t stop = k < n ? k + 1 : n;
            cur.append(s.substr(i, stop - i));
            i = stop;
        } else if (c == ';') {
            finish();
            ++i;
        } else {
            if (start_line == 0 && !std::isspace(static_cast<unsigned char>(c)))
                start_line = line;
            cur.push_back(c);
            ++i;
        }
    }
    finish();
    return out;
}
