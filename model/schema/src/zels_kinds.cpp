// The kinds of object of a schema and of the database-wide group (see
// zels_kinds.h).
#include "zels_kinds.h"

#include "zecl_cluster.h"
#include "zect_constraint.h"
#include "zedbu_dbuser.h"
#include "zefm_family.h"
#include "zefn_function.h"
#include "zels_import_storage.h"
#include "zeid_index.h"
#include "zesc_ddl.h"
#include "zesc_define.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesg_segment.h"
#include "zesm_grammar_tables.h"
#include "zesm_names.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"
#include "zetb_table.h"
#include "zets_tablespace.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

// A namespace of their own: the unity build puts this file beside others
// with functions of the same names.
namespace zels_kind_rows {
namespace {

// Both the type and the list accessor are template arguments, so each instance has the plain
// signature of ZELS_Kind::choose and can stand in a row of kKinds. The new object gets nothing but
// its name here; the flags, status, owner and database follow in Collect_kind, when the kind's
// prepare function runs over the list.
template <class T, ZELI_List& (ZELS_Lschema::*List)()>
void Choose(ZELS_Lschema& s, const ZEST_String& name)
{
    auto* object = new T;
    object->Name(name);
    zesc_append((s.*List)(), object, ZELI_REFERENCE);
}

// Collected objects carry both bits at once. The store path differs: Store_list only adds the
// invalid bit to whatever status an object already has.
constexpr long kCollectedStatus = ZEOB_K_STATUS_COMMITTED | ZEOB_K_STATUS_INVALID;

// The values collection gives every object of the schema.
template <class T, class Flags>
void Prepare(T& object, Flags flags, unsigned long w, const ZELS_Lschema& s)
{
    // Flags are added to those the object already has, while the setters below replace their
    // values. The type of flags is a template parameter because clusters and tables hand in a
    // ZELS_CollectWord with their statistics, but sequences and functions the constant ZEFM_K_NEW.
    object.FlagsOr(flags);
    object.Status(kCollectedStatus);
    object.Mod(w);
    object.Database(s.Database());
    object.Parent(s.Id());
    object.Lschema_name(s.Name());
    object.Default_lschema_name(s.Name());
}

// The chosen objects of list (each prepared and collected), or, when there
// are none, every object of the owner through the template; kind names a
// chosen object left out.
template <class T, class Prep, class All>
void Collect_kind(const char* kind, ZELI_List& list, Prep&& prepare, All&& all)
{
    // An empty list means that nothing was chosen, not that there is nothing to collect: a schema
    // with no chosen tables has all its tables collected. A caller that wants a kind skipped must
    // therefore not call its collect function at all.
    if (list.Count() == 0) {
        // The probe stands for no object of its own. It carries the owner, flags and Mod that the
        // walk over the target takes from it, so prepare has to run before all.
        T probe;
        prepare(probe);
        all(probe);
        return;
    }
    // The objects are collected in list order and stay in the list afterwards; nothing is freed
    // here.
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
        auto* object = static_cast<T*>(e->Element());
        prepare(*object);
        // A chosen object with a size or a name in its definition the
        // repository cannot hold is left out by name as in the walk over
        // every object.
        try {
            object->Collect();
        } catch (const ZEEX_Error& error) {
            // The name is built only once a collection has failed. The owner comes from
            // Lschema_name() where the type has that accessor and from Parent_name() otherwise;
            // the choice is made at compile time, so a type needs only one of the two.
            ZEST_String shown;
            if constexpr (requires { object->Lschema_name(); })
                zesm_build_sql_name(shown, object->Lschema_name(), object->Name(), 0);
            else
                zesm_build_sql_name(shown, object->Parent_name(), object->Name(), 0);
            // When zefm_left_out accepts the error, the loop goes on with the next chosen object.
            // With any other error the bare throw passes the original exception on, and the
            // objects further down the list are not collected.
            if (!zefm_left_out(error, kind, shown))
                throw;
        }
    }
}

// ---- validation, definition file, report, load: the family's walk over
// what the repository holds, on a template under the schema or under its
// database.

long UnderSchema(const ZELS_Lschema& s)
{
    // Serves as the Owner argument of Validate, Export and Load for kinds that lie under the
    // schema, such as clusters and tables.
    return s.Id();
}

// The Owner argument for tablespaces and database users. Their walks then cover the whole
// database, whichever of its schemas is passed in.
long UnderDatabase(const ZELS_Lschema& s)
{
    return s.Database();
}

// Walk is a pointer to the member function that does the work, named in the kind's row. The local
// object only carries the walk's parent and Mod, so both must be set before the call. A kind whose
// walk takes other arguments than the single 1 needs a function of its own, as the synonyms have.
template <class T, long (*Owner)(const ZELS_Lschema&), auto Walk>
void Validate(const ZELS_Lschema& s, unsigned long w)
{
    T objects;
    objects.Parent(Owner(s));
    objects.Mod(w);
    (objects.*Walk)(1);
}

// Follows the pattern of Validate, with the writer as the walk's only argument. Indexes and
// synonyms pass further arguments to their walks, and rollback segments are found by database
// instead of parent, so those have functions of their own below.
template <class T, long (*Owner)(const ZELS_Lschema&), auto Walk>
void Export(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    T objects;
    objects.Parent(Owner(s));
    objects.Mod(w);
    (objects.*Walk)(writer);
}

// Takes no Owner, since the parent is always the schema, and no Mod from the caller: a report runs
// with ZEOB_K_MOD_DEPENDENTS whatever Mod the schema itself has.
template <class T, auto Walk>
void Report(const ZELS_Lschema& s, ZEWR_Report_writer& writer)
{
    T objects;
    objects.Mod(ZEOB_K_MOD_DEPENDENTS);
    objects.Parent(s.Id());
    (objects.*Walk)(writer);
}

// The schema is not const here because the walk fills the list that List returns. The Mod is the
// schema's own, so it has to be set on the schema before loading.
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
    // The segments are selected through Database() alone; no parent is set, which is why the
    // Export template does not serve here.
    ZESG_CvnSegment segments;
    segments.Database(s.Database());
    segments.Mod(w);
    segments.ExportRepositoryRBSs(writer);
}

