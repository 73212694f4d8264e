// The schema object in the repository: insertion of a schema with its lists
// (positions, the SYSTEM tablespace added once, replace, duplicates), the
// database-wide group (no schema row, no session mark, 7043), deletion of
// everything under a schema (nothing committed inside a caller's
// transaction), the incomplete marks of schema and session, selection with
// the lists, and the validation of what is stored.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zedbu_dbuser.h"
#include "zedb_txn.h"
#include "zels_lschema.h"
#include "zeex_signal.h"
#include "zefn_function.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zesg_segment.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"
#include "zetb_table.h"
#include "zets_tablespace.h"
#include "zewr_report_writer.h"

class LschemaTest : public SchemaTest {
protected:
    void TearDown() override
    {
        ZEMM_Message::Purge();
        unsetenv("commit_interval");
        SchemaTest::TearDown();
    }

    static std::string Id(long id) { return std::to_string(id); }

    // A new schema object HR of the database with tables and sequences.
    ZELS_Lschema Schema(const char* name, std::initializer_list<const char*> tables)
    {
        ZELS_Lschema s;
        s.Name(ZEST_String(name));
        s.Database(m_rows.database);
        s.Flags(ZELS_K_TABLES | ZELS_K_SEQUENCES);
        for (const char* t : tables) {
            auto* table = new ZETB_CvnTable;
            table->Name(ZEST_String(t));
            auto* column = new ZECN_CvnColumn;
            column->Name(ZEST_String("ID"));
            column->Size(10);
            table->Columns().Append(column, ZELI_REFERENCE);
            s.Tables().Append(table, ZELI_REFERENCE);
        }
        auto* sequence = new ZESQ_CvnSequence;
        sequence->Name(ZEST_String("SEQ1"));
        s.Sequences().Append(sequence, ZELI_REFERENCE);
        return s;
    }

    long SessionStatus() { return Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(m_rows.session)); }
    long Under(long parent, long type)
    {
        return Count("ZE_OBJECT", "ZE_PARENT = " + Id(parent) + " AND ZE_TYPE = " + Id(type));
    }
};

TEST_F(LschemaTest, InsertStoresTheListsWithPositionsAndTheSystemTablespaceOnce)
{
    ZELS_Lschema s = Schema("HR", {"JOBS", "EMPLOYEES"});
    s.Insert();
    ASSERT_GT(s.Id(), 0);
    // The row is complete and valid; the session carries no mark.
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + Id(s.Id())) & 0x101, 0);
    EXPECT_EQ(SessionStatus() & 0x100, 0);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME || ':' || ZE_POSITION, ',') FROM (SELECT ZE_NAME, ZE_POSITION FROM "
                   "ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " +
                   Id(s.Id()) + " ORDER BY ZE_POSITION)"),
              "JOBS:0,EMPLOYEES:1");
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = 'JOBS'"), 10);
    EXPECT_EQ(Under(s.Id(), ZE_K_OBJ_SEQUENCE), 1);
    // The lists it stored are emptied.
    EXPECT_EQ(s.Table_count(), 0);
    EXPECT_EQ(s.Sequence_count(), 0);
    // SYSTEM with its one datafile, added once for the database.
    const long system =
        Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_NAME = 'SYSTEM' AND ZE_PARENT = " +
               Id(m_rows.database));
    ASSERT_GT(system, 0);
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_07 FROM ZE_OBJECT WHERE ZE_TYPE = 503 AND ZE_PARENT = " + Id(system)),
              "UNKNOWN");
    ZELS_Lschema other = Schema("SALES", {"ORDERS"});
    other.Insert();
    EXPECT_EQ(Under(m_rows.database, ZE_K_OBJ_TABLESPACE), 1);

    // The same name again: a duplicate, unless it is to be replaced.
    ZELS_Lschema again = Schema("HR", {"JOBS"});
    EXPECT_EQ(Catch([&] { again.Insert(); }).status, 7058);
    ZEMM_Message::Purge();
    const long old = s.Id();
    ZELS_Lschema replace = Schema("HR", {"REGIONS"});
    replace.Mod(ZEOB_K_MOD_REPLACE);
    replace.Insert();
    EXPECT_NE(replace.Id(), old);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + Id(old) + " OR ZE_PARENT = " + Id(old)), 0);
    EXPECT_EQ(Under(replace.Id(), ZE_K_OBJ_TABLE), 1);
}

