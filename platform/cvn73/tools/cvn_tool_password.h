// Reading a password in the administration programs (cvnadm, cvnwork):
// from the terminal without echo, or, when the standard input is not a
// terminal, as one line of it; never from the command line, where other
// users could see it.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cvn_secret.h"

// One line of standard input without its line end; false at the end of
// the input with nothing read.
inline bool cvn_read_line(std::string* out)
{
    out->clear();
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        out->push_back(static_cast<char>(c));
    if (!out->empty() && out->back() == '\r')
        out->pop_back();
    return c != EOF || !out->empty();
}

// Reads a password into *out; `confirm` asks twice on a terminal. Messages
// go to the standard error, headed by `program`. False (and *out wiped)
// when there is none or the two differ.
inline bool cvn_read_password(const char* program, const char* prompt, bool confirm, std::string* out)
{
    if (!isatty(STDIN_FILENO)) {
        if (!cvn_read_line(out) || out->empty()) {
            std::fprintf(stderr, "%s: no password on standard input\n", program);
            return false;
        }
        return true;
    }
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string again;
    std::fprintf(stderr, "%s", prompt);
    bool ok = cvn_read_line(out);
    std::fprintf(stderr, "\n");
    if (ok && confirm) {
        std::fprintf(stderr, "Again: ");
        ok = cvn_read_line(&again);
        std::fprintf(stderr, "\n");
        if (ok && again != *out) {
            std::fprintf(stderr, "%s: the two passwords differ\n", program);
            ok = false;
        }
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    CVN_Wipe(again);
    if (ok && out->empty()) {
        std::fprintf(stderr, "%s: the password must not be empty\n", program);
        ok = false;
    }
    if (!ok)
        CVN_Wipe(*out);
    return ok;
}
