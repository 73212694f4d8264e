// The repository control record: object ids from the repository sequence,
// and the log-on check that verifies, upgrades and initialises a repository.
#include "zerc_repcontrol.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cvn_dialect.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zekb_engine.h"
#include "zemm_message.h"
#include "zeex_signal.h"
#include "zeob_msgids.h"
#include "zedb_values.h"
#include "zest_utf8.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

// Until a loader is set here, Validate skips the rule load and leaves ZE_RULES_LOADED as it is.
zerc_rules_loader_t ZERC_RepControl::m_rulesLoader = nullptr;

namespace {

// Selecting from the control table ties the result to its rows: with no row in ZE_REP_CONTROL no
// number comes back, and GetNextId reports an invalid repository.
const ZEDB_Statement kNextId("SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL FROM ZE_REP_CONTROL");
const ZEST_String kCount("SELECT COUNT(*) FROM ZE_REP_CONTROL");
// The columns come in the opposite order to kSelect, so each output list must follow its own
// statement.
const ZEST_String kVersions("SELECT ZE_REPOS_VERSION,ZE_PROD_VERSION FROM ZE_REP_CONTROL");
const ZEST_String kSelect("SELECT ZE_PROD_VERSION,ZE_REPOS_VERSION,ZE_RULES_LOADED FROM ZE_REP_CONTROL");
const ZEST_String
    kInsert("INSERT INTO ZE_REP_CONTROL (ZE_PROD_VERSION,ZE_REPOS_VERSION,ZE_RULES_LOADED,ZE_OLD_PROD_VERSION,"
            "ZE_OLD_REPOS_VERSION) VALUES (:1,:2,:3,:4,:5)");
const ZEST_String kRulesLoaded("UPDATE ZE_REP_CONTROL SET ZE_RULES_LOADED = 1");
// The upgrade module and the statement that runs it in the rule engine.
const char kUpgradeModule[] = "zeou409";
const ZEST_String kUpgrade("upg::upgrade();");

// The statements of the installed schema script (ZERC_SCHEMA_SCRIPT in the
// library directory); 7029 when it is not there.
std::vector<std::string> ScriptStatements()
{
    ZEST_String path;
    zeut_getpath(ZEST_String("cvnqel_zelib"), path);
    // The script name is appended with no separator, so the configured directory must already end
    // in one. The same holds for the paths built in zerc_load_installed_rules.
    path += ZERC_SCHEMA_SCRIPT;
    std::ifstream in{std::string(path.View())};
    if (!in)
        zeex_signal_throw<ZEEX_FileError>(ZEOB_MSG_FILE_MISSING, path);
    std::ostringstream script;
    script << in.rdbuf();
    // Split as cvnadm splits it, so that both make the same repository.
    std::vector<std::string> statements;
    for (CVN_ScriptStatement& statement : CVN_SplitScript(script.str()))
        statements.push_back(std::move(statement.text));
    return statements;
}

// A word of the script as the server reads it unquoted.
std::string Upper(const std::string& text)
{
    return zest_utf8::FoldName(text);
}

// What a statement of the script creates: its kind (TABLE, INDEX, SEQUENCE)
// and name, upper-cased; an empty kind for any other statement.
std::pair<std::string, std::string> CreatedObject(const std::string& sql)
{
    std::istringstream words(sql);
    std::string word;
    words >> word;
    if (Upper(word) != "CREATE")
        return {};
    std::string kind;
    words >> kind;
    kind = Upper(kind);
    // UNIQUE only qualifies the kind, so the next word replaces it: CREATE UNIQUE INDEX gives
    // INDEX.
    if (kind == "UNIQUE")
        words >> kind, kind = Upper(kind);
    if (kind != "TABLE" && kind != "INDEX" && kind != "SEQUENCE")
        return {};
    std::string name;
    words >> name;
    // The name may run straight into its column list: from "FOO(ID" only FOO is kept. Without a
    // bracket, find returns npos and the whole word stays.
    return {kind, Upper(name.substr(0, name.find('(')))};
}

// The dictionary views that list what the repository holds, by kind.
struct DictionaryView {
    const char* kind;
    const char* sql;
};
// The kinds must be spelled as CreatedObject returns them, because Complete compares the joined
// "KIND NAME" strings. USER_IND_COLUMNS has a row per indexed column, hence the DISTINCT.
const DictionaryView kDictionary[] = {
    {"TABLE", "SELECT TABLE_NAME FROM USER_TABLES"},
    {"INDEX", "SELECT DISTINCT INDEX_NAME FROM USER_IND_COLUMNS"},
    {"SEQUENCE", "SELECT SEQUENCE_NAME FROM USER_SEQUENCES"},
};

// "KIND NAME" of every table, index and sequence the repository holds.
std::set<std::string> ExistingObjects(ZEDB_ReadWriteRepositoryTxn& txn)
{
    std::set<std::string> existing;
    for (const DictionaryView& view : kDictionary) {
        ZEST_String name;
        ZEDB_Values out{&name};  // the stream keeps it until it is closed
        txn.OpenStream(ZEST_String(view.sql), nullptr, out);
        // 7083 is the status on which the loop goes on; any other ends it. Each fetch overwrites
        // name, so the key, such as "TABLE ZE_REP_CONTROL", is copied into the set at once.
        while (txn.Select() == 7083)
            existing.insert(std::string(view.kind) + " " + Upper(std::string(name.View())));
        txn.CloseStream();
    }
    return existing;
}

}  // namespace

