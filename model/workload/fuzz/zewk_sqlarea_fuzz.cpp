// Fuzz target of the shared SQL area import: every input is a plan of the
// rows of a target's shared SQL area (zewk_fuzz_plan.h), planted into a
// small instance of the target server (its area tables CVN_SQLAREA and
// CVN_SQL_CHILD with the views V$SQL, V$SQLAREA and V$SQLTEXT over them, in
// one of four variants), which the import reads into the session "S1" of
// the import fuzz targets' repository (with a schema FZ of its own) and
// into a KWF file. The import must end or fail with a numbered error, never
// crash, hang or leak; one that fails changes nothing stored. Each text it
// takes is one request per parsing schema whose frequency is the
// executions the area holds for it (summed by the target, within its
// 64-bit bound): 1 for a text that was never run or has no child on V$SQL,
// 0 for a text V$SQLAREA shows never run, at most 2,000,000,000. The file
// reads back into one application and holds every request taken but for
// those it leaves out by name. Built with clang's libFuzzer when clang is
// installed (model/CMakeLists.txt).
//
// The plan's lines:
//   V variant        text (the current release: V$SQLTEXT summed over
//                    V$SQL per parsing schema), noschema (V$SQL without
//                    the parsing schema), joined (release 7.1: V$SQLAREA
//                    joined with V$SQLTEXT), alone (no V$SQL: V$SQLAREA)
//   A hash address command text            a text of the area
//   C hash address child schema mode executions [parse_calls loads
//     rows_processed buffer_gets disk_reads sorts sharable_mem]   a child
//   O statement_size_limit value
//   M bits           0x8000: statements that do not fit are dropped
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zels_lschema.h"
#include "zeob_instance.h"
#include "zewk_fuzz_plan.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"
#include "zewk_tree_text.h"

