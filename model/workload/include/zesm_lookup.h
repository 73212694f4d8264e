// The repository lookups of the statement analysis and their cache: the
// databases of a tuning session (by id), each database's schemas (by name),
// tables and views by schema and name (a synonym followed), the table's
// kind and view statement, columns by table and name, stored functions by
// schema and name, and the figures the analysis rows read (a column's and
// a table's cardinality, an object's type and parent). Misses are kept as
// well as hits. The cache lives while a ZESM_LookupScope is open, and every
// ZESM_Sql::Validate and Analyze opens one of its own, so a statement
// validated alone looks each name up once.
//
// A scope holder writes no schema object (tables, columns, views, synonyms,
// functions, schemas, databases) and no cardinality while its scope is
// open: the cache would keep answering with what it read before. The KWF
// reader, an application's validation and the trace and shared-SQL-area
// imports each open one scope for their whole run.
#pragma once

#include <cstddef>

// Opens the lookup cache, or joins the one an enclosing scope opened; the
// outermost scope drops it when it ends. One thread (the repository
// connection's) uses it.
class ZESM_LookupScope {
public:
    ZESM_LookupScope();
    ~ZESM_LookupScope();
    ZESM_LookupScope(const ZESM_LookupScope&) = delete;
    ZESM_LookupScope& operator=(const ZESM_LookupScope&) = delete;
};

// Lookups answered from the cache and lookups that went to the repository,
// counted since the process started or the last reset.
struct zesm_lookup_counts_t {
    std::size_t hits = 0;
    std::size_t misses = 0;
};
zesm_lookup_counts_t zesm_lookup_counts();
void zesm_reset_lookup_counts();

class ZESM_Sql;
class ZEST_String;
// text as the schema of the session's databases that ran it reads it: each
// unqualified table name the schema owns qualified with the schema; one it
// reaches through a synonym kept as written, unless the other schemas
// reach other objects by it, then qualified with the owner and name of the
// object it leads to; every other name as written; the text laid out anew
// (sql parses and formats it) when a name changed. An empty schema, a
// schema the session does not hold, or a text that does not parse gives
// text itself. Nothing of the attempt stays pending.
ZEST_String zesm_text_in_schema(const ZEST_String& text, long session, const ZEST_String& schema, ZESM_Sql& sql);