// The public synonyms: the synonyms of the database itself.
void PublicSynonyms(ZESY_CvnSynonym& synonyms, const ZELS_Lschema& s, unsigned long w)
{
    // The database is given twice, as the database and as the parent. For a schema's own synonyms
    // the two differ, the parent being the schema's id.
    synonyms.Database(s.Database());
    synonyms.Parent(s.Database());
    synonyms.Mod(w);
}

void ValidatePublicSynonyms(const ZELS_Lschema& s, unsigned long w)
{
    ZESY_CvnSynonym synonyms;
    PublicSynonyms(synonyms, s, w);
    // The first two arguments choose the synonyms: 0, 1 for the public ones here and 1, 0 for the
    // schema's own in ValidateSynonyms. The export and collection calls use the same pair.
    synonyms.ValidateRepositorySynonyms(0, 1, 1);
}

void ExportPublicSynonyms(const ZELS_Lschema& s, ZEWR_Report_writer& writer, unsigned long w)
{
    ZESY_CvnSynonym synonyms;
    PublicSynonyms(synonyms, s, w);
    synonyms.ExportRepositorySynonyms(writer, 0, 1);
}

// One template object serves two walks, so the report has all the tables first and then all the
// constraints, not each table followed by its own constraints.
void ReportTables(const ZELS_Lschema& s, ZEWR_Report_writer& writer)
{
    ZETB_CvnTable tables;
    tables.Mod(ZEOB_K_MOD_DEPENDENTS);
    tables.Parent(s.Id());
    tables.WriteTables(writer);
    tables.WriteConstraints(writer);
}

// Separate from the Export template only because the index walk takes a second argument.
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
    // The row of the rollback segments has no collect function, so this is where ZELS_K_RBS takes
    // effect in a collection. Without this line the flag would collect nothing through these rows.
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
    // The statistics word is worked out once from the schema's flags and added to every cluster by
    // prepare. The lambda may capture it by reference because Collect_kind makes all its calls
    // before it returns.
    const ZELS_CollectWord stats = ZELS_Lschema::Cluster_stats(s.Flags());
    Collect_kind<ZECL_CvnCluster>(
        "cluster", s.Clusters(), [&](ZECL_CvnCluster& c) { Prepare(c, stats, w, s); },
        [](ZECL_CvnCluster& c) { c.CollectTargetClusters(); });
}

void CollectTables(ZELS_Lschema& s, unsigned long w)
{
    const ZELS_CollectWord stats = ZELS_Lschema::Table_stats(s.Flags());
    Collect_kind<ZETB_CvnTable>(
        "table", s.Tables(), [&](ZETB_CvnTable& t) { Prepare(t, stats, w, s); },
        [](ZETB_CvnTable& t) { t.CollectTargetTables(); });
}

