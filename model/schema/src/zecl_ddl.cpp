// ZECL_CvnCluster as text and its checks: the CREATE, ALTER or DROP
// CLUSTER statement, the key column lines, validation of one cluster and of
// a schema's clusters, the export to a definition file, the property page
// and the cluster section of the schema report.
#include <string>
#include <vector>

#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefm_family.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesc_validate.h"
#include "zesm_names.h"
#include "zeui_attribute.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

// Key-column rows stored for the cluster.
long StoredColumns(long cluster)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int id(static_cast<int32_t>(cluster)), count(0);
    // COUNT gives a row even when nothing matches, so a cluster without stored columns yields 0.
    txn.Select(ZEST_String("SELECT COUNT(*) FROM ZE_CLUSTER_COLUMN WHERE ZE_PARENT = :1"), ZEDB_Values{&id},
               ZEDB_Values{&count});
    txn.Commit();
    return count.Int();
}

}  // namespace

// Writes the name padded to 40 so that the datatypes line up. Commas, line breaks and parentheses
// are left to ZECL_CvnCluster::Format.
void ZECL_CvnCluster_column::Format(ZEST_String& text) const
{
    zesc_append_padded(text, zesc_sql_name(Column_name()), 40);
    ZECN_CvnColumn::Format_datatype(text, static_cast<zecn_datatype_t>(Datatype()), Size(), Precision(), Scale());
}

// Appends the statement that zesm_status chooses from Mod and Status. DROP is complete in one
// line; CREATE writes the key, the cluster type and the tablespace, and then shares the space and
// storage lines with ALTER. When there is no action, or the cluster is refused, the text is left
// unchanged.
void ZECL_CvnCluster::Format(ZEST_String& text)
{
    const long action = zesm_status(Mod(), Status());
    if (action == ZESM_NO_ACTION)
        return;
    const ZEST_String cluster = zesc_sql_name(Lschema_name(), Name());
    // What cannot make a sound statement is left out with its message, so
    // that the rest of the schema is still written.
    if (action == ZESM_CREATE && m_columns.Count() == 0) {
        zemm_signal(ZESC_MSG_CLUSTER_NO_KEY, ZEST_Arg(cluster));
        return;
    }
    // The expression only matters when it is the hash type in use, so a refused text under another
    // type does not stop the statement. The test covers ALTER as well as CREATE.
    if (action != ZESM_DROP && Check_hash_expression(Hash_expression()) != 0 && Hash_type() == HASH_EXPRESSION) {
        zemm_signal(ZESC_MSG_HASH_REFUSED, ZEST_Arg(cluster), ZEST_Arg(Hash_expression()));
        return;
    }
    // Nothing is appended before this point. Export relies on that when it takes an empty text to
    // mean that there is no statement to write.
    text += ZEST_String("\n");
    zeut_wip_message(ZESC_MSG_CLUSTER_FORMAT, cluster);
    if (action == ZESM_DROP) {
        ZEST_String drop;
        drop.Format(ZEST_String("DROP CLUSTER %1;"), ZEST_Arg(cluster));
        text += drop;
        return;
    }
    ZEST_String head;
    if (action == ZESM_CREATE) {
        head.Format(ZEST_String("CREATE CLUSTER %1"), ZEST_Arg(cluster));
        text += head;
        bool first = true;
        for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
            // The margin grows by 3 before the parenthesis and by 1 after it, so the following
            // columns line up with the first one, just inside the parenthesis. The list cannot be
            // empty here, since CREATE without columns has already returned, so these steps always
            // happen.
            if (first) {
                text.IncrLeftMargin(3);
                text += ZEST_String("\n(");
                text.IncrLeftMargin(1);
            } else {
                text += ZEST_String(",\n");
            }
            static_cast<ZECL_CvnCluster_column*>(e->Element())->Format(text);
            first = false;
        }
        text += ZEST_String(")");
        // A cluster of any other type gets neither INDEX nor HASHKEYS.
        if (Cluster_type() == ZECL_INDEX_CLUSTER) {
            text += ZEST_String("\nINDEX");
        } else if (Cluster_type() == ZECL_HASH_CLUSTER) {
            text += ZEST_String("\n");
            // A column is written as an SQL name, an expression exactly as it is stored. The
            // expression MOD(ID, 10) with 500 keys gives HASH IS MOD(ID, 10) HASHKEYS 500; without
            // a column or expression only HASHKEYS is written.
            if (Hash_expression().IsNotEmpty() && (Hash_type() == HASH_COLUMN || Hash_type() == HASH_EXPRESSION)) {
                ZEST_String hash;
                hash.Format(
                    ZEST_String("HASH IS %1 "),
                    ZEST_Arg(Hash_type() == HASH_COLUMN ? zesc_sql_name(Hash_expression()) : Hash_expression()));
                text += hash;
            }
            ZEST_String keys;
            keys.Format(ZEST_String("HASHKEYS %1"), ZEST_Arg(ZEST_String(std::to_string(Hash_keys()).c_str())));
            text += keys;
        }
        // Written for CREATE only, as ALTER CLUSTER cannot move a cluster to another tablespace.
        if (Tablespace_name().IsNotEmpty() && IsValid(Tablespace_name()))
            zesc_line(text, "TABLESPACE %1", zesc_sql_name(Tablespace_name()));
        // Takes back the 3 and the 1 added at the first column.
        text.DecrLeftMargin(4);
    } else {
        head.Format(ZEST_String("ALTER CLUSTER %1"), ZEST_Arg(cluster));
        text += head;
    }
    // Common to CREATE and ALTER. The margin is lowered by the same 4 after the semicolon, so the
    // caller gets its text back with the margin it had.
    text.IncrLeftMargin(4);
    zesc_number_line(text, "PCTFREE %1", Pctfree());
    zesc_number_line(text, "PCTUSED %1", Pctused());
    zesc_number_line(text, "INITRANS %1", Initrans());
    zesc_number_line(text, "MAXTRANS %1", Maxtrans());
    zesc_number_line(text, "SIZE %1", Size());
    m_segment.Format_storage_clause(text, 0);
    text += ZEST_String(";");
    text.DecrLeftMargin(4);
}

