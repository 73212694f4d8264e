// Test helper shared by every library's tests (ze_add_gtest puts this folder
// on their include path): reading a message id header (the "NAME = number,"
// lines of zeut_msgids.h, zekb_msgids.h, zeob_msgids.h, ...) and checking
// it against the built message catalogue.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "zetx_catalogue.h"

// The "NAME = number," lines of a message id header, in order.
inline std::vector<std::pair<std::string, long>> ze_message_ids(const char* header)
{
    std::ifstream in(header);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    static const std::regex entry(R"(\n\s*([A-Z][A-Z0-9_]*)\s*=\s*([0-9]+),)");
    std::vector<std::pair<std::string, long>> ids;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), entry); it != std::sregex_iterator(); ++it)
        ids.emplace_back((*it)[1].str(), std::stol((*it)[2].str()));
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
