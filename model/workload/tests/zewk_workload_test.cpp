// The workload of a session against the schema fixture: readying a session
// for an import, deleting the whole tree, applications under taken names,
// validating an application's requests again, the KWF reader over a table
// of small files, the export and the round trip, the report, and the
// session and collector seams.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ze_file_size_limit.h"
#include "zeco_services.h"
#include "zeob_msgids.h"
#include "zeob_tunesession.h"
#include "zesm_sql.h"
#include "zess_parts.h"
#include "zeut_workbench.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"
#include "zewk_schema_fixture.h"
#include "zewk_tree_text.h"

namespace {

class WorkloadTest : public WorkloadSchemaTest {
protected:
    void TearDown() override
    {
        zeut_set_wip(nullptr);
        unsetenv("work_in_progress_interval");
        WorkloadSchemaTest::TearDown();
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // Imports text as a KWF file into session with the modification word;
    // returns the status it ended with (0: none) and the pending ids.
    long Import(const std::string& text, unsigned long mod = ZEOB_K_MOD_REPLACE, long session = 0)
    {
        ZEWK_Workload w;
        w.Id(session != 0 ? session : m_schema.session);
        w.Parent(w.Id());
        w.Mod(mod);
        try {
            w.Work_import_kwf(ZEST_String(Write("in.kwf", text).c_str()), 1);
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }

    // The workload report of the fixture's session as the session data report
    // writes it (a section field, a header; buffered), or the error it ended
    // with.
    static std::string WorkloadReportText(long session)
    {
        ZEWK_Workload w;
        w.Parent(session);
        ZEWR_Report_writer writer(ZEST_String("unused"), 0, 132, 0, 0);
        writer.Define_style(7, ZEWR_DATA);
        writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_SILENT);
        writer.Standard_header(ZEWK_MSG_REPORT_WORKLOAD, 0, ZEST_String(""), 0, ZEST_String(""), 0, ZEST_String(""), 0,
                               ZEST_String(""));
        writer.WriteBuffer(1);
        writer.Open();
        try {
            w.Workload_Report(writer);
        } catch (const ZEEX_Exception& e) {
            return "error " + std::to_string(e.Status()) + " " + (ZEMM_Message::Count() ? PendingText(0) : "");
        }
        ZEST_String text;
        writer.ReportBuffer(text);
        return std::string(text.View());
    }

    // Analyses the statement of every request of the transaction, as the
    // session's analysis does.
    static void AnalyseRequests(long session)
    {
        const long transaction = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 703");
        for (const long id : zewk_child_ids(transaction, ZE_K_OBJ_REQUEST)) {
            ZEWK_Request request;
            request.Id(id);
            request.Select(0);
            if (request.SQL_stmt_id() == 0)
                continue;
            ZESM_Sql sql;
            sql.Id(request.SQL_stmt_id());
            sql.Select();
            sql.Tune(session);
            sql.Analyze();
        }
    }

    // Validates the whole workload as the Validate command does (nothing
    // purged): the status of the warning it ends with (0: none).
    static long Validated(ZEWK_Workload& w)
    {
        try {
            w.Validate(1, 0);
        } catch (const ZEEX_Warning& e) {
            return e.Status();
        }
        return 0;
    }

    long Application(const char* name)
    {
        ZEWK_Application a;
        a.Parent(m_schema.session);
        a.Name(ZEST_String(name));
        a.Insert();
        return a.Id();
    }

    std::string Export(long session, const std::string& name, unsigned long mod = 0)
    {
        ZEWK_Workload w;
        w.Id(session);
        w.Mod(mod);
        const std::string path = m_dir + "/" + name;
        w.Export(ZEST_String(path.c_str()));
        return path;
    }
};

const char* const kSample = R"(
WORKLOAD FOR TUNING_SESSION 'S1';
APPLICATION PAY IMPORTANCE 7;
BUSINESS_UNIT BATCH CYCLE DAY FREQUENCY 2 IMPORTANCE 3;
TRANSACTION T1 FREQUENCY 4 STATISTICS ARE UGA_MEMORY 12 TIMESTAMP_START '01/02/2024 10:11:12';
REQUEST R1 IMPORTANCE 9 FREQUENCY 3 SELECT A FROM APP.T WHERE B = 1;
REQUEST R2 SELECT A FROM APP.V1;
)";

// ---- The workload and its applications.

TEST_F(WorkloadTest, InsertByTheReplaceAndAppendBits)
{
    const struct {
        bool apps;
        unsigned long mod;
        long status;
        long apps_after;
    } cases[] = {
        {false, 0, 0, 0},
        {false, ZEOB_K_MOD_REPLACE, 0, 0},
        {true, ZEOB_K_MOD_REPLACE, 0, 0},
        {true, ZEWK_MOD_APPEND, 0, 2},
        {true, 0, ZEOB_MSG_DUPLICATE, 2},
        {true, ZEOB_K_MOD_REPLACE | ZEWK_MOD_APPEND, 0, 0},
    };
    for (const auto& c : cases) {
        ZEWK_Workload cleanup;
        cleanup.Id(m_schema.session);
        cleanup.Delete(0);
        if (c.apps) {
            Application("A");
            Application("B");
        }
        ZEWK_Workload w;
        w.Id(m_schema.session);
        w.Mod(c.mod);
        long status = 0;
        try {
            w.Insert();
        } catch (const ZEEX_Warning& e) {
            status = e.Status();
        }
        EXPECT_EQ(status, c.status) << c.mod;
        EXPECT_EQ(zeob_count_children(m_schema.session, ZE_K_OBJ_APPLICATION), c.apps_after) << c.mod;
        ClearMessages();
    }
}

TEST_F(WorkloadTest, ApplicationNamesTakenAreReplacedOrNumbered)
{
    Application("SALES");
    Application("SALES_1");
    ZEWK_Application a;
    a.Parent(m_schema.session);
    a.Mod(ZEWK_MOD_APPEND);
    a.Name(ZEST_String("SALES"));
    a.Insert();
    EXPECT_EQ(a.Name().View(), "SALES_2");
    for (int n = 3; n <= 9; ++n) {
        a.Name(ZEST_String("SALES"));
        a.Insert();
    }
    a.Name(ZEST_String("SALES"));
    a.Insert();
    EXPECT_EQ(a.Name().View(), "SALES_a");
    // A 29-character name has no numbered form within 30 characters.
    const std::string long_name(29, 'X');
    Application(long_name.c_str());
    a.Name(ZEST_String(long_name.c_str()));
    EXPECT_THROW(a.Insert(), ZEEX_Exception);
    EXPECT_EQ(PendingIds(), std::vector<long>{ZEOB_MSG_DUPLICATE});
    EXPECT_NE(PendingText(0).find("Application, '" + long_name + "', is a duplicate or is not defined."),
              std::string::npos)
        << PendingText(0);
    ClearMessages();
    // Replacing deletes the old one's tree in the same transaction.
    ASSERT_EQ(Import(kSample), 0);
    const long before = Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 704");
    EXPECT_EQ(before, 3);  // R1, R2 and R2's view request
    ZEWK_Application pay;
    pay.Parent(m_schema.session);
    pay.Mod(ZEOB_K_MOD_REPLACE);
    pay.Name(ZEST_String("PAY"));
    pay.Insert();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE IN (702, 703, 704)"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_REQUEST"), 0);
    ZELI_List ids;
    ZEWK_Application::Load_app_ids(ZEVA_Int(static_cast<int32_t>(m_schema.session)), ids);
    EXPECT_EQ(ids.Count(), 13);  // SALES to SALES_a, the long one and PAY
}

TEST_F(WorkloadTest, UdrFileHoldsAtMost127Characters)
{
    ZEWK_Workload w;
    w.UDR_file(ZEST_String(std::string(127, 'f').c_str()));
    EXPECT_EQ(w.UDR_file().CharCount(), 127u);
    EXPECT_THROW(w.UDR_file(ZEST_String(std::string(128, 'f').c_str())), ZEEX_Exception);
    ClearMessages();
}

TEST_F(WorkloadTest, ValidateChecksTheRequestsAgain)
{
    // An empty workload validates without a word.
    ZEWK_Workload w;
    w.Id(m_schema.session);
    EXPECT_NO_THROW(w.Validate(1, 0));
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"
                     "REQUEST GOOD SELECT A FROM APP.T;\n"
                     "REQUEST BAD SELECT A FROM APP.NOPE;\n"
                     "REQUEST NONE FREQUENCY 2;\n"),
              ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    const long app = zewk_child_ids(m_schema.session, ZE_K_OBJ_APPLICATION).at(0);
    ZEWK_Application a;
    a.Id(app);
    // Only the marked request is checked again: it still fails.
    EXPECT_THROW(a.Validate(0, 0), ZEEX_Warning);
    a.SelectById();
    EXPECT_TRUE(a.Is_invalid());
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_STATUS = 1"), 1);
    ClearMessages();
    // The workload counts the failing application and ends in 7092.
    EXPECT_EQ(Validated(w), ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    // Purging deletes the failing request, drops its messages and clears
    // the application's mark.
    a.Validate(1, 1);
    EXPECT_TRUE(PendingIds().empty());
    a.SelectById();
    EXPECT_FALSE(a.Is_invalid());
    EXPECT_EQ(Tree(m_schema.session),
              "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"
              "   R GOOD imp=5 freq=1 [SELECT A FROM APP.T]\n"
              "   R NONE imp=5 freq=2 []\n");
    EXPECT_NO_THROW(a.Validate(0, 0));
}

// Each failure is told in its own words: a request kept with a statement
// that does not fit by 7092 naming the request, its application by 9248
// (once); another statement of the file refused (a transaction whose
// statistics clause does not read) by 9249 naming the application (once),
// with no word of requests where none failed. A validation names the
// application by 9248; the status stays 7092.
TEST_F(WorkloadTest, EachFailureIsToldInItsOwnWords)
{
    const auto told = [] {
        std::vector<std::pair<long, std::string>> said;
        for (long i = 0; i < ZEMM_Message::Count(); ++i) {
            auto* m = ZEMM_Message::Pending(i);
            if (m->Id() == ZEWK_MSG_INVALID_REQUEST || m->Id() == ZEWK_MSG_INVALID_APPLICATION ||
                m->Id() == ZEWK_MSG_STATEMENT_REFUSED)
                said.emplace_back(m->Id(), std::string(m->Arg(0).View()));
        }
        return said;
    };
    using Told = std::vector<std::pair<long, std::string>>;
    const struct {
        const char* text;
        Told expected;
    } cases[] = {
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST BAD SELECT X FROM APP.NOPE;\n",
         {{ZEWK_MSG_INVALID_REQUEST, "BAD"}, {ZEWK_MSG_INVALID_APPLICATION, "A"}}},
        {"APPLICATION B;\nPROGRAM P;\nTRANSACTION T STATISTICS ARE UGA_MEMORY;\nTRANSACTION U;\n"
         "REQUEST GOOD SELECT A FROM APP.T;\n",
         {{ZEWK_MSG_STATEMENT_REFUSED, "B"}}},
        {"APPLICATION C;\nPROGRAM P;\nTRANSACTION T1 STATISTICS ARE UGA_MEMORY;\nTRANSACTION T2;\n"
         "REQUEST BAD1 SELECT X FROM APP.NOPE;\nREQUEST BAD2 SELECT Y FROM APP.NOPE;\n"
         "TRANSACTION T3 STATISTICS ARE PGA_MEMORY;\nAPPLICATION D;\nPROGRAM P;\nTRANSACTION T STATISTICS ARE "
         "UGA_MEMORY;\n",
         {{ZEWK_MSG_STATEMENT_REFUSED, "C"},
          {ZEWK_MSG_INVALID_REQUEST, "BAD1"},
          {ZEWK_MSG_INVALID_APPLICATION, "C"},
          {ZEWK_MSG_INVALID_REQUEST, "BAD2"},
          {ZEWK_MSG_STATEMENT_REFUSED, "D"}}},
    };
    for (const auto& c : cases) {
        ZEWK_Workload cleanup;
        cleanup.Id(m_schema.session);
        cleanup.Delete(0);
        ClearMessages();
        EXPECT_EQ(Import(c.text), ZEWK_MSG_INVALID_REQUEST) << c.text;
        EXPECT_EQ(told(), c.expected) << c.text;
    }
    // The first case again, validated.
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Delete(0);
    ASSERT_EQ(Import(cases[0].text), ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    EXPECT_EQ(Validated(w), ZEWK_MSG_INVALID_REQUEST);
    EXPECT_EQ(told(), (Told{{ZEWK_MSG_INVALID_APPLICATION, "A"}}));
}