// Loads one module from the library directory, preferring the binary form to the .krl source. For
// zeou409 with no extension configured, it tries zeou409.kbb and then zeou409.krl.
void zerc_load_installed_rules(const char* module, const ZEST_String& pattern)
{
    ZEST_String directory;
    zeut_getpath(ZEST_String("cvnqel_zelib"), directory);
    ZEST_String extension;
    zeut_getenv(ZEST_String("kb_binary_extension"), extension);
    if (extension.IsEmpty())
        extension = ".kbb";
    ZEST_String binary(directory);
    binary += module;
    binary += extension;
    ZEST_String source(directory);
    source += module;
    source += ".krl";
    const bool is_binary = std::filesystem::is_regular_file(std::string(binary.View()));
    // Either form is enough. When both are absent, the error names the binary path only.
    if (!is_binary && !std::filesystem::is_regular_file(std::string(source.View())))
        zeex_signal_throw<ZEEX_FileError>(ZEOB_MSG_FILE_MISSING, binary);
    // The destructor puts the saved style back on every way out, including an exception from
    // Load_rules, so the engine-wide setting does not leak into later loads.
    struct Style {
        long saved;
        ~Style() { ZEKB_Engine::Activate_style(saved); }
    } restore{ZEKB_Engine::Activate_style(is_binary ? 1 : 2)};
    ZEKB_Engine::Load_rules(is_binary ? binary : source, pattern);
}

ZERC_RepControl::ZERC_RepControl() = default;

long ZERC_RepControl::ReposVersion(long v)
{
    m_reposVersion.Set(static_cast<int32_t>(v));
    return ReposVersion();
}

long ZERC_RepControl::OldReposVersion(long v)
{
    m_oldReposVersion.Set(static_cast<int32_t>(v));
    return OldReposVersion();
}

long ZERC_RepControl::GetNextId()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    if (txn.Select(kNextId, nullptr, ZEDB_Values{&m_nextId}) != ZEDB_K_ROW)
        zeex_signal_throw(ZEOB_MSG_REPOSITORY_INVALID);
    txn.Commit();
    return m_nextId.Int();
}

long ZERC_RepControl::Select()
{
    // The row lands in the members, and the status is handed back so that a caller can tell
    // whether there was one.
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long status = txn.Select(kSelect, nullptr, ZEDB_Values{&m_prodVersion, &m_reposVersion, &m_rulesLoaded});
    txn.Commit();
    return status;
}

void ZERC_RepControl::Insert()
{
    // A new row starts with its rules marked as not loaded, whatever the member held before.
    m_rulesLoaded.Set(0);
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(kInsert,
                   ZEDB_Values{&m_prodVersion, &m_reposVersion, &m_rulesLoaded, &m_oldProdVersion, &m_oldReposVersion});
    txn.Commit();
}

