// The property pages of tables and indexes: the attribute descriptors the
// GUI's pages show (read-only storage values, the table's editable
// cardinality, the index's kind and key column choices) and their check,
// display and list callbacks.
#include <cstdio>
#include <memory>
#include <vector>

#include "zeid_index.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zesm_names.h"
#include "zetb_table.h"
#include "zeui_attribute.h"
#include "zeva_basetype.h"

namespace {

// owner.name as SQL text (the owner left out when empty).
std::unique_ptr<ZEST_String> QualifiedText(const ZEST_String& owner, const ZEST_String& name)
{
    auto text = std::make_unique<ZEST_String>();
    zesm_build_sql_name(*text, owner, name, 0);
    return text;
}

struct Shown {
    ZEVABaseType* value;
    long label;
};

// The segment's storage values, in the pages' order: initial, next, percent
// increase, minimum extents, maximum extents (a negative one, unlimited, as
// the word of `unlimited`, kept in *text), free lists, free list groups;
// labels from `first` in the order initial, next, minimum, maximum,
// increase, free lists, groups.
std::vector<Shown> SegmentAttributes(ZESG_CvnSegment& segment, long first, long unlimited,
                                     std::unique_ptr<ZEST_String>* text)
{
    ZEVABaseType* maxextents = segment.AddrStorage_maxextents();
    text->reset();
    if (segment.Storage_maxextents() != -999 && segment.Storage_maxextents() < 0) {
        *text = std::make_unique<ZEST_String>(zesc_text(unlimited));
        maxextents = text->get();
    }
    return {{segment.AddrStorage_initial(), first},
            {segment.AddrStorage_next(), first + 1},
            {segment.AddrStorage_pctincrease(), first + 4},
            {segment.AddrStorage_minextents(), first + 2},
            {maxextents, first + 3},
            {segment.AddrStorage_freelists(), first + 5},
            {segment.AddrStorage_freelist_groups(), first + 6}};
}

}  // namespace

// ---- Tables.

void ZETB_CvnTable::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    // A table in no cluster has no cluster name; read back from the
    // repository that is the missing value, not an empty text.
    if (!AddrCluster_name()->IsMissing() && Cluster_name().IsNotEmpty()) {
        m_clusterText = QualifiedText(Cluster_schema_name(), Cluster_name());
        AddAttribute(m_clusterText.get(), ZESC_MSG_TABLE_LABEL_CLUSTER, 0x1, nullptr, nullptr, nullptr);
    } else {
        const long first = ZESC_MSG_TABLE_LABEL_CLUSTER + 1;
        AddAttribute(AddrPctfree(), first, 0x1, nullptr, nullptr, nullptr);
        AddAttribute(AddrPctused(), first + 1, 0x1, nullptr, nullptr, nullptr);
        AddAttribute(AddrInitrans(), first + 2, 0x1, nullptr, nullptr, nullptr);
        AddAttribute(AddrMaxtrans(), first + 3, 0x1, nullptr, nullptr, nullptr);
        AddAttribute(RowTablespace_name);
        for (const Shown& v : SegmentAttributes(m_segment, first + 5, ZESC_MSG_TABLE_UNLIMITED, &m_maxextentsText))
            AddAttribute(v.value, v.label, 0x1, nullptr, nullptr, nullptr);
    }
    AddAttribute(AddrCardinality(), ZESC_MSG_TABLE_LABEL_CARDINALITY, 0xC2, nullptr, Validate_cardinality,
                 Display_cardinality);
}

void ZETB_CvnTable::AddFromUI()
{
    StatusOr(ZEOB_K_STATUS_INVALID);
    ModOr(ZEOB_K_MOD_ADDED);
    Validate();
    ThrowWarningIfNotValid();
    Insert();
}

void ZETB_Table::Validate_cardinality(ZEVABaseType* value, ZEST_String& text)
{
    value->ValidateRange(text, 0, 2000000000);
}

void ZETB_Table::Display_cardinality(ZEVABaseType* value, ZEST_String& text)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.0f", value->Float());
    text.Format(ZEST_String("%1"), ZEST_Arg(number));
}

// ---- Indexes.

void ZEID_CvnIndex::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(RowIndex_type)->Displayer(DisplayType);
    if (Index_type() == ZEID_ON_CLUSTER) {
        m_placeText = QualifiedText(Cluster_lschema_name(), Cluster_name());
        AddAttribute(m_placeText.get(), ZESC_MSG_INDEX_LABEL_CLUSTER, 0x1, nullptr, nullptr, nullptr);
    } else {
        m_placeText = QualifiedText(Table_lschema_name(), Table_name());
        AddAttribute(m_placeText.get(), ZESC_MSG_INDEX_LABEL_TABLE, 0x1, nullptr, nullptr, nullptr);
        // The first key column; an index without columns shows an empty one.
        if (Columns().Count() == 0)
            Columns().Append(new ZEID_Index_column, ZELI_REFERENCE);
        auto* first = static_cast<ZEID_Index_column*>(Columns().Select(1));
        AddAttribute(first->AddrColumn_name(), ZESC_MSG_INDEX_LABEL_COLUMN, 0x9, LoadColumnList, nullptr, nullptr);
    }
    const long first = ZESC_MSG_INDEX_LABEL_NOSORT;
    AddAttribute(AddrNum(4), first, 0x1, nullptr, nullptr, nullptr);  // Nosort
    AddAttribute(AddrNum(3), first + 1, 0x1, nullptr, nullptr, nullptr);  // Pctfree
    AddAttribute(AddrNum(1), first + 2, 0x1, nullptr, nullptr, nullptr);  // Initrans
    AddAttribute(AddrNum(2), first + 3, 0x1, nullptr, nullptr, nullptr);  // Maxtrans
    AddAttribute(RowTablespace_name);
    for (const Shown& v : SegmentAttributes(m_segment, first + 5, ZESC_MSG_INDEX_UNLIMITED, &m_maxextentsText))
        AddAttribute(v.value, v.label, 0x1, nullptr, nullptr, nullptr);
}

void ZEID_CvnIndex::LoadColumnList(ZEUI_Attribute* attribute)
{
    if (s_columnList == nullptr)
        return;
    for (const ZELI_ListEntry* e = s_columnList->Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZEID_Index_column*>(e->Element());
        if (column->Column_name().IsNotEmpty())
            attribute->AddListValue(column->Column_name());
    }
}

void ZEID_CvnIndex::DisplayType(ZEVABaseType* value, ZEST_String& text)
{
    const long kind = value->Int();
    text.Format(kind >= 1 && kind <= 3 ? ZESC_MSG_INDEX_KIND_TABLE + kind - 1 : ZESC_MSG_INDEX_KIND_OTHER);
}