// A request of a file with an unqualified name that two schemas hold is
// kept invalid with a warning naming the request and the schemas (was: read
// against the first schema without a word, a statement on the second
// refused); the file's qualified name is its schema's.
TEST_F(WorkloadTest, AnUnqualifiedNameOfTwoSchemasKeepsTheRequestInvalidNamingThem)
{
    m_schema.Table("OTHER", "T", {{"X", 1}, {"A", 2}}, 10);
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST EITHER SELECT A FROM T;\n"
                     "REQUEST THEIRS SELECT X FROM OTHER.T;\nREQUEST OURS SELECT B FROM APP.T;\n"),
              ZEWK_MSG_INVALID_REQUEST);
    std::vector<std::string> ambiguous;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        if (ZEMM_Message::Pending(i)->Id() == 7273)
            ambiguous.push_back(PendingText(i));
    ClearMessages();
    ASSERT_EQ(ambiguous.size(), 1u);
    EXPECT_NE(ambiguous[0].find(".EITHER'"), std::string::npos) << ambiguous[0];
    EXPECT_NE(ambiguous[0].find("(APP, OTHER)"), std::string::npos) << ambiguous[0];
    const std::string tree = Tree(m_schema.session);
    EXPECT_NE(tree.find("R EITHER imp=5 freq=1 invalid [SELECT A FROM T]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("R THEIRS imp=5 freq=1 [SELECT X FROM OTHER.T]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("R OURS imp=5 freq=1 [SELECT B FROM APP.T]"), std::string::npos) << tree;
}

// ---- The reader.

// A name holding a control character is refused by name (the file written
// from it would show the character as an escape and read back another
// name); the statements of other objects are read, the application of a
// refused request marked as for any refused statement.
TEST_F(WorkloadTest, ANameWithAControlCharacterIsRefusedByName)
{
    const long status = Import("APPLICATION 'S\x0FOP';\nAPPLICATION SHOP;\nPROGRAM P;\nTRANSACTION T;\n"
                               "REQUEST 'R\x01ONE' SELECT A FROM APP.T;\nREQUEST R2 SELECT A FROM APP.T;\n");
    EXPECT_NE(status, 0);
    std::vector<std::string> refused;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        if (ZEMM_Message::Pending(i)->Id() == ZEWK_MSG_NAME_CONTROL_CHARACTER)
            refused.push_back(PendingText(i));
    ClearMessages();
    EXPECT_EQ(refused,
              (std::vector<std::string>{
                  "Application S\\x0FOP is refused: its name holds a control character, which no name of "
                  "the workload holds.",
                  "Request R\\x01ONE is refused: its name holds a control character, which no name of the "
                  "workload holds."}));
    const std::string tree = Tree(m_schema.session);
    EXPECT_EQ(tree,
              "A SHOP imp=5 invalid\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"
              "   R R2 imp=5 freq=1 [SELECT A FROM APP.T]\n");
}

TEST_F(WorkloadTest, ReaderAppliesEachStatementInOrder)
{
    const struct {
        const char* text;
        unsigned long mod;
        long status;
        const char* tree;
    } cases[] = {
        // Only a workload statement: nothing.
        {"WORKLOAD FOR TUNING_SESSION 'X' UDR FILE IS 'evil.kr';", ZEOB_K_MOD_REPLACE, 0, ""},
        {kSample, ZEOB_K_MOD_REPLACE, 0,
         "A PAY imp=7\n P BATCH imp=3 freq=2 cycle=2\n  T T1 imp=5 freq=4 uga=12\n"
         "   R R1 imp=9 freq=3 [SELECT A FROM APP.T WHERE B = 1]\n"
         "   R R2 imp=5 freq=1 [SELECT A FROM APP.V1]\n"
         "   R ZE$VIEW_01_R2 imp=5 freq=1 view [SELECT A, B FROM APP.T]\n"},
        // A program before any application fails alone; the parse goes on.
        {"PROGRAM B;\nAPPLICATION A;", 0, ZEWK_MSG_INVALID_REQUEST, "A A imp=5\n"},
        // Importance 0 and 10000 fail, 9999 passes; frequency 0 passes.
        {"APPLICATION A IMPORTANCE 0;\nAPPLICATION B IMPORTANCE 9999;\nPROGRAM P FREQUENCY 0;\n"
         "APPLICATION C IMPORTANCE 10000;",
         0, ZEWK_MSG_INVALID_REQUEST, "A B imp=9999\n P P imp=5 freq=0 cycle=0\n"},
        // A syntax error costs its statement only.
        {"APPLICATION A IMPORTANCE ;\nAPPLICATION B;", 0, ZEWK_MSG_INVALID_REQUEST, "A B imp=5\n"},
        // Hash and address read and stored as 0 and empty; a view request
        // statement and a text after EXIT are not applied.
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"
         "REQUEST R SQL_HASH_ID 77 LIB_CACHE_ADDR 'ABC' SELECT A FROM APP.U;\n"
         "REQUEST ZE$VIEW_01_R VIEW DML FOR REQUEST R SELECT A FROM APP.T;\nEXIT\nAPPLICATION LATE;",
         0, 0, "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n   R R imp=5 freq=1 [SELECT A FROM APP.U]\n"},
        // A kept invalid statement: stored, marked, 7092 after the commit;
        // strict: dropped without a word.
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R SELECT X FROM APP.NOPE;", 0, ZEWK_MSG_INVALID_REQUEST,
         "A A imp=5 invalid\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"
         "   R R imp=5 freq=1 invalid [SELECT X FROM APP.NOPE]\n"},
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R SELECT X FROM APP.NOPE;", ZEWK_MOD_STRICT, 0,
         "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"},
        // A quote in a name;\nUPDATE without clauses changes nothing, with a
        // clause it changes only that;\nUPDATE of a missing one inserts it.
        {"APPLICATION 'O''BRIEN' IMPORTANCE 3;\nUPDATE APPLICATION 'O''BRIEN';\nUPDATE APPLICATION X IMPORTANCE 4;", 0,
         0, "A O'BRIEN imp=3\nA X imp=4\n"},
        // Update of a request without a statement keeps the statement.
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R STATISTICS ARE UGA_MEMORY 5 SELECT A FROM APP.T;\n"
         "UPDATE REQUEST R FREQUENCY 8;",
         0, 0,
         "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"
         "   R R imp=5 freq=8 uga=5 [SELECT A FROM APP.T]\n"},
        // Deleting a view request does nothing; deleting its request
        // takes it along.
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R SELECT A FROM APP.V1;\nDELETE REQUEST ZE$VIEW_01_R;", 0,
         0,
         "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"
         "   R R imp=5 freq=1 [SELECT A FROM APP.V1]\n"
         "   R ZE$VIEW_01_R imp=5 freq=1 view [SELECT A, B FROM APP.T]\n"},
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R SELECT A FROM APP.V1;\nDELETE REQUEST R;", 0, 0,
         "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"},
        // Collapse of requests: the equal texts merge when the next
        // transaction starts and at the end.
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T1;\nREQUEST R1 FREQUENCY 2 SELECT A FROM APP.T;\n"
         "REQUEST R2 FREQUENCY 3 SELECT A FROM APP.T;\nTRANSACTION T2;\nREQUEST R3 SELECT A FROM APP.U;\n"
         "REQUEST R4 SELECT A FROM APP.U;",
         ZEOB_K_MOD_REPLACE | ZEWK_MOD_COLLAPSE_REQUESTS, 0,
         "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T T1 imp=5 freq=1\n"
         "   R R1 imp=5 freq=5 [SELECT A FROM APP.T]\n"
         "  T T2 imp=5 freq=1\n   R R3 imp=5 freq=2 [SELECT A FROM APP.U]\n"},
        // Collapse of transactions: equal transactions merge as well.
        {"APPLICATION A;\nPROGRAM P;\nTRANSACTION T1;\nREQUEST R1 SELECT A FROM APP.T;\n"
         "TRANSACTION T2 FREQUENCY 2;\nREQUEST R2 SELECT A FROM APP.T;",
         ZEOB_K_MOD_REPLACE | ZEWK_MOD_COLLAPSE_TRANSACTIONS, 0,
         "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T T1 imp=5 freq=3\n"
         "   R R1 imp=5 freq=1 [SELECT A FROM APP.T]\n"},
    };
    for (const auto& c : cases) {
        ZEWK_Workload cleanup;
        cleanup.Id(m_schema.session);
        cleanup.Delete(0);
        EXPECT_EQ(Import(c.text, c.mod), c.status) << c.text;
        EXPECT_EQ(Tree(m_schema.session), c.tree) << c.text;
        ClearMessages();
    }
}

