// Proposed indexes for the index-script and implementation-file benchmarks.
#pragma once

#include <cstdio>

#include "zedb_txn.h"
#include "zeid_index.h"
#include "zest_string.h"

// count indexes IX00000.. on OE.ORDERS under the schema, each of 1 to 4 key
// columns in turn, stored with status (the create mark and what else the
// benchmark's writer reads).
inline void BenchInsertIndexes(long database, long schema, int count, long status)
{
    static const char* const columns[] = {"ORDER_ID", "CUSTOMER_ID", "ORDER_DATE", "STATUS"};
    ZEDB_ReadWriteRepositoryTxn txn;
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "IX%05d", i);
        ZEID_CvnIndex index;
        index.Lschema(schema);
        index.Database(database);
        index.Name(ZEST_String(name));
        index.Lschema_name(ZEST_String("OE"));
        index.Table_lschema_name(ZEST_String("OE"));
        index.Table_name(ZEST_String("ORDERS"));
        index.Duplicates(1);
        for (int c = 0; c <= i % 4; ++c) {
            auto* column = new ZEID_Index_column;
            column->Column_name(ZEST_String(columns[c]));
            index.Columns().Append(column, ZELI_REFERENCE);
        }
        index.Insert();
    }
    txn.ExecuteSql(
        ZEST_String(("UPDATE ZE_OBJECT SET ZE_STATUS = " + std::to_string(status) + " WHERE ZE_TYPE = 408").c_str()),
        nullptr);
    txn.Commit();
}
