// ZESS_Statement: the session statements of ZE_SS and their stored
// statements (zesm_session_statement.h).
#include "zesm_session_statement.h"

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_signal.h"
#include "zesm_msgids.h"
#include "zesm_sql.h"

namespace {

// NEXTVAL is drawn once for each row of ZE_REP_CONTROL, so that table's row count decides how many
// ids one query yields.
const ZEDB_Statement kNextId("SELECT ZE_SS_SEQUENCE.NEXTVAL FROM ZE_REP_CONTROL");
// The binds are positional: the value list in Insert must keep this column order, and the two
// SELECTs below depend on the order of their output lists in the same way.
const ZEDB_Statement kInsert("INSERT INTO ZE_SS (ZE_ID,ZE_TUNE,ZE_SQL_ID,ZE_IMP,ZE_PARENT,ZE_TYPE) VALUES (:1, :2, :3, "
                             ":4, :5, :6)");
const ZEDB_Statement kSelect("SELECT ZE_TUNE,ZE_SQL_ID,ZE_IMP,ZE_PARENT,ZE_TYPE FROM ZE_SS WHERE ZE_ID = :1");
const ZEDB_Statement kSelectRow("SELECT ZE_ID,ZE_TUNE,ZE_SQL_ID,ZE_IMP,ZE_PARENT,ZE_TYPE FROM ZE_SS WHERE ROWID = :1");
const ZEDB_Statement kDelete("DELETE FROM ZE_SS WHERE ZE_ID = :1");
const ZEDB_Statement kDeleteRow("DELETE FROM ZE_SS WHERE ROWID = :1");
const ZEDB_Statement kRows("SELECT ROWID FROM ZE_SS WHERE ZE_TUNE = :1");

[[noreturn]] void Link_missing()
{
    ZEST_String what;
    what.LoadMessage(ZESM_MSG_SESSION_STATEMENT);
    zesm_signal_not_found(what);
}

}  // namespace

ZESS_Statement::ZESS_Statement() = default;

ZESS_Statement::ZESS_Statement(const ZESS_Statement& other)
{
    *this = other;
}

// Replaces the row list with clones of the other's elements, so the two objects can be changed or
// destroyed independently.
ZESS_Statement& ZESS_Statement::operator=(const ZESS_Statement& other)
{
    // Without this test a self-assignment would purge the very list it is about to copy.
    if (&other == this)
        return *this;
    m_mod = other.m_mod;
    Purge_list();
    for (const ZELI_ListEntry* e = other.m_rows.Head(); e != nullptr; e = e->Next())
        m_rows.Append(e->Element(), ZELI_CLONE);
    m_tune.Set(other.m_tune.Int());
    m_parent.Set(other.m_parent.Int());
    m_type.Set(other.m_type.Int());
    m_id.Set(other.m_id.Int());
    m_sqlId.Set(other.m_sqlId.Int());
    m_imp.Set(other.m_imp.Float());
    m_statement.Copy(other.m_statement);
    return *this;
}

ZESS_Statement::~ZESS_Statement()
{
    Purge_list();
}

namespace {

// Sets an integer value from a long and returns what it holds.
long Set_int(ZEVA_Int& value, long x)
{
    value.Set(static_cast<int32_t>(x));
    return value.Int();
}

}  // namespace

long ZESS_Statement::Tune(long id)
{
    return Set_int(m_tune, id);
}

long ZESS_Statement::Parent(long id)
{
    return Set_int(m_parent, id);
}

long ZESS_Statement::Type(long type)
{
    return Set_int(m_type, type);
}

long ZESS_Statement::Id(long id)
{
    return Set_int(m_id, id);
}

long ZESS_Statement::Sql_id(long id)
{
    return Set_int(m_sqlId, id);
}

double ZESS_Statement::Imp(double imp)
{
    m_imp.Set(imp);
    return Imp();
}

const ZEST_String& ZESS_Statement::Statement(const ZEST_String& text)
{
    // Zero marks the text as not yet stored: the next Insert then creates a statement for it
    // instead of linking to the former one.
    m_sqlId.Set(0);
    return m_statement.Copy(text);
}

