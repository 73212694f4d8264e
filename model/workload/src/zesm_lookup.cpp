// The lookup cache of the statement analysis (zesm_lookup.h,
// zesm_lookup_cache.h): one set of maps while the outermost scope is open.
#include "zesm_lookup.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "zecn_column.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zefn_function.h"
#include "zeob_base.h"
#include "zeob_types.h"
#include "zesm_lookup_cache.h"
#include "zetb_table.h"
#include "zeut_settings.h"

namespace {

// Answers kept while a lookup scope is open. Each map fills on demand through Answer, and misses
// are kept too: an id of 0 or a false stays the answer until the outermost scope closes, so an
// object created meanwhile is not seen under a name already asked for.
struct Cache {
    std::unordered_map<long, std::vector<long>> databases;
    std::unordered_map<long, std::vector<zesm_lookup::Schema>> schemas;
    // Keyed by schema id and name, without the database: the first caller's database serves the
    // read, and later calls with the same schema and name get that answer whatever database they
    // pass.
    std::map<std::pair<long, std::string>, long> tables;
    std::unordered_map<long, zesm_lookup::Table_facts> facts;
    std::map<std::pair<long, std::string>, long> columns;
    std::map<std::pair<long, std::string>, bool> functions;
    std::unordered_map<long, double> cardinalities;
    std::unordered_map<long, std::pair<int32_t, int32_t>> objects;
    std::unordered_map<long, bool> views;
    std::size_t statement_size_limit = 0;  // 0: not read yet
};

// Set exactly while g_depth is above 0; Answer takes a null pointer as "keep nothing".
std::unique_ptr<Cache> g_cache;
int g_depth = 0;
zesm_lookup_counts_t g_counts;

const ZEDB_Statement kDatabases("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_ID");
const ZEDB_Statement kSchemas("SELECT ZE_ID, ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 "
                              "ORDER BY ZE_NAME");

// The answer kept under key in map, or the one answer() reads (kept while a
// scope is open); counts the hit or the miss.
template <class Map, class Key, class Read>
const typename Map::mapped_type& Answer(Map Cache::*member, const Key& key, Read read)
{
    if (g_cache) {
        Map& map = (*g_cache).*member;
        auto found = map.find(key);
        if (found != map.end()) {
            ++g_counts.hits;
            return found->second;
        }
        ++g_counts.misses;
        // The read finishes before the entry is made, so a read that throws leaves no entry and
        // the next call tries again. The returned reference survives later insertions, since both
        // map kinds keep their elements in place, but ends with the outermost scope.
        return map.emplace(key, read()).first->second;
    }
    ++g_counts.misses;
    // Without a scope the answer still needs a home to be returned by reference. Each calling
    // function has its own slot per thread, as its lambda type makes a separate instantiation, and
    // its next call overwrites it: copy the value before asking again.
    static thread_local typename Map::mapped_type once;
    once = read();
    return once;
}

// Ids (and names) of the children of parent of one type, in the order of
// the statement.
template <class Row>
std::vector<Row> Children(const ZEDB_Statement& statement, long parent, ze_type_t type, bool names)
{
    std::vector<Row> rows;
    ZEVA_Int parent_value(static_cast<int32_t>(parent));
    ZEVA_Int type_value(static_cast<int32_t>(type));
    ZEVA_Int id;
    ZEST_String name;
    ZEDB_Values binds{&parent_value, &type_value};
    ZEDB_Values results{&id};
    // The result list must match the statement's columns: kSchemas selects a name after the id,
    // kDatabases the id alone.
    if (names)
        results.Add(&name);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(statement, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        // The bound id and name are refilled by each fetch, so the row takes copies.
        if constexpr (std::is_same_v<Row, long>)
            rows.push_back(id.Int());
        else
            rows.push_back({std::string(name.View()), id.Int()});
    }
    txn.CloseStream();
    txn.Commit();
    return rows;
}

}  // namespace

ZESM_LookupScope::ZESM_LookupScope()
{
    // Scopes nest: the first raises the depth from 0 to 1 and makes the cache, a second raises it
    // to 2 and shares it.
    if (g_depth++ == 0)
        g_cache = std::make_unique<Cache>();
}

ZESM_LookupScope::~ZESM_LookupScope()
{
    // Going from 2 to 1 keeps the cache; only 1 to 0 frees it, and with it whatever the lookups
    // returned by reference.
    if (--g_depth == 0)
        g_cache.reset();
}

