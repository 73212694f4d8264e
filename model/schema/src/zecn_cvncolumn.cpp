// ZECN_CvnColumn: the datatype names and texts, collection from the target's
// SYS.DBA_TAB_COLUMNS, the DDL and volume-file lines and the property page.
#include <cstdio>
#include <string>

#include "zecn_column.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zesc_list.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zesm_names.h"
#include "zeut_workbench.h"

namespace {

// Several spellings share one code: FLOAT, REAL and INTEGER end as ZECN_NUMBER, so a column
// collected as FLOAT is later written as NUMBER. Get_datatype compares for exact equality, so a
// new entry must be spelled as the edited key comes out.
const struct {
    const char* name;
    zecn_datatype_t code;
} kDatatypeNames[] = {
    {"NUMBER", ZECN_NUMBER},
    {"SMALLINT", ZECN_NUMBER},
    {"INTEGER", ZECN_NUMBER},
    {"DECIMAL", ZECN_NUMBER},
    {"NUMERIC", ZECN_NUMBER},
    {"REAL", ZECN_NUMBER},
    {"DOUBLE_PRECISION", ZECN_NUMBER},
    {"FLOAT", ZECN_NUMBER},
    {"CHAR", ZECN_CHAR},
    {"VARCHAR2", ZECN_VARCHAR2},
    {"VARCHAR", ZECN_VARCHAR},
    {"DATE", ZECN_DATE},
    {"LONG", ZECN_LONG},
    {"LONGVARCHAR", ZECN_LONG_VARCHAR},
    {"RAW", ZECN_RAW},
    {"LONGRAW", ZECN_LONG_RAW},
    {"ROWID", ZECN_ROWID},
    {"MLSLABEL", ZECN_MLSLABEL},
};

// The datatype code is the index here, so the texts must stay in the order of the codes, with
// MLSLABEL last. A new code needs its text at the same place and the upper bound in DatatypeText
// moved with it.
const char* const kDatatypeTexts[] = {"UNDEFINED", "VARCHAR", "VARCHAR2", "NUMBER", "LONG", "LONG VARCHAR",
                                      "LONG RAW",  "DATE",    "RAW",      "ROWID",  "CHAR", "MLSLABEL"};

// A code outside the table's range gives "UNDEFINED" instead of reading past the array.
const char* DatatypeText(zecn_datatype_t type)
{
    return type >= ZECN_UNDEFINED && type <= ZECN_MLSLABEL ? kDatatypeTexts[type] : kDatatypeTexts[0];
}

}  // namespace

// The text built by AttributesOnEdit is not taken over here. CollectTargetColumns makes its list
// elements with this constructor, so a field missing from it would be lost for collected columns.
ZECN_CvnColumn::ZECN_CvnColumn(const ZECN_CvnColumn& other)
    : ZECN_Column(other), m_collectedDatatype(other.m_collectedDatatype)
{ }

// The name is edited in a copy, so the caller's text stays as it was. An unknown name is no error:
// it gives ZECN_UNDEFINED.
zecn_datatype_t ZECN_CvnColumn::Get_datatype(const ZEST_String& name)
{
    ZEST_String key(name);
    key.Edit(64 | 8);
    for (const auto& entry : kDatatypeNames) {
        if (key.View() == entry.name)
            return entry.code;
    }
    return ZECN_UNDEFINED;
}

void ZECN_CvnColumn::Format_datatype(ZEST_String& text, zecn_datatype_t type)
{
    text += DatatypeText(type);
}

