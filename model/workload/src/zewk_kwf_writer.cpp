// The KWF writer's shared parts (zewk_kwf_writer.h).
#include "zewk_kwf_writer.h"

#include <cstdio>
#include <string>

#include "zeex_signal.h"
#include "zesm_msgids.h"
#include "zeur_user_rule.h"
#include "zewk_objects.h"

namespace {

const char* const kCycleWords[] = {"NONE", "HOUR", "DAY", "WEEK", "MONTH", "QUARTER", "YEAR", "SHIFT"};

// A value KWF can hold: a negative one becomes 0 with warning 9044.
long Writable(long value, const ZEST_String& object, const char* item)
{
    if (value >= 0)
        return value;
    zemm_signal(ZESM_MSG_NEGATIVE_STATISTIC, object, ZEST_String(item), value);
    return 0;
}

// keyword (already padded to 20 characters), then the value in "%10.2f".
void Counter(ZEWR_Report_writer& w, const char* keyword, long value, bool skip_zero, const ZEST_String& object)
{
    if (skip_zero && value == 0)
        return;
    std::string item(keyword);
    while (!item.empty() && item.back() == ' ')
        item.pop_back();
    char number[64];
    std::snprintf(number, sizeof number, "%10.2f", static_cast<double>(Writable(value, object, item.c_str())));
    w.Blank_line();
    w.Write(16, ZEST_String((std::string(keyword) + number).c_str()), 0);
}

void Time(ZEWR_Report_writer& w, const char* keyword, const ZEST_String& text)
{
    if (text.IsEmpty())
        return;
    // F-2 of the language: quotes inside the text are doubled.
    std::string quoted;
    for (const char c : text.View()) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    w.Blank_line();
    w.Write(16, ZEST_String((std::string(keyword) + "'" + quoted + "'").c_str()), 0);
}

}  // namespace

const char* zewk_cycle_word(long cycle)
{
    return cycle >= 0 && cycle < 8 ? kCycleWords[cycle] : kCycleWords[0];
}

long zewk_cycle_of_word(const ZEST_String& word)
{
    for (long i = 0; i < 8; ++i)
        if (word.View() == kCycleWords[i])
            return i;
    return -1;
}

void zeutwk_write_stats(ZEWR_Report_writer& w, stats_struct* s, unsigned long modification_word,
                        const ZEST_String& object)
{
    if (s == nullptr)
        return;
    const bool skip_zero = (modification_word & ZEWK_MOD_SKIP_ZERO_STATS) != 0;
    const struct {
        const char* keyword;
        long value;
    } counters[] = {
        {"UGA_MEMORY          ", s->uga_memory},      {"PGA_MEMORY          ", s->pga_memory},
        {"DB_BLOCK_CHANGE     ", s->db_block_change}, {"DB_BLOCK_GETS       ", s->db_block_gets},
        {"CONSISTENT_GETS     ", s->consistent_gets}, {"PHYSICAL_READS      ", s->physical_reads},
        {"REDO_ENTRIES        ", s->redo_entries},    {"T_SCAN_ROWS_GOT     ", s->t_scan_rows_got},
        {"SORT_MEMORY         ", s->sort_memory},     {"SORT_DISK           ", s->sort_disk},
        {"SORT_ROWS           ", s->sort_rows},       {"SESSION_INDEX       ", s->session_index},
        {"SESSION_SERIAL      ", s->session_serial},
    };
    for (const auto& c : counters)
        Counter(w, c.keyword, c.value, skip_zero, object);
    Time(w, "TIMESTAMP_START         ", s->start_time);
    Time(w, "TIMESTAMP_END           ", s->end_time);
    Counter(w, "TIMESTAMP_NANO_START", s->nano_start_time, skip_zero, object);
    Counter(w, "TIMESTAMP_NANO_END  ", s->nano_end_time, skip_zero, object);
    if (s->elapsed != 0) {
        w.Blank_line();
        const long elapsed = Writable(s->elapsed, object, "ELAPSED");
        w.Write(16, ZEST_String(("ELAPSED                 " + std::to_string(elapsed)).c_str()), 0);
    }
}