void ZERC_RepControl::Update()
{
    ZEKB_Engine engine;
    // Only 408 has upgrade rules to run. Validate also gives an empty control table this version,
    // so that case passes through here too.
    if (ReposVersion() == 408) {
        zeut_wip_message(ZEOB_MSG_UPGRADING, ZEST_Arg(m_prodVersion), ZEST_Arg(ZEST_String(ZERC_PRODUCT_VERSION)),
                         ZEST_Arg(ReposVersion()), ZEST_Arg(ZERC_REPOS_VERSION), ZEST_Arg());
        zerc_load_installed_rules(kUpgradeModule, ZEST_String("*::*"));
        ZEKB_Engine::Execute_buffer(kUpgrade);
    }
    m_rulesLoaded.Set(0);
}

void ZERC_RepControl::Create()
{
    // Each statement is committed by itself, so a failure part way leaves the earlier objects in
    // place.
    for (const std::string& sql : ScriptStatements()) {
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }
    Validate();
}

void ZERC_RepControl::Complete()
{
    // Reading the script first means that a missing file throws before any transaction is opened.
    const std::vector<std::string> statements = ScriptStatements();
    ZEDB_ReadWriteRepositoryTxn txn;
    const std::set<std::string> existing = ExistingObjects(txn);
    ZEDB_Connection& connection = ZEDB_ConnectionMgr::Repository();
    for (const std::string& sql : statements) {
        const auto [kind, name] = CreatedObject(sql);
        // Statements that create no table, index or sequence are passed over, so they are not run
        // a second time on a repository that already exists.
        if (kind.empty() || existing.count(kind + " " + name) != 0)
            continue;
        zeut_wip_message(ZEOB_MSG_COMPLETING, ZEST_Arg(ZEST_String(name.c_str())));
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        // Committing object by object keeps what was made if a later statement fails; the next run
        // finds those objects in the dictionary and skips them.
        connection.Commit();
    }
    txn.Commit();
}

// The order matters: the version is checked before anything is changed, the upgrade runs before
// missing objects are added, and the control row is written or reread before its rules flag is
// tested.
void ZERC_RepControl::Validate()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEVA_Int count(0);
    bool readable = true;
    {
        // The control table's own failure is told as an invalid repository;
        // a cancel stays a cancel.
        ZEMM_DiscardScope quietly;
        try {
            txn.Select(kCount, nullptr, ZEDB_Values{&count});
        } catch (const ZEEX_Exception& e) {
            quietly.RethrowCancel(e);
            readable = false;
        }
    }
    // Signalled outside the block above, so that this message is not dropped by the discard scope.
    if (!readable)
        zeex_signal_throw(ZEOB_MSG_REPOSITORY_INVALID);
    if (count.Int() != 0) {
        txn.Select(kVersions, nullptr, ZEDB_Values{&m_reposVersion, &m_prodVersion});
    } else {
        // An empty control table counts as a repository of version 408.
        m_prodVersion.Copy("4.0.8");
        m_rulesLoaded.Set(0);
        m_reposVersion.Set(408);
    }
    const ZEST_String product(ZERC_PRODUCT_NAME);
    const ZEST_String version(ZERC_PRODUCT_VERSION);
    // Versions from 408 up to ZERC_REPOS_VERSION pass, both ends included.
    if (ReposVersion() < 408)
        zeex_signal_throw(ZEOB_MSG_VERSION_TOO_OLD, product, m_prodVersion, product, version);
    if (ReposVersion() > ZERC_REPOS_VERSION)
        zeex_signal_throw(ZEOB_MSG_VERSION_TOO_NEW, product, m_prodVersion, product, version);
    ZEDB_Connection& connection = ZEDB_ConnectionMgr::Repository();
    if (ReposVersion() < ZERC_REPOS_VERSION) {
        Update();
        connection.Commit();
    }
    // This runs even when the version is already current, so a repository lacking an object gets
    // it at the next check.
    Complete();
    if (count.Int() != 0) {
        // The earlier query fetched the versions only; this one also brings in the rules flag
        // tested below.
        Select();
    } else {
        // The assumed 408 has served its purpose by now, so the first row records the current
        // versions.
        m_reposVersion.Set(static_cast<int32_t>(ZERC_REPOS_VERSION));
        m_prodVersion.Copy(version);
        m_rulesLoaded.Set(0);
        Insert();
        connection.Commit();
    }
    if (Rules_loaded() == 0 && m_rulesLoader) {
        m_rulesLoader();
        // The flag is raised only after the loader returns. If it throws, the column stays 0 and
        // the next check tries the load again.
        txn.ExecuteSql(kRulesLoaded, nullptr);
    }
    txn.Commit();
}
