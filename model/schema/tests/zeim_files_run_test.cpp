// The files an administrator runs, end to end on the demo instance: a
// database and a schema collected from it, changes of every kind its
// writers know recommended, the implementation files generated; each
// script runs with cvnadm run, each parameter file with cvnadm params, on a
// copy of the instance, without an error, and the copy then holds the
// changes. With names that hold line breaks, ";", "--", "/*", quotes and
// escape sequences, no name ever starts a line of a file and the copy
// keeps every row.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zedbu_dbuser.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zeid_index.h"
#include "zeim_implement.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_database.h"
#include "zeob_tunesession.h"
#include "zesc_test_env.h"
#include "zets_tablespace.h"
#include "zevd_validate.h"
#include "zewr_report_writer.h"

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

class FilesRunTest : public SchemaDemoTest {
protected:
    void SetUp() override
    {
        SchemaDemoTest::SetUp();
        // The database holds only what the test collects.
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_ID IN (" + std::to_string(m_rows.table) + ", " +
            std::to_string(m_rows.schema) + ")");
        // A whole session (with its ZE_TUNING_SESSION row) above the
        // database.
        ZEOB_Tunesession session;
        session.Name(ZEST_String("ROAD_9"));
        session.Insert();
        m_session = session.Id();
        Sql("UPDATE ZE_OBJECT SET ZE_PARENT = " + std::to_string(m_session) +
            " WHERE ZE_ID = " + std::to_string(m_rows.database));
        m_out = m_dir + "/out";
        mkdir(m_out.c_str(), 0700);
        setenv("dbuser_init_pw", "Secret1", 1);
    }
    void TearDown() override
    {
        unsetenv("dbuser_init_pw");
        ZEMM_Message::Purge();
        SchemaDemoTest::TearDown();
    }

    // The database's tablespaces and users and the schema OE collected from
    // the demo instance.
    void Collect()
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        ZEOB_Database database;
        database.Id(m_rows.database);
        database.Parent(m_session);
        database.Mod(ZEOB_K_MOD_ADDED);
        database.Flags(ZELS_K_TABLESPACES | ZELS_K_DB_USERS);
        database.Collect();
        ZECO_SchemaRequest request;
        request.Name = ZEST_String("OE");
        request.Database = m_rows.database;
        request.Flags = ZELS_K_KINDS;
        request.Mod = ZEOB_K_MOD_ADDED;
        zeco_services().SchemaCollect(request);
        m_oe = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'OE'");
    }

    long Id(ze_type_t type, const std::string& name, long parent)
    {
        return Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = " + std::to_string(type) + " AND ZE_NAME = '" +
                      name + "' AND ZE_PARENT = " + std::to_string(parent));
    }

    // A new index of owner on OE.ORDERS (to be created, as the analysis
    // stores one) under the schema row.
    void ProposeIndex(long schema, const std::string& owner, const std::string& name)
    {
        ZEID_CvnIndex index;
        index.Lschema(schema);
        index.Database(m_rows.database);
        index.Name(ZEST_String(name.c_str()));
        index.Lschema_name(ZEST_String(owner.c_str()));
        index.Table_lschema_name(ZEST_String("OE"));
        index.Table_name(ZEST_String("ORDERS"));
        index.Duplicates(1);
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String("SALES_REP_ID"));
        index.Columns().Append(column, ZELI_REFERENCE);
        index.Insert();
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 8 WHERE ZE_ID = " + std::to_string(index.Index()));
    }

    // An instance of the database with a recommended value of parameter.
    void RecommendParameter(const std::string& parameter, const std::string& now, const std::string& value)
    {
        if (m_instance < 0)
            m_instance = zeob_insert_row(m_rows.database, ZE_K_OBJ_INSTANCE, "DIRECT");
        Sql("INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_VALUE, ZE_VALUE_RECOM) VALUES (" +
            std::to_string(m_instance) + ", '" + parameter + "', '" + now + "', '" + value + "')");
        ZEVD_Validate finding;
        finding.TuneSession(m_session);
        finding.ObjectId(m_instance);
        finding.ObjectType(ZE_K_OBJ_INSTANCE);
        finding.AttributeName(ZEST_String(parameter.c_str()));
        finding.Insert();
    }

    // The session's analysis complete, its files generated into m_out; the
    // planned files' paths.
    std::vector<std::string> Generate()
    {
        ZEOB_Tunesession session;
        session.Id(m_session);
        session.SelectById();
        session.Analysis_status(ZEOBTS_COMPLETE);
        session.Update_analysis_status();
        ZEIM_Implement generator;
        generator.SessionId(m_session);
        generator.OutputDirectory(m_out);
        generator.LoadFileHeaders();
        generator.GenerateFiles();
        std::vector<std::string> files;
        for (const ZELI_ListEntry* e = generator.Headers()->Head(); e != nullptr; e = e->Next())
            files.push_back(m_out + "/" +
                            std::string(static_cast<const ZEIM_ImplFileHeader*>(e->Element())->Location().View()));
        return files;
    }

    // Runs the file on the instance copy: cvnadm params for a parameter
    // file, cvnadm run for a script; the exit status (the log in *log).
    int Apply(const std::string& copy, const std::string& file, std::string* log)
    {
        const bool parameters = file.size() > 4 && file.substr(file.size() - 4) == ".ora";
        const std::string out = m_dir + "/cvnadm.log";
        const int status = RunProgram({CVNADM_PATH, parameters ? "params" : "run", copy, file}, {}, out);
        *log = FileText(out);
        return status;
    }

    // A query's single number on the copy registered as service.
    static long OnCopy(const char* service, const std::string& sql)
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect(service).c_str()));
        ZEVA_Int value(-1);
        ZEDB_ReadOnlyTargetTxn txn;
        txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&value});
        txn.Commit();
        return value.Int();
    }

    std::string m_out;
    long m_session = -999;
    long m_oe = -999;
    long m_instance = -999;
};

