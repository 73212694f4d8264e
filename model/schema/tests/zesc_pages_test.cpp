// The property pages of tables and indexes: the attributes after the header
// in their order with their flags and callbacks, the texts the pages show
// (qualified cluster or table with hostile names, an unlimited maximum of
// extents, the index kinds), the editable cardinality's check and display,
// and the key-column choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeex_exception.h"
#include "zeid_index.h"
#include "zesc_msgids.h"
#include "zesc_test_env.h"
#include "zetb_table.h"
#include "zeui_attribute.h"
#include "zeva_float.h"
#include "zeva_int.h"

namespace {

// The attributes an object adds after its header attributes.
std::vector<ZEUI_Attribute*> OwnAttributes(ZEOB_Base& object, ZEOB_Base& probe)
{
    probe.ZEOB_Base::AttributesOnEdit(0);
    const long header = probe.Attributes().Count();
    std::vector<ZEUI_Attribute*> own;
    for (long i = header + 1; i <= object.Attributes().Count(); ++i)
        own.push_back(static_cast<ZEUI_Attribute*>(object.Attributes().Select(i)));
    return own;
}

std::vector<long> Labels(const std::vector<ZEUI_Attribute*>& attributes)
{
    std::vector<long> labels;
    for (const ZEUI_Attribute* a : attributes)
        labels.push_back(a->Label());
    return labels;
}

std::string Shown(ZEUI_Attribute* a)
{
    return std::string(static_cast<ZEST_String*>(a->Value())->View());
}

}  // namespace

class PagesTest : public SchemaTest { };

TEST_F(PagesTest, ATablesStorageValuesThenItsEditableCardinality)
{
    ZETB_CvnTable t;
    t.Name(ZEST_String("ORDERS"));
    t.Lschema(m_rows.schema);
    t.Pctfree(10);
    t.Segment().Storage_maxextents(-1);  // unlimited
    t.Cardinality(1234.6);
    t.AttributesOnEdit(0);
    ZETB_CvnTable probe;
    probe.Lschema(m_rows.schema);
    const auto own = OwnAttributes(t, probe);
    EXPECT_EQ(
        Labels(own),
        (std::vector<long>{10113, 10114, 10115, 10116, 10117, 10118, 10119, 10122, 10120, 10121, 10123, 10124, 10125}));
    for (std::size_t i = 0; i + 1 < own.size(); ++i)
        EXPECT_EQ(own[i]->Flags(), 0x1) << i;
    EXPECT_EQ(static_cast<ZEVA_Int*>(own[0]->Value())->Int(), 10);
    EXPECT_EQ(Shown(own[9]), "Unlimited");
    // The cardinality: typed, checked and displayed through the callbacks.
    ZEUI_Attribute* card = own.back();
    EXPECT_EQ(card->Flags(), 0xC2);
    ZEST_String text;
    ZETB_Table::Display_cardinality(card->Value(), text);
    EXPECT_EQ(std::string(text.View()), "1235");
    for (const char* bad : {"-1", "2000000001", "many"}) {
        ZEST_String entered(bad);
        EXPECT_ANY_THROW(ZETB_Table::Validate_cardinality(card->Value(), entered)) << bad;
        ClearMessages();
        EXPECT_DOUBLE_EQ(t.Cardinality(), 1234.6) << bad;
    }
    ZEST_String entered("2000000000");
    ZETB_Table::Validate_cardinality(card->Value(), entered);
    EXPECT_DOUBLE_EQ(t.Cardinality(), 2000000000.0);

    // A table read back from the repository in no cluster has the missing
    // cluster name: it shows its storage, not a cluster row.
    ZETB_CvnTable unclustered;
    unclustered.Lschema(m_rows.schema);
    unclustered.AddrCluster_name()->SetMissing();
    unclustered.AddrCluster_schema_name()->SetMissing();
    unclustered.AttributesOnEdit(0);
    EXPECT_EQ(Labels(OwnAttributes(unclustered, probe)), Labels(own));

    // A clustered table shows its qualified cluster instead of storage.
    ZETB_CvnTable clustered;
    clustered.Lschema(m_rows.schema);
    clustered.Cluster_name(ZEST_String("my cluster"));
    clustered.Cluster_schema_name(ZEST_String("OE"));
    clustered.AttributesOnEdit(0);
    const auto few = OwnAttributes(clustered, probe);
    EXPECT_EQ(Labels(few), (std::vector<long>{10112, 10125}));
    EXPECT_EQ(Shown(few[0]), "OE.\"my cluster\"");
    // Editing again rebuilds the list, the texts are the table's own.
    clustered.AttributesOnEdit(0);
    EXPECT_EQ(Labels(OwnAttributes(clustered, probe)), (std::vector<long>{10112, 10125}));
}