namespace {

template <class T>
void AddNamed(ZELI_List& list, const char* name)
{
    auto* object = new T;
    object->Name(ZEST_String(name));
    list.Append(object, ZELI_REFERENCE);
}

std::vector<std::string> Names(ZELI_List& list)
{
    std::vector<std::string> names;
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next())
        names.emplace_back(dynamic_cast<ZEOB_Base*>(e->Element())->Name().View());
    return names;
}

}  // namespace

// A copy holds a clone of every object of each of the nine lists: freeing
// the original leaves the copy whole.
TEST_F(LschemaTest, ACopyClonesTheObjectsOfEveryList)
{
    auto original = std::make_unique<ZELS_Lschema>();
    AddNamed<ZECL_CvnCluster>(original->Clusters(), "C");
    AddNamed<ZEDBU_CvnDbUser>(original->DbUsers(), "U");
    AddNamed<ZEID_CvnIndex>(original->Indexes(), "I");
    AddNamed<ZESG_CvnSegment>(original->RBSs(), "R");
    AddNamed<ZESQ_CvnSequence>(original->Sequences(), "Q");
    AddNamed<ZEFN_CvnFunction>(original->Stored_functions(), "F");
    AddNamed<ZESY_CvnSynonym>(original->Synonyms(), "S1");
    AddNamed<ZESY_CvnSynonym>(original->Synonyms(), "S2");
    AddNamed<ZETB_CvnTable>(original->Tables(), "T");
    AddNamed<ZETS_CvnTablespace>(original->Tablespaces(), "TS");
    const ZEEL_Element* firstTable = original->Tables().Head()->Element();
    ZELS_Lschema copy(*original);
    EXPECT_NE(copy.Tables().Head()->Element(), firstTable);
    original.reset();
    const std::vector<std::pair<ZELI_List& (ZELS_Lschema::*)(), std::vector<std::string>>> lists = {
        {&ZELS_Lschema::Clusters, {"C"}},        {&ZELS_Lschema::DbUsers, {"U"}},
        {&ZELS_Lschema::Indexes, {"I"}},         {&ZELS_Lschema::RBSs, {"R"}},
        {&ZELS_Lschema::Sequences, {"Q"}},       {&ZELS_Lschema::Stored_functions, {"F"}},
        {&ZELS_Lschema::Synonyms, {"S1", "S2"}}, {&ZELS_Lschema::Tables, {"T"}},
        {&ZELS_Lschema::Tablespaces, {"TS"}}};
    for (const auto& [list, names] : lists)
        EXPECT_EQ(Names((copy.*list)()), names);
}

TEST_F(LschemaTest, TheDatabaseWideGroupWritesNoSchemaRowAndEndsIn7043WhenMessagesArePending)
{
    ZELS_Lschema group;
    group.Database(m_rows.database);
    group.Flags(ZELS_K_TABLESPACES);
    auto* users = new ZETS_CvnTablespace;
    users->Name(ZEST_String("USERS"));
    group.Tablespaces().Append(users, ZELI_REFERENCE);
    const long schemas = Count("ZE_OBJECT", "ZE_TYPE = 400");
    const long session = SessionStatus();
    group.Insert();
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 400"), schemas);
    EXPECT_EQ(SessionStatus(), session);
    // Under the database, and no SYSTEM tablespace of its own.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME, ',') FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_PARENT = " +
                   Id(m_rows.database)),
              "USERS");

    auto* temp = new ZETS_CvnTablespace;
    temp->Name(ZEST_String("TEMP"));
    group.Tablespaces().Append(temp, ZELI_REFERENCE);
    zemm_signal(7053, ZEST_String("earlier"));
    const Thrown t = Catch([&] { group.Insert(); });
    EXPECT_EQ(t.status, 7043);
    EXPECT_TRUE(t.warning);
    EXPECT_EQ(Under(m_rows.database, ZE_K_OBJ_TABLESPACE), 2);  // stored all the same
}