namespace {

using zewk_fuzz::Line;
using zewk_fuzz::Value;

// Two schemas, so that a text two schemas parse reads as each one's.
const char* const kSchemas[][2] = {
    {"FZ",
     "CREATE TABLE FZ.ORDERS (ORDER_ID NUMBER(12), CUSTOMER_ID NUMBER(6), NOTE VARCHAR2(200));\n"
     "CREATE TABLE FZ.ITEMS (ORDER_ID NUMBER(12), QTY NUMBER, PRICE NUMBER(8,2));\n"
     "CREATE INDEX FZ.ITEMS_ORDER ON FZ.ITEMS (ORDER_ID);\n"},
    {"OE", "CREATE TABLE OE.ORDERS (ORDER_ID NUMBER(12), STATUS NUMBER(2));\n"}};

// The instance's identity and version, and its shared SQL area as the
// server's views show it.
const char kInstance[] = R"(
CREATE TABLE SYS.CVN_N (N NUMBER PRIMARY KEY);
INSERT INTO SYS.CVN_N WITH RECURSIVE C (I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM C WHERE I < 2000) SELECT I FROM C;
CREATE TABLE SYS.V$DATABASE (NAME VARCHAR2(9), CREATED VARCHAR2(20), LOG_MODE VARCHAR2(12), CHECKPOINT_CHANGE# NUMBER);
INSERT INTO SYS.V$DATABASE VALUES ('FZ', '03/02/97 09:12:38', 'NOARCHIVELOG', 1);
CREATE TABLE SYS.V$INSTANCE (KEY VARCHAR2(64), VALUE NUMBER);
INSERT INTO SYS.V$INSTANCE VALUES ('STARTUP TIME - JULIAN', 2461020);
INSERT INTO SYS.V$INSTANCE VALUES ('STARTUP TIME - SECONDS', 29112);
CREATE TABLE SYS.V$VERSION (BANNER VARCHAR2(64));
CREATE TABLE SYS.CVN_SQLAREA (HASH_VALUE NUMBER NOT NULL, ADDRESS VARCHAR2(8) NOT NULL, COMMAND_TYPE NUMBER NOT NULL,
  SQL_TEXT LONG NOT NULL, FIRST_LOAD_TIME DATE NOT NULL,
  CONSTRAINT CVN_SQLAREA_PK PRIMARY KEY (HASH_VALUE, ADDRESS));
CREATE TABLE SYS.CVN_SQL_CHILD (HASH_VALUE NUMBER NOT NULL, ADDRESS VARCHAR2(8) NOT NULL, CHILD_NUMBER NUMBER NOT NULL,
  PARSING_SCHEMA VARCHAR2(30) NOT NULL, OPTIMIZER_MODE VARCHAR2(10) NOT NULL, PARSE_CALLS NUMBER NOT NULL,
  LOADS NUMBER NOT NULL, EXECUTIONS NUMBER NOT NULL, ROWS_PROCESSED NUMBER NOT NULL, BUFFER_GETS NUMBER NOT NULL,
  DISK_READS NUMBER NOT NULL, SORTS NUMBER NOT NULL, SHARABLE_MEM NUMBER NOT NULL,
  CONSTRAINT CVN_SQL_CHILD_PK PRIMARY KEY (HASH_VALUE, ADDRESS, PARSING_SCHEMA, OPTIMIZER_MODE));
DELETE FROM CVN_CONSTRAINT WHERE TABLE_NAME IN ('CVN_SQLAREA', 'CVN_SQL_CHILD');
DELETE FROM CVN_OBJECT WHERE TYPE = 'TABLE' AND NAME IN ('CVN_SQLAREA', 'CVN_SQL_CHILD');
CREATE VIEW SYS.V$SQLAREA AS
  SELECT substr(a.SQL_TEXT, 1, 1000) AS SQL_TEXT, SUM(c.SHARABLE_MEM) AS SHARABLE_MEM, SUM(c.SORTS) AS SORTS,
    COUNT(*) AS VERSION_COUNT, SUM(c.EXECUTIONS) AS EXECUTIONS, SUM(c.LOADS) AS LOADS,
    SUM(c.PARSE_CALLS) AS PARSE_CALLS, SUM(c.DISK_READS) AS DISK_READS, SUM(c.BUFFER_GETS) AS BUFFER_GETS,
    SUM(c.ROWS_PROCESSED) AS ROWS_PROCESSED, a.COMMAND_TYPE, a.ADDRESS, a.HASH_VALUE, a.FIRST_LOAD_TIME
  FROM SYS.CVN_SQLAREA a, SYS.CVN_SQL_CHILD c WHERE c.HASH_VALUE = a.HASH_VALUE AND c.ADDRESS = a.ADDRESS
  GROUP BY a.HASH_VALUE, a.ADDRESS;
CREATE VIEW SYS.V$SQLTEXT AS
  SELECT a.ADDRESS, a.HASH_VALUE, a.COMMAND_TYPE, n.N - 1 AS PIECE, cvn_text_piece(a.SQL_TEXT, n.N - 1) AS SQL_TEXT
  FROM SYS.CVN_SQLAREA a, SYS.CVN_N n WHERE n.N <= cvn_text_pieces(a.SQL_TEXT);
)";

const char kCurrent[] = "INSERT INTO SYS.V$VERSION VALUES ('Corvan7 Server Release 7.3.2.1.0 - Production');\n";
const char kOlder[] = "INSERT INTO SYS.V$VERSION VALUES ('Corvan7 Server Release 7.1.6.2.0 - Production');\n";
const char kSql[] = R"(
CREATE VIEW SYS.V$SQL AS
  SELECT substr(a.SQL_TEXT, 1, 1000) AS SQL_TEXT, c.SHARABLE_MEM, c.SORTS, c.EXECUTIONS, c.LOADS, c.PARSE_CALLS,
    c.DISK_READS, c.BUFFER_GETS, c.ROWS_PROCESSED, a.COMMAND_TYPE, a.ADDRESS, a.HASH_VALUE, c.CHILD_NUMBER,
    c.OPTIMIZER_MODE, c.PARSING_SCHEMA AS PARSING_SCHEMA_NAME
  FROM SYS.CVN_SQLAREA a, SYS.CVN_SQL_CHILD c WHERE c.HASH_VALUE = a.HASH_VALUE AND c.ADDRESS = a.ADDRESS;
)";
const char kSqlWithoutSchema[] = R"(
CREATE VIEW SYS.V$SQL AS
  SELECT substr(a.SQL_TEXT, 1, 1000) AS SQL_TEXT, c.SHARABLE_MEM, c.SORTS, c.EXECUTIONS, c.LOADS, c.PARSE_CALLS,
    c.DISK_READS, c.BUFFER_GETS, c.ROWS_PROCESSED, a.COMMAND_TYPE, a.ADDRESS, a.HASH_VALUE, c.CHILD_NUMBER,
    c.OPTIMIZER_MODE
  FROM SYS.CVN_SQLAREA a, SYS.CVN_SQL_CHILD c WHERE c.HASH_VALUE = a.HASH_VALUE AND c.ADDRESS = a.ADDRESS;
)";

