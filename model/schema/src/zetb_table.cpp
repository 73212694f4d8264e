// ZETB_Table and ZETB_CvnTable: defaults, copies and the ownership of the
// column and constraint lists.
#include "zetb_table.h"

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zesc_list.h"

// Sets up a table object's defaults, copies its scalar state and frees the column and constraint
// lists it owns; the derived class overrides some number slots after the base constructor has
// zeroed them all.
ZETB_Table::ZETB_Table()
{
    Type(ZE_K_OBJ_TABLE);
    NameLength(30);
    Table_type(ZETB_TABLE);
    for (ZEVA_Int& n : m_num)
        n.Set(static_cast<int32_t>(0));
}

// The column and constraint lists are left out, so the copy starts without the source's children
// and its destructor cannot purge them.
ZETB_Table::ZETB_Table(const ZETB_Table& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_flags(other.m_flags), m_analysisStatus(other.m_analysisStatus),
      m_view(other.m_view)
{
    for (int i = 0; i < 10; ++i)
        m_num[i] = other.m_num[i];
}

ZETB_Table::~ZETB_Table()
{
    Purge();
}

long ZETB_Table::Analysis_status(long v)
{
    m_analysisStatus.Set(static_cast<int32_t>(v));
    return m_analysisStatus.Int();
}

double ZETB_Table::Cardinality(double v)
{
    m_cardinality.Set(v);
    return m_cardinality;
}

// Slots count from 1, so n must be 1 to 10: Num(1, v) writes m_num[0].
long ZETB_Table::Num(int n, long v)
{
    m_num[n - 1].Set(static_cast<int32_t>(v));
    return m_num[n - 1].Int();
}

// ValidateRepositoryTables calls this before the destructor does so again, so both purges must
// accept lists already purged.
void ZETB_Table::Purge()
{
    ZECN_Column::Purge_list(m_columns);
    ZECT_Constraint::Purge_list(m_constraints);
}

void ZETB_Table::Purge_list(ZELI_List& list)
{
    zesc_purge<ZETB_Table>(list);
}

ZETB_CvnTable::ZETB_CvnTable()
{
    // Slots 5 to 10 keep the base constructor's 0.
    for (int n = 1; n <= 4; ++n) {
        Num(n, -999);
        AddrNum(n)->DataType(ZEVA_K_USE_DEFAULTED);
    }
}

ZETB_CvnTable::ZETB_CvnTable(const ZETB_CvnTable& other)
    : ZETB_Table(other), m_collectedTableType(other.m_collectedTableType)
{ }

void ZETB_CvnTable::Containers(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_COLUMN, ZE_K_OBJ_CONSTRAINT, 0});
}

void ZETB_CvnTable::RulesCategories(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_COMMON, ZE_K_OBJ_TABLE, 411, 410, 0});
}