// ---- The statements of the workload tree.

namespace {

// text between single quotes, inner quotes doubled.
ZEST_String Quoted(const ZEST_String& text)
{
    std::string out = "'";
    for (const char c : text.View()) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += "'";
    return ZEST_String(out.c_str());
}

// "KEYWORD n" for a clause; a negative n becomes 0 with warning 9044.
ZEST_String Clause(const char* keyword, long value, const ZEOB_Base& object)
{
    const long n = Writable(value, object.Name(), keyword);
    return ZEST_String((std::string(keyword) + " " + std::to_string(n)).c_str());
}

// A clause on a new line eight blanks in, when written.
void Line(ZEWR_Report_writer& w, const ZEST_String& text)
{
    w.Blank_line();
    w.Write(8, text, 0);
}

void Rules(const ZEOB_Base& object)
{
    if (object.Mod_is_set(ZEWK_MOD_EXPORT_RULES))
        ZEUR_User_rule::Export_object(object.Id(), 2);
}

}  // namespace

void zeutwk_write_header(ZEWR_Report_writer& w, ZEWK_Workload* workload, const ZEST_String& session_name, long)
{
    // The first line end is written as text: a blank line that starts the
    // page would be dropped.
    w.Write(0, ZEST_String(""), 1);
    if (workload != nullptr && (workload->Status() & 0x1) != 0) {
        ZEST_String text;
        text.LoadMessage(ZESM_MSG_INVALID_WORKLOAD);
        w.Blank_line();
        w.Write(0, ZEST_String("--"), 1);
        w.Write(0, ZEST_String(("-- " + std::string(text.View())).c_str()), 1);
        w.Write(0, ZEST_String("--"), 1);
        w.Blank_line();
    }
    w.Blank_line();
    w.Write(0, ZEST_String(("WORKLOAD FOR TUNING_SESSION " + std::string(Quoted(session_name).View())).c_str()), 0);
    if (workload != nullptr && workload->Mod_is_set(ZEWK_MOD_EXPORT_RULES)) {
        w.Blank_line();
        w.Blank_line();
        w.Write(4, ZEST_String(("UDR FILE IS " + std::string(Quoted(workload->UDR_file()).View())).c_str()), 0);
        ZEUR_User_rule::Export_object(workload->Id(), 2);
    }
    w.Write(0, ZEST_String(";"), 1);
}

void zeutwk_write_appl(ZEWR_Report_writer& w, ZEWK_Application& a, long update)
{
    w.Blank_line();
    w.Write(4, ZEST_String(update ? "UPDATE APPLICATION " : "APPLICATION "), 0);
    w.Write(0, Quoted(a.Name()), 0);
    if (a.Importance() != 0)
        Line(w, Clause("IMPORTANCE", a.Importance(), a));
    w.Write(0, ZEST_String(";"), 1);
    Rules(a);
}

void zeutwk_write_prog(ZEWR_Report_writer& w, ZEWK_Program& p, long update)
{
    w.Blank_line();
    w.Write(4, ZEST_String(update ? "UPDATE BUSINESS_UNIT " : "BUSINESS_UNIT "), 0);
    w.Write(0, Quoted(p.Name()), 1);
    w.Write(8, ZEST_String((std::string("CYCLE ") + zewk_cycle_word(p.Cycle_type())).c_str()), 1);
    w.Write(8, Clause("FREQUENCY", p.Frequency(), p), 0);
    if (p.Importance() != 0)
        Line(w, Clause("IMPORTANCE", p.Importance(), p));
    w.Write(0, ZEST_String(";"), 1);
    Rules(p);
}

