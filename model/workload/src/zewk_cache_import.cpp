// The shared SQL area import (ZEWK_Workload::Work_import_cache): the DML
// statements a target instance holds in its shared SQL area become one
// application per instance, with one program, one transaction and one
// request per statement text, in the repository, in a KWF file, or both.
//
// The statements come from one ordered stream per instance: V$SQLTEXT (the
// text in pieces) with the executions summed over V$SQL per statement and
// parsing schema on servers from 7.2 on; V$SQLAREA joined with V$SQLTEXT on
// older ones; and V$SQLAREA alone (the text as one piece) where the text
// views cannot be read. Every view name is completed with the target's link.
//
// A text that several schemas parsed is a different statement in each: it
// becomes one request per parsing schema, read as that schema reads it
// (zesm_text_in_schema), and its frequency the executions of that schema's
// children. An instance's area read again replaces its earlier import.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zeco_collect.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zeob_database.h"
#include "zeob_hierarchy.h"
#include "zepr_tree.h"
#include "zesm_grammar_tables.h"
#include "zesm_lookup.h"
#include "zesm_lookup_cache.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zete_template.h"
#include "zeut_settings.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zest_utf8.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"

namespace {

// Statements of the tool itself begin so; they never become requests.
constexpr std::string_view kOwnPrefix = "SELECT /*ZE*/";
// Modification-word bit: the import writes the KWF file only.
constexpr unsigned long kFileOnly = 0x100000;
// Application status while its import runs.
constexpr long kImportRunning = 0x100;
// The label of message 7783 in the file's header: the session.
constexpr long kSessionLabel = 7783;
// The characters of a text V$SQLAREA shows.
constexpr long kAreaTextLimit = 1000;
// The largest frequency a request holds.
constexpr long kLargestFrequency = 2000000000;
// The largest count a request's absolute frequency keeps exactly (2^53):
// the executions the target gave up to it, beyond it this bound.
constexpr double kLargestCount = 9007199254740992.0;

const ZEDB_Statement kChildren("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2");

ZEST_String Completed(const char* view)
{
    return ZEST_String(ZECO_TargetSession::TargetView(view).c_str());
}

ZEST_String Message_text(long id)
{
    ZEST_String text;
    text.LoadMessage(id);
    return text;
}

ZEST_String Number(long n)
{
    ZEST_String text;
    text.Set(n, "%ld");
    return text;
}

// The label of a request's name by its command type.
long Command_label(long command)
{
    switch (command) {
    case 2: return ZEWK_LABEL_CACHE_INSERT;
    case 6: return ZEWK_LABEL_CACHE_UPDATE;
    case 7: return ZEWK_LABEL_CACHE_DELETE;
    default: return ZEWK_LABEL_CACHE_SELECT;
    }
}

// The statement of a text run once per area statement, kept prepared on
// the target: one per view name (with or without a link), for the process.
const ZEDB_Statement& Kept_statement(const std::string& text)
{
    static std::map<std::string, std::unique_ptr<ZEDB_Statement>> kept;
    std::unique_ptr<ZEDB_Statement>& statement = kept[text];
    if (!statement)
        statement = std::make_unique<ZEDB_Statement>(text.c_str());
    return *statement;
}

// Deletes the messages signalled after the first count pending ones.
void Drop_messages_after(long count)
{
    while (ZEMM_Message::Count() > count)
        ZEMM_Message::DeleteLast();
}

// Runs attempt and gives its answer, or fallback when it fails with a
// Failure. Nothing the attempt signals stays pending; the messages pending
// before it do.
template <class Failure = ZEEX_Exception, class T, class Attempt>
T Quietly(T fallback, Attempt attempt)
{
    ZEMM_DiscardScope scope;
    try {
        return attempt();
    } catch (const Failure&) {
        return fallback;
    }
}

// Where the statements of an instance come from.
enum class Source { kTextViews, kAreaJoined, kAreaAlone };

Source Choose_source()
{
    const bool text_views = ZEWK_Workload::view_exists(ZEST_String("V$SQLTEXT")) != 0 &&
        ZEWK_Workload::view_exists(ZEST_String("V$SQL")) != 0;
    if (!text_views)
        return Source::kAreaAlone;
    ZEOB_Database database;
    database.GetHeaderInfo();
    return zeut_cmp_cvn_version(database.ModelVersion(), ZEST_String("7.2")) >= 0 ? Source::kTextViews
                                                                                  : Source::kAreaJoined;
}

// A count of executions as the target gave it (its text, read so that a
// count past what a double or the client's integers hold stays the figure
// the target gave): its value, a missing one beyond any count.
double Count_of(const ZEST_String& given)
{
    if (given.IsMissing() != 0)
        return HUGE_VAL;
    const std::string text(given.View());
    char* end = nullptr;
    const double count = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? HUGE_VAL : count;
}

// The row of the statement stream: executions (the area's, as the target
// gave them: a count that may pass 32 bits), hash, address, command type, a
// piece of the text and its number.
struct Area_row {
    Area_row() { hash.DataType(ZEVA_K_UNSIGNED); }
    ZEST_String executions{""};
    ZEVA_Int hash{0};
    ZEST_String address{""};
    ZEVA_Int command{0};
    ZEST_String piece{""};
    ZEVA_Int number{0};
};

// The texts of the count and the stream for the source.
void Source_texts(Source source, ZEST_String& count, ZEST_String& stream)
{
    const ZEST_String text(Completed("V$SQLTEXT"));
    const ZEST_String area(Completed("V$SQLAREA"));
    std::string c;
    std::string s;
    if (source == Source::kTextViews) {
        c = "SELECT COUNT(*) FROM " + std::string(text.View()) + " WHERE COMMAND_TYPE IN (2,3,6,7) AND PIECE = 0";
        s = "SELECT HASH_VALUE,ADDRESS,COMMAND_TYPE,SQL_TEXT,PIECE FROM " + std::string(text.View()) +
            " WHERE COMMAND_TYPE IN (2,3,6,7) ORDER BY HASH_VALUE,ADDRESS,PIECE";
    } else {
        c = "SELECT COUNT(*) FROM " + std::string(area.View()) + " WHERE COMMAND_TYPE IN (2,3,6,7) ";
        s = "SELECT A.EXECUTIONS, A.HASH_VALUE, A.ADDRESS, A.COMMAND_TYPE";
        if (source == Source::kAreaJoined)
            s += ", B.SQL_TEXT, B.PIECE FROM " + std::string(area.View()) + " A, " + std::string(text.View()) +
                " B WHERE A.HASH_VALUE = B.HASH_VALUE AND A.ADDRESS = B.ADDRESS AND A.COMMAND_TYPE IN (2,3,6,7) "
                "ORDER BY A.HASH_VALUE, A.ADDRESS, B.PIECE";
        else
            s += ", A.SQL_TEXT, 0 FROM " + std::string(area.View()) +
                " A WHERE A.COMMAND_TYPE IN (2,3,6,7) ORDER BY A.HASH_VALUE, A.ADDRESS";
    }
    count = ZEST_String(c.c_str());
    stream = ZEST_String(s.c_str());
}

// The statement text laid out for the file (margins 8 and 76) when it
// parses before and after; else the raw text. Nothing of the attempt stays
// pending; the messages pending before do. Returns what the writer is to
// know of the text.
zewk_req_text_t Reformat(ZEWK_Request& request, ZESM_Sql& sql)
{
    const ZEST_String raw(request.SQL_stmt());
    zewk_req_text_t text = zewk_req_text_t::unchecked;
    request.Validated(0);
    // A text the layout would change beyond its blanks (a literal holding
    // a carriage return or a form feed) goes out as it is.
    if (!zesm_layout_keeps_text(raw.View()))
        return text;
    ZEMM_DiscardScope scope;
    try {
        sql.Statement(raw);
        sql.Parse(ZEST_String("kwf_req_goal"));
        sql.Format(ZEWK_KWF_LEFT, ZEWK_KWF_RIGHT, 0);
        const ZEST_String formatted(sql.Statement());
        sql.Parse(ZEST_String("kwf_req_goal"));
        request.SQL_stmt(formatted);
        text = zewk_req_text_t::laid_out;
    } catch (const ZEEX_Exception&) {
        request.SQL_stmt(raw);
    }
    return text;
}

// Whether a parsed statement reads the dictionary alone: it names tables,
// and each is a dynamic view or table of the server (V$, X$) or belongs to
// one of the dictionary's own owners.
bool Reads_dictionary_only(zepr_tree* root)
{
    static const std::vector<std::string_view> kDictionaryOwners = {"SYS", "SYSTEM"};
    long tables = 0;
    std::vector<zepr_tree*> pending{root};
    while (!pending.empty()) {
        zepr_tree* node = pending.back();
        pending.pop_back();
        if (node == nullptr || node->IsLeaf())
            continue;
        if (node->opcode != ZESM_OP_TABLE_NAME) {
            for (unsigned i = 0; i < node->count; ++i)
                pending.push_back(node->Child(i));
            continue;
        }
        std::vector<ZEST_String> names;
        for (unsigned i = 0; i < node->count && node->Child(i)->IsLeaf(); ++i)
            if (node->Child(i)->count == ZEPR_LEAF_STRING)
                names.push_back(*node->Child(i)->string_value);
        if (names.empty())
            continue;
        ++tables;
        for (ZEST_String& name : names)
            zesm_edit(name);
        const bool dictionary = zesm_is_system_entity(names.back()) != 0 ||
            (names.size() == 2 &&
             std::find(kDictionaryOwners.begin(), kDictionaryOwners.end(), names.front().View()) !=
                 kDictionaryOwners.end());
        if (!dictionary)
            return false;
    }
    return tables > 0;
}

// Whether the text parses and reads the dictionary alone. Nothing of the
// attempt stays pending.
bool Dictionary_text(const ZEST_String& text, ZESM_Sql& sql)
{
    return Quietly(false, [&] {
        sql.Statement(text);
        sql.Parse(ZEST_String("kwf_req_goal"));
        return Reads_dictionary_only(sql.Tree());
    });
}

// Whether the query runs on the target (a view or column it names may be
// missing on another server version). The messages pending before stay,
// the probe's do not.
bool Readable(const std::string& sql)
{
    ZEDB_ReadOnlyTargetTxn txn;
    const bool readable = Quietly<ZEEX_DatabaseException>(false, [&] {
        ZEST_String value("");
        txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&value});
        return true;
    });
    txn.Commit();
    return readable;
}