// Writes the type with the lengths that apply to it. NUMBER with precision 10 and scale 2 gives
// "NUMBER(10,2)", with scale 0 "NUMBER(10)", and with precision 0 plain "NUMBER", whatever the
// scale.
void ZECN_CvnColumn::Format_datatype(ZEST_String& text, zecn_datatype_t type, long size, long precision, long scale)
{
    text += DatatypeText(type);
    auto number = [](long n) { return std::to_string(n); };
    switch (type) {
    case ZECN_VARCHAR:
    case ZECN_VARCHAR2:
    case ZECN_LONG_VARCHAR:
    case ZECN_RAW:
        if (size >= 1)
            text += ("(" + number(size) + ")").c_str();
        break;
    // A length of 1 is what CHAR means without a length, so it is left out: size 1 gives "CHAR",
    // size 2 "CHAR(2)". The variable types above do write "(1)".
    case ZECN_CHAR:
        if (size >= 2)
            text += ("(" + number(size) + ")").c_str();
        break;
    case ZECN_NUMBER:
        if (precision >= 1) {
            std::string s = "(" + number(precision);
            if (scale >= 1)
                s += "," + number(scale);
            text += (s + ")").c_str();
        }
        break;
    default: break;
    }
}

// This object is the prototype: its schema and table names select the rows, its own fields receive
// them, and a copy of it goes into the list for each row. Afterwards it still holds the values of
// the last row fetched.
void ZECN_CvnColumn::CollectTargetColumns(ZELI_List& list)
{
    list.SetDefaultCopyAction(ZELI_REFERENCE);
    ZEDB_ReadOnlyTargetTxn txn;
    const ZEDB_Statement& sql =
        ZECO_TargetSession::Statement("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM " +
                                      ZECO_TargetSession::TargetView("SYS.DBA_TAB_COLUMNS") +
                                      " WHERE OWNER = :1 AND TABLE_NAME = :2 ORDER BY COLUMN_ID ASC");
    ZEDB_Values binds{AddrLschema_name(), AddrTable_name()};
    // The name is fetched into a scratch text and checked against the
    // column's limit before it is kept (7087 for a longer name).
    ZEST_String name;
    // The targets stand in the order of the SELECT list. The type name arrives as text and is
    // translated per row below.
    ZEDB_Values results{&name, &m_collectedDatatype, AddrSize(), AddrPrecision(), AddrScale()};
    txn.OpenStream(sql, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        zeut_refresh();
        Name(name);
        // Copied after the fetch and after the name is set, because the next Select overwrites the
        // same fields.
        auto column = std::make_unique<ZECN_CvnColumn>(*this);
        column->Datatype(Get_datatype(m_collectedDatatype));
        // From release() on, the list's entry is what refers to the column; until then the
        // unique_ptr frees it if a step throws.
        zesc_append(list, column.release(), ZELI_REFERENCE);
    }
    txn.CloseStream();
    txn.Commit();
}

// Reads one column, found by schema, table and column name. The fetch result goes through
// zeob_require_row, while CollectANAStats lets it pass unchecked.
void ZECN_CvnColumn::Collect()
{
    ZEDB_ReadOnlyTargetTxn txn;
    const ZEST_String sql(("SELECT DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NUM_DISTINCT FROM " +
                           ZECO_TargetSession::TargetView("SYS.DBA_TAB_COLUMNS") +
                           " WHERE OWNER = :1 AND TABLE_NAME = :2 AND COLUMN_NAME = :3")
                              .c_str());
    zeob_require_row(
        txn.Select(sql, ZEDB_Values{AddrLschema_name(), AddrTable_name(), AddrName()},
                   ZEDB_Values{&m_collectedDatatype, AddrSize(), AddrPrecision(), AddrScale(), AddrCardinality()}));
    zeut_refresh();
    Datatype(Get_datatype(m_collectedDatatype));
    txn.Commit();
}

// Refreshes the distinct count alone and leaves type and lengths untouched. Zero goes in before
// the select, so a fetch that writes nothing leaves 0 and not an older count.
void ZECN_CvnColumn::CollectANAStats()
{
    Cardinality(0.0);
    ZEDB_ReadOnlyTargetTxn txn;
    const ZEST_String sql(("SELECT NUM_DISTINCT FROM " + ZECO_TargetSession::TargetView("SYS.DBA_TAB_COLUMNS") +
                           " WHERE OWNER = :1 AND TABLE_NAME = :2 AND COLUMN_NAME = :3")
                              .c_str());
    txn.Select(sql, ZEDB_Values{AddrLschema_name(), AddrTable_name(), AddrName()}, ZEDB_Values{AddrCardinality()});
    // A column never analysed has NULL there: its cardinality stays 0.
    if (AddrCardinality()->IsMissing())
        Cardinality(0.0);
    zeut_refresh();
    txn.Commit();
}