// Works only on a cluster whose status has the invalid bit. The key test passes with columns in
// memory or, for a valid id, with stored column rows, so a cluster whose columns are not loaded is
// not refused for that.
void ZECL_CvnCluster::Validate()
{
    if (!Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    zesc_validate(*this, [this] {
        // The owner is settled first, because the message below names the cluster with it.
        zesc_take_default_owner(*this);
        // A cluster is defined by its key: without one no statement can be
        // written for it.
        if (m_columns.Count() == 0 && (!IsValid(Cluster()) || StoredColumns(Cluster()) == 0))
            zeex_signal_throw<ZEEX_Error>(ZESC_MSG_CLUSTER_NO_KEY, ZEST_Arg(zesc_sql_name(Lschema_name(), Name())));
        // Reached only when the cluster has a key, since the signal above throws.
        zesc_link_segment(*this, m_segment, ZESG_CLUSTER);
    });
}

// Revalidates the clusters of the schema, using this one object for each in turn: whatever it held
// before the call is overwritten.
void ZECL_CvnCluster::ValidateRepositoryClusters(long mask)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits;
    // The list is read whole before any cluster is stored or committed.
    const std::vector<zesc_listed_t> rows = zesc_list_children(Lschema(), ZE_K_OBJ_CLUSTER);
    for (const zesc_listed_t& row : rows) {
        zeut_wip_message(ZESC_MSG_CLUSTER_VALIDATE, zesc_sql_name(row.owner, row.name));
        Id(row.id);
        // A mask of 0 takes every cluster, any other mask those that share a bit with it: with
        // mask 4, status 6 is taken and status 3 is skipped. Only the status is read before the
        // test, so a skipped cluster is not loaded in full.
        if (mask != 0) {
            SelectStatus();
            if ((Status() & mask) == 0)
                continue;
        }
        commits.Before();
        Select();
        // Validate returns at once unless this bit is set, so it has to be set before the cluster
        // is stored again.
        StatusOr(ZEOB_K_STATUS_INVALID);
        Update();
        Purge();
    }
    txn.Commit();
}

