// The repository of the import fuzz targets, included by each target's one
// source file: a private directory with its own settings, a repository made
// from the schema script with a session "S1", its database "DB" and a few
// base rules, a fingerprint of the tables the imports write, and the
// repository put back as it was made. Rule files run under a small budget
// and SLEEP sleeps not at all, so an input cannot stop the fuzzer.
#pragma once

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zekb_engine.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zeob_types.h"
#include "zest_string.h"
#include "zeur_user_rule.h"
#include "zeva_int.h"

extern "C" int nanosleep(const struct timespec*, struct timespec*)
{
    return 0;
}
extern "C" int clock_nanosleep(clockid_t, int, const struct timespec*, struct timespec*)
{
    return 0;
}

namespace zess_fuzz {

inline std::string g_dir;  // the target's private directory
inline std::string g_repo;  // the repository file
inline std::string g_pristine;  // its copy as made at start-up
inline long g_session = ZEVA_MISSING;  // the session "S1"
inline long g_database = ZEVA_MISSING;  // its database "DB"

[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::abort();
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void ClearMessages()
{
    ZEMM_Message::PurgeAll();
}

inline void Connect()
{
    ZEST_String connect("scott/tiger@repo");
    ZEDB_ConnectionMgr::ConnectToRepository(connect);
}

inline long Insert(long parent, ze_type_t type, const char* name)
{
    ZEOB_Base o;
    o.Parent(parent);
    o.Type(type);
    o.Name(ZEST_String(name));
    o.Insert();
    return o.Id();
}

inline void BaseRule(long type, const char* name, long datatype, long value, const char* text)
{
    ZEUR_User_rule r;
    r.Rule_type(type);
    r.Rule_name(ZEST_String(name));
    r.Datatype(datatype);
    r.Int(value);
    r.String(ZEST_String(text));
    r.Hidden(0);
    r.Advanced(0);
    r.Description(ZEST_String(name));
    r.Insert();
}

// The row counts of the tables the imports write and the length of all
// object names, as one text.
inline std::string Fingerprint()
{
    static const char* const kTables[] = {"ZE_OBJECT",          "ZE_USER_RULE",      "ZE_TUNING_SESSION",
                                          "ZE_INSTANCE_PARAMS", "ZE_INSTANCE_STATS", "ZE_INSTANCE_SORT_STATS"};
    std::string all;
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (const char* table : kTables) {
        ZEVA_Int n(-1);
        txn.Select(ZEST_String((std::string("SELECT COUNT(*) FROM ") + table).c_str()), nullptr, ZEDB_Values{&n});
        all += std::to_string(n.Int()) + " ";
    }
    ZEVA_Int names(-1);
    txn.Select(ZEST_String("SELECT SUM(LENGTH(ZE_NAME)) FROM ZE_OBJECT"), nullptr, ZEDB_Values{&names});
    txn.Commit();
    return all + std::to_string(names.Int());
}

// The repository as it was made.
inline void Restore()
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::error_code ec;
    std::filesystem::remove(g_repo + "-wal", ec);
    std::filesystem::remove(g_repo + "-shm", ec);
    std::filesystem::copy_file(g_pristine, g_repo, std::filesystem::copy_options::overwrite_existing);
    Connect();
}

// The repository as it is now becomes the one Restore puts back (a target
// that adds objects of its own at start-up).
inline void Keep()
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::filesystem::copy_file(g_repo, g_pristine, std::filesystem::copy_options::overwrite_existing);
    Connect();
}

// After an import that ended with status (0: it did not throw): restricted
// mode is off again; a failed import changed nothing, one that changed
// something is undone. With ZESS_FUZZ_VERBOSE set, the status and the first
// pending message of each import go to the error output.
inline void Check(const std::string& before, long status, const char* what)
{
    if (std::getenv("ZESS_FUZZ_VERBOSE")) {
        const std::string text =
            ZEMM_Message::Count() > 0 ? std::string(ZEMM_Message::Pending(0)->Message().View()) : "";
        std::fprintf(stderr, "%s: %ld %s\n", what, status, text.c_str());
    }
    ClearMessages();
    ZEUR_User_rule::Clear_cache();
    if (ZEKB_Engine::Restricted() != 0 || ZEUR_User_rule::Import_owner() != -1)
        Fail(std::string("an import left restricted mode on: ") + what);
    const std::string after = Fingerprint();
    if (after == before)
        return;
    if (status != 0)
        Fail(std::string("a failed import changed the repository: ") + what + ": " + before + " -> " + after);
    Restore();
}

