// The repository control record: object ids from the repository sequence,
// and the log-on check that verifies, upgrades and initialises a repository.
#include "zerc_repcontrol.h"

#include <fstream>
#include <string>
#include <vector>

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zekb_engine.h"
#include "zemm_message.h"
#include "zeex_signal.h"
#include "zeob_msgids.h"
#include "zedb_values.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

zerc_rules_loader_t ZERC_RepControl::m_rulesLoader = nullptr;

namespace {

const ZEST_String kNextId("SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL FROM ZE_REP_CONTROL");
const ZEST_String kCount("SELECT COUNT(*) FROM ZE_REP_CONTROL");
const ZEST_String kVersions("SELECT ZE_REPOS_VERSION,ZE_PROD_VERSION FROM ZE_REP_CONTROL");
const ZEST_String kSelect("SELECT ZE_PROD_VERSION,ZE_REPOS_VERSION,ZE_RULES_LOADED FROM ZE_REP_CONTROL");
const ZEST_String
    kInsert("INSERT INTO ZE_REP_CONTROL (ZE_PROD_VERSION,ZE_REPOS_VERSION,ZE_RULES_LOADED,ZE_OLD_PROD_VERSION,"
            "ZE_OLD_REPOS_VERSION) VALUES (:1,:2,:3,:4,:5)");
const ZEST_String kRulesLoaded("UPDATE ZE_REP_CONTROL SET ZE_RULES_LOADED = 1");
// The statements that run the upgrade module in the rule engine.
const ZEST_String kActivate("activate('*::*','zeou409');");
const ZEST_String kUpgrade("upg::upgrade();");

// The statements of a schema script: "REM" and "--" lines are comments, a
// statement ends with ";" at the end of a line (the ";" is dropped).
std::vector<std::string> Statements(std::istream& in)
{
    std::vector<std::string> statements;
    std::string line;
    std::string statement;
    while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const bool remark = line.size() >= first + 3 &&
            (line.compare(first, 3, "REM") == 0 || line.compare(first, 3, "rem") == 0) &&
            (line.size() == first + 3 || line[first + 3] == ' ' || line[first + 3] == '\t');
        if (remark || line.compare(first, 2, "--") == 0)
            continue;
        const std::size_t last = line.find_last_not_of(" \t\r");
        statement += line.substr(0, last + 1);
        if (statement.back() == ';') {
            statement.pop_back();
            statements.push_back(statement);
            statement.clear();
        } else {
            statement += '\n';
        }
    }
    return statements;
}

}  // namespace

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
    if (txn.Select(kNextId, nullptr, ZEDB_Values{&m_nextId}) != 7083)
        zeex_signal_throw(ZEOB_MSG_REPOSITORY_INVALID);
    txn.Commit();
    return m_nextId.Int();
}

long ZERC_RepControl::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long status = txn.Select(kSelect, nullptr, ZEDB_Values{&m_prodVersion, &m_reposVersion, &m_rulesLoaded});
    txn.Commit();
    return status;
}

void ZERC_RepControl::Insert()
{
    m_rulesLoaded.Set(0);
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(kInsert,
                   ZEDB_Values{&m_prodVersion, &m_reposVersion, &m_rulesLoaded, &m_oldProdVersion, &m_oldReposVersion});
    txn.Commit();
}

void ZERC_RepControl::Update()
{
    ZEKB_Engine engine;
    if (ReposVersion() == 408) {
        zeut_wip_message(ZEOB_MSG_UPGRADING, ZEST_Arg(m_prodVersion), ZEST_Arg(ZEST_String(ZERC_PRODUCT_VERSION)),
                         ZEST_Arg(), ZEST_Arg(), ZEST_Arg());
        ZEKB_Engine::Execute_buffer(kActivate);
        ZEKB_Engine::Execute_buffer(kUpgrade);
    }
    m_rulesLoaded.Set(0);
}

void ZERC_RepControl::Create()
{
    ZEST_String path;
    zeut_getpath(ZEST_String("cvnqel_zelib"), path);
    path += ZERC_SCHEMA_SCRIPT;
    std::ifstream in{std::string(path.View())};
    if (!in)
        zeex_signal_throw<ZEEX_FileError>(ZEOB_MSG_FILE_MISSING, path);
    for (const std::string& sql : Statements(in)) {
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String(sql), nullptr);
        txn.Commit();
    }
    Validate();
}

void ZERC_RepControl::Validate()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEVA_Int count(0);
    try {
        txn.Select(kCount, nullptr, ZEDB_Values{&count});
    } catch (const ZEEX_Exception&) {
        ZEMM_Message::Purge();
        zeex_signal_throw(ZEOB_MSG_REPOSITORY_INVALID);
    }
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
    if (ReposVersion() < 408)
        zeex_signal_throw(ZEOB_MSG_VERSION_TOO_OLD, product, m_prodVersion, product, version);
    if (ReposVersion() > ZERC_REPOS_VERSION)
        zeex_signal_throw(ZEOB_MSG_VERSION_TOO_NEW, product, m_prodVersion, product, version);
    ZEDB_Connection& connection = ZEDB_ConnectionMgr::Repository();
    if (ReposVersion() < ZERC_REPOS_VERSION) {
        Update();
        connection.Commit();
    }
    if (count.Int() != 0) {
        Select();
    } else {
        m_reposVersion.Set(static_cast<int32_t>(ZERC_REPOS_VERSION));
        m_prodVersion.Copy(version);
        m_rulesLoaded.Set(0);
        Insert();
        connection.Commit();
    }
    if (Rules_loaded() == 0 && m_rulesLoader) {
        m_rulesLoader();
        txn.ExecuteSql(kRulesLoaded, nullptr);
    }
    txn.Commit();
}