// A strict import drops each statement it refuses, never without a word: a
// progress line names its line and why (a frequency out of range, a
// misspelt clause, a statement that does not fit the schema, a name taken);
// what follows is read on. The drops are counted by cause, the parts adding
// up to the whole: a statement with a syntax error is one, however many of
// its lines the parser meets after the error.
TEST_F(WorkloadTest, AStrictImportNamesEachStatementItDropsWithItsLine)
{
    static std::vector<std::string> shown;
    shown.clear();
    zeut_set_wip([](const ZEST_String& t) {
        if (t.View().starts_with("Line "))
            shown.emplace_back(t.View());
    });
    const long status = Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T FREQUENCY 3000000000;\n"
                               "REQUEST R1 SELECT A FROM APP.T;\nTRANSACTION U FREQENCY 2;\n"
                               "REQUEST R2 SELECT A FROM APP.T;\nTRANSACTION V;\nREQUEST R3 SELECT X FROM APP.NOPE;\n"
                               "REQUEST R4 SELECT A FROM APP.T;\nREQUEST R4 SELECT B FROM APP.T;\n"
                               "REQUEST R5 FREQENCY 2\n  SELECT A\n  FROM APP.T\n  WHERE A = 1;\n"
                               "REQUEST R6 SELECT A FROM APP.U;\n",
                               ZEOB_K_MOD_REPLACE | ZEWK_MOD_STRICT);
    zeut_set_wip(nullptr);
    EXPECT_EQ(status, 0);
    ClearMessages();
    // Each request of a dropped transaction is told too: it has none.
    const struct {
        const char* line;
        const char* why;
    } told[] = {{"3", "2000000000"},
                {"4", "no Transaction for the request R1"},
                {"5", "\"FREQENCY\""},
                {"6", "no Transaction for the request R2"},
                {"8", "request R3 does not parse"},
                {"10", "'R4', is a duplicate"},
                {"11", "\"FREQENCY\""}};
    ASSERT_EQ(shown.size(), std::size(told)) << ::testing::PrintToString(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].rfind("Line " + std::string(told[i].line) +
                                     " of the workload file: a statement is left out of the import: ",
                                 0),
                  0u)
            << shown[i];
        EXPECT_NE(shown[i].find(told[i].why), std::string::npos) << shown[i];
    }
    const ZEWK_Workload::Drops& dropped = ZEWK_Workload::Dropped();
    EXPECT_EQ(dropped.messages, shown);
    EXPECT_EQ(std::vector<long>(std::begin(dropped.count), std::end(dropped.count)), (std::vector<long>{2, 1, 1, 3}));
    EXPECT_EQ(ZEWK_Workload::Dropped_count(), 7);
    EXPECT_EQ(Tree(m_schema.session),
              "A A imp=5\n P P imp=5 freq=1 cycle=0\n  T V imp=5 freq=1\n"
              "   R R4 imp=5 freq=1 [SELECT A FROM APP.T]\n   R R6 imp=5 freq=1 [SELECT A FROM APP.U]\n");
}

// A request's FREQUENCY past 2,000,000,000 is kept at that bound with
// warning 9247 naming the request, as the shared SQL area keeps a count
// (was: the request refused whole). A strict import keeps each warning of
// a statement it keeps pending on its own, never as the reason another
// statement was left out (was: taken into the next refusal and gone).
TEST_F(WorkloadTest, AFrequencyPastItsBoundIsKeptAtItAndEachWarningToldOnItsOwn)
{
    static std::vector<std::string> shown;
    zeut_set_wip([](const ZEST_String& t) {
        if (t.View().starts_with("Line "))
            shown.emplace_back(t.View());
    });
    const std::string text = "APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"
                             "REQUEST R1 FREQUENCY 3000000000 SELECT A FROM APP.T;\n"
                             "REQUEST R2 CURSOR_NUMBER 3000000000 SELECT B FROM APP.T;\n"
                             "REQUEST R3 FREQENCY 2 SELECT A FROM APP.T;\n";
    for (const unsigned long mod : {ZEOB_K_MOD_REPLACE, ZEOB_K_MOD_REPLACE | ZEWK_MOD_STRICT}) {
        SCOPED_TRACE(mod);
        shown.clear();
        EXPECT_EQ(Import(text, mod), mod == ZEOB_K_MOD_REPLACE ? long{ZEWK_MSG_INVALID_REQUEST} : 0L);
        std::vector<std::string> bounds;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            if (ZEMM_Message::Pending(i)->Id() == ZEWK_MSG_FIGURE_OUT_OF_RANGE)
                bounds.emplace_back(ZEMM_Message::Pending(i)->Message().View());
        ClearMessages();
        EXPECT_EQ(bounds,
                  (std::vector<std::string>{
                      "FREQUENCY of R1 is 3000000000, more than a figure holds: 2000000000 is kept.",
                      "CURSOR_NUMBER of R2 is 3000000000, more than a figure holds: 2147483647 is kept."}));
        EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_02 FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'R1'"), 2000000000);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 704"), 2);
        if (mod != ZEOB_K_MOD_REPLACE) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].rfind("Line 6 of the workload file", 0), 0u) << shown[0];
            EXPECT_EQ(shown[0].find("more than a figure holds"), std::string::npos) << shown[0];
        }
    }
    zeut_set_wip(nullptr);
}

// After a syntax error the reader goes on after the statement's ";" as the
// scanner reads it: the lines of a literal (or comment) the statement
// opened never run as statements, and the statement is one error named
// with its line, in either mode (was: the literal's lines were read one by
// one, deleting request Y and importing INJECTED; two errors for one
// statement). A statement that fails at its ";" costs itself alone.
TEST_F(WorkloadTest, AStatementWithASyntaxErrorEndsAtItsSemicolonAsTheScannerReadsIt)
{
    const std::string head = "APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"
                             "REQUEST 'Y' FREQUENCY 1 IMPORTANCE 5\nSELECT A FROM APP.T WHERE B = :1;\n";
    const std::string tail = "REQUEST Z SELECT A FROM APP.T;\n";
    const std::string kept = " P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"
                             "   R Y imp=5 freq=1 [SELECT A FROM APP.T WHERE B = :1]\n"
                             "   R Z imp=5 freq=1 [SELECT A FROM APP.T]\n";
    const struct {
        std::string bad;  // from line 6
        const char* line;  // of the one error
        const char* token;
    } cases[] = {
        {"REQUEST 'X' FREQUENCY 1 IMPORTANCE 5\nSELECT A FROM APP.T WHERE WHERE B = 'note;\nDELETE REQUEST Y;\n"
         "REQUEST INJECTED FREQUENCY 999 IMPORTANCE 9 SELECT A FROM APP.T WHERE B = :9;\nend';\n",
         "7", "B"},
        {"REQUEST X FREQENCY 2 SELECT A FROM APP.T WHERE B = 'a;\nb';\n", "6", "FREQENCY"},
        {"REQUEST X FREQENCY 2 SELECT A /* DELETE REQUEST Y;\nREQUEST INJECTED SELECT B FROM APP.T; */ FROM APP.T;\n",
         "6", "FREQENCY"},
        {"REQUEST X FREQENCY 2 SELECT \"A;\nDELETE REQUEST Y;\" FROM APP.T;\n", "6", "FREQENCY"},
        {"REQUEST X FREQUENCY ;\n", "6", ";"},
    };
    static std::vector<std::string> shown;
    zeut_set_wip([](const ZEST_String& t) {
        if (t.View().starts_with("Line "))
            shown.emplace_back(t.View());
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        for (const unsigned long mod : {ZEOB_K_MOD_REPLACE, ZEOB_K_MOD_REPLACE | ZEWK_MOD_STRICT}) {
            shown.clear();
            EXPECT_EQ(Import(head + c.bad + tail, mod),
                      mod == ZEOB_K_MOD_REPLACE ? long{ZEWK_MSG_INVALID_REQUEST} : 0L);
            std::vector<std::string> errors;
            for (long i = 0; i < ZEMM_Message::Count(); ++i)
                if (ZEMM_Message::Pending(i)->Id() == ZEUT_MSG_SYNTAX_ERROR)
                    errors.emplace_back(ZEMM_Message::Pending(i)->Message().View());
            ClearMessages();
            if (mod == ZEOB_K_MOD_REPLACE) {
                EXPECT_EQ(ZEWK_Workload::Syntax_error_count(), 1);
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0].rfind(
                              std::string("Syntax error at \"") + c.token + "\" on line " + c.line + " of file", 0),
                          0u)
                    << errors[0];
            } else {
                EXPECT_EQ(ZEWK_Workload::Dropped_count(), 1);
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].rfind(std::string("Line ") + c.line + " of the workload file", 0), 0u) << shown[0];
            }
            EXPECT_EQ(Tree(m_schema.session),
                      (mod == ZEOB_K_MOD_REPLACE ? "A A imp=5 invalid\n" : "A A imp=5\n") + kept);
        }
    }
    zeut_set_wip(nullptr);
    // Appended to a session: nothing of it runs, nothing earlier is deleted.
    ASSERT_EQ(Import(kSample), 0);
    const std::string before = Tree(m_schema.session);
    EXPECT_EQ(Import("APPLICATION B;\nPROGRAM P;\nTRANSACTION T;\nREQUEST X SELECT A FROM APP.T WHERE WHERE B = 'x;\n"
                     "DELETE APPLICATION PAY;\nDELETE REQUEST R1;\n';\n",
                     ZEWK_MOD_APPEND),
              ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    EXPECT_EQ(Tree(m_schema.session), before + "A B imp=5 invalid\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n");
}

// An application numbered beside a taken name is told by both names, with
// what it means for a file read again (was: numbered without a word, the
// requests of a file read twice counted twice).
TEST_F(WorkloadTest, ReaderNumbersAppendedNamesAndRefusesThoseTooLong)
{
    ASSERT_EQ(Import("APPLICATION PAY;\nAPPLICATION PAY_1;"), 0);
    ASSERT_EQ(Import("APPLICATION PAY;\nAPPLICATION PAY;\nAPPLICATION PAY;", ZEWK_MOD_APPEND), 0);
    std::vector<std::string> told;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        if (ZEMM_Message::Pending(i)->Id() == ZEWK_MSG_APPLICATION_NUMBERED)
            told.emplace_back(ZEMM_Message::Pending(i)->Message().View());
    ClearMessages();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0],
              "The session holds an application PAY already: the file's application PAY is added as PAY_2. If "
              "the file was read before, each of its requests now counts twice (Overwrite Existing keeps one "
              "copy).");
    EXPECT_NE(told[2].find("added as PAY_4."), std::string::npos) << told[2];
    std::string names;
    for (const long a : zewk_child_ids(m_schema.session, ZE_K_OBJ_APPLICATION)) {
        ZEOB_Base o;
        o.Id(a);
        o.SelectName();
        names += std::string(o.Name().View()) + " ";
    }
    EXPECT_EQ(names, "PAY PAY_1 PAY_2 PAY_3 PAY_4 ");
    const std::string long_name(29, 'L');
    EXPECT_EQ(Import("APPLICATION " + long_name + ";\nAPPLICATION " + long_name + ";", ZEWK_MOD_APPEND),
              ZEWK_MSG_INVALID_REQUEST);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 701"), 6);
    const std::vector<long> pending = PendingIds();
    EXPECT_NE(std::find(pending.begin(), pending.end(), ZEOB_MSG_DUPLICATE), pending.end());
}