// Writes the cluster's statement, if Format produced one and zefm_statement_writable accepts it.
void ZECL_CvnCluster::Export(ZEWR_Report_writer& writer)
{
    ZEST_String text(ZEST_BufferSize(2048));
    text.LeftMargin(0);
    text.RightMargin(76);
    text.EnableFormatting(0);
    Format(text);
    if (text.IsNotEmpty() && zefm_statement_writable(text, zesc_sql_name(Lschema_name(), Name())))
        writer.Write(0, text, 1);
    // Does not depend on the statement: the rules are exported even when no text was written for
    // the cluster.
    if (Mod_is_set(ZEOB_K_MOD_EXPORT_RULES))
        ZEUR_User_rule::Export_object(Id(), 2);
}

// Loads each cluster into this object in turn, so the object's own id and contents are lost. Purge
// follows each export, before the next cluster is loaded.
void ZECL_CvnCluster::ExportRepositoryClusters(ZEWR_Report_writer& writer)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (const zesc_listed_t& row : zesc_list_children(Lschema(), ZE_K_OBJ_CLUSTER)) {
        Id(row.id);
        Select();
        Export(writer);
        Purge();
    }
    txn.Commit();
}

// Builds the property page anew from the current values. Which rows appear depends on the cluster
// type and hash type, so both must be loaded before the call.
void ZECL_CvnCluster::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(RowCluster_type)->Displayer(DisplayType);
    AddAttribute(RowSize);
    if (Cluster_type() == ZECL_HASH_CLUSTER)
        AddAttribute(RowHash_keys);
    // The label is counted from ZESC_MSG_CLUSTER_LABEL_TYPE: 3 further for a column, 4 further for
    // an expression.
    if (Hash_expression().IsNotEmpty() && (Hash_type() == HASH_COLUMN || Hash_type() == HASH_EXPRESSION))
        AddAttribute(&m_hashExpression, ZESC_MSG_CLUSTER_LABEL_TYPE + (Hash_type() == HASH_COLUMN ? 3 : 4), 0x1,
                     nullptr, nullptr, nullptr);
    const struct {
        ZEVABaseType* value;
        long label;
    } values[] = {{&m_pctfree, 10171}, {&m_pctused, 10172}, {&m_initrans, 10173}, {&m_maxtrans, 10174}};
    for (const auto& v : values)
        AddAttribute(v.value, v.label, 0x1, nullptr, nullptr, nullptr);
    AddAttribute(RowTablespace_name);
    const struct {
        ZEVABaseType* value;
        long label;
    } storage[] = {{m_segment.AddrStorage_initial(), 10176},
                   {m_segment.AddrStorage_next(), 10177},
                   {m_segment.AddrStorage_pctincrease(), 10180},
                   {m_segment.AddrStorage_minextents(), 10178}};
    for (const auto& v : storage)
        AddAttribute(v.value, v.label, 0x1, nullptr, nullptr, nullptr);
    // An unlimited number of extents (negative) is shown as a word.
    if (IsValid(m_segment.Storage_maxextents()) && m_segment.Storage_maxextents() < 0) {
        // Held in a member because the attribute is given its address; a local string would be
        // gone when this method returns.
        m_maxextentsDisplay = std::make_unique<ZEST_String>(zesc_text(ZESC_MSG_CLUSTER_UNLIMITED));
        AddAttribute(m_maxextentsDisplay.get(), 10179, 0x1, nullptr, nullptr, nullptr);
    } else {
        // Also taken when the number of extents is not valid, so the row is on the page in either
        // case.
        AddAttribute(m_segment.AddrStorage_maxextents(), 10179, 0x1, nullptr, nullptr, nullptr);
    }
    AddAttribute(m_segment.AddrStorage_freelists(), 10181, 0x1, nullptr, nullptr, nullptr);
    AddAttribute(m_segment.AddrStorage_freelist_groups(), 10182, 0x1, nullptr, nullptr, nullptr);
}

// The texts are counted from ZESC_MSG_CLUSTER_TYPE_OTHER, which itself serves for a value that is
// neither index nor hash.
void ZECL_CvnCluster::DisplayType(ZEVABaseType* value, ZEST_String& text)
{
    switch (value->Int()) {
    case ZECL_INDEX_CLUSTER: text.Format(ZESC_MSG_CLUSTER_TYPE_OTHER + 1); break;
    case ZECL_HASH_CLUSTER: text.Format(ZESC_MSG_CLUSTER_TYPE_OTHER + 2); break;
    default: text.Format(ZESC_MSG_CLUSTER_TYPE_OTHER); break;
    }
}

