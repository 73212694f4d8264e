// The KWF writer's shared parts (zewk_kwf_writer.h) and the statements of
// the workload tree's objects (zewk_objects.h).
#include "zewk_kwf_writer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zeut_settings.h"
#include "zemm_message.h"
#include "zepr_parser.h"
#include "zesm_sql.h"
#include "zesm_names.h"
#include "zest_visible.h"
#include "zewk_msgids.h"
#include "zeur_user_rule.h"
#include "zewk_objects.h"

namespace {

// One statement's text, composed in memory and handed to the report writer
// in one call (the writer counts its line ends): a call per line would cost
// more than the line. Blank_line and Write mirror the report writer's.
class Statement_text {
public:
    explicit Statement_text(ZEWR_Report_writer& w) : m_w(w) { m_text.reserve(1024); }
    void Blank_line() { m_text += '\n'; }
    void Write(long indent, std::string_view text, bool newline)
    {
        m_text.append(static_cast<std::size_t>(indent), ' ');
        m_text += text;
        if (newline)
            m_text += '\n';
    }
    // A clause on a new line eight blanks in.
    void Line(std::string_view text)
    {
        Blank_line();
        Write(8, text, false);
    }
    // Hands what was composed to the writer; with leading_blank_line a
    // first line end goes through the writer's Blank_line (which drops one
    // that starts the file), as when each line was written apart.
    void Flush(bool leading_blank_line = false)
    {
        if (leading_blank_line && !m_text.empty() && m_text.front() == '\n') {
            m_w.Blank_line();
            m_text.erase(0, 1);
        }
        if (m_text.empty())
            return;
        static const ZEST_String raw("%1");
        m_w.Printf(raw, ZEST_Arg(m_text.c_str()));
        m_text.clear();
    }
    ZEWR_Report_writer& Writer() { return m_w; }

private:
    ZEWR_Report_writer& m_w;
    std::string m_text;
};

// A value KWF can hold: a negative one becomes 0 with warning 9044 naming
// the object and the item (its keyword without the padding).
long Writable(long value, const ZEST_String& object, std::string_view item)
{
    if (value >= 0)
        return value;
    while (!item.empty() && item.back() == ' ')
        item.remove_suffix(1);
    zemm_signal(ZEWK_MSG_NEGATIVE_STATISTIC, object, ZEST_String(std::string(item).c_str()), value);
    return 0;
}

// keyword (padded to 20 characters), then the value as "%10.2f" writes a
// whole number: its digits and ".00", right-aligned in ten columns, a wider
// value widening the field. A keyword that fills its 20 characters is
// still followed by a blank: the scanner would read keyword and value as
// one word.
void Counter(Statement_text& out, const char* keyword, long value, bool skip_zero, const ZEST_String& object)
{
    if (skip_zero && value == 0)
        return;
    char number[32];
    char* end = std::to_chars(number, number + 24, Writable(value, object, keyword)).ptr;
    std::memcpy(end, ".00", 3);
    const long length = static_cast<long>(end + 3 - number);
    const std::string_view word(keyword);
    const long separator = word.empty() || word.back() == ' ' ? 0 : 1;
    out.Blank_line();
    out.Write(16, keyword, false);
    out.Write(std::max(length < 10 ? 10 - length : 0, separator),
              std::string_view(number, static_cast<std::size_t>(length)), false);
}

// A text attribute the object has: neither empty nor missing ("-999", what
// a NULL column fetches as).
bool Has(const ZEST_String& text)
{
    return text.IsNotEmpty() && !text.IsMissing();
}

// text between single quotes, inner quotes doubled.
std::string Quoted(std::string_view text)
{
    // A literal stays on its line: control characters are written visible
    // (the reader would drop a line break and keep nothing of it).
    std::string out = "'";
    for (const char c : zest_visible(text)) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += "'";
    return out;
}

void Time(Statement_text& out, const char* keyword, const ZEST_String& text)
{
    if (!Has(text))
        return;
    out.Blank_line();
    out.Write(16, std::string(keyword) + Quoted(text.View()), false);
}

void Stats(Statement_text& out, stats_struct* s, unsigned long modification_word, const ZEST_String& object)
{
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
        Counter(out, c.keyword, c.value, skip_zero, object);
    Time(out, "TIMESTAMP_START         ", s->start_time);
    Time(out, "TIMESTAMP_END           ", s->end_time);
    Counter(out, "TIMESTAMP_NANO_START", s->nano_start_time, skip_zero, object);
    Counter(out, "TIMESTAMP_NANO_END  ", s->nano_end_time, skip_zero, object);
    if (s->elapsed != 0) {
        out.Blank_line();
        const long elapsed = Writable(s->elapsed, object, "ELAPSED");
        out.Write(16, "ELAPSED                 " + std::to_string(elapsed), false);
    }
}

}  // namespace

