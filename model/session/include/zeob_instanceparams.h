// ZEOB_InstanceParams: one initialisation parameter of an instance, one row
// of ZE_INSTANCE_PARAMS keyed by the instance id and the parameter name (not
// a ZE_OBJECT row); a list element, so that parameters travel in lists.
// Collected from the target's V$PARAMETER, grouped by the kind table (a
// parameter whose name is the display text of a kind 203-223 belongs to
// that kind's group 300-320), written as the parameter file of the
// implementation scripts, the parameter section of the instance report and
// the parameter statements of the instance definition file.
//
// Every repository operation runs in its own transaction, nested in the
// caller's: a collection commits with the caller's outermost transaction.
#pragma once

#include <memory>

#include "zedb_values.h"
#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_types.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEWR_Report_writer;

class ZEOB_InstanceParams : public ZEEL_Element {
public:
    // Name, value and text limits (characters).
    static constexpr unsigned long kNameLength = 64;
    static constexpr unsigned long kValueLength = 255;

    // Texts empty, numbers -999.
    ZEOB_InstanceParams();
    ZEOB_InstanceParams(const ZEOB_InstanceParams& other);
    ZEOB_InstanceParams& operator=(const ZEOB_InstanceParams& other);
    ~ZEOB_InstanceParams() override = default;
    ZEEL_Element* Clone() const override { return new ZEOB_InstanceParams(*this); }

    // Readers and writers; the text writers refuse a longer text (7087,
    // ZEEX_Error; the old text kept): Name 64, Value and ValueRecom 255.
    const ZEST_String& CollectDate() const { return m_collectDate; }
    const ZEST_String& CollectDate(const ZEST_String& t) { return m_collectDate.Copy(t); }
    long Instance() const { return m_instance.Int(); }
    long Instance(long v);
    const ZEST_String& Value() const { return m_value; }
    const ZEST_String& Value(const ZEST_String& t);
    const ZEST_String& ValueRecom() const { return m_valueRecom; }
    const ZEST_String& ValueRecom(const ZEST_String& t);
    long ValueInt() const { return m_valueInt.Int(); }
    long Status() const { return m_status.Int(); }
    long Status(long v);
    long Isdefault() const { return m_isdefault.Int(); }
    long Isdefault(long v);
    const ZEST_String& Name() const { return m_name; }
    const ZEST_String& Name(const ZEST_String& t);
    ze_type_t Type() const { return m_type.Int(); }
    ze_type_t Type(ze_type_t v);
    // The group of a word of the instance definition file: "SGA" 300,
    // "SORT" 301, "PARALLEL QUERY" 302, "IO" 303, "OTHER" 320, "UNKNOWN"
    // -999 (exact, case-sensitive); another word: 7045 and ZEEX_Error 7045,
    // Type unchanged.
    ze_type_t Type(const ZEST_String& word);

    ZEST_String* AddrCollectDate() { return &m_collectDate; }
    ZEVA_Int* AddrInstance() { return &m_instance; }
    ZEST_String* AddrValue() { return &m_value; }
    ZEST_String* AddrValueRecom() { return &m_valueRecom; }
    ZEVA_Int* AddrStatus() { return &m_status; }
    ZEVA_Int* AddrIsDefault() { return &m_isdefault; }
    ZEST_String* AddrName() { return &m_name; }
    ZEVA_Int* AddrType() { return &m_type; }
    // ValueInt := Value as a whole decimal number (the integer value's text
    // conversion: ZEEX_TypeMismatch, or 7038 out of range); its address.
    ZEVA_Int* AddrValueInt();

    static long IsValid(long v) { return v != -999; }
    static long IsValid(const ZEST_String& t) { return t.View() != "-999"; }
    // Type := the group of the name; the kind of the name.
    ze_type_t TypeIs() { return Type(GetGroupParamType(0)); }
    ze_type_t ParamTypeIs() const { return GetGroupParamType(1); }
    // The kind (argument non-zero) or the group (0) whose kind's display
    // text equals Name exactly; -999 when none.
    ze_type_t GetGroupParamType(int kind) const;

    // ---- Repository.
    // The row of other's Instance and Name into other: ZEDB_K_ROW, or ZEDB_K_NO_ROW (other
    // unchanged).
    long SelectByName(ZEOB_InstanceParams* other);
    long SelectByName() { return SelectByName(this); }
    // Type from the kind table, then a new row dated now.
    void Insert();
    // Status, default flag, value, recommended value and date of the row.
    void Update();
    void Update_Recom();
    void UpdateValue();
    // Inserts or updates the row of Instance and Name.
    void Load_ip_into_repos();
    // Appends a copy of this object per row of Instance with this Type.
    void GetByInstanceType(ZELI_List* list);
    // Every parameter of Instance from the target's V$PARAMETER (the target
    // connected). A name longer than the column is skipped with warning
    // 12127; the other parameters are stored.
    void CollectByInstance();

    // ---- Files and reports.
    // The parameter file of Instance (mode 1: only the recommended changes;
    // any other mode: every parameter). Opens and closes the writer.
    void Implement(ZEWR_Report_writer& writer, long mode);
    // The INSTANCE_PARAMETER statements of Instance.
    void Export(ZEWR_Report_writer& writer);
    // The parameter section of the instance report.
    void InstancePara_Report(ZEWR_Report_writer& writer);

    // A parameter value as a number: a whole decimal number, optionally
    // followed by K, M or G (times 1024, 1024^2, 1024^3, either case).
    // Anything else: message 12128 with the text and ZEEX_Error 12128.
    static long ValueAsNumber(const ZEST_String& text);

private:
    void Convert_isdefault();
    // m_stored := Value and ValueRecom as the row writes bind them
    // (zeob_stored_text: a missing value is stored as NULL).
    void Stored_texts();
    // Insert with m_stored already made.
    void Insert_stored();

    ZEST_String m_collectDate;
    ZEVA_Int m_instance{-999};
    ZEST_String m_value;
    ZEST_String m_valueRecom;
    ZEVA_Int m_valueInt{-999};
    ZEVA_Int m_status{-999};
    ZEVA_Int m_isdefault{-999};
    ZEST_String m_isdefaultText;
    ZEST_String m_name;
    ZEVA_Int m_type{-999};
    // The bind lists of the per-row statements of a collection (the update
    // of a collected row, the insert of a new one), made at their first use
    // and kept for the next rows. They name this object's own members:
    // copies and assignments leave them alone.
    std::unique_ptr<ZEDB_Values> m_rowBinds;
    std::unique_ptr<ZEDB_Values> m_insertBinds;
    ZEST_String m_stored[2];
};
