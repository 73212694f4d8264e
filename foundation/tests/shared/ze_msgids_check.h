// Test helper shared by every library's tests (ze_add_gtest puts this folder
// on their include path): reading a message id header (the "NAME = number,"
// lines of zeut_msgids.h, zekb_msgids.h, zeob_msgids.h, ...) and checking
// it against the built message catalogue.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "zetx_catalogue.h"

// The "NAME = number," entries of a message id header, in order: a name
// starting a line (capitals, digits and underscores, a capital first), then
// "=", the number and "," with any white space between them (the formatter
// may break the line after "=").
inline std::vector<std::pair<std::string, long>> ze_message_ids(const char* header)
{
    std::ifstream in(header);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = "\n" + text.str();
    auto skip_space = [&s](std::size_t at) {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
            ++at;
        return at;
    };
    auto skip_while = [&s](std::size_t at, bool (*in_set)(char)) {
        while (at < s.size() && in_set(s[at]))
            ++at;
        return at;
    };
    std::vector<std::pair<std::string, long>> ids;
    for (std::size_t line = s.find('\n'); line != std::string::npos; line = s.find('\n', line + 1)) {
        const std::size_t name = skip_space(line + 1);
        if (name >= s.size() || !std::isupper(static_cast<unsigned char>(s[name])))
            continue;
        const std::size_t name_end = skip_while(name, [](char c) {
            return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                c == '_';
        });
        const std::size_t equals = skip_space(name_end);
        if (equals >= s.size() || s[equals] != '=')
            continue;
        const std::size_t digits = skip_space(equals + 1);
        const std::size_t digits_end =
            skip_while(digits, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        if (digits_end == digits || digits_end >= s.size() || s[digits_end] != ',')
            continue;
        ids.emplace_back(s.substr(name, name_end - name), std::stol(s.substr(digits, digits_end - digits)));
    }
    return ids;
}

// Every id the header names has a text in the catalogue, no id has two
// names, and the header names at least `minimum` ids.
inline void ze_expect_message_ids(const char* header, std::size_t minimum)
{
    std::map<long, std::string> names;
    for (const auto& [name, id] : ze_message_ids(header)) {
        EXPECT_NE(ZETX_Catalogue::Text(id), nullptr) << name << " " << id;
        auto [at, fresh] = names.emplace(id, name);
        EXPECT_TRUE(fresh) << id << " is named " << at->second << " and " << name;
    }
    EXPECT_GE(names.size(), minimum) << header;
}
