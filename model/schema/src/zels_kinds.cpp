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

template <class T, ZELI_List& (ZELS_Lschema::*List)()>
void Choose(ZELS_Lschema& s, const ZEST_String& name)
{
    auto* object = new T;
    object->Name(name);
    zesc_append((s.*List)(), object, ZELI_REFERENCE);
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

// ---- validation, definition file, report, load: the family's walk over
// what the repository holds, on a template under the schema or under its
// database.

long UnderSchema(const ZELS_Lschema& s)
{
    return s.Id();
}

long UnderDatabase(const ZELS_Lschema& s)
{
    return s.Database();
}

template <class T, long (*Owner)(const ZELS_Lschema&), auto Walk>
void Validate(const ZELS_Lschema& s, unsigned long w)
{
    T objects;
    objects.Parent(Owner(s));
    objects.Mod(w);
    (objects.*Walk)(1);
}

template <class T, long (*Owner)(const ZELS_Lschema&), auto Walk>
void Export(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    T objects;
    objects.Parent(Owner(s));
    objects.Mod(w);
    (objects.*Walk)(writer);
}

template <class T, auto Walk>
void Report(const ZELS_Lschema& s, ZEWR_Report_writer& writer)
{
    T objects;
    objects.Mod(ZEOB_K_MOD_DEPENDENTS);
    objects.Parent(s.Id());
    (objects.*Walk)(writer);
}

template <class T, long (*Owner)(const ZELS_Lschema&), auto Walk, ZELI_List& (ZELS_Lschema::*List)()>
void Load(ZELS_Lschema& s)
{
    T objects;
    objects.Parent(Owner(s));
    objects.Mod(s.Mod());
    (objects.*Walk)((s.*List)(), 0);
}

// The walks that do not fit those forms.

void ExportRBSs(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZESG_CvnSegment segments;
    segments.Database(s.Database());
    segments.Mod(w);
    segments.ExportRepositoryRBSs(writer);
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

void ReportTables(const ZELS_Lschema& s, ZEWR_Report_writer& writer)
{
    ZETB_CvnTable tables;
    tables.Mod(ZEOB_K_MOD_DEPENDENTS);
    tables.Parent(s.Id());
    tables.WriteTables(writer);
    tables.WriteConstraints(writer);
}

void ExportIndexes(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZEID_CvnIndex indexes;
    indexes.Parent(s.Id());
    indexes.Mod(w);
    indexes.ExportRepositoryIndexes(writer, 1);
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

void CollectDbUsers(ZELS_Lschema& s, unsigned long w)
{
    ZEDBU_CvnDbUser users;
    users.Parent(s.Database());
    users.Status(kCollectedStatus);
    users.Mod(w);
    users.CollectTargetDbUsers();
    users.Purge();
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

void CollectTables(ZELS_Lschema& s, unsigned long w)
{
    const long stats = ZELS_Lschema::Table_stats(s.Flags());
    Collect_kind<ZETB_CvnTable>(
        s.Tables(), [&](ZETB_CvnTable& t) { Prepare(t, stats, w, s); },
        [](ZETB_CvnTable& t) { t.CollectTargetTables(); });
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

void CollectFunctions(ZELS_Lschema& s, unsigned long w)
{
    Collect_kind<ZEFN_CvnFunction>(
        s.Stored_functions(), [&](ZEFN_CvnFunction& q) { Prepare(q, 0x1, w, s); },
        [](ZEFN_CvnFunction& q) { q.CollectTargetFunctions(); });
}

// ---- deletion of a schema

template <class T>
void DeleteUnder(long schema, long verbose)
{
    T objects;
    objects.Parent(schema);
    objects.DeleteByParent(verbose);
}

constexpr long kClusterCollectBits =
    ZELS_K_CLUSTERS | ZELS_K_CLUSTER_COMPUTE | ZELS_K_CLUSTER_ESTIMATE | ZELS_K_CLUSTER_OPTION;
constexpr long kTableCollectBits =
    ZELS_K_TABLES | ZELS_K_TABLE_COMPUTE | ZELS_K_TABLE_ESTIMATE | ZELS_K_TABLE_OPTION_1 | ZELS_K_TABLE_OPTION_2;

using S = ZELS_Lschema;

// Designated fields: a kind without a part in an operation leaves it out.
const ZELS_Kind kKinds[] = {
    {.bit = ZELS_K_TABLESPACES,
     .type = ZE_K_OBJ_TABLESPACE,
     .databaseWide = true,
     .validate = Validate<ZETS_CvnTablespace, UnderDatabase, &ZETS_CvnTablespace::ValidateRepositoryTablespaces>,
     .exportTo = Export<ZETS_CvnTablespace, UnderDatabase, &ZETS_CvnTablespace::ExportRepositoryTablespaces>,
     .load = Load<ZETS_CvnTablespace, UnderDatabase, &ZETS_CvnTablespace::LoadRepositoryTablespaces, &S::Tablespaces>,
     .collectBits = ZELS_K_TABLESPACES,
     .collect = CollectTablespaces},
    {.bit = ZELS_K_RBS, .type = ZE_K_OBJ_SEGMENT, .databaseWide = true, .exportTo = ExportRBSs},
    {.bit = ZELS_K_DB_USERS,
     .type = ZE_K_OBJ_DB_USER,
     .databaseWide = true,
     .validate = Validate<ZEDBU_CvnDbUser, UnderDatabase, &ZEDBU_CvnDbUser::ValidateRepositoryDbUsers>,
     .exportTo = Export<ZEDBU_CvnDbUser, UnderDatabase, &ZEDBU_CvnDbUser::ExportRepositoryDbUsers>,
     .load = Load<ZEDBU_CvnDbUser, UnderDatabase, &ZEDBU_CvnDbUser::LoadRepositoryDbUsers, &S::DbUsers>,
     .collectBits = ZELS_K_DB_USERS,
     .collect = CollectDbUsers},
    {.bit = ZELS_K_PUBLIC_SYNONYMS,
     .type = ZE_K_OBJ_PUBLIC_SYNONYM,
     .databaseWide = true,
     .validate = ValidatePublicSynonyms,
     .exportTo = ExportPublicSynonyms,
     .collectBits = ZELS_K_PUBLIC_SYNONYMS,
     .collect = CollectPublicSynonyms},
    {.bit = ZELS_K_CLUSTERS,
     .type = ZE_K_OBJ_CLUSTER,
     .choose = Choose<ZECL_CvnCluster, &S::Clusters>,
     .validate = Validate<ZECL_CvnCluster, UnderSchema, &ZECL_CvnCluster::ValidateRepositoryClusters>,
     .exportTo = Export<ZECL_CvnCluster, UnderSchema, &ZECL_CvnCluster::ExportRepositoryClusters>,
     .report = Report<ZECL_CvnCluster, &ZECL_CvnCluster::WriteClusters>,
     .load = Load<ZECL_CvnCluster, UnderSchema, &ZECL_CvnCluster::LoadRepositoryClusters, &S::Clusters>,
     .collectBits = kClusterCollectBits,
     .collect = CollectClusters,
     .deleteAll = DeleteUnder<ZECL_CvnCluster>},
    {.bit = ZELS_K_TABLES,
     .type = ZE_K_OBJ_TABLE,
     .choose = Choose<ZETB_CvnTable, &S::Tables>,
     .validate = Validate<ZETB_CvnTable, UnderSchema, &ZETB_CvnTable::ValidateRepositoryTables>,
     .exportTo = Export<ZETB_CvnTable, UnderSchema, &ZETB_CvnTable::ExportRepositoryTables>,
     .report = ReportTables,
     .load = Load<ZETB_CvnTable, UnderSchema, &ZETB_CvnTable::LoadRepositoryTables, &S::Tables>,
     .collectBits = kTableCollectBits,
     .collect = CollectTables,
     .deleteAll = zels_delete_tables},
    {.bit = ZELS_K_INDEXES,
     .type = ZE_K_OBJ_INDEX,
     .choose = Choose<ZEID_CvnIndex, &S::Indexes>,
     .validate = Validate<ZEID_CvnIndex, UnderSchema, &ZEID_CvnIndex::ValidateRepositoryIndexes>,
     .exportTo = ExportIndexes,
     .report = Report<ZEID_CvnIndex, &ZEID_CvnIndex::WriteIndexes>,
     .load = Load<ZEID_CvnIndex, UnderSchema, &ZEID_CvnIndex::LoadRepositoryIndexes, &S::Indexes>},
    {.bit = ZELS_K_SYNONYMS,
     .type = ZE_K_OBJ_SYNONYM,
     .choose = Choose<ZESY_CvnSynonym, &S::Synonyms>,
     .validate = ValidateSynonyms,
     .exportTo = ExportSynonyms,
     .report = Report<ZESY_CvnSynonym, &ZESY_CvnSynonym::WriteSynonyms>,
     .load = LoadSynonyms,
     .collectBits = ZELS_K_SYNONYMS,
     .collect = CollectSynonyms,
     .deleteAll = DeleteUnder<ZESY_CvnSynonym>},
    {.bit = ZELS_K_SEQUENCES,
     .type = ZE_K_OBJ_SEQUENCE,
     .choose = Choose<ZESQ_CvnSequence, &S::Sequences>,
     .validate = Validate<ZESQ_CvnSequence, UnderSchema, &ZESQ_CvnSequence::ValidateRepositorySequences>,
     .exportTo = Export<ZESQ_CvnSequence, UnderSchema, &ZESQ_CvnSequence::ExportRepositorySequences>,
     .load = Load<ZESQ_CvnSequence, UnderSchema, &ZESQ_CvnSequence::LoadRepositorySequences, &S::Sequences>,
     .collectBits = ZELS_K_SEQUENCES,
     .collect = CollectSequences,
     .deleteAll = DeleteUnder<ZESQ_CvnSequence>},
    {.bit = ZELS_K_FUNCTIONS,
     .type = ZE_K_OBJ_STORED_FUNCTION,
     .choose = Choose<ZEFN_CvnFunction, &S::Stored_functions>,
     .validate = Validate<ZEFN_CvnFunction, UnderSchema, &ZEFN_CvnFunction::ValidateRepositoryFunctions>,
     .exportTo = Export<ZEFN_CvnFunction, UnderSchema, &ZEFN_CvnFunction::ExportRepositoryFunctions>,
     .load = Load<ZEFN_CvnFunction, UnderSchema, &ZEFN_CvnFunction::LoadRepositoryFunctions, &S::Stored_functions>,
     .collectBits = ZELS_K_FUNCTIONS,
     .collect = CollectFunctions,
     .deleteAll = DeleteUnder<ZEFN_CvnFunction>},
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