zesm_lookup_counts_t zesm_lookup_counts()
{
    // The counts run on across scopes until they are reset.
    return g_counts;
}

void zesm_reset_lookup_counts()
{
    g_counts = {};
}

namespace zesm_lookup {

const std::vector<long>& Databases(long session)
{
    return Answer(&Cache::databases, session,
                  [&] { return Children<long>(kDatabases, session, ZE_K_OBJ_DATABASE, false); });
}

const std::vector<Schema>& Schemas(long database)
{
    return Answer(&Cache::schemas, database,
                  [&] { return Children<Schema>(kSchemas, database, ZE_K_OBJ_LSCHEMA, true); });
}

long Schema_id(long database, const ZEST_String& name)
{
    // Scans the kept schema list with an exact, case-sensitive comparison, so name must be spelled
    // as stored; 0 means no such schema.
    for (const Schema& s : Schemas(database))
        if (s.name == name.View())
            return s.id;
    return 0;
}

long Table(long database, long schema, const ZEST_String& name)
{
    return Answer(&Cache::tables, std::pair{schema, std::string(name.View())}, [&] {
        ZETB_CvnTable table;
        table.Lschema(schema);
        table.Database(database);
        table.Name(name);
        return table.Lookup() == 1 ? table.Table() : 0L;
    });
}

const Table_facts& Facts(long database, long id)
{
    return Answer(&Cache::facts, id, [&] {
        ZETB_CvnTable table;
        table.Table(id);
        table.Database(database);
        table.Select(0, 0);
        return Table_facts{table.Table_type(), std::string(table.Name().View()), table.Cardinality()};
    });
}

long Column(long table, const ZEST_String& name)
{
    return Answer(&Cache::columns, std::pair{table, std::string(name.View())}, [&] {
        ZEOB_Base probe;
        probe.Parent(table);
        probe.Type(ZE_K_OBJ_COLUMN);
        probe.Name(name);
        return probe.SelectChildByNameType(0) == ZEDB_K_ROW ? probe.Id() : 0L;
    });
}

bool Function(long database, long schema, const ZEST_String& name)
{
    return Answer(&Cache::functions, std::pair{schema, std::string(name.View())}, [&] {
        ZEFN_CvnFunction function;
        function.Parent(schema);
        function.Database(database);
        function.Name(name);
        return function.Lookup() == 1;
    });
}

double Where_cardinality(long column)
{
    return Answer(&Cache::cardinalities, column, [&] {
        ZECN_Column c;
        c.Column(column);
        c.Select(0);
        // A cardinality of -1 marks a column without one, and its table's stands in: column -1 and
        // table 5000 give 5000. The table's own value is returned unchecked.
        if (c.Cardinality() != -1.0)
            return c.Cardinality();
        ZETB_Table table;
        table.Table(c.Table());
        table.Select(0, 0);
        return table.Cardinality();
    });
}

void Object(long id, int32_t* type, int32_t* parent)
{
    // One read serves both outputs, which are written unconditionally, so neither pointer may be
    // null.
    const auto& answer = Answer(&Cache::objects, id, [&] {
        ZEOB_Base object;
        object.Id(id);
        object.SelectById();
        return std::pair{static_cast<int32_t>(object.Type()), static_cast<int32_t>(object.Parent())};
    });
    *type = answer.first;
    *parent = answer.second;
}

bool View(long id)
{
    return Answer(&Cache::views, id, [&] {
        ZETB_Table object;
        object.Id(id);
        object.SelectById();
        return object.Type() == ZE_K_OBJ_TABLE && object.Is_view() != 0;
    });
}

std::size_t Statement_size_limit()
{
    // 0 can mark "not read yet" because the computed limit is at least 1. Outside a scope the
    // setting is read on every call, and neither path touches the hit and miss counts.
    if (g_cache && g_cache->statement_size_limit != 0)
        return g_cache->statement_size_limit;
    long limit = 0;
    zeut_getenv(ZEST_String("statement_size_limit"), &limit);
    // Values below 1 give 16 MiB: -5 becomes 16777216, while 4096 stays 4096.
    const std::size_t bytes = limit < 1 ? std::size_t{16} * 1024 * 1024 : static_cast<std::size_t>(limit);
    if (g_cache)
        g_cache->statement_size_limit = bytes;
    return bytes;
}

}  // namespace zesm_lookup