// The name of an instance object: the third of its hierarchy (session,
// database, instance).
ZEST_String Instance_name(long instance)
{
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(instance, &hierarchy);
    return ZEST_String(hierarchy.names[hierarchy.count > 2 ? 2 : hierarchy.count - 1]);
}

// The name of the request numbered number (request_template, the command's
// label as its subtype).
ZEST_String Request_name(long number, long command)
{
    const ZEST_String none("");
    ZEST_String name;
    zete_format(name, 0, ZE_K_OBJ_REQUEST, number, number, none, none, Message_text(Command_label(command)), none,
                none);
    return name;
}

// The characters of a UTF-8 text, a byte that is no part of a well-formed
// character counting as one: never fewer than a server counts, whatever it
// makes of such bytes, so a text that may fill its view is never taken
// for whole.
long Characters(const std::string& text)
{
    return static_cast<long>(zest_utf8::Count(text.data(), text.size()));
}

// One instance's import: the objects, the counts and the statement in
// the making.
class Cache_instance {
public:
    // The import of the area of the connected target, read through the
    // instance object instance.
    Cache_instance(ZEWK_Workload& workload, ZEWR_Report_writer* writer, long instance)
        : m_workload(workload), m_writer(writer), m_file_only(workload.Mod_is_set(kFileOnly) != 0),
          m_instance(instance), m_identity(ZECO_TargetSession::RunningIdentity())
    {
        m_count.instance = Instance_name(instance);
        m_step = zeob_progress_interval();
    }

