// The workload tree of a session as text, for the workload's tests: one
// object a line, children indented; and a file's text.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "zewk_objects.h"

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// How often word occurs in text (occurrences that do not overlap).
inline long Count_in(const std::string& text, const std::string& word)
{
    long n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++n;
    return n;
}

// A statement's text on one line: each line end with the blanks after it
// becomes one blank.
inline std::string One_line(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
        out += ' ';
    }
    return out;
}

// The session's workload tree as text, one object a line, children
// indented: kind letter, name, the fields that differ by kind, status; each
// request's statement as statement gives it (by default its text on one
// line).
inline std::string Tree(long session, std::string (*statement)(std::string_view) = One_line)
{
    std::string out;
    for (const long a : zewk_child_ids(session, ZE_K_OBJ_APPLICATION)) {
        ZEWK_Application app;
        app.Id(a);
        app.SelectById();
        out += "A " + std::string(app.Name().View()) + " imp=" + std::to_string(app.Importance()) +
            (app.Is_invalid() ? " invalid" : "") + "\n";
        for (const long p : zewk_child_ids(a, ZE_K_OBJ_PROGRAM)) {
            ZEWK_Program prog;
            prog.Id(p);
            prog.SelectById();
            out += " P " + std::string(prog.Name().View()) + " imp=" + std::to_string(prog.Importance()) +
                " freq=" + std::to_string(prog.Frequency()) + " cycle=" + std::to_string(prog.Cycle_type()) + "\n";
            for (const long t : zewk_child_ids(p, ZE_K_OBJ_TRANSACTION)) {
                ZEWK_Transaction txn;
                txn.Id(t);
                txn.Select();
                out += "  T " + std::string(txn.Name().View()) + " imp=" + std::to_string(txn.Importance()) +
                    " freq=" + std::to_string(txn.Frequency()) +
                    (txn.Stats_defined() ? " uga=" + std::to_string(txn.Txn_stats().uga_memory) : "") + "\n";
                for (const long r : zewk_child_ids(t, ZE_K_OBJ_REQUEST)) {
                    ZEWK_Request req;
                    req.Id(r);
                    req.Mod(ZEOB_K_MOD_DEPENDENTS);
                    req.Select(0);
                    out += "   R " + std::string(req.Name().View()) + " imp=" + std::to_string(req.Importance()) +
                        " freq=" + std::to_string(req.Frequency()) + (req.View_req_flag() ? " view" : "") +
                        (req.Is_invalid() ? " invalid" : "") +
                        (req.Stats_defined() ? " uga=" + std::to_string(req.Req_stats().uga_memory) : "") + " [" +
                        statement(req.SQL_stmt().View()) + "]\n";
                }
            }
        }
    }
    return out;
}
