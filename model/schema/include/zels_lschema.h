// ZELS_Lschema: one schema owner of a target database (a type-400 row under
// its database) and the working container of everything collected,
// inserted, validated or reported for it: the collect flag word and nine
// lists of objects (clusters, database users, indexes, rollback segments,
// sequences, stored functions, synonyms, tables and views, tablespaces).
//
// The same class serves as the database-wide group: an object without a
// name whose parent is the database and whose Flags carry a bit of ZELS_K_DATABASE_WIDE
// (tablespaces, rollback segments, users, public synonyms). Then no schema
// row is written, read or marked; the objects go under the database.
//
// Generic attributes: ZE_PARENT Database, ZE_STR_ATTR_03 UDR_file (the
// user-rule file of an exported schema, at most 255 characters).
//
// Status bits of the row: 0x1 invalid (validation runs), 0x100 incomplete
// (an insertion, collection or deletion is running or was interrupted; the
// tuning session above carries 0x100 as long as one of its schemas does),
// 0x800 taken from the target (a collected row has 0x901).
//
// One thread: the GUI's.
#pragma once

#include <optional>

#include "zeco_schema_flags.h"
#include "zeex_exception.h"
#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zest_string.h"

class ZELI_List;
class ZESG_CvnSegment;
class ZEWR_Report_writer;
struct ZELS_Kind;
struct zepr_tree;