    void Run();
    const ZEWK_Workload::Cache_count& Count() const { return m_count; }
    bool Failed() const { return m_failed; }
    const ZEST_String& Application_name() const { return m_application.Name(); }

private:
    // The children of a statement that one schema parsed: that schema
    // (empty where the source does not say) and their executions, with
    // the figure the target gave (missing where it gave none).
    struct Child {
        ZEST_String schema;
        double executions;
        ZEST_String given;
    };
    using Children = std::vector<Child>;

    void Replace_earlier(const ZEST_String& program_name);
    void Write_tree();
    void Read(Source source);
    Children Read_children(const Area_row& row);
    static Children Area_children(const Area_row& row);
    void Start(const Area_row& row, Children children, bool cut);
    void Append(const ZEST_String& piece, bool cut);
    bool Left_out();
    void Finish();
    void Take(const Child& child, long number);
    long Frequency(const Child& child, const ZEST_String& name) const;
    void Store(double executions);
    void Progress();

    ZEWK_Workload& m_workload;
    ZEWR_Report_writer* m_writer;
    bool m_file_only;
    long m_instance;  // the instance object read through
    std::string m_identity;  // the running instance's identity (empty: not told)
    long m_step = 1;
    bool m_failed = false;
    bool m_pending = false;
    ZEWK_Workload::Cache_count m_count;
    ZEWK_Application m_application;
    ZEWK_Program m_program;
    ZEWK_Transaction m_transaction;
    ZEWK_Request m_request;
    ZESM_Sql m_sql;
    std::string m_text;
    Children m_children;
    bool m_parsing_schema = false;  // V$SQL names each child's parsing schema
    bool m_area_alone = false;  // texts as V$SQLAREA shows them: cut at 1,000
    std::size_t m_size = 0;  // the pending text's bytes, kept or not
    std::size_t m_limit = 0;  // the most bytes a statement may hold
    bool m_zero_byte = false;  // a row of the pending text held a zero byte
};

