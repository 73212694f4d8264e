// The parts hook table: how the session's objects (the database) reach the
// object kinds of the schema and storage folders, which lie above them and
// which they may not include. Each of those folders installs its entries
// when it is loaded into the library; an entry that is not installed leaves
// its step out, so the session's objects work on their own.
//
// Process-wide, GUI thread only.
#pragma once

class ZEEL_Element;
class ZEST_String;
class ZEWR_Report_writer;

struct ZESS_Parts {
    // Deletes the database's users with their quotas and its tablespaces
    // with their datafiles and segments (rollback segments included), each
    // through its class; progress non-zero asks for progress messages.
    void (*DeleteStorage)(long database, long progress) = nullptr;
    // Deletes the database's public synonyms.
    void (*DeletePublicSynonyms)(long database, long progress) = nullptr;
    // Deletes the database's schemas with everything under them.
    void (*DeleteSchemas)(long database, long progress) = nullptr;
    // Writes the report sections of the database's storage that flags asks
    // for (the database's ZELS_K_TABLESPACES, ZELS_K_PUBLIC_SYNONYMS,
    // ZELS_K_DB_USERS bits); a kind without a writer yet is left out.
    void (*ReportStorage)(long database, long flags, ZEWR_Report_writer& writer) = nullptr;
    // Collects / validates the database's database-wide group (tablespaces,
    // rollback segments, users, public synonyms) that flags selects, with
    // the database's modification mask; pending messages end in a warning.
    void (*CollectDatabaseWide)(long database, long flags, unsigned long mod) = nullptr;
    void (*ValidateDatabaseWide)(long database, long flags, unsigned long mod) = nullptr;
    // Deletes one schema with everything under it.
    void (*DeleteSchema)(long schema, long progress) = nullptr;
    // A new schema object of id and name (the caller owns it).
    ZEEL_Element* (*MakeSchema)(long schema, const ZEST_String& name) = nullptr;
    // Writes the schema's section of the session data report.
    void (*ReportSchema)(long schema, ZEWR_Report_writer& writer) = nullptr;
    // Deletes the session's workload: its applications with everything
    // below them (programs, transactions, requests, their statistics and
    // statement references).
    void (*DeleteWorkload)(long session, long progress) = nullptr;
    // Writes the workload section of the session data report.
    void (*ReportWorkload)(long session, ZEWR_Report_writer& writer) = nullptr;
};

// Installs the entries of parts that are not null; the others stay as they
// are. Returns the table in force before.
ZESS_Parts zess_install_parts(const ZESS_Parts& parts);
// Replaces the whole table (null entries uninstall); returns the table in
// force before. For tests.
ZESS_Parts zess_replace_parts(const ZESS_Parts& parts);
// The table in force.
const ZESS_Parts& zess_parts();
