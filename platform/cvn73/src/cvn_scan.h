// Scanning statement texts as written, without the translator's lexer: the
// literal, quoted name or comment at a place, whole words, and the places at
// the top level of parentheses. Used where the call interface must see the
// Corvan text itself (describe of expressions, statement kinds, blocks).
// Internal to platform/cvn73/src.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

inline bool cvn_is_word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// The index after the literal, quoted name or comment starting at s[i], or i
// when none starts there (an unterminated one runs to the end).
inline std::size_t cvn_skip_quoted(std::string_view s, std::size_t i)
{
    const std::size_t n = s.size();
    if (s[i] == '\'' || s[i] == '"') {
        const char q = s[i];
        std::size_t j = i + 1;
        while (j < n) {
            if (s[j] == q) {
                if (q == '\'' && j + 1 < n && s[j + 1] == '\'') {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (s.compare(i, 2, "--") == 0) {
        std::size_t e = s.find('\n', i);
        return e == std::string_view::npos ? n : e + 1;
    }
    if (s.compare(i, 2, "/*") == 0) {
        std::size_t e = s.find("*/", i + 2);
        return e == std::string_view::npos ? n : e + 2;
    }
    return i;
}

// True when the word `w` (upper case) starts at s[i] as a whole word.
inline bool cvn_word_at(std::string_view s, std::size_t i, const char* w)
{
    const std::size_t len = std::strlen(w);
    if (i + len > s.size() || (i > 0 && cvn_is_word_char(s[i - 1])))
        return false;
    for (std::size_t k = 0; k < len; ++k)
        if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k])
            return false;
    return i + len == s.size() || !cvn_is_word_char(s[i + len]);
}

inline std::string_view cvn_trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The index of the first character from `i` on that is neither blank, nor
// "(" (when `parens`), nor part of a comment.
inline std::size_t cvn_skip_blanks(std::string_view s, std::size_t i, bool parens)
{
    for (;;) {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || (parens && s[i] == '(')))
            ++i;
        const std::size_t q = i < s.size() ? cvn_skip_quoted(s, i) : i;
        if (q == i || s[i] == '\'' || s[i] == '"')
            return i;
        i = q;
    }
}

// Calls each(k) for the indexes k of `s` from `from` on at the top level of
// parentheses, outside literals, quoted names and comments, until it answers
// false.
template <class Each>
void cvn_top_level(std::string_view s, std::size_t from, Each each)
{
    int depth = 0;
    for (std::size_t i = from; i < s.size();) {
        const std::size_t q = cvn_skip_quoted(s, i);
        if (q != i) {
            i = q;
            continue;
        }
        if (s[i] == '(') {
            ++depth;
        } else if (s[i] == ')') {
            --depth;
        } else if (depth == 0 && !each(i)) {
            return;
        }
        ++i;
    }
}