// Deletes every earlier import of this instance's area from the session:
// an application that records this instance object, or the running
// instance it reached, as the one it read, and whose one program is the
// area's. The area's executions add up since the instance started, so an
// earlier import holds what this one reads again; appending both would
// count each execution twice. A name never tells an import: another
// instance may be named as the numbered name an application of this one
// gets ("demo" and "demo_1"). Workloads of other kinds (files, traces)
// record no instance and stay.
void Cache_instance::Replace_earlier(const ZEST_String& program_name)
{
    for (const long id : zewk_child_ids(m_workload.Id(), ZE_K_OBJ_APPLICATION, &kChildren)) {
        ZEWK_Application earlier;
        earlier.Id(id);
        earlier.SelectById();
        const ZEST_String identity = zeob_stored_text(earlier.Area_identity());
        const bool same_instance = earlier.Area_instance() == m_instance ||
            (!m_identity.empty() && identity.View() == std::string_view(m_identity));
        if (!same_instance)
            continue;
        const std::vector<long> programs = zewk_child_ids(id, ZE_K_OBJ_PROGRAM, &kChildren);
        if (programs.size() != 1)
            continue;
        ZEWK_Program program;
        program.Id(programs.front());
        program.SelectById();
        if (program.Name().View() == program_name.View())
            earlier.Delete(1);
    }
}

void Cache_instance::Write_tree()
{
    const ZEST_String none("");
    const ZEST_String area(Message_text(ZEWK_LABEL_CACHE_PROGRAM));
    ZEST_String name;
    zete_format(name, 0, ZE_K_OBJ_PROGRAM, 1, 1, area, area, none, none, none);
    if (!m_file_only)
        Replace_earlier(name);
    m_application.Status(kImportRunning);
    m_application.Mod(m_workload.Mod());
    m_application.Parent(m_workload.Id());
    m_application.Name(m_count.instance);
    m_application.Importance(5);
    m_application.Area_instance(m_instance);
    m_application.Area_identity(ZEST_String(m_identity.c_str()));
    if (m_writer != nullptr)
        zeutwk_write_appl(*m_writer, m_application, 0);
    if (!m_file_only) {
        m_application.Insert();
        zeob_checkpoint_commit();
    }
    m_program.Name(name);
    m_program.Importance(5);
    m_program.Frequency(1);
    // The executions add up since the instance started: the analysis brings
    // them to a day over that time.
    m_program.Area_seconds(ZECO_TargetSession::SecondsSinceStartup());
    m_program.Parent(m_application.Id());
    m_program.Mod(m_workload.Mod());
    if (!m_file_only)
        m_program.Insert();
    if (m_writer != nullptr)
        zeutwk_write_prog(*m_writer, m_program, 0);
    zete_format(name, 0, ZE_K_OBJ_TRANSACTION, 1, 1, none, none, none, none, none);
    m_transaction.Name(name);
    m_transaction.Importance(5);
    m_transaction.Frequency(1);
    m_transaction.Parent(m_program.Id());
    m_transaction.Mod(m_workload.Mod());
    if (!m_file_only)
        m_transaction.Insert();
    if (m_writer != nullptr)
        zeutwk_write_trans(*m_writer, m_transaction, 0);
    m_request.Tune(m_workload.Id());
    m_request.Importance(5);
    m_request.Parent(m_transaction.Id());
    m_request.Hash_valid(1);
    m_request.Req_stats_defined(1);
    m_request.Mod(m_workload.Mod());
}