// A syntax error of a KWF file always says what was expected, and names
// the token as a person can read it: a byte that is no UTF-8 (in a
// statement, a name, a REMARK, a literal, at a line's start, cut by the end
// of the file) refuses the file at that byte with "UTF-8 text" expected;
// a character that is UTF-8 but shows nothing (a next-line character, a
// byte order mark inside the file) is read as part of a word, and the
// token holding it is shown with its control character made visible.
TEST_F(WorkloadTest, ASyntaxErrorNamesWhatWasExpectedAndAVisibleToken)
{
    const std::string head = "APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n";
    const std::string expected_statement = "  _|_, EXIT, DELETE, UPDATE, PROGRAM, REQUEST, WORKLOAD, TRANSACTION,\n"
                                           "    APPLICATION, BUSINESS_UNIT";
    const struct {
        std::string text;
        const char* token;
        const char* line;
        std::string expected;
    } cases[] = {
        {head + "REQUEST R SELECT A \xE9 FROM APP.T;\n", "\\xE9", "4", "UTF-8 text"},
        {head + "REQUEST R\xFF SELECT A FROM APP.T;\n", "\\xFF", "4", "UTF-8 text"},
        {"REMARK \xF4\x90\x80\x80\n" + head, "\\xF4", "1", "UTF-8 text"},
        {head + "REQUEST R SELECT A FROM APP.T WHERE B = '\xC0\xAF';\n", "\\xC0", "4", "UTF-8 text"},
        {head + "\xED\xA0\x80REQUEST R SELECT A FROM APP.T;\n", "\\xED", "4", "UTF-8 text"},
        {head + "REQUEST R SELECT A FROM APP.T;\n\xC3", "\\xC3", "5", "UTF-8 text"},
        {head + "REQUEST R SELECT A FROM APP.T;\n\xC2\x85", "\\x85", "5", expected_statement},
        {head + "\xC2\x85REQUEST R SELECT A FROM APP.T;\n", "\\x85REQUEST", "4", expected_statement},
        {head + "\xEF\xBB\xBFREQUEST R SELECT A FROM APP.T;\n", "\xEF\xBB\xBFREQUEST", "4", expected_statement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        Import(c.text);
        std::string told;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            if (ZEMM_Message::Pending(i)->Id() == ZEUT_MSG_SYNTAX_ERROR)
                told = ZEMM_Message::Pending(i)->Message().View();
        EXPECT_EQ(told,
                  "Syntax error at \"" + std::string(c.token) + "\" on line " + c.line + " of file " + m_dir +
                      "/in.kwf. Expected:\n" + c.expected);
        ClearMessages();
    }
}

// A byte that is no UTF-8 costs only the statement that holds it, left out
// with its line as any other bad statement, in either mode; one on a line
// of no statement (a comment) fails alone (was: the whole file refused,
// and with it the road's workload step).
TEST_F(WorkloadTest, AByteThatIsNoUtf8LeavesOutOnlyItsStatement)
{
    static std::vector<std::string> shown;
    zeut_set_wip([](const ZEST_String& t) {
        if (t.View().starts_with("Line "))
            shown.emplace_back(t.View());
    });
    const std::string text = "-- caf\xE9\nAPPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"
                             "REQUEST R1 SELECT A FROM APP.T\n  WHERE B = 'caf\xE9';\n"
                             "REQUEST R2 SELECT A FROM APP.T;\nREQUEST R\xFF SELECT B FROM APP.T;\n-- \xC3";
    for (const unsigned long mod : {ZEOB_K_MOD_REPLACE, ZEOB_K_MOD_REPLACE | ZEWK_MOD_STRICT}) {
        SCOPED_TRACE(mod);
        shown.clear();
        EXPECT_EQ(Import(text, mod), mod == ZEOB_K_MOD_REPLACE ? long{ZEWK_MSG_INVALID_REQUEST} : 0L);
        std::vector<std::string> errors;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            if (ZEMM_Message::Pending(i)->Id() == ZEUT_MSG_SYNTAX_ERROR)
                errors.emplace_back(ZEMM_Message::Pending(i)->Message().View());
        ClearMessages();
        const std::vector<std::pair<std::string, std::string>> told = {
            {"\\xE9", "1"}, {"\\xE9", "6"}, {"\\xFF", "8"}, {"\\xC3", "9"}};
        if (mod == ZEOB_K_MOD_REPLACE) {
            ASSERT_EQ(errors.size(), told.size()) << ::testing::PrintToString(errors);
            for (std::size_t i = 0; i < told.size(); ++i)
                EXPECT_EQ(errors[i],
                          "Syntax error at \"" + told[i].first + "\" on line " + told[i].second + " of file " + m_dir +
                              "/in.kwf. Expected:\nUTF-8 text");
        } else {
            ASSERT_EQ(shown.size(), told.size()) << ::testing::PrintToString(shown);
            for (std::size_t i = 0; i < told.size(); ++i) {
                EXPECT_EQ(shown[i].rfind("Line " + told[i].second + " of the workload file", 0), 0u) << shown[i];
                EXPECT_NE(shown[i].find(told[i].first), std::string::npos) << shown[i];
            }
            EXPECT_EQ(ZEWK_Workload::Dropped().count[ZEWK_Workload::DROP_SYNTAX], 4);
        }
        EXPECT_EQ(Tree(m_schema.session),
                  std::string(mod == ZEOB_K_MOD_REPLACE ? "A A imp=5 invalid\n" : "A A imp=5\n") +
                      " P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"
                      "   R R2 imp=5 freq=1 [SELECT A FROM APP.T]\n");
    }
    zeut_set_wip(nullptr);
}

TEST_F(WorkloadTest, AFailedImportChangesNothing)
{
    ASSERT_EQ(Import("APPLICATION KEEP;"), 0);
    // A missing file.
    ZEWK_Workload w;
    w.Id(m_schema.session);
    EXPECT_THROW(w.Work_import_kwf(ZEST_String((m_dir + "/missing.kwf").c_str()), 1), ZEEX_FileError);
    ClearMessages();
    // A cancel at the second request rolls the whole import back.
    static int requests = 0;
    requests = 0;
    zeut_set_wip([](const ZEST_String& text) {
        if (text.View().find("Importing request") != std::string_view::npos && ++requests == 2)
            zeut_set_ctrl_c();
    });
    EXPECT_EQ(Import("APPLICATION B;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R1 SELECT A FROM APP.T;\n"
                     "REQUEST R2 SELECT A FROM APP.T;\nREQUEST R3 SELECT A FROM APP.T;"),
              ZEUT_MSG_CANCELLED);
    zeut_set_wip(nullptr);
    zeut_clear_ctrl_c();
    EXPECT_EQ(Tree(m_schema.session), "A KEEP imp=5\n");
    ClearMessages();

    // A file cut off inside a statement (a copy or a transfer that stopped
    // short) is refused whole, also where invalid statements are dropped:
    // the application it names first would otherwise be replaced by what
    // is left of it. 7066 says where the file ends.
    const char* const cut[] = {
        "APPLICATION KEEP IMPORTANCE 3;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R SELECT A FROM APP.T WHERE B =",
        "APPLICATION KEEP IMPORTANCE 3;\nPROGRAM P;\nTRANSACTION T;\nREQUEST 'R",
        "APPLICATION KEEP IMPORTANCE 3;\nPROGRAM P FREQUENCY 2 IMPORTANCE 4",
    };
    for (const char* text : cut) {
        for (const unsigned long mod : {ZEOB_K_MOD_REPLACE, ZEOB_K_MOD_REPLACE | ZEWK_MOD_STRICT}) {
            EXPECT_EQ(Import(text, mod), ZEUT_MSG_ENDS_INSIDE_STATEMENT) << mod << ": " << text;
            const std::vector<long> pending = PendingIds();
            EXPECT_NE(std::find(pending.begin(), pending.end(), ZEUT_MSG_ENDS_INSIDE_STATEMENT), pending.end()) << text;
            EXPECT_EQ(Tree(m_schema.session), "A KEEP imp=5\n") << mod << ": " << text;
            ClearMessages();
        }
    }

    // Replacing an application deletes what it holds first, which commits
    // on its own elsewhere: inside the import that commit is held, so a
    // file cut further on still leaves the application and all below it.
    ASSERT_EQ(Import("APPLICATION HELD;\nPROGRAM P;\nTRANSACTION T;\nTRANSACTION U;\n"), 0);
    const std::string held = Tree(m_schema.session);
    EXPECT_EQ(Import("APPLICATION HELD IMPORTANCE 3;\nPROGRAM Q;\nTRANSACTION V;\nREQUEST 'R"),
              ZEUT_MSG_ENDS_INSIDE_STATEMENT);
    EXPECT_EQ(Tree(m_schema.session), held);
    ClearMessages();
}

// A file cut short wherever a statement goes on is refused whole as cut
// (7066 naming the line where it ends), also right after a keyword, where
// the parser itself reports a plain syntax error at the end of the input.
// A file cut exactly between statements cannot be told from a shorter file.
TEST_F(WorkloadTest, AFileCutInsideAStatementIsToldAsCutWhereverItEnds)
{
    ASSERT_EQ(Import("APPLICATION KEEP;"), 0);
    const std::string head = "APPLICATION KEEP IMPORTANCE 3;\nPROGRAM P;\nTRANSACTION T;\n";
    const struct {
        const char* where;
        std::string text;
        long status;
    } cases[] = {
        {"after a keyword", head + "REQUEST R IMPORTANCE", ZEUT_MSG_ENDS_INSIDE_STATEMENT},
        {"after the first keyword", head + "REQUEST", ZEUT_MSG_ENDS_INSIDE_STATEMENT},
        {"after a keyword of the statement text", head + "REQUEST R SELECT A FROM APP.T WHERE",
         ZEUT_MSG_ENDS_INSIDE_STATEMENT},
        {"after a keyword and a line end", head + "REQUEST R FREQUENCY 2 SELECT\n", ZEUT_MSG_ENDS_INSIDE_STATEMENT},
        {"inside a string", head + "REQUEST 'R", ZEUT_MSG_ENDS_INSIDE_STATEMENT},
        {"inside a number", head + "REQUEST R FREQUENCY 1", ZEUT_MSG_ENDS_INSIDE_STATEMENT},
        {"between tokens", head + "REQUEST R FREQUENCY 12 ", ZEUT_MSG_ENDS_INSIDE_STATEMENT},
        {"between statements", head, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        for (const unsigned long mod : {ZEOB_K_MOD_REPLACE, ZEOB_K_MOD_REPLACE | ZEWK_MOD_STRICT}) {
            ClearMessages();
            ASSERT_EQ(Import("APPLICATION KEEP;"), 0);
            EXPECT_EQ(Import(c.text, mod), c.status) << mod;
            if (c.status == 0) {
                EXPECT_EQ(Tree(m_schema.session), "A KEEP imp=3\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n");
                continue;
            }
            // Only the cut is pending, with the line the file ends on.
            ASSERT_EQ(PendingIds(), std::vector<long>({ZEUT_MSG_ENDS_INSIDE_STATEMENT})) << mod;
            const std::string text = ZEMM_Message::Pending(0)->Message().Text();
            EXPECT_NE(text.find("on line 4 of file"), std::string::npos) << text;
            EXPECT_EQ(Tree(m_schema.session), "A KEEP imp=5\n") << mod;
        }
    }
    // A quoted text that reads as the parser writes the end of the input is
    // an ordinary syntax error: the statement is counted and the rest read.
    ClearMessages();
    EXPECT_EQ(Import(head + "REQUEST R '_|_';\nAPPLICATION NEXT;\n"), ZEWK_MSG_INVALID_REQUEST);
    const std::vector<long> pending = PendingIds();
    EXPECT_NE(std::find(pending.begin(), pending.end(), ZEUT_MSG_SYNTAX_ERROR), pending.end());
    EXPECT_EQ(std::find(pending.begin(), pending.end(), ZEUT_MSG_ENDS_INSIDE_STATEMENT), pending.end());
    EXPECT_NE(Tree(m_schema.session).find("A NEXT"), std::string::npos) << Tree(m_schema.session);
    ClearMessages();
}

// A request whose statement is longer than the setting statement_size_limit
// is left out by name with its size (9170), before anything of it is
// stored; the requests around it are read and stored.
TEST_F(WorkloadTest, ARequestOverTheStatementSizeLimitIsLeftOutByName)
{
    std::string in_list = "1";
    for (int i = 2; i <= 60; ++i)
        in_list += ", " + std::to_string(i);
    const std::string big = "SELECT A FROM APP.T WHERE B IN (" + in_list + ")";
    setenv("statement_size_limit", "200", 1);
    const long status = Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST BIG " + big +
                               ";\nREQUEST SMALL SELECT A FROM APP.T;\n");
    unsetenv("statement_size_limit");
    EXPECT_EQ(status, ZEWK_MSG_INVALID_REQUEST);
    const std::vector<long> pending = PendingIds();
    const auto refusal = std::find(pending.begin(), pending.end(), ZEWK_MSG_STATEMENT_TOO_LONG);
    ASSERT_NE(refusal, pending.end());
    const ZEMM_Message* message = ZEMM_Message::Pending(static_cast<int>(refusal - pending.begin()));
    EXPECT_EQ(std::string(message->Arg(0).View()), "A.P.T.BIG");
    EXPECT_GT(std::stol(std::string(message->Arg(1).View())), 200);
    EXPECT_EQ(std::string(message->Arg(2).View()), "200");
    const std::string tree = Tree(m_schema.session);
    EXPECT_EQ(tree.find("BIG"), std::string::npos) << tree;
    EXPECT_NE(tree.find("SMALL"), std::string::npos) << tree;
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL WHERE ZE_LENGTH > 200"), 0);
    ClearMessages();
    // Without the setting the same request is stored.
    EXPECT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST BIG " + big + ";\n"), 0);
    EXPECT_NE(Tree(m_schema.session).find("BIG"), std::string::npos);
}

// ---- Export and round trip.

TEST_F(WorkloadTest, ExportWritesTheTreeAndReadsBackTheSame)
{
    const char* const text = R"(
APPLICATION 'O''BRIEN' IMPORTANCE 7;
BUSINESS_UNIT 'Batch' CYCLE WEEK FREQUENCY 2;
TRANSACTION T1 FREQUENCY 4 TYPE 2 ID 'x1' STATISTICS ARE UGA_MEMORY 12 SORT_ROWS 3 TIMESTAMP_START '01/02/2024 10:11:12';
REQUEST R1 IMPORTANCE 9 FREQUENCY 3 STATISTICS ARE PGA_MEMORY 4 SELECT A, B FROM APP.T WHERE B = 'it''s' AND C > 2 ORDER BY A;
REQUEST R2 SELECT A FROM APP.V12;
REQUEST R3 BEGIN UPDATE APP.T SET A = 1 WHERE B = 2; END;
)";
    ASSERT_EQ(Import(text), 0);
    const std::string tree = Tree(m_schema.session);
    const std::string first = Export(m_schema.session, "one.kwf");
    // The export changes nothing stored.
    EXPECT_EQ(Tree(m_schema.session), tree);
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Delete(0);
    ASSERT_EQ(Import(Slurp(first)), 0);
    EXPECT_EQ(Tree(m_schema.session), tree);
    const std::string again = Export(m_schema.session, "two.kwf");
    // Apart from the header's date, the same text.
    auto body = [](const std::string& kwf) { return kwf.substr(kwf.find("WORKLOAD FOR")); };
    EXPECT_EQ(body(Slurp(first)), body(Slurp(again)));
    EXPECT_NE(Slurp(first).find("WORKLOAD FOR TUNING_SESSION 'S1'"), std::string::npos);
}