void CollectSynonyms(ZELS_Lschema& s, unsigned long w)
{
    // The shared Prepare is not used because a synonym gets its owner's name through Parent_name()
    // instead of Lschema_name(). A value added to Prepare for all kinds has to be added here too.
    auto prepare = [&](ZESY_CvnSynonym& synonym) {
        synonym.FlagsOr(ZEFM_K_NEW);
        synonym.Status(kCollectedStatus);
        synonym.Mod(w);
        synonym.Database(s.Database());
        synonym.Parent(s.Id());
        synonym.Parent_name(s.Name());
        synonym.Default_lschema_name(s.Name());
    };
    Collect_kind<ZESY_CvnSynonym>("synonym", s.Synonyms(), prepare,
                                  [](ZESY_CvnSynonym& synonym) { synonym.CollectTargetSynonyms(1, 0); });
}

void LoadSynonyms(ZELS_Lschema& s)
{
    ZESY_CvnSynonym synonyms;
    synonyms.Lschema(s.Id());
    synonyms.Database(s.Database());
    synonyms.Mod(s.Mod());
    // Both selecting arguments are 1, so private and public synonyms arrive in the same list. Code
    // that goes through Synonyms() must therefore ask each one whether it is public, as
    // StoreSynonyms does.
    synonyms.LoadRepositorySynonyms(s.Synonyms(), 1, 1, 0);
}

void CollectSequences(ZELS_Lschema& s, unsigned long w)
{
    // Sequences have no statistics word, so the flag handed to Prepare is the fixed ZEFM_K_NEW.
    Collect_kind<ZESQ_CvnSequence>(
        "sequence", s.Sequences(), [&](ZESQ_CvnSequence& q) { Prepare(q, ZEFM_K_NEW, w, s); },
        [](ZESQ_CvnSequence& q) { q.CollectTargetSequences(); });
}

void CollectFunctions(ZELS_Lschema& s, unsigned long w)
{
    Collect_kind<ZEFN_CvnFunction>(
        "function", s.Stored_functions(), [&](ZEFN_CvnFunction& q) { Prepare(q, ZEFM_K_NEW, w, s); },
        [](ZEFN_CvnFunction& q) { q.CollectTargetFunctions(); });
}

// ---- Insert's store steps

const ZEST_String& OwnerOf(const ZEST_String& own, const ZEST_String& schema)
{
    // An object that names its own owner keeps it, and an empty owner falls back to the schema's
    // name: own "" with schema "APP" gives "APP", own "HR" gives "HR". The result refers to one of
    // the two arguments, so it must not outlive them.
    return own.IsEmpty() ? schema : own;
}

void Progress(long id, const ZEST_String& owner, const ZEST_String& name)
{
    zeut_wip_message(id, zesc_sql_name(owner, name));
}

// Visits every element of the list as T, numbering positions on from the
// insertion's last of the list and committing every commit_interval
// elements (the count starts again for every list); the list is freed
// afterwards.
template <class T, ZELI_List& (ZELS_Lschema::*List)(), class F>
void Store_list(ZELS_Lschema& s, unsigned long mod, F&& store)
{
    ZELI_List& list = (s.*List)();
    // Created anew in each call, so elements stored from one list do not count towards the next
    // commit of another.
    ZEOB_IntervalCommit commits;
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
        auto* object = static_cast<T*>(e->Element());
        // Status, Mod and position are set before store is called, because store is what inserts
        // the object; values set later would not be part of that insert.
        object->StatusOr(ZEOB_K_STATUS_INVALID);
        object->Mod(mod);
        object->Position(s.Next_position(list));
        store(*object);
        // Counted only once the element is stored completely, including the segment update that
        // some kinds make after their insert. A commit made here thus does not fall between an
        // object and its segment.
        commits.After();
    }
    // Reached only when every element was stored. If store throws, the exception leaves the
    // function before this line and the list keeps its objects.
    T::Purge_list(list);
}

// A table, index or cluster of the schema: stored with the schema's name
// as its default owner.
template <class T>
void StoreUnderSchema(ZELS_Lschema& s, T& object)
{
    // Parent, database and default owner must all be in place before Insert. The schema's name is
    // only the default owner here; an owner named by the object itself is left alone.
    object.Default_lschema_name(s.Name());
    object.Parent(s.Id());
    object.Database(s.Database());
    object.Insert();
}

// While Import stores: the STORAGE values the file gave the object kept in
// its segment row; false when there were none.
template <class T>
bool KeepStorage(ZELS_Lschema& s, T& object, long type)
{
    // Outside an import the test ends at Importing() and Keep_segment is not called. A result of 0
    // from Keep_segment leaves the object without a segment row of its own, and nothing is
    // updated.
    if (!s.Importing() ||
        s.Keep_segment(object.Segment(), object.Tablespace_name(), OwnerOf(object.Lschema_name(), s.Name()),
                       object.Name(), type) == 0)
        return false;
    // The segment's id is read after Keep_segment, since that call deals with the segment row.
    // UpdateSegment then changes the object's stored row, so callers run KeepStorage after
    // StoreUnderSchema has inserted the object.
    object.Segment_id(object.Segment().Id());
    object.UpdateSegment();
    return true;
}

