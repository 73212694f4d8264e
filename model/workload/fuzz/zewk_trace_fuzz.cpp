// Fuzz target of the trace import: every input is a plan of trace event
// rows (zewk_fuzz_plan.h) planted into a trace database of facility 5
// (tests/data/trace/acme.sql, its event tables emptied), which the import
// reads into the session "S1" of the import fuzz targets' repository (with
// a schema FZ of its own) twice: once into the repository, once into a KWF
// file. Each import must end or fail with a numbered error, never crash,
// hang or leak; one that fails changes nothing stored, and the file import
// stores nothing. The file reads back into the same tree the repository
// import stored (texts the file leaves out or closes, each named by a
// warning, aside). Built with clang's libFuzzer when clang is installed
// (model/CMakeLists.txt).
//
// The plan's lines (times: seconds of 12/16/2026 10:00 with a fraction, as
// "05.3", or a stored date with "_" for its blank, or any text; "-" null):
//   S index serial epid collection             a traced session
//   T index serial epid start end [statistics...]    a transaction
//   E index serial epid hash address start end [rows cursor depth missed
//     statistics...]                           an execution
// (statistics: UGA_MEMORY_START, UGA_MEMORY_END, PGA_MEMORY_START, ... as
// the event tables order them; the fine-clock times from the fractions)
//   P index serial epid hash address command [mode current_uid schema_uid]
//   X index serial epid hash address text      a statement's text
//   Q index serial epid hash address command text   P and X at once
//   O setting value                            a trace setting
//   M bits                                     workload bits of both imports
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "zels_lschema.h"
#include "zemm_message.h"
#include "zesm_sql.h"
#include "zesm_tree_dump.h"
#include "zewk_fuzz_plan.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"
#include "zewk_tree_text.h"

namespace {

using zewk_fuzz::Line;
using zewk_fuzz::Value;

const char kSchema[] = "CREATE TABLE FZ.ORDERS (ORDER_ID NUMBER(12), CUSTOMER_ID NUMBER(6), NOTE VARCHAR2(200));\n"
                       "CREATE TABLE FZ.ITEMS (ORDER_ID NUMBER(12), QTY NUMBER, PRICE NUMBER(8,2));\n"
                       "CREATE INDEX FZ.ITEMS_ORDER ON FZ.ITEMS (ORDER_ID);\n";

const char kDay[] = "2026-12-16 ";
const char kConnect[] = "TRACER/secret@trace";

// The statistics columns of the transaction and execution events, each a
// start and an end.
const char* const kStatistics[] = {"UGA_MEMORY",      "PGA_MEMORY",     "DB_BLOCK_CHANGE", "DB_BLOCK_GETS",
                                   "CONSISTENT_GETS", "PHYSICAL_READS", "REDO_ENTRIES",    "T_SCAN_ROWS_GOT",
                                   "SORT_MEMORY",     "SORT_DISK",      "SORT_ROWS"};

// The settings a plan may give: those that change how the trace is read,
// not what the file holds (trace_write_sql would write texts alone).
const char* const kSettings[] = {"trace_txn_cache_size",     "trace_list_cache_size",       "trace_image_cache_size",
                                 "trace_empty_transactions", "trace_empty_requests",        "trace_system_objects",
                                 "trace_log_empty_requests", "trace_log_empty_transactions"};

// The workload bits a plan may give: collapsing requests and transactions,
// statistics wanted, the extract statistics in the file.
constexpr unsigned long kPlanBits = 0x400000 | 0x800000 | 0x2000000 | 0x10000000;
constexpr unsigned long kRepositoryMode = 0x20000000;

std::string g_trace;  // the trace database
std::string g_trace_pristine;  // as made, its event tables empty

// A time field: seconds of the day (a fraction gives the nanoseconds), a
// stored date with "_" for its blank, null, or a text as it is.
Value Time(const std::string& field)
{
    Value v = zewk_fuzz::Read_value(field);
    if ((v.kind == Value::kInteger || v.kind == Value::kReal) && field.find_first_of("eE") == std::string::npos &&
        field[0] != '-' && std::strtod(field.c_str(), nullptr) < 86400) {
        const long s = std::strtol(field.c_str(), nullptr, 10);
        char text[32];
        std::snprintf(text, sizeof text, "%s%02ld:%02ld:%02ld", kDay, s / 3600, s / 60 % 60, s % 60);
        return zewk_fuzz::Text_value(text);
    }
    if (v.kind == Value::kNull)
        return v;
    std::string text = field;
    for (char& c : text)
        c = c == '_' ? ' ' : c;
    return zewk_fuzz::Text_value(text);
}

// The nanoseconds of a time field's fraction (0 without one).
Value Nano(const std::string& field)
{
    Value v;
    v.kind = Value::kInteger;
    const std::size_t dot = field.find('.');
    if (dot == std::string::npos || field.find_first_not_of("0123456789.") != std::string::npos)
        return v;
    std::string digits = field.substr(dot + 1, 9);
    digits.resize(9, '0');
    v.integer = std::strtol(digits.c_str(), nullptr, 10);
    return v;
}

// An insert of the columns named with the fields from first on (absent
// ones left out), after the values given.
bool Insert(zewk_fuzz::Engine& engine, const std::string& table, std::vector<std::string> columns,
            std::vector<Value> values, const std::vector<std::string>& more_columns, const Line& line,
            std::size_t first)
{
    for (std::size_t i = 0; i < more_columns.size() && first + i < line.fields.size(); ++i) {
        columns.push_back(more_columns[i]);
        values.push_back(zewk_fuzz::Read_value(line.fields[first + i]));
    }
    if (columns.empty())
        return false;
    std::string sql = "INSERT INTO " + table + " (";
    std::string marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i];
        marks += i ? ", ?" : "?";
    }
    return engine.Insert(sql + ") VALUES (" + marks + ")", values);
}