// The directory, the settings and the repository; call once, from
// LLVMFuzzerInitialize. Packages come from ZESS_FUZZ_LIB_DIR (the
// instrumented package library), the schema script is ZEOBJ_SCHEMA.
inline void Start(const char* name)
{
    // PRINT and the messages go nowhere; nothing is read from a terminal.
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "r", stdin))
        std::abort();
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (!mkdtemp(tmpl.data()))
        Fail("no directory");
    g_dir = tmpl;
    g_repo = g_dir + "/repo.db";
    g_pristine = g_dir + "/pristine.db";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    // Settings of its own: the input cannot change what the installation's
    // store says.
    const std::string services = g_dir + "/services";
    setenv("CVN_SERVICES", services.c_str(), 1);
    setenv("CORVAN_REGISTRY", (g_dir + "/registry.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_dir + "/config").c_str(), 1);
    setenv("cvnqel_zelib", ZESS_FUZZ_LIB_DIR, 1);
    setenv("kb_binary_extension", ".kbb", 1);
    setenv("kb_activate_style", "binary", 1);
    setenv("kb_restricted_statements", "20000", 1);
    setenv("kb_restricted_milliseconds", "1000", 1);
    setenv("default_kwf", (g_dir + "/default.kwf").c_str(), 1);
    unsetenv("commit_interval");

    std::string error;
    if (CVN_CreateDatabase(g_repo, ReadFile(ZEOBJ_SCHEMA), "SCOTT", &error) != CVN_OK ||
        CVN_RegisterService(services, "repo", g_repo, &error) != CVN_OK)
        Fail("no repository: " + error);
    CVN_SetCheapPasswordHashing(true);
    if (CVN_AddUser(g_repo, "SCOTT", "tiger", &error) != CVN_OK)
        Fail("no user: " + error);
    CVN_SetCheapPasswordHashing(false);
    try {
        Connect();
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String("INSERT INTO ZE_REP_CONTROL VALUES ('1.2.0', 409, 1, '-999', -999)"), nullptr);
        g_session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        g_database = Insert(g_session, ZE_K_OBJ_DATABASE, "DB");
        // The base rules a new session reads and one a rule file can give.
        for (const char* rule :
             {"sga_parameter_tuning", "pquery_parameter_tuning", "io_parameter_tuning", "sort_parameter_tuning",
              "instance_tuning", "sql_tuning", "access_method_tuning", "sizing_tuning", "placement_tuning"})
            BaseRule(ZE_K_OBJ_TUNE_SESSION, rule, ZEUR_K_DT_TF, 1, "");
        BaseRule(ZE_K_OBJ_CTRL_DESIGN, "initial_design", ZEUR_K_DT_TF, 0, "");
        BaseRule(ZE_K_OBJ_CTRL_VELDSAPP, "present", ZEUR_K_DT_TF, 1, "");
        for (long type : {ZE_K_OBJ_CTRL_WORKLOAD, ZE_K_OBJ_CTRL_UNSDOWNTIME, ZE_K_OBJ_CTRL_PEAKWRITE}) {
            BaseRule(type, "current", ZEUR_K_DT_STRING, 0, "medium");
            BaseRule(type, "medium", ZEUR_K_DT_INT, 0, "");
        }
        BaseRule(ZE_K_OBJ_DATABASE, "archive", ZEUR_K_DT_INT, 0, "");
        txn.Commit();
        ZEDB_ConnectionMgr::DisconnectRepository();
        std::filesystem::copy_file(g_repo, g_pristine);
        Connect();
    } catch (const ZEEX_Exception&) {
        Fail("the repository could not be made");
    }
    ClearMessages();
}

}  // namespace zess_fuzz