// Writes the title and the column headings, then has Cluster_Summary print each cluster. Style 1
// is for the headings and style 2 for the data; Cluster_Summary fills style 2, so it can only run
// while that style is defined.
void ZECL_CvnCluster::WriteClusters(ZEWR_Report_writer& writer)
{
    const ZEST_String title = zesc_text(ZESC_MSG_CLUSTER_TITLE);
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 4, title);
    writer.Set(ZEWR_STYLE_NEXT_HEADER, 4, title);
    writer.New_page();
    writer.Set(7, 1, 1L);
    writer.Set(7, 1, title);
    writer.Write(7);
    // Start and width belong together and must not overlap: the fields take up 1 to 31, 33 to 63,
    // 66 to 80 and 83 to 92.
    const long columns[] = {1, 33, 66, 83};
    const long widths[] = {31, 31, 15, 10};
    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    // Fields are numbered from 1 and the arrays from 0. The four heading texts follow each other
    // from ZESC_MSG_CLUSTER_HEAD_NAME, so field 3 takes the id 2 further on.
    for (long f = 1; f <= 4; ++f) {
        writer.Define_field(1, f, ZEWR_FT_STRING, -1, columns[f - 1], widths[f - 1], 0, 0, ZEWR_JUST_CENTRE,
                            ZEWR_JUST_NONE, ZEWR_ATTR_UNDERSCORE);
        writer.Define_field(2, f, ZEWR_FT_STRING, -1, columns[f - 1], widths[f - 1], 0, 0, ZEWR_JUST_LEFT,
                            ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        writer.Set(1, f, zesc_text(ZESC_MSG_CLUSTER_HEAD_NAME + f - 1));
    }
    writer.Write(1);
    {
        ZEDB_ReadOnlyRepositoryTxn txn;
        for (const zesc_listed_t& row : zesc_list_children(Lschema(), ZE_K_OBJ_CLUSTER)) {
            Id(row.id);
            Select();
            zeut_wip_message(ZESC_MSG_CLUSTER_REPORT, zesc_sql_name(Lschema_name(), Name()));
            Cluster_Summary(writer);
            Purge();
        }
        txn.Commit();
    }
    // Takes back the definitions made above once the last row is written, the fields of a style
    // before the style itself.
    for (long style : {1L, 2L}) {
        for (long f = 1; f <= 4; ++f)
            writer.Delete_field(style, f);
        writer.Delete_style(style);
    }
}

// Prints one line for each key column, with the cluster name and type on the first line only. For
// key columns A and B the second line shows just B and its datatype.
void ZECL_CvnCluster::Cluster_Summary(ZEWR_Report_writer& writer)
{
    const ZEST_String empty("");
    writer.Set(2, 1, zesc_shown_name(Name()));
    writer.Set(2, 2, empty);
    writer.Set(2, 3, empty);
    writer.Set(2, 4, empty);
    if (Cluster_type() == ZECL_INDEX_CLUSTER)
        writer.Set(2, 4, zesc_text(ZESC_MSG_CLUSTER_INDEX));
    else if (Cluster_type() == ZECL_HASH_CLUSTER)
        writer.Set(2, 4, zesc_text(ZESC_MSG_CLUSTER_HASH));
    // A cluster without loaded columns still gets its line, with the column fields empty.
    if (m_columns.Count() == 0) {
        writer.Write(2);
    } else {
        for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
            auto* column = static_cast<ZECL_CvnCluster_column*>(e->Element());
            writer.Set(2, 2, zesc_shown_name(column->Column_name()));
            ZEST_String type;
            ZECN_CvnColumn::Format_datatype(type, static_cast<zecn_datatype_t>(column->Datatype()), column->Size(),
                                            column->Precision(), column->Scale());
            writer.Set(2, 3, type);
            writer.Write(2);
            // A field keeps its value after a Write, so all four are emptied; otherwise the name
            // and type would be repeated beside every column.
            for (long f = 1; f <= 4; ++f)
                writer.Set(2, f, empty);
        }
    }
    writer.Blank_line();
}
