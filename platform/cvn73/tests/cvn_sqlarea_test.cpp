// The shared SQL area the layer records, on copies of the built demo
// instance: what each kind of call adds to V$SQL and V$SQLAREA, the pieces
// of V$SQLTEXT, the text's identity and command type, figures that measure
// what the engine did, what is never recorded, the collection's statements
// on the built instance (directly and through a database link), cvnadm
// sqlarea, and a database without the area's tables.
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "cvn_test_env.h"

namespace {

class SqlAreaTest : public ::testing::Test {
protected:
    // A copy of the built instance as service "demo", its area emptied.
    void SetUp() override
    {
        demo_ = env_.CopyBuilt("demo.db", "demo");
        ASSERT_FALSE(HasFailure());
        std::string error;
        ASSERT_EQ(CVN_ClearSqlArea(demo_, &error), CVN_OK) << error;
    }
    void LogOn(CVN_Logon& logon, const char* service = "demo")
    {
        ASSERT_EQ(logon.LogOn(std::string("system/manager@") + service), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    }
    // Rows of `sql` read by a session of its own, which logs off at once
    // (its own statement is added to the area then, not before).
    std::string Read(const std::string& sql, const std::vector<std::string>& binds = {})
    {
        CVN_Logon logon;
        LogOn(logon);
        return Rows(logon, sql, binds);
    }
    // V$SQL's figures of `text` (per child, in child order).
    std::string Figures(const std::string& text)
    {
        return Read("SELECT EXECUTIONS, PARSE_CALLS, LOADS, ROWS_PROCESSED FROM V$SQL WHERE SQL_TEXT = :1 "
                    "ORDER BY CHILD_NUMBER",
                    {text});
    }
    CvnTestEnv env_;
    std::string demo_;
};

// Parses `sql` on a cursor of its own, executes it `times` times (with text
// binds) and fetches every row.
void Calls(CVN_Logon& logon, const std::string& sql, int times = 1, const std::vector<std::string>& binds = {})
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse(sql), CVN_OK) << sql << ": " << logon.ErrorText(logon.ReturnCode());
    for (std::size_t k = 0; k < binds.size(); ++k)
        ASSERT_EQ(c.Bind(static_cast<int>(k + 1), binds[k].c_str(), -1, CVN_EXT_STRING), CVN_OK);
    for (int n = 0; n < times; ++n) {
        ASSERT_EQ(c.Execute(), CVN_OK) << sql << ": " << logon.ErrorText(logon.ReturnCode());
        while (c.ColumnCount() > 0 && c.Fetch() == CVN_OK) { }
    }
}