// With Sql_id 0 the text is stored first and the link takes the new id: if sql.Id() gives 57,
// ZE_SQL_ID becomes 57. With any other Sql_id only the link row is written and m_statement is
// ignored.
void ZESS_Statement::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Sql_id() == 0) {
        ZESM_Sql sql;
        sql.Statement(m_statement);
        sql.Tune(Tune());
        sql.Insert();
        Sql_id(sql.Id());
    }
    // Overwrites any id set through Id() before.
    if (txn.Select(kNextId, nullptr, ZEDB_Values{&m_id}) != 7083)
        zeex_signal_throw(ZESM_MSG_REPOSITORY_INVALID);
    txn.ExecuteSql(kInsert, ZEDB_Values{&m_id, &m_tune, &m_sqlId, &m_imp, &m_parent, &m_type});
    txn.Commit();
}

void ZESS_Statement::Load_text()
{
    // Without kLoadText m_statement keeps its former content, which need not belong to the row
    // just read.
    if (!Mod_is_set(kLoadText))
        return;
    ZESM_Sql sql;
    sql.Id(Sql_id());
    sql.Select();
    m_statement.Copy(sql.Statement());
}

void ZESS_Statement::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    if (txn.Select(kSelect, ZEDB_Values{&m_id}, ZEDB_Values{&m_tune, &m_sqlId, &m_imp, &m_parent, &m_type}) != 7083)
        Link_missing();
    // Must follow the row's select, which fills the Sql_id that the text is looked up by.
    Load_text();
    txn.Commit();
}

void ZESS_Statement::Select(ZEVA_RowId& rowid)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    if (txn.Select(kSelectRow, ZEDB_Values{&rowid},
                   ZEDB_Values{&m_id, &m_tune, &m_sqlId, &m_imp, &m_parent, &m_type}) != 7083)
        Link_missing();
    Load_text();
    txn.Commit();
}

// Expects the row to be selected already, since Sql_id names the stored statement to delete along
// with it. key must fit the bind of delete_sql: the id for kDelete, the row id for kDeleteRow.
void ZESS_Statement::Delete_selected(const ZEDB_Statement& delete_sql, ZEVABaseType* key)
{
    ZESM_Sql sql;
    sql.Id(Sql_id());
    sql.Delete();
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Delete(delete_sql, ZEDB_Values{key});
    txn.Commit();
}

void ZESS_Statement::Delete()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Select();
    Delete_selected(kDelete, &m_id);
    txn.Commit();
}

void ZESS_Statement::Delete(ZEVA_RowId& rowid)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Select(rowid);
    Delete_selected(kDeleteRow, &rowid);
    txn.Commit();
}

// Collects the row ids of this tune first and deletes after the stream is closed, so no row is
// removed while the query is still being read.
void ZESS_Statement::Purge()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZELI_List rows(ZELI_CLONE);
    {
        ZEVA_RowId rowid;
        // The stream keeps the two lists until it is closed.
        ZEDB_Values in{&m_tune};
        ZEDB_Values out{&rowid};
        txn.OpenStream(kRows, in, out);
        // Each fetch overwrites the same rowid, hence the clone.
        while (txn.Select() == 7083)
            rows.Append(&rowid, ZELI_CLONE);
        txn.CloseStream();
    }
    // A separate object takes the selected rows, so this one's fields stay as they were.
    ZESS_Statement link;
    for (const ZELI_ListEntry* e = rows.Head(); e != nullptr; e = e->Next())
        link.Delete(*static_cast<ZEVA_RowId*>(e->Element()));
    txn.Commit();
}

void ZESS_Statement::Load()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Keeps a repeated Load from listing rows twice.
    Purge_list();
    ZEVA_RowId rowid;
    ZEDB_Values in{&m_tune};
    ZEDB_Values out{&rowid};
    txn.OpenStream(kRows, in, out);
    while (txn.Select() == 7083)
        m_rows.Append(&rowid, ZELI_CLONE);
    txn.CloseStream();
    txn.Commit();
}

// Hands out the list's own element, not a copy: don't hold it across Load or an assignment, which
// purge the list.
ZEVA_RowId* ZESS_Statement::First()
{
    return static_cast<ZEVA_RowId*>(m_rows.First());
}

ZEVA_RowId* ZESS_Statement::Next()
{
    return static_cast<ZEVA_RowId*>(m_rows.Next());
}
