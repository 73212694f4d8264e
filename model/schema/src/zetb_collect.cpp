// ZETB_CvnTable collection from the target's dictionary: one table or view
// (kind, ANALYZE, definition with columns, constraints and cluster key,
// statistics, the stored rows, then its indexes), every table and view of
// an owner, the owner's list offered to the collection driver (installed as
// its TargetTables service), and the loading of a schema's tables from the
// repository.
#include <memory>
#include <string>
#include <vector>

#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zect_constraint.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zedm_nodes.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefm_family.h"
#include "zeid_index.h"
#include "zeob_base.h"
#include "zemm_message.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zeso_msgids.h"
#include "zesm_sql.h"
#include "zest_visible.h"
#include "zetb_table.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zevl_volume.h"

namespace {

ZEST_String Qualified(const ZEST_String& owner, const ZEST_String& name)
{
    ZEST_String qualified;
    zesm_build_sql_name(qualified, owner, name, 0);
    return qualified;
}

// The rows between two refresh calls (zeut_refresh: the GUI pumps its
// events) of a long listing.
constexpr std::size_t kRowsPerRefresh = 1000;

// The owner's tables and views in name order: name and OBJECT_TYPE.
std::vector<std::pair<ZEST_String, ZEST_String>> TargetObjects(ZEST_String* owner)
{
    ZEDB_ReadOnlyTargetTxn txn;
    std::vector<std::pair<ZEST_String, ZEST_String>> found;
    ZEST_String name, kind;
    ZEDB_Values binds{owner};
    ZEDB_Values results{&name, &kind};
    txn.OpenStream(
        ZEST_String(("SELECT OBJECT_NAME,OBJECT_TYPE FROM " + ZECO_TargetSession::TargetView("SYS.DBA_OBJECTS") +
                     " WHERE OWNER=:1 AND (OBJECT_TYPE='TABLE' OR OBJECT_TYPE='VIEW') ORDER BY "
                     "OBJECT_NAME ASC")
                        .c_str()),
        binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        // A name that holds a zero byte ends there for this tool: what came
        // before it would stand for another object, so it is left out by
        // name.
        const char* const word = kind.View() == "VIEW" ? "view" : "table";
        if (txn.TextCut()) {
            zemm_signal(ZESO_MSG_NAME_ZERO_BYTE, ZEST_String(word), zest_visible(*owner), zest_visible(name),
                        zest_visible(std::string_view(txn.CutText())).c_str());
            continue;
        }
        found.emplace_back(name, kind);
        if (found.size() % kRowsPerRefresh == 0)
            zeut_refresh();
    }
    txn.CloseStream();
    txn.Commit();
    return found;
}

// The collection driver's listing of a schema node's tables and views.
void ListTargetTables(ZEDM_Directory* node)
{
    ZETB_CvnTable owner;
    owner.Lschema_name(node->Name());
    owner.CollectTargetTableNames(node);
}

[[maybe_unused]] const bool g_servicesInstalled = [] {
    ZECO_Services services;
    services.TargetTables = ListTargetTables;
    zeco_install_services(services);
    return true;
}();

}  // namespace

// The table as the volume measurement reads and writes it.
class ZETB_CvnTable::MeasuredTable : public ZEVL_Table {
public:
    explicit MeasuredTable(ZETB_CvnTable& table) : m_table(table)
    {
        for (const ZELI_ListEntry* e = table.Columns().Head(); e != nullptr; e = e->Next())
            m_columns.push_back(static_cast<ZECN_Column*>(e->Element()));
    }
    const ZEST_String& Name() const override { return m_table.Name(); }
    const ZEST_String& Lschema_name() const override { return m_table.Lschema_name(); }
    long Id() const override { return m_table.Table(); }
    long Parent() const override { return m_table.Lschema(); }
    double Cardinality() const override { return m_table.Cardinality(); }
    void Cardinality(double value) override { m_table.Cardinality(value); }
    long Column_count() const override { return static_cast<long>(m_columns.size()); }
    const ZEST_String& Column_name(long i) const override { return m_columns[i]->Name(); }
    long Column_datatype(long i) const override { return m_columns[i]->Datatype(); }
    long Column_size(long i) const override { return m_columns[i]->Size(); }
    double Column_cardinality(long i) const override { return m_columns[i]->Cardinality(); }
    void Column_cardinality(long i, double value) override { m_columns[i]->Cardinality(value); }
    long Datatype_code(const ZEST_String& name) const override { return ZECN_CvnColumn::Get_datatype(name); }

private:
    ZETB_CvnTable& m_table;
    std::vector<ZECN_Column*> m_columns;
};

