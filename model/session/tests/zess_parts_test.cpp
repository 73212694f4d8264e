// The parts hook table: the database's delete calls the installed entries
// of the folders above the session with its id, in order, and without an
// entry deletes schemas as plain rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../core/tests/zeob_test_env.h"
#include "zeob_database.h"
#include "zeob_types.h"
#include "zess_parts.h"

namespace {

std::vector<std::string> g_calls;

}  // namespace

class PartsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        m_saved = zess_replace_parts(ZESS_Parts{});
        g_calls.clear();
    }

    void TearDown() override
    {
        zess_replace_parts(m_saved);
        RepositoryTest::TearDown();
    }

    ZESS_Parts m_saved;
};

TEST_F(PartsTest, DatabaseDeleteCallsTheInstalledEntries)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    const long first = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB1");
    zeob_insert_row(first, ZE_K_OBJ_LSCHEMA, "OE");
    ZEOB_Database db;
    db.Id(first);
    db.SelectById();
    db.Delete(0);  // nothing installed: the schema goes as a plain row
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 400"), 0);
    EXPECT_TRUE(g_calls.empty());

    ZESS_Parts parts;
    parts.DeleteStorage = [](long id, long progress) {
        g_calls.push_back("storage " + std::to_string(id) + " " + std::to_string(progress));
    };
    parts.DeleteSchemas = [](long id, long) { g_calls.push_back("schemas " + std::to_string(id)); };
    zess_install_parts(parts);
    ZESS_Parts more;
    more.DeletePublicSynonyms = [](long id, long) { g_calls.push_back("synonyms " + std::to_string(id)); };
    const ZESS_Parts before = zess_install_parts(more);  // adds, keeps the others
    EXPECT_EQ(before.DeleteStorage, parts.DeleteStorage);

    const long second = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB2");
    const long schema = zeob_insert_row(second, ZE_K_OBJ_LSCHEMA, "HR");
    ZEOB_Database db2;
    db2.Id(second);
    db2.SelectById();
    db2.Delete(1);
    const std::string id = std::to_string(second);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"storage " + id + " 1", "synonyms " + id, "schemas " + id}));
    // The schema entry owns the schemas: its stand-in here left the row.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(schema)), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + id), 0);
}