TEST_F(FilesRunTest, EveryFileRunsOnACopyOfTheInstance)
{
    Collect();
    ASSERT_GT(m_oe, 0);
    const std::string db = std::to_string(m_rows.database);
    // An index to create, one to drop.
    ProposeIndex(m_oe, "OE", "ORDERS_REP_IX");
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 32 WHERE ZE_TYPE = 408 AND ZE_NAME = 'CUSTOMERS_COUNTRY_CITY_IX'");
    // USERS: its default storage and its contents (two statements).
    const long users = Id(ZE_K_OBJ_TABLESPACE, "USERS", m_rows.database);
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 2064, ZE_NUM_ATTR_15 = 3 WHERE ZE_ID = " + std::to_string(users));
    Sql("UPDATE ZE_TABLESPACE SET ZE_RECOM_STORAGE_MINEXTENTS = 2, ZE_RECOM_STORAGE_PCTINCREASE = 10 WHERE "
        "ZE_TABLESPACE = " +
        std::to_string(users));
    // HR's default tablespace; a new user with a quota of a part unit.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 2064, ZE_NUM_ATTR_15 = 2, ZE_STR_ATTR_03 = 'TOOLS' WHERE ZE_TYPE = 506 AND "
        "ZE_NAME = 'HR' AND ZE_PARENT = " +
        db);
    {
        ZEDBU_CvnDbUser newbie;
        newbie.Parent(m_rows.database);
        newbie.Name(ZEST_String("NEWBIE"));
        newbie.Default_ts_name(ZEST_String("USERS"));
        newbie.Temporary_ts_name(ZEST_String("TEMP"));
        auto* quota = new ZEDBU_CvnDbUserQuota;
        quota->Tablespace_name(ZEST_String("USERS"));
        quota->Max_Bytes(1);  // 2 KB: collected from 1,000 bytes
        newbie.Quotas()->Append(quota);
        newbie.Status(0x8);
        newbie.Insert();
    }
    RecommendParameter("processes", "50", "80");

    const std::vector<std::string> files = Generate();
    ASSERT_EQ(files.size(), 4u);  // index, parameter, tablespace and user file
    const std::string copy = CopyDemo("applied");
    ASSERT_FALSE(copy.empty());
    for (const std::string& file : files) {
        std::string log;
        EXPECT_EQ(Apply(copy, file, &log), 0) << file << "\n" << log << FileText(file);
    }
    // The copy holds every change.
    EXPECT_EQ(OnCopy("applied",
                     "SELECT COUNT(*) FROM SYS.DBA_INDEXES WHERE OWNER = 'OE' AND INDEX_NAME = "
                     "'ORDERS_REP_IX'"),
              1);
    EXPECT_EQ(OnCopy("applied", "SELECT COUNT(*) FROM SYS.DBA_INDEXES WHERE INDEX_NAME = 'CUSTOMERS_COUNTRY_CITY_IX'"),
              0);
    EXPECT_EQ(OnCopy("applied", "SELECT MIN_EXTENTS FROM SYS.DBA_TABLESPACES WHERE TABLESPACE_NAME = 'USERS'"), 2);
    EXPECT_EQ(OnCopy("applied", "SELECT MAX_BYTES FROM SYS.DBA_TS_QUOTAS WHERE USERNAME = 'NEWBIE'"), 2048);
    EXPECT_EQ(OnCopy("applied",
                     "SELECT COUNT(*) FROM SYS.DBA_USERS WHERE USERNAME = 'HR' AND DEFAULT_TABLESPACE = "
                     "'TOOLS'"),
              1);
    EXPECT_EQ(OnCopy("applied", "SELECT VALUE FROM SYS.V$PARAMETER WHERE NAME = 'processes'"), 80);
}

