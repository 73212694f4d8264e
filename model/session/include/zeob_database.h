// ZEOB_Database: the database of a tuning session, one ZE_OBJECT row of type
// 100 whose parent is the session. It holds what the tool learns about the
// target database as a whole (name, version word, installed options, online
// datafiles, declared table parallelism), collects it from the target
// through the connection that ZECO_Collect opened, and reads and writes its
// definition file (zeob_database_file.cpp).
//
// Columns: ZE_NAME name (8 characters), ZE_NUM_ATTR_01 ModelType,
// 02 TotalDatafiles, 03 DegreeOfParallelism and 04 ParallelPercentage (both
// hundredths), ZE_STR_ATTR_01 ModelVersion, 02..05 the options, 06 UDR_file.
// GUI thread only.
#pragma once

#include "zeco_schema_flags.h"
#include "zeob_base.h"
#include "zess_msgids.h"
#include "zeob_attributes.h"
#include "zest_string.h"

class ZEOB_Instance;
class ZEWR_Report_writer;

// Flags: the database-wide group's bits of zeco_schema_flags.h. ZELS_K_DB_INFO
// collects the database's own figures (or stores an imported statement);
// ZELS_K_DB_USERS, ZELS_K_PUBLIC_SYNONYMS and ZELS_K_TABLESPACES choose the
// storage kinds collected and the sections Object_Report writes.

class ZEOB_Database : public ZEOB_Base {
public:
    // ZEOB_Base defaults, then type 100, status 0x1800, name length 8,
    // ModelType 1, the numbers missing (-999; hundredths for the two
    // decimal values), the five texts "-999", UDR_file empty.
    ZEOB_Database();
    // The row's values and Mod, Flags and Verify.
    ZEOB_Database(const ZEOB_Database& other);
    ~ZEOB_Database() override = default;