// Where the import reads the statements of a variant from.
enum class Variant { kText, kNoSchema, kJoined, kAlone };

struct Target {
    const char* name;
    Variant variant;
    std::string script;
    std::string pristine;
};

std::vector<Target> g_targets;
std::string g_target;  // the instance's database, a copy of a variant
constexpr long kLargest = 2000000000;  // the largest frequency of a request
constexpr unsigned long kPlanBits = ZEWK_MOD_STRICT;

// The variant a plan names (its first V line), the text variant else.
const Target& Chosen(const std::vector<Line>& plan)
{
    for (const Line& line : plan)
        if (line.kind == "V")
            for (const Target& t : g_targets)
                if (zewk_fuzz::Field(line, 0) == t.name)
                    return t;
    return g_targets.front();
}

// The area of the plan planted into the variant; the settings applied;
// returns the workload bits.
unsigned long Plant(const std::vector<Line>& plan, const Target& target)
{
    unsetenv("statement_size_limit");
    zewk_fuzz::Put_back(target.pristine, g_target);
    zewk_fuzz::Engine engine(g_target);
    unsigned long bits = 0;
    long children = 0;
    for (const Line& line : plan) {
        const std::string& k = line.kind;
        if (k == "A") {
            engine.Insert(
                "INSERT INTO CVN_SQLAREA (HASH_VALUE, ADDRESS, COMMAND_TYPE, SQL_TEXT, FIRST_LOAD_TIME) VALUES "
                "(?, ?, ?, ?, '2026-01-01 00:00:00')",
                {zewk_fuzz::Read_value(zewk_fuzz::Field(line, 0)), zewk_fuzz::Read_value(zewk_fuzz::Field(line, 1)),
                 zewk_fuzz::Read_value(zewk_fuzz::Field(line, 2)),
                 zewk_fuzz::Text_value(zewk_fuzz::Text_from(line, 3))});
        } else if (k == "C") {
            std::vector<Value> values;
            const char* const defaults[] = {"0", "0", "0", "SYSTEM", "CHOOSE", "1", "1", "1", "0", "0", "0", "0", "0"};
            for (std::size_t i = 0; i < 13; ++i) {
                // Fields: hash, address, child, schema, mode, executions,
                // then the other counts.
                const std::size_t field = i < 5 ? i : i == 7 ? 5 : i < 7 ? i + 1 : i;
                const std::string text = zewk_fuzz::Field(line, field, defaults[i]);
                values.push_back(i == 3 || i == 4 ? zewk_fuzz::Text_value(text) : zewk_fuzz::Read_value(text));
            }
            if (zewk_fuzz::Field(line, 2) == "-")
                values[2] = zewk_fuzz::Read_value(std::to_string(children));
            ++children;
            engine.Insert(
                "INSERT INTO CVN_SQL_CHILD (HASH_VALUE, ADDRESS, CHILD_NUMBER, PARSING_SCHEMA, OPTIMIZER_MODE, "
                "PARSE_CALLS, LOADS, EXECUTIONS, ROWS_PROCESSED, BUFFER_GETS, DISK_READS, SORTS, "
                "SHARABLE_MEM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                values);
        } else if (k == "O" && zewk_fuzz::Field(line, 0) == "statement_size_limit") {
            setenv("statement_size_limit", zewk_fuzz::Field(line, 1).c_str(), 1);
        } else if (k == "M") {
            bits |= std::strtoul(zewk_fuzz::Field(line, 0, "0").c_str(), nullptr, 0) & kPlanBits;
        }
    }
    return bits;
}

// ---- What the import must take: read from the planted area by the
// engine (its comparisons and sums are the target's), judged here.

// A text of the area the import reads (by hash and address): its address,
// whether it is taken, and its executions per parsing schema ("" for all).
struct Expected {
    std::string address;
    bool taken = true;
    // A text of V$SQLAREA that is not UTF-8 whose length the server and
    // the tool count apart: whether it was cut is not known here.
    bool unsure = false;
    std::map<std::string, long> frequencies;
};

// Rows of a query on the planted area (each value as text, with its
// engine type); false when the engine refuses it (a sum beyond 64 bits).
bool Rows(const std::string& sql, std::vector<std::vector<std::string>>* rows, std::vector<std::vector<int>>* types)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(g_target.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        zess_fuzz::Fail("cannot read the area");
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        zess_fuzz::Fail(sql + ": " + sqlite3_errmsg(db));
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string> row;
        std::vector<int> type;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            type.push_back(sqlite3_column_type(statement, i));
            const unsigned char* text = sqlite3_column_text(statement, i);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
        }
        rows->push_back(row);
        types->push_back(type);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return step == SQLITE_DONE;
}