TEST_F(PagesTest, AnIndexShowsItsKindPlaceKeyColumnChoicesAndStorage)
{
    ZEID_CvnIndex index;
    index.Name(ZEST_String("ORDERS_IX"));
    index.Lschema(m_rows.schema);
    index.Index_type(1);
    index.Table_lschema_name(ZEST_String("OE"));
    index.Table_name(ZEST_String("order \"notes\""));
    index.AttributesOnEdit(0);
    ZEID_CvnIndex probe;
    probe.Lschema(m_rows.schema);
    const auto own = OwnAttributes(index, probe);
    EXPECT_EQ(Labels(own),
              (std::vector<long>{10208, 10210, 10211, 10212, 10213, 10214, 10215, 10216, 10217, 10218, 10221, 10219,
                                 10220, 10222, 10223}));
    EXPECT_EQ(own[0]->Flags(), 0x81);
    EXPECT_EQ(Shown(own[1]), "OE.\"order \"\"notes\"\"\"");
    EXPECT_EQ(own[2]->Flags(), 0x9);
    // The key column is chosen among the named columns the navigator loaded.
    ZELI_List columns{ZELI_REFERENCE};
    ZEID_Index_column a, unnamed, b;
    a.Column_name(ZEST_String("ORDER_ID"));
    b.Column_name(ZEST_String("order date"));
    for (ZEID_Index_column* c : {&a, &unnamed, &b})
        columns.Append(c, ZELI_REFERENCE);
    ZEID_CvnIndex::ColumnList(&columns);
    std::string choices;
    for (const ZELI_ListEntry* e = own[2]->LoadValues()->Head(); e != nullptr; e = e->Next())
        choices += std::string(static_cast<ZEUI_AttrListItem*>(e->Element())->Text().View()) + ";";
    ZEID_CvnIndex::ColumnList(nullptr);
    EXPECT_EQ(choices, "ORDER_ID;order date;");

    // The kinds as words; a cluster index shows its cluster and no column.
    const std::pair<long, const char*> kinds[] = {
        {1, "Table index"}, {2, "Kind 2 index"}, {3, "Kind 3 index"}, {4, "Cluster index"}, {0, "Cluster index"}};
    for (const auto& [kind, word] : kinds) {
        ZEVA_Int value(static_cast<int32_t>(kind));
        ZEST_String text;
        ZEID_CvnIndex::DisplayType(&value, text);
        EXPECT_EQ(std::string(text.View()), word) << kind;
    }
    ZEID_CvnIndex onCluster;
    onCluster.Lschema(m_rows.schema);
    onCluster.Index_type(ZEID_ON_CLUSTER);
    onCluster.Cluster_lschema_name(ZEST_String("OE"));
    onCluster.Cluster_name(ZEST_String("ORDERS_CL"));
    onCluster.AttributesOnEdit(0);
    const auto clustered = OwnAttributes(onCluster, probe);
    EXPECT_EQ(Labels(clustered)[1], 10209);
    EXPECT_EQ(Shown(clustered[1]), "OE.ORDERS_CL");
    EXPECT_EQ(clustered.size(), own.size() - 1);
}
