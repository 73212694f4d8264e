// The message id table om_msgids.h against the American catalogue: every
// named id has a text and one name, and every message text past the
// built-in operations' texts has a name.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The "NAME = number," lines of the header, by id (a second name of an id is
// reported at once).
std::map<long, std::string> NamedIds(const char* header)
{
    std::map<long, std::string> ids;
    std::ifstream in(header);
    for (std::string line; std::getline(in, line);) {
        std::size_t start = line.find("OM_MSG_");
        std::size_t eq = line.find(" = ");
        if (start == std::string::npos || eq == std::string::npos || eq < start)
            continue;
        std::string name = line.substr(start, eq - start);
        long id = std::stol(line.substr(eq + 3));
        auto [at, fresh] = ids.emplace(id, name);
        EXPECT_TRUE(fresh) << id << " is named " << at->second << " and " << name;
    }
    return ids;
}

// The ids of the catalogue's "id<tab>text" lines.
std::map<long, std::string> CatalogueTexts(const char* path)
{
    std::map<long, std::string> texts;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        texts[std::stol(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return texts;
}

TEST(MessageIds, EveryNamedIdHasATextAndEveryMessageAName)
{
    const std::map<long, std::string> named = NamedIds(DPK_MSGIDS);
    const std::map<long, std::string> texts = CatalogueTexts(DPK_CATALOGUE);
    ASSERT_GE(named.size(), 40u);
    for (const auto& [id, name] : named) {
        if (id != 0) {  // built in: the catalogue cannot be read
            EXPECT_TRUE(texts.count(id)) << name << " " << id << " has no text";
        }
    }
    // Ids 1..223 hold the built-in operations' texts beside messages; past
    // them every text is a message.
    for (const auto& [id, text] : texts) {
        if (id > 223) {
            EXPECT_TRUE(named.count(id)) << id << " (" << text << ") has no name";
        }
    }
}

}  // namespace