TEST_F(LschemaTest, DeleteRemovesEverythingUnderTheSchemaAndCommitsNothingInsideACallersTransaction)
{
    ZELS_Lschema s = Schema("HR", {"JOBS", "EMPLOYEES"});
    s.Insert();
    const std::string id = Id(s.Id());
    const std::string under = "ZE_PARENT = " + id +
        " OR ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + id + ") OR ZE_ID = " + id;
    const long rows = Count("ZE_OBJECT", under);
    const long columns = Count("ZE_COLUMN", "1 = 1");
    ASSERT_EQ(rows, 1 + 2 + 2 + 1);  // schema, tables, columns, sequence
    ASSERT_EQ(Count("ZE_TABLE", "ZE_LSCHEMA = " + id), 2);

    // A caller's transaction that rolls back keeps everything.
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZELS_Lschema doomed;
        doomed.Id(s.Id());
        doomed.Database(m_rows.database);
        doomed.Delete(0);
        txn.Rollback();
    }
    EXPECT_EQ(Count("ZE_OBJECT", under), rows);
    EXPECT_EQ(Count("ZE_TABLE", "ZE_LSCHEMA = " + id), 2);
    EXPECT_EQ(SessionStatus() & 0x100, 0);

    ZELS_Lschema gone;
    gone.Id(s.Id());
    gone.Database(m_rows.database);
    gone.Delete(0);
    EXPECT_EQ(Count("ZE_OBJECT", under), 0);
    EXPECT_EQ(Count("ZE_TABLE", "ZE_LSCHEMA = " + id), 0);
    EXPECT_EQ(Count("ZE_COLUMN", "1 = 1"), columns - 2);
    EXPECT_EQ(SessionStatus() & 0x100, 0);
}

TEST_F(LschemaTest, TheSessionMarkKeepsOtherBitsAndStaysWhileAnotherSchemaIsIncomplete)
{
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 2048 WHERE ZE_ID = " + Id(m_rows.session));
    ZELS_Lschema s;
    s.Id(m_rows.schema);
    s.Database(m_rows.database);
    s.SetSessionIncomplete(1);
    EXPECT_EQ(SessionStatus(), 0x900);
    s.SetSessionIncomplete(0);
    EXPECT_EQ(SessionStatus(), 0x800);

    // An interrupted schema of the session keeps the session's mark.
    const long other = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "HR");
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 256 WHERE ZE_ID = " + Id(other));
    s.SetSessionIncomplete(1);
    s.SetSessionIncomplete(0);
    EXPECT_EQ(SessionStatus(), 0x900);

    // Test_incomplete: 0 / 1 quietly / 7033 naming the schema.
    ZELS_Lschema hr;
    hr.Id(other);
    EXPECT_EQ(s.Test_incomplete(0), 0);
    EXPECT_EQ(hr.Test_incomplete(1), 1);
    ZEMM_Message::Purge();
    EXPECT_EQ(Catch([&] { hr.Test_incomplete(0); }).status, 7033);
}

TEST_F(LschemaTest, SelectFillsTheListsOnlyWithDependentsAndSchemasLoadInNameOrder)
{
    ZELS_Lschema s = Schema("HR", {"JOBS", "EMPLOYEES"});
    s.Insert();
    ZELS_Lschema row;
    row.Id(s.Id());
    row.Select();
    EXPECT_EQ(row.Name().View(), "HR");
    EXPECT_EQ(row.Table_count(), 0);
    row.ModOr(ZEOB_K_MOD_DEPENDENTS);
    row.Select();
    EXPECT_EQ(row.Table_count(), 2);
    EXPECT_EQ(row.Sequence_count(), 1);
    EXPECT_EQ(row.Tablespace_count(), 1);  // the database's SYSTEM

    ZELS_Lschema loader;
    loader.Database(m_rows.database);
    ZELI_List list;
    loader.LoadRepositorySchemas(list);
    std::string names;
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next())
        names += std::string(static_cast<ZELS_Lschema*>(e->Element())->Name().View()) + " ";
    EXPECT_EQ(names, "HR OE ");
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next())
        delete static_cast<ZELS_Lschema*>(e->Element());

    // The user-rule file takes a path of 255 characters, not one more.
    const std::string path(255, 'p');
    EXPECT_EQ(row.UDR_file(ZEST_String(path.c_str())).View().size(), 255u);
    EXPECT_EQ(Catch([&] { row.UDR_file(ZEST_String((path + "q").c_str())); }).status, 7087);
}

