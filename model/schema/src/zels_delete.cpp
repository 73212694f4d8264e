// ZELS_Lschema::Delete: a schema deleted with everything under it.
//
// The tables (with their columns, constraints, the indexes on them, their
// segments and stored statements) and the schema's own indexes go set-wise:
// a few statements per kind for the whole schema, where the cascade of the
// objects would run several statements per object. What goes is what the
// objects' own Delete removes:
// - per table (ZETB_CvnTable::Delete): its view statement, its constraints
//   (ZE_OBJECT, ZE_CONSTRAINT, ZE_CONSTRAINT_COLUMN, a foreign key's lookup
//   statement, an enabled key's supporting index), its columns (ZE_OBJECT,
//   ZE_COLUMN), its ZE_TABLE row, every index on it by name (ZE_INDEX rows of
//   the table's database, owner name and name), its own ZE_OBJECT row, its
//   segment's object and its cluster statement;
// - per index (those, and the schema's own; ZEID_CvnIndex::Delete): its
//   ZE_INDEX, ZE_SQL_INDEX, ZE_INDEX_COLUMN, ZE_JOURNAL and ZE_OBJECT rows
//   and its segment's object;
// - the user rules of every object row deleted.
// The rarer kinds (clusters, synonyms, sequences, functions) go object by
// object, clusters first as before (a cluster takes the indexes on it).
//
// The whole deletion is one transaction. As the outermost transaction the
// schema and its session are marked incomplete and committed first (a
// process stopped in the middle leaves the schema for PurgeIncomplete); a
// failure rolls the deletion back and takes the marks off again, so the
// repository is as it was. Inside a caller's transaction nothing is
// committed: the caller decides.
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zect_constraint.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeid_index.h"
#include "zels_kinds.h"
#include "zels_lschema.h"
#include "zeob_base.h"
#include "zeob_hierarchy.h"
#include "zeob_types.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zetb_table.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"

namespace {

std::string Number(long n)
{
    return std::to_string(n);
}

// The ids of the schema's (:1) tables.
std::string TablesOf()
{
    return "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = " + Number(ZE_K_OBJ_TABLE);
}

// The ids of the objects of type under the schema's (:1) tables.
std::string UnderTables(long type)
{
    return "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = " + Number(type) + " AND ZE_PARENT IN (" + TablesOf() + ")";
}

// A table of the schema with what its deletion reads of it.
struct DoomedTable {
    long id = 0;
    ZEST_String name;
    ZEST_String lschemaName;
    long tableType = 0;
    long viewId = 0;
    long database = 0;  // ZE_TABLE's when it has that row, else the object's
    long clusterSql = 0;
    long segment = 0;
};

// Everything the set-wise step deletes besides the rows found through the
// schema's tables.
struct Doomed {
    std::vector<DoomedTable> tables;
    std::vector<long> statements;  // one entry per reference dropped
    std::vector<long> indexes;  // each once
    std::vector<long> segments;  // existing ones, each once
};

// Runs the query sql and calls take after each row fetched into results.
template <class Take>
void Stream(ZEDB_Txn& txn, const std::string& sql, ZELI_List* binds, ZELI_List* results, Take&& take)
{
    txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        take();
    txn.CloseStream();
}

// Runs prefix + "(:1,...)" for each batch of ids (ZEOB_IdBatch); the rows
// deleted.
long ExecuteIn(ZEDB_ReadWriteRepositoryTxn& txn, const std::string& prefix, const std::vector<long>& ids)
{
    const ZEST_String sql((prefix + ZEOB_IdBatch::Placeholders()).c_str());
    ZEOB_IdBatch batch;
    long total = 0;
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        batch.Fill(ids, first);
        long rows = 0;
        txn.ExecuteSql(sql, batch.Binds(), &rows);
        total += rows;
        zeut_refresh();
    }
    return total;
}

// Runs sql with :1 bound to the schema; the rows deleted.
long ExecuteFor(ZEDB_ReadWriteRepositoryTxn& txn, const std::string& sql, long schema)
{
    ZEVA_Int key(static_cast<int32_t>(schema));
    long rows = 0;
    txn.ExecuteSql(ZEST_String(sql.c_str()), ZEDB_Values{&key}, &rows);
    zeut_refresh();
    return rows;
}

