// The readers of statement files (workload, definition, volume, database,
// environment, instance, tuning session and user-rule files) side by side:
// a file cut short right after a keyword is refused by each as the cut it
// is, naming the line where it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../core/tests/zeob_test_env.h"
#include "zeev_environment.h"
#include "zels_lschema.h"
#include "zeob_database.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zeur_user_rule.h"
#include "zeut_msgids.h"
#include "zevl_volume.h"
#include "zewk_objects.h"

namespace {

// Gives each test a tuning session S1 with database DB beneath it on a fresh repository. The
// readers under test take these two ids as their owner or parent, so both rows must exist before
// an import runs.
class StatementFilesTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        // The rule cache belongs to the class, not to an object, so it outlives a single test.
        // Clearing it here and again in TearDown keeps rules read from one test's repository out
        // of the next.
        ZEUR_User_rule::Clear_cache();
        m_session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        m_database = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB");
        // The last argument 1 replaces a value already in the environment, so the path inside the
        // test's own directory wins over any outside setting.
        setenv("default_kwf", (m_dir + "/default.kwf").c_str(), 1);
    }
    void TearDown() override
    {
        ZEUR_User_rule::Clear_cache();
        RepositoryTest::TearDown();
    }

    // Both ids hold -999 until SetUp stores the inserted rows' ids; the session comes first
    // because the database row names it as parent.
    long m_session = -999;
    long m_database = -999;
};

// Each file ends on its second line right after the keyword that begins a
// statement or a clause, where the parser alone (reading text that is no
// file) reports a syntax error at the end of the input.
TEST_F(StatementFilesTest, AFileCutRightAfterAKeywordIsRefusedAsCutByEveryReader)
{
    const struct {
        const char* reader;
        std::string text;
        std::function<void(const ZEST_String&)> import;
    } cases[] = {
        {"workload", "APPLICATION A;\nAPPLICATION B IMPORTANCE",
         [&](const ZEST_String& file) {
             ZEWK_Workload w;
             w.Id(m_session);
             w.Parent(m_session);
             w.Mod(ZEOB_K_MOD_REPLACE);
             w.Work_import_kwf(file, 1);
         }},
        {"definition", "CREATE TABLE NEW_OE.T (A NUMBER);\nCREATE",
         [&](const ZEST_String& file) {
             ZELS_Lschema schema;
             schema.Name(ZEST_String("NEW_OE"));
             schema.Database(m_database);
             schema.Flags(ZELS_K_KINDS);
             schema.Import(file);
         }},
        {"volume", "-- the volumes\nVOLUME",
         [&](const ZEST_String& file) {
             ZEVL_Volume volume;
             volume.Database(m_database);
             volume.Name(ZEST_String("NEW_OE"));
             volume.Import(file);
         }},
        {"database", "-- the database\nDATABASE",
         [&](const ZEST_String& file) {
             ZEOB_Database db;
             db.Parent(m_session);
             db.Flags(ZELS_K_DB_INFO);
             db.Import(file);
         }},
        {"environment", "-- the environment\nENVIRONMENT",
         [&](const ZEST_String& file) {
             ZEEV_Environment env;
             env.Id(m_session);
             env.Parent(m_session);
             env.Mod(ZEOB_K_MOD_ADDED);
             env.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
             env.Import(file);
         }},
        {"instance", "-- the instance\nINSTANCE",
         [&](const ZEST_String& file) {
             ZEOB_Instance instance;
             instance.Parent(m_database);
             instance.Flags(ZEOB_K_INST_PARAMS);
             instance.Import(file);
         }},
        {"tuning session", "-- the session\nTUNING",
         [&](const ZEST_String& file) {
             ZEOB_Tunesession session;
             session.Import(file);
         }},
        {"user rules", "ze_int_t x;\nif",
         [&](const ZEST_String& file) {
             ZEUR_User_rule rule;
             rule.Owner_id(m_session);
             rule.Import(file);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        ClearMessages();
        const std::string path = m_dir + "/cut.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the import opens it. Opening also truncates, so nothing of the previous
        // case's text remains.
        std::ofstream(path) << c.text;
        const Thrown t = Catch([&] { c.import(ZEST_String(path.c_str())); });
        EXPECT_EQ(t.status, ZEUT_MSG_ENDS_INSIDE_STATEMENT);
        const std::vector<long> ids = PendingIds();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), ZEUT_MSG_SYNTAX_ERROR), 0);
        const auto cut = std::find(ids.begin(), ids.end(), ZEUT_MSG_ENDS_INSIDE_STATEMENT);
        // Moving on to the next case, where a fatal assertion would leave the test, lets the
        // remaining readers still be checked.
        if (cut == ids.end()) {
            ADD_FAILURE() << "7066 is not pending";
            continue;
        }
        // The distance from the start is the message's position in the pending list: with the cut
        // found second in ids, the text at index 1 is read.
        const std::string text = PendingText(cut - ids.begin());
        EXPECT_NE(text.find("on line 2 of file"), std::string::npos) << text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
    }
}

}  // namespace