std::vector<std::string> Statistics()
{
    std::vector<std::string> columns;
    for (const char* s : kStatistics) {
        columns.push_back(std::string(s) + "_START");
        columns.push_back(std::string(s) + "_END");
    }
    return columns;
}

// The first fields of an event row: session index, serial and epid.
std::vector<Value> Session_values(const Line& line)
{
    return {zewk_fuzz::Read_value(zewk_fuzz::Field(line, 0)), zewk_fuzz::Read_value(zewk_fuzz::Field(line, 1)),
            zewk_fuzz::Read_value(zewk_fuzz::Field(line, 2))};
}

void Parse_row(zewk_fuzz::Engine& engine, const Line& line, bool short_form)
{
    std::vector<Value> values = Session_values(line);
    values.push_back(zewk_fuzz::Read_value(zewk_fuzz::Field(line, 3)));
    values.push_back(zewk_fuzz::Read_value(zewk_fuzz::Field(line, 4)));
    values.push_back(zewk_fuzz::Read_value(zewk_fuzz::Field(line, 5)));
    std::vector<std::string> columns = {"SESSION_INDEX_START", "SESSION_SERIAL_START", "EPID",
                                        "SQL_TEXT_HASH_END",   "LIB_CACHE_ADDR_END",   "CORVAN_CMD_TYPE_END"};
    if (short_form) {
        columns.insert(columns.end(), {"OPTIMIZER_MODE_END", "CURRENT_UID_END", "SCHEMA_UID_END"});
        values.push_back(zewk_fuzz::Text_value("CHOOSE"));
        values.push_back(zewk_fuzz::Read_value("5"));
        values.push_back(zewk_fuzz::Read_value("5"));
        Insert(engine, "V_ACME_F_5_E_8_7_3_2", columns, values, {}, line, 0);
        return;
    }
    Insert(engine, "V_ACME_F_5_E_8_7_3_2", columns, values, {"OPTIMIZER_MODE_END", "CURRENT_UID_END", "SCHEMA_UID_END"},
           line, 6);
}

void Text_row(zewk_fuzz::Engine& engine, const Line& line, std::size_t text_field)
{
    std::vector<Value> values = Session_values(line);
    values.push_back(zewk_fuzz::Read_value(zewk_fuzz::Field(line, 3)));
    values.push_back(zewk_fuzz::Read_value(zewk_fuzz::Field(line, 4)));
    values.push_back(zewk_fuzz::Text_value(zewk_fuzz::Text_from(line, text_field)));
    Insert(engine, "V_ACME_F_5_E_7_7_3_2",
           {"SESSION_INDEX", "SESSION_SERIAL", "EPID", "SQL_TEXT_HASH", "LIB_CACHE_ADDR", "SQL_TEXT"}, values, {}, line,
           0);
}