void ReadTables(ZEDB_ReadWriteRepositoryTxn& txn, long schema, Doomed& doomed)
{
    ZEVA_Int key(static_cast<int32_t>(schema));
    ZEVA_Int id, tableType, viewId, database;
    ZEST_String name, lschemaName;
    ZEDB_Values binds{&key};
    ZEDB_Values results{&id, &name, &lschemaName, &tableType, &viewId, &database};
    Stream(txn,
           "SELECT ZE_ID, ZE_NAME, ZE_STR_ATTR_01, ZE_NUM_ATTR_01, ZE_NUM_ATTR_06, ZE_NUM_ATTR_15 FROM ZE_OBJECT "
           "WHERE ZE_PARENT = :1 AND ZE_TYPE = " +
               Number(ZE_K_OBJ_TABLE),
           binds, results, [&] {
               DoomedTable t;
               t.id = id.Int();
               t.name = name;
               t.lschemaName = lschemaName;
               t.tableType = tableType.Int();
               t.viewId = viewId.Int();
               t.database = database.Int();
               doomed.tables.push_back(std::move(t));
           });
    std::unordered_map<long, std::size_t> at;
    for (std::size_t i = 0; i < doomed.tables.size(); ++i)
        at[doomed.tables[i].id] = i;
    ZEVA_Int clusterSql, segment;
    ZEDB_Values rows{&id, &database, &clusterSql, &segment};
    Stream(txn,
           "SELECT ZE_TABLE, ZE_DATABASE, ZE_NUM_07, ZE_NUM_08 FROM ZE_TABLE WHERE ZE_TABLE IN (" + TablesOf() + ")",
           binds, rows, [&] {
               auto found = at.find(id.Int());
               if (found == at.end())
                   return;
               DoomedTable& t = doomed.tables[found->second];
               t.database = database.Int();
               t.clusterSql = clusterSql.Int();
               t.segment = segment.Int();
           });
}

// The statements the tables drop: view queries, foreign keys' lookups,
// cluster statements (dropping references commutes, so the order is free).
void ReadStatements(ZEDB_ReadWriteRepositoryTxn& txn, long schema, Doomed& doomed)
{
    for (const DoomedTable& t : doomed.tables) {
        if (t.viewId != 0)
            doomed.statements.push_back(t.viewId);
        if (t.clusterSql > 0)
            doomed.statements.push_back(t.clusterSql);
    }
    ZEVA_Int key(static_cast<int32_t>(schema));
    ZEVA_Int sql;
    ZEDB_Values binds{&key};
    ZEDB_Values results{&sql};
    Stream(txn,
           "SELECT ZE_NUM_ATTR_04 FROM ZE_OBJECT WHERE ZE_TYPE = " + Number(ZE_K_OBJ_CONSTRAINT) +
               " AND ZE_NUM_ATTR_02 = " + Number(ZECT_FOREIGN) + " AND ZE_PARENT IN (" + TablesOf() + ")",
           binds, results, [&] {
               if (sql.Int() != 0)
                   doomed.statements.push_back(sql.Int());
           });
}

// Runs query + "(:1,...)" for each batch of ids; take gets each row.
template <class Take>
void StreamIn(ZEDB_Txn& txn, const std::string& query, const std::vector<long>& ids, ZELI_List* results, Take&& take)
{
    ZEOB_IdBatch batch;
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        batch.Fill(ids, first);
        Stream(txn, query + ZEOB_IdBatch::Placeholders(), batch.Binds(), results, take);
    }
}

