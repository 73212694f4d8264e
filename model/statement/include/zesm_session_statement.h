// ZESS_Statement, a session statement: one row of ZE_SS linking a tuning
// session to a stored statement (ZESM_Sql) with an importance, a parent and
// a type. The rule package library attaches statements to a session with it,
// lists them, reads them back with or without their text, and purges them.
#pragma once

#include "zeli_list.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zeva_rowid.h"

class ZEDB_Statement;

class ZESS_Statement {
public:
    // Mod bit: Select also loads the statement's text.
    static constexpr long kLoadText = 0x4000;

    ZESS_Statement();
    // Copies Mod, the row ids found by Load, the six values and the text.
    ZESS_Statement(const ZESS_Statement& other);
    ZESS_Statement& operator=(const ZESS_Statement& other);
    ~ZESS_Statement();

    long Mod() const { return m_mod; }
    long Mod(long mod) { return m_mod = mod; }
    // 1 when any of bits is set in Mod.
    long Mod_is_set(long bits) const { return (m_mod & bits) != 0 ? 1 : 0; }

    long Tune() const { return m_tune.Int(); }
    long Tune(long id);
    long Parent() const { return m_parent.Int(); }
    long Parent(long id);
    long Type() const { return m_type.Int(); }
    long Type(long type);
    long Id() const { return m_id.Int(); }
    long Id(long id);
    long Sql_id() const { return m_sqlId.Int(); }
    long Sql_id(long id);
    double Imp() const { return m_imp.Float(); }
    double Imp(double imp);
    const ZEST_String& Statement() const { return m_statement; }
    // A new text: Sql_id becomes 0, so Insert stores the text (or adds a
    // reference to an equal stored statement).
    const ZEST_String& Statement(const ZEST_String& text);
    ZEVA_Int* AddrTune() { return &m_tune; }
    ZEVA_Int* AddrParent() { return &m_parent; }
    ZEVA_Int* AddrType() { return &m_type; }
    ZEVA_Int* AddrId() { return &m_id; }
    ZEVA_Int* AddrSql_id() { return &m_sqlId; }
    ZEVAFloat* AddrImp() { return &m_imp; }

    // Stores the link (its own read-write transaction): with Sql_id 0 the
    // text is stored first (ZESM_Sql::Insert; Tune is its session) and
    // Sql_id takes its id; Id from ZE_SS_SEQUENCE (no control row: 7041).
    void Insert();
    // Reads link Id, or the link at rowid: Tune, Sql_id, Imp, Parent, Type
    // (and Id by row id); with kLoadText in Mod also the text (Sql_id
    // kept). No row: message 7053 ("session statement"), ZEEX_Error 7053.
    void Select();
    void Select(ZEVA_RowId& rowid);
    // Deletes link Id, or the link at rowid, dropping its reference to the
    // stored statement (the last reference deletes the statement). No row:
    // as Select; nothing changes.
    void Delete();
    void Delete(ZEVA_RowId& rowid);
    // Deletes every link of session Tune, each dropping its reference; a
    // failure leaves all of them.
    void Purge();
    // Lists the row ids of the links of session Tune for First and Next.
    void Load();
    // The first row id Load found (null when none), then the following ones
    // (null at the end).
    ZEVA_RowId* First();
    ZEVA_RowId* Next();

private:
    void Purge_list() { m_rows.Purge(); }
    // With kLoadText in Mod: Statement = the text of stored statement Sql_id.
    void Load_text();
    // Drops the reference of Sql_id and deletes the row by delete_sql.
    void Delete_selected(const ZEDB_Statement& delete_sql, ZEVABaseType* key);

    long m_mod = 0;
    ZELI_List m_rows{ZELI_CLONE};
    ZEVA_Int m_tune{0};
    ZEVA_Int m_parent{0};
    ZEVA_Int m_type{0};
    ZEVA_Int m_id{0};
    ZEVA_Int m_sqlId{0};
    ZEVAFloat m_imp{0.0};
    ZEST_String m_statement;
};
