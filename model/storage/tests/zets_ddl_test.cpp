// The tablespace's statements (goldens: CREATE with datafiles as literals
// and sizes in K, 'Unknown', the collected DEFAULT STORAGE, the state
// clauses; ALTER with the recommended storage or contents; nothing for
// an ALTER without a change; DROP) and the undoing of the recommendations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "zedb_txn.h"
#include "zedf_datafile.h"
#include "zefm_family.h"
#include "zeso_test_env.h"
#include "zets_tablespace.h"
#include "zeui_attribute.h"
#include "zeva_int.h"
#include "zewr_report_writer.h"

namespace {

std::string Formatted(ZETS_CvnTablespace& t)
{
    ZEST_String text;
    text.RightMargin(76);
    text.EnableFormatting(0);
    t.Format(text);
    return std::string(text.View());
}

}  // namespace

TEST(TablespaceDdl, Statements)
{
    const struct {
        const char* name;
        long status, flags, changed, files;
        long minextents, pctincrease;  // recommended
        const char* text;
    } cases[] = {
        {"USERS", 0x8, 0x5, 0, 2, -999, -999,
         "\nCREATE TABLESPACE USERS\n    DATAFILE\n        '/u01/users01.dbf' SIZE <size>,\n"
         "        '/u01/it''s here.dbf' SIZE <size>\n    ONLINE\n    PERMANENT;"},
        {"my ts", 0x8, 0x2, 0, 0, -999, -999,
         "\nCREATE TABLESPACE \"my ts\"\n    DATAFILE\n        'Unknown'\n    OFFLINE\n    READ ONLY\n    TEMPORARY;"},
        {"USERS", 0x8, 0x5, 0x1, 0, -999, -999,  // to be made temporary
         "\nCREATE TABLESPACE USERS\n    DATAFILE\n        'Unknown'\n    ONLINE\n    TEMPORARY;"},
        {"USERS", 0x20, 0x5, 0, 2, -999, -999, "\nDROP TABLESPACE USERS;"},
        {"USERS", 0x10, 0x5, 0x2, 2, 2, 0,
         "\nALTER TABLESPACE USERS\n    DEFAULT STORAGE (\n        MINEXTENTS 2\n        PCTINCREASE 0);"},
        {"USERS", 0x10, 0x5, 0x3, 2, -999, 25,
         // One statement per change: the server takes no ALTER with both.
         "\nALTER TABLESPACE USERS\n    DEFAULT STORAGE (\n        PCTINCREASE 25);\n\n"
         "ALTER TABLESPACE USERS\n    TEMPORARY;"},
        {"USERS", 0x10, 0x5, 0x1, 2, 2, 0, "\nALTER TABLESPACE USERS\n    TEMPORARY;"},
        {"USERS", 0x10, 0x5, 0x2, 2, -999, -999, ""},  // nothing recommended: nothing to change
        {"USERS", 0x10, 0x5, 0, 2, 2, 0, ""},
        {"USERS", 0x800, 0x5, 0x3, 2, 2, 0, ""},  // no action
    };
    for (const auto& c : cases) {
        ZETS_CvnTablespace t;
        t.Name(ZEST_String(c.name));
        t.Status(c.status);
        t.Flags(c.flags);
        t.Changed_flags(c.changed);
        t.Recom_Storage_minextents(c.minextents);
        t.Recom_Storage_pctincrease(c.pctincrease);
        if (c.files > 0)
            t.Datafiles()->Append(NewFile("/u01/users01.dbf", 2560));
        if (c.files > 1)
            t.Datafiles()->Append(NewFile("/u01/it's here.dbf", 0));
        EXPECT_EQ(Formatted(t), c.text) << c.name << " " << c.status << " " << c.changed;
    }
    // Collected (0x800) and asked to be written (0x40000): the sizes in K
    // from the 2 KB units, none for a size 0, and the collected default
    // storage.
    ZETS_CvnTablespace collected;
    collected.Name(ZEST_String("USERS"));
    collected.Status(0x800);
    collected.Mod(0x40000);
    collected.Storage(1);
    collected.Storage_initial(10240);
    collected.Storage_maxextents(-1);
    collected.Datafiles()->Append(NewFile("/u01/users01.dbf", 2560));
    collected.Datafiles()->Append(NewFile("/u01/users02.dbf", 0));
    EXPECT_EQ(Formatted(collected),
              "\nCREATE TABLESPACE USERS\n    DATAFILE\n        '/u01/users01.dbf' SIZE 5120K,\n"
              "        '/u01/users02.dbf'\n    DEFAULT STORAGE (\n        INITIAL 10240\n"
              "        MAXEXTENTS UNLIMITED)\n    ONLINE\n    PERMANENT;");
}

