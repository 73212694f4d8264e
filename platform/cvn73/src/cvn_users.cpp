// The call interface's side of user administration: the log-on user of
// CREATE/ALTER USER ... IDENTIFIED BY (its password hashed, never kept) and
// the objects DROP USER ... CASCADE takes with the user; likewise the tables
// DROP CLUSTER ... INCLUDING TABLES takes with the cluster.
#include <vector>

#include "cvn_internal.h"
#include "cvn_secret.h"

namespace {

// Carries out user and cluster DDL as writes to the catalogue tables and drops in the SQLite
// engine. Both methods that drop objects first copy the affected names into a vector, finalize the
// query, and only then run one CatalogueWrite per statement, returning the first nonzero code. In
// those statements ?1 is the owner passed as the last argument, and the values listed with the
// statement start at ?2.
struct OwnedObject {
    std::string type, engine;
};

// The two names serve different steps: name finds the table's catalogue rows, while engine is what
// the DROP statement must use.
struct ClusterTable {
    std::string name, engine;
};

}  // namespace

// A password decides the path: if one is given, only the hash is stored and cascade is not looked
// at. With neither password nor cascade there is nothing to do here and the result is CVN_OK.
int CVN_Logon::Impl::UserChange(const CVN_Translation& tr)
{
    const std::string& user = tr.object_name;
    if (!tr.password.empty()) {
        // The database is its owner's alone before a hash goes into it,
        // whichever client's statement stores it.
        std::string unsafe;
        if (cvn_keep_owner_only(path, &unsafe) != CVN_OK)
            return Fail(CVN_NOT_AVAILABLE, unsafe);
        std::string hash;
        if (CVN_HashPassword(tr.password, &hash) != CVN_OK)
            return Fail(CVN_INTERNAL, "cannot hash the password");
        // One upsert serves both CREATE and ALTER: a new name gets a row, an existing one keeps
        // its CREATED date and only has its hash replaced.
        CVN_CatalogueWrite write{"INSERT INTO main.CVN_USER (NAME, PASSWORD_HASH, CREATED) VALUES (?2, ?3,"
                                 " datetime('now', 'localtime')) ON CONFLICT (NAME) DO UPDATE SET PASSWORD_HASH ="
                                 " excluded.PASSWORD_HASH",
                                 {user, hash},
                                 0,
                                 {}};
        // The code is held back rather than returned at once, so the wipes below run after a
        // failed write too.
        int code = CatalogueWrite(write, user);
        CVN_Wipe(hash);
        // The braces above copied the hash into values, where index 1 is ?3, so wiping the local
        // string alone would leave this copy.
        CVN_Wipe(write.values[1]);
        return code;
    }
    if (!tr.cascade)
        return CVN_OK;
    // The user's tables, views and clusters in the engine (their indexes and
    // triggers go with them), then the user's rows of the catalogues.
    std::vector<OwnedObject> owned;
    sqlite3_stmt* st = nullptr;
    // The comparison yields 1 for a view and 0 otherwise, so descending order drops views before
    // the tables they may read.
    if (int code = PrepareInternal("SELECT TYPE, ENGINE_NAME FROM main.CVN_OBJECT WHERE OWNER = ?1 AND TYPE IN"
                                   " ('VIEW', 'TABLE', 'CLUSTER', 'SEQUENCE') ORDER BY TYPE = 'VIEW' DESC",
                                   &st))
        return code;
    sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* type = sqlite3_column_text(st, 0);
        const unsigned char* engine = sqlite3_column_text(st, 1);
        // A NULL column comes back as a null pointer, from which no std::string may be built, so
        // such a row is skipped.
        if (type && engine)
            owned.push_back({reinterpret_cast<const char*>(type), reinterpret_cast<const char*>(engine)});
    }
    // SQLite refuses DROP TABLE while a query on the same connection is still open.
    sqlite3_finalize(st);
    for (const OwnedObject& o : owned) {
        // A sequence is a row, so its name binds as ?2; an identifier cannot be bound and is
        // quoted into the text. A cluster takes the last branch and is dropped as a table.
        const std::string sql = o.type == "SEQUENCE" ? "DELETE FROM main.CVN_SEQUENCE WHERE NAME = ?2"
            : o.type == "VIEW"                       ? "DROP VIEW IF EXISTS main." + cvn_quote_name(o.engine)
                                                     : "DROP TABLE IF EXISTS main." + cvn_quote_name(o.engine);
        if (int code = CatalogueWrite({sql, {o.engine}, 0, {}}, user))
            return code;
    }
    // These rows go last: a failed drop returns earlier, with the list of the user's objects still
    // in place.
    for (const char* sql :
         {"DELETE FROM main.CVN_OBJECT WHERE OWNER = ?1", "DELETE FROM main.CVN_CONSTRAINT WHERE OWNER = ?1",
          "DELETE FROM main.CVN_STORAGE WHERE OWNER = ?1", "DELETE FROM main.CVN_CLUSTER WHERE OWNER = ?1"})
        if (int code = CatalogueWrite({sql, {}, 0, {}}, user))
            return code;
    return CVN_OK;
}

int CVN_Logon::Impl::DropClusterTables(const std::string& owner, const std::string& cluster)
{
    std::vector<ClusterTable> tables;
    sqlite3_stmt* st = nullptr;
    if (int code = PrepareInternal("SELECT o.NAME, o.ENGINE_NAME FROM main.CVN_STORAGE s JOIN main.CVN_OBJECT o ON"
                                   " o.OWNER = s.OWNER AND o.NAME = s.SEGMENT_NAME AND o.TYPE = 'TABLE' WHERE"
                                   " s.OWNER = ?1 AND s.CLUSTER_NAME = ?2",
                                   &st))
        return code;
    sqlite3_bind_text(st, 1, owner.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, cluster.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(st, 0);
        const unsigned char* engine = sqlite3_column_text(st, 1);
        if (name && engine)
            tables.push_back({reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(engine)});
    }
    sqlite3_finalize(st);
    std::vector<CvnResolved> dropped;
    for (const ClusterTable& t : tables) {
        if (int code = CatalogueWrite({"DROP TABLE IF EXISTS main." + cvn_quote_name(t.engine), {}, 0, {}}, owner))
            return code;
        ForgetObject(owner, t.name, "TABLE");
        if (int code = CatalogueWrite(
                {"DELETE FROM main.CVN_CONSTRAINT WHERE OWNER = ?1 AND TABLE_NAME = ?2", {t.name}, 0, {}}, owner))
            return code;
        dropped.push_back({owner, t.engine});
    }
    RecordEngineIndexes(dropped);  // their indexes' rows go
    return CVN_OK;
}
