// ZECN_Column: defaults, copies and the column's two repository rows
// (ZE_OBJECT and ZE_COLUMN), the loader of a table's columns, validation.
#include "zecn_column.h"

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeut_workbench.h"
#include "zesc_list.h"
#include "zesc_validate.h"

namespace {

const ZEDB_Statement kInsertColumn(
    "INSERT INTO ZE_COLUMN (ZE_COLUMN, ZE_UPD_MAX, ZE_UPD_AVG, ZE_UPD_SUM, ZE_CARD) VALUES (:1, :2, :3, :4, :5)");
// The value lists follow the bind numbers, not the places in the text: the id is :1 here and comes
// first in Update, but is :4 in kUpdateImp and comes last there.
const ZEDB_Statement kUpdateColumn(
    "UPDATE ZE_COLUMN SET ZE_CARD = :2, ZE_UPD_MAX = :3, ZE_UPD_AVG = :4, ZE_UPD_SUM = :5 WHERE ZE_COLUMN = :1");
const ZEDB_Statement
    kUpdateImp("UPDATE ZE_COLUMN SET ZE_UPD_MAX = :1, ZE_UPD_AVG = :2, ZE_UPD_SUM = :3 WHERE ZE_COLUMN = :4");
const ZEDB_Statement kUpdateCard("UPDATE ZE_COLUMN SET ZE_CARD = :1 WHERE ZE_COLUMN = :2");
// Select lists its targets in this same order, with the cardinality last.
const ZEDB_Statement
    kSelectColumn("SELECT ZE_UPD_MAX, ZE_UPD_AVG, ZE_UPD_SUM, ZE_CARD FROM ZE_COLUMN WHERE ZE_COLUMN = :1");
const ZEDB_Statement kDeleteColumn("DELETE FROM ZE_COLUMN WHERE ZE_COLUMN = :1");

}  // namespace

ZECN_Column::ZECN_Column()
{
    Type(ZE_K_OBJ_COLUMN);
    NameLength(30);
}

// Any member declared in this class itself other than m_sql is not copied and starts with its
// default.
ZECN_Column::ZECN_Column(const ZECN_Column& other) : ZEOB_Base(other), ZEEL_Element(other), m_sql(other.m_sql) { }

// Returns what the member holds after the Set, not the argument; the three setters below work the
// same way.
double ZECN_Column::Cardinality(double v)
{
    m_cardinality.Set(v);
    return m_cardinality;
}

double ZECN_Column::Upd_max(double v)
{
    m_updMax.Set(v);
    return m_updMax;
}

double ZECN_Column::Upd_avg(double v)
{
    m_updAvg.Set(v);
    return m_updAvg;
}

double ZECN_Column::Upd_sum(double v)
{
    m_updSum.Set(v);
    return m_updSum;
}

// Validates before the transaction is opened, so a refused column writes nothing here. The base
// row goes in first, as the ZE_COLUMN row is keyed by the object's id.
void ZECN_Column::Insert()
{
    Validate();
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Base::Insert();
    txn.Insert(kInsertColumn, ZEDB_Values{AddrId(), &m_updMax, &m_updAvg, &m_updSum, &m_cardinality});
    txn.Commit();
}

// Writes both rows inside one transaction, after validation.
void ZECN_Column::Update()
{
    Validate();
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Base::Update();
    txn.Update(kUpdateColumn, ZEDB_Values{AddrId(), &m_cardinality, &m_updMax, &m_updAvg, &m_updSum});
    txn.Commit();
}

// Writes only the three update figures, without validation and without touching the base row; the
// stored cardinality stays as it is.
void ZECN_Column::Update_imp()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(kUpdateImp, ZEDB_Values{&m_updMax, &m_updAvg, &m_updSum, AddrId()});
    txn.Commit();
}

// The counterpart of Update_imp: only the cardinality is written.
void ZECN_Column::Update_cardinality()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(kUpdateCard, ZEDB_Values{&m_cardinality, AddrId()});
    txn.Commit();
}

// Needs the id to be set; the mask is ignored, so a caller that wants filtering tests the status
// itself.
void ZECN_Column::Select(long /*mask*/)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    SelectById();
    txn.Select(kSelectColumn, ZEDB_Values{AddrId()}, ZEDB_Values{&m_updMax, &m_updAvg, &m_updSum, &m_cardinality});
    txn.Commit();
}

// A missing ZE_COLUMN row is tolerated, so a column with only its base row can still be deleted.
void ZECN_Column::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Base::Delete(flag);
    txn.DeleteIfExists(kDeleteColumn, ZEDB_Values{AddrId()});
    zeut_refresh();
    txn.Commit();
}

void ZECN_Column::SelectIdByName()
{
    zeob_require_row(SelectChildByNameType(1));
}

// The id has to be found first, because Select reads by id.
void ZECN_Column::SelectByName()
{
    SelectIdByName();
    Select(0);
}

// Loads the children of this object's parent that have its type. This object serves as the cursor:
// each fetch overwrites its id, and a mask other than 0 its status too. A mask of 0 loads every
// column.
void ZECN_Column::LoadRepositoryColumns(ZELI_List& list, long mask)
{
    // This stays in force on the caller's list after the call.
    list.SetDefaultCopyAction(ZELI_REFERENCE);
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{AddrParent(), AddrType()};
    ZEDB_Values results{AddrId()};
    txn.OpenStream(ZEST_String(Select_03), binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        if (mask != 0) {
            SelectStatus();
            if ((Status() & mask) == 0)
                continue;
        }
        std::unique_ptr<ZECN_Column> column(MakeEmpty());
        column->Mod(Mod());
        column->Id(Id());
        column->Select(mask);
        zesc_append(list, column.release(), ZELI_REFERENCE);
    }
    txn.CloseStream();
    txn.Commit();
}

// Creates ZECN_CvnColumn entries directly instead of through MakeEmpty, and leaves the list's
// default action alone, so the caller has to choose it beforehand. As above, this object's id is
// overwritten by each fetch.
void ZECN_CvnColumn::LoadRepositoryColumns(ZELI_List& list, long mask)
{
    // The same walk, but the entries take the list's own default action.
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{AddrParent(), AddrType()};
    ZEDB_Values results{AddrId()};
    txn.OpenStream(ZEST_String(Select_03), binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        if (mask != 0) {
            SelectStatus();
            if ((Status() & mask) == 0)
                continue;
        }
        auto column = std::make_unique<ZECN_CvnColumn>();
        column->Mod(Mod());
        column->Id(Id());
        column->Select(mask);
        zesc_append(list, column.release(), ZELI_DEFAULT_ACTION);
    }
    txn.CloseStream();
    txn.Commit();
}

void ZECN_Column::Validate()
{
    // No checks of its own beyond the frame.
    zesc_validate(*this, [] {});
}

// Handles the entries as ZECN_Column, so the list must hold nothing else.
void ZECN_Column::Purge_list(ZELI_List& list)
{
    zesc_purge<ZECN_Column>(list);
}