// The action derived from the change marks and the status decides how much is written: nothing for
// no action, name and type for a create, and just the padded name for the others.
void ZECN_CvnColumn::Format(ZEST_String& text)
{
    const long action = zesm_status(Mod(), Status() & 0xFFFF);
    if (action == ZESM_NO_ACTION)
        return;
    ZEST_String name;
    zesm_build_sql_name(name, Name(), 0);
    zesc_append_padded(text, name, 40);
    if (action == ZESM_CREATE)
        Format_datatype(text, Datatype(), Size(), Precision(), Scale());
}

// Writes the column's line of the volume file. A cardinality of -1 is the mark for "same as the
// table" and is written as the word TABLE; Validate_cardinality and Display_cardinality use the
// same mark.
void ZECN_CvnColumn::ExportStats(ZEST_String& text)
{
    ZEST_String name;
    zesm_build_sql_name(name, Name(), 0);
    zesc_append_padded(text, name, 43);
    if (Cardinality() == -1.0) {
        text += "CARDINALITY (TABLE)";
        return;
    }
    char number[64];
    // "%.0f" writes a whole number without an exponent: 2000000000.0 becomes "2000000000".
    std::snprintf(number, sizeof number, "%.0f", Cardinality());
    text += ("CARDINALITY (" + std::string(number) + ")").c_str();
}

// Both texts get the same Edit, so they are compared in the same form; the caller's text is
// changed by it. The keyword must be recognised before the range check, whose lower bound of 0
// leaves no room for the -1 it stands for.
void ZECN_CvnColumn::Validate_cardinality(ZEVABaseType* value, ZEST_String& text)
{
    ZEST_String keyword;
    keyword.Format(ZESC_MSG_TABLE_CARDINALITY);
    keyword.Edit(8);
    text.Edit(8);
    if (text.View() == keyword.View()) {
        value->Set(static_cast<int32_t>(-1), "%ld");
        return;
    }
    value->ValidateRange(text, 0, 2000000000);
}

// The reverse of Validate_cardinality: -1 is shown as the message text that the validation
// accepts, so a displayed value can be entered again unchanged.
void ZECN_CvnColumn::Display_cardinality(ZEVABaseType* value, ZEST_String& text)
{
    if (value->Float() != -1.0) {
        char number[64];
        std::snprintf(number, sizeof number, "%.0f", value->Float());
        text.Format(ZEST_String("%1"), ZEST_Arg(number));
        return;
    }
    text.Format(ZESC_MSG_TABLE_CARDINALITY);
}

void ZECN_CvnColumn::AttributesOnEdit(long adding)
{
    // Cleared first, because attributes from an earlier call may point at the old m_datatypeText,
    // which is replaced below.
    ClearAttrs();
    AddHeaderAttributes(adding);
    auto shown = std::make_unique<ZEST_String>();
    Format_datatype(*shown, Datatype(), Size(), Precision(), Scale());
    // The attribute is given a plain pointer, so the text has to live in the column and not in
    // this method.
    m_datatypeText = std::move(shown);
    AddAttribute(m_datatypeText.get(), ZESC_MSG_LABEL_DATATYPE, 0x81, nullptr, nullptr, nullptr);
    AddAttribute(AddrCardinality(), ZESC_MSG_LABEL_CARDINALITY, 0xC2, nullptr, Validate_cardinality,
                 Display_cardinality);
}

// Validation comes before Insert, so that a column left invalid is stopped by
// ThrowWarningIfNotValid and not stored.
void ZECN_CvnColumn::AddFromUI()
{
    StatusOr(ZEOB_K_STATUS_INVALID);
    ModOr(ZEOB_K_MOD_ADDED);
    Validate();
    ThrowWarningIfNotValid();
    Insert();
}

void ZECN_CvnColumn::RulesCategories(long* list)
{
    // The 0 ends the list of object types.
    LoadObjectList(list, {ZE_K_OBJ_COLUMN, 0});
}
