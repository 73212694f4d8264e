// The kinds of object of a schema and of the database-wide group (see
// zels_kinds.h).
#include "zels_kinds.h"

#include "zecl_cluster.h"
#include "zedbu_dbuser.h"
#include "zefm_family.h"
#include "zefn_function.h"
#include "zeid_index.h"
#include "zesc_list.h"
#include "zesg_segment.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"
#include "zetb_table.h"
#include "zets_tablespace.h"
#include "zewr_report_writer.h"

// A namespace of their own: the unity build puts this file beside others
// with functions of the same names.
namespace zels_kind_rows {
namespace {

template <class T>
void Choose(ZELI_List& list, const ZEST_String& name)
{
    auto* object = new T;
    object->Name(name);
    zesc_append(list, object, ZELI_REFERENCE);
}

constexpr long kCollectedStatus = 0x801;

// The values collection gives every object of the schema.
template <class T>
void Prepare(T& object, long flags, unsigned long w, const ZELS_Lschema& s)
{
    object.FlagsOr(flags);
    object.Status(kCollectedStatus);
    object.Mod(w);
    object.Database(s.Database());
    object.Parent(s.Id());
    object.Lschema_name(s.Name());
    object.Default_lschema_name(s.Name());
}

// The chosen objects of list (each prepared and collected), or, when there
// are none, every object of the owner through the template.
template <class T, class Prep, class All>
void Collect_kind(ZELI_List& list, Prep&& prepare, All&& all)
{
    if (list.Count() == 0) {
        T probe;
        prepare(probe);
        all(probe);
        return;
    }
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
        auto* object = static_cast<T*>(e->Element());
        prepare(*object);
        // A chosen object with a size the repository cannot hold is left
        // out by name as in the walk over every object.
        try {
            object->Collect();
        } catch (const ZEEX_Error& error) {
            if (!zefm_left_out(error))
                throw;
        }
    }
}

// ---- held under the database

void ValidateTablespaces(const ZELS_Lschema& s, unsigned long w)
{
    ZETS_CvnTablespace tablespaces;
    tablespaces.Parent(s.Database());
    tablespaces.Mod(w);
    tablespaces.ValidateRepositoryTablespaces(1);
}

void ExportTablespaces(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZETS_CvnTablespace tablespaces;
    tablespaces.Parent(s.Database());
    tablespaces.Mod(w);
    tablespaces.ExportRepositoryTablespaces(writer);
}

void ExportRBSs(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZESG_CvnSegment segments;
    segments.Database(s.Database());
    segments.Mod(w);
    segments.ExportRepositoryRBSs(writer);
}

void ValidateDbUsers(const ZELS_Lschema& s, unsigned long w)
{
    ZEDBU_CvnDbUser users;
    users.Parent(s.Database());
    users.Mod(w);
    users.ValidateRepositoryDbUsers(1);
}

void ExportDbUsers(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZEDBU_CvnDbUser users;
    users.Parent(s.Database());
    users.Mod(w);
    users.ExportRepositoryDbUsers(writer);
}

// The public synonyms: the synonyms of the database itself.
void PublicSynonyms(ZESY_CvnSynonym& synonyms, const ZELS_Lschema& s, unsigned long w)
{
    synonyms.Database(s.Database());
    synonyms.Parent(s.Database());
    synonyms.Mod(w);
}

void ValidatePublicSynonyms(const ZELS_Lschema& s, unsigned long w)
{
    ZESY_CvnSynonym synonyms;
    PublicSynonyms(synonyms, s, w);
    synonyms.ValidateRepositorySynonyms(0, 1, 1);
}

void ExportPublicSynonyms(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZESY_CvnSynonym synonyms;
    PublicSynonyms(synonyms, s, w);
    synonyms.ExportRepositorySynonyms(writer, 0, 1);
}

// ---- held under the schema

void ValidateClusters(const ZELS_Lschema& s, unsigned long w)
{
    ZECL_CvnCluster clusters;
    clusters.Parent(s.Id());
    clusters.Mod(w);
    clusters.ValidateRepositoryClusters(1);
}

void ExportClusters(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZECL_CvnCluster clusters;
    clusters.Lschema(s.Id());
    clusters.Mod(w);
    clusters.ExportRepositoryClusters(writer);
}

void ReportClusters(const ZELS_Lschema& s, ZEWR_Report_writer& writer)
{
    ZECL_CvnCluster clusters;
    clusters.Mod(ZEOB_K_MOD_DEPENDENTS);
    clusters.Parent(s.Id());
    clusters.WriteClusters(writer);
}

void ValidateTables(const ZELS_Lschema& s, unsigned long w)
{
    ZETB_CvnTable tables;
    tables.Parent(s.Id());
    tables.Mod(w);
    tables.ValidateRepositoryTables(1);
}

void ExportTables(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZETB_CvnTable tables;
    tables.Lschema(s.Id());
    tables.Mod(w);
    tables.ExportRepositoryTables(writer);
}

void ReportTables(const ZELS_Lschema& s, ZEWR_Report_writer& writer)
{
    ZETB_CvnTable tables;
    tables.Mod(ZEOB_K_MOD_DEPENDENTS);
    tables.Parent(s.Id());
    tables.WriteTables(writer);
    tables.WriteConstraints(writer);
}

void ValidateIndexes(const ZELS_Lschema& s, unsigned long w)
{
    ZEID_CvnIndex indexes;
    indexes.Parent(s.Id());
    indexes.Mod(w);
    indexes.ValidateRepositoryIndexes(1);
}

void ExportIndexes(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZEID_CvnIndex indexes;
    indexes.Parent(s.Id());
    indexes.Mod(w);
    indexes.ExportRepositoryIndexes(writer, 1);
}

void ReportIndexes(const ZELS_Lschema& s, ZEWR_Report_writer& writer)
{
    ZEID_CvnIndex indexes;
    indexes.Mod(ZEOB_K_MOD_DEPENDENTS);
    indexes.Parent(s.Id());
    indexes.WriteIndexes(writer);
}

void ValidateSequences(const ZELS_Lschema& s, unsigned long w)
{
    ZESQ_CvnSequence sequences;
    sequences.Parent(s.Id());
    sequences.Mod(w);
    sequences.ValidateRepositorySequences(1);
}

void ExportSequences(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZESQ_CvnSequence sequences;
    sequences.Parent(s.Id());
    sequences.Mod(w);
    sequences.ExportRepositorySequences(writer);
}

void ValidateFunctions(const ZELS_Lschema& s, unsigned long w)
{
    ZEFN_CvnFunction functions;
    functions.Parent(s.Id());
    functions.Mod(w);
    functions.ValidateRepositoryFunctions(1);
}

void ExportFunctions(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZEFN_CvnFunction functions;
    functions.Parent(s.Id());
    functions.Mod(w);
    functions.ExportRepositoryFunctions(writer);
}

void ValidateSynonyms(const ZELS_Lschema& s, unsigned long w)
{
    ZESY_CvnSynonym synonyms;
    synonyms.Lschema(s.Id());
    synonyms.Database(s.Database());
    synonyms.Mod(w);
    synonyms.ValidateRepositorySynonyms(1, 0, 1);
}

void ExportSynonyms(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZESY_CvnSynonym synonyms;
    synonyms.Lschema(s.Id());
    synonyms.Parent(s.Id());
    synonyms.Database(s.Database());
    synonyms.Mod(w);
    synonyms.ExportRepositorySynonyms(writer, 1, 0);
}

void ReportSynonyms(const ZELS_Lschema& s, ZEWR_Report_writer& writer)
{
    ZESY_CvnSynonym synonyms;
    synonyms.Mod(ZEOB_K_MOD_DEPENDENTS);
    synonyms.Parent(s.Id());
    synonyms.WriteSynonyms(writer);
}

// ---- collection and loading

void CollectTablespaces(ZELS_Lschema& s, unsigned long w)
{
    ZETS_CvnTablespace tablespaces;
    tablespaces.Parent(s.Database());
    tablespaces.Status(kCollectedStatus);
    tablespaces.Mod(w);
    tablespaces.Include_segments(s.Flag_is_set(ZELS_K_RBS));
    tablespaces.CollectTargetTablespaces();
}

void LoadTablespaces(ZELS_Lschema& s)
{
    ZETS_CvnTablespace tablespaces;
    tablespaces.Parent(s.Database());
    tablespaces.Mod(s.Mod());
    tablespaces.LoadRepositoryTablespaces(s.Tablespaces(), 0);
}

void CollectDbUsers(ZELS_Lschema& s, unsigned long w)
{
    ZEDBU_CvnDbUser users;
    users.Parent(s.Database());
    users.Status(kCollectedStatus);
    users.Mod(w);
    users.CollectTargetDbUsers();
    users.Purge();
}

void LoadDbUsers(ZELS_Lschema& s)
{
    ZEDBU_CvnDbUser users;
    users.Parent(s.Database());
    users.Mod(s.Mod());
    users.LoadRepositoryDbUsers(s.DbUsers(), 0);
}

void CollectPublicSynonyms(ZELS_Lschema& s, unsigned long w)
{
    ZESY_CvnSynonym synonyms;
    synonyms.Database(s.Database());
    synonyms.Parent(s.Database());
    synonyms.Status(kCollectedStatus);
    synonyms.Mod(w);
    synonyms.CollectTargetSynonyms(0, 1);
}

void CollectClusters(ZELS_Lschema& s, unsigned long w)
{
    const long stats = ZELS_Lschema::Cluster_stats(s.Flags());
    Collect_kind<ZECL_CvnCluster>(
        s.Clusters(), [&](ZECL_CvnCluster& c) { Prepare(c, stats, w, s); },
        [](ZECL_CvnCluster& c) { c.CollectTargetClusters(); });
}

void LoadClusters(ZELS_Lschema& s)
{
    ZECL_CvnCluster clusters;
    clusters.Parent(s.Id());
    clusters.Mod(s.Mod());
    clusters.LoadRepositoryClusters(s.Clusters(), 0);
}

void CollectTables(ZELS_Lschema& s, unsigned long w)
{
    const long stats = ZELS_Lschema::Table_stats(s.Flags());
    Collect_kind<ZETB_CvnTable>(
        s.Tables(), [&](ZETB_CvnTable& t) { Prepare(t, stats, w, s); },
        [](ZETB_CvnTable& t) { t.CollectTargetTables(); });
}

void LoadTables(ZELS_Lschema& s)
{
    ZETB_CvnTable tables;
    tables.Parent(s.Id());
    tables.Mod(s.Mod());
    tables.LoadRepositoryTables(s.Tables(), 0);
}

void LoadIndexes(ZELS_Lschema& s)
{
    ZEID_CvnIndex indexes;
    indexes.Parent(s.Id());
    indexes.Mod(s.Mod());
    indexes.LoadRepositoryIndexes(s.Indexes(), 0);
}

void CollectSynonyms(ZELS_Lschema& s, unsigned long w)
{
    auto prepare = [&](ZESY_CvnSynonym& synonym) {
        synonym.FlagsOr(0x1);
        synonym.Status(kCollectedStatus);
        synonym.Mod(w);
        synonym.Database(s.Database());
        synonym.Parent(s.Id());
        synonym.Parent_name(s.Name());
        synonym.Default_lschema_name(s.Name());
    };
    Collect_kind<ZESY_CvnSynonym>(s.Synonyms(), prepare,
                                  [](ZESY_CvnSynonym& synonym) { synonym.CollectTargetSynonyms(1, 0); });
}

void LoadSynonyms(ZELS_Lschema& s)
{
    ZESY_CvnSynonym synonyms;
    synonyms.Lschema(s.Id());
    synonyms.Database(s.Database());
    synonyms.Mod(s.Mod());
    synonyms.LoadRepositorySynonyms(s.Synonyms(), 1, 1, 0);
}

void CollectSequences(ZELS_Lschema& s, unsigned long w)
{
    Collect_kind<ZESQ_CvnSequence>(
        s.Sequences(), [&](ZESQ_CvnSequence& q) { Prepare(q, 0x1, w, s); },
        [](ZESQ_CvnSequence& q) { q.CollectTargetSequences(); });
}

void LoadSequences(ZELS_Lschema& s)
{
    ZESQ_CvnSequence sequences;
    sequences.Parent(s.Id());
    sequences.Mod(s.Mod());
    sequences.LoadRepositorySequences(s.Sequences(), 0);
}

void CollectFunctions(ZELS_Lschema& s, unsigned long w)
{
    Collect_kind<ZEFN_CvnFunction>(
        s.Stored_functions(), [&](ZEFN_CvnFunction& q) { Prepare(q, 0x1, w, s); },
        [](ZEFN_CvnFunction& q) { q.CollectTargetFunctions(); });
}

void LoadFunctions(ZELS_Lschema& s)
{
    ZEFN_CvnFunction functions;
    functions.Parent(s.Id());
    functions.Mod(s.Mod());
    functions.LoadRepositoryFunctions(s.Stored_functions(), 0);
}

constexpr long kClusterCollectBits =
    ZELS_K_CLUSTERS | ZELS_K_CLUSTER_COMPUTE | ZELS_K_CLUSTER_ESTIMATE | ZELS_K_CLUSTER_OPTION;
constexpr long kTableCollectBits =
    ZELS_K_TABLES | ZELS_K_TABLE_COMPUTE | ZELS_K_TABLE_ESTIMATE | ZELS_K_TABLE_OPTION_1 | ZELS_K_TABLE_OPTION_2;

const ZELS_Kind kKinds[] = {
    {ZELS_K_TABLESPACES, ZE_K_OBJ_TABLESPACE, true, nullptr, ValidateTablespaces, ExportTablespaces, nullptr,
     LoadTablespaces, ZELS_K_TABLESPACES, CollectTablespaces},
    {ZELS_K_RBS, ZE_K_OBJ_SEGMENT, true, nullptr, nullptr, ExportRBSs, nullptr, nullptr, 0, nullptr},
    {ZELS_K_DB_USERS, ZE_K_OBJ_DB_USER, true, nullptr, ValidateDbUsers, ExportDbUsers, nullptr, LoadDbUsers,
     ZELS_K_DB_USERS, CollectDbUsers},
    {ZELS_K_PUBLIC_SYNONYMS, ZE_K_OBJ_PUBLIC_SYNONYM, true, nullptr, ValidatePublicSynonyms, ExportPublicSynonyms,
     nullptr, nullptr, ZELS_K_PUBLIC_SYNONYMS, CollectPublicSynonyms},
    {ZELS_K_CLUSTERS, ZE_K_OBJ_CLUSTER, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZECL_CvnCluster>(s.Clusters(), name); }, ValidateClusters,
     ExportClusters, ReportClusters, LoadClusters, kClusterCollectBits, CollectClusters},
    {ZELS_K_TABLES, ZE_K_OBJ_TABLE, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZETB_CvnTable>(s.Tables(), name); }, ValidateTables,
     ExportTables, ReportTables, LoadTables, kTableCollectBits, CollectTables},
    {ZELS_K_INDEXES, ZE_K_OBJ_INDEX, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZEID_CvnIndex>(s.Indexes(), name); }, ValidateIndexes,
     ExportIndexes, ReportIndexes, LoadIndexes, 0, nullptr},
    {ZELS_K_SYNONYMS, ZE_K_OBJ_SYNONYM, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZESY_CvnSynonym>(s.Synonyms(), name); }, ValidateSynonyms,
     ExportSynonyms, ReportSynonyms, LoadSynonyms, ZELS_K_SYNONYMS, CollectSynonyms},
    {ZELS_K_SEQUENCES, ZE_K_OBJ_SEQUENCE, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZESQ_CvnSequence>(s.Sequences(), name); }, ValidateSequences,
     ExportSequences, nullptr, LoadSequences, ZELS_K_SEQUENCES, CollectSequences},
    {ZELS_K_FUNCTIONS, ZE_K_OBJ_STORED_FUNCTION, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZEFN_CvnFunction>(s.Stored_functions(), name); },
     ValidateFunctions, ExportFunctions, nullptr, LoadFunctions, ZELS_K_FUNCTIONS, CollectFunctions},
};

}  // namespace
}  // namespace zels_kind_rows

const ZELS_Kind* zels_kind(long bit)
{
    for (const ZELS_Kind& kind : zels_kind_rows::kKinds) {
        if (kind.bit == bit)
            return &kind;
    }
    return nullptr;
}

const ZELS_Kind* zels_kind_of_type(long type)
{
    for (const ZELS_Kind& kind : zels_kind_rows::kKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}