// A stored request whose text does not parse (kept invalid) would, written
// as it is, end its request at a ";" inside it and have the rest read as
// statements of the file: the export leaves it out by name (9246), and the
// file read back changes nothing of the other applications.
TEST_F(WorkloadTest, ExportLeavesOutATextThatWouldBecomeStatements)
{
    ASSERT_EQ(Import("APPLICATION HR;\nPROGRAM P;\nTRANSACTION T;\nREQUEST KEEP SELECT A FROM APP.T;\n"
                     "APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST FIRST SELECT A FROM APP.T;\n"),
              0);
    const long transaction =
        zewk_child_ids(
            zewk_child_ids(zewk_child_ids(m_schema.session, ZE_K_OBJ_APPLICATION).at(0), ZE_K_OBJ_PROGRAM).at(0),
            ZE_K_OBJ_TRANSACTION)
            .at(0);
    for (const char* text : {"SELECT 1 FROM DUAL WHERE (;\nDELETE APPLICATION 'HR'",
                             "SELECT A FROM APP.T;\nAPPLICATION 'INJECTED' IMPORTANCE 9"}) {
        ZEWK_Request r;
        r.Parent(transaction);
        r.Tune(m_schema.session);
        r.Name(ZEST_String(text[7] == '1' ? "BAD1" : "BAD2"));
        r.SQL_stmt(ZEST_String(text));
        EXPECT_THROW(r.Insert(), ZEEX_Warning);
        ClearMessages();
    }
    const std::string tree = Tree(m_schema.session);
    ASSERT_NE(tree.find("R BAD2 imp=5 freq=1 invalid"), std::string::npos) << tree;
    const std::string kwf = Slurp(Export(m_schema.session, "hostile.kwf"));
    EXPECT_EQ(PendingIds(), std::vector<long>({ZEWK_MSG_TEXT_LEFT_OUT, ZEWK_MSG_TEXT_LEFT_OUT}));
    ClearMessages();
    EXPECT_EQ(kwf.find("INJECTED"), std::string::npos) << kwf;
    ASSERT_EQ(Import(kwf, ZEWK_MOD_APPEND), 0);
    ASSERT_EQ(ZEWK_Workload::Syntax_error_count(), 0);
    // The applications again, numbered beside the first ones (HR kept),
    // the copy of HR without the two requests, no application of a text.
    const std::string after = Tree(m_schema.session);
    EXPECT_EQ(after.find("A INJECTED"), std::string::npos) << after;
    EXPECT_EQ(zewk_child_ids(m_schema.session, ZE_K_OBJ_APPLICATION).size(), 4u) << after;
    EXPECT_EQ(after.substr(0, tree.size()), tree) << after;
    const std::string copy = "A HR_1 imp=5\n P P imp=5 freq=1 cycle=0\n  T T imp=5 freq=1\n"
                             "   R KEEP imp=5 freq=1 [SELECT A FROM APP.T]\n";
    EXPECT_EQ(after.substr(after.size() - std::min(after.size(), copy.size())), copy) << after;
}

// A string literal keeps its value on the way to the file and back: a
// tab, a vertical tab, a form feed or a carriage return inside it is
// written and read as it is, never as a blank or a line break; and where
// it goes on on the next line, what ends its lines (blanks, a tab, a
// carriage return before the line feed) and a line of
// blanks alone stay in it, though the file reader trims them elsewhere.
TEST_F(WorkloadTest, ExportKeepsEveryCharacterOfALiteral)
{
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"), 0);
    const long transaction =
        zewk_child_ids(
            zewk_child_ids(zewk_child_ids(m_schema.session, ZE_K_OBJ_APPLICATION).at(0), ZE_K_OBJ_PROGRAM).at(0),
            ZE_K_OBJ_TRANSACTION)
            .at(0);
    const struct {
        const char* name;
        const char* literal;
    } cases[] = {{"TAB", "a\tb"},
                 {"VT", "a\vb"},
                 {"FF", "a\fb"},
                 {"CR", "a\rb"},
                 {"BLANKS", "a  \nb  \n"},
                 {"TAB_END", "a\t\nb"},
                 {"CR_LF", "a  \r\nb  \n"},
                 {"CR_END", "a \r"},
                 {"BLANK_LINE", "a\n   \n\n\t\nb"}};
    for (const auto& c : cases) {
        ZEWK_Request r;
        r.Parent(transaction);
        r.Tune(m_schema.session);
        r.Name(ZEST_String(c.name));
        r.SQL_stmt(ZEST_String(("SELECT A FROM APP.T WHERE B = '" + std::string(c.literal) + "'").c_str()));
        r.Insert();
    }
    // The statements stored, by request name.
    const auto statements = [&] {
        std::map<std::string, std::string> all;
        for (const long id : zewk_child_ids(transaction, ZE_K_OBJ_REQUEST)) {
            ZEWK_Request r;
            r.Id(id);
            r.Mod(ZEOB_K_MOD_DEPENDENTS);
            r.Select(0);
            all[std::string(r.Name().View())] = std::string(r.SQL_stmt().View());
        }
        return all;
    };
    const auto before = statements();
    for (const auto& c : cases)
        EXPECT_NE(before.at(c.name).find(std::string("'") + c.literal + "'"), std::string::npos) << c.name;
    const std::string kwf = Slurp(Export(m_schema.session, "literals.kwf"));
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    for (const auto& c : cases)
        EXPECT_NE(kwf.find(std::string("'") + c.literal + "'"), std::string::npos) << c.name << "\n" << kwf;
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Delete(0);
    ASSERT_EQ(Import(kwf), 0);
    const long again =
        zewk_child_ids(
            zewk_child_ids(zewk_child_ids(m_schema.session, ZE_K_OBJ_APPLICATION).at(0), ZE_K_OBJ_PROGRAM).at(0),
            ZE_K_OBJ_TRANSACTION)
            .at(0);
    for (const long id : zewk_child_ids(again, ZE_K_OBJ_REQUEST)) {
        ZEWK_Request r;
        r.Id(id);
        r.Mod(ZEOB_K_MOD_DEPENDENTS);
        r.Select(0);
        const std::string name(r.Name().View());
        for (const auto& c : cases) {
            if (name == c.name) {
                EXPECT_NE(std::string(r.SQL_stmt().View()).find(std::string("'") + c.literal + "'"), std::string::npos)
                    << name << ": " << r.SQL_stmt().View();
            }
        }
    }
    EXPECT_EQ(zewk_child_ids(again, ZE_K_OBJ_REQUEST).size(), std::size(cases));
}

// A transaction or request without a stored time (none given, or its
// statistics row refused) writes none: it never gets the times of the one
// exported before it.
TEST_F(WorkloadTest, ExportWritesNoTimeAnObjectDoesNotStore)
{
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\n"
                     "TRANSACTION T1 STATISTICS ARE UGA_MEMORY 1 TIMESTAMP_START '01/02/2024 10:11:12' "
                     "TIMESTAMP_END '01/02/2024 10:11:13';\n"
                     "REQUEST R1 STATISTICS ARE TIMESTAMP_START '01/02/2024 10:11:12' SELECT A FROM APP.T;\n"
                     "REQUEST R2 STATISTICS ARE UGA_MEMORY 2 SELECT A FROM APP.T;\n"
                     "TRANSACTION T2 STATISTICS ARE UGA_MEMORY 3;\n"
                     "TRANSACTION T3 STATISTICS ARE UGA_MEMORY 4;\n"
                     "PROGRAM Q;\nTRANSACTION T4 STATISTICS ARE PGA_MEMORY 5;\n"),
              0);
    // T3's statistics row refused: the transaction says it has one, the row
    // is gone.
    Sql("DELETE FROM ZE_WORKLOAD_STATS WHERE ZE_ID = (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = 'T3')");
    const std::string kwf = Slurp(Export(m_schema.session, "times.kwf"));
    EXPECT_EQ(Count_in(kwf, "TIMESTAMP_START"), 2) << kwf;
    EXPECT_EQ(Count_in(kwf, "TIMESTAMP_END"), 1) << kwf;
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Delete(0);
    ASSERT_EQ(Import(kwf), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_WORKLOAD_STATS WHERE ZE_START_TIME IS NOT NULL"), 2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_WORKLOAD_STATS WHERE ZE_END_TIME IS NOT NULL"), 1);
}