class ZELS_Lschema : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 400, Flags 0, nine empty lists.
    ZELS_Lschema();
    // The row, Flags and a clone of every element of every list.
    ZELS_Lschema(const ZELS_Lschema& other);
    ZELS_Lschema& operator=(const ZELS_Lschema&) = delete;
    // Frees every object the lists hold (each list through its element
    // class, in ZELS_PURGE_ORDER).
    ~ZELS_Lschema() override;
    ZEEL_Element* Clone() const override { return new ZELS_Lschema(*this); }

    long Lschema() const { return Id(); }
    long Lschema(long id) { return Id(id); }
    long Database() const { return Parent(); }
    long Database(long id) { return Parent(id); }
    const ZEST_String& UDR_file() const { return StrAttr(3); }
    // Refuses more than 255 characters (7087), keeping the old text.
    const ZEST_String& UDR_file(const ZEST_String& file);

    long Flags() const { return m_flags; }
    long Flags(long v) { return m_flags = v; }
    long FlagsOr(long bits) { return m_flags |= bits; }
    long FlagsAnd(long bits) { return m_flags &= bits; }
    long Flag_is_set(long bits) const { return (m_flags & bits) > 0 ? 1 : 0; }
    // 1 for the database-wide group (a bit of ZELS_K_DATABASE_WIDE).
    long Is_database_wide() const { return (m_flags & ZELS_K_DATABASE_WIDE) != 0 ? 1 : 0; }

    // The lists: their objects belong to the schema.
    ZELI_List& Clusters() { return m_lists[0]; }
    ZELI_List& DbUsers() { return m_lists[1]; }
    ZELI_List& Indexes() { return m_lists[2]; }
    ZELI_List& RBSs() { return m_lists[3]; }
    ZELI_List& Sequences() { return m_lists[4]; }
    ZELI_List& Stored_functions() { return m_lists[5]; }
    ZELI_List& Synonyms() { return m_lists[6]; }
    ZELI_List& Tables() { return m_lists[7]; }
    ZELI_List& Tablespaces() { return m_lists[8]; }
    long Cluster_count() const { return m_lists[0].Count(); }
    long DbUser_count() const { return m_lists[1].Count(); }
    long Index_count() const { return m_lists[2].Count(); }
    long RBS_count() const { return m_lists[3].Count(); }
    long Sequence_count() const { return m_lists[4].Count(); }
    long Stored_function_count() const { return m_lists[5].Count(); }
    long Synonym_count() const { return m_lists[6].Count(); }
    long Table_count() const { return m_lists[7].Count(); }
    long Tablespace_count() const { return m_lists[8].Count(); }
    // Frees the objects of every list.
    void Purge();

    // The navigator's answers for a schema node.
    static long HasContainers() { return 1; }
    static void Containers(long* list);
    static void RulesCategories(long* list);

    // ---- Repository rows.
    // In one repository transaction: the schema row (not for the
    // database-wide group; a stored one of the same name deleted first with
    // Mod 0x1, else 7058), marked 0x101 and the session marked incomplete
    // while it runs; then each list whose Flags bit is set, every element
    // marked 0x1, given Mod | 0x40 and its position from 0, and stored under
    // the schema or the database (a commit every commit_interval elements,
    // counted per list), the list emptied afterwards. A schema with
    // clusters, tables, indexes or rollback segments gets the database's
    // SYSTEM tablespace (one datafile "UNKNOWN") when it has none. Under
    // Import the STORAGE values read are kept in segment rows (Keep_segment).
    // Messages
    // left pending: warning 7042 (schema) or 7043 (database-wide group);
    // else the schema's bit 0x1 cleared.
    void Insert();
    // Rewrites the schema row.
    void Update();
    // Reads the row by id; with Mod 0x4000 also fills the lists (all but
    // RBSs) from the repository.
    void Select();
    // The id of the row of Database, type 400 and Name (none: warning 7053);
    // another status than a row: ZEEX_Error with that status.
    void SelectIdByName();
    // SelectIdByName, then Select.
    void SelectByName();
    // Deletes the schema and everything under it: clusters, tables and
    // views, indexes, synonyms, sequences, stored functions, then the row
    // with its user rules (tables and indexes set-wise, src/zels_delete.cpp).
    // As the outermost transaction the row and the session are marked 0x100
    // and committed first, then everything goes in one transaction: a
    // failure rolls it back and takes the marks off again. Inside a caller's
    // transaction nothing is committed. verbose: the progress messages of
    // the schema and of its clusters, tables and synonyms.
    void Delete(long verbose) override;
    // On a template carrying Database, type and Mod: appends one selected
    // schema per schema row of the database, in name order. The caller
    // frees them.
    void LoadRepositorySchemas(ZELI_List& list);
    // Sets (on non-zero) or clears bit 0x100 of the tuning session above the
    // schema, keeping its other bits. It is cleared only when no schema of
    // the session still carries 0x100 of its own.
    void SetSessionIncomplete(long on);
    // 1 when the schema row carries 0x100, else 0; with quiet 0 an
    // incomplete schema is refused instead: 7033 naming it, ZEEX_Error.
    long Test_incomplete(long quiet);
    // A schema entered in the GUI: validated quietly (Mod 0x40), 7042 when
    // messages are pending, else inserted.
    void AddFromUI() override;

    // ---- What the kinds' store steps of Insert use (src/zels_kinds.cpp).
    // True while Import stores what it read.
    bool Importing() const { return m_importing; }
    // The position of the next object of the list stored by this insertion
    // (from 0 in each list, whether the list is stored whole or one object
    // at a time as a definition file is read).
    long Next_position(const ZELI_List& list);
    // While a definition file is stored: the STORAGE values read for a
    // table, index, cluster or key index (segment) kept in the segment row
    // of the object (type, owner, name) under tablespace (empty: the owner's
    // default tablespace, else SYSTEM). A stored segment of that name gets
    // the values; a tablespace the database does not hold is added as SYSTEM
    // is, so no value read is lost. Returns the segment's id, or 0 (nothing
    // stored) when the file gave no STORAGE clause.
    long Keep_segment(ZESG_CvnSegment& segment, const ZEST_String& tablespace, const ZEST_String& owner,
                      const ZEST_String& name, long type);

    // ---- The definition file (src/zels_import.cpp).
    // Reads the definition file (".sql" by default; missing: 7029,
    // ZEEX_FileError) statement by statement and stores the schema as
    // Insert does, then runs the user-rule file it names (found only in the
    // definition file's directory), all in one repository transaction. The
    // schema row goes first and each object is stored as soon as it is
    // read, so that memory does not grow with the file (rollback segments,
    // few, are kept until the end). What is stored is what Insert would
    // store from the whole file: when an object comes after one whose
    // store needs it first (a tablespace or user after a table or index
    // with a segment, a table whose key index has the name of an index
    // already stored), what was stored is taken back and the file is read
    // again into the lists and stored by Insert. The caller sets Name,
    // Database, Flags and Mod first. Any failure (syntax error, a name or
    // size refused, an object refused, cancel as warning 7011) stores
    // nothing and frees what the lists got; the first failure in the file
    // is the one reported.
    void Import(const ZEST_String& file);
    // One statement's tree: UDR FILE sets UDR_file (the later one wins);
    // CREATE puts a new object into its list (users, tablespaces and
    // rollback segments only under their Flags bits 0x800, 0x4000, 0x8000,
    // see zels_import_storage.h; synonyms under 0x100), stored at once
    // while Import stores as it reads; anything else is walked for such
    // statements.
    // A pending cancel: 7011, ZEEX_Warning.
    void Interpret(zepr_tree* tree);

    // Writes the schema (or the group's database-wide objects) as a
    // definition file (".sql" by default) that Import reads back: a "--"
    // header (a schema's: session, database, schema; the group's: session,
    // database), with Mod 0x80 the line UDR FILE IS '<name>.kr' and the
    // user rules in that file beside it, then, each when its Flags bit is
    // set, tablespaces, rollback segments, users (no password), public
    // synonyms (the group only), clusters, tables and views, indexes,
    // synonyms, sequences and stored functions (a schema only), each
    // object that the repository holds as it stands in the target (status
    // 0x800) as its family writes its CREATE statement. A schema's Flags
    // without a kind bit mean every kind (0x3ff). Checked before any file
    // is made: an incomplete schema (7033), the rule file's name (7087);
    // any failure leaves neither file behind, and an existing file of that
    // name is replaced only when the export succeeds.
    void Export(const ZEST_String& file) override;

    // ---- Collection from the target (the target session of the caller).
    // The database-wide group: tablespaces (with rollback segments under
    // 0x8000), users, public synonyms. A schema: its row inserted (new, with
    // every kind; replaced with Mod 0x1) or re-read (existing: tables and
    // views only, each replaced under Mod 0x200000, else updated), then the
    // chosen objects of the lists or every object of each kind; the
    // statistics words handed down to clusters and tables. Failures the
    // families absorb leave their messages pending: warning 7043 / 7042 at
    // the end. A figure kept at its bound (a bound's warning, such as 7851)
    // stays pending but makes nothing not valid. Runs inside the caller's
    // transaction.
    void Collect();
    // The collect word collection ORs into each cluster's / each table's
    // Flags for the schema's collect flags: ZELS_W_ANALYZE, else
    // ZELS_W_OWN_STATS; ZELS_W_ESTIMATE, else ZELS_W_COMPUTE; the kind's
    // options; ZELS_W_CLUSTERS / ZELS_W_TABLES for the definition.
    static ZELS_CollectWord Cluster_stats(long flags);
    static ZELS_CollectWord Table_stats(long flags);
    // Appends one ZECO_CollectItem per owner of the target but PUBLIC, its
    // child count the owner's tables and views. An owner whose name holds a
    // zero byte is left out with warning 10272 naming it whole (pending).
    void GetTargetSchemas(ZELI_List& items);

    // ---- Validation and report (what the repository holds).
    // For the schema (or the database of the group) when it carries 0x1: an
    // incomplete schema is refused (7033); each kind of Flags (0: every kind
    // of a schema) validated over its marked objects; 0x1 cleared when no
    // message is pending, else warning 7042 / 7043.
    void Validate() override;
    // The schema's section of the session data report: tables with their
    // constraints, indexes, clusters and synonyms (Flags 0: all). An
    // incomplete schema: 7033 and nothing written.
    void Schema_Report(ZEWR_Report_writer& writer);

