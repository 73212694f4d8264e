// The data models of the workload tree's objects (zewk_objects.h).
#include "zewk_objects.h"

#include "zesm_sql.h"
#include "zeut_utility.h"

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

zewk_stats_display_t* ZEWK_Transaction::Make_stats_display()
{
    m_display.reset(new zewk_stats_display_t);
    zewk_fill_stats_display(*m_display, m_stats);
    return m_display.get();
}

ZELI_List* ZEWK_Transaction::Req_list(ZELI_List* list)
{
    if (list != m_req_list.get())
        m_req_list.reset(list);
    return list;
}

void zewk_free_req_list::operator()(ZELI_List* list) const
{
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
    m_display.reset();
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
    m_stmt_len = static_cast<long>(m_stmt.CharCount());
    m_validated = 0;
    return m_stmt;
}

namespace {

const char* const kCycleWords[] = {"NONE", "HOUR", "DAY", "WEEK", "MONTH", "QUARTER", "YEAR", "SHIFT"};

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