void Cache_instance::Run()
{
    if (!m_file_only)
        zeut_wip_message(ZEWK_MSG_CACHE_INSTANCE, m_count.instance);
    ZEDB_ReadWriteRepositoryTxn repository;
    ZEDB_ReadOnlyTargetTxn target;
    Write_tree();
    Read(Choose_source());
    target.Commit();
    if (m_count.read % m_step != 0)
        Progress();
    if (m_failed) {
        zemm_signal(ZEWK_MSG_INVALID_APPLICATION, m_application.Name());
        m_workload.StatusSet(ZEOB_K_STATUS_INVALID);
    }
    if (!m_file_only) {
        m_application.Clear_status(kImportRunning);
        zeob_checkpoint_commit();
    }
    repository.Commit();
}

void Cache_instance::Read(Source source)
{
    ZEST_String count_sql;
    ZEST_String stream_sql;
    Source_texts(source, count_sql, stream_sql);
    m_area_alone = source == Source::kAreaAlone;
    m_limit = zesm_lookup::Statement_size_limit();
    m_parsing_schema = source == Source::kTextViews &&
        Readable("SELECT PARSING_SCHEMA_NAME FROM " + std::string(Completed("V$SQL").View()) + " WHERE ROWNUM = 1");
    ZEDB_ReadOnlyTargetTxn txn;
    ZEVA_Int total(0);
    txn.Select(count_sql, nullptr, ZEDB_Values{&total});
    m_count.total = total.Int();
    Area_row row;
    ZEDB_Values results = source == Source::kTextViews
        ? ZEDB_Values{&row.hash, &row.address, &row.command, &row.piece, &row.number}
        : ZEDB_Values{&row.executions, &row.hash, &row.address, &row.command, &row.piece, &row.number};
    txn.OpenStream(stream_sql, nullptr, results);
    for (;;) {
        const bool more = txn.Select() == ZEDB_K_ROW;
        const bool cut = more && txn.TextCut();
        zeut_refresh();
        const long number = more ? row.number.Int() : -1;
        if (number > 0) {
            Append(row.piece, cut);
            continue;
        }
        Children children;
        if (number == 0)
            children = source == Source::kTextViews ? Read_children(row) : Area_children(row);
        if (m_pending)
            Finish();
        if (number < 0)
            break;
        Start(row, std::move(children), cut);
    }
    txn.CloseStream();
    txn.Commit();
}

// The one child of a statement V$SQLAREA shows: no schema, the executions
// V$SQLAREA sums; a sum of 0 or less is a statement never run (0), a
// missing one beyond any count.
Cache_instance::Children Cache_instance::Area_children(const Area_row& row)
{
    const double executions = Count_of(row.executions);
    return Children{{ZEST_String(""), executions > 0 ? executions : 0.0, row.executions}};
}

