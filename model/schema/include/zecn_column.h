// The column of a table or view: ZECN_Column, a repository object of type
// 402 (its ZE_OBJECT row under the table, its statistics in ZE_COLUMN), and
// ZECN_CvnColumn, a column of the target database's dictionary with its
// collection, its DDL line, its volume-file line and its property page.
// Also the datatype code zecn_datatype_t, its name lookup and its text form,
// which indexes, clusters and tables use as well.
//
// Generic attributes: ZE_NUM_ATTR_01 Lschema, 03 Volatility, 04 Size,
// 05 Datatype, 06 Column_type, 07 Base_table, 08 Base_column, 09 Scale,
// 10 Precision, 11 Sql_id (= Cluster_position of ZECN_CvnColumn);
// ZE_STR_ATTR_01 Base_table_name, 02 Base_column_name, 03 Table_name,
// 04 Lschema_name, 05 Default_lschema_name. Texts hold at most 30
// characters (7087).
#pragma once

#include <memory>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"

// The datatype code of a column.
enum zecn_datatype_t : long {
    ZECN_UNDEFINED = 0,
    ZECN_VARCHAR = 1,
    ZECN_VARCHAR2 = 2,
    ZECN_NUMBER = 3,
    ZECN_LONG = 4,
    ZECN_LONG_VARCHAR = 5,
    ZECN_LONG_RAW = 6,
    ZECN_DATE = 7,
    ZECN_RAW = 8,
    ZECN_ROWID = 9,
    ZECN_CHAR = 10,
    ZECN_MLSLABEL = 11,
};

// The column kind; 0 for every column this system makes.
using zecn_type_t = long;

class ZEVABaseType;

class ZECN_Column : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 402, name limit 30, Column and Table missing, name "-999",
    // numbers 0, texts empty, Cardinality and update statistics 0.0.
    ZECN_Column();
    // Copies the repository fields and Sql; Database, Cardinality and the
    // update statistics of the copy are 0.
    ZECN_Column(const ZECN_Column& other);
    ~ZECN_Column() override = default;
    // A new ZECN_Column made by the copy constructor (also for a
    // ZECN_CvnColumn: the copy is a plain column).
    ZEEL_Element* Clone() const override { return new ZECN_Column(*this); }

    long Column() const { return Id(); }
    long Column(long id) { return Id(id); }
    long Table() const { return Parent(); }
    long Table(long id) { return Parent(id); }
    ZEOB_NUM_ATTRIBUTE(Lschema, 1, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Volatility, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Size, 4, ZEOB_ANY, 0, 0);
    virtual zecn_datatype_t Datatype() const { return static_cast<zecn_datatype_t>(NumAttr(5)); }
    virtual zecn_datatype_t Datatype(zecn_datatype_t type) { return static_cast<zecn_datatype_t>(NumAttr(5, type)); }
    zecn_type_t Column_type() const { return NumAttr(6); }
    zecn_type_t Column_type(zecn_type_t v) { return NumAttr(6, v); }
    ZEOB_NUM_ATTRIBUTE(Base_table, 7, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Base_column, 8, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Scale, 9, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Precision, 10, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Sql_id, 11, ZEOB_ANY, 0, 0);
    ZEOB_STR_ATTRIBUTE(Base_table_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Base_column_name, 2, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Table_name, 3, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Lschema_name, 4, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Default_lschema_name, 5, 30, 0, 0);
    const ZEST_String& Sql() const { return m_sql; }
    const ZEST_String& Sql(const ZEST_String& t) { return m_sql.Copy(t); }
    long Database() const { return m_database; }
    long Database(long id) { return m_database = id; }
    double Cardinality() const { return m_cardinality; }
    double Cardinality(double v);
    double Upd_max() const { return m_updMax; }
    double Upd_max(double v);
    double Upd_avg() const { return m_updAvg; }
    double Upd_avg(double v);
    double Upd_sum() const { return m_updSum; }
    double Upd_sum(double v);

    ZEVA_Int* AddrColumn() { return AddrId(); }
    ZEVA_Int* AddrTable() { return AddrParent(); }
    ZEVA_Int* AddrDatatype() { return AddrNumAttr(5); }
    ZEVA_Int* AddrColumn_type() { return AddrNumAttr(6); }
    ZEST_String* AddrSql() { return &m_sql; }
    ZEVAFloat* AddrCardinality() { return &m_cardinality; }
    ZEVAFloat* AddrUpd_max() { return &m_updMax; }
    ZEVAFloat* AddrUpd_avg() { return &m_updAvg; }
    ZEVAFloat* AddrUpd_sum() { return &m_updSum; }

    // ---- Repository operations (each in its own repository transaction,
    // which only counts inside a caller's).
    // Validate, then the ZE_OBJECT row (new id; a same-named column of the
    // table: 7058) and the ZE_COLUMN row.
    virtual void Insert();
    // Validate, then both rows of Id (no ZE_COLUMN row: nothing there).
    void Update();
    // The three update statistics of the ZE_COLUMN row, without validation.
    void Update_imp();
    // ZE_CARD of the ZE_COLUMN row, without validation (no row: nothing).
    void Update_cardinality();
    // The ZE_OBJECT row of Id (7053 when missing), then the ZE_COLUMN row
    // (missing: the four statistics keep their values). The argument is
    // not used.
    virtual void Select(long mask);
    // The ZE_OBJECT row with its user rules and the ZE_COLUMN row (both
    // may be missing), then the refresh (a pending cancel: 7011 before the
    // commit). The argument is not used.
    void Delete(long flag) override;
    // Id of the column of Table with this name: 7053 when none; another
    // status than 7083 as ZEEX_Error.
    void SelectIdByName();
    // SelectIdByName, then Select(0).
    void SelectByName();
    // Appends the columns of Table (this object is the template: its Table,
    // type and Mod) in ZE_POSITION order; with a mask only those whose
    // status shares a bit with it. The list does not own them (copy action
    // 1): free them with Purge_list. The template holds the last id read.
    virtual void LoadRepositoryColumns(ZELI_List& list, long mask);
    // Clears status bit 0x1. On a failure the bit is set again here and on
    // the parent's row, and the failure is rethrown unless Mod has 0x40.
    void Validate() override;

    // Deletes every column object of the list and empties it.
    static void Purge_list(ZELI_List& list);