void zeutwk_write_trans(ZEWR_Report_writer& w, ZEWK_Transaction& t, long update)
{
    w.Blank_line();
    w.Write(4, ZEST_String(update ? "UPDATE TRANSACTION " : "TRANSACTION "), 0);
    w.Write(0, Quoted(t.Name()), 1);
    w.Write(8, Clause("FREQUENCY", t.Frequency(), t), 0);
    if (t.Importance() != 0)
        Line(w, Clause("IMPORTANCE", t.Importance(), t));
    if (t.Stat_txn_type() != 0)
        Line(w, Clause("TYPE", t.Stat_txn_type(), t));
    if (t.Stat_txn_commit_abort() != 0)
        Line(w, Clause("COMMIT_ABORT", t.Stat_txn_commit_abort(), t));
    if (t.Stat_txn_trans_id().IsNotEmpty())
        Line(w, ZEST_String(("ID " + std::string(Quoted(t.Stat_txn_trans_id()).View())).c_str()));
    if (t.Stats_defined() != 0) {
        Line(w, ZEST_String("STATISTICS ARE"));
        zeutwk_write_stats(w, &t.Txn_stats(), t.Mod(), t.Name());
    }
    w.Write(0, ZEST_String(";"), 1);
    w.Blank_line();
    Rules(t);
}

void zeutwk_write_req(ZEWR_Report_writer& w, ZEWK_Request& r, long update)
{
    w.Blank_line();
    w.Write(4, ZEST_String(update ? "UPDATE REQUEST " : "REQUEST "), 0);
    w.Write(0, Quoted(r.Name()), 1);
    if (r.View_req_flag() == 1)
        w.Write(8, ZEST_String(("VIEW DML FOR REQUEST " + std::string(Quoted(r.View_req_name()).View())).c_str()), 1);
    w.Write(8, Clause("FREQUENCY", r.Frequency(), r), 0);
    if (r.Importance() != 0)
        Line(w, Clause("IMPORTANCE", r.Importance(), r));
    Line(w, ZEST_String(("SQL_HASH_ID " + std::to_string(r.Stat_req_sql_hash_id())).c_str()));
    Line(w, ZEST_String(("LIB_CACHE_ADDR " + std::string(Quoted(r.Stat_req_lib_cache_addr()).View())).c_str()));
    if (r.Stat_req_opt_mode().IsNotEmpty())
        Line(w, ZEST_String(("OPTIMIZER_MODE " + std::string(Quoted(r.Stat_req_opt_mode()).View())).c_str()));
    const struct {
        const char* keyword;
        long value;
    } clauses[] = {
        {"CORVAN_CMD_TYPE", r.Stat_req_cmd_type()},
        {"CURSOR_NUMBER", r.Stat_req_cursor_num()},
        {"DEPTH", r.Stat_req_depth()},
        {"MISSED", r.Stat_req_missed()},
        {"ROW_COUNT", r.Stat_req_row_cnt()},
        {"CURRENT_UID", r.Stat_req_cur_UID()},
        {"SCHEMA_UID", r.Stat_req_schema_UID()},
    };
    for (const auto& c : clauses)
        if (c.value != 0)
            Line(w, Clause(c.keyword, c.value, r));
    if (r.Stats_defined() != 0) {
        Line(w, ZEST_String("STATISTICS ARE"));
        zeutwk_write_stats(w, &r.Req_stats(), r.Mod(), r.Name());
    }
    if (r.SQL_stmt_len() != 0) {
        w.Blank_line();
        w.Blank_line();
        w.Write(0, r.SQL_stmt(), 0);
        // A "--" comment on the text's last line would swallow the ";".
        const std::string_view text = r.SQL_stmt().View();
        const std::size_t last_line = text.find_last_of('\n');
        if (text.find("--", last_line == std::string_view::npos ? 0 : last_line + 1) != std::string_view::npos)
            w.Blank_line();
    }
    w.Write(0, ZEST_String(";"), 1);
    w.Blank_line();
    Rules(r);
}
