// ZERC_RepControl, the repository control record: the single row of
// ZE_REP_CONTROL (which product version prepared the repository, its schema
// version, whether the default user rules are loaded) and the source of new
// object ids (the sequence ZE_REP_CONTROL_SEQUENCE).
//
// At log-on Validate accepts repository versions 408 and 409: a 408
// repository (or one whose control table is empty) is brought to 409 by the
// upgrade rule module zeou409 run in the rule engine, a missing control row
// is created, and the default user rules are loaded once. Every log-on
// also creates what the installed schema script makes and an older
// repository lacks.
#pragma once

#include "zest_string.h"
#include "zeva_int.h"

// Product version of this system and the repository version it works with.
constexpr const char* ZERC_PRODUCT_VERSION = "1.2.0";
constexpr long ZERC_REPOS_VERSION = 409;
// Product name of the version messages 7032 and 7124.
constexpr const char* ZERC_PRODUCT_NAME = "Corvan Tunivar";

// The repository schema script, installed beside the libraries.
constexpr const char* ZERC_SCHEMA_SCRIPT = "repository.sql";

// Loads the definitions of a rule module installed beside the libraries
// (setting cvnqel_zelib) that match pattern, in the form installed there:
// the binary rule file (kb_binary_extension, ".kbb" when unset), else the
// source (".krl"), whatever kb_activate_style and kb_source_library say
// (they name the analysis rules, which may be an analyst's own source
// anywhere). Neither file there: 7029 naming the binary file.
void zerc_load_installed_rules(const char* module, const ZEST_String& pattern);

// Loads the default user rules into the repository (the user-rule class's
// Load_default_rules); installed with ZERC_RepControl::RulesLoader.
using zerc_rules_loader_t = void (*)();

class ZERC_RepControl {
public:
    // Next id missing, ProdVersion "-999", ReposVersion missing,
    // Rules_loaded 0, the old versions "-999" / missing.
    ZERC_RepControl();
    ZERC_RepControl(const ZERC_RepControl& other) = default;
    ZERC_RepControl& operator=(const ZERC_RepControl& other) = default;
    ~ZERC_RepControl() = default;

    const ZEST_String& ProdVersion() const { return m_prodVersion; }
    const ZEST_String& ProdVersion(const ZEST_String& v) { return m_prodVersion.Copy(v); }
    const ZEST_String& OldProdVersion() const { return m_oldProdVersion; }
    const ZEST_String& OldProdVersion(const ZEST_String& v) { return m_oldProdVersion.Copy(v); }
    long ReposVersion() const { return m_reposVersion.Int(); }
    long ReposVersion(long v);
    long OldReposVersion() const { return m_oldReposVersion.Int(); }
    long OldReposVersion(long v);
    long Rules_loaded() const { return m_rulesLoaded.Int(); }

    // The next object id: "SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL FROM
    // ZE_REP_CONTROL" in a read-only transaction. Database errors pass
    // through. A control table without a row draws nothing: message 7041,
    // ZEEX_Error 7041 (never an id of -999).
    long GetNextId();

    // The log-on check, in one read-write transaction:
    // - control table unreadable: the pending messages are purged, 7041;
    // - version below 408: 7032, above 409: 7124 (product name, stored
    //   product version, product name, "1.2.0"), before anything is written;
    // - version 408 or no row: the upgrade module runs and is committed at
    //   once;
    // - every table, index and sequence of the installed schema script that
    //   the repository's dictionary (USER_TABLES, USER_IND_COLUMNS,
    //   USER_SEQUENCES) does not list is created, each committed at once
    //   (progress message 26503 with its name); nothing that exists is
    //   touched. A script that is not there: 7029; a statement that fails
    //   ends the log-on with its message, what it created before kept, so
    //   the next log-on goes on from there;
    // - no row: the row ("1.2.0", 409, 0, "-999", -999) is inserted and
    //   committed at once; else the row is read again;
    // - rules not loaded: the installed rules loader runs, then
    //   ZE_RULES_LOADED = 1. Without a loader the flag stays 0, so that a
    //   later log-on with one loads them.
    void Validate();

    // Makes a fresh repository on the connected repository database: runs
    // the statements of the schema script (ZERC_SCHEMA_SCRIPT in the library
    // directory, setting cvnqel_zelib), each committed as it runs, then
    // Validate(). A script that is not there: 7029 and ZEEX_FileError; a
    // database that already holds the tables fails on the first of them
    // (7016) and is left as it was.
    void Create();

    // The loader of the default user rules that Validate runs (null: none).
    static void RulesLoader(zerc_rules_loader_t loader) { m_rulesLoader = loader; }
    static zerc_rules_loader_t RulesLoader() { return m_rulesLoader; }

private:
    // First row into ProdVersion, ReposVersion, Rules_loaded; ZEDB_K_ROW or ZEDB_K_NO_ROW.
    long Select();
    // Rules_loaded 0, then inserts the row.
    void Insert();
    // Runs the upgrade module (progress message 26500 first).
    void Update();
    // Creates what the installed schema script makes and the repository
    // lacks (see Validate).
    void Complete();
    static long IsValid(long v) { return v != -999; }
    static long IsValid(const ZEST_String& v) { return v.View() != "-999"; }

    ZEVA_Int m_nextId{-999};
    ZEST_String m_prodVersion{"-999"};
    ZEVA_Int m_reposVersion{-999};
    ZEVA_Int m_rulesLoaded{0};
    ZEST_String m_oldProdVersion{"-999"};
    ZEVA_Int m_oldReposVersion{-999};

    static zerc_rules_loader_t m_rulesLoader;
};