// The frequency of summed executions: a real sum is cut to a whole count,
// one beyond the largest kept at it; none or at most 0 gives never_run.
long Frequency(const std::string& sum, int type, long never_run)
{
    if (type == SQLITE_INTEGER) {
        const long long n = std::strtoll(sum.c_str(), nullptr, 10);
        return n <= 0 ? never_run : n > kLargest ? kLargest : static_cast<long>(n);
    }
    const double d = type == SQLITE_NULL ? 0 : std::strtod(sum.c_str(), nullptr);
    if (!(d > 0))
        return never_run;
    return d > static_cast<double>(kLargest) ? kLargest : static_cast<long>(d);
}

bool Utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1
            : (c & 0xE0) == 0xC0       ? 2
            : (c & 0xF0) == 0xE0       ? 3
            : (c & 0xF8) == 0xF0       ? 4
                                       : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

long Characters(const std::string& text)
{
    long n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The texts the import reads; false when the area's sums pass 64 bits (the
// target refuses to sum them: nothing to compare).
bool Expectations(Variant variant, std::map<std::string, Expected>* expected)
{
    long limit = std::getenv("statement_size_limit") ? std::atol(std::getenv("statement_size_limit")) : 0;
    if (limit < 1)
        limit = 16 * 1024 * 1024;
    // V$SQLTEXT lists every text, V$SQLAREA those with a child.
    const bool area = variant == Variant::kJoined || variant == Variant::kAlone;
    const std::string read = " a.COMMAND_TYPE IN (2,3,6,7) AND length(a.SQL_TEXT) > 0";
    const std::string with_child = area ? " AND EXISTS (SELECT 1 FROM CVN_SQL_CHILD c WHERE c.HASH_VALUE = "
                                          "a.HASH_VALUE AND c.ADDRESS = a.ADDRESS)"
                                        : "";
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<int>> types;
    if (!Rows("SELECT a.HASH_VALUE, a.ADDRESS, a.SQL_TEXT FROM CVN_SQLAREA a WHERE" + read + with_child, &texts,
              &types))
        return false;
    for (const auto& t : texts) {
        Expected& e = (*expected)[t[0] + "|" + t[1]];
        e.address = t[1];
        const std::string& text = t[2];
        const bool own = text.rfind("SELECT /*ZE*/", 0) == 0;
        const bool large = static_cast<long>(text.size()) > limit;
        const bool cut = variant == Variant::kAlone && Characters(text) >= 1000;
        const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
        e.taken = !own && !large && !cut && !blank;
        e.unsure = variant == Variant::kAlone && text.size() >= 1000 && !Utf8(text);
    }
    // The sums: per text and parsing schema, or per text.
    std::vector<std::vector<std::string>> sums;
    std::vector<std::vector<int>> sum_types;
    const std::string by = variant == Variant::kText ? "c.PARSING_SCHEMA" : "''";
    if (!Rows("SELECT a.HASH_VALUE, a.ADDRESS, " + by +
                  ", SUM(c.EXECUTIONS) FROM CVN_SQLAREA a, CVN_SQL_CHILD c "
                  "WHERE c.HASH_VALUE = a.HASH_VALUE AND c.ADDRESS = a.ADDRESS AND" +
                  read + " GROUP BY a.HASH_VALUE, a.ADDRESS, " + by,
              &sums, &sum_types))
        return false;
    for (std::size_t i = 0; i < sums.size(); ++i)
        (*expected)[sums[i][0] + "|" + sums[i][1]].frequencies[sums[i][2]] =
            Frequency(sums[i][3], sum_types[i][3], area ? 0 : 1);
    // A text without a child on V$SQL: run once.
    for (auto& [key, e] : *expected)
        if (e.frequencies.empty())
            e.frequencies[""] = 1;
    return true;
}

// The requests of the session, per address: their frequencies.
std::map<std::string, std::vector<long>> Requests()
{
    std::map<std::string, std::vector<long>> out;
    for (const long a : zewk_child_ids(zess_fuzz::g_session, ZE_K_OBJ_APPLICATION))
        for (const long p : zewk_child_ids(a, ZE_K_OBJ_PROGRAM))
            for (const long t : zewk_child_ids(p, ZE_K_OBJ_TRANSACTION))
                for (const long r : zewk_child_ids(t, ZE_K_OBJ_REQUEST)) {
                    ZEWK_Request req;
                    req.Id(r);
                    req.Mod(ZEOB_K_MOD_DEPENDENTS);
                    req.Select(0);
                    if (req.View_req_flag() == 0)
                        out[std::string(req.Stat_req_lib_cache_addr().View())].push_back(req.Frequency());
                }
    for (auto& [address, frequencies] : out)
        std::sort(frequencies.begin(), frequencies.end());
    return out;
}

std::string Shown(const std::map<std::string, std::vector<long>>& requests)
{
    std::string out;
    for (const auto& [address, frequencies] : requests) {
        out += address + ":";
        for (const long f : frequencies)
            out += " " + std::to_string(f);
        out += "\n";
    }
    return out;
}

zewk_fuzz::Ended Import(unsigned long mod, const std::string& file)
{
    return zewk_fuzz::Status([&] {
        ZEWK_Workload workload;
        workload.Id(zess_fuzz::g_session);
        workload.Parent(zess_fuzz::g_session);
        workload.Mod(mod | ZEWK_MOD_APPEND);
        workload.Import_type(ZEWK_IMPORT_CACHE);
        ZEST_String connect("");
        workload.Import(ZEST_String(file.c_str()), connect);
    });
}

void Verbose(const char* what, const zewk_fuzz::Ended& ended)
{
    if (!std::getenv("ZESS_FUZZ_VERBOSE"))
        return;
    std::string ids;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        ids += "\n  " + std::to_string(ZEMM_Message::Pending(i)->Id()) + " " +
            std::string(ZEMM_Message::Pending(i)->Message().View());
    std::fprintf(stderr, "%s: %ld%s%s\n", what, ended.status, ended.warning ? " (warning)" : "", ids.c_str());
}

long Count(const std::vector<long>& ids, long id)
{
    return static_cast<long>(std::count(ids.begin(), ids.end(), id));
}

void Run(const std::vector<Line>& plan)
{
    const Target& target = Chosen(plan);
    const unsigned long bits = Plant(plan, target);
    std::map<std::string, Expected> expected;
    const bool comparable = Expectations(target.variant, &expected);
    const std::string before = zess_fuzz::Fingerprint();
    const std::string kwf = zess_fuzz::g_dir + "/area.kwf";
    const zewk_fuzz::Ended ended = Import(bits, kwf);
    Verbose("the area", ended);
    const std::vector<long> pending = zewk_fuzz::Pending_ids();
    if (ended.Failed()) {
        // What an instance's steps committed stays, its application marked
        // as importing still (as after a cancel); nothing else.
        for (const long a : zewk_child_ids(zess_fuzz::g_session, ZE_K_OBJ_APPLICATION)) {
            ZEWK_Application application;
            application.Id(a);
            application.SelectById();
            if (application.Status_is_set(0x100) == 0)
                zess_fuzz::Fail("a failed shared SQL area import leaves an application as if complete");
        }
        zess_fuzz::ClearMessages();
        zess_fuzz::Restore();
        return;
    }
    zess_fuzz::ClearMessages();
    const auto& counts = ZEWK_Workload::Cache_counts();
    if (counts.size() != 1)
        zess_fuzz::Fail("the area of one instance gives " + std::to_string(counts.size()) + " counts");
    const ZEWK_Workload::Cache_count count = counts[0];
    const std::map<std::string, std::vector<long>> requests = Requests();
    long stored = 0;
    for (const auto& [address, frequencies] : requests)
        stored += static_cast<long>(frequencies.size());
    if (stored != count.Kept())
        zess_fuzz::Fail("the import counts " + std::to_string(count.Kept()) + " requests kept and stores " +
                        std::to_string(stored) + ":\n" + Shown(requests));
    if (comparable) {
        // Every text taken is a request per parsing schema, with its
        // executions; a request whose insert failed or that was dropped is
        // missing, never another.
        const bool whole = count.failed == 0 && count.dropped == 0 && count.dictionary == 0;
        std::set<std::string> unsure;
        for (const auto& [key, e] : expected)
            if (e.unsure)
                unsure.insert(e.address);
        std::map<std::string, std::vector<long>> wanted;
        for (const auto& [key, e] : expected) {
            if (!e.taken || unsure.count(e.address) != 0)
                continue;
            for (const auto& [schema, frequency] : e.frequencies)
                wanted[e.address].push_back(frequency);
            std::sort(wanted[e.address].begin(), wanted[e.address].end());
        }
        std::size_t compared = 0;
        for (const auto& [address, frequencies] : requests) {
            if (unsure.count(address) != 0)
                continue;
            ++compared;
            const auto w = wanted.find(address);
            const bool fits = w != wanted.end() &&
                (whole ? w->second == frequencies
                       : std::includes(w->second.begin(), w->second.end(), frequencies.begin(), frequencies.end()));
            if (!fits)
                zess_fuzz::Fail("the requests of the area differ from its executions:\n--- planted\n" + Shown(wanted) +
                                "--- stored\n" + Shown(requests));
        }
        if (whole && compared != wanted.size())
            zess_fuzz::Fail("texts of the area are missing:\n--- planted\n" + Shown(wanted) + "--- stored\n" +
                            Shown(requests));
    }
    // The file reads back: every request taken but for those it leaves out.
    zess_fuzz::Restore();
    const zewk_fuzz::Ended read = zewk_fuzz::Import_kwf(kwf);
    Verbose("the file read back", read);
    // A request the reader refuses (an address of the target's that no
    // field holds, say) is left out by name and the rest read.
    const long refused = Count(zewk_fuzz::Pending_ids(), ZEWK_MSG_STATEMENT_REFUSED);
    zess_fuzz::ClearMessages();
    // A statement that does not fit is kept invalid (a warning), and
    // nothing in a text becomes a statement of the file: one application.
    std::vector<std::string> applications;
    for (const long a : zewk_child_ids(zess_fuzz::g_session, ZE_K_OBJ_APPLICATION)) {
        ZEWK_Application application;
        application.Id(a);
        application.SelectById();
        applications.emplace_back(application.Name().View());
    }
    if (read.Failed() || applications != std::vector<std::string>{"target"})
        zess_fuzz::Fail("the area's KWF file does not read back: " + std::to_string(read.status) + ", " +
                        std::to_string(applications.size()) + " applications\n" + zess_fuzz::ReadFile(kwf));
    long back = 0;
    for (const auto& [address, frequencies] : Requests())
        back += static_cast<long>(frequencies.size());
    const long left_out = Count(pending, ZEWK_MSG_TEXT_LEFT_OUT);
    const long written = count.Kept() + count.failed + count.dropped + count.dictionary;
    if (back + left_out + refused != written)
        zess_fuzz::Fail("the area's KWF file holds " + std::to_string(back) + " requests, " + std::to_string(left_out) +
                        " left out, of " + std::to_string(written) + " written\n" + zess_fuzz::ReadFile(kwf));
    zess_fuzz::Restore();
}

void Make_targets()
{
    g_target = zess_fuzz::g_dir + "/target.db";
    const std::string with_sql = std::string(kInstance) + kCurrent + kSql;
    g_targets = {{"text", Variant::kText, with_sql, ""},
                 {"noschema", Variant::kNoSchema, std::string(kInstance) + kCurrent + kSqlWithoutSchema, ""},
                 {"joined", Variant::kJoined, std::string(kInstance) + kOlder + kSql, ""},
                 {"alone", Variant::kAlone, std::string(kInstance) + kCurrent, ""}};
    std::string error;
    for (Target& t : g_targets) {
        t.pristine = zess_fuzz::g_dir + "/target-" + t.name + ".db";
        if (CVN_CreateDatabase(t.pristine, t.script, "SYSTEM", &error) != CVN_OK)
            zess_fuzz::Fail(std::string("no target ") + t.name + ": " + error);
        CVN_SetCheapPasswordHashing(true);
        if (CVN_AddUser(t.pristine, "SYSTEM", "manager", &error) != CVN_OK)
            zess_fuzz::Fail("no target user: " + error);
        CVN_SetCheapPasswordHashing(false);
    }
    zewk_fuzz::Put_back(g_targets.front().pristine, g_target);
    if (CVN_RegisterService(zess_fuzz::g_dir + "/services", "target", g_target, &error) != CVN_OK)
        zess_fuzz::Fail("no target service: " + error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zess_fuzz::Start("zewk_sqlarea_fuzz");
    unsetenv("work_in_progress_interval");
    unsetenv("statement_size_limit");
    Make_targets();
    const zewk_fuzz::Ended ended = zewk_fuzz::Status([&] {
        for (const auto& [owner, script] : kSchemas) {
            const std::string file = zess_fuzz::g_dir + "/" + owner + ".sql";
            zess_fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(script), std::strlen(script));
            ZELS_Lschema schema;
            schema.Name(ZEST_String(owner));
            schema.Database(zess_fuzz::g_database);
            schema.Flags(ZELS_K_KINDS);
            schema.Import(ZEST_String(file.c_str()));
        }
        ZEDB_ReadWriteRepositoryTxn txn;
        zewk_fuzz::Name_templates();
        ZEOB_Instance instance;
        instance.Parent(zess_fuzz::g_database);
        instance.Name(ZEST_String("target"));
        instance.Username(ZEST_String("SYSTEM"));
        instance.Password(ZEST_String("manager"));
        instance.ServiceName(ZEST_String("target"));
        instance.Insert();
        txn.Commit();
    });
    if (ended.status != 0)
        zess_fuzz::Fail("the schema or the instance could not be made: " + std::to_string(ended.status));
    zess_fuzz::ClearMessages();
    zess_fuzz::Keep();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run(zewk_fuzz::Lines(std::string(reinterpret_cast<const char*>(data), size), 200));
    return 0;
}