void zeutwk_write_stats(ZEWR_Report_writer& w, stats_struct* s, unsigned long modification_word,
                        const ZEST_String& object)
{
    if (s == nullptr)
        return;
    Statement_text out(w);
    Stats(out, s, modification_word, object);
    out.Flush(true);
}

ZEST_String& zewk_kwf_file_name(ZEST_String& full, const ZEST_String& name, int32_t output)
{
    ZEST_String spec;
    zeut_getenv(ZEST_String("default_kwf"), spec);
    if (spec.IsEmpty())
        spec = ".kwf";
    return zefl_construct_filename(full, name, spec, output);
}

// ---- The statements of the workload tree.

namespace {

// "KEYWORD n" for a clause; a negative n becomes 0 with warning 9044.
std::string Clause(const char* keyword, long value, const ZEOB_Base& object)
{
    const long n = Writable(value, object.Name(), keyword);
    return std::string(keyword) + " " + std::to_string(n);
}

void Rules(const ZEOB_Base& object)
{
    if (object.Mod_is_set(ZEWK_MOD_EXPORT_RULES))
        ZEUR_User_rule::Export_object(object.Id(), 2);
}

// The statement's first line: a blank line through the report writer
// (which drops one that starts the file), then the keyword and the name.
void Opening(Statement_text& out, const char* keyword, long update, const ZEST_String& name, bool newline)
{
    out.Writer().Blank_line();
    out.Write(4, update ? std::string("UPDATE ") + keyword : std::string(keyword), false);
    out.Write(0, " " + Quoted(name.View()), newline);
}

}  // namespace

void zeutwk_write_header(ZEWR_Report_writer& w, ZEWK_Workload* workload, const ZEST_String& session_name, long)
{
    // The first line end is written as text: a blank line that starts the
    // page would be dropped.
    w.Write(0, ZEST_String(""), 1);
    Statement_text out(w);
    if (workload != nullptr && (workload->Status() & 0x1) != 0) {
        ZEST_String text;
        text.LoadMessage(ZEWK_MSG_INVALID_WORKLOAD);
        out.Blank_line();
        out.Write(0, "--", true);
        out.Write(0, "-- " + std::string(text.View()), true);
        out.Write(0, "--", true);
        out.Blank_line();
    }
    out.Blank_line();
    out.Write(0, "WORKLOAD FOR TUNING_SESSION " + Quoted(session_name.View()), false);
    if (workload != nullptr && workload->Mod_is_set(ZEWK_MOD_EXPORT_RULES)) {
        out.Blank_line();
        out.Blank_line();
        out.Write(4, "UDR FILE IS " + Quoted(workload->UDR_file().View()), false);
        ZEUR_User_rule::Export_object(workload->Id(), 2);
    }
    out.Write(0, ";", true);
    out.Flush();
}

void zeutwk_write_appl(ZEWR_Report_writer& w, ZEWK_Application& a, long update)
{
    Statement_text out(w);
    Opening(out, "APPLICATION", update, a.Name(), false);
    if (a.Importance() != 0)
        out.Line(Clause("IMPORTANCE", a.Importance(), a));
    out.Write(0, ";", true);
    out.Flush();
    Rules(a);
}

void zeutwk_write_prog(ZEWR_Report_writer& w, ZEWK_Program& p, long update)
{
    Statement_text out(w);
    Opening(out, "BUSINESS_UNIT", update, p.Name(), true);
    out.Write(8, std::string("CYCLE ") + zewk_cycle_word(p.Cycle_type()), true);
    out.Write(8, Clause("FREQUENCY", p.Frequency(), p), false);
    if (p.Importance() != 0)
        out.Line(Clause("IMPORTANCE", p.Importance(), p));
    out.Write(0, ";", true);
    out.Flush();
    Rules(p);
}

void zeutwk_write_trans(ZEWR_Report_writer& w, ZEWK_Transaction& t, long update)
{
    Statement_text out(w);
    Opening(out, "TRANSACTION", update, t.Name(), true);
    out.Write(8, Clause("FREQUENCY", t.Frequency(), t), false);
    if (t.Importance() != 0)
        out.Line(Clause("IMPORTANCE", t.Importance(), t));
    if (t.Stat_txn_type() != 0)
        out.Line(Clause("TYPE", t.Stat_txn_type(), t));
    if (t.Stat_txn_commit_abort() != 0)
        out.Line(Clause("COMMIT_ABORT", t.Stat_txn_commit_abort(), t));
    if (Has(t.Stat_txn_trans_id()))
        out.Line("ID " + Quoted(t.Stat_txn_trans_id().View()));
    if (t.Stats_defined() != 0) {
        out.Line("STATISTICS ARE");
        Stats(out, &t.Txn_stats(), t.Mod(), t.Name());
    }
    out.Write(0, ";", true);
    out.Blank_line();
    out.Flush();
    Rules(t);
}

