// The package storage of zeglue as the analysis uses it: a rule reads a
// tablespace's segment information and a user's counts and writes their
// recommendations; an imported (restricted) script cannot load it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "zedbu_dbuser.h"
#include "zekb_engine.h"
#include "zesg_segment.h"
#include "zeso_test_env.h"
#include "zets_tablespace.h"
#include "zeur_user_rule.h"

// Runs small rule scripts against the storage package and checks what they leave in the
// repository. Run puts a fixed prologue before the statements it is given and turns the outcome
// into a status, while Tablespace stores a tablespace with three segments for the scripts to work
// on. The first test has a script compute figures from the stored rows and write them back, then
// reads the results through the tablespace class and by SQL. The second brings a script in through
// a rule import and expects the load to be refused with the compared columns unchanged.
class GlueStorageTest : public StorageTest {
protected:
    static long Run(const std::string& statements)
    {
        const std::string script = "add_package ('storage', 'zeglue');\nenable_package ('*');\nstorage::init();\n"
                                   "ze_int_t n;\n" +
            statements;
        // Cleared before the script and not after it, so a message the script leaves pending is
        // still there for the caller's failure text.
        ClearMessages();
        try {
            ZEKB_Engine::Execute_buffer(ZEST_String(script.c_str()));
        } catch (const ZEEX_Exception& e) {
            // A thrown status of 0 becomes -1, because 0 is the value that reports success.
            return e.Status() != 0 ? e.Status() : -1;
        }
        return 0;
    }

    long Tablespace()
    {
        ZETS_CvnTablespace t;
        t.Parent(m_rows.database);
        t.Name(ZEST_String("USERS"));
        for (const auto& [owner, name, kind] :
             {std::tuple{"OE", "ORDERS", ZESG_TABLE}, {"SYSTEM", "AUD", ZESG_INDEX}, {"OE", "T1", ZESG_TEMPORARY}}) {
            auto* s = new ZESG_CvnSegment;
            s->Owner_name(ZEST_String(owner));
            s->Segment_name(ZEST_String(name));
            s->Segment_type(kind);
            t.Segments()->Append(s, ZELI_REFERENCE);
        }
        // The segments must be on the list by now: no other call here stores them, and the
        // script's counts depend on them.
        t.Insert();
        return t.Id();
    }
};

TEST_F(GlueStorageTest, RuleReadsSegmentInfoAndWritesARecommendation)
{
    const long ts = Tablespace();
    const long user = zeob_insert_row(m_rows.database, ZE_K_OBJ_DB_USER, "OE");
    // USERS is the name Tablespace() gives its row, so the script counts one user there and writes
    // 1 + 1 = 2.
    Sql("UPDATE ZE_OBJECT SET ZE_STR_ATTR_01 = 'USERS', ZE_STR_ATTR_02 = 'TEMP' WHERE ZE_ID = " + std::to_string(user));
    const std::string t = std::to_string(ts);
    // The figures read travel into the recommendation written: initial =
    // kinds * 1000 + system segments * 10 + segments; the user's changed
    // flags = users on its default tablespace + 1.
    const std::string u = std::to_string(user);
    const long status =
        Run("n = storage::segment_types (" + t + ") * 1000 + storage::system_segment_count (" + t +
            ") * 10 + storage::segment_count (" + t + ");\n" + "storage::tablespace_recommend (" + t +
            ", 16, 2, n, 20480, 0, -999, -999);\n" + "storage::dedicated_type (" + t + ", 3);\n" +
            "storage::user_recommend (" + u + ", 24, storage::user_info (" + u + ", 1) + 1, 'OE_DATA', '-999');\n");
    ASSERT_EQ(status, 0) << (ZEMM_Message::Count() ? PendingText(0) : "");
    // Read back by id into a fresh object, so the values come from the stored row.
    ZETS_CvnTablespace stored;
    stored.Id(ts);
    stored.Select();
    EXPECT_EQ(stored.Status(), 16);
    EXPECT_EQ(stored.Changed_flags(), 2);
    // 0x34 is 52, so the sum is 52 * 1000 + 1 * 10 + 3 = 52013.
    EXPECT_EQ(stored.Recom_Storage_initial(), 52013);  // kinds 0x34, one SYSTEM segment, three in all
    EXPECT_EQ(stored.Recom_Storage_next(), 20480);
    EXPECT_EQ(stored.Recom_Storage_minextents(), -999);
    EXPECT_EQ(stored.Dedicated_type(), 3);
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_03 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(user)), "OE_DATA");
    EXPECT_EQ(Number("SELECT ZE_NEW_OBJECT FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(user)), 1);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_15 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(user)), 2);
}

TEST_F(GlueStorageTest, ImportedScriptCannotLoadThePackage)
{
    const long ts = Tablespace();
    const long session = m_rows.session;
    // The ids are part of the text, so a row added or removed shows as well as a changed value.
    const std::string before = Text("SELECT GROUP_CONCAT(ZE_ID || ZE_STATUS || ZE_NUM_ATTR_12) FROM ZE_OBJECT");
    const std::string file = m_dir + "/hostile.kr";
    {
        // The inner block closes the stream, which writes the script out in full before Import
        // reads it.
        std::ofstream out(file);
        out << "add_package ('storage', 'zeglue');\nenable_package ('*');\nstorage::dedicated_type (" << ts
            << ", 9);\n";
    }
    ClearMessages();
    long status = 0;
    try {
        ZEUR_User_rule rule;
        rule.Owner_id(session);
        rule.Import(ZEST_String(file.c_str()));
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    EXPECT_EQ(status, 8122);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_ID || ZE_STATUS || ZE_NUM_ATTR_12) FROM ZE_OBJECT"), before);
    // The restriction must end even when the import leaves by an exception, or later scripts in
    // this process could not load the package.
    EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
}