// A transaction or request whose statistics row the database refuses (a
// time the mask does not read) is kept without statistics, as the refusal
// (9249) says, and one whose row is gone reads without them: neither is
// exported with a statistics block of zeros as if they were measured.
TEST_F(WorkloadTest, AnObjectWhoseStatisticsWereRefusedHasNone)
{
    const std::string bad_time = "TIMESTAMP_START '31/12/1999 99:00:00'";
    EXPECT_EQ(Import("APPLICATION A;\nPROGRAM P;\n"
                     "TRANSACTION T1 STATISTICS ARE UGA_MEMORY 3 " +
                     bad_time +
                     ";\n"
                     "REQUEST R1 STATISTICS ARE PGA_MEMORY 4 " +
                     bad_time +
                     " SELECT A FROM APP.T;\n"
                     "TRANSACTION T2 STATISTICS ARE UGA_MEMORY 5;\n"
                     "REQUEST R2 STATISTICS ARE PGA_MEMORY 6 SELECT A FROM APP.T;\n"
                     "REQUEST R3 STATISTICS ARE PGA_MEMORY 7 SELECT A FROM APP.T;\n"),
              ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    // Both kept, neither claiming statistics; the others' rows stored.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE IN (703, 704) AND ZE_NAME IN ('T1', 'R1') AND "
                     "ZE_NUM_ATTR_03 = 0"),
              2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_WORKLOAD_STATS"), 3);
    // R3's row gone (as after a refused update): it reads without one.
    Sql("DELETE FROM ZE_WORKLOAD_STATS WHERE ZE_ID = (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = 'R3')");
    const std::string kwf = Slurp(Export(m_schema.session, "refused.kwf"));
    EXPECT_EQ(Count_in(kwf, "STATISTICS ARE"), 2) << kwf;
    EXPECT_EQ(Count_in(kwf, "TRANSACTION 'T1'\n        FREQUENCY 1\n        IMPORTANCE 5;\n"), 1) << kwf;
    ZEWK_Request r3;
    r3.Id(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = 'R3'"));
    r3.Mod(ZEOB_K_MOD_DEPENDENTS);
    r3.Select(0);
    EXPECT_EQ(r3.Stats_defined(), 0);
    ZEWK_Transaction t1;
    t1.Id(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = 'T1'"));
    t1.Select();
    EXPECT_EQ(t1.Stats_defined(), 0);
}

// Whole numbers either side of 2^31 and 2^32 and beyond, as integers,
// decimals and exponents: the reader keeps each value (no 32-bit wrap), the
// export writes it, and the file reads back the same. A figure past what a
// 64-bit count holds is kept at the bound with 9247 naming the request and
// the item.
TEST_F(WorkloadTest, FiguresKeepTheirValueThroughReaderAndWriter)
{
    const struct {
        const char* literal;
        long value;
    } cases[] = {
        {"2147483647", 2147483647L},    {"2147483648", 2147483648L}, {"3000000000", 3000000000L},
        {"3000000000.00", 3000000000L}, {"3e9", 3000000000L},        {"4294967295", 4294967295L},
        {"4294967296", 4294967296L},    {"5000000000", 5000000000L}, {"1e30", 9223372036854774784L},
    };
    std::string text = "APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "REQUEST R" + std::to_string(i) + " STATISTICS ARE CONSISTENT_GETS " + cases[i].literal +
            " SESSION_INDEX " + cases[i].literal + " SELECT A FROM APP.T;\n";
    const auto stored = [&] {
        std::vector<long> values;
        for (const long a : zewk_child_ids(m_schema.session, ZE_K_OBJ_APPLICATION))
            for (const long p : zewk_child_ids(a, ZE_K_OBJ_PROGRAM))
                for (const long t : zewk_child_ids(p, ZE_K_OBJ_TRANSACTION))
                    for (const long r : zewk_child_ids(t, ZE_K_OBJ_REQUEST)) {
                        ZEWK_Request request;
                        request.Id(r);
                        request.Mod(ZEOB_K_MOD_DEPENDENTS);
                        request.Select(0);
                        EXPECT_EQ(request.Req_stats().session_index, request.Req_stats().consistent_gets);
                        values.push_back(request.Req_stats().consistent_gets);
                    }
        return values;
    };
    std::vector<long> expected;
    for (const auto& c : cases)
        expected.push_back(c.value);
    ASSERT_EQ(Import(text), 0);
    ASSERT_EQ(PendingIds(), std::vector<long>({ZEWK_MSG_FIGURE_OUT_OF_RANGE, ZEWK_MSG_FIGURE_OUT_OF_RANGE}));
    EXPECT_EQ(std::string(ZEMM_Message::Pending(0)->Arg(0).View()), "R8");
    EXPECT_EQ(std::string(ZEMM_Message::Pending(0)->Arg(1).View()), "CONSISTENT_GETS");
    ClearMessages();
    EXPECT_EQ(stored(), expected);
    const std::string kwf = Slurp(Export(m_schema.session, "figures.kwf"));
    EXPECT_TRUE(PendingIds().empty());
    EXPECT_NE(kwf.find("CONSISTENT_GETS     3000000000.00\n"), std::string::npos) << kwf;
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Delete(0);
    ASSERT_EQ(Import(kwf), 0);
    EXPECT_TRUE(PendingIds().empty());
    EXPECT_EQ(stored(), expected);
}

// A request's trace clauses either side of what they hold. MISSED and
// ROW_COUNT are counts a busy server takes past 32 bits: kept whole up to
// 2^53 (2^53+1, which reads as the double 2^53, told apart by its digits),
// past it kept at 2^53 with 9247 naming the request, the clause and the
// figure as written (3000000000 was kept at 2147483647). CURSOR_NUMBER and
// DEPTH are 32-bit attributes: past 2147483647 kept at it with 9247 (never
// wrapped). The repository columns, the export and its re-import carry the
// kept figures, the re-import without a warning.
TEST_F(WorkloadTest, TraceClausesAreKeptWholeUpToWhatEachHoldsAndBoundedByName)
{
    constexpr long k2To53 = 9007199254740992L;
    const struct {
        const char* literal;
        long attribute;  // CURSOR_NUMBER, DEPTH
        long count;  // MISSED, ROW_COUNT
    } cases[] = {
        {"2147483647", 2147483647L, 2147483647L},
        {"2147483648", 2147483647L, 2147483648L},
        {"3000000000", 2147483647L, 3000000000L},
        {"4294967295", 2147483647L, 4294967295L},
        {"4294967296", 2147483647L, 4294967296L},
        {"9007199254740992", 2147483647L, k2To53},
        {"9007199254740993", 2147483647L, k2To53},
        {"9223372036854775807", 2147483647L, k2To53},
        {"1e300", 2147483647L, k2To53},
    };
    const char* const kClauses[] = {"CURSOR_NUMBER", "DEPTH", "MISSED", "ROW_COUNT"};
    std::string text = "APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        text += "REQUEST R" + std::to_string(i);
        for (const char* clause : kClauses)
            text += std::string(" ") + clause + " " + cases[i].literal;
        text += " SELECT A FROM APP.T;\n";
    }
    // Per request: the four clauses as the request reads them back, then
    // MISSED and ROW_COUNT as their repository columns hold them.
    const auto stored = [&] {
        std::vector<std::vector<std::string>> values;
        for (const long a : zewk_child_ids(m_schema.session, ZE_K_OBJ_APPLICATION))
            for (const long p : zewk_child_ids(a, ZE_K_OBJ_PROGRAM))
                for (const long t : zewk_child_ids(p, ZE_K_OBJ_TRANSACTION))
                    for (const long r : zewk_child_ids(t, ZE_K_OBJ_REQUEST)) {
                        ZEWK_Request request;
                        request.Id(r);
                        request.Select(0);
                        values.push_back(
                            {std::to_string(request.Stat_req_cursor_num()), std::to_string(request.Stat_req_depth()),
                             std::to_string(request.Stat_req_missed()), std::to_string(request.Stat_req_row_cnt()),
                             Text("SELECT CAST(ZE_NUM_ATTR_09 AS TEXT) || ' ' || "
                                  "CAST(ZE_NUM_ATTR_10 AS TEXT) FROM ZE_OBJECT WHERE ZE_ID = " +
                                  std::to_string(r))});
                    }
        return values;
    };
    std::vector<std::vector<std::string>> expected;
    std::vector<std::string> named;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string attribute = std::to_string(cases[i].attribute);
        const std::string count = std::to_string(cases[i].count);
        expected.push_back({attribute, attribute, count, count, count + " " + count});
        const std::string request = "R" + std::to_string(i);
        for (const char* clause : kClauses) {
            const bool wide = std::string(clause) == "MISSED" || std::string(clause) == "ROW_COUNT";
            if (wide ? i >= 6 : i > 0)
                named.push_back(request + " " + clause + " " + cases[i].literal + " " + (wide ? count : attribute));
        }
    }
    ASSERT_EQ(Import(text), 0);
    std::vector<std::string> got;
    for (long i = 0; i < ZEMM_Message::Count(); ++i) {
        auto* m = ZEMM_Message::Pending(i);
        EXPECT_EQ(m->Id(), ZEWK_MSG_FIGURE_OUT_OF_RANGE);
        got.push_back(std::string(m->Arg(0).View()) + " " + std::string(m->Arg(1).View()) + " " +
                      std::string(m->Arg(2).View()) + " " + std::string(m->Arg(3).View()));
    }
    ClearMessages();
    EXPECT_EQ(got, named);
    EXPECT_EQ(stored(), expected);
    const std::string kwf = Slurp(Export(m_schema.session, "clauses.kwf"));
    EXPECT_TRUE(PendingIds().empty());
    for (const auto& c : cases)
        for (const char* clause : {"MISSED", "ROW_COUNT"})
            EXPECT_NE(kwf.find(std::string(clause) + " " + std::to_string(c.count) + "\n"), std::string::npos)
                << clause << " " << c.count << "\n"
                << kwf;
    EXPECT_EQ(kwf.find("ROW_COUNT 2147483647\n"), kwf.rfind("ROW_COUNT 2147483647\n")) << kwf;
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Delete(0);
    ASSERT_EQ(Import(kwf), 0);
    EXPECT_TRUE(PendingIds().empty());
    EXPECT_EQ(stored(), expected);
}

// A cancel while the workload validates ends it as a cancel (7011), not as
// an application with invalid requests.
TEST_F(WorkloadTest, ACancelDuringValidationIsACancel)
{
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R1 SELECT A FROM APP.T;\n"
                     "REQUEST R2 SELECT A FROM APP.T;\n"),
              0);
    zeut_set_wip([](const ZEST_String& text) {
        if (text.View().find("Validating request") != std::string_view::npos)
            zeut_set_ctrl_c();
    });
    ZEWK_Workload w;
    w.Id(m_schema.session);
    long status = 0;
    try {
        w.Validate(1, 0);
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    zeut_set_wip(nullptr);
    zeut_clear_ctrl_c();
    EXPECT_EQ(status, ZEUT_MSG_CANCELLED);
    ClearMessages();
}