// Names a compromised target could give: every file still has each name on
// the line it belongs to, the statements of names the server cannot take
// are left out with a message naming them, and the scripts leave the
// instance's rows as they were.
TEST_F(FilesRunTest, HostileNamesNeverStartALineOfAnyFile)
{
    // Names of at most 30 characters, as the repository keeps them.
    const std::vector<std::string> hostile = {
        "Z\nDELETE FROM OE.ORDER_ITEMS",  "X;DELETE FROM OE.ORDER_ITEMS;",  "--\nDELETE FROM OE.ORDER_ITEMS",
        "/*DELETE FROM OE.ORDER_ITEMS*/", "Q\"DELETE FROM OE.ORDER_ITEMS'", "\x1B[2JDELETE FROM OE.ORDER_ITEMS",
        "R\rDELETE FROM OE.ORDER_ITEMS",
    };
    Sql("UPDATE ZE_OBJECT SET ZE_NAME = 'S\nDELETE FROM OE.ORDER_ITEMS' WHERE ZE_ID = " + std::to_string(m_session));
    long n = 0;
    for (const std::string& name : hostile) {
        ++n;
        const std::string quoted = [&] {
            std::string q;
            for (char c : name)
                q += c == '\'' ? std::string("''") : std::string(1, c);
            return q;
        }();
        const long schema = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, name.c_str());
        ProposeIndex(schema, name, "IX" + std::to_string(n));
        ProposeIndex(m_oe > 0 ? m_oe : zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "OE"), "OE", name);
        m_oe = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'OE'");
        ZETS_CvnTablespace tablespace;
        tablespace.Parent(m_rows.database);
        tablespace.Name(ZEST_String(name.c_str()));
        tablespace.Status(0x8);
        tablespace.Insert();
        ZEDBU_CvnDbUser user;
        user.Parent(m_rows.database);
        user.Name(ZEST_String(name.c_str()));
        user.Default_ts_name(ZEST_String(name.c_str()));
        user.Temporary_ts_name(ZEST_String("TEMP"));
        user.Status(0x8);
        user.Insert();
        RecommendParameter("p" + std::to_string(n) + quoted, "1", "2");
        RecommendParameter("processes" + std::to_string(n), "1", quoted);
    }
    // A name with a zero byte in the repository: the string type ends it
    // there, so no file gets the byte.
    const long zero = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "ZERO");
    Sql("UPDATE ZE_OBJECT SET ZE_NAME = 'N' || char(0) || 'DELETE FROM OE.ORDER_ITEMS' WHERE ZE_ID = " +
        std::to_string(zero));
    ProposeIndex(zero, "OE", "IX_ZERO");
    std::vector<std::string> files = Generate();
    ASSERT_EQ(files.size(), 4u);
    // The schema's definition file and the session data report beside them.
    {
        ZELS_Lschema schema;
        schema.Id(m_oe);
        schema.Flags(ZELS_K_KINDS);
        schema.Export(ZEST_String((m_out + "/oe.sql").c_str()));
        files.push_back(m_out + "/oe.sql");
        ZEOB_Tunesession session;
        session.Id(m_session);
        session.SelectById();
        session.Session_Data_Report(ZEST_String((m_out + "/report.lis").c_str()), 0x1ff);
        files.push_back(m_out + "/report.lis");
    }
    std::string messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages += PendingText(i) + "\n";
    ZEMM_Message::Purge();
    for (const std::string& file : files) {
        const std::string text = FileText(file);
        for (const std::string& line : Lines(text)) {
            const std::size_t start = line.find_first_not_of(" \f");
            EXPECT_NE(line.compare(start == std::string::npos ? 0 : start, 6, "DELETE"), 0) << file << ":\n" << line;
        }
        for (char c : text)
            EXPECT_TRUE(c == '\n' || c == '\f' || static_cast<unsigned char>(c) >= 0x20) << file << ": " << int(c);
    }
    // A statement the server cannot take is left out, its object named.
    EXPECT_NE(messages.find("Z\\nDELETE FROM OE.ORDER_ITEMS"), std::string::npos) << messages;
    const std::string copy = CopyDemo("hostile");
    ASSERT_FALSE(copy.empty());
    const long items = OnCopy("hostile", "SELECT COUNT(*) FROM OE.ORDER_ITEMS");
    const long orders = OnCopy("hostile", "SELECT COUNT(*) FROM OE.ORDERS");
    ASSERT_GT(items, 0);
    ASSERT_GT(orders, 0);
    for (const std::string& file : files) {
        if (file.substr(file.size() - 4) == ".lis")
            continue;
        std::string log;
        Apply(copy, file, &log);
    }
    // The instance keeps every row it had before the files ran.
    EXPECT_EQ(OnCopy("hostile", "SELECT COUNT(*) FROM OE.ORDER_ITEMS"), items);
    EXPECT_EQ(OnCopy("hostile", "SELECT COUNT(*) FROM OE.ORDERS"), orders);
}
