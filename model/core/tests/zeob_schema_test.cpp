// The repository schema script: a repository made from it with cvnadm has
// every table and column that the object model core and the tuning-session
// records name, and both sequences.
#include <string>
#include <vector>

#include "zeob_test_env.h"

namespace {

struct Table {
    const char* name;
    std::vector<const char*> columns;
};

std::vector<std::string> Numbered(const char* prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%02d", prefix, i);
        names.emplace_back(name);
    }
    return names;
}

// The tables and columns as the object classes use them.
const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables = {
        {"ZE_OBJECT",
         {"ZE_ID", "ZE_PARENT", "ZE_TYPE", "ZE_NAME", "ZE_CRE_DATE", "ZE_MOD_DATE", "ZE_POSITION", "ZE_STATUS",
          "ZE_HIDDEN", "ZE_NEW_OBJECT", "ZE_DATE_ATTR_01"}},
        {"ZE_REP_CONTROL",
         {"ZE_PROD_VERSION", "ZE_REPOS_VERSION", "ZE_RULES_LOADED", "ZE_OLD_PROD_VERSION", "ZE_OLD_REPOS_VERSION"}},
        {"ZE_USER_RULE",
         {"ZE_OWNER_ID", "ZE_RULE_TYPE", "ZE_RULE_NAME", "ZE_INT", "ZE_FLOAT", "ZE_STRING", "ZE_DATATYPE", "ZE_RULE_ID",
          "ZE_HIDDEN", "ZE_ADVANCED", "ZE_READONLY", "ZE_EDIT_FLAGS", "ZE_VALUE_MIN", "ZE_VALUE_MAX"}},
        {"ZE_USER_RULE_DESC", {"ZE_RULE_ID", "ZE_DESC", "ZE_HELP"}},
        {"ZE_VALIDATE",
         {"ZE_ID", "ZE_PARENT_CONTAINER", "ZE_LEVEL", "ZE_RECOMMENDATION", "ZE_DETAILS_START", "ZE_DETAILS_END",
          "ZE_OBJECT_ID", "ZE_OBJECT_TYPE", "ZE_ATTRIBUTE_NAME", "ZE_STATUS"}},
        {"ZE_KB_AUDIT", {"ZE_ID", "ZE_STYLE", "ZE_SEGMENT_ID", "ZE_ENTRY_TIME", "ZE_TEXT", "ZE_MARGIN"}},
        {"ZE_ANALYSIS", {"ZE_TUNE"}},
        {"ZE_JOURNAL",
         {"ZE_JOURNAL", "ZE_ID", "ZE_REASON", "ZE_SEGMENTS", "ZE_SEGMENT_NUM", "ZE_DATA", "ZE_ENTRY_TIME", "ZE_TUNE"}},
        {"ZE_TUNING_SESSION",
         {"ZE_TUNING_SESSION", "ZE_DATABASE_COLLDATE", "ZE_INSTANCE_COLLDATE", "ZE_SCHEMA_COLLDATE",
          "ZE_ENVIRONMENT_COLLDATE", "ZE_WORKLOAD_COLLDATE", "ZE_DATABASE_COLLSTATUS", "ZE_INSTANCE_COLLSTATUS",
          "ZE_SCHEMA_COLLSTATUS", "ZE_ENVIRONMENT_COLLSTATUS", "ZE_WORKLOAD_COLLSTATUS", "ZE_LASTANALYSIS_DATE",
          "ZE_ANALYSIS_STATUS"}},
        {"ZE_INSTANCE_PARAMS",
         {"ZE_COLLECT_DATE", "ZE_INSTANCE", "ZE_VALUE", "ZE_VALUE_RECOM", "ZE_STATUS", "ZE_ISDEFAULT", "ZE_NAME",
          "ZE_TYPE"}},
        {"ZE_INSTANCE_STATS",
         {"ZE_COLLECT_DATE",
          "ZE_INSTANCE",
          "ZE_DATABASE",
          "ZE_COLLECT_INTERVAL",
          "ZE_AVG_SQL_REQUEST_SIZE",
          "ZE_MAX_TXN_LOG_BUFFER_SIZE",
          "ZE_MAX_POOL_SEGMENT_SIZE",
          "ZE_AVG_POOL_SEGMENT_SIZE",
          "ZE_SD_POOL_SEGMENT_SIZE",
          "ZE_PQ_MESSAGE_MEMORY",
          "ZE_CONCURRENT_REQUESTS",
          "ZE_CONCURRENT_USERS",
          "ZE_MAX_CONCURRENT_USERS",
          "ZE_MAX_OPEN_CURSORS",
          "ZE_PHYSICAL_READS",
          "ZE_DB_BLOCK_GETS",
          "ZE_CONSISTENT_GETS",
          "ZE_MEMORY_SORTS",
          "ZE_DISK_SORTS",
          "ZE_PQO_SERVERS_BUSY",
          "ZE_WRITE_REQUESTS",
          "ZE_DIRTY_QUEUE_LENGTH",
          "ZE_FREE_BUFFER_WAITS",
          "ZE_TABLE_SCAN_ROWS",
          "ZE_TABLE_SCAN_BLOCKS",
          "ZE_TABLE_FETCH_ROWID",
          "ZE_LONG_TABLE_SCANS",
          "ZE_SHORT_TABLE_SCANS",
          "ZE_RESERVED_LIST_USED_COUNT",
          "ZE_RESERVED_LIST_LAST_MISS",
          "ZE_RESERVED_LIST_MAX_FREE",
          "ZE_SHARED_POOL_REQUESTS",
          "ZE_SHARED_POOL_ALLOC_FAIL_SIZE",
          "ZE_SHARED_POOL_RELOADS",
          "ZE_BUFFER_CACHE_HIT_RATIO",
          "ZE_CURSOR_CACHE_HIT_RATIO",
          "ZE_REDO_LOG_ALLOC_HIT_RATIO",
          "ZE_IN_MEMORY_SORT_RATIO",
          "ZE_SHARED_POOL_ALLOC_HIT_RATIO",
          "ZE_RESERVED_LIST_HIT_RATIO",
          "ZE_TABLE_SCAN_ROWS_RATIO",
          "ZE_BLOCKS_PER_SCAN_RATIO",
          "ZE_AVG_DIRTY_BUFFER_QUEUE_LEN",
          "ZE_FREE_BUFFER_WAITS_RATIO",
          "ZE_TOTAL_SGA_SIZE"}},
        {"ZE_INSTANCE_STATS_BEGIN",
         {"ZE_COLLECT_DATE", "ZE_INSTANCE", "ZE_INSTANCE_START_TIME", "ZE_AVG_SQL_REQUEST_SIZE",
          "ZE_MAX_TXN_LOG_BUFFER_SIZE", "ZE_PHYSICAL_READS", "ZE_SHARED_POOL_RELOADS", "ZE_TOTAL_SGA_SIZE"}},
        {"ZE_INSTANCE_SORT_STATS",
         {"ZE_COLLECT_DATE",  "ZE_INSTANCE",       "ZE_DATABASE",      "ZE_TABLESPACE_NAME", "ZE_EXTENT_SIZE",
          "ZE_CURRENT_USERS", "ZE_TOTAL_EXTENTS",  "ZE_TOTAL_BLOCKS",  "ZE_USED_EXTENTS",    "ZE_USED_BLOCKS",
          "ZE_FREE_EXTENTS",  "ZE_FREE_BLOCKS",    "ZE_ADDED_EXTENTS", "ZE_FREED_EXTENTS",   "ZE_EXTENT_HITS",
          "ZE_FREE_REQUESTS", "ZE_MAX_SIZE",       "ZE_MAX_BLOCKS",    "ZE_MAX_USED_SIZE",   "ZE_MAX_USED_BLOCKS",
          "ZE_MAX_SORT_SIZE", "ZE_MAX_SORT_BLOCKS"}},
    };
    return tables;
}