long ZETB_CvnTable::Analysis_row_limit() const
{
    ZEUR_User_rule rule;
    rule.Owner_id(Lschema());
    rule.Rule_type(ZE_K_OBJ_TABLE);
    rule.Rule_name(ZEST_String("analysis_row_limit"));
    rule.Select();
    return rule.Int();
}

void ZETB_CvnTable::Collect()
{
    ZEDB_ReadWriteTargetTxn txn;
    const long exists = Exists(0);
    // A stored table that is replaced is deleted only once its new
    // definition and statistics have been read: a definition the repository
    // cannot hold (left out by name) leaves the stored table as it was.
    const long replace =
        !Flag_is_set(ZELS_W_TABLE_NO_STORE) && Flag_is_set(ZELS_W_TABLES) && Mod_is_set(ZEOB_K_MOD_REPLACE) && exists;
    zeut_refresh();
    // A table that is stored and not replaced is re-collected as an update:
    // the stored rows and columns keep their ids; the definition of the
    // table itself is read again when asked, its children are not.
    const bool update = exists && !replace;
    bool definition = Flag_is_set(ZELS_W_TABLES) != 0;
    if (!exists) {
        FlagsOr(ZELS_W_TABLES);
        ModOr(ZEOB_K_MOD_DEPENDENTS);
        definition = true;
    }
    if (update) {
        // The stored rows and columns, with this call's flags and marks.
        const unsigned long mod = Mod();
        const ZELS_CollectWord flags = Flags();
        const long status = Status();
        const long position = Position();
        Mod(mod & ~ZEOB_K_MOD_DEPENDENTS);
        Select(0, 0);
        Flags(flags);
        Status(status);
        Position(position);
        std::unique_ptr<ZECN_Column> probe = MakeColumn();
        probe->Lschema(Lschema());
        probe->Table(Table());
        probe->Mod(Mod());
        probe->LoadRepositoryColumns(Columns(), 0);
        Mod(mod);
    }
    zeut_refresh();
    CollectTableType();
    const ZEST_String qualified = Qualified(Lschema_name(), Name());
    if (!definition && Flag_is_set(ZELS_W_COMPUTE | ZELS_W_ESTIMATE | ZELS_W_TABLE_OPTION_2 | ZELS_W_TABLE_OPTION_1))
        zeut_wip_message(ZESC_MSG_TABLE_STATS, qualified);
    else
        zeut_wip_message(Collected_table_type().View() == "TABLE" ? ZESC_MSG_TABLE_COLLECT : ZESC_MSG_VIEW_COLLECT,
                         qualified);
    PerformAnalyze();
    zeut_refresh();
    if (definition) {
        // A stored table keeps its children: only its own definition is read.
        const unsigned long mod = Mod();
        if (update)
            Mod(mod & ~ZEOB_K_MOD_DEPENDENTS);
        CollectSchema();
        Mod(mod);
    }
    zeut_refresh();
    CollectStats();
    zeut_refresh();
    if (!Flag_is_set(ZELS_W_TABLE_NO_STORE)) {
        // The table is stored with its keys and indexes as one unit: the
        // commits of the key's index and of the index walk wait for the
        // table's commit below, so a table is kept whole or not at all.
        ZEOB_CommitHold hold;
        if (update) {
            Update();
        } else {
            if (replace)
                Delete(1);
            Insert();
        }
        CollectIndexes();
    }
    zeut_refresh();
    zeob_checkpoint_commit();
    txn.Commit();
}