// The trace of the plan planted, the settings and bits it gives applied;
// returns the workload bits.
unsigned long Plant(const std::vector<Line>& plan)
{
    for (const char* s : kSettings)
        unsetenv(s);
    zewk_fuzz::Put_back(g_trace_pristine, g_trace);
    zewk_fuzz::Engine engine(g_trace);
    unsigned long bits = 0;
    for (const Line& line : plan) {
        const std::string& k = line.kind;
        if (k == "S") {
            Insert(engine, "V_ACME_F_5_E_1_7_3_2", {}, {},
                   {"SESSION_INDEX", "SESSION_SERIAL", "EPID", "COLLECTION_NUMBER", "USERNAME"}, line, 0);
        } else if (k == "T") {
            std::vector<Value> values = Session_values(line);
            values.push_back(Time(zewk_fuzz::Field(line, 3)));
            values.push_back(Time(zewk_fuzz::Field(line, 4)));
            values.push_back(Nano(zewk_fuzz::Field(line, 3)));
            values.push_back(Nano(zewk_fuzz::Field(line, 4)));
            Insert(engine, "V_ACME_F_5_E_11_7_3_2",
                   {"SESSION_INDEX_START", "SESSION_SERIAL_START", "EPID", "TIMESTAMP_START", "TIMESTAMP_END",
                    "TIMESTAMP_NANO_START", "TIMESTAMP_NANO_END"},
                   values, Statistics(), line, 5);
        } else if (k == "E") {
            std::vector<Value> values = Session_values(line);
            values.push_back(zewk_fuzz::Read_value(zewk_fuzz::Field(line, 3)));
            values.push_back(zewk_fuzz::Read_value(zewk_fuzz::Field(line, 4)));
            values.push_back(Time(zewk_fuzz::Field(line, 5)));
            values.push_back(Time(zewk_fuzz::Field(line, 6)));
            values.push_back(Nano(zewk_fuzz::Field(line, 5)));
            values.push_back(Nano(zewk_fuzz::Field(line, 6)));
            std::vector<std::string> more = {"ROW_COUNT_END", "CURSOR_NUMBER_END", "DEPTH_END", "MISSED_END"};
            for (const std::string& s : Statistics())
                more.push_back(s);
            Insert(engine, "V_ACME_F_5_E_9_7_3_2",
                   {"SESSION_INDEX_START", "SESSION_SERIAL_START", "EPID", "SQL_TEXT_HASH_END", "LIB_CACHE_ADDR_END",
                    "TIMESTAMP_START", "TIMESTAMP_END", "TIMESTAMP_NANO_START", "TIMESTAMP_NANO_END"},
                   values, more, line, 7);
        } else if (k == "P") {
            Parse_row(engine, line, false);
        } else if (k == "X") {
            Text_row(engine, line, 5);
        } else if (k == "Q") {
            Parse_row(engine, line, true);
            Text_row(engine, line, 6);
        } else if (k == "O") {
            for (const char* s : kSettings)
                if (zewk_fuzz::Field(line, 0) == s)
                    setenv(s, zewk_fuzz::Field(line, 1).c_str(), 1);
        } else if (k == "M") {
            bits |= std::strtoul(zewk_fuzz::Field(line, 0, "0").c_str(), nullptr, 0) & kPlanBits;
        }
    }
    return bits;
}

zewk_fuzz::Ended Import(unsigned long mod, const std::string& file)
{
    return zewk_fuzz::Status([&] {
        ZEWK_Workload w;
        w.Id(zess_fuzz::g_session);
        w.Parent(zess_fuzz::g_session);
        w.Mod(mod | ZEOB_K_MOD_REPLACE);
        ZEST_String connect(kConnect);
        w.Work_import_trace(ZEST_String(file.c_str()), connect);
    });
}

