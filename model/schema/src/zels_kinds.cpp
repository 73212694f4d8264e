// The kinds of object of a schema and of the database-wide group (see
// zels_kinds.h).
#include "zels_kinds.h"

#include "zecl_cluster.h"
#include "zedbu_dbuser.h"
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

const ZELS_Kind kKinds[] = {
    {ZELS_K_TABLESPACES, ZE_K_OBJ_TABLESPACE, true, nullptr, ValidateTablespaces, ExportTablespaces, nullptr},
    {ZELS_K_RBS, ZE_K_OBJ_SEGMENT, true, nullptr, nullptr, ExportRBSs, nullptr},
    {ZELS_K_DB_USERS, ZE_K_OBJ_DB_USER, true, nullptr, ValidateDbUsers, ExportDbUsers, nullptr},
    {ZELS_K_PUBLIC_SYNONYMS, ZE_K_OBJ_PUBLIC_SYNONYM, true, nullptr, ValidatePublicSynonyms, ExportPublicSynonyms,
     nullptr},
    {ZELS_K_CLUSTERS, ZE_K_OBJ_CLUSTER, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZECL_CvnCluster>(s.Clusters(), name); }, ValidateClusters,
     ExportClusters, ReportClusters},
    {ZELS_K_TABLES, ZE_K_OBJ_TABLE, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZETB_CvnTable>(s.Tables(), name); }, ValidateTables,
     ExportTables, ReportTables},
    {ZELS_K_INDEXES, ZE_K_OBJ_INDEX, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZEID_CvnIndex>(s.Indexes(), name); }, ValidateIndexes,
     ExportIndexes, ReportIndexes},
    {ZELS_K_SYNONYMS, ZE_K_OBJ_SYNONYM, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZESY_CvnSynonym>(s.Synonyms(), name); }, ValidateSynonyms,
     ExportSynonyms, ReportSynonyms},
    {ZELS_K_SEQUENCES, ZE_K_OBJ_SEQUENCE, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZESQ_CvnSequence>(s.Sequences(), name); },
     ValidateSequences, ExportSequences, nullptr},
    {ZELS_K_FUNCTIONS, ZE_K_OBJ_STORED_FUNCTION, false,
     [](ZELS_Lschema& s, const ZEST_String& name) { Choose<ZEFN_CvnFunction>(s.Stored_functions(), name); },
     ValidateFunctions, ExportFunctions, nullptr},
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