void ZETB_CvnTable::CollectIndexes()
{
    long flags = 0;
    if (Flag_is_set(ZELS_W_ANALYZE))
        flags |= ZEID_K_ANA_STATS;
    else if (Flag_is_set(ZELS_W_OWN_STATS))
        flags |= ZEID_K_ZE_STATS;
    if (Flag_is_set(ZELS_W_ESTIMATE))
        flags |= ZEID_K_ROW_LIMIT;
    else if (Flag_is_set(ZELS_W_COMPUTE))
        flags |= ZEID_K_COMPUTE;
    if (Flag_is_set(ZELS_W_TABLES))
        flags |= ZEID_K_NEW;
    zesc_collect_indexes(*this, flags, Table());
}

void ZETB_CvnTable::CollectTableType()
{
    if (m_collectedTableType.IsEmpty()) {
        ZEDB_ReadOnlyTargetTxn txn;
        txn.Select(ZEST_String(("SELECT OBJECT_TYPE FROM " + ZECO_TargetSession::TargetView("SYS.DBA_OBJECTS") +
                                " WHERE OWNER=:1 AND OBJECT_NAME = :2 AND (OBJECT_TYPE='TABLE' OR OBJECT_TYPE='VIEW')")
                                   .c_str()),
                   ZEDB_Values{AddrLschema_name(), AddrName()}, ZEDB_Values{&m_collectedTableType});
        txn.Commit();
    }
    if (m_collectedTableType.View() == "TABLE")
        Table_type(ZETB_TABLE);
    else if (m_collectedTableType.View() == "VIEW")
        Table_type(ZETB_VIEW);
}

void ZETB_CvnTable::PerformAnalyze()
{
    if (Table_type() != ZETB_TABLE || !Flag_is_set(ZELS_W_ANALYZE))
        return;
    std::string sql = "ANALYZE TABLE " + std::string(Qualified(Lschema_name(), Name()).View());
    if (Flag_is_set(ZELS_W_COMPUTE))
        sql += " COMPUTE STATISTICS";
    else
        sql += " ESTIMATE STATISTICS SAMPLE " + std::to_string(Analysis_row_limit()) + " ROWS";
    ZEDB_ReadWriteTargetTxn txn;
    txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
    txn.Commit();
}

void ZETB_CvnTable::CollectSchema()
{
    if (!Flag_is_set(ZELS_W_TABLES))
        return;
    ZEDB_ReadOnlyTargetTxn txn;
    if (Table_type() == ZETB_TABLE)
        CollectTableDefinition(txn);
    else
        CollectViewDefinition(txn);
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
        ZECN_CvnColumn columns;
        columns.Lschema_name(Lschema_name());
        columns.Table_name(Name());
        columns.Mod(Mod());
        columns.CollectTargetColumns(Columns());
        ZECT_CvnConstraint constraints;
        constraints.Lschema_name(Lschema_name());
        constraints.Table_name(Name());
        constraints.Mod(Mod());
        constraints.CollectTargetConstraints(Constraints());
        if (Cluster_name().IsNotEmpty())
            CollectClusterKey();
    }
    StatusOr(0x4000);
    txn.Commit();
}

void ZETB_CvnTable::CollectTableDefinition(ZEDB_Txn& txn)
{
    ZEDB_Values binds{AddrLschema_name(), AddrName()};
    ZEFM_ExtentSizes extents;
    ZEDB_Values results{AddrCluster_name(), AddrPctfree(),  AddrPctused(),
                        AddrInitrans(),     AddrMaxtrans(), AddrTablespace_name()};
    const long status = zesc_select_definition(
        txn, "CLUSTER_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,TABLESPACE_NAME",
        " FROM " + ZECO_TargetSession::TargetView("SYS.DBA_TABLES") + " WHERE OWNER=:1 AND TABLE_NAME=:2", binds,
        results, m_segment, extents);
    if (status != ZEDB_K_ROW)
        zeex_signal_throw<ZEEX_Error>(ZESC_MSG_NOT_FOUND, ZEST_Arg(Qualified(Lschema_name(), Name())));
    extents.Store(m_segment.AddrStorage_initial(), m_segment.AddrStorage_next(), Qualified(Lschema_name(), Name()));
    // A table in no cluster has a NULL cluster name: it stays empty (the
    // fetch would make it the missing text), so no cluster key is looked up.
    if (AddrCluster_name()->IsMissing())
        Cluster_name(ZEST_String());
    zesc_collect_segment_size(txn, *this, m_segment, Qualified(Lschema_name(), Name()));
    m_segment.Segment_type(ZESG_TABLE);
    m_segment.Storage(1);
}

