// The lookups of the statement analysis (zesm_lookup.h), for the analysis's
// own sources: each answer comes from the open cache when it holds it, else
// from the repository (the schema and storage objects' own lookups), and is
// kept while a ZESM_LookupScope is open. Without an open scope nothing is
// kept and every call reads the repository.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zest_string.h"

namespace zesm_lookup {

// A schema of a database: its name and id.
struct Schema {
    std::string name;
    long id;
};

// What the analysis reads of a table or view: its kind (1 table, 2 view),
// its name and its cardinality.
struct Table_facts {
    long table_type = 0;
    std::string name;
    double cardinality = 0.0;
};

// The databases of a tuning session, by id.
const std::vector<long>& Databases(long session);
// The schemas of a database, by name.
const std::vector<Schema>& Schemas(long database);
// The schema of that name in the database; 0 when none.
long Schema_id(long database, const ZEST_String& name);
// The table or view that name denotes in the schema: the schema's own, else
// the one a synonym of the schema or a PUBLIC synonym of the database leads
// to; 0 when none.
long Table(long database, long schema, const ZEST_String& name);
// The table or view id as the analysis reads it (the table object loaded).
const Table_facts& Facts(long database, long id);
// The column of that name of a table; 0 when none.
long Column(long table, const ZEST_String& name);
// Whether name denotes a stored function in the schema (a synonym followed).
bool Function(long database, long schema, const ZEST_String& name);
// The cardinality a WHERE row stores for a column: the column's, or its
// table's when the column's is -1 (as many values as rows).
double Where_cardinality(long column);
// The type and parent of the ZE_OBJECT row of id.
void Object(long id, int32_t* type, int32_t* parent);
// Whether the id names a view (a table object of kind 2).
bool View(long id);
// The most bytes a request's statement may hold: the setting
// statement_size_limit, 16 MiB when it is not set or below 1. Read once
// while a scope is open (an import's settings do not change under it), at
// every call without one.
std::size_t Statement_size_limit();

}  // namespace zesm_lookup