// The indexes: those on the tables by (database, owner name, table name),
// the enabled keys' supporting indexes, the schema's own; each deleted with
// its segment, as the tables' segments are.
void ReadIndexesAndSegments(ZEDB_ReadWriteRepositoryTxn& txn, long schema, Doomed& doomed)
{
    std::unordered_set<long> seen;
    auto add = [&](long id) {
        if (seen.insert(id).second)
            doomed.indexes.push_back(id);
    };
    std::unordered_map<std::string, std::unordered_set<std::string>> names;  // "database owner" -> tables
    std::vector<std::pair<long, ZEST_String>> owners;
    for (const DoomedTable& t : doomed.tables) {
        if (t.lschemaName.IsEmpty())
            continue;  // an empty name is bound as NULL and finds nothing
        const std::string group = Number(t.database) + " " + std::string(t.lschemaName.View());
        if (names.find(group) == names.end())
            owners.emplace_back(t.database, t.lschemaName);
        names[group].insert(std::string(t.name.View()));
    }
    ZEVA_Int id, segment;
    for (const auto& [database, owner] : owners) {
        const auto& tables = names[Number(database) + " " + std::string(owner.View())];
        ZEVA_Int db(static_cast<int32_t>(database));
        ZEST_String ownerName(owner);
        ZEST_String table;
        ZEDB_Values binds{&db, &ownerName};
        ZEDB_Values results{&id, &table};
        Stream(txn,
               "SELECT ZE_INDEX, ZE_TABLE_NAME FROM ZE_INDEX WHERE ZE_DATABASE = :1 AND ZE_TABLE_LSCHEMA_NAME = :2",
               binds, results, [&] {
                   if (tables.count(std::string(table.View())) != 0)
                       add(id.Int());
               });
    }
    ZEVA_Int key(static_cast<int32_t>(schema));
    ZEDB_Values binds{&key};
    ZEDB_Values ids{&id};
    Stream(txn,
           "SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_TYPE = " + Number(ZE_K_OBJ_CONSTRAINT) +
               " AND ZE_NUM_ATTR_02 IN (" + Number(ZECT_PRIMARY) + "," + Number(ZECT_UNIQUE) +
               ") AND ZE_NUM_ATTR_06 = 0 AND ZE_NUM_ATTR_05 <> 0 AND ZE_PARENT IN (" + TablesOf() + ")",
           binds, ids, [&] { add(id.Int()); });
    Stream(txn, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = " + Number(ZE_K_OBJ_INDEX), binds, ids,
           [&] { add(id.Int()); });
    std::vector<long> candidates;
    for (const DoomedTable& t : doomed.tables)
        if (t.segment != 0)
            candidates.push_back(t.segment);
    ZEDB_Values pairs{&id, &segment};
    StreamIn(txn, "SELECT ZE_INDEX, ZE_NUM_06 FROM ZE_INDEX WHERE ZE_INDEX IN ", doomed.indexes, pairs, [&] {
        if (segment.Int() != 0)
            candidates.push_back(segment.Int());
    });
    // A segment whose object is gone was left alone (its rules too).
    std::unordered_set<long> found;
    StreamIn(txn, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_ID IN ", candidates, ids, [&] {
        if (found.insert(id.Int()).second)
            doomed.segments.push_back(id.Int());
    });
}

void AnnounceTables(const Doomed& doomed)
{
    for (const DoomedTable& t : doomed.tables) {
        ZEST_String qualified;
        zesm_build_sql_name(qualified, t.lschemaName, t.name, 0);
        zeut_wip_message(t.tableType == ZETB_TABLE ? ZESC_MSG_TABLE_DELETE : ZESC_MSG_VIEW_DELETE, qualified);
    }
}