void StoreTablespaces(ZELS_Lschema& s, unsigned long w)
{
    Store_list<ZETS_CvnTablespace, &ZELS_Lschema::Tablespaces>(s, w, [&](ZETS_CvnTablespace& t) {
        zeut_wip_message(10006, t.Name());
        // Only the parent is set: a tablespace lies directly under the database, so the owner
        // values of StoreUnderSchema do not apply.
        t.Parent(s.Database());
        t.Insert();
    });
}

void StoreDbUsers(ZELS_Lschema& s, unsigned long w)
{
    Store_list<ZEDBU_CvnDbUser, &ZELS_Lschema::DbUsers>(s, w, [&](ZEDBU_CvnDbUser& u) {
        zeut_wip_message(10058, u.Name());
        u.Parent(s.Database());
        u.Insert();
    });
}

void StoreRBSs(ZELS_Lschema& s, unsigned long w)
{
    Store_list<ZESG_CvnSegment, &ZELS_Lschema::RBSs>(s, w, [&](ZESG_CvnSegment& segment) {
        // Placed by database only, with no parent set, matching the way ExportRBSs selects the
        // segments.
        segment.Database(s.Database());
        segment.Insert();
    });
}

void StoreClusters(ZELS_Lschema& s, unsigned long w)
{
    Store_list<ZECL_CvnCluster, &ZELS_Lschema::Clusters>(s, w, [&](ZECL_CvnCluster& c) {
        Progress(ZESC_MSG_CLUSTER_COLLECT, OwnerOf(c.Lschema_name(), s.Name()), c.Name());
        StoreUnderSchema(s, c);
        KeepStorage(s, c, ZESG_CLUSTER);
    });
}

// The segments of a stored table's key indexes (USING INDEX).
void KeepKeySegments(ZELS_Lschema& s, ZELI_List& constraints)
{
    for (const ZELI_ListEntry* e = constraints.Head(); e != nullptr; e = e->Next()) {
        // The list element is first cast to the common constraint base and then tested with
        // dynamic_cast, which gives null for a constraint of another class. Such constraints are
        // passed over by the check below.
        auto* key = dynamic_cast<ZECT_CvnConstraint*>(static_cast<ZECT_Constraint*>(e->Element()));
        // Three cases have no segment to keep: a constraint of another class, a key without USING
        // INDEX, and a key whose index id is still 0. The id test is why this function must run
        // after the table's insert.
        if (key == nullptr || !key->Use_index() || key->Index_id() == 0)
            continue;
        ZEID_CvnIndex& index = *key->Get_cindex();
        if (s.Keep_segment(index.Segment(), index.Tablespace_name(), OwnerOf(index.Lschema_name(), s.Name()),
                           index.Name(), ZESG_INDEX) == 0)
            continue;
        // The index object held by the key takes the id of the stored index, so that UpdateSegment
        // changes that row. Both ids must be set before the call.
        index.Id(key->Index_id());
        index.Segment_id(index.Segment().Id());
        index.UpdateSegment();
    }
}

void StoreTables(ZELS_Lschema& s, unsigned long w)
{
    Store_list<ZETB_CvnTable, &ZELS_Lschema::Tables>(s, w, [&](ZETB_CvnTable& t) {
        // Tables and views share one list and one store step. Every type other than ZETB_TABLE is
        // announced with the view message.
        Progress(t.Table_type() == ZETB_TABLE ? ZESC_MSG_TABLE_COLLECT : ZESC_MSG_VIEW_COLLECT,
                 OwnerOf(t.Lschema_name(), s.Name()), t.Name());
        // Worked out before the insert so that the stored row includes the average row length.
        t.Calc_avg_row_len();
        StoreUnderSchema(s, t);
        // This return ends the lambda for one table only; Store_list still counts the table for
        // its commit and goes on with the next.
        if (!s.Importing())
            return;
        KeepStorage(s, t, ZESG_TABLE);
        KeepKeySegments(s, t.Constraints());
    });
}

void StoreIndexes(ZELS_Lschema& s, unsigned long w)
{
    Store_list<ZEID_CvnIndex, &ZELS_Lschema::Indexes>(s, w, [&](ZEID_CvnIndex& i) {
        Progress(ZESC_MSG_INDEX_COLLECT, OwnerOf(i.Lschema_name(), s.Name()), i.Name());
        StoreUnderSchema(s, i);
        KeepStorage(s, i, ZESG_INDEX);
    });
}

