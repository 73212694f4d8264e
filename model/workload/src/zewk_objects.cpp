// The data models of the workload tree's objects (zewk_objects.h).
#include "zewk_objects.h"

#include <charconv>
#include <system_error>

#include "zeob_instancestats.h"
#include "zesm_sql.h"
#include "zeut_utility.h"

// Sets the starting state of the workload tree's objects and holds the small conversions around
// them. Application, program, transaction and request share one pattern: the constructor calls
// Reset, which resets the base first and then sets type and defaults, so these stand whatever the
// base left. Transactions and requests also hold raw statistics, from which a display form is
// built on demand. The closing functions translate cycle words and check numbers given as text.
ZEWK_Workload::ZEWK_Workload()
{
    Type(ZE_K_OBJ_WORKLOAD);
    ZEST_String name;
    zeut_symbol(ZE_K_OBJ_WORKLOAD, name);
    Name(name);
}

ZEWK_Application::ZEWK_Application()
{
    NameLength(30);
    Reset();
}

void ZEWK_Application::Reset()
{
    ZEOB_Base::Reset();
    Type(ZE_K_OBJ_APPLICATION);
    Importance(5);
    Facility_code(0);
}

ZEWK_Program::ZEWK_Program()
{
    NameLength(30);
    Reset();
}

void ZEWK_Program::Reset()
{
    ZEOB_Base::Reset();
    Type(ZE_K_OBJ_PROGRAM);
    Importance(5);
    Frequency(1);
    Cycle_type(ZEWK_CYCLE_NONE);
}

ZEWK_Transaction::ZEWK_Transaction()
{
    NameLength(30);
    Reset();
}

void ZEWK_Transaction::Reset()
{
    ZEOB_Base::Reset();
    Type(ZE_K_OBJ_TRANSACTION);
    Importance(5);
    Frequency(1);
    zewk_clear_stats(&m_stats);
    m_duplicate = 0;
    m_modified = 0;
    m_req_count = 0;
    m_display.reset();
    m_req_list.reset();
}

// Builds a fresh display from the current statistics on each call. The object keeps ownership, so
// a pointer from an earlier call dies with the next call or with Reset.
zewk_stats_display_t* ZEWK_Transaction::Make_stats_display()
{
    m_display.reset(new zewk_stats_display_t);
    zewk_fill_stats_display(*m_display, m_stats);
    return m_display.get();
}

ZELI_List* ZEWK_Transaction::Req_list(ZELI_List* list)
{
    // The transaction takes over the list. Handing back the list already held must change nothing,
    // since resetting to the same pointer would free it and keep a dangling one.
    if (list != m_req_list.get())
        m_req_list.reset(list);
    return list;
}

void zewk_free_req_list::operator()(ZELI_List* list) const
{
    // Elements whose entry does not own them are deleted here, while the entries can still be
    // walked; the list goes last.
    for (const ZELI_ListEntry* e = list->Head(); e != nullptr; e = e->Next())
        if (!e->Owned())
            delete e->Element();
    delete list;
}

ZEWK_Request::ZEWK_Request()
{
    Reset();
}

void ZEWK_Request::Reset()
{
    ZEOB_Base::Reset();
    Type(ZE_K_OBJ_REQUEST);
    Importance(5);
    Frequency(1);
    Stat_req_lib_cache_addr(ZEST_String(ZESM_Sql::Default_cache()));
    zewk_clear_stats(&m_stats);
    m_stmt.Copy("");
    m_stmt_edit.Copy("");
    m_stmt_len = 0;
    m_validated = 0;
    m_hash_valid = 0;
    m_duplicate = 0;
    m_modified = 0;
    m_abs_imp.Set(5.0);
    m_abs_freq.Set(1.0);
    Stat_req_missed(0);
    Stat_req_row_cnt(0);
    m_display.reset();
}

long ZEWK_Request::Stat_req_missed() const
{
    return zess_big(m_missed);
}

long ZEWK_Request::Stat_req_missed(long v)
{
    return zess_big(m_missed, v);
}

long ZEWK_Request::Stat_req_row_cnt() const
{
    return zess_big(m_row_count);
}

long ZEWK_Request::Stat_req_row_cnt(long v)
{
    return zess_big(m_row_count, v);
}

ZEVABaseType* ZEWK_Request::NumColumn(int n)
{
    switch (n) {
    case RowStat_req_missed.slot: return &m_missed;
    case RowStat_req_row_cnt.slot: return &m_row_count;
    default: return ZEOB_Base::NumColumn(n);
    }
}

void ZEWK_Request::TakeRow(const ZEWK_Request& other, bool dates)
{
    ZEOB_Base::TakeRow(other, dates);
    m_missed = other.m_missed;
    m_row_count = other.m_row_count;
}

zewk_stats_display_t* ZEWK_Request::Make_stats_display()
{
    m_display.reset(new zewk_stats_display_t);
    zewk_fill_stats_display(*m_display, m_stats);
    return m_display.get();
}

const ZEST_String& ZEWK_Request::SQL_stmt(const ZEST_String& text)
{
    m_stmt.Copy(text);
    // The length counts the characters of the stored copy, and new text loses its validated mark.
    m_stmt_len = static_cast<long>(m_stmt.CharCount());
    m_validated = 0;
    return m_stmt;
}

namespace {

const char* const kCycleWords[] = {"NONE", "HOUR", "DAY", "WEEK", "MONTH", "QUARTER", "YEAR", "SHIFT"};

}  // namespace

const char* zewk_cycle_word(long cycle)
{
    // A number outside 0 to 7 reads as NONE; 2 gives DAY.
    return cycle >= 0 && cycle < 8 ? kCycleWords[cycle] : kCycleWords[0];
}

// The match is exact, case included; an unknown word gives -1, not the 0 of NONE.
long zewk_cycle_of_word(const ZEST_String& word)
{
    for (long i = 0; i < 8; ++i)
        if (word.View() == kCycleWords[i])
            return i;
    return -1;
}

bool zewk_written_past(std::string_view text, double bound)
{
    const std::size_t point = text.find('.');
    const std::string_view digits = text.substr(0, point);
    const auto plain = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
    // Signs, exponents and blanks fail here, as does ".5", which has no whole part; "5." passes.
    if (digits.empty() || !plain(digits) || (point != std::string_view::npos && !plain(text.substr(point + 1))))
        return false;
    unsigned long long whole = 0;
    const std::errc error = std::from_chars(digits.data(), digits.data() + digits.size(), whole).ec;
    // Only whole parts are compared: against 100, "101" is past and "100.9" is not. On overflow
    // from_chars leaves whole at 0, so the error must count as past. The bound must not be
    // negative.
    return error == std::errc::result_out_of_range || whole > static_cast<unsigned long long>(bound);
}