void ZETB_CvnTable::CollectViewDefinition(ZEDB_Txn& txn)
{
    // The text is fetched whole, whatever TEXT_LENGTH says.
    ZEST_String text;
    const long status = txn.Select(ZEST_String(("SELECT TEXT FROM " + ZECO_TargetSession::TargetView("SYS.DBA_VIEWS") +
                                                " WHERE OWNER=:1 AND VIEW_NAME=:2")
                                                   .c_str()),
                                   ZEDB_Values{AddrLschema_name(), AddrName()}, ZEDB_Values{&text});
    if (status != ZEDB_K_ROW)
        zeex_signal_throw<ZEEX_Error>(ZESC_MSG_NOT_FOUND, ZEST_Arg(Qualified(Lschema_name(), Name())));
    // A query that holds a zero byte ends there for this tool: what came
    // before it is another query, so the view is left out by name.
    if (txn.TextCut())
        zeex_signal_throw<ZEEX_Error>(ZESO_MSG_TEXT_ZERO_BYTE, zest_visible(Qualified(Lschema_name(), Name())));
    ZESM_Sql sql;
    ZEST_String statement = text;
    statement += ZEST_String("\n;\n");
    sql.Statement(statement);
    sql.Length(statement.CharCount());
    // A query the statement grammar cannot read is kept as the dictionary
    // holds it: one view must not stop the collection of its schema.
    ZEMM_OptionalScope scope;
    try {
        sql.Parse(ZEST_String("view_stored_text_goal"));
        sql.Format(0, 0, 0);
        View(sql.Statement());
    } catch (const ZEEX_Warning& w) {
        scope.DropFailure(w);
        View(text);
    }
}

void ZETB_CvnTable::CollectClusterKey()
{
    ZECL_CvnCluster_column probe;
    probe.Lschema_name(Lschema_name());
    probe.Table_name(Name());
    probe.Cluster_name(Cluster_name());
    ZELI_List mapped{ZELI_REFERENCE};
    probe.CollectTargetTableColumns(mapped);
    for (const ZELI_ListEntry* m = mapped.Head(); m != nullptr; m = m->Next()) {
        const ZEST_String& name = static_cast<ZECL_CvnCluster_column*>(m->Element())->Column_name();
        for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
            auto* column = static_cast<ZECN_CvnColumn*>(static_cast<ZECN_Column*>(e->Element()));
            if (column->Name().View() == name.View()) {
                column->Cluster_position(Cluster_column_count() + 1);
                IncCluster_column_count();
                break;
            }
        }
    }
    ZECL_CvnCluster_column::Purge_list(mapped);
}

void ZETB_CvnTable::CollectStats()
{
    if (Table_type() != ZETB_TABLE)
        return;
    if (Flag_is_set(ZELS_W_ANALYZE))
        CollectANAStats();
    else if (Flag_is_set(ZELS_W_OWN_STATS))
        CollectZEStats();
}

void ZETB_CvnTable::CollectZEStats()
{
    if (Table_type() != ZETB_TABLE || !Flag_is_set(ZELS_W_OWN_STATS))
        return;
    MeasuredTable measured(*this);
    ZEVL_CvnVolume volume;
    volume.Database(Database());
    volume.Table(&measured);
    volume.Mod(0);
    volume.Flags(0);
    if (Flag_is_set(ZELS_W_ESTIMATE)) {
        volume.Limit(Analysis_row_limit());
        volume.FlagsOr(ZEVL_K_SAMPLE);
    } else {
        volume.FlagsOr(ZEVL_K_COUNT);
    }
    if (Flag_is_set(ZELS_W_TABLE_OPTION_1))
        volume.FlagsOr(ZEVL_K_COLUMNS);
    // A table whose distinct values could not all be counted keeps the
    // counts that were made, and the collection goes on: its 7123 messages
    // stay pending, it is stored, and so are the tables after it.
    try {
        volume.Collect();
    } catch (const ZEEX_Information&) { }
    Calc_avg_row_len();
}