// Sequences and stored functions: stored as they stand.
template <class T, ZELI_List& (ZELS_Lschema::*List)()>
void StoreNamed(ZELS_Lschema& s, unsigned long w)
{
    // These kinds have no segment, so unlike clusters, tables and indexes there is no KeepStorage
    // after the insert. No progress message is given either.
    Store_list<T, List>(s, w, [&](T& object) { StoreUnderSchema(s, object); });
}

// A public synonym goes under the database.
void StoreSynonyms(ZELS_Lschema& s, unsigned long w)
{
    Store_list<ZESY_CvnSynonym, &ZELS_Lschema::Synonyms>(s, w, [&](ZESY_CvnSynonym& synonym) {
        // Both sorts come from the same list and share its positions. A public synonym is
        // announced by its name alone and gets no default owner; a private one is announced with
        // its owner and placed under the schema.
        if (synonym.Public() != 0) {
            zeut_wip_message(10236, zesc_sql_name(synonym.Name()));
            synonym.Parent(s.Database());
        } else {
            Progress(10230, OwnerOf(synonym.Parent_name(), s.Name()), synonym.Name());
            synonym.Parent(s.Id());
            synonym.Default_lschema_name(s.Name());
        }
        synonym.Database(s.Database());
        synonym.Insert();
    });
}

template <class T, ZELI_List& (ZELS_Lschema::*List)()>
void Purge(ZELS_Lschema& s)
{
    T::Purge_list((s.*List)());
}

template <ZELI_List& (ZELS_Lschema::*List)()>
void Copy(ZELS_Lschema& to, const ZELS_Lschema& from)
{
    // The list accessors are not const; the source list is only read.
    ZELI_List& source = (const_cast<ZELS_Lschema&>(from).*List)();
    // Clones are added behind whatever the target list already holds; it is not emptied first.
    // Each clone is a separate object, so the two schemas can purge their lists independently.
    for (const ZELI_ListEntry* e = source.Head(); e != nullptr; e = e->Next())
        (to.*List)().Append(e->Element()->Clone(), ZELI_REFERENCE);
}

// ---- a definition file's CREATE statements

template <long Bits, auto Read, ZELI_List& (ZELS_Lschema::*List)()>
void DefineUnderFlag(ZELS_Lschema& s, const zepr_tree* node, bool)
{
    // Without the flag the statement is passed over silently. zels_define_schema_object still
    // returns 1 for it, because the kind was recognised.
    if (s.Flag_is_set(Bits))
        Read(node, (s.*List)());
}

template <auto Read, ZELI_List& (ZELS_Lschema::*List)()>
void Define(ZELS_Lschema& s, const zepr_tree* node, bool)
{
    // No flag is tested at this level: the node goes to Read whatever the schema's flags are. A
    // kind that must be filtered here uses DefineUnderFlag instead.
    Read(node, (s.*List)());
}

void DefineRBS(ZELS_Lschema& s, const zepr_tree* node, bool is_public)
{
    // The same test as in DefineUnderFlag, but the reader also needs is_public, which that
    // template drops.
    if (s.Flag_is_set(ZELS_K_RBS))
        zels_get_rbs_definition(node, is_public, s.RBSs());
}

void DefineTable(ZELS_Lschema& s, const zepr_tree* node, bool)
{
    // The two opcodes are those listed in the defines of the tables' row. A third opcode added
    // there would end up in the table reader unless it gets a branch here.
    if (node->opcode == ZESM_OP_VIEW)
        zels_get_view_definition(node, s.Tables());
    else
        zels_get_table_definition(node, s.Tables());
}

// A public synonym is the database-wide group's too (0x2000): a database
// file that lists them reads them back.
void DefineSynonym(ZELS_Lschema& s, const zepr_tree* node, bool is_public)
{
    // A public synonym is read under either flag, a private one only under ZELS_K_SYNONYMS. With
    // ZELS_K_PUBLIC_SYNONYMS alone, CREATE PUBLIC SYNONYM is read and CREATE SYNONYM is passed
    // over.
    if (s.Flags() & (is_public ? (ZELS_K_SYNONYMS | ZELS_K_PUBLIC_SYNONYMS) : ZELS_K_SYNONYMS))
        zels_get_synonym_definition(node, is_public, s.Synonyms());
}