// A tree's text as the file writes it: no blanks outside literals and a
// run of them one blank inside (the file lays statements out anew, and its
// reader trims the blanks that end a line), names in upper case and
// without their double quotes (the file quotes a name that is a word of
// the language).
std::string Laid_out(const std::string& tree)
{
    std::string out;
    char quote = 0;
    for (const char c : tree) {
        const bool blank = c == ' ' || c == '\t' || c == '\r';
        if ((blank && (quote == 0 || out.back() == ' ')) || (quote == 0 && c == '"'))
            continue;
        if (quote == 0 && c == '\'')
            quote = c;
        else if (c == quote || c == '\n')
            quote = 0;
        out += blank ? ' ' : quote == 0 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

// A statement as the parser reads it from a request's goal: its tree
// (opcodes, counts and leaves, as hexadecimal digits, which Laid_out leaves
// as they are), or its text on one line when it does not parse. The KWF
// writer lays a statement out anew (DELETE gets its optional FROM, for
// one), so two spellings of one statement are the same request.
std::string As_parsed(std::string_view text)
{
    ZESM_Sql sql;
    sql.Statement(ZEST_String(text));
    try {
        ZEMM_DiscardScope scope;
        sql.Parse(ZEST_String("kwf_req_goal"));
    } catch (const ZEEX_Exception&) {
        return One_line(text);
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex = "tree ";
    for (const unsigned char c : Dump(sql.Tree())) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// A tree as its KWF file holds it: KWF holds no negative statistic, and
// the writer writes one as 0 (warning 9044 names it), so a stored
// negative UGA delta (memory given back within a transaction) reads back
// as 0.
std::string As_written(std::string tree)
{
    for (std::size_t at = tree.find(" uga=-"); at != std::string::npos; at = tree.find(" uga=-", at + 1)) {
        const std::size_t digits = tree.find_first_not_of("0123456789", at + 6);
        tree.replace(at + 5, digits - (at + 5), "0");
    }
    return tree;
}

long Count(const std::vector<long>& ids, long id)
{
    long n = 0;
    for (const long i : ids)
        n += i == id ? 1 : 0;
    return n;
}

void Verbose(const char* what, const zewk_fuzz::Ended& ended)
{
    if (!std::getenv("ZESS_FUZZ_VERBOSE"))
        return;
    std::string ids;
    for (const long id : zewk_fuzz::Pending_ids())
        ids += " " + std::to_string(id);
    std::fprintf(stderr, "%s: %ld%s, pending%s\n", what, ended.status, ended.warning ? " (warning)" : "", ids.c_str());
}

void Run(const std::vector<Line>& plan)
{
    // Into the repository.
    const unsigned long bits = Plant(plan);
    const std::string before = zess_fuzz::Fingerprint();
    const zewk_fuzz::Ended stored = Import(bits | kRepositoryMode, zess_fuzz::g_dir + "/stored.kwf");
    Verbose("into the repository", stored);
    const std::string tree = stored.Failed() ? "" : Tree(zess_fuzz::g_session);
    const std::string parsed = stored.Failed() ? "" : Tree(zess_fuzz::g_session, As_parsed);
    if (std::getenv("ZESS_FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s", tree.c_str());
    zess_fuzz::Check(before, stored.Failed() ? stored.status : 0, "the trace import into the repository");

    // Into a file, which then reads back.
    Plant(plan);
    const std::string kwf = zess_fuzz::g_dir + "/out.kwf";
    const zewk_fuzz::Ended written = Import(bits, kwf);
    Verbose("into a file", written);
    const std::vector<long> pending = zewk_fuzz::Pending_ids();
    zess_fuzz::ClearMessages();
    if (zess_fuzz::Fingerprint() != before)
        zess_fuzz::Fail("the trace import into a file stored something");
    if (written.Failed() != stored.Failed())
        zess_fuzz::Fail("the trace import ends " + std::to_string(stored.status) + " into the repository, " +
                        std::to_string(written.status) + " into a file");
    if (written.Failed())
        return;
    const zewk_fuzz::Ended read = zewk_fuzz::Import_kwf(kwf);
    Verbose("the file read back", read);
    // A request the reader refuses is left out by name and the rest read.
    const long refused = Count(zewk_fuzz::Pending_ids(), ZEWK_MSG_STATEMENT_REFUSED);
    zess_fuzz::ClearMessages();
    // A statement that does not fit is kept invalid (a warning): the tree
    // below says which.
    if (read.Failed())
        zess_fuzz::Fail("the trace's KWF file does not read back: " + std::to_string(read.status) + "\n" +
                        zess_fuzz::ReadFile(kwf));
    const std::string back = Tree(zess_fuzz::g_session);
    // A text left out of the file, or one that ended inside a quote or a
    // comment and is written closed (a warning names each), reads back
    // apart from the stored tree: then only the requests are counted.
    const long left_out = Count(pending, ZEWK_MSG_TEXT_LEFT_OUT);
    const long closed = Count(pending, ZEWK_MSG_TEXT_CLOSED);
    const bool negative = Count(pending, ZEWK_MSG_NEGATIVE_STATISTIC) != 0;
    if (left_out == 0 && closed == 0 && refused == 0 &&
        Laid_out(Tree(zess_fuzz::g_session, As_parsed)) != Laid_out(negative ? As_written(parsed) : parsed))
        zess_fuzz::Fail("the trace's KWF file reads back as another tree:\n--- stored\n" + tree + "--- read back\n" +
                        back);
    if (Count_in(back, "\n   R ") + left_out + refused != Count_in(tree, "\n   R "))
        zess_fuzz::Fail("the trace's KWF file holds another number of requests:\n--- stored\n" + tree +
                        "--- read back\n" + back);
    zess_fuzz::Restore();
}

void Make_trace()
{
    g_trace = zess_fuzz::g_dir + "/trace.db";
    g_trace_pristine = zess_fuzz::g_dir + "/trace-pristine.db";
    std::string error;
    if (CVN_CreateDatabase(g_trace_pristine, zess_fuzz::ReadFile(ZEWK_TRACE_SCRIPT), "TRACER", &error) != CVN_OK)
        zess_fuzz::Fail("no trace database: " + error);
    CVN_SetCheapPasswordHashing(true);
    if (CVN_AddUser(g_trace_pristine, "TRACER", "secret", &error) != CVN_OK)
        zess_fuzz::Fail("no trace user: " + error);
    CVN_SetCheapPasswordHashing(false);
    {
        zewk_fuzz::Engine engine(g_trace_pristine);
        for (const char* table : {"V_ACME_F_5_E_1_7_3_2", "V_ACME_F_5_E_7_7_3_2", "V_ACME_F_5_E_8_7_3_2",
                                  "V_ACME_F_5_E_9_7_3_2", "V_ACME_F_5_E_11_7_3_2"})
            engine.Run(std::string("DELETE FROM ") + table);
    }
    zewk_fuzz::Put_back(g_trace_pristine, g_trace);
    if (CVN_RegisterService(zess_fuzz::g_dir + "/services", "trace", g_trace, &error) != CVN_OK)
        zess_fuzz::Fail("no trace service: " + error);
    // Prepared once (the mark columns and the indexes the import adds), so
    // that each input's imports find them.
    if (Import(kRepositoryMode, zess_fuzz::g_dir + "/prepared.kwf").status != 0)
        zess_fuzz::Fail("the empty trace does not import");
    zess_fuzz::ClearMessages();
    zess_fuzz::Restore();
    zewk_fuzz::Put_back(g_trace, g_trace_pristine);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zess_fuzz::Start("zewk_trace_fuzz");
    setenv("trace_log_filename", (zess_fuzz::g_dir + "/trace").c_str(), 1);
    unsetenv("trace_write_sql");
    unsetenv("trace_connect_string");
    unsetenv("work_in_progress_interval");
    const std::string file = zess_fuzz::g_dir + "/fz.sql";
    zess_fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(kSchema), sizeof kSchema - 1);
    const zewk_fuzz::Ended ended = zewk_fuzz::Status([&] {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZELS_Lschema schema;
        schema.Name(ZEST_String("FZ"));
        schema.Database(zess_fuzz::g_database);
        schema.Flags(ZELS_K_KINDS);
        schema.Import(ZEST_String(file.c_str()));
        zewk_fuzz::Name_templates();
        txn.Commit();
    });
    if (ended.status != 0)
        zess_fuzz::Fail("the schema FZ could not be read: " + std::to_string(ended.status));
    zess_fuzz::Keep();
    Make_trace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run(zewk_fuzz::Lines(std::string(reinterpret_cast<const char*>(data), size), 200));
    return 0;
}