void ZETB_CvnTable::CollectANAStats()
{
    ZEDB_ReadOnlyTargetTxn txn;
    txn.Select(ZEST_String(("SELECT NUM_ROWS,AVG_SPACE,AVG_ROW_LEN FROM " +
                            ZECO_TargetSession::TargetView("SYS.DBA_TABLES") + " WHERE OWNER=:1 AND TABLE_NAME=:2")
                               .c_str()),
               ZEDB_Values{AddrLschema_name(), AddrName()},
               ZEDB_Values{AddrCardinality(), AddrNum(9), AddrAvg_row_len()});
    txn.Commit();
    for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next())
        static_cast<ZECN_CvnColumn*>(static_cast<ZECN_Column*>(e->Element()))->CollectANAStats();
}

void ZETB_CvnTable::Calc_avg_row_len()
{
    long length = 0;
    for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next())
        length += static_cast<ZECN_Column*>(e->Element())->Size();
    Avg_row_len(length);
}

void ZETB_CvnTable::CollectTargetTables()
{
    if (Flag_is_set(ZELS_W_ANALYZE))
        zeut_wip_message(ZESC_MSG_ANALYZE_WARNING, Lschema_name());
    ZEDB_ReadWriteRepositoryTxn repository;
    ZEOB_IntervalCommit commits;
    // The names are listed first: each table is collected with statements
    // of its own, and the repository commits between them.
    const auto found = TargetObjects(AddrLschema_name());
    for (const auto& [name, kind] : found) {
        const char* const word = kind.View() == "VIEW" ? "view" : "table";
        // A name longer than the repository keeps is left out by name.
        if (!zefm_name_fits(word, Lschema_name(), name, static_cast<unsigned long>(NameLength())))
            continue;
        ZETB_CvnTable table(*this);
        table.Name(name);
        table.m_collectedTableType.Copy(kind);
        table.Position(commits.Counted());
        // A table with a size or a name (a column's, a constraint's) the
        // repository cannot hold is left out by name (its message
        // pending); the others are collected.
        try {
            table.Collect();
        } catch (const ZEEX_Error& e) {
            if (!zefm_left_out(e, word, Qualified(Lschema_name(), name)))
                throw;
            continue;
        }
        commits.After();
    }
    zeob_checkpoint_commit();
    repository.Commit();
}

void ZETB_CvnTable::CollectTargetTableNames(ZEDM_Directory* node)
{
    for (const auto& [name, kind] : TargetObjects(AddrLschema_name())) {
        std::unique_ptr<ZEDM_Directory> child;
        if (kind.View() == "TABLE") {
            child = std::make_unique<ZEDM_DIR_Table>();
            child->Type(ZETB_TABLE);
        } else if (kind.View() == "VIEW") {
            child = std::make_unique<ZEDM_DIR_View>();
            child->Type(ZETB_VIEW);
        } else {
            continue;
        }
        child->Name(name);
        child->Status(1);
        child->Parent(node);
        node->Children()->Append(child.release(), ZELI_REFERENCE);
    }
}

void ZETB_CvnTable::LoadRepositoryTables(ZELI_List& list, long statusMask)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // The rows are listed first: each table is read with statements of its
    // own.
    for (const zesc_listed_t& row : zesc_list_children(Lschema(), ZE_K_OBJ_TABLE)) {
        Id(row.id);
        if (statusMask != 0) {
            SelectStatus();
            if ((Status() & statusMask) == 0)
                continue;
        }
        auto table = std::make_unique<ZETB_CvnTable>();
        table->Mod(Mod());
        table->Table(row.id);
        table->Select(statusMask, 0);
        zeut_wip_message(table->Is_table() ? ZESC_MSG_TABLE_LOAD : ZESC_MSG_VIEW_LOAD,
                         Qualified(table->Lschema_name(), table->Name()));
        zesc_append(list, table.release(), ZELI_REFERENCE);
    }
    txn.Commit();
}
