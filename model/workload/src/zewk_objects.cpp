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
}

const ZEST_String& ZEWK_Request::SQL_stmt(const ZEST_String& text)
{
    m_stmt.Copy(text);
    m_stmt_len = static_cast<long>(m_stmt.CharCount());
    m_validated = 0;
    return m_stmt;
}