TEST_F(SqlAreaTest, EachCallCountsInItsTextsChild)
{
    const struct {
        const char* name;
        const char* text;
        std::function<void(CVN_Logon&, const std::string&)> calls;
        const char* figures;  // EXECUTIONS|PARSE_CALLS|LOADS|ROWS_PROCESSED per child
    } cases[] = {
        {"a parse never executed", "SELECT REGION_NAME FROM OE.REGIONS WHERE 1 = 0",
         [](CVN_Logon& l, const std::string& t) {
             CVN_Cursor c;
             c.Open(l);
             c.Parse(t);
         },
         "0|1|1|0"},
        {"five executes of one parse", "SELECT REGION_NAME FROM OE.REGIONS WHERE REGION_ID = :1",
         [](CVN_Logon& l, const std::string& t) { Calls(l, t, 5, {"2"}); }, "5|1|1|5"},
        {"a parse again takes the prepared statement", "SELECT COUNT(*) FROM OE.COUNTRIES",
         [](CVN_Logon& l, const std::string& t) {
             Calls(l, t);
             Calls(l, t);
         },
         "2|2|1|2"},
        {"rows fetched", "SELECT REGION_ID FROM OE.REGIONS", [](CVN_Logon& l, const std::string& t) { Calls(l, t, 2); },
         "2|1|1|8"},
        {"rows changed", "UPDATE OE.COUNTRIES SET REGION_ID = REGION_ID WHERE REGION_ID = 1",
         [](CVN_Logon& l, const std::string& t) {
             Calls(l, t);
             l.Commit();
         },
         "1|1|1|4"},
        {"a rolled-back change", "DELETE FROM OE.PROMOTIONS",
         [](CVN_Logon& l, const std::string& t) {
             Calls(l, t);
             l.Rollback();
         },
         "1|1|1|2"},
        {"one text under two schemas", "SELECT COUNT(*) FROM OE.WAREHOUSES",
         [](CVN_Logon& l, const std::string& t) {
             Calls(l, t);
             Calls(l, "ALTER SESSION SET CURRENT_SCHEMA = OE");
             Calls(l, t, 3);
         },
         "1|1|1|1;3|1|0|3"},
        {"one text in two optimizer modes", "SELECT COUNT(*) FROM OE.CATEGORIES",
         [](CVN_Logon& l, const std::string& t) {
             Calls(l, t);
             Calls(l, "ALTER SESSION SET OPTIMIZER_GOAL = RULE");
             Calls(l, t);
         },
         "1|1|1|1;1|1|0|1"},
    };
    for (const auto& c : cases) {
        {
            CVN_Logon logon;
            LogOn(logon);
            c.calls(logon, c.text);
        }
        EXPECT_EQ(Figures(c.text), c.figures) << c.name;
    }
    // The area sums the children and counts them.
    EXPECT_EQ(Read("SELECT VERSION_COUNT, EXECUTIONS, PARSE_CALLS FROM V$SQLAREA WHERE SQL_TEXT = :1",
                   {"SELECT COUNT(*) FROM OE.WAREHOUSES"}),
              "2|4|2");
    EXPECT_EQ(Read("SELECT PARSING_SCHEMA_NAME, OPTIMIZER_MODE FROM V$SQL WHERE SQL_TEXT = :1 ORDER BY CHILD_NUMBER",
                   {"SELECT COUNT(*) FROM OE.WAREHOUSES"}),
              "SYSTEM|CHOOSE;OE|CHOOSE");
    EXPECT_EQ(Read("SELECT OPTIMIZER_MODE FROM V$SQL WHERE SQL_TEXT = :1 ORDER BY CHILD_NUMBER",
                   {"SELECT COUNT(*) FROM OE.CATEGORIES"}),
              "CHOOSE;RULE");
    // A session's counts arrive with the commit of what it wrote (a commit
    // of nothing written leaves them for later) or at its log-off.
    CVN_Logon logon;
    LogOn(logon);
    Calls(logon, "SELECT COUNT(*) FROM OE.REGIONS");
    ASSERT_EQ(logon.Commit(), CVN_OK);
    EXPECT_EQ(Figures("SELECT COUNT(*) FROM OE.REGIONS"), "");
    Calls(logon, "UPDATE OE.REGIONS SET REGION_NAME = REGION_NAME WHERE REGION_ID = 4");
    ASSERT_EQ(logon.Commit(), CVN_OK);
    EXPECT_EQ(Figures("SELECT COUNT(*) FROM OE.REGIONS"), "1|1|1|1");
    Calls(logon, "SELECT COUNT(*) FROM OE.REGIONS");
    logon.LogOff();
    EXPECT_EQ(Figures("SELECT COUNT(*) FROM OE.REGIONS"), "2|2|1|2");
}

// The documented hashes of a text's bytes: FNV-1a for HASH_VALUE, CRC-32 as
// eight upper-case hex digits for ADDRESS.
std::uint32_t Fnv1a(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

std::string Crc32(const std::string& text)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : text) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    char out[9];
    std::snprintf(out, sizeof out, "%08X", c ^ 0xFFFFFFFFu);
    return out;
}

