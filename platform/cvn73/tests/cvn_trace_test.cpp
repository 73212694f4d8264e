// The trace facility on copies of the built demo instance and its trace
// database: what a traced run of the demo workload writes (sessions,
// transactions whose windows hold their executions, executions and parses
// that match the shared SQL area, texts once per session, counters), the
// trace import's statements run through the layer on the trace, an event
// table without statistics columns, a trace that cannot be written, and
// what cvnadm trace refuses.
#include <unistd.h>

#include <map>
#include <regex>
#include <set>
#include <variant>

#include "cvn_test_env.h"

namespace {

// The event tables of the demo trace database.
const std::string kSessions = "V_CORVAN_F_5_E_1_7_3_2";
const std::string kTexts = "V_CORVAN_F_5_E_7_7_3_2";
const std::string kParses = "V_CORVAN_F_5_E_8_7_3_2";
const std::string kExecutions = "V_CORVAN_F_5_E_9_7_3_2";
const std::string kTransactions = "V_CORVAN_F_5_E_11_7_3_2";

class TraceTest : public ::testing::Test {
protected:
    // A copy of the built instance ("demo", its area emptied) and a new
    // trace database made from the demo's script ("demo_trace", user
    // SYSTEM); a collection started on them.
    void SetUp() override
    {
        demo_ = env_.CopyBuilt("demo.db", "demo");
        ASSERT_FALSE(HasFailure());
        trace_ = env_.MakeDatabase("demo_trace", ReadFile(std::string(CVN_INSTANCE_DIR) + "/trace.sql"), "SYSTEM",
                                   "manager");
        std::string error;
        ASSERT_EQ(CVN_ClearSqlArea(demo_, &error), CVN_OK) << error;
        ASSERT_EQ(CVN_StartTrace(demo_, trace_, &collection_, &error), CVN_OK) << error;
        ASSERT_EQ(collection_, 1);
    }
    void LogOn(CVN_Logon& logon, const char* service = "demo")
    {
        ASSERT_EQ(logon.LogOn(std::string("system/manager@") + service), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    }
    CVN_TraceState State()
    {
        CVN_TraceState state;
        std::string error;
        EXPECT_EQ(CVN_TraceStatus(demo_, &state, &error), CVN_OK) << error;
        return state;
    }
    CvnTestEnv env_;
    std::string demo_, trace_;
    long long collection_ = 0;
};

// The rows of `sql` on the database file `path` read directly, as
// "a|b;c|d" (NULL as "NULL").
std::string Raw(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return "cannot open";
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        out = std::string("ERROR ") + sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        if (!out.empty())
            out += ";";
        for (int k = 0; k < sqlite3_column_count(st); ++k) {
            const unsigned char* v = sqlite3_column_text(st, k);
            out += (k ? "|" : "") + std::string(v ? reinterpret_cast<const char*>(v) : "NULL");
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

long long Number(const std::string& path, const std::string& sql)
{
    return std::atoll(Raw(path, sql).c_str());
}

TEST_F(TraceTest, ATracedRunOfTheWorkloadShowsItsSessionsTransactionsAndExecutions)
{
    const std::string log = env_.dir + "/cvnwork.txt";
    ASSERT_EQ(RunWithInput({CVNWORK_PATH, "demo", "--transactions", "40", "--seed", "7"}, "manager\n", log), 0)
        << ReadFile(log);
    std::smatch m;
    const std::string summary = ReadFile(log);
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("(\\d+) commits, (\\d+) rollbacks"))) << summary;
    const long long commits = std::stoll(m[1]), rollbacks = std::stoll(m[2]);
    ASSERT_GT(rollbacks, 0) << summary;

    // A session row per log-on of the workload, in this collection.
    EXPECT_EQ(Raw(trace_,
                  "SELECT COUNT(*), COUNT(DISTINCT SESSION_INDEX || '.' || SESSION_SERIAL), "
                  "MIN(COLLECTION_NUMBER), MAX(COLLECTION_NUMBER), MIN(USERNAME) FROM " +
                      kSessions + " WHERE COLLECTION_NUMBER = " + std::to_string(collection_)),
              "5|5|" + std::to_string(collection_) + "|" + std::to_string(collection_) + "|SYSTEM");
    // A transaction row per commit and rollback.
    EXPECT_EQ(Number(trace_, "SELECT COUNT(*) FROM " + kTransactions), commits + rollbacks);
    // Each execution of a session with transactions lies in exactly one of
    // its transactions' windows (date and nanoseconds); the reading log-on
    // has executions and no transaction.
    const std::string within =
        "(t.TIMESTAMP_START < x.TIMESTAMP_START OR (t.TIMESTAMP_START = x.TIMESTAMP_START AND "
        "t.TIMESTAMP_NANO_START <= x.TIMESTAMP_NANO_START)) AND (x.TIMESTAMP_END < t.TIMESTAMP_END OR "
        "(x.TIMESTAMP_END = t.TIMESTAMP_END AND x.TIMESTAMP_NANO_END <= t.TIMESTAMP_NANO_END))";
    const std::string same_session =
        "t.SESSION_INDEX_START = x.SESSION_INDEX_START AND t.SESSION_SERIAL_START = x.SESSION_SERIAL_START";
    EXPECT_EQ(Raw(trace_,
                  "SELECT COUNT(*) FROM " + kExecutions + " x WHERE EXISTS (SELECT 1 FROM " + kTransactions +
                      " t WHERE " + same_session + ") AND (SELECT COUNT(*) FROM " + kTransactions + " t WHERE " +
                      same_session + " AND " + within + ") <> 1"),
              "0");
    EXPECT_EQ(Raw(trace_,
                  "SELECT COUNT(DISTINCT SESSION_INDEX_START || '.' || SESSION_SERIAL_START) FROM " + kExecutions +
                      " x WHERE NOT EXISTS (SELECT 1 FROM " + kTransactions + " t WHERE " + same_session + ")"),
              "1");
    EXPECT_GT(Number(trace_, "SELECT COUNT(*) FROM " + kExecutions), commits);

    // The executions and parses of each text match V$SQL's figures, hash,
    // address and command type.
    const std::string area = Raw(demo_,
                                 "SELECT a.HASH_VALUE || ':' || a.ADDRESS, SUM(c.EXECUTIONS), "
                                 "SUM(c.PARSE_CALLS), a.COMMAND_TYPE FROM CVN_SQLAREA a, CVN_SQL_CHILD c WHERE "
                                 "c.HASH_VALUE = a.HASH_VALUE AND c.ADDRESS = a.ADDRESS GROUP BY 1 ORDER BY 1");
    const std::string traced =
        Raw(trace_,
            "SELECT x.SQL_TEXT_HASH_END || ':' || x.LIB_CACHE_ADDR_END, x.n, p.n, p.cmd FROM (SELECT "
            "SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END, COUNT(*) n FROM " +
                kExecutions +
                " GROUP BY 1, 2) x JOIN (SELECT SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END, "
                "COUNT(*) n, MIN(CORVAN_CMD_TYPE_END) cmd FROM " +
                kParses + " GROUP BY 1, 2) p USING (SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END) ORDER BY 1");
    EXPECT_EQ(traced, area);
    EXPECT_GE(std::count(area.begin(), area.end(), ';'), 10) << area;  // most of the workload's 16 texts
    // One text row per session and text, for every text executed.
    EXPECT_EQ(Raw(trace_,
                  "SELECT COUNT(*) FROM (SELECT 1 FROM " + kTexts +
                      " GROUP BY SESSION_INDEX, SESSION_SERIAL, SQL_TEXT_HASH, LIB_CACHE_ADDR HAVING "
                      "COUNT(*) > 1)"),
              "0");
    EXPECT_EQ(Raw(trace_,
                  "SELECT COUNT(*) FROM " + kExecutions + " x WHERE NOT EXISTS (SELECT 1 FROM " + kTexts +
                      " s WHERE s.SESSION_INDEX = x.SESSION_INDEX_START AND s.SESSION_SERIAL = "
                      "x.SESSION_SERIAL_START AND s.SQL_TEXT_HASH = x.SQL_TEXT_HASH_END AND s.LIB_CACHE_ADDR "
                      "= x.LIB_CACHE_ADDR_END)"),
              "0");
    // Cumulative counters never fall between the two ends of an event, and
    // the executions did read pages; the memories may fall.
    for (const std::string& table : {kExecutions, kTransactions})
        for (const char* pair : {"DB_BLOCK_CHANGE", "DB_BLOCK_GETS", "CONSISTENT_GETS", "PHYSICAL_READS",
                                 "REDO_ENTRIES", "T_SCAN_ROWS_GOT", "SORT_MEMORY", "SORT_DISK", "SORT_ROWS"})
            EXPECT_EQ(Raw(trace_, "SELECT COUNT(*) FROM " + table + " WHERE " + pair + "_END < " + pair + "_START"),
                      "0")
                << table << " " << pair;
    EXPECT_GT(Number(trace_,
                     "SELECT SUM(CONSISTENT_GETS_END - CONSISTENT_GETS_START + PHYSICAL_READS_END - "
                     "PHYSICAL_READS_START) FROM " +
                         kExecutions),
              0);
    EXPECT_GT(Number(trace_, "SELECT SUM(T_SCAN_ROWS_GOT_END - T_SCAN_ROWS_GOT_START) FROM " + kExecutions), 20000);
    EXPECT_GT(Number(trace_, "SELECT COUNT(*) FROM " + kExecutions + " WHERE MISSED_END = 1"), 0);
    // The session slots are free again.
    EXPECT_EQ(Raw(demo_, "SELECT COUNT(*) FROM CVN_TRACE_SESSION WHERE IN_USE <> 0"), "0");
}

// Slots are handed out per log-on and reused, the serial raised at each
// reuse; a session traced until it logs off, a collection stopped, nothing
// more is traced.
TEST_F(TraceTest, SessionSlotsAreReusedAndAStoppedCollectionTracesNoMore)
{
    {
        CVN_Logon a, b;
        LogOn(a);
        LogOn(b);
    }
    {
        CVN_Logon c;
        LogOn(c);
        EXPECT_EQ(Rows(c, "SELECT COUNT(*) FROM OE.REGIONS"), "4");
    }
    // The build's workload used the slots 1 to 5 once.
    EXPECT_EQ(Raw(trace_, "SELECT SESSION_INDEX, SESSION_SERIAL FROM " + kSessions + " ORDER BY 1, 2"), "1|2;1|3;2|2");
    std::string error;
    ASSERT_EQ(CVN_StopTrace(demo_, &error), CVN_OK) << error;
    EXPECT_FALSE(State().active);
    const long long before = Number(trace_, "SELECT COUNT(*) FROM " + kSessions);
    CVN_Logon d;
    LogOn(d);
    EXPECT_EQ(Rows(d, "SELECT COUNT(*) FROM OE.REGIONS"), "4");
    EXPECT_EQ(d.Commit(), CVN_OK);
    d.LogOff();
    EXPECT_EQ(Number(trace_, "SELECT COUNT(*) FROM " + kSessions), before);
    EXPECT_EQ(CVN_StopTrace(demo_, &error), CVN_NO_DATA);
}

// A trace whose file is removed or locked past the busy timeout: the
// session's calls return as they would untraced, its tracing stops, and the
// reason is kept for cvnadm trace status.
TEST_F(TraceTest, ATraceThatCannotBeWrittenNeverFailsTheClient)
{
    for (const char* how : {"removed", "locked"}) {
        SCOPED_TRACE(how);
        const std::string copy = env_.dir + "/" + how + ".db";
        std::filesystem::copy_file(trace_, copy);
        std::string error;
        ASSERT_EQ(CVN_StopTrace(demo_, &error), CVN_OK) << error;
        ASSERT_EQ(CVN_StartTrace(demo_, copy, &collection_, &error), CVN_OK) << error;
        sqlite3* holder = nullptr;
        CVN_SetBusyTimeout(200);
        CVN_Logon logon;
        LogOn(logon);
        ASSERT_EQ(Exec(logon, "UPDATE OE.PROMOTIONS SET DISCOUNT = 0.3 WHERE PROMO_ID = 1"), CVN_OK);
        if (std::string(how) == "removed") {
            ASSERT_EQ(unlink(copy.c_str()), 0);
        } else {
            ASSERT_EQ(sqlite3_open(copy.c_str(), &holder), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        EXPECT_EQ(logon.Commit(), CVN_OK) << logon.ErrorText(logon.ReturnCode());
        EXPECT_EQ(Rows(logon, "SELECT DISCOUNT FROM OE.PROMOTIONS WHERE PROMO_ID = 1"), "0.3");
        EXPECT_EQ(Exec(logon, "UPDATE OE.PROMOTIONS SET DISCOUNT = 0.05 WHERE PROMO_ID = 1"), CVN_OK);
        EXPECT_EQ(logon.Commit(), CVN_OK);
        EXPECT_EQ(logon.LogOff(), CVN_OK);
        CVN_SetBusyTimeout(30000);
        sqlite3_close(holder);
        const CVN_TraceState state = State();
        EXPECT_TRUE(state.active);
        EXPECT_NE(state.last_failure.find(std::string(how) == "removed" ? "removed" : "cannot be written"),
                  std::string::npos)
            << state.last_failure;
        EXPECT_FALSE(state.failed_at.empty());
        EXPECT_FALSE(std::filesystem::exists(copy + "-journal"));
    }
    // The other session's work is there as committed.
    CVN_Logon other;
    LogOn(other);
    EXPECT_EQ(Rows(other, "SELECT DISCOUNT FROM OE.PROMOTIONS WHERE PROMO_ID = 1"), "0.05");
    const std::string log = env_.dir + "/status.txt";
    ASSERT_EQ(RunWithInput({CVNADM_PATH, "trace", demo_, "status"}, "", log), 0);
    EXPECT_NE(ReadFile(log).find("last tracing failure"), std::string::npos) << ReadFile(log);
}

// The instance records a trace database in its own directory by its name
// there, so the two moved together (a directory built under another name
// and renamed, as the demo setting is) stay one: cvnadm trace status names
// where the trace database is now, and the moved instance's sessions trace
// into it, not into a file of the old directory.
TEST_F(TraceTest, AnInstanceMovedWithItsTraceDatabaseNamesAndTracesIntoItWhereItIs)
{
    const std::string moved = env_.dir + "/moved";
    ASSERT_TRUE(std::filesystem::create_directory(moved));
    const std::string demo = moved + "/demo.db", trace = moved + "/demo_trace.db";
    std::filesystem::rename(demo_, demo);
    std::filesystem::rename(trace_, trace);
    std::string error;
    ASSERT_EQ(CVN_RegisterService(env_.services, "moved", demo, &error), CVN_OK) << error;
    const std::string log = env_.dir + "/status.txt";
    ASSERT_EQ(RunWithInput({CVNADM_PATH, "trace", demo, "status"}, "", log), 0);
    EXPECT_NE(ReadFile(log).find(", trace database " + trace + "\n"), std::string::npos) << ReadFile(log);
    {
        CVN_Logon logon;
        LogOn(logon, "moved");
        ASSERT_EQ(Exec(logon, "UPDATE OE.PROMOTIONS SET DISCOUNT = DISCOUNT"), CVN_OK);
        ASSERT_EQ(logon.Commit(), CVN_OK);
        EXPECT_EQ(logon.LogOff(), CVN_OK);
    }
    EXPECT_EQ(Number(trace, "SELECT COUNT(*) FROM " + kTransactions), 1);
    EXPECT_FALSE(std::filesystem::exists(trace_));
    ASSERT_EQ(CVN_StopTrace(demo, &error), CVN_OK) << error;
    ASSERT_EQ(RunWithInput({CVNADM_PATH, "trace", demo, "status"}, "", log), 0);
    EXPECT_NE(ReadFile(log).find(" into " + trace + "\n"), std::string::npos) << ReadFile(log);
    // A trace database elsewhere is recorded by its whole path.
    const std::string elsewhere =
        env_.MakeDatabase("elsewhere", ReadFile(std::string(CVN_INSTANCE_DIR) + "/trace.sql"), "SYSTEM", "manager");
    ASSERT_EQ(CVN_StartTrace(demo, elsewhere, &collection_, &error), CVN_OK) << error;
    EXPECT_EQ(Raw(demo, "SELECT TRACE_FILE FROM CVN_TRACE WHERE STOPPED IS NULL"), elsewhere);
}

// An event table without the statistics columns gets its rows without them.
TEST_F(TraceTest, AnEventTableWithoutStatisticsColumnsGetsRowsWithoutThem)
{
    std::string script = ReadFile(std::string(CVN_INSTANCE_DIR) + "/trace.sql");
    // The execution and transaction tables end at their timestamps.
    for (const char* table : {"E_9_7_3_2 (", "E_11_7_3_2 ("}) {
        const std::size_t at = script.find(table);
        const std::size_t cut = script.find("  UGA_MEMORY_START", at);
        const std::size_t end = script.find(";", cut);
        ASSERT_NE(cut, std::string::npos);
        script.replace(cut, end - cut, "  DONE NUMBER)");
    }
    const std::string lean = env_.dir + "/lean.db";
    std::string error;
    ASSERT_EQ(CVN_CreateDatabase(lean, script, "SYSTEM", &error), CVN_OK) << error;
    ASSERT_EQ(CVN_StopTrace(demo_, &error), CVN_OK) << error;
    ASSERT_EQ(CVN_StartTrace(demo_, lean, &collection_, &error), CVN_OK) << error;
    {
        CVN_Logon logon;
        LogOn(logon);
        ASSERT_EQ(Exec(logon, "UPDATE OE.PROMOTIONS SET DISCOUNT = DISCOUNT"), CVN_OK);
        ASSERT_EQ(logon.Commit(), CVN_OK);
    }
    EXPECT_EQ(Raw(lean, "SELECT COUNT(*), MIN(ROW_COUNT_END), MIN(DONE IS NULL) FROM " + kExecutions), "1|2|1");
    EXPECT_EQ(Raw(lean, "SELECT COUNT(*) FROM " + kTransactions), "1");
    EXPECT_TRUE(State().last_failure.empty()) << State().last_failure;
}

// cvnadm trace start refuses what is no trace database with its code and
// creates nothing; a second start while one is active is refused too.
TEST_F(TraceTest, StartRefusesWhatIsNoTraceDatabase)
{
    const std::string plain = env_.MakeDatabase("plain", "CREATE TABLE FACILITY (FACILITY_NUMBER NUMBER)");
    auto with = [&](const std::string& name, const std::string& from, const std::string& to) {
        std::string script = ReadFile(std::string(CVN_INSTANCE_DIR) + "/trace.sql");
        const std::size_t at = script.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        script.replace(at, from.size(), to);
        const std::string path = env_.dir + "/" + name + ".db";
        std::string error;
        EXPECT_EQ(CVN_CreateDatabase(path, script, "SYSTEM", &error), CVN_OK) << error;
        return path;
    };
    const std::string blank = with("blank", "(5, 'CORVAN',", "(5, 'COR VAN',");
    const std::string quote = with("quote", "'7.3.2', 'CorvanServer'", "'7.3.2''', 'CorvanServer'");
    const std::string lacking = with("lacking", "CREATE TABLE V_CORVAN_F_5_E_8_7_3_2", "CREATE TABLE V_OTHER");
    const std::string other_facility = with("facility", "VALUES (5, 'CORVAN'", "VALUES (6, 'CORVAN'");
    const std::string link = env_.dir + "/link.db";
    ASSERT_EQ(symlink(trace_.c_str(), link.c_str()), 0);
    const std::string missing = env_.dir + "/missing.db";
    const struct {
        std::string file;
        int code;
        const char* reason;
    } cases[] = {
        {missing, CVN_NOT_AVAILABLE, "no regular file"},
        {env_.dir, CVN_NOT_AVAILABLE, "no regular file"},
        {link, CVN_NOT_AVAILABLE, "no regular file"},
        {env_.services, CVN_NOT_AVAILABLE, "not a Corvan database"},
        {plain, CVN_NO_SUCH_TABLE, "no table COLLECTION"},
        {lacking, CVN_NO_SUCH_TABLE, "no table V_CORVAN_F_5_E_8_7_3_2"},
        {other_facility, CVN_NO_SUCH_TABLE, "no row of facility 5"},
        {blank, CVN_INVALID_SQL, "vendor or version"},
        {quote, CVN_INVALID_SQL, "vendor or version"},
        {trace_, CVN_NAME_IN_USE, "is active already"},
    };
    for (const auto& c : cases) {
        long long collection = 0;
        std::string error;
        EXPECT_EQ(CVN_StartTrace(demo_, c.file, &collection, &error), c.code) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(State().collection, collection_);
    EXPECT_EQ(State().trace_file, trace_);
    // The program says why and ends with status 1.
    const std::string log = env_.dir + "/refused.txt";
    EXPECT_EQ(RunWithInput({CVNADM_PATH, "trace", demo_, "start", missing}, "", log), 1);
    EXPECT_NE(ReadFile(log).find("CVN-01034"), std::string::npos) << ReadFile(log);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Client SQL can read the trace's settings, not change them.
    CVN_Logon logon;
    LogOn(logon);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM CVN_TRACE WHERE STOPPED IS NULL"), "1");
    EXPECT_EQ(Exec(logon, "UPDATE CVN_TRACE SET TRACE_FILE = '/tmp/elsewhere.db'"), CVN_PRIVILEGES);
    EXPECT_EQ(Exec(logon, "DELETE FROM CVN_TRACE_SESSION"), CVN_PRIVILEGES);
}

// A bind of a statement: a number or a text.
using Value = std::variant<long long, std::string>;

// Runs `sql` with `binds` (:1, :2, ...); rows as "a|b;c|d", or for a
// statement without rows "changed N"; "ERROR code" on failure.
std::string Typed(CVN_Logon& logon, const std::string& sql, const std::vector<Value>& binds = {})
{
    CVN_Cursor c;
    int code = c.Open(logon);
    if (code == CVN_OK)
        code = c.Parse(sql);
    for (std::size_t k = 0; code == CVN_OK && k < binds.size(); ++k) {
        if (const long long* n = std::get_if<long long>(&binds[k]))
            code = c.Bind(static_cast<int>(k + 1), n, 8, CVN_EXT_INTEGER);
        else
            code = c.Bind(static_cast<int>(k + 1), std::get<std::string>(binds[k]).c_str(), -1, CVN_EXT_STRING);
    }
    if (code == CVN_OK)
        code = c.Execute();
    if (code == CVN_OK && c.ColumnCount() == 0)
        return "changed " + std::to_string(c.RowsProcessed());
    std::string out;
    while (code == CVN_OK && (code = c.Fetch()) == CVN_OK) {
        if (!out.empty())
            out += ";";
        for (int col = 1; col <= c.ColumnCount(); ++col) {
            std::string_view v;
            c.ColumnText(col, &v);
            out += (col > 1 ? "|" : "") + std::string(v);
        }
    }
    return code == CVN_OK || code == CVN_NO_DATA ? out : "ERROR " + std::to_string(code);
}

// The trace import's statements, as it sends them, on the trace of a
// traced session: the facility and dictionary checks, the added columns and
// indexes, the session list, the marks by row id, the statistics rows, the
// transactions, their executions (by the formatted texts and by dates), the
// parse and the text of an execution.
TEST_F(TraceTest, TheTraceImportsStatementsRunThroughTheLayer)
{
    {
        CVN_Logon work;
        LogOn(work);
        ASSERT_EQ(Exec(work, "UPDATE OE.PROMOTIONS SET DISCOUNT = DISCOUNT"), CVN_OK);
        EXPECT_EQ(Rows(work, "SELECT COUNT(*) FROM OE.REGIONS"), "4");
        ASSERT_EQ(work.Commit(), CVN_OK);
        EXPECT_EQ(Rows(work, "SELECT COUNT(*) FROM OE.COUNTRIES"), "10");
        EXPECT_EQ(Rows(work, "SELECT COUNT(*) FROM OE.REGIONS"), "4");  // parsed again: prepared already
    }
    EXPECT_EQ(Raw(trace_,
                  "SELECT x.MISSED_END FROM " + kExecutions + " x, " + kTexts +
                      " s WHERE s.SQL_TEXT_HASH = x.SQL_TEXT_HASH_END AND s.SQL_TEXT = 'SELECT COUNT(*) FROM "
                      "OE.REGIONS' ORDER BY x.TIMESTAMP_START, x.TIMESTAMP_NANO_START"),
              "1;0");
    CVN_Logon logon;
    LogOn(logon, "demo_trace");
    // Tables of one name held by two other owners: not the log-on's own.
    ASSERT_EQ(Exec(logon, "CREATE TABLE OE.T_TWICE (A NUMBER)"), CVN_OK);
    ASSERT_EQ(Exec(logon, "CREATE TABLE HR.T_TWICE (A NUMBER)"), CVN_OK);
    const Value session = std::stoll(Typed(logon, "SELECT MAX(SESSION_INDEX) FROM " + kSessions));
    const Value serial = std::stoll(
        Typed(logon, "SELECT MAX(SESSION_SERIAL) FROM " + kSessions + " WHERE SESSION_INDEX = :1", {session}));
    const Value version = std::string("7.3.2");
    const std::string mask = "'MM/DD/YYYY HH24:MI:SS'";
    const struct {
        std::string sql;
        std::vector<Value> binds;
        std::string expected;  // rows, "changed N", or "*" for at least one row
    } steps[] = {
        {"SELECT VENDOR,FACILITY_VERSION FROM FACILITY WHERE FACILITY_NUMBER=:1", {5LL}, "CORVAN|7.3.2"},
        {"SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME= :1", {kTransactions}, "1"},
        {"SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME= :1", {std::string("T_TWICE")}, "0"},
        {"SELECT CLASS_NAME FROM FACILITY WHERE FACILITY_NUMBER = :1 ", {5LL}, "CorvanServer"},
        {"SELECT count(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :1 AND COLUMN_NAME = :2",
         {kExecutions, std::string("PROCESSED")},
         "0"},
        {"ALTER TABLE " + kExecutions + " ADD PROCESSED INTEGER DEFAULT 0", {}, "changed 0"},
        {"ALTER TABLE " + kTransactions + " ADD TRANS_PROCESSED INTEGER DEFAULT 0", {}, "changed 0"},
        {"SELECT count(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :1 AND COLUMN_NAME = :2",
         {kExecutions, std::string("PROCESSED")},
         "1"},
        {"SELECT COUNT(*) FROM " + kExecutions + " WHERE PROCESSED = 0", {}, "4"},
        {"SELECT COUNT(*) FROM USER_IND_COLUMNS  WHERE INDEX_NAME= :1", {std::string("VELTRA_SQL_IDX_01")}, "0"},
        {"CREATE INDEX  VELTRA_SQL_IDX_01 ON  " + kTexts + "  (SESSION_INDEX,SESSION_SERIAL,EPID,TIMESTAMP DESC)",
         {},
         "changed 0"},
        {"CREATE INDEX  VELTRA_TXN_IDX_01 ON  " + kTransactions +
             "  (SESSION_INDEX_START,SESSION_SERIAL_START,TRANS_PROCESSED,TIMESTAMP_START,TIMESTAMP_END)",
         {},
         "changed 0"},
        {"SELECT COUNT(*) FROM USER_IND_COLUMNS  WHERE INDEX_NAME= :1", {std::string("VELTRA_SQL_IDX_01")}, "4"},
        {"SELECT DESCEND FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'VELTRA_SQL_IDX_01' AND COLUMN_POSITION = 4",
         {},
         "DESC"},
        {"SELECT DISTINCT COLLECTION_ID FROM FACILITY_REGISTRATION WHERE  FACILITY_VERSION = :1 ORDER BY 1",
         {version},
         "1"},
        {"SELECT DISTINCT EPID,SESSION_INDEX,SESSION_SERIAL FROM " + kSessions + " WHERE COLLECTION_NUMBER = :1",
         {collection_},
         std::to_string(getpid()) + "|" + std::to_string(std::get<long long>(session)) + "|" +
             std::to_string(std::get<long long>(serial))},
        {"UPDATE " + kTransactions +
             " T SET T.TRANS_PROCESSED = 0  WHERE T.TRANS_PROCESSED = 1  AND T.SESSION_SERIAL_START = :1  AND "
             "T.SESSION_INDEX_START  = :2 ",
         {serial, session},
         "changed 0"},
        {"SELECT COUNT(*) FROM " + kExecutions, {}, "4"},
        {"SELECT count(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME=:1 AND COLUMN_NAME = :2 ",
         {kTransactions, std::string("PHYSICAL_READS_END")},
         "1"},
        {"SELECT MIN(TO_CHAR(TIMESTAMP_START," + mask + ")), MAX(TO_CHAR(TIMESTAMP_END," + mask + ")), COUNT(*) FROM " +
             kExecutions + " WHERE SESSION_INDEX_START = :1 AND SESSION_SERIAL_START = :2",
         {session, serial},
         "*"},
    };
    for (const auto& s : steps) {
        const std::string got = Typed(logon, s.sql, s.binds);
        if (s.expected == "*")
            EXPECT_TRUE(!got.empty() && got.rfind("ERROR", 0) != 0) << s.sql << "\n got: " << got;
        else
            EXPECT_EQ(got, s.expected) << s.sql << "\n " << logon.ErrorText(logon.ReturnCode());
    }

    // The session's transaction, marked by its row id; its statistics row.
    const std::string txn = Typed(logon,
                                  "SELECT ROWID, TIMESTAMP_NANO_START, TIMESTAMP_NANO_END,  TO_CHAR(TIMESTAMP_START," +
                                      mask + "),  TO_CHAR(TIMESTAMP_END, " + mask + ") FROM " + kTransactions +
                                      " WHERE SESSION_INDEX_START = :1 AND  SESSION_SERIAL_START = :2  AND "
                                      "TRANS_PROCESSED = 0",
                                  {session, serial});
    ASSERT_EQ(std::count(txn.begin(), txn.end(), '|'), 4) << txn;  // one transaction
    const std::string rowid = txn.substr(0, txn.find('|'));
    const std::string start = txn.substr(txn.find('|', txn.find('|', rowid.size() + 1) + 1) + 1, 19);
    const std::string end = txn.substr(txn.rfind('|') + 1);
    EXPECT_EQ(Typed(logon, "UPDATE " + kTransactions + " T SET T.TRANS_PROCESSED = 1 WHERE T.ROWID =:1", {rowid}),
              "changed 1");
    const std::string stats = Typed(
        logon,
        "SELECT TO_CHAR(TIMESTAMP_START," + mask + "), TO_CHAR(TIMESTAMP_END," + mask +
            "),  TIMESTAMP_NANO_START, TIMESTAMP_NANO_END,  (UGA_MEMORY_END - UGA_MEMORY_START),  (PGA_MEMORY_END - "
            "PGA_MEMORY_START),  (DB_BLOCK_CHANGE_END - DB_BLOCK_CHANGE_START),  (DB_BLOCK_GETS_END - "
            "DB_BLOCK_GETS_START),  (CONSISTENT_GETS_END -  CONSISTENT_GETS_START),  (PHYSICAL_READS_END - "
            "PHYSICAL_READS_START),  (REDO_ENTRIES_END - REDO_ENTRIES_START),  (T_SCAN_ROWS_GOT_END - "
            "T_SCAN_ROWS_GOT_START),  (SORT_MEMORY_END - SORT_MEMORY_START),  (SORT_DISK_END - SORT_DISK_START),  "
            "(SORT_ROWS_END - SORT_ROWS_START),  SESSION_INDEX_START, SESSION_SERIAL_START FROM " +
            kTransactions + " WHERE ROWID = :1 ",
        {rowid});
    std::vector<std::string> columns;
    for (std::size_t b = 0, e; b <= stats.size(); b = e + 1) {
        e = std::min(stats.find('|', b), stats.size());
        columns.push_back(stats.substr(b, e - b));
    }
    ASSERT_EQ(columns.size(), 17u) << stats;
    EXPECT_EQ(columns[0], start);
    EXPECT_EQ(columns[1], end);
    EXPECT_EQ(columns[6], "2") << stats;  // the two rows the update changed
    EXPECT_EQ(columns[10], "2") << stats;
    EXPECT_EQ(columns[13], "0") << stats;  // no sort on disk
    EXPECT_EQ(columns[15] + "|" + columns[16],
              std::to_string(std::get<long long>(session)) + "|" + std::to_string(std::get<long long>(serial)));
    EXPECT_EQ(Typed(logon, "SELECT COUNT(*) FROM " + kTransactions + " WHERE TRANS_PROCESSED = 1"), "1");

    // The transaction's executions, by the formatted texts pasted in and by
    // dates: the update and the count at least (the seconds decide).
    const std::string window =
        "SELECT ROWID, CURSOR_NUMBER_END, DEPTH_END, MISSED_END,  ROW_COUNT_END, TIMESTAMP_NANO_START, "
        "TIMESTAMP_NANO_END,  TO_CHAR(TIMESTAMP_START," +
        mask + "),  SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END FROM " + kExecutions +
        " WHERE SESSION_INDEX_START = :1 AND SESSION_SERIAL_START = :2 AND ";
    const std::string by_text =
        Typed(logon,
              window + "TO_CHAR(TIMESTAMP_START," + mask + ") >= '" + start + "' AND TO_CHAR(TIMESTAMP_END," + mask +
                  ") <= '" + end + "' AND PROCESSED = 0",
              {session, serial});
    const std::string by_date = Typed(logon,
                                      window + "TIMESTAMP_START >= TO_DATE(:3, " + mask +
                                          ") AND TIMESTAMP_END <= TO_DATE(:4, " + mask + ") AND PROCESSED = 0",
                                      {session, serial, start, end});
    EXPECT_EQ(by_text, by_date);
    EXPECT_GE(std::count(by_date.begin(), by_date.end(), ';'), 1) << by_date;
    const std::string update = "UPDATE OE.PROMOTIONS SET DISCOUNT = DISCOUNT";
    const std::string identity =
        Typed(logon, "SELECT SQL_TEXT_HASH, LIB_CACHE_ADDR FROM " + kTexts + " WHERE SQL_TEXT = :1", {update});
    const std::string hash = identity.substr(0, identity.find('|')), address = identity.substr(identity.find('|') + 1);
    const std::size_t at = by_date.find("|" + hash + "|" + address);
    ASSERT_NE(at, std::string::npos) << by_date;
    const std::size_t row = by_date.rfind(';', at);
    const std::string exec_rowid = by_date.substr(row == std::string::npos ? 0 : row + 1, 34);
    EXPECT_EQ(Typed(logon, "UPDATE " + kExecutions + " T SET T.PROCESSED = 1  WHERE  T.ROWID =:1", {exec_rowid}),
              "changed 1");
    EXPECT_EQ(Typed(logon,
                    "SELECT CORVAN_CMD_TYPE_END,OPTIMIZER_MODE_END,CURRENT_UID_END,SCHEMA_UID_END FROM  " + kParses +
                        " WHERE  SQL_TEXT_HASH_END= :1  AND LIB_CACHE_ADDR_END= :2  AND SESSION_INDEX_START = :3  AND "
                        "SESSION_SERIAL_START  = :4  AND CORVAN_CMD_TYPE_END IN (2,3,6,7)",
                    {std::stoll(hash), address, session, serial}),
              "6|CHOOSE|5|5");  // the update, parsed by SYSTEM (USER$ 5)
    EXPECT_EQ(Typed(logon,
                    "SELECT SQL_TEXT FROM " + kTexts +
                        " WHERE SQL_TEXT_HASH = :1 AND LIB_CACHE_ADDR = :2 AND   SESSION_INDEX = :3 AND "
                        "SESSION_SERIAL = :4",
                    {std::stoll(hash), address, session, serial}),
              update);
}

}  // namespace

namespace {

// The built instance as the build left it: its workload traced into its
// trace database, the collection stopped; the build's files untouched since
// (tests only copy them).
TEST(BuiltDemoInstance, HoldsATracedWorkloadAndNoActiveCollection)
{
    const std::string dir = ZE_DEMO_DIR;
    const auto stamp = std::filesystem::last_write_time(dir + "/../demo-instance.stamp");
    for (const char* file : {"demo.db", "demo-trace.db", "demo-older.db"}) {
        EXPECT_LE(std::filesystem::last_write_time(dir + "/" + file), stamp) << file;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(dir + "/" + file + suffix)) << file << suffix;
    }
    CvnTestEnv env;
    const std::string demo = env.CopyBuilt("demo.db", "demo");
    const std::string trace = env.CopyBuilt("demo-trace.db", "demo_trace");
    CVN_TraceState state;
    std::string error;
    ASSERT_EQ(CVN_TraceStatus(demo, &state, &error), CVN_OK) << error;
    EXPECT_TRUE(state.any);
    EXPECT_FALSE(state.active);
    EXPECT_TRUE(state.last_failure.empty()) << state.last_failure;
    // The trace database is recorded by its name beside the instance, so a
    // copy of the instance names the file beside the copy.
    EXPECT_EQ(Raw(demo, "SELECT TRACE_FILE FROM CVN_TRACE"), "demo-trace.db");
    EXPECT_EQ(state.trace_file, (std::filesystem::path(demo).parent_path() / "demo-trace.db").lexically_normal());
    // The workload's five log-ons, their transactions and executions; the
    // area holds its sixteen statements.
    EXPECT_EQ(Raw(trace, "SELECT COUNT(*) FROM " + kSessions), "5");
    EXPECT_GT(Number(trace, "SELECT COUNT(*) FROM " + kTransactions), 200);
    EXPECT_EQ(Number(trace, "SELECT COUNT(*) FROM " + kExecutions),
              Number(demo, "SELECT SUM(EXECUTIONS) FROM CVN_SQL_CHILD"));
    EXPECT_EQ(Raw(demo, "SELECT COUNT(*) FROM CVN_SQLAREA"), "16");
    std::vector<CVN_SqlAreaRow> rows;
    ASSERT_EQ(CVN_ListSqlArea(env.dir + "/demo_older.db", &rows, &error), CVN_NOT_AVAILABLE);
}

}  // namespace