// The schema's tables and indexes with everything they take; the rows of
// user rules deleted.
long DeleteTablesAndIndexes(long schema, long verbose)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Doomed doomed;
    ReadTables(txn, schema, doomed);
    ReadStatements(txn, schema, doomed);
    ReadIndexesAndSegments(txn, schema, doomed);
    if (verbose != 0)
        AnnounceTables(doomed);
    for (long id : doomed.statements) {
        ZESM_Sql sql;
        sql.Id(id);
        sql.Delete();
    }
    zeut_refresh();
    const std::string constraints = UnderTables(ZE_K_OBJ_CONSTRAINT);
    const std::string columns = UnderTables(ZE_K_OBJ_COLUMN);
    ExecuteFor(txn, "DELETE FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT IN (" + constraints + ")", schema);
    ExecuteFor(txn, "DELETE FROM ZE_CONSTRAINT WHERE ZE_CONSTRAINT IN (" + constraints + ")", schema);
    ExecuteFor(txn, "DELETE FROM ZE_COLUMN WHERE ZE_COLUMN IN (" + columns + ")", schema);
    ExecuteFor(txn, "DELETE FROM ZE_TABLE WHERE ZE_TABLE IN (" + TablesOf() + ")", schema);
    for (const char* table : {"ZE_INDEX", "ZE_SQL_INDEX", "ZE_INDEX_COLUMN"})
        ExecuteIn(txn, std::string("DELETE FROM ") + table + " WHERE ZE_INDEX IN ", doomed.indexes);
    ExecuteIn(txn, "DELETE FROM ZE_JOURNAL WHERE ZE_ID IN ", doomed.indexes);
    long rules = 0;
    for (const std::string& owners : {constraints, columns, TablesOf()})
        rules += ExecuteFor(txn, "DELETE FROM ZE_USER_RULE WHERE ZE_OWNER_ID IN (" + owners + ")", schema);
    rules += ExecuteIn(txn, "DELETE FROM ZE_USER_RULE WHERE ZE_OWNER_ID IN ", doomed.indexes);
    rules += ExecuteIn(txn, "DELETE FROM ZE_USER_RULE WHERE ZE_OWNER_ID IN ", doomed.segments);
    ExecuteIn(txn, "DELETE FROM ZE_OBJECT WHERE ZE_ID IN ", doomed.indexes);
    ExecuteIn(txn, "DELETE FROM ZE_OBJECT WHERE ZE_ID IN ", doomed.segments);
    ExecuteFor(txn,
               "DELETE FROM ZE_OBJECT WHERE ZE_TYPE IN (" + Number(ZE_K_OBJ_COLUMN) + "," +
                   Number(ZE_K_OBJ_CONSTRAINT) + ") AND ZE_PARENT IN (" + TablesOf() + ")",
               schema);
    ExecuteFor(txn, "DELETE FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = " + Number(ZE_K_OBJ_TABLE), schema);
    txn.Commit();
    return rules;
}

// The status of an object's row.
long StatusOf(long id)
{
    ZEOB_Base row;
    row.Id(id);
    row.SelectStatus();
    return row.Status();
}

}  // namespace

void zels_delete_tables(long schema, long verbose)
{
    const long rules = DeleteTablesAndIndexes(schema, verbose);
    // The user-rule cache keeps no entry of an owner that is gone.
    if (rules > 0 && (ZEUR_User_rule::Cache_loaded() || ZEUR_User_rule::Cache_count() > 0))
        ZEUR_User_rule::Clear_cache();
}

void ZELS_Lschema::Delete(long verbose)
{
    ZEDB_Connection& repository = ZEDB_ConnectionMgr::Repository();
    const bool outermost = repository.ReadOnlyCount() == 0 && repository.ReadWriteCount() == 0;
    long session = 0, schemaWas = 0, sessionWas = 0;
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        SelectName();
        if (!IsValid(Database()))
            SelectParent();
        zeob_hier_t hierarchy;
        zeob_load_hierarchy(Database(), &hierarchy);
        session = hierarchy.ids[0];
        schemaWas = StatusOf(Id());
        sessionWas = StatusOf(session);
        Set_status(ZEOB_K_STATUS_INCOMPLETE);
        SetSessionIncomplete(1);
        txn.Commit();
    }
    try {
        // The objects' interval commits wait for this transaction's end.
        ZEOB_CommitHold hold;
        ZEDB_ReadWriteRepositoryTxn txn;
        if (verbose)
            zeut_wip_message(ZESC_MSG_SCHEMA_DELETE, zesc_sql_name(Name()));
        for (long bit : ZELS_DELETE_ORDER) {
            const ZELS_Kind* kind = zels_kind(bit);
            assert(kind != nullptr && kind->deleteAll != nullptr);
            kind->deleteAll(Id(), verbose);
        }
        ZEOB_Base::Delete(1);
        SetSessionIncomplete(0);
        txn.Commit();
    } catch (...) {
        if (outermost) {
            // The deletion is rolled back: the marks it set come off again
            // (a cancel asked for stops nothing of that).
            zeut_disable_ctrl_c();
            try {
                if ((schemaWas & ZEOB_K_STATUS_INCOMPLETE) == 0)
                    Clear_status(Id(), ZEOB_K_STATUS_INCOMPLETE);
                if ((sessionWas & ZEOB_K_STATUS_INCOMPLETE) == 0)
                    Clear_status(session, ZEOB_K_STATUS_INCOMPLETE);
            } catch (...) {
                // The first failure is the one to report.
            }
            zeut_enable_ctrl_c();
        }
        throw;
    }
}