TEST_F(SqlAreaTest, TextsAreKeptAsSentInPiecesWithTheirIdentityAndCommandType)
{
    ASSERT_EQ(Fnv1a("a"), 0xE40C292Cu);  // the algorithms' published check values
    ASSERT_EQ(Crc32("123456789"), "CBF43926");
    // 150 bytes; a two-byte character across the first 64-byte boundary.
    std::string long_text =
        "SELECT COUNT(*) FROM OE.REGIONS WHERE REGION_NAME <> 'abcdefghi\xc3\xa9" + std::string(62, 'z') + "'";
    ASSERT_EQ(long_text.find('\xc3'), 63u);
    long_text += std::string(150 - long_text.size() - 1, ' ') + "\n";
    ASSERT_EQ(long_text.size(), 150u);
    const struct {
        const char* text;
        int command_type;
    } kinds[] = {
        {"SELECT /*+ FULL(R) */ COUNT(*) FROM OE.REGIONS R -- all of them", 3},
        {"SELECT /*ZE*/ COUNT(*) FROM OE.COUNTRIES", 3},
        {"WITH R AS (SELECT REGION_ID FROM OE.REGIONS) SELECT COUNT(*) FROM R", 3},
        {"INSERT INTO OE.PROMOTIONS VALUES (3, 'spring', 0.1)", 2},
        {"UPDATE OE.PROMOTIONS SET DISCOUNT = 0.2 WHERE PROMO_ID = 3", 6},
        {"DELETE FROM OE.PROMOTIONS WHERE PROMO_ID = 3", 7},
        {"LOCK TABLE OE.PROMOTIONS IN EXCLUSIVE MODE", 26},
        {"SAVEPOINT before_ddl", 46},
        {"ROLLBACK TO SAVEPOINT before_ddl", 45},
        {"COMMIT", 44},
        {"CREATE TABLE OE.SCRATCH (A NUMBER)", 1},
        {"CREATE INDEX OE.SCRATCH_A ON OE.SCRATCH (A)", 9},
        {"ALTER TABLE OE.SCRATCH ADD (B NUMBER)", 15},
        {"ANALYZE TABLE OE.SCRATCH COMPUTE STATISTICS", 62},
        {"GRANT SELECT ON OE.SCRATCH TO HR", 17},
        {"TRUNCATE TABLE OE.SCRATCH", 85},
        {"CREATE OR REPLACE VIEW OE.SCRATCH_V AS SELECT A FROM OE.SCRATCH", 21},
        {"DROP VIEW OE.SCRATCH_V", 22},
        {"DROP TABLE OE.SCRATCH", 12},
        {"CREATE SEQUENCE OE.SCRATCH_SEQ", 13},
        {"BEGIN UPDATE OE.PROMOTIONS SET DISCOUNT = DISCOUNT WHERE PROMO_ID = 1; END;", 47},
        {"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY'", 42},
    };
    {
        CVN_Logon logon;
        LogOn(logon);
        Calls(logon, long_text);
        for (const auto& k : kinds)
            Calls(logon, k.text);
    }
    for (const auto& k : kinds) {
        const std::string text = k.text;
        EXPECT_EQ(Read("SELECT HASH_VALUE, ADDRESS, COMMAND_TYPE FROM V$SQLAREA WHERE SQL_TEXT = :1", {text}),
                  std::to_string(Fnv1a(text)) + "|" + Crc32(text) + "|" + std::to_string(k.command_type))
            << text;
    }
    // The pieces: from 0, cut before the character that would cross 64 bytes.
    const std::string address = Crc32(long_text);
    const std::string pieces = Read(
        "SELECT PIECE, SQL_TEXT, HASH_VALUE, COMMAND_TYPE FROM V$SQLTEXT WHERE ADDRESS = :1 ORDER BY PIECE", {address});
    const std::string hash = std::to_string(Fnv1a(long_text));
    EXPECT_EQ(pieces,
              "0|" + long_text.substr(0, 63) + "|" + hash + "|3;1|" + long_text.substr(63, 64) + "|" + hash + "|3;2|" +
                  long_text.substr(127) + "|" + hash + "|3");
    EXPECT_EQ(Read("SELECT LENGTH(SQL_TEXT) FROM V$SQLAREA WHERE ADDRESS = :1", {address}), "149");  // characters
    // V$SQLAREA shows the first 1,000 characters, V$SQLTEXT all of a text.
    const std::string huge = "SELECT COUNT(*) FROM OE.REGIONS WHERE '" + std::string(1500, 'x') + "' IS NOT NULL";
    {
        CVN_Logon logon;
        LogOn(logon);
        Calls(logon, huge);
    }
    EXPECT_EQ(Read("SELECT LENGTH(SQL_TEXT) FROM V$SQLAREA WHERE ADDRESS = :1", {Crc32(huge)}), "1000");
    EXPECT_EQ(Read("SELECT COUNT(*), SUM(LENGTH(SQL_TEXT)) FROM V$SQLTEXT WHERE ADDRESS = :1", {Crc32(huge)}),
              "25|" + std::to_string(huge.size()));
}