// A byte order mark that starts the file is skipped; a bare file name gets
// ".kwf" on export and import alike unless default_kwf names another.
TEST_F(WorkloadTest, AByteOrderMarkIsSkippedAndABareNameIsAKwfFile)
{
    ASSERT_EQ(Import("\xEF\xBB\xBF"
                     "APPLICATION A;\nAPPLICATION B;\n"),
              0);
    EXPECT_EQ(Tree(m_schema.session), "A A imp=5\nA B imp=5\n");
    Export(m_schema.session, "bare");
    EXPECT_TRUE(std::ifstream(m_dir + "/bare.kwf").good());
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Parent(m_schema.session);
    w.Delete(0);
    w.Mod(ZEOB_K_MOD_REPLACE);
    EXPECT_NO_THROW(w.Work_import_kwf(ZEST_String((m_dir + "/bare").c_str()), 1));
    EXPECT_EQ(Tree(m_schema.session), "A A imp=5\nA B imp=5\n");
    setenv("default_kwf", ".wkl", 1);
    Export(m_schema.session, "named");
    unsetenv("default_kwf");
    EXPECT_TRUE(std::ifstream(m_dir + "/named.wkl").good());
}

// An existing FIFO as the export's file is refused at once with 7236 (the
// export never waits for a reader), and nothing is written anywhere.
TEST_F(WorkloadTest, ExportRefusesAFifo)
{
    constexpr long kNotRegularOutput = 7236;  // not a regular file
    ASSERT_EQ(Import("APPLICATION A;\n"), 0);
    const std::string fifo = m_dir + "/out.kwf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ZEWK_Workload w;
    w.Id(m_schema.session);
    try {
        w.Export(ZEST_String(fifo.c_str()));
        ADD_FAILURE() << "the FIFO was written";
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), kNotRegularOutput);
    }
    EXPECT_EQ(PendingIds(), std::vector<long>({kNotRegularOutput}));
    ClearMessages();
}

// A transaction without an id and a request without an address or an
// optimizer mode are stored with NULL texts: their export names none of
// them (the address, always written, empty) and reads back the same.
TEST_F(WorkloadTest, ExportWritesNoAttributeTheRequestDoesNotHave)
{
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\nREQUEST R SELECT A FROM APP.T;\n"), 0);
    const std::string tree = Tree(m_schema.session);
    const std::string kwf = Slurp(Export(m_schema.session, "bare.kwf"));
    EXPECT_EQ(kwf.find("-999"), std::string::npos) << kwf;
    EXPECT_EQ(kwf.find("OPTIMIZER_MODE"), std::string::npos) << kwf;
    EXPECT_EQ(kwf.find("ID '"), std::string::npos) << kwf;
    EXPECT_NE(kwf.find("\n        LIB_CACHE_ADDR ''\n"), std::string::npos) << kwf;
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Delete(0);
    ASSERT_EQ(Import(kwf), 0);
    EXPECT_EQ(Tree(m_schema.session), tree);
}

// Each request's statement laid out, whether other requests share it (it
// is laid out once) or it is longer than its statement row holds (the rest
// is read from its pieces).
TEST_F(WorkloadTest, ExportLaysOutSharedAndLongStatements)
{
    std::string in_list;
    for (int i = 1; in_list.size() < 2500; ++i)
        in_list += (i > 1 ? ", " : "") + std::to_string(i);
    const std::vector<std::pair<std::string, std::string>> requests = {
        {"R1", "SELECT A FROM APP.T WHERE B = 1"},   {"R2", "select a, b from app.t order by a"},
        {"R3", "select a, b from app.t order by a"}, {"R4", "SELECT A FROM APP.T WHERE B IN (" + in_list + ")"},
        {"R5", "SELECT A FROM APP.T WHERE B = 1"},
    };
    std::string text = "APPLICATION A;\nPROGRAM P;\nTRANSACTION T1;\n";
    for (const auto& [name, statement] : requests)
        text += (name == "R3" ? "TRANSACTION T2;\nREQUEST " : "REQUEST ") + name + " " + statement + ";\n";
    ASSERT_EQ(Import(text), 0);
    EXPECT_EQ(Number("SELECT MAX(ZE_REF_CNT) FROM ZE_SQL"), 2);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_SQL_SEG"), 0);
    const std::string kwf = Slurp(Export(m_schema.session, "x.kwf"));
    std::size_t from = 0;
    for (const auto& [name, statement] : requests) {
        ZESM_Sql sql;
        sql.Statement(ZEST_String(statement.c_str()));
        sql.Parse(ZEST_String("kwf_req_goal"));
        sql.Format(8, 76, 0);
        const std::size_t at = kwf.find("REQUEST '" + name + "'\n", from);
        ASSERT_NE(at, std::string::npos) << name;
        const std::size_t next = kwf.find("REQUEST '", at + 1);
        EXPECT_LT(kwf.find("\n\n" + std::string(sql.Statement().View()) + ";\n", at), next)
            << name << ":\n"
            << kwf.substr(at, next - at);
        from = at + 1;
    }
}

// The export writes the layout each statement kept when it was stored, and
// lays out itself a statement without one (a repository from before the
// layouts were kept, a layout missing a piece, a stored text that reaches
// the parser otherwise than the text laid out, one that does not parse):
// the files are the same either way.
TEST_F(WorkloadTest, ExportWritesTheKeptLayoutsOrLaysTheTextsOut)
{
    std::string in_list;
    for (int i = 1; in_list.size() < 2500; ++i)
        in_list += (i > 1 ? ", " : "") + std::to_string(i);
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T1;\n"
                     "REQUEST R1 SELECT A FROM APP.T WHERE B = 1;\n"
                     "REQUEST R2 select a, b from app.t order by a;\n"
                     "REQUEST R3 SELECT A FROM APP.T WHERE B IN (" +
                     in_list +
                     ");\n"
                     "REQUEST R4 SELECT A FROM APP.T WHERE B = 1;\n"),
              0);
    const long transaction = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 703 AND ZE_NAME = 'T1'");
    int n = 4;
    for (const char* text : {"SELECT A FROM APP.T WHERE B = 2;", "SELECT A FROM APP.T WHERE B = 3 ;",
                             "select a from app.t where", "SELECT A FROM APP.NOPE WHERE B = 4"}) {
        ZEWK_Request r;
        r.Parent(transaction);
        r.Tune(m_schema.session);
        r.Name(ZEST_String(("R" + std::to_string(++n)).c_str()));
        r.SQL_stmt(ZEST_String(text));
        try {
            r.Insert();
        } catch (const ZEEX_Warning&) {
            // Kept, marked invalid.
        }
    }
    ClearMessages();
    // A layout per statement that parses as stored, the long one in pieces.
    EXPECT_EQ(Number("SELECT COUNT(DISTINCT ZE_SQL_ID) FROM ZE_SQL_LAYOUT"), 5);
    const std::string long_one = "(SELECT ZE_NUM_ATTR_04 FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'R3')";
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_SQL_LAYOUT WHERE ZE_SQL_ID = " + long_one), 1);
    EXPECT_EQ(Number("SELECT ZE_LENGTH FROM ZE_SQL_LAYOUT WHERE ZE_SEGMENT_ID = 0 AND ZE_SQL_ID = " + long_one),
              Number("SELECT SUM(LENGTH(ZE_LAYOUT)) FROM ZE_SQL_LAYOUT WHERE ZE_SQL_ID = " + long_one));

    auto body = [&](const char* name) {
        const std::string kwf = Slurp(Export(m_schema.session, name));
        // R7, which does not parse, is left out by name.
        EXPECT_EQ(PendingIds(), std::vector<long>({ZEWK_MSG_TEXT_LEFT_OUT}));
        ClearMessages();
        return kwf.substr(kwf.find("WORKLOAD FOR"));
    };
    const auto count = [](const std::string& kwf, const std::string& what) {
        int found = 0;
        for (std::size_t at = kwf.find(what); at != std::string::npos; at = kwf.find(what, at + 1))
            ++found;
        return found;
    };
    const std::string kept = body("kept.kwf");
    // Laid out: R2 from its layout, R6 during the export; R7 left out.
    EXPECT_EQ(count(kept, "\n        SELECT A, B\n            FROM APP.T\n            ORDER BY A;\n"), 1) << kept;
    EXPECT_EQ(count(kept, "\n            WHERE B = 3;\n"), 1) << kept;
    EXPECT_EQ(count(kept, "select a from app.t where"), 0) << kept;
    EXPECT_EQ(count(kept, "REQUEST 'R7'"), 0) << kept;
    // A layout missing its first piece or a later one, or none at all.
    for (const std::string& change : std::vector<std::string>{
             "UPDATE ZE_SQL_LAYOUT SET ZE_SEGMENT_ID = 2 WHERE ZE_SEGMENT_ID = 0 AND ZE_SQL_ID = " + long_one,
             "UPDATE ZE_SQL_LAYOUT SET ZE_SEGMENT_ID = 0 WHERE ZE_SEGMENT_ID = 2",
             "DELETE FROM ZE_SQL_LAYOUT WHERE ZE_SEGMENT_ID = 1", "DELETE FROM ZE_SQL_LAYOUT"}) {
        Sql(change);
        EXPECT_EQ(body("again.kwf"), kept) << change;
    }
    // What is kept is what is written, for every request sharing it.
    Sql("INSERT INTO ZE_SQL_LAYOUT (ZE_SQL_ID, ZE_SEGMENT_ID, ZE_LENGTH, ZE_LAYOUT) SELECT ZE_NUM_ATTR_04, 0, 18, "
        "'SELECT 9 FROM DUAL' FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'R1'");
    EXPECT_EQ(count(body("marked.kwf"), "\nSELECT 9 FROM DUAL;\n"), 2);
}

TEST_F(WorkloadTest, ExportShowsProgressEveryWipRequests)
{
    std::string text = "APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n";
    for (int i = 1; i <= 25; ++i)
        text += "REQUEST R" + std::to_string(i) + " SELECT A FROM APP.T WHERE B = " + std::to_string(i) + ";\n";
    ASSERT_EQ(Import(text), 0);
    static std::vector<std::string> shown;
    zeut_set_wip([](const ZEST_String& t) {
        if (t.View().find("requests exported") != std::string_view::npos)
            shown.emplace_back(t.View().substr(0, t.View().find(' ')));
    });
    const struct {
        const char* wip;
        std::vector<std::string> counts;
    } cases[] = {{"10", {"10", "20", "25"}}, {"1", {}}, {"0", {}}};
    for (const auto& c : cases) {
        setenv("work_in_progress_interval", c.wip, 1);
        shown.clear();
        Export(m_schema.session, "p.kwf");
        if (c.counts.empty())
            EXPECT_EQ(shown.size(), 25u) << c.wip;
        else
            EXPECT_EQ(shown, c.counts) << c.wip;
    }
    // No applications: the header only and no count.
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Delete(0);
    shown.clear();
    const std::string empty = Slurp(Export(m_schema.session, "e.kwf"));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(empty.substr(empty.find("WORKLOAD")), "WORKLOAD FOR TUNING_SESSION 'S1';\n");
}

