// The commit of an index design and the settling of work in progress, run
// by a rule through the package schema of zeglue: the outcome of every kind
// of index, the key columns of an accepted proposal kept, the journal rows
// of a kept index gone, the progress messages every interval and at the
// end, nothing after zero indexes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "zeid_index.h"
#include "zekb_engine.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zeut_workbench.h"

namespace {

std::vector<std::string> g_progress;

void Record(const ZEST_String& text)
{
    g_progress.emplace_back(text.View());
}

}  // namespace

class IndexCommitTest : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        g_progress.clear();
        zeut_set_wip(Record);
    }
    void TearDown() override
    {
        zeut_set_wip(nullptr);
        unsetenv("work_in_progress_interval");
        unsetenv("commit_interval");
        ZEMM_Message::Purge();
        SchemaTest::TearDown();
    }

    static std::string Id(long id) { return std::to_string(id); }

    // An index of OE.ORDERS with one key column, then its status, flags and
    // a journal row written as the analysis leaves them.
    long Index(const char* name, long status, long flags)
    {
        ZEID_CvnIndex index;
        index.Lschema(m_rows.schema);
        index.Database(m_rows.database);
        index.Name(ZEST_String(name));
        index.Lschema_name(ZEST_String("OE"));
        index.Table_name(ZEST_String("ORDERS"));
        index.Table_lschema_name(ZEST_String("OE"));
        index.Table(m_rows.table);
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String("ORDER_ID"));
        index.Columns().Append(column, ZELI_REFERENCE);
        index.Insert();
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = " + Id(status) + ", ZE_HIDDEN = " + Id((flags & 0x10) ? 1 : 0) +
            ", ZE_NUM_ATTR_02 = " + Id(flags) + " WHERE ZE_ID = " + Id(index.Id()));
        Sql("INSERT INTO ZE_JOURNAL (ZE_JOURNAL, ZE_ID, ZE_REASON) VALUES (" + Id(index.Id()) + ", " + Id(index.Id()) +
            ", 1)");
        // Its segment, as a collected index has one.
        if (m_tablespace < 0)
            m_tablespace = zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
        const long segment = zeob_insert_row(m_tablespace, ZE_K_OBJ_SEGMENT, (std::string("OE.") + name).c_str());
        Sql("UPDATE ZE_INDEX SET ZE_NUM_06 = " + Id(segment) + " WHERE ZE_INDEX = " + Id(index.Id()));
        m_segments[index.Id()] = segment;
        return index.Id();
    }

    long Run(const std::string& call)
    {
        const std::string script = "add_package ('schema', 'zeglue');\nenable_package ('*');\n" + call + ";\n";
        try {
            ZEKB_Engine::Execute_buffer(ZEST_String(script.c_str()));
        } catch (const ZEEX_Exception& e) {
            return e.Status() != 0 ? e.Status() : -1;
        }
        return 0;
    }

    // "status flags hidden columns journal" of the index, or "deleted".
    std::string State(long id)
    {
        if (Count("ZE_OBJECT", "ZE_ID = " + Id(id)) == 0) {
            EXPECT_EQ(Count("ZE_INDEX", "ZE_INDEX = " + Id(id)), 0);
            EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + Id(id)), 0);
            EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + Id(m_segments[id])), 0);  // its segment with it
            return "deleted";
        }
        EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + Id(m_segments[id])), 1);
        return std::to_string(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(id))) + " " +
            std::to_string(Number("SELECT ZE_NUM_ATTR_02 FROM ZE_OBJECT WHERE ZE_ID = " + Id(id))) + " " +
            std::to_string(Number("SELECT ZE_HIDDEN FROM ZE_OBJECT WHERE ZE_ID = " + Id(id))) + " " +
            std::to_string(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + Id(id))) + " " +
            std::to_string(Count("ZE_JOURNAL", "ZE_ID = " + Id(id)));
    }

    std::string Database() { return Id(m_rows.database); }

    long m_tablespace = -999;
    std::map<long, long> m_segments;  // index: its segment
};

TEST_F(IndexCommitTest, EveryKindOfIndexHasItsOutcome)
{
    struct Case {
        const char* name;
        long status, flags;
        const char* outcome;  // accept 1, keep 1
    } cases[] = {
        {"MARKED_DELETE", 0x800, 0x8, "deleted"}, {"MARKED_AND_PROPOSED", 0x0, 0x18, "deleted"},
        {"DROP_NEW", 0x21, 0x0, "deleted"},       {"DROP_KEPT", 0x821, 0x0, "2081 0 0 1 0"},  // 0x821
        {"PROPOSED", 0x8, 0x10, "2048 0 0 1 0"},  // accepted: visible, columns kept
        {"PLAIN", 0x11, 0x0, "2049 0 0 1 0"},  // 0x801: create/change marks gone
    };
    std::vector<long> ids;
    for (const Case& c : cases)
        ids.push_back(Index(c.name, c.status, c.flags));
    ASSERT_EQ(Run("schema::commit_indexes (" + Database() + ", 1, 1)"), 0);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(State(ids[i]), cases[i].outcome) << cases[i].name;
    EXPECT_EQ(g_progress.front(), "Committing the index design ...");
    EXPECT_EQ(g_progress.back(), "Committing the index design: 6 of 6 indexes ...");
    bool deleting = false;
    for (const std::string& line : g_progress)
        deleting = deleting || line == "Deleting index OE.MARKED_DELETE ...";
    EXPECT_TRUE(deleting);

    // Without accept and keep: the proposal and the committed drop go too.
    const long kept = Index("DROP_KEPT_2", 0x821, 0);
    const long proposed = Index("PROPOSED_2", 0x8, 0x10);
    ASSERT_EQ(Run("schema::commit_indexes (" + Database() + ", 0, 0)"), 0);
    EXPECT_EQ(State(kept), "deleted");
    EXPECT_EQ(State(proposed), "deleted");
}

TEST_F(IndexCommitTest, WorkInProgressClearsOnePendingBitAndKeepsTheJournal)
{
    const long create = Index("WIP_CREATE", 0x18, 0x80);
    const long change = Index("WIP_CHANGE", 0x18, 0x0);
    const long gone = Index("WIP_GONE", 0x800, 0x8);
    ASSERT_EQ(Run("schema::commit_wip (" + Database() + ")"), 0);
    EXPECT_EQ(State(create), "16 128 0 1 1");
    EXPECT_EQ(State(change), "8 0 0 1 1");
    EXPECT_EQ(State(gone), "deleted");
    EXPECT_EQ(g_progress.front(), "Settling the indexes' pending changes ...");
}

TEST_F(IndexCommitTest, ProgressEveryIntervalAndAtTheEndNothingAfterZeroIndexes)
{
    // No index: the start message only.
    ASSERT_EQ(Run("schema::commit_indexes (" + Database() + ", 1, 1)"), 0);
    EXPECT_EQ(g_progress, std::vector<std::string>{"Committing the index design ..."});

    setenv("work_in_progress_interval", "2", 1);
    setenv("commit_interval", "1", 1);
    for (const char* name : {"A", "B", "C", "D", "E"})
        Index(name, 0, 0);
    g_progress.clear();
    ASSERT_EQ(Run("schema::commit_indexes (" + Database() + ", 1, 1)"), 0);
    EXPECT_EQ(
        g_progress,
        (std::vector<std::string>{"Committing the index design ...", "Committing the index design: 2 of 5 indexes ...",
                                  "Committing the index design: 4 of 5 indexes ...",
                                  "Committing the index design: 5 of 5 indexes ..."}));
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 408 AND ZE_STATUS = 2048"), 5);
}
