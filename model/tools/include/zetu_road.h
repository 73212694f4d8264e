// ZETU_Road: the tuning road of one new session through the object model,
// shared by the console program zetune and the road test of the session
// folder: the inserts of a new session (the session with its focus rules,
// the database named and versioned from the target, one instance per way of
// reaching the target, each making its parameter groups and statistics
// object, the local computer as their system) and one collection run of the
// collection driver over the session's instances and database.
//
// Every operation runs in its own read-write repository transaction, nested
// in the caller's: the caller's outermost transaction decides whether the
// session and its collection are kept. The target read for the new
// session's database stays open for the collection run, so each target is
// logged on to once. GUI thread only (the connection manager holds one
// target connection per process).
#pragma once

#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zeob_instance.h"
#include "zewk_objects.h"

// The dictionary's own owners, which the road does not collect as schemas
// (an administrator's collection leaves them out: their objects are the
// server's internals, not an application's).
inline constexpr const char* ZETU_DICTIONARY_OWNERS[] = {"SYS", "SYSTEM"};

// The file name of a schema's definition file: <session>_<owner>.sql. An
// owner name is the target's: any character but a letter, a digit, "_",
// "$" and "#" becomes "_", and such a name (or an empty one) gets the
// schema's id as well, so that no name reaches outside the directory and no
// two schemas share one.
std::string zetu_definition_file_name(const std::string& session_name, long schema, const std::string& owner);
// The file name of a schema's volume file: its definition file's name
// with ".vol" in place of ".sql".
std::string zetu_volume_file_name(const std::string& session_name, long schema, const std::string& owner);

class ZETU_Road {
public:
    // One instance of the new session: its name and how it reaches the
    // target (a log-on of its own or a database link).
    struct Instance {
        std::string name;
        ZEOB_Instance target;
    };

    // Inserts the session name under the repository root, its database
    // with the name and version read from the target through the first
    // instance (left open for Collect), the local computer (its host name) as the session's system,
    // and the instances in order, each on that system. instances must not
    // be empty. A session
    // of that name: 7058 and ZEEX_DatabaseException; a target that cannot be
    // read: its failure.
    void NewSession(const std::string& name, std::vector<Instance> instances);

    // Runs the collection driver once on the session: the instance step
    // with the parameters and one statistics sample of every instance; the
    // database step through the first instance, with the database-wide
    // group (tablespaces, their segments when the session's focus asks for
    // sizing or placement, users, public synonyms); then the schema step
    // through the same instance and log-on: every owner of the target but
    // PUBLIC and the dictionary's own owners (SYS, SYSTEM) as a new schema
    // of every kind, with the tool's own statistics
    // (row and distinct counts; ANALYZE is never run on the target). The
    // workload step and the duration collector stay switched off. The end
    // of each step records the session's collection date of its class
    // (instance, database, schema). The first failure ends the run and is
    // rethrown (a schema whose objects left messages ends the run in 7042,
    // the database-wide group in 7043). The collections' interval commits
    // are held: the caller's transaction decides what is kept.
    void Collect();

    // Runs the analysis of the session (zess_perform_analysis: the rules of
    // the settings kb_rule_bootstrap_file and kb_rule_bootstrap_command);
    // a failure leaves the session unanalysed and is rethrown.
    void Analyse();

    // Plans and writes the session's implementation files into directory
    // (ZEIM_Implement: per database its index, parameter, tablespace and
    // user files, each when the analysis recommended something of that
    // kind; an existing file is kept). Returns the planned file names in
    // the order an administrator runs them: tablespace scripts, user
    // scripts, index scripts, then parameter files. Nothing unless the
    // analysis completed.
    std::vector<std::string> Implement(const std::string& directory);

    // Imports the workload definition file into the session through the
    // collection driver's workload step (a KWF file, "Overwrite Existing":
    // each application of the file replaces the session's application of
    // that name with all its rows, the session's other applications stay,
    // so that importing a file again leaves the rows of one import; a
    // request whose statement does not fit the collected schema dropped, as
    // when "Save Invalid Requests" is off) and records the session's
    // workload collection date. Its failure is rethrown.
    void ImportWorkload(const std::string& file);
    // Imports the shared SQL area of each of the session's instances into
    // the session through the collection driver's workload step (one
    // application per instance, added beside the workload there; a
    // statement that does not fit the collected schemas dropped). Its
    // failure is rethrown.
    void ImportSharedSql();
    // What the last ImportSharedSql did, per instance in order.
    const std::vector<ZEWK_Workload::Cache_count>& SharedSqlCounts() const { return m_shared_sql; }
    // Writes the session's workload as a KWF file.
    void ExportWorkload(const std::string& file);
    // The session's workload in numbers: applications, programs,
    // transactions, requests (view requests apart), view requests, and the
    // statements the last ImportWorkload dropped, by cause, with the line
    // that tells each.
    struct WorkloadCounts {
        long applications = 0;
        long programs = 0;
        long transactions = 0;
        long requests = 0;
        long view_requests = 0;
        ZEWK_Workload::Drops dropped;
    };
    WorkloadCounts CountWorkload() const;

    long Session() const { return m_session; }
    long Database() const { return m_database; }
    // The instance ids in the order given to NewSession.
    const std::vector<long>& Instances() const { return m_instances; }

private:
    // Lists the owners of the connected target (but PUBLIC, SYS and
    // SYSTEM) in the driver's schema choice as new schemas to collect; an
    // owner whose name is longer than a schema's name may be is left out
    // with warning 12230 naming it (pending; the run goes on).
    void ChooseEveryOwner();

    // The collection driver of the road; it holds the target between
    // NewSession and Collect.
    ZECO_Collect m_driver;
    long m_session = -999;
    long m_database = -999;
    std::vector<long> m_instances;
    std::vector<std::string> m_names;
    ZEWK_Workload::Drops m_dropped;
    std::vector<ZEWK_Workload::Cache_count> m_shared_sql;
};