// The children of the statement of row per parsing schema, in the order of
// the schemas' names, with their executions summed over V$SQL; none listed
// gives one child of no schema run once, as does a sum of 0 or less.
Cache_instance::Children Cache_instance::Read_children(const Area_row& row)
{
    // A V$SQL that does not name the parsing schema gives one sum, of no
    // schema, grouped so that a statement without children gives no row.
    const std::string view(Completed("V$SQL").View());
    const ZEDB_Statement& statement = m_parsing_schema
        ? Kept_statement("SELECT PARSING_SCHEMA_NAME, SUM(EXECUTIONS) FROM " + view +
                         " WHERE HASH_VALUE = :1 AND ADDRESS = :2 GROUP BY PARSING_SCHEMA_NAME "
                         "ORDER BY PARSING_SCHEMA_NAME")
        : Kept_statement("SELECT '', SUM(EXECUTIONS) FROM " + view +
                         " WHERE HASH_VALUE = :1 AND ADDRESS = :2 GROUP BY HASH_VALUE, ADDRESS");
    Children children;
    ZEST_String schema("");
    ZEST_String sum("");
    ZEVA_Int hash(row.hash);
    hash.DataType(ZEVA_K_UNSIGNED);
    ZEST_String address(row.address);
    ZEDB_Values binds{&hash, &address};
    ZEDB_Values results{&schema, &sum};
    ZEDB_ReadOnlyTargetTxn txn;
    txn.OpenStream(statement, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        const double executions = Count_of(sum);
        children.push_back(
            {schema.IsMissing() != 0 ? ZEST_String("") : schema, executions <= 0 ? 1.0 : executions, sum});
    }
    txn.CloseStream();
    txn.Commit();
    if (children.empty())
        children.push_back({ZEST_String(""), 1.0, ZEST_String("1")});
    return children;
}

void Cache_instance::Start(const Area_row& row, Children children, bool cut)
{
    ++m_count.read;
    m_request.Status(0);
    m_request.Stat_req_lib_cache_addr(row.address);
    m_request.Stat_req_sql_hash_id(static_cast<uint32_t>(row.hash.Int()));
    m_request.Stat_req_cmd_type(row.command.Int());
    m_children = std::move(children);
    m_text.clear();
    m_size = 0;
    m_zero_byte = false;
    Append(row.piece, cut);
    m_pending = true;
}

// A piece joins the pending text while the text stays within the statement
// size limit; past it the text is refused as it arrives (only its size is
// counted on), so memory stays bounded by the limit. A row cut at a zero
// byte (its text, or its address) marks the statement: what came before
// the zero is not the statement the application ran.
void Cache_instance::Append(const ZEST_String& piece, bool cut)
{
    m_zero_byte = m_zero_byte || cut;
    // A piece the target shows as null holds nothing (its missing value is
    // no text of the statement).
    if (piece.IsMissing() != 0)
        return;
    m_size += piece.View().size();
    if (m_size <= m_limit)
        m_text += piece.View();
}

// Whether the pending text is left out, counted and named with a warning:
// larger than the statement size limit, holding a zero byte (the target
// shows more than the tool can hold), empty or blank (no statement), or
// as long as V$SQLAREA shows a
// text (1,000 characters), so that its end may be cut off and what remains
// is not the statement the application ran.
bool Cache_instance::Left_out()
{
    const ZEST_String name(Request_name(m_count.read + m_count.more_schemas, m_request.Stat_req_cmd_type()));
    if (m_size > m_limit) {
        ++m_count.too_large;
        zemm_signal(ZEWK_MSG_STATEMENT_TOO_LONG, name, static_cast<unsigned long>(m_size),
                    static_cast<unsigned long>(m_limit));
        return true;
    }
    if (m_zero_byte) {
        ++m_count.zero_byte;
        zemm_signal(ZEWK_MSG_CACHE_TEXT_ZERO_BYTE, name, m_count.instance);
        return true;
    }
    if (m_text.find_first_not_of(" \t\r\n") == std::string::npos) {
        ++m_count.empty;
        zemm_signal(ZEWK_MSG_CACHE_TEXT_EMPTY, name, m_count.instance);
        return true;
    }
    if (m_area_alone && Characters(m_text) >= kAreaTextLimit) {
        ++m_count.cut;
        zemm_signal(ZEWK_MSG_CACHE_TEXT_CUT, name, m_count.instance, Number(kAreaTextLimit));
        return true;
    }
    return false;
}

// The request's frequency for the child's executions: a count beyond the
// largest frequency (or beyond any count) is kept at that bound with a
// warning naming the request and the figure the target gave ("?" where it
// gave none).
long Cache_instance::Frequency(const Child& child, const ZEST_String& name) const
{
    if (child.executions <= static_cast<double>(kLargestFrequency))
        return static_cast<long>(child.executions);
    const ZEST_String shown(child.given.IsMissing() != 0 ? ZEST_String("?") : child.given);
    zemm_signal(ZEWK_MSG_EXECUTIONS_BOUND, name, m_count.instance, shown, Number(kLargestFrequency));
    return kLargestFrequency;
}