// A table read after indexes were stored as read: one of its key indexes
// has the name of an index stored already (the store order has the tables
// first, and a key index then takes in the CREATE INDEX of its name).
bool KeyIndexStored(ZELS_Lschema& s)
{
    // Looks at the first element only, so the table just read must be in the list, and alone
    // there, when this is called. An empty list is not allowed for.
    auto* table = static_cast<ZETB_CvnTable*>(s.Tables().Head()->Element());
    for (const ZELI_ListEntry* e = table->Constraints().Head(); e != nullptr; e = e->Next()) {
        auto* key = dynamic_cast<ZECT_CvnConstraint*>(static_cast<ZECT_Constraint*>(e->Element()));
        if (key == nullptr || !key->Use_index())
            continue;
        ZEID_CvnIndex stored;
        stored.Parent(s.Id());
        // A key index without a name of its own goes by the name of its constraint. A key PK_A
        // with an unnamed index is looked up as PK_A; if its index is named IX_A, the lookup is
        // for IX_A.
        stored.Name(key->Get_cindex()->Name().IsEmpty() ? key->Name() : key->Get_cindex()->Name());
        // The lookup is limited to this schema by the parent set above. One match settles the
        // answer, so the remaining keys are not looked up.
        if (stored.Exists(0))
            return true;
    }
    return false;
}

// ---- deletion of a schema

template <class T>
void DeleteUnder(long schema, long verbose)
{
    // The object only carries the parent for the deletion. Tables do not use this form; their row
    // names zels_delete_tables.
    T objects;
    objects.Parent(schema);
    objects.DeleteByParent(verbose);
}

constexpr long kClusterCollectBits =
    ZELS_K_CLUSTERS | ZELS_K_CLUSTER_COMPUTE | ZELS_K_CLUSTER_ESTIMATE | ZELS_K_CLUSTER_OPTION;
constexpr long kTableCollectBits =
    ZELS_K_TABLES | ZELS_K_TABLE_COMPUTE | ZELS_K_TABLE_ESTIMATE | ZELS_K_TABLE_OPTION_1 | ZELS_K_TABLE_OPTION_2;

using S = ZELS_Lschema;

// A segment's store step looks its tablespace up by name, and its owner for
// the default tablespace.
constexpr long kSegmentStoredAfter = ZELS_K_TABLESPACES | ZELS_K_DB_USERS;

