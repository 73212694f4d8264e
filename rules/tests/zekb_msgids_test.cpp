// The rule engine's message id table: every id it names has a text in the
// catalogue, and no id has two names.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "zetx_catalogue.h"

namespace {

TEST(RuleMessageIds, EveryNamedIdHasATextAndOneName)
{
    std::ifstream in(ZE_INCLUDE_DIR "/zekb_msgids.h");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    static const std::regex entry(R"(\n\s*(ZEKB_MSG_[A-Z0-9_]+)\s*=\s*([0-9]+),)");
    std::map<long, std::string> names;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), entry); it != std::sregex_iterator(); ++it) {
        const long id = std::stol((*it)[2].str());
        EXPECT_NE(ZETX_Catalogue::Text(id), nullptr) << (*it)[1].str() << " " << id;
        auto [at, fresh] = names.emplace(id, (*it)[1].str());
        EXPECT_TRUE(fresh) << id << " is named " << at->second << " and " << (*it)[1].str();
    }
    EXPECT_GT(names.size(), 50u);
}

}  // namespace