class SchemaTest : public RepositoryTest { };

TEST_F(SchemaTest, CvnadmMakesEveryTableAndColumn)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string db = m_dir + "/made.db";
    ASSERT_EQ(
        std::system((std::string(CVNADM_PATH) + " create " + db + " " + ZEOBJ_SCHEMA_SOURCE + " >/dev/null").c_str()),
        0);
    AddFastUser(db, "SCOTT", "tiger");
    std::string error;
    ASSERT_EQ(CVN_RegisterService(m_services, "made", db, &error), CVN_OK) << error;
    Connect("scott/tiger@made");

    std::vector<std::string> missing;
    auto check = [&](const std::string& table, const std::string& column) {
        ZEDB_ReadOnlyRepositoryTxn txn;
        const std::string sql = "SELECT " + column + " FROM " + table + " WHERE 1 = 0";
        if (Catch([&] { txn.Select(ZEST_String(sql.c_str()), nullptr, nullptr); }).status != 0)
            missing.push_back(table + "." + column);
        txn.Commit();
        ClearMessages();
    };
    for (const Table& t : Tables())
        for (const char* c : t.columns)
            check(t.name, c);
    for (const std::string& c : Numbered("ZE_NUM_ATTR_", 15))
        check("ZE_OBJECT", c);
    for (const std::string& c : Numbered("ZE_STR_ATTR_", 7))
        check("ZE_OBJECT", c);
    EXPECT_TRUE(missing.empty()) << missing.front() << " and " << missing.size() - 1 << " more";

    // Both sequences draw, one value per control row.
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(ZEST_String("INSERT INTO ZE_REP_CONTROL VALUES ('1.2.0', 409, 1, '-999', -999)"), nullptr);
    for (const char* seq : {"ZE_REP_CONTROL_SEQUENCE", "ZE_JOURNAL_SEQ"}) {
        ZEVA_Int a, b;
        const std::string sql = std::string("SELECT ") + seq + ".NEXTVAL FROM ZE_REP_CONTROL";
        EXPECT_EQ(txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&a}), 7083) << seq;
        EXPECT_EQ(txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&b}), 7083) << seq;
        EXPECT_EQ(b.Int(), a.Int() + 1) << seq;
    }
    txn.Commit();
}

}  // namespace