namespace {

// How text, followed by what the writer puts after it, reads back from the
// file: the number (from 1) of a line of it the reader takes apart (a REMARK
// or EXIT line, a directive); else -1 when it does not parse as one
// statement from kwf_req_goal (a text laid out from such a parse is not
// parsed again); else 0: as one request statement and nothing else. The
// parse's messages are dropped; those pending before stay.
long Read_back_fault(const std::string& written, zewk_req_text_t text)
{
    long line = 1;
    for (std::size_t start = 0; start <= written.size(); ++line) {
        const std::size_t end = std::min(written.find('\n', start), written.size());
        if (zepr_line_read_apart(std::string_view(written).substr(start, end - start)))
            return line;
        start = end + 1;
    }
    if (text == zewk_req_text_t::laid_out)
        return 0;
    ZEMM_DiscardScope scope;
    try {
        ZESM_Sql sql;
        sql.Statement(ZEST_String(written.c_str()));
        sql.Parse(ZEST_String("kwf_req_goal"));
    } catch (const ZEEX_Exception&) {
        return -1;
    }
    return 0;
}

// What follows a request's text: what closes a comment, quoted text or
// hint left open at its end (a "--" comment: a line end), then the ";" that
// ends the request, unless the text ends in a ";" of its own.
struct Text_end {
    std::string closing;
    std::string terminator;
};

Text_end End_of_text(std::string_view text, zewk_req_text_t kind)
{
    // A text laid out from a parse ends in nothing left open: the parse
    // read the ";" after it as the end of its statement.
    Text_end end{kind == zewk_req_text_t::laid_out ? std::string() : zesm_text_closing(text), ";"};
    std::string_view trimmed = text;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.remove_suffix(1);
    if (end.closing.empty() && !trimmed.empty() && trimmed.back() == ';')
        end.terminator.clear();
    return end;
}

}  // namespace

void zeutwk_write_req(ZEWR_Report_writer& w, ZEWK_Request& r, long update, zewk_req_text_t text)
{
    // The text goes into the file as it is only when the reader takes it
    // back as this request's statement and nothing more: a text that does
    // not parse, or holds more than one statement, would let the reader
    // resume inside it and take what follows as statements of the file;
    // a line the reader takes apart (REMARK, EXIT) would not be read as
    // part of it. Such a request is left out, named in a warning that says
    // which.
    Text_end text_end;
    if (r.SQL_stmt_len() != 0) {
        text_end = End_of_text(r.SQL_stmt().View(), text);
        const std::string written = std::string(r.SQL_stmt().View()) + text_end.closing + text_end.terminator;
        const long fault = Read_back_fault(written, text);
        if (fault < 0) {
            zemm_signal(ZEWK_MSG_TEXT_LEFT_OUT, r.Name());
            return;
        }
        if (fault > 0) {
            zemm_signal(ZEWK_MSG_TEXT_LINE_READ_APART, r.Name(), ZEST_Arg(fault, "%ld"));
            return;
        }
    }
    Statement_text out(w);
    Opening(out, "REQUEST", update, r.Name(), true);
    if (r.View_req_flag() == 1)
        out.Write(8, "VIEW DML FOR REQUEST " + Quoted(r.View_req_name().View()), true);
    out.Write(8, Clause("FREQUENCY", r.Frequency(), r), false);
    if (r.Importance() != 0)
        out.Line(Clause("IMPORTANCE", r.Importance(), r));
    out.Line("SQL_HASH_ID " + std::to_string(r.Stat_req_sql_hash_id()));
    // Always written; a request without an address gets an empty one.
    const ZEST_String& address = r.Stat_req_lib_cache_addr();
    out.Line("LIB_CACHE_ADDR " + Quoted(Has(address) ? address.View() : std::string_view()));
    if (Has(r.Stat_req_opt_mode()))
        out.Line("OPTIMIZER_MODE " + Quoted(r.Stat_req_opt_mode().View()));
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
            out.Line(Clause(c.keyword, c.value, r));
    if (r.Stats_defined() != 0) {
        out.Line("STATISTICS ARE");
        Stats(out, &r.Req_stats(), r.Mod(), r.Name());
    }
    if (r.SQL_stmt_len() != 0) {
        out.Blank_line();
        out.Blank_line();
        // The text goes out as it is (its line ends included). A "--"
        // comment on its last line would swallow the ";": it goes on a line
        // of its own. A comment, quoted text or hint left open would swallow
        // it and every statement after it: what closes it follows the text.
        out.Flush();
        w.Write(0, r.SQL_stmt(), 0);
        if (text_end.closing == "\n") {
            out.Blank_line();
        } else if (!text_end.closing.empty()) {
            zemm_signal(ZEWK_MSG_TEXT_CLOSED, r.Name(), ZEST_String(text_end.closing.c_str()));
            out.Write(0, text_end.closing, false);
        }
        out.Write(0, text_end.terminator, true);
    } else {
        out.Write(0, ";", true);
    }
    out.Blank_line();
    out.Flush();
    Rules(r);
}