void Cache_instance::Finish()
{
    m_pending = false;
    if (m_text.compare(0, kOwnPrefix.size(), kOwnPrefix) == 0) {
        ++m_count.own;
    } else if (!Left_out()) {
        // Requests are numbered as statements are read; a further schema's
        // request takes the next number, and later statements follow it.
        for (std::size_t i = 0; i < m_children.size(); ++i)
            Take(m_children[i], m_count.read + m_count.more_schemas + static_cast<long>(i));
        m_count.more_schemas += static_cast<long>(m_children.size()) - 1;
    }
    if (m_count.read % m_step == 0 || m_count.read == 1)
        Progress();
}

// One request of the pending text, numbered number: the child's schema's
// reading of it, its executions as the frequency.
void Cache_instance::Take(const Child& child, long number)
{
    const ZEST_String name(Request_name(number, m_request.Stat_req_cmd_type()));
    m_request.Name(name);
    m_request.Status(0);
    m_request.SQL_stmt_id(0);
    m_request.Frequency(Frequency(child, name));
    m_request.SQL_stmt(zesm_text_in_schema(ZEST_String(m_text.c_str()), m_workload.Id(), child.schema, m_sql));
    m_request.Validated(0);
    if (!m_file_only)
        Store(child.executions);
    if (m_writer != nullptr) {
        const zewk_req_text_t text = Reformat(m_request, m_sql);
        zeutwk_write_req(*m_writer, m_request, 0, text);
    }
}

// The request into the repository. A statement that does not fit is kept
// invalid with its messages pending, or with modification bit 0x8000
// dropped with them; a failing insert is counted, its messages kept (or
// dropped with 0x8000): either way the instance fails, the import goes on.
// A stored request whose executions pass its frequency's bound keeps them
// as its absolute frequency, exactly up to 2^53.
void Cache_instance::Store(double executions)
{
    const bool strict = m_workload.Mod_is_set(ZEWK_MOD_STRICT) != 0;
    // What was pending before (an earlier step's warnings) stays.
    const long before = ZEMM_Message::Count();
    bool stored = true;
    try {
        m_request.Insert();
    } catch (const ZEEX_Warning& warning) {
        if (warning.Status() == ZEEX_CANCELLED)
            throw;
        if (strict) {
            stored = false;
            Drop_messages_after(before);
            // The server's own reads of its dictionary are no statements
            // of the application: counted apart, as such.
            if (Dictionary_text(m_request.SQL_stmt(), m_sql))
                ++m_count.dictionary;
            else
                ++m_count.dropped;
        }
    } catch (const ZEEX_Exception&) {
        if (strict)
            Drop_messages_after(before);
        ++m_count.failed;
        m_failed = true;
        return;
    }
    if (m_request.Status_is_set(ZEOB_K_STATUS_INVALID)) {
        ++m_count.invalid;
        m_failed = true;
    }
    if (stored && executions > static_cast<double>(m_request.Frequency())) {
        m_request.Abs_freq(std::min(executions, kLargestCount));
        m_request.Update_absolutes();
    }
}

void Cache_instance::Progress()
{
    zeob_checkpoint_commit();
    zeut_wip_message(ZEWK_MSG_CACHE_PROGRESS, m_count.instance, Number(m_count.read), Number(m_count.total),
                     Number(m_count.Kept()), ZEST_String(""));
}

}  // namespace

long ZEWK_Workload::view_exists(const ZEST_String& view)
{
    const std::string sql = "SELECT COUNT(*) FROM " + ZECO_TargetSession::TargetView(view.View()) + " WHERE ROWNUM = 1";
    ZEDB_ReadOnlyTargetTxn txn;
    long exists = 1;
    {
        ZEMM_DiscardScope scope;
        try {
            ZEVA_Int count(0);
            txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&count});
        } catch (const ZEEX_DatabaseException&) {
            exists = 0;
        }
    }
    txn.Commit();
    return exists;
}