class TablespaceResetTest : public StorageTest { };

TEST_F(TablespaceResetTest, RecommendationsAreUndone)
{
    auto stored = [&](const char* name, long status, long flags, long changed) {
        ZETS_CvnTablespace t;
        t.Parent(m_rows.database);
        t.Name(ZEST_String(name));
        t.Status(status);
        t.Flags(flags);
        t.Changed_flags(changed);
        t.Recom_Storage_minextents(3);
        t.Datafiles()->Append(NewFile(std::string("/u01/") + name + ".dbf", 10));
        t.Insert();
        return t.Id();
    };
    stored("NEW_TS", 0x8, 0x5, 0);
    const long altered = stored("CHANGED", 0x810, 0x1, 0x3);
    const long dropped = stored("GONE", 0x820, 0x5, 0);
    const long kept = stored("KEPT", 0x800, 0x5, 0);
    setenv("commit_interval", "2", 1);
    ZETS_CvnTablespace cursor;
    cursor.Parent(m_rows.database);
    cursor.ResetRepositoryTablespaces();
    unsetenv("commit_interval");
    EXPECT_EQ(Count("ZE_NAME IN ('NEW_TS', '/u01/NEW_TS.dbf')"), 0);  // only recommended: gone with its file
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TABLESPACE WHERE ZE_NAME = 'NEW_TS'"), 0);
    const std::string columns = "ZE_STATUS || ' ' || ZE_NEW_OBJECT || ' ' || ZE_NUM_ATTR_01 || ' ' || ZE_NUM_ATTR_15";
    auto row = [&](long id) {
        return Text("SELECT " + columns + " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id));
    };
    EXPECT_EQ(row(altered), "2048 0 5 0");  // permanent again, as collected
    EXPECT_EQ(row(dropped), "2080 0 5 0");
    EXPECT_EQ(row(kept), "2048 0 5 0");
    EXPECT_EQ(Count("ZE_TYPE = 503"), 3);
}

TEST_F(TablespaceResetTest, ReportSectionAndTablespaceFile)
{
    auto stored = [&](const char* name, long status, long changed, int files) {
        ZETS_CvnTablespace t;
        t.Parent(m_rows.database);
        t.Name(ZEST_String(name));
        t.Status(status);
        t.Flags(0x5);
        t.Storage(1);
        t.Storage_initial(10240);
        t.Storage_maxextents(-1);
        t.Changed_flags(changed);
        t.Recom_Storage_minextents(4);
        for (int i = 1; i <= files; ++i)
            t.Datafiles()->Append(NewFile("/u01/" + std::string(name) + std::to_string(i) + ".dbf", 512 * i));
        t.Insert();
    };
    stored("my ts", 0x800, 0, 3);
    stored("NEW_TS", 0x8, 0, 1);
    stored("USERS", 0x810, 0x2, 0);

    const std::string path = m_dir + "/tablespaces.txt";
    {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 132, 0, ZEWR_FLAG_CONTINUOUS);
        writer.Standard_header(10159, 0, ZEST_String("--"), 0, ZEST_String(""), 0, ZEST_String(""), 0, ZEST_String(""));
        writer.Define_style(7, ZEWR_DATA);
        writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        writer.Open();
        ZETS_CvnTablespace section;
        section.Parent(m_rows.database);
        section.WriteTablespaces(writer);
        writer.Close();
    }
    const std::string report = ReadFile(path);
    // The name with its default storage (missing numbers as "(default)",
    // unlimited extents as UNLIMITED), its datafiles two to an entry.
    char numbers[200];
    std::snprintf(numbers, sizeof numbers, "    %-30s %12s %12s %10s %10s %11s %9s %s\n", "\"my ts\"", "10240",
                  "(default)", "(default)", "UNLIMITED", "(default)", "(default)", "(default)");
    EXPECT_NE(report.find(numbers), std::string::npos) << report;
    EXPECT_NE(report.find("/u01/my ts1.dbf\n/u01/my ts2.dbf\n/u01/my ts3.dbf\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("NEW_TS"), std::string::npos) << report;  // only recommended
    EXPECT_NE(report.find("\n    USERS "), std::string::npos) << report;

    const std::string file = m_dir + "/ts.sql";
    {
        ZEWR_Report_writer writer(ZEST_String(file.c_str()), 60, 80, 0, 2);
        ZETS_CvnTablespace implement;
        implement.Parent(m_rows.database);
        implement.Mod(0x4000);
        implement.Implement(writer);
    }
    const std::string script = ReadFile(file);
    EXPECT_NE(script.find("Tablespace changes\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\nCREATE TABLESPACE NEW_TS\n    DATAFILE\n        '/u01/NEW_TS1.dbf' SIZE <size>\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("\nALTER TABLESPACE USERS\n    DEFAULT STORAGE (\n        MINEXTENTS 4);\n"),
              std::string::npos)
        << script;
    EXPECT_EQ(script.find("my ts"), std::string::npos) << script;
}

// More tablespaces than one reading takes (the rows, tablespace rows and
// datafiles of many tablespaces are read at once): every tablespace in name
// order with its own datafiles in their order and its own recommendation,
// across the boundary.
TEST_F(TablespaceResetTest, ATablespaceFileOfManyTablespacesGivesEachItsOwnFilesInOrder)
{
    const int count = static_cast<int>(ZEOB_IdBatch::kSize) + 10;
    std::string expected;
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int i = count - 1; i >= 0; --i) {  // stored in the reverse of name order
            char name[16];
            std::snprintf(name, sizeof name, "TS%03d", i);
            ZETS_CvnTablespace t;
            t.Parent(m_rows.database);
            t.Name(ZEST_String(name));
            t.Flags(0x5);
            t.Status(i % 3 == 0 ? 0x810 : 0x8);
            t.Changed_flags(i % 3 == 0 ? 0x2 : 0);
            t.Recom_Storage_minextents(i + 1);
            for (int f = 2; f >= 1; --f)  // the second file first: positions decide
                t.Datafiles()->Append(NewFile("/u01/" + std::string(name) + "_" + std::to_string(f) + ".dbf", 0));
            t.Insert();
        }
        txn.Commit();
    }
    for (int i = 0; i < count; ++i) {
        char statement[300];
        if (i % 3 == 0)
            std::snprintf(statement, sizeof statement,
                          "\nALTER TABLESPACE TS%03d\n    DEFAULT STORAGE (\n        MINEXTENTS %d);\n", i, i + 1);
        else
            std::snprintf(statement, sizeof statement,
                          "\nCREATE TABLESPACE TS%03d\n    DATAFILE\n        '/u01/TS%03d_2.dbf' SIZE <size>,\n"
                          "        '/u01/TS%03d_1.dbf' SIZE <size>\n    ONLINE\n    PERMANENT;\n",
                          i, i, i);
        expected += statement;
    }
    const std::string file = m_dir + "/many.sql";
    {
        ZEWR_Report_writer writer(ZEST_String(file.c_str()), 0, 80, 0, 2);
        ZETS_CvnTablespace implement;
        implement.Parent(m_rows.database);
        implement.Mod(ZEOB_K_MOD_DEPENDENTS);
        implement.Implement(writer);
    }
    const std::string script = ReadFile(file);
    EXPECT_NE(script.find(expected), std::string::npos) << script;
}

// The export reads its tablespaces' rows and datafiles many at a time, and
// of a datafile only what a statement shows: each tablespace's statement is
// still the one its own Select gives, whatever the columns it leaves unread
// hold and in whatever order the files were stored (position, then id).
TEST_F(TablespaceResetTest, AnExportWritesEachTablespaceAsItsOwnSelectReadsIt)
{
    auto stored = [&](const char* name, long status, long changed, std::vector<std::pair<std::string, long>> files) {
        ZETS_CvnTablespace t;
        t.Parent(m_rows.database);
        t.Name(ZEST_String(name));
        t.Flags(0x5);
        t.Status(status);
        t.Changed_flags(changed);
        t.Recom_Storage_minextents(2);
        for (const auto& [file, size] : files)
            t.Datafiles()->Append(NewFile(file, size));
        t.Insert();
        return t.Id();
    };
    const long data = stored("DATA", 0x8, 0, {{"/u01/a.dbf", 10}, {"/u01/b.dbf", 20}, {"/u01/it's.dbf", 0}});
    stored("USERS", 0x800, 0, {{"/u01/users01.dbf", 2560}, {"/u01/users02.dbf", 0}});
    stored("my ts", 0x810, 0x3, {{"/u01/my.dbf", 5}});
    stored("GONE", 0x820, 0, {{"/u01/gone.dbf", 5}});
    stored("EMPTY", 0x8, 0, {});
    // DATA's files against their stored order, two tied; the columns a
    // statement does not show hold values no file was given.
    Sql("UPDATE ZE_OBJECT SET ZE_POSITION = CASE WHEN ZE_STR_ATTR_07 LIKE '%a.dbf' THEN 2 ELSE 1 END, "
        "ZE_NUM_ATTR_02 = 99, ZE_STR_ATTR_01 = 'X' WHERE ZE_TYPE = 503 AND ZE_PARENT = " +
        std::to_string(data));
    auto exported = [&](const std::string& name, auto write) { return WrittenText(m_dir + "/" + name, write); };
    // The implementation file's statements, and a definition file's (every
    // collected tablespace as CREATE).
    std::string all;
    for (const unsigned long mod : {ZEOB_K_MOD_DEPENDENTS, 0x40000 | ZEOB_K_MOD_DEPENDENTS}) {
        const std::string batched = exported("batched.sql", [&](ZEWR_Report_writer& writer) {
            ZETS_CvnTablespace tablespaces;
            tablespaces.Parent(m_rows.database);
            tablespaces.Mod(mod);
            tablespaces.ExportRepositoryTablespaces(writer);
        });
        const std::string single = exported("single.sql", [&](ZEWR_Report_writer& writer) {
            for (long id : zefm_child_ids(m_rows.database, ZE_K_OBJ_TABLESPACE, ZEFM_BY_NAME, 0)) {
                ZETS_CvnTablespace tablespace;
                tablespace.Mod(mod);
                tablespace.Include_segments(0);
                tablespace.Id(id);
                tablespace.Select();
                tablespace.Export(writer);
            }
        });
        EXPECT_EQ(batched, single) << mod;
        all += batched;
    }
    EXPECT_NE(all.find("'/u01/b.dbf' SIZE <size>,\n        '/u01/it''s.dbf' SIZE <size>,\n        '/u01/a.dbf'"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("'/u01/users01.dbf' SIZE 5120K,\n        '/u01/users02.dbf'\n"), std::string::npos) << all;
}

// The edit page: the header, then the default storage (a negative maximum
// of extents as its text) and the three Flags bits as true/false values
// holding the bit; editing again replaces the display values.
TEST_F(TablespaceResetTest, EditPageShowsStorageAndFlagBits)
{
    ZETS_CvnTablespace t;
    t.Parent(m_rows.database);
    t.Name(ZEST_String("USERS"));
    t.Storage_initial(10240);
    t.Storage_maxextents(-1);
    t.Flags(0x5);  // online, permanent
    t.AttributesOnEdit(0);
    ZETS_CvnTablespace probe;
    probe.Parent(m_rows.database);
    probe.ZEOB_Base::AttributesOnEdit(0);
    const long header = probe.Attributes().Count();
    ASSERT_EQ(t.Attributes().Count(), header + 10);
    std::vector<long> labels;
    for (long i = header + 1; i <= t.Attributes().Count(); ++i) {
        const auto* a = static_cast<ZEUI_Attribute*>(t.Attributes().Select(i));
        labels.push_back(a->Label());
        EXPECT_EQ(a->Flags(), 1) << i;
    }
    EXPECT_EQ(labels, (std::vector<long>{10024, 10025, 10026, 10027, 10028, 10029, 10030, 10031, 10032, 10033}));
    const auto value = [&](long n) { return static_cast<ZEUI_Attribute*>(t.Attributes().Select(header + n))->Value(); };
    EXPECT_EQ(static_cast<ZEVA_Int*>(value(1))->Int(), 10240);
    EXPECT_EQ(std::string(static_cast<ZEST_String*>(value(4))->View()), "UNLIMITED");
    for (const auto& [n, bit] : {std::pair{8, 1}, {9, 0}, {10, 4}}) {
        EXPECT_EQ(static_cast<ZEVA_Int*>(value(n))->Int(), bit) << n;
        EXPECT_TRUE(value(n)->IsTrueFalse()) << n;
    }
    t.Storage_maxextents(121);
    t.Flags(0x2);
    t.AttributesOnEdit(0);
    ASSERT_EQ(t.Attributes().Count(), header + 10);
    EXPECT_EQ(static_cast<ZEVA_Int*>(value(4))->Int(), 121);
    EXPECT_EQ(static_cast<ZEVA_Int*>(value(9))->Int(), 2);
    EXPECT_EQ(static_cast<ZEVA_Int*>(value(8))->Int(), 0);
}