// Designated fields: a kind without a part in an operation leaves it out.
const ZELS_Kind kKinds[] = {
    {.bit = ZELS_K_TABLESPACES,
     .type = ZE_K_OBJ_TABLESPACE,
     .databaseWide = true,
     .validate = Validate<ZETS_CvnTablespace, UnderDatabase, &ZETS_CvnTablespace::ValidateRepositoryTablespaces>,
     .exportTo = Export<ZETS_CvnTablespace, UnderDatabase, &ZETS_CvnTablespace::ExportRepositoryTablespaces>,
     .load = Load<ZETS_CvnTablespace, UnderDatabase, &ZETS_CvnTablespace::LoadRepositoryTablespaces, &S::Tablespaces>,
     .collectBits = ZELS_K_TABLESPACES,
     .collect = CollectTablespaces,
     .storeBits = ZELS_K_TABLESPACES,
     .store = StoreTablespaces,
     .purge = Purge<ZETS_CvnTablespace, &S::Tablespaces>,
     .copy = Copy<&S::Tablespaces>,
     .defines = {ZESM_OP_TABLESPACE},
     .define = DefineUnderFlag<ZELS_K_TABLESPACES, zels_get_tablespace_definition, &S::Tablespaces>,
     .list = &S::Tablespaces},
    {.bit = ZELS_K_RBS,
     .type = ZE_K_OBJ_SEGMENT,
     .databaseWide = true,
     .exportTo = ExportRBSs,
     .storeBits = ZELS_K_RBS,
     .store = StoreRBSs,
     .purge = Purge<ZESG_CvnSegment, &S::RBSs>,
     .copy = Copy<&S::RBSs>,
     .defines = {ZESM_OP_CREATE_ROLLBACK_SEGMENT},
     .define = DefineRBS,
     .list = &S::RBSs,
     .storedAfter = ZELS_K_TABLESPACES | ZELS_K_DB_USERS,
     .heldToEnd = true},
    {.bit = ZELS_K_DB_USERS,
     .type = ZE_K_OBJ_DB_USER,
     .databaseWide = true,
     .validate = Validate<ZEDBU_CvnDbUser, UnderDatabase, &ZEDBU_CvnDbUser::ValidateRepositoryDbUsers>,
     .exportTo = Export<ZEDBU_CvnDbUser, UnderDatabase, &ZEDBU_CvnDbUser::ExportRepositoryDbUsers>,
     .load = Load<ZEDBU_CvnDbUser, UnderDatabase, &ZEDBU_CvnDbUser::LoadRepositoryDbUsers, &S::DbUsers>,
     .collectBits = ZELS_K_DB_USERS,
     .collect = CollectDbUsers,
     .storeBits = ZELS_K_DB_USERS,
     .store = StoreDbUsers,
     .purge = Purge<ZEDBU_CvnDbUser, &S::DbUsers>,
     .copy = Copy<&S::DbUsers>,
     .defines = {ZESM_OP_USER},
     .define = DefineUnderFlag<ZELS_K_DB_USERS, zels_get_dbuser_definition, &S::DbUsers>,
     .list = &S::DbUsers},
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
     .deleteAll = DeleteUnder<ZECL_CvnCluster>,
     .storeBits = ZELS_K_CLUSTERS,
     .store = StoreClusters,
     .purge = Purge<ZECL_CvnCluster, &S::Clusters>,
     .copy = Copy<&S::Clusters>,
     .defines = {ZESM_OP_CLUSTER},
     .define = Define<zels_get_cluster_definition, &S::Clusters>,
     .list = &S::Clusters,
     .storedAfter = kSegmentStoredAfter},
    {.bit = ZELS_K_TABLES,
     .type = ZE_K_OBJ_TABLE,
     .choose = Choose<ZETB_CvnTable, &S::Tables>,
     .validate = Validate<ZETB_CvnTable, UnderSchema, &ZETB_CvnTable::ValidateRepositoryTables>,
     .exportTo = Export<ZETB_CvnTable, UnderSchema, &ZETB_CvnTable::ExportRepositoryTables>,
     .report = ReportTables,
     .load = Load<ZETB_CvnTable, UnderSchema, &ZETB_CvnTable::LoadRepositoryTables, &S::Tables>,
     .collectBits = kTableCollectBits,
     .collect = CollectTables,
     .deleteAll = zels_delete_tables,
     .storeBits = ZELS_K_TABLES,
     .store = StoreTables,
     .purge = Purge<ZETB_Table, &S::Tables>,
     .copy = Copy<&S::Tables>,
     .defines = {ZESM_OP_TABLE, ZESM_OP_VIEW},
     .define = DefineTable,
     .list = &S::Tables,
     .storedAfter = kSegmentStoredAfter,
     .clashesWith = ZELS_K_INDEXES,
     .clashes = KeyIndexStored},
    {.bit = ZELS_K_INDEXES,
     .type = ZE_K_OBJ_INDEX,
     .choose = Choose<ZEID_CvnIndex, &S::Indexes>,
     .validate = Validate<ZEID_CvnIndex, UnderSchema, &ZEID_CvnIndex::ValidateRepositoryIndexes>,
     .exportTo = ExportIndexes,
     .report = Report<ZEID_CvnIndex, &ZEID_CvnIndex::WriteIndexes>,
     .load = Load<ZEID_CvnIndex, UnderSchema, &ZEID_CvnIndex::LoadRepositoryIndexes, &S::Indexes>,
     .storeBits = ZELS_K_INDEXES,
     .store = StoreIndexes,
     .purge = Purge<ZEID_CvnIndex, &S::Indexes>,
     .copy = Copy<&S::Indexes>,
     .defines = {ZESM_OP_INDEX},
     .define = Define<zels_get_index_definition, &S::Indexes>,
     .list = &S::Indexes,
     .storedAfter = kSegmentStoredAfter},
    {.bit = ZELS_K_SYNONYMS,
     .type = ZE_K_OBJ_SYNONYM,
     .choose = Choose<ZESY_CvnSynonym, &S::Synonyms>,
     .validate = ValidateSynonyms,
     .exportTo = ExportSynonyms,
     .report = Report<ZESY_CvnSynonym, &ZESY_CvnSynonym::WriteSynonyms>,
     .load = LoadSynonyms,
     .collectBits = ZELS_K_SYNONYMS,
     .collect = CollectSynonyms,
     .deleteAll = DeleteUnder<ZESY_CvnSynonym>,
     .storeBits = ZELS_K_SYNONYMS | ZELS_K_PUBLIC_SYNONYMS,
     .store = StoreSynonyms,
     .purge = Purge<ZESY_CvnSynonym, &S::Synonyms>,
     .copy = Copy<&S::Synonyms>,
     .defines = {ZESM_OP_SYNONYM},
     .define = DefineSynonym,
     .list = &S::Synonyms},
    {.bit = ZELS_K_SEQUENCES,
     .type = ZE_K_OBJ_SEQUENCE,
     .choose = Choose<ZESQ_CvnSequence, &S::Sequences>,
     .validate = Validate<ZESQ_CvnSequence, UnderSchema, &ZESQ_CvnSequence::ValidateRepositorySequences>,
     .exportTo = Export<ZESQ_CvnSequence, UnderSchema, &ZESQ_CvnSequence::ExportRepositorySequences>,
     .load = Load<ZESQ_CvnSequence, UnderSchema, &ZESQ_CvnSequence::LoadRepositorySequences, &S::Sequences>,
     .collectBits = ZELS_K_SEQUENCES,
     .collect = CollectSequences,
     .deleteAll = DeleteUnder<ZESQ_CvnSequence>,
     .storeBits = ZELS_K_SEQUENCES,
     .store = StoreNamed<ZESQ_CvnSequence, &S::Sequences>,
     .purge = Purge<ZESQ_CvnSequence, &S::Sequences>,
     .copy = Copy<&S::Sequences>,
     .defines = {ZESM_OP_SEQUENCE},
     .define = Define<zels_get_sequence_definition, &S::Sequences>,
     .list = &S::Sequences},
    {.bit = ZELS_K_FUNCTIONS,
     .type = ZE_K_OBJ_STORED_FUNCTION,
     .choose = Choose<ZEFN_CvnFunction, &S::Stored_functions>,
     .validate = Validate<ZEFN_CvnFunction, UnderSchema, &ZEFN_CvnFunction::ValidateRepositoryFunctions>,
     .exportTo = Export<ZEFN_CvnFunction, UnderSchema, &ZEFN_CvnFunction::ExportRepositoryFunctions>,
     .load = Load<ZEFN_CvnFunction, UnderSchema, &ZEFN_CvnFunction::LoadRepositoryFunctions, &S::Stored_functions>,
     .collectBits = ZELS_K_FUNCTIONS,
     .collect = CollectFunctions,
     .deleteAll = DeleteUnder<ZEFN_CvnFunction>,
     .storeBits = ZELS_K_FUNCTIONS,
     .store = StoreNamed<ZEFN_CvnFunction, &S::Stored_functions>,
     .purge = Purge<ZEFN_CvnFunction, &S::Stored_functions>,
     .copy = Copy<&S::Stored_functions>,
     .defines = {ZESM_OP_CREATE_FUNCTION},
     .define = Define<zels_get_function_definition, &S::Stored_functions>,
     .list = &S::Stored_functions},
};

}  // namespace
}  // namespace zels_kind_rows