TEST_F(WorkloadTest, ExportWithRulesWritesTheRuleFileBesideIt)
{
    ASSERT_EQ(Import("APPLICATION A;"), 0);
    const std::string kwf = Slurp(Export(m_schema.session, "ruled.kwf", ZEWK_MOD_EXPORT_RULES));
    EXPECT_NE(kwf.find("UDR FILE IS '" + m_dir + "/ruled.kr'"), std::string::npos) << kwf;
    EXPECT_TRUE(std::ifstream(m_dir + "/ruled.kr").good());
    const std::string plain = Slurp(Export(m_schema.session, "plain.kwf"));
    EXPECT_EQ(plain.find("UDR FILE"), std::string::npos);
    EXPECT_FALSE(std::ifstream(m_dir + "/plain.kr").good());
}

// An export that fails (here: the disk fills up) leaves the files it was
// to replace as they were, the KWF file and its rules file, and nothing
// beside them (was: both cut, and a KWF file cut after a ";" read back as
// a shorter workload).
TEST_F(WorkloadTest, AFailedExportLeavesTheOldFilesAsTheyWere)
{
    ASSERT_EQ(Import(kSample), 0);
    std::ofstream(m_dir + "/kept.kwf") << "old kwf\n";
    std::ofstream(m_dir + "/kept.kr") << "old rules\n";
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            if (entry.path().filename().string().starts_with("."))
                names.push_back(entry.path().filename().string());
        return names;
    };
    for (const unsigned long mod : {0UL, static_cast<unsigned long>(ZEWK_MOD_EXPORT_RULES)}) {
        SCOPED_TRACE(mod);
        {
            const ZeFileSizeLimit full(16);
            EXPECT_THROW(Export(m_schema.session, "kept.kwf", mod), ZEEX_FileError);
        }
        ClearMessages();
        EXPECT_EQ(Slurp(m_dir + "/kept.kwf"), "old kwf\n");
        EXPECT_EQ(Slurp(m_dir + "/kept.kr"), "old rules\n");
        EXPECT_EQ(files(), std::vector<std::string>{});
    }
    EXPECT_NE(Slurp(Export(m_schema.session, "kept.kwf", ZEWK_MOD_EXPORT_RULES)).find("REQUEST 'R2'"),
              std::string::npos);
}

// ---- Dispatch, seams.

TEST_F(WorkloadTest, ImportDispatchesByKindAndTheCollectorServiceImports)
{
    const std::string file = Write("d.kwf", "APPLICATION D;");
    ZEST_String connect("");
    for (const long kind : {0L, 4L}) {
        ZEWK_Workload w;
        w.Id(m_schema.session);
        w.Import_type(kind);
        w.Import(ZEST_String(file.c_str()), connect);
    }
    EXPECT_EQ(Tree(m_schema.session), "");
    static std::vector<std::string> shown;
    shown.clear();
    zeut_set_wip([](const ZEST_String& t) { shown.emplace_back(t.View()); });
    ZECO_WorkloadRequest request;
    request.Session = m_schema.session;
    request.Mod = ZEOB_K_MOD_REPLACE;
    request.Import_type = 1;
    request.KwfFile.Copy(ZEST_String(file.c_str()));
    ASSERT_NE(zeco_services().WorkloadImport, nullptr);
    ZECO_WorkloadOutcome outcome;
    zeco_services().WorkloadImport(request, outcome);
    EXPECT_EQ(Tree(m_schema.session), "A D imp=5\n");
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front().find(file), std::string::npos);
    // The shared SQL area of a session without instances: nothing to read,
    // nothing changed.
    request.Import_type = ZEWK_IMPORT_CACHE;
    zeco_services().WorkloadImport(request, outcome);
    EXPECT_EQ(Tree(m_schema.session), "A D imp=5\n");
}

TEST_F(WorkloadTest, DeletingTheSessionLeavesNoRowOfItsWorkload)
{
    ASSERT_EQ(Import(kSample), 0);
    ASSERT_GT(Number("SELECT COUNT(*) FROM ZE_WORKLOAD_STATS"), 0);
    ASSERT_NE(zess_parts().DeleteWorkload, nullptr);
    ZEOB_Tunesession session;
    session.Id(m_schema.session);
    session.Delete(0);
    for (const char* table : {"ZE_REQUEST", "ZE_WORKLOAD_STATS", "ZE_SQL"})
        EXPECT_EQ(Number(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE BETWEEN 701 AND 704"), 0);
}

// After a collection the driver analyses again only the statements whose
// analysis it left out of date: a new one, and one whose rows name a table
// that is no longer there (replaced); another keeps its rows.
TEST_F(WorkloadTest, AfterACollectionOnlyNewStatementsAndThoseOfReplacedTablesAreAnalysed)
{
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"
                     "REQUEST KEPT SELECT A FROM APP.T WHERE B = 1;\n"
                     "REQUEST REPLACED SELECT A FROM APP.U WHERE B = 2;\n"),
              0);
    AnalyseRequests(m_schema.session);
    ASSERT_EQ(Import("APPLICATION A2;\nPROGRAM P;\nTRANSACTION T;\nREQUEST ADDED SELECT A FROM APP.T WHERE C = 3;\n",
                     ZEWK_MOD_APPEND),
              0);
    const auto statement = [](const char* request) {
        return "(SELECT R.ZE_SQL_ID FROM ZE_REQUEST R, ZE_OBJECT O WHERE O.ZE_ID = R.ZE_REQUEST AND O.ZE_NAME = '" +
            std::string(request) + "')";
    };
    // A mark on the rows the analysis made; the table of REPLACED gone.
    Sql("UPDATE ZE_SQL_WHERE_COLUMN SET ZE_CARDINALITY = 777");
    Sql("UPDATE ZE_SQL_CONTEXT SET ZE_TABLE = 999999 WHERE ZE_SQL_ID = " + statement("REPLACED"));
    ASSERT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_WHERE_COLUMN WHERE ZE_SQL_ID = " + statement("ADDED")), 0);
    ASSERT_NE(zeco_services().StatementsAnalyse, nullptr);
    zeco_services().StatementsAnalyse(m_schema.session);
    const auto marked = [&](const char* request) {
        return Number("SELECT COUNT(*) FROM ZE_SQL_WHERE_COLUMN WHERE ZE_CARDINALITY = 777 AND ZE_SQL_ID = " +
                      statement(request));
    };
    EXPECT_EQ(marked("KEPT"), 1);
    EXPECT_EQ(marked("REPLACED"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_CONTEXT WHERE ZE_SQL_ID = " + statement("REPLACED") +
                     " AND ZE_TABLE = " + std::to_string(m_schema.Table("APP.U"))),
              1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_WHERE_COLUMN WHERE ZE_SQL_ID = " + statement("ADDED") +
                     " AND ZE_COLUMN = " + std::to_string(m_schema.Column("APP.T.C"))),
              1);
}

// ---- The report.

TEST_F(WorkloadTest, ReportListsTheRequestsAndTheWhereColumns)
{
    const long session = m_schema.session;
    auto report = [session] { return WorkloadReportText(session); };
    static std::vector<std::string> shown;
    shown.clear();
    zeut_set_wip([](const ZEST_String& t) { shown.emplace_back(t.View()); });
    const std::string empty = report();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& s) { return s.rfind("Reporting request", 0) == 0; }),
              0);
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"
                     "REQUEST R1 IMPORTANCE 9 FREQUENCY 3 SELECT A FROM APP.T WHERE B = 1 AND C > 2;\n"
                     "REQUEST R2 FREQUENCY 2 SELECT T.A FROM APP.T, APP.U WHERE T.A = U.A;\n"
                     "REQUEST R3 FREQUENCY 4 UPDATE APP.U SET A = 1 WHERE B = 2;\n"
                     "REQUEST NONE IMPORTANCE 2;\n"),
              0);
    AnalyseRequests(session);
    std::string text;
    try {
        text = report();
    } catch (const ZEEX_Exception& e) {
        FAIL() << e.Status() << " " << (ZEMM_Message::Count() ? PendingText(0) : "");
    }
    // By importance; a table named once for the rows that follow one
    // another; a request without analysis rows with neither kind nor
    // table. The WHERE columns by table, a blank line between tables.
    const std::string detail =
        "A                               T\n"
        "P                               R1                                      9                   3 SELECT T\n\n"
        "A                               T\n"
        "P                               R2                                      5                   2 SELECT\n\n"
        "A                               T\n"
        "P                               R2                                      5                   2 SELECT U\n\n"
        "A                               T\n"
        "P                               R3                                      5                   4 UPDATE\n\n"
        "A                               T\n"
        "P                               NONE                                    2                   1\n\n";
    const std::string summary =
        "T                                    DIRECT                   5.00                   2.00  A\n"
        "                                                              9.00                   3.00  B\n"
        "                                                              9.00                   3.00  C\n"
        "\n"
        "U                                    DIRECT                   5.00                   2.00  A\n"
        "                                     DIRECT                   5.00                   4.00  B\n";
    const std::size_t second_heading = empty.find("             Table");
    ASSERT_NE(second_heading, std::string::npos);
    EXPECT_EQ(text, empty.substr(0, second_heading) + detail + empty.substr(second_heading) + summary);
}

// A busy server's counts pass 32 bits: the request list prints each
// request's frequency whole, and the WHERE columns their sums whole.
TEST_F(WorkloadTest, ReportPrintsFrequenciesPast32BitsWhole)
{
    ASSERT_EQ(Import("APPLICATION A;\nPROGRAM P;\nTRANSACTION T;\n"
                     "REQUEST R1 IMPORTANCE 9 SELECT A FROM APP.T WHERE B = 1;\n"
                     "REQUEST R2 IMPORTANCE 8 SELECT A FROM APP.T WHERE B = 2;\n"
                     "REQUEST R3 IMPORTANCE 7 SELECT A FROM APP.U WHERE B = 3;\n"),
              0);
    AnalyseRequests(m_schema.session);
    const auto frequency = [](const char* request, const char* figure) {
        Sql(std::string("UPDATE ZE_REQUEST SET ZE_ABS_FREQ = ") + figure +
            " WHERE ZE_REQUEST = (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = '" + request + "')");
    };
    frequency("R1", "3000000000");
    frequency("R2", "99999999999999");
    frequency("R3", "9007199254740992");
    const std::string text = WorkloadReportText(m_schema.session);
    // The request's row: its name, its importance, its frequency and kind
    // (by importance: the second row of APP.T does not name it again).
    const auto row = [](const std::string& request, const std::string& figure) {
        std::string line = "P" + std::string(31, ' ') + request;
        line.resize(72, ' ');
        line += std::to_string(10 - (request[1] - '0'));
        line.resize(93 - figure.size(), ' ');
        return line + figure + " SELECT";
    };
    EXPECT_NE(text.find(row("R1", "3000000000") + " T\n"), std::string::npos) << text;
    EXPECT_NE(text.find(row("R2", "99999999999999") + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(row("R3", "9007199254740992") + " U\n"), std::string::npos) << text;
    // APP.T's B: both requests' frequencies summed; APP.U's B alone.
    EXPECT_NE(text.find(" 17.00" + std::string(23 - 18, ' ') + "100002999999999.00  B\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 7.00" + std::string(23 - 19, ' ') + "9007199254740992.00  B\n"), std::string::npos) << text;
}

}  // namespace