private:
    // Import's one reading of the file: stored as read (false: into the
    // lists, then Insert). The warning of objects stored invalid (7042,
    // 7043), for Import to pass on.
    std::optional<ZEEX_Warning> Import_file(const ZEST_String& full, bool as_read);
    // Insert's first step: the schema row (replacing a stored one under
    // Mod 0x1), marked 0x101 with its session (nothing for the
    // database-wide group); the positions start again from 0.
    void Insert_row();
    // Insert's last step, after its transaction: the marks cleared, 7042 /
    // 7043 when messages are pending.
    void Insert_done();
    // Import's step for an object just read into the list of its kind:
    // stored at once (or kept, for the kinds stored at the end), unless the
    // kinds' store order requires reading the file again (throws).
    void Store_read(const ZELS_Kind& kind);
    // Signals 7042 with the schema's path (or 7043 for the group) and throws
    // it as a warning when messages other than bounds are pending
    // (ZEMM_Message::FaultCount).
    void ThrowWhenPending();
    // The tablespace name of the database with datafile "UNKNOWN", added
    // when missing.
    void Insert_tablespace(const char* name);
    // Insert's store step of each kind whose flags are set, in
    // ZELS_STORE_ORDER (zels_kinds.h).
    void Insert_lists(unsigned long childMod);
    void Collect_database_wide(unsigned long w);
    // Export's sections of the flags f, each family's template with Mod w.
    void Export_sections(ZEWR_Report_writer& writer, long f, unsigned long w);
    void Collect_schema(unsigned long w);
    // The schema row's part of Collect: inserted, replaced or re-read.
    unsigned long Collect_row(unsigned long w);

    long m_flags = 0;
    bool m_importing = false;  // Insert stores what Import read
    // While Import stores as it reads: the kinds stored so far, the kinds
    // whose objects must be stored before any of those (each kind's
    // storedAfter), and whether the SYSTEM tablespace has been seen to.
    bool m_asRead = false;
    long m_storedKinds = 0;
    long m_storedAfter = 0;
    bool m_system = false;
    ZELI_List m_lists[9];
    long m_positions[9] = {};  // Next_position of each list
};

// The statement callback of the definition file's parse: Interpret on the
// schema that data points to.
void zels_interpret(void* data, zepr_tree* tree);
