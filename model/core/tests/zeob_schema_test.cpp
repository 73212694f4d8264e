// The repository schema script: a repository made from it with cvnadm has
// every table and column that the object classes name (object model core,
// tuning session, schema, storage, SQL model and workload), the indexes of
// the hot loops, and every sequence.
#include <string>
#include <vector>

#include "zeob_test_env.h"

namespace {

// Serves two lists: in Tables() the name is a table, in Indexes() it is an index. The order of the
// columns counts only for an index, since the table columns are probed one by one. The pointers
// refer to string literals, so nothing here owns or frees them.
struct Table {
    const char* name;
    std::vector<const char*> columns;
};

// Builds names with a two-digit suffix that starts at 01: Numbered("ZE_STR_ATTR_", 7) gives
// ZE_STR_ATTR_01 to ZE_STR_ATTR_07. A count of 0 gives an empty list, and from 100 on the suffix
// would grow to three digits.
std::vector<std::string> Numbered(const char* prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        // The longest name asked for here has 14 characters, as in ZE_NUM_ATTR_15. A prefix too
        // long for the buffer would be cut by snprintf, not written past the end, and the probe
        // would then ask for the wrong column.
        char name[64];
        std::snprintf(name, sizeof name, "%s%02d", prefix, i);
        names.emplace_back(name);
    }
    return names;
}