protected:
    // Makes an empty column of the loader's class.
    virtual ZECN_Column* MakeEmpty() const { return new ZECN_Column; }

private:
    ZEST_String m_sql;
    long m_database = 0;
    ZEVAFloat m_cardinality{0.0};
    ZEVAFloat m_updMax{0.0};
    ZEVAFloat m_updAvg{0.0};
    ZEVAFloat m_updSum{0.0};
};

class ZECN_CvnColumn : public ZECN_Column {
public:
    // ZECN_Column defaults; Cluster_position 0.
    ZECN_CvnColumn() = default;
    // Adds a copy of Collected_datatype; no display text of its own.
    ZECN_CvnColumn(const ZECN_CvnColumn& other);
    ~ZECN_CvnColumn() override = default;

    const ZEST_String& Collected_datatype() const { return m_collectedDatatype; }
    ZEST_String* AddrCollected_datatype() { return &m_collectedDatatype; }
    // The position of the column in its cluster key: the stored attribute
    // of Sql_id.
    ZEOB_NUM_ATTRIBUTE(Cluster_position, 11, ZEOB_ANY, 0, 0);

    void Select(long /*mask*/) override { ZECN_Column::Select(0); }
    void Insert() override { ZECN_Column::Insert(); }
    void Delete(long flag) override { ZECN_Column::Delete(flag); }
    void LoadRepositoryColumns(ZELI_List& list, long mask) override;

    // ---- Target dictionary (SYS.DBA_TAB_COLUMNS through the target view
    // name, so a link is followed).
    // Appends one new column per column of the template's Lschema_name and
    // Table_name in COLUMN_ID order: a copy of the template with the row's
    // name, Collected_datatype, Size, Precision, Scale and Datatype. The
    // caller owns them (copy action 1). A cancel (7011) leaves those made.
    void CollectTargetColumns(ZELI_List& list);
    // Fills this column (Lschema_name, Table_name, name) from the view:
    // datatype, size, precision, scale, cardinality. No row: ZEEX_Error 7022.
    void Collect();
    // Cardinality = the view's NUM_DISTINCT (no row or NULL: 0.0).
    void CollectANAStats();

    // ---- Texts.
    // Appends the column's line of CREATE/ALTER TABLE by zesm_status of Mod
    // and the low 16 status bits: create: the quoted name padded to 40 and
    // the datatype; alter, drop: the padded name; nothing: nothing.
    void Format(ZEST_String& text);
    // Appends the volume-file line: the quoted name padded to 43, then
    // "CARDINALITY (n)" ("%.0f") or "CARDINALITY (TABLE)" for -1.
    void ExportStats(ZEST_String& text);

    // ---- Property page.
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    void UpdateFromUI() override { ZECN_Column::Update(); }
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, else
    // Insert.
    void AddFromUI() override;
    // The cardinality attribute's callbacks: the keyword of message 10129
    // (any case) is -1, else a number from 0 to 2,000,000,000 (7060).
    static void Validate_cardinality(ZEVABaseType* value, ZEST_String& text);
    static void Display_cardinality(ZEVABaseType* value, ZEST_String& text);

    // ---- Datatypes.
    // The code of a datatype name: white space removed, upper-cased, then
    // compared exactly; no match: 0.
    static zecn_datatype_t Get_datatype(const ZEST_String& name);
    // Appends the datatype text with its size, precision and scale.
    static void Format_datatype(ZEST_String& text, zecn_datatype_t type, long size, long precision, long scale);
    // Appends the datatype name alone ("UNDEFINED" for an unknown code).
    static void Format_datatype(ZEST_String& text, zecn_datatype_t type);

    static long HasContainers() { return 0; }
    static void Containers(long* list) { list[0] = 0; }
    static void RulesCategories(long* list);

protected:
    ZECN_Column* MakeEmpty() const override { return new ZECN_CvnColumn; }

private:
    ZEST_String m_collectedDatatype;
    std::unique_ptr<ZEST_String> m_datatypeText;
};