TEST_F(LschemaTest, ValidationChecksTheMarkedObjectsOfEveryKindWhenTheFlagsAreZero)
{
    ZELS_Lschema s = Schema("HR", {"JOBS", "EMPLOYEES"});
    s.Insert();
    const std::string id = Id(s.Id());
    // EMPLOYEES names another owner: validating it would abort.
    Sql("UPDATE ZE_OBJECT SET ZE_STR_ATTR_01 = 'XX' WHERE ZE_TYPE = 401 AND ZE_NAME = 'EMPLOYEES'");
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_TYPE = 401 AND ZE_NAME = 'JOBS'");
    ZELS_Lschema v;
    v.Id(s.Id());
    v.Name(ZEST_String("HR"));
    v.Database(m_rows.database);
    // The schema is not marked: nothing happens.
    v.Validate();
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_NAME = 'JOBS'") & 1, 1);

    // Marked: only the marked table is validated; no message, the mark goes.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_ID = " + id);
    v.Validate();
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_NAME = 'JOBS'") & 1, 0);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + id) & 1, 0);

    // A marked table of another owner aborts; the schema stays marked.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_ID = " + id + " OR ZE_NAME = 'EMPLOYEES'");
    EXPECT_EQ(Catch([&] { v.Validate(); }).status, 7070);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + id) & 1, 1);
    ZEMM_Message::Purge();

    // An incomplete schema is refused.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 257 WHERE ZE_ID = " + id);
    EXPECT_EQ(Catch([&] { v.Validate(); }).status, 7033);
}

namespace {
std::vector<std::string> g_validating;  // the progress texts of a validation
}

// Each table and view a validation passes is announced with its own kind's
// text, also the ones it leaves alone because they are not marked.
TEST_F(LschemaTest, ValidationAnnouncesEachTableAndViewAsItsKind)
{
    ZELS_Lschema s = Schema("HR", {"JOBS", "JOBS_V", "STAFF_V"});
    s.Insert();
    Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = 2 WHERE ZE_TYPE = 401 AND ZE_NAME LIKE '%_V'");
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_ID = " + Id(s.Id()) + " OR ZE_NAME = 'JOBS_V'");
    g_validating.clear();
    zeut_set_wip([](const ZEST_String& text) { g_validating.emplace_back(text.View()); });
    ZELS_Lschema v;
    v.Id(s.Id());
    v.Name(ZEST_String("HR"));
    v.Database(m_rows.database);
    v.Validate();
    zeut_set_wip(nullptr);
    std::vector<std::string> announced;
    for (const std::string& text : g_validating)
        if (text.starts_with("Validating"))
            announced.push_back(text);
    EXPECT_EQ(announced,
              (std::vector<std::string>{"Validating schema HR ...", "Validating table HR.JOBS ...",
                                        "Validating view HR.JOBS_V ...", "Validating view HR.STAFF_V ..."}));
}

TEST_F(LschemaTest, TheReportSectionWritesTablesIndexesClustersAndSynonymsUnderItsHeading)
{
    ZELS_Lschema s = Schema("HR", {"JOBS"});
    s.Insert();
    auto report = [&](ZELS_Lschema& schema) {
        const std::string path = m_dir + "/schema.txt";
        {
            ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 132, 1, ZEWR_FLAG_CONTINUOUS);
            // As the session data report sets it up: the header's label
            // fields and the section heading style.
            writer.Standard_header(10084, 10084, ZEST_String("--"), 7126, ZEST_String(""), 7127, ZEST_String(""), 7126,
                                   ZEST_String(""));
            writer.Define_style(7, ZEWR_DATA);
            writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
            writer.Open();
            const Thrown t = Catch([&] { schema.Schema_Report(writer); });
            writer.Close();
            if (t.status != 0)
                return std::to_string(t.status);
        }
        return ReadFile(path);
    };
    ZELS_Lschema hr;
    hr.Id(s.Id());
    const std::string text = report(hr);
    const size_t heading = text.find("Schema report: HR");
    // The heading opens the first section's page, after its header.
    const size_t header = text.find("-- Schema ");
    const size_t tables = text.find("1.1  Tables");
    const size_t constraints = text.find("1.2  Constraints");
    const size_t indexes = text.find("1.3  Indexes");
    const size_t clusters = text.find("1.4  Clusters");
    ASSERT_NE(heading, std::string::npos) << text.substr(0, 1500);
    EXPECT_NE(text.find("JOBS"), std::string::npos) << text;
    EXPECT_LT(header, heading);
    EXPECT_LT(heading, tables);
    EXPECT_LT(tables, constraints);
    EXPECT_LT(constraints, indexes);
    EXPECT_LT(indexes, clusters);

    // An incomplete schema: 7033 and nothing written.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 256 WHERE ZE_ID = " + Id(s.Id()));
    ZELS_Lschema incomplete;
    incomplete.Id(s.Id());
    EXPECT_EQ(report(incomplete), "7033");
    EXPECT_EQ(ReadFile(m_dir + "/schema.txt").find("JOBS"), std::string::npos);
}