// The tables and columns as the object classes use them.
const std::vector<Table>& Tables()
{
    // Built on the first call and shared by reference afterwards. A column left out of this list
    // is not checked, and extra columns in the repository go unnoticed. An entry with ZE_NUM_01
    // and ZE_NUM_10 probes just those two, not the numbers between them. The numbered attributes
    // of ZE_OBJECT are absent because the test generates their names with Numbered().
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
        // Tables, indexes, clusters and the logical schema.
        {"ZE_TABLE",
         {"ZE_DATABASE", "ZE_LSCHEMA", "ZE_TABLE", "ZE_ANALYSIS_STATUS", "ZE_NUM_01", "ZE_NUM_10", "ZE_CARD"}},
        {"ZE_COLUMN", {"ZE_COLUMN", "ZE_UPD_MAX", "ZE_UPD_AVG", "ZE_UPD_SUM", "ZE_CARD"}},
        {"ZE_INDEX", {"ZE_DATABASE",   "ZE_LSCHEMA",
                      "ZE_INDEX",      "ZE_NAME",
                      "ZE_TABLE",      "ZE_TABLE_LSCHEMA_NAME",
                      "ZE_TABLE_NAME", "ZE_ANALYSIS_STATUS",
                      "ZE_FLAGS",      "ZE_PLACED",
                      "ZE_TYPE",       "ZE_RECORD_SIZE",
                      "ZE_NODE_SIZE",  "ZE_KEYS_PER_NODE",
                      "ZE_DUP_NODES",  "ZE_DUP_NODES_PAGE",
                      "ZE_NODES_PAGE", "ZE_OVERHEAD",
                      "ZE_TOTAL_SIZE", "ZE_CARDINALITY",
                      "ZE_IMP",        "ZE_MAX_IMP",
                      "ZE_ABS_IMP",    "ZE_REQUEST_CNT",
                      "ZE_DIRECT_CNT", "ZE_RANGE_CNT",
                      "ZE_DUPLICATES", "ZE_CLUSTER_GROUP",
                      "ZE_NUM_01",     "ZE_NUM_15",
                      "ZE_STR_01",     "ZE_STR_03"}},
        {"ZE_INDEX_COLUMN",
         {"ZE_LSCHEMA", "ZE_INDEX", "ZE_COLUMN", "ZE_POSITION", "ZE_DIRECT_CNT", "ZE_RANGE_CNT", "ZE_COLUMN_NAME",
          "ZE_SIZE", "ZE_DESCENDING", "ZE_DATATYPE", "ZE_NUM_01", "ZE_NUM_05", "ZE_FLAGS"}},
        {"ZE_SQL_INDEX", {"ZE_INDEX", "ZE_SQL_ID", "ZE_EXPRESSION", "ZE_CONTEXT", "ZE_IMP"}},
        {"ZE_CONSTRAINT",
         {"ZE_DATABASE", "ZE_LSCHEMA", "ZE_CONSTRAINT", "ZE_NAME", "ZE_TYPE", "ZE_TABLE", "ZE_TABLE_NAME",
          "ZE_REF_TABLE", "ZE_REF_TABLE_NAME", "ZE_REF_LSCHEMA_NAME", "ZE_NUM_01", "ZE_NUM_11", "ZE_STR_01"}},
        {"ZE_CONSTRAINT_COLUMN",
         {"ZE_CONSTRAINT", "ZE_COLUMN", "ZE_COLUMN_NAME", "ZE_REF_COLUMN", "ZE_REF_COLUMN_NAME", "ZE_POSITION"}},
        {"ZE_CLUSTER", {"ZE_DATABASE", "ZE_LSCHEMA", "ZE_CLUSTER", "ZE_NUM_01", "ZE_NUM_05"}},
        {"ZE_CLUSTER_COLUMN",
         {"ZE_LSCHEMA", "ZE_PARENT", "ZE_POSITION", "ZE_COLUMN_NAME", "ZE_DATATYPE", "ZE_SIZE", "ZE_PRECISION",
          "ZE_SCALE", "ZE_NUM_01", "ZE_NUM_02"}},
        // Storage.
        {"ZE_TABLESPACE",
         {"ZE_TABLESPACE", "ZE_DATABASE", "ZE_NAME", "ZE_DEDICATED_TYPE", "ZE_RECOM_STORAGE_INITIAL",
          "ZE_RECOM_STORAGE_NEXT", "ZE_RECOM_STORAGE_PCTINCREASE", "ZE_RECOM_STORAGE_MINEXTENTS",
          "ZE_RECOM_STORAGE_MAXEXTENTS"}},
        // The SQL model and the workload.
        {"ZE_SQL",
         {"ZE_SQL_ID", "ZE_LENGTH", "ZE_REF_CNT", "ZE_PARSED", "ZE_CACHE_ADDR", "ZE_SQL_HASH_ID", "ZE_STATEMENT",
          "ZE_ID", "ZE_ORIGINAL_HASH_ID"}},
        {"ZE_SQL_SEG", {"ZE_SQL_ID", "ZE_SEGMENT_ID", "ZE_LENGTH", "ZE_SEGMENT"}},
        {"ZE_SQL_LAYOUT", {"ZE_SQL_ID", "ZE_SEGMENT_ID", "ZE_LENGTH", "ZE_LAYOUT"}},
        {"ZE_SS", {"ZE_ID", "ZE_TUNE", "ZE_SQL_ID", "ZE_IMP", "ZE_PARENT", "ZE_TYPE"}},
        {"ZE_REQUEST", {"ZE_REQUEST", "ZE_TUNE", "ZE_IMP", "ZE_FREQ", "ZE_ABS_IMP", "ZE_ABS_FREQ", "ZE_SQL_ID"}},
        {"ZE_WORKLOAD_STATS",
         {"ZE_ID",
          "ZE_SESSION_INDEX",
          "ZE_SESSION_SERIAL",
          "ZE_START_TIME",
          "ZE_END_TIME",
          "ZE_NANO_START_TIME",
          "ZE_NANO_END_TIME",
          "ZE_UGA_MEMORY",
          "ZE_PGA_MEMORY",
          "ZE_DB_BLOCK_CHANGE",
          "ZE_DB_BLOCK_GETS",
          "ZE_CONSISTENT_GETS",
          "ZE_PHYSICAL_READS",
          "ZE_REDO_ENTRIES",
          "ZE_REDO_SIZE",
          "ZE_T_SCAN_ROWS_GOT",
          "ZE_SORT_MEMORY",
          "ZE_SORT_DISK",
          "ZE_SORT_ROWS",
          "ZE_ELAPSED"}},
        {"ZE_SQL_EXPRESSION", {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_VERB", "ZE_CONTEXT_COUNT"}},
        {"ZE_SQL_CONTEXT",
         {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_CONTEXT", "ZE_TABLE", "ZE_WHERE_COUNT", "ZE_SELECT_COUNT",
          "ZE_UPDATE_COUNT", "ZE_GROUP_BY_COUNT", "ZE_ORDER_BY_COUNT"}},
        {"ZE_SQL_SELECT_COLUMN", {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_CONTEXT", "ZE_TABLE", "ZE_COLUMN", "ZE_AGG_FLAG"}},
        {"ZE_SQL_UPDATE_COLUMN",
         {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_CONTEXT", "ZE_TABLE", "ZE_COLUMN", "ZE_POSITION", "ZE_FLAGS"}},
        {"ZE_SQL_WHERE_COLUMN",
         {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_CONTEXT", "ZE_TABLE", "ZE_COLUMN", "ZE_CARDINALITY", "ZE_POSITION",
          "ZE_OPERATOR", "ZE_RETR_MODE", "ZE_CARTESIAN", "ZE_DUPLICATE_COUNT", "ZE_RHS_CONTEXT", "ZE_RHS_TABLE",
          "ZE_RHS_COLUMN", "ZE_FLAGS", "ZE_RHS_FLAGS"}},
        {"ZE_SQL_GROUP_BY_COLUMN",
         {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_CONTEXT", "ZE_TABLE", "ZE_COLUMN", "ZE_POSITION"}},
        {"ZE_SQL_ORDER_BY_COLUMN",
         {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_CONTEXT", "ZE_TABLE", "ZE_COLUMN", "ZE_POSITION", "ZE_DESCENDING",
          "ZE_AGGREGATE"}},
        {"ZE_SQL_HINT",
         {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_TYPE", "ZE_PARAM1", "ZE_PARAM2", "ZE_SCHEMA1", "ZE_NAME1", "ZE_SCHEMA10",
          "ZE_NAME10", "ZE_NAME_COUNT", "ZE_POSITION"}},
    };
    return tables;
}

// The indexes the hot loops need, with their key columns in order.
const std::vector<Table>& Indexes()
{
    // Unlike the table list, each entry must be complete: the test compares the whole key, so a
    // column added, dropped or moved in the schema script has to be changed here too.
    // ZE_OBJECT_PARENT and ZE_OBJECT_PARENT_ID, for example, differ only in their third column.
    // Whether an index is unique is not compared.
    static const std::vector<Table> indexes = {
        {"ZE_OBJECT_PARENT", {"ZE_PARENT", "ZE_TYPE", "ZE_NAME"}},
        {"ZE_OBJECT_PARENT_NAME", {"ZE_PARENT", "ZE_NAME"}},
        {"ZE_OBJECT_PARENT_ID", {"ZE_PARENT", "ZE_TYPE", "ZE_ID"}},
        {"ZE_OBJECT_ATTR", {"ZE_NUM_ATTR_01", "ZE_TYPE", "ZE_NUM_ATTR_02"}},
        {"ZE_INDEX_TABLE_NAME", {"ZE_DATABASE", "ZE_TABLE_LSCHEMA_NAME", "ZE_TABLE_NAME"}},
        {"ZE_SQL_HASH", {"ZE_SQL_HASH_ID", "ZE_ID"}},
        {"ZE_SS_TUNE", {"ZE_TUNE"}},
        {"ZE_REQUEST_TUNE", {"ZE_TUNE"}},
        {"ZE_SQL_CONTEXT_SQL", {"ZE_SQL_ID", "ZE_EXPRESSION", "ZE_CONTEXT"}},
        {"ZE_SQL_WHERE_COLUMN_SQL", {"ZE_SQL_ID"}},
        {"ZE_SQL_HINT_SQL", {"ZE_SQL_ID"}},
    };
    return indexes;
}

// Adds nothing to the base fixture but a suite name of its own. Its SetUp has already made and
// connected the repository "repo" before a test body starts.
class SchemaTest : public RepositoryTest { };

// Works on a second database, made by running the cvnadm program instead of the library call that
// MakeRepository uses. It probes the columns first, then reads the index keys from the dictionary,
// and draws from the sequences last, because that step needs a row in the control table.
TEST_F(SchemaTest, CvnadmMakesEveryTableAndColumn)
{
    // SetUp left the repository connection on "repo". It is released here so that Connect can
    // attach it to the new database, which the repository transactions below then use.
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string db = m_dir + "/made.db";
    // An assertion that ends the test, since nothing below can work without the database. A result
    // of 0 means that the shell ran and cvnadm ended with exit code 0. Only standard output is
    // discarded, so error output still reaches the test log.
    ASSERT_EQ(
        std::system((std::string(CVNADM_PATH) + " create " + db + " " + ZEOBJ_SCHEMA_SOURCE + " >/dev/null").c_str()),
        0);
    // The log-on below needs this user. It is added through the library because AddFastUser
    // switches cheap password hashing on for the call and off again afterwards.
    AddFastUser(db, "SCOTT", "tiger");
    std::string error;
    // Enters the name "made" in the services file that SetUp put into CVN_SERVICES, which lets the
    // connect string "scott/tiger@made" find the database.
    ASSERT_EQ(CVN_RegisterService(m_services, "made", db, &error), CVN_OK) << error;
    Connect("scott/tiger@made");

    // Failures are collected, not reported one by one, so a table that is absent altogether does
    // not flood the log with a failure for each of its columns.
    std::vector<std::string> missing;
    // Probes one column per statement, so a bad name is pinned to its own table and column and
    // does not hide the others.
    auto check = [&](const std::string& table, const std::string& column) {
        ZEDB_ReadOnlyRepositoryTxn txn;
        // The condition is false for every row, so no value comes back and no result variable is
        // needed, yet the statement still has to resolve both names. It therefore works on empty
        // tables as well.
        const std::string sql = "SELECT " + column + " FROM " + table + " WHERE 1 = 0";
        // Finding no row is not a failure here: the return value of Select is ignored and only a
        // thrown error gives a status other than 0.
        if (Catch([&] { txn.Select(ZEST_String(sql.c_str()), nullptr, nullptr); }).status != 0)
            missing.push_back(table + "." + column);
        txn.Commit();
        // A failed probe can leave its message pending, so the list is emptied before the next
        // one.
        ClearMessages();
    };
    for (const Table& t : Tables())
        for (const char* c : t.columns)
            check(t.name, c);
    // Together with the seven text attributes below, this adds 22 columns to those listed for
    // ZE_OBJECT.
    for (const std::string& c : Numbered("ZE_NUM_ATTR_", 15))
        check("ZE_OBJECT", c);
    for (const std::string& c : Numbered("ZE_STR_ATTR_", 7))
        check("ZE_OBJECT", c);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list and size() - 1 cannot wrap around. With three names missing it shows the first
    // "and 2 more". The test goes on to the indexes either way.
    EXPECT_TRUE(missing.empty()) << missing.front() << " and " << missing.size() - 1 << " more";

    // The indexes, their key columns in order.
    for (const Table& index : Indexes()) {
        // Collects the key as one string with a space after each name, for instance "ZE_PARENT
        // ZE_TYPE ZE_NAME " for ZE_OBJECT_PARENT.
        std::string columns;
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEST_String column;
        // Binds the variable once for the whole stream; each fetch below puts the next column name
        // into it.
        ZEDB_Values results{&column};
        // The sort by position is what makes the comparison one of key order. An index that does
        // not exist yields no rows, so its string stays empty and the comparison below fails under
        // its name.
        txn.OpenStream(ZEST_String(("SELECT COLUMN_NAME FROM USER_IND_COLUMNS WHERE INDEX_NAME = '" +
                                    std::string(index.name) + "' ORDER BY COLUMN_POSITION")
                                       .c_str()),
                       nullptr, results);
        // Takes a row for as long as Select returns 7083 and stops at any other value.
        while (txn.Select() == 7083)
            columns += std::string(column.View()) + " ";
        txn.CloseStream();
        txn.Commit();
        std::string wanted;
        // Uses the same trailing space as the string read from the dictionary, as the two are
        // compared character by character.
        for (const char* c : index.columns)
            wanted += std::string(c) + " ";
        EXPECT_EQ(columns, wanted) << index.name;
    }

    // Both sequences draw, one value per control row.
    ZEDB_ReadWriteRepositoryTxn txn;
    // The draws below select from this table, so without a row they would return nothing, and with
    // two rows each statement would draw twice. The values are given without column names and so
    // depend on the script declaring exactly these five columns in this order.
    txn.ExecuteSql(ZEST_String("INSERT INTO ZE_REP_CONTROL VALUES ('1.2.0', 409, 1, '-999', -999)"), nullptr);
    for (const char* seq : {"ZE_REP_CONTROL_SEQUENCE", "ZE_JOURNAL_SEQ", "ZE_SQL_ID_SEQUENCE", "ZE_SS_SEQUENCE"}) {
        // Each sequence is drawn twice in a row and must step by exactly one: if the first draw
        // gives 1, the second has to give 2. Nothing else draws from this private database in
        // between, so a gap would point to the sequence's definition.
        ZEVA_Int a, b;
        const std::string sql = std::string("SELECT ") + seq + ".NEXTVAL FROM ZE_REP_CONTROL";
        EXPECT_EQ(txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&a}), 7083) << seq;
        EXPECT_EQ(txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&b}), 7083) << seq;
        EXPECT_EQ(b.Int(), a.Int() + 1) << seq;
    }
    // The inserted row and the eight draws share one transaction, which is ended here before the
    // fixture's TearDown disconnects.
    txn.Commit();
}

}  // namespace
