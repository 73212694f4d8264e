// The repository the object-model benchmarks run against: a fresh database
// made from the installed schema script (ZEOBJ_SCHEMA) with user bench/pw,
// registered as service "bench", connected as the repository, with its
// control row. Any failure to make it ends the program: a benchmark without
// its repository has nothing to measure.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeob_base.h"
#include "zest_string.h"

// Creates the repository database at `path` from the schema script, with
// user bench/pw. The service file naming "bench" is the caller's.
inline void BenchCreateRepository(const std::string& path)
{
    std::ifstream in(ZEOBJ_SCHEMA);
    std::stringstream script;
    script << in.rdbuf();
    std::string error;
    // The smoke run measures nothing: its log-ons take the cheapest hashing.
    if (BenchSmoke())
        CVN_SetCheapPasswordHashing(true);
    if (CVN_CreateDatabase(path, script.str(), "BENCH", &error) != CVN_OK ||
        CVN_AddUser(path, "bench", "pw", &error) != CVN_OK) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
}

// Connects service "bench" as the repository and writes its control row.
inline void BenchConnectRepository()
{
    ZEST_String connect("bench/pw@bench");
    ZEDB_ConnectionMgr::ConnectToRepository(connect);
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(ZEST_String("INSERT INTO ZE_REP_CONTROL VALUES ('1.2.0', 409, 1, '-999', -999)"), nullptr);
    txn.Commit();
}

// A repository alone in its own temporary directory, removed at the end
// (and however the program ends: BenchTempDir).
struct BenchRepository {
    explicit BenchRepository(const char* prefix) : dir(BenchTempDir(prefix)), path(dir + "/bench.db")
    {
        const std::string services = dir + "/services";
        std::ofstream(services) << "bench = " << path << "\n";
        setenv("CVN_SERVICES", services.c_str(), 1);
        BenchCreateRepository(path);
        BenchConnectRepository();
    }
    ~BenchRepository()
    {
        ZEDB_ConnectionMgr::DisconnectRepository();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    BenchRepository(const BenchRepository&) = delete;
    BenchRepository& operator=(const BenchRepository&) = delete;

    std::string dir, path;
};

// A synthetic target database beside the repository: made from script
// (the dictionary tables a benchmark reads) as user SYS, with the log-on
// user bench/pw, registered as service "target"; its path. Any failure ends
// the program.
inline std::string BenchCreateTarget(const BenchRepository& repository, const char* script)
{
    const std::string target = repository.dir + "/target.db";
    std::string error;
    // The smoke run measures nothing: its log-ons take the cheapest hashing.
    if (BenchSmoke())
        CVN_SetCheapPasswordHashing(true);
    if (CVN_CreateDatabase(target, script, "SYS", &error) != CVN_OK ||
        CVN_AddUser(target, "bench", "pw", &error) != CVN_OK) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    std::ofstream(repository.dir + "/services", std::ios::app) << "target = " << target << "\n";
    return target;
}

// A plain repository row of the type under parent (a session, database,
// schema or table to hang the measured objects under); its id.
inline long BenchRow(long parent, ze_type_t type, const std::string& name)
{
    ZEOB_Base o;
    o.Parent(parent);
    o.Type(type);
    o.Name(ZEST_String(name.c_str()));
    o.Insert();
    return o.Id();
}

// A session and a database "DB" under it: the place one benchmark round
// collects into; the database's id. The sessions are numbered, so that a
// program can run its rounds again (--benchmark_repetitions).
inline long BenchNewDatabase(const char* tag)
{
    static int round = 0;
    const std::string session = "bench " + std::string(tag) + " " + std::to_string(++round);
    return BenchRow(BenchRow(0, ZE_K_OBJ_TUNE_SESSION, session), ZE_K_OBJ_DATABASE, "DB");
}

// A new database (BenchNewDatabase) and a schema of the given name under it.
struct BenchSchema {
    long database = 0, schema = 0;
};

inline BenchSchema BenchNewSchema(const char* tag, const char* schema)
{
    BenchSchema s;
    s.database = BenchNewDatabase(tag);
    s.schema = BenchRow(s.database, ZE_K_OBJ_LSCHEMA, schema);
    return s;
}