// The flag is compared as a whole, not bit by bit, so a combination such as ZELS_K_TABLES |
// ZELS_K_INDEXES finds no row. The pointer leads into a constant table that lasts as long as the
// program; callers must not free it.
const ZELS_Kind* zels_kind(long bit)
{
    for (const ZELS_Kind& kind : zels_kind_rows::kKinds) {
        if (kind.bit == bit)
            return &kind;
    }
    return nullptr;
}

void zels_copy_lists(ZELS_Lschema& to, const ZELS_Lschema& from)
{
    for (const ZELS_Kind& kind : zels_kind_rows::kKinds) {
        // The row of the public synonyms has no copy function. Public synonyms held in the
        // synonyms' list are still cloned, by the row of that list.
        if (kind.copy != nullptr)
            kind.copy(to, from);
    }
}

const ZELS_Kind* zels_kind_of_type(long type)
{
    for (const ZELS_Kind& kind : zels_kind_rows::kKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

const ZELS_Kind* zels_kind_defining(const zepr_tree* node)
{
    if (node->IsLeaf())
        return nullptr;  // a leaf's opcode 0 is also "none" of the kinds
    for (const ZELS_Kind& kind : zels_kind_rows::kKinds) {
        // A kind with a single opcode has 0 in its second place, so a node with opcode 0 would
        // match the first such row, the tablespaces. The leaf test above keeps leaves from getting
        // that far. Rows without a define function are skipped, which lets callers use the pointer
        // unchecked.
        if (kind.define != nullptr && (kind.defines[0] == node->opcode || kind.defines[1] == node->opcode))
            return &kind;
    }
    return nullptr;
}

long zels_define_schema_object(ZELS_Lschema& schema, const zepr_tree* node, bool is_public)
{
    const ZELS_Kind* kind = zels_kind_defining(node);
    // 0 tells the caller that no kind reads this node and the schema is unchanged.
    if (kind == nullptr)
        return 0;
    kind->define(schema, node, is_public);
    // 1 means that a kind took the node, not that an object was added: the kind's define function
    // may have passed it over because of the schema's flags.
    return 1;
}