// The figures measure the engine's work: a scan of ORDERS reads at least its
// pages, a lookup by key a few; an index makes the same text cheaper; the
// executions grow as V$SYSSTAT's; a sort is counted.
TEST_F(SqlAreaTest, FiguresMeasureWhatTheEngineDid)
{
    const std::string scan = "SELECT ORDER_ID FROM OE.ORDERS WHERE CUSTOMER_ID = :1";
    const std::string lookup = "SELECT CUSTOMER_ID FROM OE.ORDERS WHERE ORDER_ID = :1";
    const std::string sorted = "SELECT REGION_NAME FROM OE.REGIONS ORDER BY REGION_NAME";
    auto work = [&] {
        CVN_Logon logon;
        LogOn(logon);
        Calls(logon, scan, 3, {"4711"});
        Calls(logon, lookup, 3, {"4711"});
        Calls(logon, sorted, 2);
        Calls(logon, "SELECT REGION_NAME FROM OE.REGIONS", 2);
    };
    auto gets = [&](const std::string& text) {
        return std::atof(Read("SELECT BUFFER_GETS / EXECUTIONS FROM V$SQL WHERE SQL_TEXT = :1", {text}).c_str());
    };
    work();
    long long pages = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(demo_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM dbstat WHERE name = 'ORDERS'", -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        pages = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    const double scan_gets = gets(scan), lookup_gets = gets(lookup);
    EXPECT_GT(pages, 50);
    EXPECT_GE(scan_gets, static_cast<double>(pages));
    EXPECT_GT(lookup_gets, 0);
    EXPECT_GT(scan_gets, 10 * lookup_gets);
    EXPECT_EQ(Read("SELECT SORTS, ROWS_PROCESSED FROM V$SQL WHERE SQL_TEXT = :1", {sorted}), "2|8");
    EXPECT_EQ(Read("SELECT SORTS FROM V$SQL WHERE SQL_TEXT = 'SELECT REGION_NAME FROM OE.REGIONS'"), "0");
    EXPECT_EQ(Read("SELECT COUNT(*) FROM V$SQL WHERE DISK_READS > BUFFER_GETS OR BUFFER_GETS <= 0"), "0");

    // An index on CUSTOMER_ID: the same text reads far less.
    {
        CVN_Logon logon;
        LogOn(logon);
        ASSERT_EQ(Exec(logon, "CREATE INDEX OE.ORDERS_CUSTOMER_IX ON OE.ORDERS (CUSTOMER_ID)"), CVN_OK);
    }
    std::string error;
    ASSERT_EQ(CVN_ClearSqlArea(demo_, &error), CVN_OK) << error;
    work();
    EXPECT_LT(gets(scan), scan_gets / 10);

    // Over the same calls, the executions of the area grow as the count of
    // executions in V$SYSSTAT (each reading session is one execution of
    // both: the area gets it at the reader's log-off, V$SYSSTAT at once).
    const std::string both =
        "SELECT (SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'execute count'), (SELECT SUM(EXECUTIONS) FROM V$SQL) "
        "FROM DUAL";
    auto sample = [&](long long* stat, long long* area) {
        const std::string row = Read(both);
        *stat = std::atoll(row.c_str());
        *area = std::atoll(row.c_str() + row.find('|') + 1);
    };
    long long stat1, area1, stat2, area2;
    sample(&stat1, &area1);
    work();
    sample(&stat2, &area2);
    EXPECT_EQ(area2 - area1, stat2 - stat1);
    EXPECT_EQ(area2 - area1, 11);  // the ten executions of the work and the first sample's
}

// What the area never holds: a statement with a password, a bound value,
// the layer's own statements; a database without the area's tables records
// nothing.
TEST_F(SqlAreaTest, PasswordsBoundValuesAndTheLayersOwnStatementsAreNeverRecorded)
{
    {
        CVN_Logon logon;
        LogOn(logon);
        ASSERT_EQ(Exec(logon, "CREATE USER SPY IDENTIFIED BY Hidden_Pw9"), CVN_OK);
        ASSERT_EQ(Exec(logon, "ALTER USER SPY IDENTIFIED BY Hidden_Pw8"), CVN_OK);
        ASSERT_EQ(Exec(logon, "CREATE ROLE SPIES IDENTIFIED BY Hidden_Pw7"), CVN_OK);
        Calls(logon, "SELECT COUNT(*) FROM OE.CUSTOMERS WHERE CUST_EMAIL = :1", 1, {"marker_bound_value_4711"});
        Calls(logon, "INSERT INTO OE.PROMOTIONS VALUES (OE.CUSTOMERS_SEQ.NEXTVAL, :1, 0.1)", 1,
              {"marker_bound_value_4712"});
        ASSERT_EQ(Exec(logon, "ANALYZE TABLE OE.PROMOTIONS COMPUTE STATISTICS"), CVN_OK);
        ASSERT_EQ(logon.Commit(), CVN_OK);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(demo_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string everything;
    for (const char* table : {"CVN_SQLAREA", "CVN_SQL_CHILD"}) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int k = 0; k < sqlite3_column_count(st); ++k)
                if (const unsigned char* v = sqlite3_column_text(st, k))
                    everything += std::string(reinterpret_cast<const char*>(v)) + "\n";
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    EXPECT_NE(everything.find("SELECT COUNT(*) FROM OE.CUSTOMERS WHERE CUST_EMAIL = :1"), std::string::npos);
    for (const char* never : {"Hidden_Pw", "IDENTIFIED", "SPY", "marker_bound_value", "CVN_SEQUENCE", "CVN_TAB_STATS",
                              "SAVEPOINT", "pragma", "sqlite_"})
        EXPECT_EQ(everything.find(never), std::string::npos) << never << " in\n" << everything;

    // A database without CVN_SQLAREA and CVN_SQL_CHILD (the repository).
    env_.MakeDatabase("plain", "CREATE TABLE T (A NUMBER)");
    CVN_Logon plain;
    ASSERT_EQ(plain.LogOn("scott/tiger@plain"), CVN_OK);
    Calls(plain, "SELECT COUNT(*) FROM T", 3);
    EXPECT_EQ(plain.Commit(), CVN_OK);
    EXPECT_EQ(Rows(plain, "SELECT COUNT(*) FROM sqlite_schema WHERE name LIKE 'CVN_SQL%'"), "0");
    std::vector<CVN_SqlAreaRow> rows;
    std::string error;
    EXPECT_EQ(CVN_ListSqlArea(env_.dir + "/plain.db", &rows, &error), CVN_NO_SUCH_TABLE);
}

// The shared SQL area import's statements on the built instance (the demo
// workload's statements), directly and through a database link; the older
// variant has neither V$SQLTEXT nor V$SQL.
TEST_F(SqlAreaTest, TheImportsStatementsReadTheWorkloadOfTheBuiltInstance)
{
    const std::string built = env_.CopyBuilt("demo.db", "built");
    env_.CopyBuilt("demo-older.db", "older");
    const std::string log = env_.dir + "/statements.txt";
    ASSERT_EQ(RunWithInput({CVNWORK_PATH, "--statements"}, "", log), 0);
    std::set<std::string> workload;
    {
        std::istringstream lines(ReadFile(log));
        for (std::string line; std::getline(lines, line);)
            workload.insert(line);
    }
    ASSERT_EQ(workload.size(), 16u);
    const std::string repo = env_.dir + "/repo.db";
    std::string error;
    ASSERT_EQ(CVN_CreateDatabase(repo, "CREATE TABLE ZE_OBJECT (ZE_ID NUMBER)", "SCOTT", &error), CVN_OK) << error;
    ASSERT_EQ(CVN_RegisterService(env_.services, "repo", repo, &error), CVN_OK) << error;
    CvnTestEnv::AddFastUser(repo, "SCOTT", "tiger");
    ASSERT_EQ(CVN_DefineLink(repo, "demolink", "built", "system", "manager", &error), CVN_OK) << error;
    CVN_Logon direct, linked;
    LogOn(direct, "built");
    ASSERT_EQ(linked.LogOn("scott/tiger@repo"), CVN_OK);
    for (const char* link : {"", "@DEMOLINK"}) {
        CVN_Logon& logon = *link ? linked : direct;
        auto view = [&](const char* name) { return std::string(name) + link; };
        EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM " + view("V$SQLTEXT") + " WHERE ROWNUM = 1"), "1") << link;
        EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM " + view("V$SQL") + " WHERE ROWNUM = 1"), "1") << link;
        EXPECT_EQ(
            Rows(logon, "SELECT COUNT(*) FROM " + view("V$SQLTEXT") + " WHERE COMMAND_TYPE IN (2,3,6,7) AND PIECE = 0"),
            "16")
            << link;
        EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM " + view("V$SQLAREA") + " WHERE COMMAND_TYPE IN (2,3,6,7) "), "16")
            << link;
        // The text stream: the pieces of each statement in order join to one
        // of the workload's texts; each statement's executions are the sum
        // over V$SQL's children.
        CVN_Cursor stream;
        stream.Open(logon);
        ASSERT_EQ(stream.Parse("SELECT HASH_VALUE,ADDRESS,COMMAND_TYPE,SQL_TEXT,PIECE FROM " + view("V$SQLTEXT") +
                               " WHERE COMMAND_TYPE IN (2,3,6,7) ORDER BY HASH_VALUE,ADDRESS,PIECE"),
                  CVN_OK);
        ASSERT_EQ(stream.Execute(), CVN_OK);
        std::map<std::string, std::string> texts;  // by "hash|address"
        while (stream.Fetch() == CVN_OK) {
            std::string_view hash, address, piece;
            stream.ColumnText(1, &hash);
            stream.ColumnText(2, &address);
            stream.ColumnText(4, &piece);
            texts[std::string(hash) + "|" + std::string(address)] += piece;
        }
        std::set<std::string> joined;
        for (const auto& [key, text] : texts) {
            joined.insert(text);
            const std::string hash = key.substr(0, key.find('|')), address = key.substr(key.find('|') + 1);
            EXPECT_EQ(Rows(logon,
                           "SELECT SUM(EXECUTIONS) FROM " + view("V$SQL") + " WHERE HASH_VALUE = :1 AND ADDRESS =:2",
                           {hash, address}),
                      Rows(logon,
                           "SELECT A.EXECUTIONS FROM " + view("V$SQLAREA") +
                               " A WHERE A.HASH_VALUE = :1 AND "
                               "A.ADDRESS = :2",
                           {hash, address}))
                << text;
        }
        EXPECT_EQ(joined, workload) << link;
        EXPECT_EQ(Rows(logon, "SELECT SUM(EXECUTIONS) FROM " + view("V$SQL") + " WHERE HASH_VALUE = :1 AND ADDRESS =:2",
                       {"1", "00000000"}),
                  "-999");  // NULL: no such statement
        // The area's stream, joined with the pieces and alone.
        EXPECT_EQ(Rows(logon,
                       "SELECT COUNT(*) FROM (SELECT A.EXECUTIONS, A.HASH_VALUE, A.ADDRESS, A.COMMAND_TYPE, "
                       "B.SQL_TEXT, B.PIECE FROM " +
                           view("V$SQLAREA") + " A, " + view("V$SQLTEXT") +
                           " B WHERE A.HASH_VALUE = B.HASH_VALUE AND A.ADDRESS = B.ADDRESS AND A.COMMAND_TYPE IN "
                           "(2,3,6,7) ORDER BY A.HASH_VALUE, A.ADDRESS, B.PIECE)"),
                  Rows(logon, "SELECT COUNT(*) FROM " + view("V$SQLTEXT")));
        EXPECT_EQ(Rows(logon,
                       "SELECT COUNT(*) FROM (SELECT A.EXECUTIONS, A.HASH_VALUE, A.ADDRESS, A.COMMAND_TYPE, "
                       "A.SQL_TEXT, 0 FROM " +
                           view("V$SQLAREA") +
                           " A WHERE A.COMMAND_TYPE IN (2,3,6,7) ORDER BY A.HASH_VALUE, A.ADDRESS)"),
                  "16");
        // The instance's name and release.
        EXPECT_EQ(Rows(logon, "SELECT NAME FROM " + view("V$DATABASE")), "DEMO");
        EXPECT_EQ(Rows(logon, "SELECT BANNER FROM " + view("V$VERSION") + " WHERE BANNER LIKE 'Corvan7%'"),
                  "Corvan7 Server Release 7.3.2.1.0 - Production");
    }
    CVN_Logon older;
    LogOn(older, "older");
    EXPECT_EQ(Rows(older, "SELECT COUNT(*) FROM V$SQLTEXT WHERE ROWNUM = 1"), "ERROR 942");
    EXPECT_EQ(Rows(older, "SELECT COUNT(*) FROM V$SQL WHERE ROWNUM = 1"), "ERROR 942");
    EXPECT_EQ(Rows(older, "SELECT COUNT(*) FROM V$SQLAREA WHERE COMMAND_TYPE IN (2,3,6,7) "), "0");
    EXPECT_EQ(Rows(older, "SELECT BANNER FROM V$VERSION WHERE BANNER LIKE 'Corvan7%'"),
              "Corvan7 Server Release 7.1.6.2.0 - Production");
}

// The executions cvnwork prints, by statement text.
std::map<std::string, long long> Printed(const std::string& log)
{
    std::map<std::string, long long> counts;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 10 && line[8] == ' ' && line[9] == ' ')
            counts[line.substr(10)] = std::atoll(line.c_str());
    return counts;
}

// The demo workload: one seed runs the same statements as often again, as
// V$SQL counts them; two runs at once add up.
TEST_F(SqlAreaTest, TheDemoWorkloadsPrintedExecutionsAreWhatTheAreaCounts)
{
    auto area = [&] {
        std::map<std::string, long long> counts;
        std::vector<CVN_SqlAreaRow> rows;
        std::string error;
        EXPECT_EQ(CVN_ListSqlArea(demo_, &rows, &error), CVN_OK) << error;
        for (const CVN_SqlAreaRow& r : rows)
            counts[r.sql_text] = r.executions;
        return counts;
    };
    const std::string first = env_.dir + "/first.txt", second = env_.dir + "/second.txt";
    const std::vector<std::string> run = {CVNWORK_PATH, "demo", "--transactions", "25", "--seed", "5"};
    ASSERT_EQ(RunWithInput(run, "manager\n", first), 0) << ReadFile(first);
    const std::map<std::string, long long> printed = Printed(first);
    EXPECT_GE(printed.size(), 16u) << ReadFile(first);
    std::map<std::string, long long> ran;  // what ran at least once
    for (const auto& [text, n] : printed)
        if (n > 0)
            ran[text] = n;
    EXPECT_EQ(area(), ran);
    ASSERT_EQ(RunWithInput(run, "manager\n", second), 0) << ReadFile(second);
    EXPECT_EQ(Printed(second), printed);

    // Two processes at once, other seeds.
    std::string error;
    ASSERT_EQ(CVN_ClearSqlArea(demo_, &error), CVN_OK) << error;
    const pid_t a = StartWithInput({CVNWORK_PATH, "demo", "--transactions", "25", "--seed", "11"}, "manager\n", first);
    const pid_t b = StartWithInput({CVNWORK_PATH, "demo", "--transactions", "25", "--seed", "12"}, "manager\n", second);
    ASSERT_EQ(WaitFor(a), 0) << ReadFile(first);
    ASSERT_EQ(WaitFor(b), 0) << ReadFile(second);
    std::map<std::string, long long> sum;
    for (const std::string& log : {first, second})
        for (const auto& [text, n] : Printed(log))
            if (n > 0)
                sum[text] += n;
    EXPECT_EQ(area(), sum);
    EXPECT_EQ(RunWithInput({CVNWORK_PATH, "demo"}, "wrong\n", first), 1);
    EXPECT_NE(ReadFile(first).find("CVN-01017"), std::string::npos) << ReadFile(first);
}

TEST_F(SqlAreaTest, CvnadmListsAndEmptiesTheArea)
{
    {
        CVN_Logon logon;
        LogOn(logon);
        Calls(logon, "SELECT COUNT(*)\nFROM OE.REGIONS", 3);
        // A text with a terminal command and a bidirectional override.
        Calls(logon, "SELECT COUNT(*) FROM OE.REGIONS WHERE REGION_NAME <> '\x1b[2J\xe2\x80\xae'", 1);
    }
    const std::string log = env_.dir + "/sqlarea.txt";
    ASSERT_EQ(RunWithInput({CVNADM_PATH, "sqlarea", demo_}, "", log), 0);
    const std::string listing = ReadFile(log);
    EXPECT_NE(listing.find("EXECUTIONS"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" 3 "), std::string::npos) << listing;
    EXPECT_NE(listing.find("SELECT COUNT(*) FROM OE.REGIONS\n"), std::string::npos) << listing;  // on one line
    EXPECT_NE(listing.find("REGION_NAME <> '\\x1B[2J\\u202E'\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find('\x1b'), std::string::npos) << listing;
    ASSERT_EQ(RunWithInput({CVNADM_PATH, "sqlarea", demo_, "clear"}, "", log), 0);
    std::vector<CVN_SqlAreaRow> rows;
    std::string error;
    ASSERT_EQ(CVN_ListSqlArea(demo_, &rows, &error), CVN_OK) << error;
    EXPECT_TRUE(rows.empty());
    const std::string plain = env_.MakeDatabase("plain", "CREATE TABLE T (A NUMBER)");
    EXPECT_EQ(RunWithInput({CVNADM_PATH, "sqlarea", plain}, "", log), 1);
    EXPECT_NE(ReadFile(log).find("records no shared SQL area"), std::string::npos) << ReadFile(log);
}

}  // namespace