std::unique_ptr<ZEWR_Report_writer> ZEWK_Workload::Open_cache_file(const ZEST_String& file)
{
    if (file.View().empty())
        return nullptr;
    ZEST_String spec;
    zeut_getenv(ZEST_String("default_kwf"), spec);
    ZEST_String full;
    zefl_construct_filename(full, file, spec, 1);
    auto writer = std::make_unique<ZEWR_Report_writer>(full, 0, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
    if (Mod_is_set(kFileOnly))
        zeut_wip_message(ZEWK_MSG_CACHE_FILE, full);
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Id(), &hierarchy);
    const ZEST_String session(hierarchy.names[0]);
    writer->Standard_header(ZEWK_MSG_EXPORT_TITLE, 0, ZEST_String("--"), kSessionLabel, session, 0, ZEST_String(""), 0,
                            ZEST_String(""));
    writer->Open();
    zeutwk_write_header(*writer, this, session, 0);
    return writer;
}

void ZEWK_Workload::Import_cache(ZEWR_Report_writer* writer, long instance, long /*file_given*/)
{
    // The requests' checks look the session's schemas up once per name.
    const ZESM_LookupScope lookups;
    Cache_instance import(*this, writer, instance);
    try {
        import.Run();
    } catch (...) {
        s_cache_counts.push_back(import.Count());
        throw;
    }
    s_cache_counts.push_back(import.Count());
}

void ZEWK_Workload::Work_import_cache(const ZEST_String& file)
{
    s_cache_counts.clear();
    ZEDB_ReadWriteRepositoryTxn txn;
    ZECO_Collect collect;
    std::unique_ptr<ZEWR_Report_writer> writer = Open_cache_file(file);
    bool failed = false;
    // The instance object through which each running instance was read: an
    // instance reached a second way (directly and through a link, say) is
    // read once, so that each execution counts once.
    std::map<std::string, ZEST_String> read_through;
    for (const long database : zewk_child_ids(Id(), ZE_K_OBJ_DATABASE, &kChildren)) {
        for (const long instance : zewk_child_ids(database, ZE_K_OBJ_INSTANCE, &kChildren)) {
            collect.InstanceId(instance);
            collect.ConnectTarget();
            const std::string identity = ZECO_TargetSession::RunningIdentity();
            const auto first = identity.empty() ? read_through.end() : read_through.find(identity);
            if (first != read_through.end()) {
                Cache_count same;
                same.instance = Instance_name(instance);
                same.same_as = first->second;
                zeut_wip_message(ZEWK_MSG_CACHE_SAME_INSTANCE, same.instance, same.same_as);
                s_cache_counts.push_back(same);
                collect.DisconnectTarget();
                continue;
            }
            if (!identity.empty())
                read_through.emplace(identity, Instance_name(instance));
            StatusClear(ZEOB_K_STATUS_INVALID);
            Import_cache(writer.get(), instance, writer != nullptr);
            failed = failed || Status_is_set(ZEOB_K_STATUS_INVALID) != 0;
            collect.DisconnectTarget();
        }
    }
    txn.Commit();
    if (writer != nullptr) {
        writer->Close();
        if (Mod_is_set(kFileOnly))
            return;
    }
    if (failed)
        throw ZEEX_Warning(ZEWK_MSG_INVALID_REQUEST);
}

void ZEWK_Workload::Work_import_cache(long instance, const ZEST_String& file)
{
    ZECO_Collect collect;
    collect.InstanceId(instance);
    collect.ConnectTarget();
    Work_import_cache(collect, file);
    collect.DisconnectTarget();
}

void ZEWK_Workload::Work_import_cache(ZECO_Collect& collect, const ZEST_String& file)
{
    s_cache_counts.clear();
    std::unique_ptr<ZEWR_Report_writer> writer = Open_cache_file(file);
    StatusClear(ZEOB_K_STATUS_INVALID);
    Import_cache(writer.get(), collect.InstanceId(), writer != nullptr);
    if (writer != nullptr) {
        writer->Close();
        if (Mod_is_set(kFileOnly))
            return;
    }
    if (Status_is_set(ZEOB_K_STATUS_INVALID))
        throw ZEEX_Warning(ZEWK_MSG_INVALID_REQUEST);
}