    // ---- Values. Text writers refuse a longer text (7087) and keep the
    // old one: 30 characters, 127 for UDR_file.
    ZEOB_NUM_ATTRIBUTE(ModelType, 1, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(TotalDatafiles, 2, zeob_range(0, -999), ZESS_MSG_DB_DATAFILES,
                       ZEUI_K_TYPED | ZEUI_K_MISSING_7131);
    // Two decimals: the column holds hundredths. The long writer stores
    // v x 100, the double writer v x 100 truncated toward zero.
    double DegreeOfParallelism() const { return NumAttr(3) * 0.01; }
    double DegreeOfParallelism(long v);
    double DegreeOfParallelism(double v);
    double ParallelPercentage() const { return NumAttr(4) * 0.01; }
    double ParallelPercentage(long v);
    double ParallelPercentage(double v);
    ZEOB_STR_ATTRIBUTE(ModelVersion, 1, 30, ZESS_MSG_DB_VERSION, ZEUI_K_TYPED | ZEUI_K_MISSING_7131);
    ZEOB_STR_ATTRIBUTE(PqoInstalled, 2, 30, ZESS_MSG_DB_PQO, ZEUI_K_LIST | ZEUI_K_MISSING_7131);
    ZEOB_STR_ATTRIBUTE(RgsInstalled, 3, 30, ZESS_MSG_DB_RGS, ZEUI_K_LIST | ZEUI_K_MISSING_7131);
    ZEOB_STR_ATTRIBUTE(DistributedInstalled, 4, 30, ZESS_MSG_DB_DISTRIBUTED, ZEUI_K_LIST | ZEUI_K_MISSING_7131);
    ZEOB_STR_ATTRIBUTE(ProceduralInstalled, 5, 30, ZESS_MSG_DB_PROCEDURAL, ZEUI_K_LIST | ZEUI_K_MISSING_7131);
    ZEOB_STR_ATTRIBUTE(UDR_file, 6, 127, 0, 0);
    ZEVA_Int* AddrDegreeOfParallelism() { return AddrNumAttr(3); }
    ZEVA_Int* AddrParallelPercentage() { return AddrNumAttr(4); }

    // Collect flags (not stored): bit 0x400 is read here, the word is handed
    // on to the schema collection unchanged.
    long Flags() const { return m_flags; }
    long Flags(long f) { return m_flags = f; }
    void FlagsOr(long f) { m_flags |= f; }
    void FlagsAnd(long f) { m_flags &= f; }
    long Flag_is_set(long mask) const { return (mask & m_flags) > 0 ? 1 : 0; }
    // Non-zero: a definition-file import echoes every line it reads.
    long Verify() const { return m_verify; }
    long Verify(long v) { return m_verify = v; }

    // ---- Repository. Each operation runs in its own transaction (only
    // counting inside a caller's).
    // Progress 11000; with Mod bit 0x1 an existing database of the same
    // parent and name is deleted first; else a duplicate gives 7058.
    void Insert();
    // Insert when the session has no database, else rewrite that row (name
    // included; progress 11001).
    void Update();
    // 1 when the parent has a database; its id then becomes this one's.
    long TypeExists();
    // The row and the user rules it owns (progress 11002 when asked), after
    // the objects below the database (deleted by their own kinds' Delete).
    void Delete(long progress) override;
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    void AddFromUI() override { Insert(); }
    // Rewrite one column (or the collected columns together).
    void UpdateDbName();
    void UpdateModelVersion();
    void UpdatePqoInstalled();
    void UpdateRgsInstalled();
    void UpdateDistributedInstalled();
    void UpdateProceduralInstalled();
    void UpdateVstats();

    // ---- Target (the connection ZECO_Collect opened).
    // Bit 0x400 of Flags: CollectDbInfo; then the database-wide group that
    // Flags selects (tablespaces, rollback segments, users, public
    // synonyms) through the schema part, with this object's Mod.
    void Collect(ze_bool_t unused = 0);
    // The database-wide group's validation (Flags ZELS_K_DATABASE_WIDE) through the schema
    // part: the marked tablespaces and public synonyms of a database marked
    // invalid; warning 7043 when messages remain.
    void Validate() override;
    // Progress 11005, reload the row (7053 when it is gone), FillVstats,
    // UpdateVstats.
    void CollectDbInfo();
    // Reads the target's values into the object; queries whose failure
    // costs only their own value are guarded (the value becomes missing and
    // their messages are dropped). The total table count and the header
    // queries propagate their failures.
    void FillVstats();
    // Name from V$DATABASE and the version word of the Corvan7 banner
    // (missing when there is no row).
    void GetHeaderInfo();
    // Connects to the instance's target, GetHeaderInfo, disconnects (also
    // when the read fails).
    void GetHeaderInfo(ZEOB_Instance& instance);
    // ModelVersion := its first blank-separated word that begins with a
    // digit, or the empty text when none does (7087 above 30 characters).
    void BannerToModelVersion();

    // ---- Attributes and type lists.
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    static void LoadOptInst(ZEUI_Attribute* attribute);
    static void Containers(long* list);
    static void RulesCategories(long* list);
    static long HasContainers() { return 1; }

    // ---- Definition file.
    // Writes the file of the stored row of Id (7053 without one); with Mod
    // bit 0x80 also names a user-rule file (".kr") on a UDR FILE line.
    void Export(const ZEST_String& file) override;
    // Reads the file; each DATABASE statement fills one working object and,
    // with Flags bit 0x400, is stored through Update. EXIT ends the reading
    // and keeps what came before. Any failure (syntax 7064 with line and
    // text, 7087, 7058) ends the import with ZEEX_Warning of that status and
    // the import's transaction rolls back. This object gets the stored id
    // (-999 when nothing was stored).
    void Import(const ZEST_String& file);

    // ---- Sections of the session data report (zeob_database_report.cpp).
    // The database's name, version, size and installed options of the row
    // of Id (7053 without one).
    void Name_Version_Report(ZEWR_Report_writer& writer);
    // The page header's database line, then the storage sections Flags
    // asks for: ZELS_K_TABLESPACES, ZELS_K_PUBLIC_SYNONYMS,
    // ZELS_K_DB_USERS (each written by its own kind once that kind exists).
    void Object_Report(ZEWR_Report_writer& writer);

private:
    // Runs one single-row query on the target into value; guarded: a
    // database failure makes value missing and drops its messages.
    static void TargetValue(const char* head, const char* view, const char* tail, ZEEL_Element* value, bool guarded);

    long m_flags = 0;
    long m_verify = 0;
};
