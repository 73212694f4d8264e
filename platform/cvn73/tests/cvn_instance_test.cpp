// The demo instance as the build made it (build-demo --older, once per
// build), on private copies: every dictionary and dynamic view that
// collection reads answers with the collection's own statements; DDL and
// ANALYZE show in the views at once; activity moves V$SYSSTAT; the views
// answer through a database link; the older variant lacks the optional
// views and columns.
#include <cstdlib>

#include "cvn_secret.h"
#include "cvn_test_env.h"

namespace {

// Common ground of the instance tests. Each test works on its own copies of the two built
// databases, so it may create, drop and analyse at will without spoiling the build's files or
// another test. The helpers use ASSERT, which returns from the helper alone and not from the test
// that called it; that is why callers of MakeRepository test HasFatalFailure() before they go on.
class DemoInstance : public ::testing::Test {
protected:
    // Copies of both variants in the test's directory, services "demo" and
    // "demo_older"; SYSTEM's password hashed again at the least cost.
    void SetUp() override
    {
        env_.CopyBuilt("demo.db", "demo");
        env_.CopyBuilt("demo-older.db", "demo_older");
        // CopyBuilt returns nothing that is looked at here, so a failure it recorded is picked up
        // through HasFailure() before a test starts on an incomplete copy.
        ASSERT_FALSE(HasFailure());
        // A short name for the test's directory, used below to reach the database files by path,
        // beside the service names.
        dir_ = env_.dir;
    }
    // A repository (service "repo", user SCOTT/tiger, ZE_OBJECT of
    // `columns`) with a link of each name to the given service, as SYSTEM.
    void MakeRepository(const char* columns, std::initializer_list<std::pair<const char*, const char*>> links)
    {
        // The steps build on each other: the database file must exist before it is registered as a
        // service, and before the user and the links are written into it.
        const std::string repo = dir_ + "/repo.db";
        std::string error;
        ASSERT_EQ(CVN_CreateDatabase(repo, std::string("CREATE TABLE ZE_OBJECT (") + columns + ");", "SCOTT", &error),
                  CVN_OK)
            << error;
        ASSERT_EQ(CVN_RegisterService(env_.services, "repo", repo, &error), CVN_OK) << error;
        // Gives SCOTT a password the tests can log on with; they use "scott/tiger@repo" after this
        // call.
        CvnTestEnv::AddFastUser(repo, "SCOTT", "tiger");
        // Several links may lead to one service. Each one logs on as SYSTEM at the far end, so an
        // unqualified name used through it is resolved as SYSTEM would see it.
        for (const auto& [link, service] : links)
            ASSERT_EQ(CVN_DefineLink(repo, link, service, "system", "manager", &error), CVN_OK) << error;
    }
    // Logs on as SYSTEM, which can read the dictionary views of both variants. As the ASSERT
    // leaves just this helper, a failed logon shows in the test as a failure here followed by
    // failures of the statements after it.
    void LogOn(CVN_Logon& logon, const char* service = "demo")
    {
        ASSERT_EQ(logon.LogOn(std::string("system/manager@") + service), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    }
    CvnTestEnv env_;
    std::string dir_;
};

// A statement with the answer both variants must give, or must refuse in the older one when it is
// marked optional. Two tests walk the same table, so a view added to the collection needs one
// entry here to be checked on both.
struct ViewQuery {
    // Sizes in these statements are often divided by 2048, the block size, so the expected numbers
    // are blocks: PRODUCT_CLUSTER, with one extent of 102400 bytes, is expected as 50.
    const char* sql;
    const char* rows;  // expected rows, or "*" for at least one row
    bool optional;  // absent on the older server (942 there)
};

// Every view the collection reads, with the collection's statements (bound
// values written in).
const ViewQuery kQueries[] = {
    // Database object.
    {"SELECT AVG (INSTANCES * DEGREE) FROM SYS.DBA_TABLES WHERE OWNER <> 'SYS'", "*", false},
    {"SELECT COUNT(*) FROM SYS.DBA_TABLES WHERE OWNER <> 'SYS'", "16", false},
    {"SELECT COUNT(*) FROM SYS.DBA_TABLES WHERE OWNER <> 'SYS' AND (DEGREE > 1 OR INSTANCES > 1)", "3", false},
    {"SELECT COUNT(*) FROM V$DATAFILE WHERE ENABLED = 'READ ONLY' OR ENABLED = 'READ WRITE'", "12", false},
    {"SELECT VALUE FROM V$OPTION WHERE PARAMETER = 'parallel query'", "TRUE", false},
    {"SELECT VALUE FROM V$OPTION WHERE PARAMETER = 'Parallel Server'", "FALSE", false},
    {"SELECT NAME FROM V$DATABASE", "DEMO", false},
    {"SELECT BANNER FROM V$VERSION WHERE BANNER LIKE 'Corvan7%'", "*", false},
    // Instance parameters and statistics.
    {"SELECT NAME, VALUE, ISDEFAULT FROM V$PARAMETER WHERE NAME = 'db_block_buffers'", "db_block_buffers|60|FALSE",
     false},
    {"SELECT TO_CHAR(SYSDATE,'MM/DD/YY HH24:MI:SS'),AVG(SHARABLE_MEM) FROM V$DB_OBJECT_CACHE", "*", false},
    {"SELECT MAX(SEGMENT_SIZE), AVG(SEGMENT_SIZE), STDDEV(SEGMENT_SIZE) FROM SYS.V$ZEPOOLSEGS", "*", true},
    {"SELECT VALUE FROM V$INSTANCE WHERE KEY = 'STARTUP TIME - JULIAN'", "2461020", true},
    {"SELECT MAX(VALUE) FROM V$SESSTAT S, V$STATNAME N WHERE S.STATISTIC# = N.STATISTIC# AND N.NAME = 'opened cursors "
     "current'",
     "*", false},
    {"SELECT SUM(PINS), SUM(RELOADS) FROM V$LIBRARYCACHE", "221803|2423", false},
    {"SELECT REQUEST_FAILURES, LAST_FAILURE_SIZE, REQUESTS, REQUEST_MISSES, LAST_MISS_SIZE, MAX_FREE_SIZE, USED_COUNT, "
     "FREE_SPACE, USED_SPACE FROM V$SHARED_POOL_RESERVED",
     "1|5120|412|3|6144|41288|5|152340|22660", true},
    {"SELECT SESSIONS_CURRENT, SESSIONS_HIGHWATER FROM V$LICENSE", "6|14", false},
    {"SELECT COUNT(*) FROM V$SHARED_SERVER", "1", false},
    {"SELECT COUNT(*) FROM V$SESSION WHERE STATUS = 'ACTIVE' AND COMMAND > 0", "2", false},
    {"SELECT SUM(BYTES) FROM V$SGASTAT", "*", false},
    {"SELECT SUM(BYTES) FROM V$SGASTAT WHERE NAME LIKE 'kxfp%' AND NAME NOT LIKE '%stats'", "27268", false},
    {"SELECT HIT_RATIO FROM V$SYSTEM_CURSOR_CACHE WHERE OPENS > 0", "0.655", false},
    {"SELECT TOTAL_WAITS FROM V$SYSTEM_EVENT WHERE EVENT = 'free buffer waits'", "4212", false},
    {"SELECT VALUE FROM V$PQ_SYSSTAT WHERE STATISTIC = 'Servers Busy'", "2", true},
    {"SELECT MAX(L.BYTES) FROM V$LOG L, V$LOGFILE L1 WHERE L.GROUP# = L1.GROUP# AND L.STATUS NOT IN ('DELETED', "
     "'INVALID', 'STALE')",
     "4194304", false},
    {"SELECT TO_CHAR(SYSDATE,'MM/DD/YY HH24:MI:SS'), TABLESPACE_NAME, EXTENT_SIZE, CURRENT_USERS, TOTAL_EXTENTS, "
     "TOTAL_BLOCKS, USED_EXTENTS, USED_BLOCKS, FREE_EXTENTS, FREE_BLOCKS, EXTENT_HITS, FREE_REQUESTS, ADDED_EXTENTS, "
     "FREED_EXTENTS, MAX_SIZE, MAX_BLOCKS, MAX_USED_SIZE, MAX_USED_BLOCKS, MAX_SORT_SIZE, MAX_SORT_BLOCKS FROM "
     "V$SORT_SEGMENT",
     "*", true},
    // Schema: indexes, clusters, columns, constraints.
    {"SELECT TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS, INI_TRANS, MAX_TRANS, PCT_FREE, DISTINCT_KEYS, "
     "TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE FROM SYS.DBA_INDEXES "
     "WHERE OWNER='OE' AND INDEX_NAME='ORDERS_DATE_IX'",
     "OE|ORDERS|TABLE|NONUNIQUE|2|255|10|20000|OE_INDEX|51200|51200|1|121|0", false},
    {"SELECT FREELISTS, FREELIST_GROUPS FROM SYS.DBA_INDEXES WHERE OWNER='OE' AND INDEX_NAME='ORDERS_DATE_IX'", "1|1",
     true},
    {"SELECT BYTES/2048, EXTENTS FROM SYS.DBA_SEGMENTS WHERE OWNER='OE' AND SEGMENT_NAME='CUSTOMERS'", "*", false},
    {"SELECT A.COLUMN_NAME, B.DATA_TYPE, B.DATA_LENGTH FROM SYS.DBA_IND_COLUMNS A, SYS.DBA_TAB_COLUMNS B WHERE "
     "A.INDEX_OWNER='OE' AND A.INDEX_NAME='CUSTOMERS_COUNTRY_CITY_IX' AND A.TABLE_OWNER='OE' AND "
     "A.TABLE_NAME='CUSTOMERS' "
     "AND B.OWNER = A.TABLE_OWNER AND B.TABLE_NAME = A.TABLE_NAME AND B.COLUMN_NAME = A.COLUMN_NAME ORDER BY "
     "A.COLUMN_POSITION",
     "COUNTRY_ID|CHAR|2;CITY|VARCHAR2|30", false},
    {"SELECT IDX.NAME FROM SYS.CDEF$ CDEF, SYS.OBJ$ IDX, SYS.OBJ$ TAB, SYS.USER$ U WHERE IDX.OBJ# = CDEF.ENABLED AND "
     "CDEF.TYPE IN (2,3) AND TAB.OBJ# = CDEF.OBJ# AND TAB.OWNER# = U.USER# AND U.NAME = 'OE' AND TAB.NAME = 'PRODUCTS' "
     "ORDER BY 1",
     "PRODUCTS_NAME_UK;PRODUCTS_PK", false},
    {"SELECT CLUSTER_NAME FROM SYS.DBA_CLUSTERS WHERE OWNER='OE' ORDER BY CLUSTER_NAME",
     "CUSTOMER_HASH;ITEM_HASH;ORDER_HASH;PRODUCT_CLUSTER;STOCK_CLUSTER", false},
    {"SELECT PCT_FREE, PCT_USED, KEY_SIZE, INI_TRANS, MAX_TRANS, CLUSTER_TYPE, FUNCTION, HASHKEYS, TABLESPACE_NAME, "
     "INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE FROM SYS.DBA_CLUSTERS WHERE OWNER='OE' AND "
     "CLUSTER_NAME='PRODUCT_CLUSTER'",
     "10|40|2048|2|255|INDEX|-999|0|USERS|102400|102400|1|121|0", false},
    {"SELECT FREELISTS, FREELIST_GROUPS FROM SYS.DBA_CLUSTERS WHERE OWNER='OE' AND CLUSTER_NAME='PRODUCT_CLUSTER'",
     "1|1", true},
    {"SELECT S.CONDLENGTH, S.CONDITION FROM SYS.OBJ$ O, SYS.USER$ U, SYS.CDEF$ S WHERE O.OBJ#=S.OBJ# AND "
     "O.OWNER#=U.USER# AND O.TYPE=3 AND U.NAME='OE' AND O.NAME='ITEM_HASH'",
     "41|MOD(ORDER_ID * 1000 + LINE_ITEM_ID, 2003)", false},
    {"SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM SYS.DBA_TAB_COLUMNS WHERE OWNER='OE' "
     "AND TABLE_NAME='PRODUCTS' AND COLUMN_ID <= 4 ORDER BY COLUMN_ID ASC",
     "PRODUCT_ID|NUMBER|22|6|0;PRODUCT_NAME|VARCHAR2|50|-999|-999;CATEGORY_ID|NUMBER|22|4|0;LIST_PRICE|NUMBER|22|8|2",
     false},
    {"SELECT TAB_COLUMN_NAME FROM SYS.DBA_CLU_COLUMNS WHERE OWNER='OE' AND CLUSTER_NAME='PRODUCT_CLUSTER' AND "
     "TABLE_NAME='PRODUCTS'",
     "CATEGORY_ID", false},
    {"SELECT CONSTRAINT_NAME,CONSTRAINT_TYPE,STATUS,R_CONSTRAINT_NAME, R_OWNER FROM SYS.DBA_CONSTRAINTS WHERE "
     "OWNER='OE' "
     "AND TABLE_NAME='ORDER_ITEMS'  AND CONSTRAINT_TYPE IN ('P','U','R') ORDER BY 1",
     "ORDER_ITEMS_ORDER_FK|R|ENABLED|ORDERS_PK|OE;ORDER_ITEMS_PK|P|ENABLED|-999|-999;"
     "ORDER_ITEMS_PRODUCT_FK|R|ENABLED|PRODUCTS_PK|OE",
     false},
    {"SELECT CONSTRAINT_TYPE,R_OWNER,R_CONSTRAINT_NAME, STATUS FROM SYS.DBA_CONSTRAINTS WHERE OWNER='OE' AND "
     "TABLE_NAME='ORDER_ITEMS' AND CONSTRAINT_NAME='ORDER_ITEMS_QUANTITY_CK'",
     "C|-999|-999|DISABLED", false},
    {"SELECT COLUMN_NAME FROM  SYS.DBA_CONS_COLUMNS WHERE OWNER='OE' AND TABLE_NAME='INVENTORIES' AND "
     "CONSTRAINT_NAME='INVENTORIES_PK'  ORDER BY POSITION ASC",
     "PRODUCT_ID;WAREHOUSE_ID", false},
    {"SELECT TABLE_NAME FROM SYS.DBA_CONSTRAINTS WHERE OWNER='OE' AND CONSTRAINT_NAME='ORDERS_PK'", "ORDERS", false},
    {"SELECT NUM_DISTINCT FROM SYS.DBA_TAB_COLUMNS WHERE OWNER='OE' AND TABLE_NAME='ORDERS' AND "
     "COLUMN_NAME='ORDER_STATUS'",
     "3", false},
    // Schema objects, storage, users.
    {"SELECT DISTINCT(OWNER) FROM SYS.DBA_OBJECTS ORDER BY 1", "HR;OE;PUBLIC;SALES;SYS", false},
    {"SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OWNER='OE' AND (OBJECT_TYPE='TABLE' OR OBJECT_TYPE='VIEW')", "14",
     false},
    {"SELECT OBJECT_NAME,OBJECT_TYPE FROM SYS.DBA_OBJECTS WHERE OWNER='HR' AND (OBJECT_TYPE='VIEW') ORDER BY "
     "OBJECT_NAME",
     "EMP_DETAILS|VIEW", false},
    {"SELECT CLUSTER_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,TABLESPACE_NAME,INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,"
     "MAX_EXTENTS,PCT_INCREASE FROM SYS.DBA_TABLES WHERE OWNER='OE' AND TABLE_NAME='PRODUCTS'",
     "PRODUCT_CLUSTER|10|40|1|255|USERS|10240|10240|1|121|50", false},
    {"SELECT FREELISTS,FREELIST_GROUPS FROM SYS.DBA_TABLES WHERE OWNER='OE' AND TABLE_NAME='ORDER_ITEMS'", "4|2", true},
    {"SELECT NUM_ROWS,AVG_SPACE,AVG_ROW_LEN FROM SYS.DBA_TABLES WHERE OWNER='OE' AND TABLE_NAME='ORDERS'",
     "20000|204|50", false},
    {"SELECT TEXT_LENGTH FROM SYS.DBA_VIEWS WHERE OWNER='OE' AND VIEW_NAME='ORDER_TOTALS'", "*", false},
    {"SELECT TEXT FROM SYS.DBA_VIEWS WHERE OWNER='HR' AND VIEW_NAME='EMP_DETAILS' AND TEXT LIKE 'SELECT %'", "*",
     false},
    {"SELECT A.INDEX_NAME FROM SYS.DBA_INDEXES A, SYS.DBA_CONSTRAINTS B WHERE ((A.OWNER='OE') AND (A.TABLE_NAME = "
     "'ORDERS' AND A.TABLE_OWNER = 'OE') AND (A.INDEX_NAME = B.CONSTRAINT_NAME(+) AND B.CONSTRAINT_NAME IS NULL AND "
     "B.OWNER(+)='OE')) ORDER BY A.INDEX_NAME ASC",
     "ORDERS_DATE_IX;ORDERS_STATUS_DATE_IX", false},
    {"SELECT SEGMENT_TYPE,BYTES/2048,EXTENTS,INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE FROM "
     "SYS.DBA_SEGMENTS WHERE OWNER='OE' AND SEGMENT_NAME='PRODUCT_CLUSTER' AND TABLESPACE_NAME='USERS'",
     "CLUSTER|50|1|102400|102400|1|121|0", false},
    {"SELECT FREELISTS,FREELIST_GROUPS FROM SYS.DBA_SEGMENTS WHERE OWNER='OE' AND SEGMENT_NAME='ORDER_ITEMS'", "4|2",
     true},
    {"SELECT COUNT(*) FROM SYS.DBA_SEGMENTS WHERE TABLESPACE_NAME='OE_INDEX'", "2", false},
    {"SELECT OWNER,STATUS FROM SYS.DBA_ROLLBACK_SEGS WHERE (OWNER='OE' OR OWNER='PUBLIC') AND SEGMENT_NAME='RBS02'",
     "PUBLIC|ONLINE", false},
    {"SELECT INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,STATUS FROM SYS.DBA_TABLESPACES WHERE "
     "TABLESPACE_NAME='ARCHIVE'",
     "10240|10240|1|121|50|READ ONLY", false},
    {"SELECT CONTENTS FROM SYS.DBA_TABLESPACES WHERE TABLESPACE_NAME='TEMP'", "TEMPORARY", true},
    {"SELECT FILE_NAME,BYTES/2048 FROM SYS.DBA_DATA_FILES WHERE TABLESPACE_NAME='OE_INDEX'",
     "/u04/corvan/demo/oe_index01.dbf|25600", false},
    {"SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE FROM SYS.DBA_USERS WHERE USERNAME='SALES' ORDER BY "
     "USERNAME",
     "SALES|SALES_DATA|TEMP", false},
    {"SELECT TABLESPACE_NAME,BYTES/2048,MAX_BYTES/2048 FROM SYS.DBA_TS_QUOTAS WHERE USERNAME = 'HR'", "USERS|200|5120",
     false},
    {"SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM SYS.DBA_SYNONYMS WHERE ( OWNER='HR' OR "
     "OWNER='PUBLIC' ) ORDER BY SYNONYM_NAME",
     "HR|CATALOGUE|PUBLIC|CATALOGUE|-999;PUBLIC|CATALOGUE|OE|CATEGORIES|-999;PUBLIC|COUNTRIES|OE|COUNTRIES|-999;"
     "HR|ORDERS|OE|ORDERS|-999;PUBLIC|PRODUCTS|OE|PRODUCTS|-999",
     false},
    {"SELECT OBJECT_NAME FROM SYS.DBA_OBJECTS WHERE OWNER='OE' AND OBJECT_TYPE='FUNCTION'", "ORDER_VALUE", false},
    {"SELECT SEQUENCE_NAME FROM SYS.DBA_SEQUENCES WHERE SEQUENCE_OWNER='OE' ORDER BY 1", "CUSTOMERS_SEQ;ORDERS_SEQ",
     false},
    // SQL model and workload (the shared SQL area: cvn_sqlarea_test.cpp).
    {"SELECT COLUMN_NAME,DATA_TYPE FROM SYS.DBA_TAB_COLUMNS WHERE OWNER='HR' AND TABLE_NAME='JOBS' ORDER BY COLUMN_ID",
     "JOB_ID|VARCHAR2;JOB_TITLE|VARCHAR2;MIN_SALARY|NUMBER;MAX_SALARY|NUMBER", false},
    {"SELECT SUM(BYTES) / 1024 FROM SYS.DBA_SEGMENTS WHERE OWNER='OE' AND SEGMENT_NAME='ORDER_ITEMS'", "*", false},
    {"SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME= 'ORDERS'", "1", false},
    {"SELECT count(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'ORDERS' AND COLUMN_NAME = 'ORDER_TOTAL'", "1", false},
    {"SELECT COUNT(*) FROM USER_IND_COLUMNS WHERE INDEX_NAME= 'ORDERS_STATUS_DATE_IX'", "2", false},
};

// The "*" here stands for the whole answer: it accepts whatever rows come back as long as there is
// at least one and the statement did not fail. It suits values that depend on the time or on the
// activity so far. RowsMatch further down treats "*" differently, as a single value inside a row.
bool Matches(const std::string& got, const char* expected)
{
    // Makes a string first, because comparing two `const char*` would compare addresses.
    if (std::string(expected) == "*")
        return !got.empty() && got.rfind("ERROR", 0) != 0;
    return got == expected;
}

TEST_F(DemoInstance, EveryViewTheCollectionReadsAnswers)
{
    CVN_Logon logon;
    LogOn(logon);
    // EXPECT keeps the loop going, so one run reports every view that answers wrongly and not just
    // the first.
    for (const ViewQuery& q : kQueries) {
        std::string got = Rows(logon, q.sql);
        EXPECT_TRUE(Matches(got, q.rows)) << q.sql << "\n got: " << got << "\n " << logon.ErrorText(logon.ReturnCode());
    }
    // Every statistic the instance collection reads by name.
    for (const char* name : {"table scan blocks gotten", "table scan rows gotten", "table fetch by rowid",
                             "table scans (long tables)", "table scans (short tables)", "physical reads",
                             "db block gets", "consistent gets", "redo buffer allocation retries", "sorts (memory)",
                             "sorts (disk)", "redo entries", "summed dirty queue length", "write requests"}) {
        // The names are matched exactly, so a statistic that is spelled otherwise in V$SYSSTAT
        // gives no row, and an empty answer fails the "*" test.
        EXPECT_TRUE(Matches(Rows(logon, std::string("SELECT VALUE FROM V$SYSSTAT WHERE NAME = '") + name + "'"), "*"))
            << name;
    }
}

// The same statements as above against the older variant. The entries not marked optional must
// still give the same rows, so the two variants may differ in nothing but the optional parts and
// the version banner.
TEST_F(DemoInstance, TheOlderServerLacksTheOptionalViewsAndColumns)
{
    CVN_Logon logon;
    LogOn(logon, "demo_older");
    for (const ViewQuery& q : kQueries) {
        std::string got = Rows(logon, q.sql);
        // There are two ways to lack something: 942 when the whole view is absent, 904 when the
        // view exists without the column, as with CONTENTS of DBA_TABLESPACES. Rows coming back
        // for an optional entry count as a failure.
        if (q.optional)
            EXPECT_TRUE(got == "ERROR 942" || got == "ERROR 904") << q.sql << "\n got: " << got;
        else
            EXPECT_TRUE(Matches(got, q.rows))
                << q.sql << "\n got: " << got << "\n " << logon.ErrorText(logon.ReturnCode());
    }
    // The table above accepts any banner that starts with Corvan7; the exact release is pinned
    // here, which also proves that the service leads to the older copy and not to the current one.
    EXPECT_EQ(Rows(logon, "SELECT BANNER FROM V$VERSION WHERE BANNER LIKE 'Corvan7%'"),
              "Corvan7 Server Release 7.1.6.2.0 - Production");
}

// The cases the schema and storage collection must meet, as their views show
// them (the same directly and through a database link, in both variants).
const char* const kDemoCases[][2] = {
    // Quoted, lower-case and blank names, an embedded quote, analysed.
    {"SELECT COLUMN_NAME, COLUMN_ID, NUM_DISTINCT FROM SYS.DBA_TAB_COLUMNS WHERE OWNER = 'OE' AND "
     "TABLE_NAME = 'order notes' ORDER BY COLUMN_ID",
     "note_id|1|40;Note Text|2|40;say \"when\"|3|1;ORDER_ID|4|40"},
    {"SELECT INDEX_NAME, UNIQUENESS FROM SYS.DBA_INDEXES WHERE TABLE_OWNER = 'OE' AND TABLE_NAME = 'order notes' "
     "ORDER BY 1",
     "order notes pk|UNIQUE;order notes text|NONUNIQUE"},
    {"SELECT COLUMN_NAME, COLUMN_POSITION FROM SYS.DBA_IND_COLUMNS WHERE INDEX_OWNER = 'OE' AND "
     "INDEX_NAME = 'order notes text' ORDER BY 2",
     "Note Text|1;say \"when\"|2"},
    {"SELECT NUM_ROWS FROM SYS.DBA_TABLES WHERE OWNER = 'OE' AND TABLE_NAME = 'order notes'", "40"},
    // Two owners' tables of one name, each with its own keys and indexes.
    {"SELECT OWNER, COUNT(*) FROM SYS.DBA_TAB_COLUMNS WHERE TABLE_NAME = 'REGIONS' GROUP BY OWNER ORDER BY 1",
     "OE|2;SALES|3"},
    {"SELECT OWNER, INDEX_NAME FROM SYS.DBA_INDEXES WHERE TABLE_NAME = 'REGIONS' ORDER BY 1", "OE|REGIONS_PK"},
    {"SELECT OWNER, CONSTRAINT_NAME, STATUS FROM SYS.DBA_CONSTRAINTS WHERE TABLE_NAME = 'REGIONS' AND "
     "CONSTRAINT_TYPE = 'P' ORDER BY 1",
     "OE|REGIONS_PK|ENABLED;SALES|SALES_REGIONS_PK|DISABLED"},
    // A disabled key has no index in CDEF$; an enabled one names its index.
    {"SELECT U.NAME, C.TYPE, C.ENABLED FROM SYS.CDEF$ C, SYS.OBJ$ T, SYS.USER$ U WHERE T.OBJ# = C.OBJ# AND "
     "T.OWNER# = U.USER# AND T.NAME = 'REGIONS' AND C.TYPE = 2 ORDER BY 1",
     "OE|2|*;SALES|2|-999"},
    // A key added on an existing unique index of another name uses it: no index of its own, CDEF$ names it.
    {"SELECT INDEX_NAME, UNIQUENESS FROM SYS.DBA_INDEXES WHERE TABLE_OWNER = 'HR' AND TABLE_NAME = 'JOBS' "
     "ORDER BY 1",
     "JOBS_PK|UNIQUE;JOBS_SALARY_IX|NONUNIQUE;JOBS_TITLE_UX|UNIQUE"},
    {"SELECT CASE WHEN C.ENABLED = I.OBJ# THEN I.NAME END FROM SYS.CDEF$ C, SYS.OBJ$ T, SYS.OBJ$ I WHERE "
     "T.OBJ# = C.OBJ# AND T.NAME = 'JOBS' AND T.TYPE = 2 AND C.TYPE = 3 AND I.NAME = 'JOBS_TITLE_UX'",
     "JOBS_TITLE_UX"},
    // An index without a segment row.
    {"SELECT SEGMENT_NAME FROM SYS.DBA_SEGMENTS WHERE OWNER = 'HR' AND SEGMENT_NAME LIKE 'JOBS%' ORDER BY 1",
     "JOBS;JOBS_PK;JOBS_TITLE_UX"},
    // Roles and privileges as GRANT and REVOKE left them.
    {"SELECT GRANTEE, GRANTED_ROLE, ADMIN_OPTION FROM SYS.DBA_ROLE_PRIVS WHERE GRANTEE IN ('SYSTEM', 'SALES', "
     "'OE_CLERK') ORDER BY 1, 2",
     "OE_CLERK|OE_READER|YES;SALES|CONNECT|NO;SALES|OE_READER|NO;SALES|RESOURCE|NO;SYSTEM|DBA|YES"},
    {"SELECT PRIVILEGE FROM SYS.DBA_SYS_PRIVS WHERE GRANTEE = 'OE' ORDER BY 1", "CREATE SESSION;UNLIMITED TABLESPACE"},
    {"SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM SYS.DBA_TAB_PRIVS WHERE OWNER = 'OE' AND TABLE_NAME IN "
     "('CUSTOMERS', 'ORDER_ITEMS') ORDER BY 1, 2",
     "OE_CLERK|EXECUTE|NO;OE_CLERK|INDEX|NO;OE_CLERK|INSERT|NO;OE_CLERK|REFERENCES|NO;OE_CLERK|SELECT|NO;"
     "OE_CLERK|UPDATE|NO;SALES|SELECT|YES;SALES|UPDATE|YES"},
    {"SELECT ROLE, PASSWORD_REQUIRED FROM SYS.DBA_ROLES WHERE ROLE LIKE 'OE%' ORDER BY 1", "OE_CLERK|NO;OE_READER|NO"},
    {"SELECT GRANTEE, COLUMN_NAME, PRIVILEGE, GRANTOR FROM SYS.DBA_COL_PRIVS WHERE OWNER = 'OE' AND TABLE_NAME = "
     "'CUSTOMERS' ORDER BY 2",
     "OE_CLERK|CREDIT_LIMIT|UPDATE|SYSTEM;OE_CLERK|CUSTOMER_ID|REFERENCES|SYSTEM;OE_CLERK|CUST_EMAIL|UPDATE|SYSTEM"},
    // A foreign key to another owner's table.
    {"SELECT R_OWNER, R_CONSTRAINT_NAME FROM SYS.DBA_CONSTRAINTS WHERE OWNER = 'SALES' AND "
     "CONSTRAINT_NAME = 'SALES_HISTORY_PRODUCT_FK'",
     "OE|PRODUCTS_PK"},
    // A view text over 4,000 characters, as written.
    {"SELECT TEXT_LENGTH, substr(TEXT, 1, 19) FROM SYS.DBA_VIEWS WHERE OWNER = 'OE' AND "
     "VIEW_NAME = 'CUSTOMER_CREDIT_BANDS'",
     "4131|SELECT CUSTOMER_ID,"},
    // Rollback segments of every status; an INVALID one has no segment.
    {"SELECT SEGMENT_NAME, STATUS FROM SYS.DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME IN ('RBS04', 'RBS05', 'RBS06') "
     "ORDER BY 1",
     "RBS04|INVALID;RBS05|PARTLY AVAILABLE;RBS06|NEEDS RECOVERY"},
    {"SELECT COUNT(*) FROM SYS.DBA_SEGMENTS WHERE SEGMENT_TYPE = 'ROLLBACK' AND "
     "SEGMENT_NAME IN ('RBS04', 'RBS05', 'RBS06')",
     "2"},
    // A segment type collection does not know.
    {"SELECT SEGMENT_NAME, TABLESPACE_NAME FROM SYS.DBA_SEGMENTS WHERE SEGMENT_TYPE = 'SPACE HEADER'", "1.417|SYSTEM"},
    // ONLINE, OFFLINE and READ ONLY tablespaces of both kinds (the status only: CONTENTS is optional).
    {"SELECT COUNT(DISTINCT STATUS) FROM SYS.DBA_TABLESPACES", "3"},
    {"SELECT TABLESPACE_NAME, STATUS FROM SYS.DBA_TABLESPACES WHERE TABLESPACE_NAME IN ('HISTORY', 'TEMP_BATCH', "
     "'TEMP_FROZEN') ORDER BY 1",
     "HISTORY|OFFLINE;TEMP_BATCH|OFFLINE;TEMP_FROZEN|READ ONLY"},
    // Data file names of 70 and 71 characters, a size of no whole number of 2 KB blocks.
    {"SELECT length(FILE_NAME), BYTES, TABLESPACE_NAME FROM SYS.DBA_DATA_FILES WHERE length(FILE_NAME) >= 70 "
     "ORDER BY 1",
     "70|5243904|HISTORY;71|2097152|TEMP_BATCH"},
    // Hash clusters, one per FUNCTION (HASHKEYS rounded up to a prime), and the index clusters.
    {"SELECT OWNER, CLUSTER_NAME, CLUSTER_TYPE, FUNCTION, HASHKEYS, KEY_SIZE FROM SYS.DBA_CLUSTERS ORDER BY 2",
     "OE|CUSTOMER_HASH|HASH|DEFAULT|503|256;OE|ITEM_HASH|HASH|HASH EXPRESSION|2003|128;"
     "HR|JOB_HASH|HASH|DEFAULT2|53|-999;OE|ORDER_HASH|HASH|COLUMN|1009|512;OE|PRODUCT_CLUSTER|INDEX|-999|0|2048;"
     "OE|STOCK_CLUSTER|INDEX|-999|0|1024"},
    // The key columns of a cluster, as the column view lists them, and the hash expression of its OBJ$ row.
    {"SELECT COLUMN_NAME, DATA_TYPE, DATA_PRECISION FROM SYS.DBA_TAB_COLUMNS WHERE OWNER = 'OE' AND "
     "TABLE_NAME = 'ITEM_HASH' ORDER BY COLUMN_ID",
     "ORDER_ID|NUMBER|12;LINE_ITEM_ID|NUMBER|3"},
    {"SELECT S.CONDLENGTH, replace(S.CONDITION, '*', 'times') FROM SYS.OBJ$ O, SYS.USER$ U, SYS.CDEF$ S WHERE "
     "O.OBJ# = S.OBJ# AND O.OWNER# = U.USER# AND O.TYPE = 3 AND U.NAME = 'OE' AND O.NAME = 'ITEM_HASH'",
     "41|MOD(ORDER_ID times 1000 + LINE_ITEM_ID, 2003)"},
    // A two-key index cluster: its table's columns, its index on the cluster and the index's columns.
    {"SELECT TABLE_NAME, CLU_COLUMN_NAME, TAB_COLUMN_NAME FROM SYS.DBA_CLU_COLUMNS WHERE OWNER = 'OE' AND "
     "CLUSTER_NAME = 'STOCK_CLUSTER'",
     "INVENTORIES|PRODUCT_ID|PRODUCT_ID;INVENTORIES|WAREHOUSE_ID|WAREHOUSE_ID"},
    {"SELECT CLUSTER_NAME FROM SYS.DBA_TABLES WHERE OWNER = 'OE' AND TABLE_NAME = 'INVENTORIES'", "STOCK_CLUSTER"},
    {"SELECT INDEX_NAME, TABLE_TYPE, UNIQUENESS FROM SYS.DBA_INDEXES WHERE TABLE_OWNER = 'OE' AND "
     "TABLE_NAME = 'STOCK_CLUSTER'",
     "STOCK_CLUSTER_IX|CLUSTER|NONUNIQUE"},
    {"SELECT COLUMN_NAME, COLUMN_POSITION FROM SYS.DBA_IND_COLUMNS WHERE INDEX_OWNER = 'OE' AND "
     "INDEX_NAME = 'STOCK_CLUSTER_IX' ORDER BY 2",
     "PRODUCT_ID|1;WAREHOUSE_ID|2"},
    {"SELECT SEGMENT_TYPE, TABLESPACE_NAME FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME LIKE "
     "'STOCK_CLUSTER%' ORDER BY 1",
     "CLUSTER|USERS;INDEX|USERS"},
    // Synonyms: a chain private -> PUBLIC -> table, a loop, one through a database link.
    {"SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME FROM SYS.DBA_SYNONYMS WHERE SYNONYM_NAME IN "
     "('CATALOGUE', 'LOOP_A', 'LOOP_B') ORDER BY 2, 1",
     "HR|CATALOGUE|PUBLIC|CATALOGUE;PUBLIC|CATALOGUE|OE|CATEGORIES;SALES|LOOP_A|SALES|LOOP_B;SALES|LOOP_B|SALES|LOOP_"
     "A"},
    {"SELECT TABLE_NAME, DB_LINK FROM SYS.DBA_SYNONYMS WHERE OWNER = 'SALES' AND SYNONYM_NAME = 'REMOTE_ORDERS'",
     "ORDERS|HQ.WORLD"},
    {"SELECT OBJECT_TYPE, COUNT(*) FROM SYS.DBA_OBJECTS WHERE OBJECT_TYPE IN ('CLUSTER', 'SYNONYM') GROUP BY "
     "OBJECT_TYPE ORDER BY 1",
     "CLUSTER|6;SYNONYM|9"},
};

// Compares rows where "*" in the expected text matches any one value.
bool RowsMatch(const std::string& got, const std::string& expected)
{
    // Two positions, one in each text, that move forward together. The loop ends when the expected
    // text is used up. For example "OE|2|57;SALES|2|-999" matches "OE|2|*;SALES|2|-999": the star
    // takes 57 and the rest is compared character by character.
    std::size_t g = 0, e = 0;
    while (e < expected.size()) {
        // A star in the expected text is always the wildcard; there is no way to ask for a literal
        // one. That is why the case that reads the hash expression of ITEM_HASH replaces '*' by
        // 'times' in its query.
        if (expected[e] == '*') {
            // The value taken by the star ends at the next separator, '|' for a column or ';' for
            // a row, so a star cannot swallow a neighbouring value.
            std::size_t end = got.find_first_of("|;", g);
            // Without a further separator the star stands for the last value and takes the rest of
            // the text. It also accepts an empty value, since the position then stays where it is.
            g = end == std::string::npos ? got.size() : end;
            ++e;
        } else if (g < got.size() && got[g] == expected[e]) {
            ++g, ++e;
        } else {
            // Reached on a different character and also when the result ends before the expected
            // text does, so lost columns or rows do not pass.
            return false;
        }
    }
    // Text left over in the result means more columns or rows than expected, which is a mismatch
    // too.
    return g == got.size();
}

// Runs every case four ways: directly on each variant, and from a repository through a link to
// each. One expected text serves all four, so a case may not read a column that the older variant
// lacks.
TEST_F(DemoInstance, TheDemoCasesShowInTheViewsDirectlyAndThroughALink)
{
    MakeRepository("ZE_ID NUMBER", {{"demolink", "demo"}, {"oldlink", "demo_older"}});
    // Without the links, every linked statement below would fail for the same reason, so the test
    // ends here instead.
    ASSERT_FALSE(HasFatalFailure());
    CVN_Logon direct, older, linked;
    LogOn(direct);
    LogOn(older, "demo_older");
    ASSERT_EQ(linked.LogOn("scott/tiger@repo"), CVN_OK);
    for (const auto& c : kDemoCases) {
        // The second Rows() call belongs to the failure message; GoogleTest evaluates it just when
        // the check fails.
        EXPECT_TRUE(RowsMatch(Rows(direct, c[0]), c[1])) << c[0] << "\n got: " << Rows(direct, c[0]);
        EXPECT_TRUE(RowsMatch(Rows(older, c[0]), c[1])) << c[0] << "\n older: " << Rows(older, c[0]);
        // Written in capitals, while the links were defined in lower case: the link's name is
        // found in either case.
        for (const char* link : {"@DEMOLINK", "@OLDLINK"}) {
            // Each link starts again from the untouched statement; otherwise the second link's
            // name would be added behind the first.
            std::string sql = c[0];
            // Rewrites every view in the statement, as a join names several. "FROM SYS.OBJ$ O,
            // SYS.USER$ U" becomes "FROM SYS.OBJ$@DEMOLINK O, SYS.USER$@DEMOLINK U". Searching on
            // from `at + 1` works although the text has grown, since the insertion lies behind
            // `at`.
            for (std::size_t at = sql.find("SYS."); at != std::string::npos; at = sql.find("SYS.", at + 1)) {
                // The name ends at a blank or a comma. When the statement ends with the name, as
                // in "... FROM SYS.DBA_TABLESPACES", find_first_of gives npos, and the smaller of
                // the two, the length, puts the link at the very end.
                std::size_t end = std::min(sql.find_first_of(" ,", at), sql.size());
                sql.insert(end, link);
            }
            EXPECT_TRUE(RowsMatch(Rows(linked, sql), c[1])) << sql << "\n got: " << Rows(linked, sql);
        }
    }
    // The older variant has no CONTENTS; the current one completes the grid.
    EXPECT_EQ(Rows(direct,
                   "SELECT STATUS, CONTENTS, COUNT(*) FROM SYS.DBA_TABLESPACES GROUP BY STATUS, CONTENTS "
                   "ORDER BY 1, 2"),
              "OFFLINE|PERMANENT|1;OFFLINE|TEMPORARY|1;ONLINE|PERMANENT|6;ONLINE|TEMPORARY|1;READ ONLY|PERMANENT|1;"
              "READ ONLY|TEMPORARY|1");
    // The view is there and the column is not, hence 904 and not 942.
    EXPECT_EQ(Rows(older, "SELECT CONTENTS FROM SYS.DBA_TABLESPACES"), "ERROR 904");
    // Unqualified, the name two owners have is neither's for SYSTEM.
    EXPECT_EQ(Rows(direct, "SELECT COUNT(*) FROM REGIONS"), "ERROR 942");
    // With the owner written out the same name works, and the 2 rows are those of SALES; the table
    // of that name in OE holds 4.
    EXPECT_EQ(Rows(direct, "SELECT COUNT(*) FROM SALES.REGIONS"), "2");
    // The quoted names through DML.
    ASSERT_EQ(Exec(direct, "UPDATE OE.\"order notes\" SET \"say \"\"when\"\"\" = 'later' WHERE \"note_id\" = 1"),
              CVN_OK);
    // Inside a quoted name a doubled quote stands for one, so "say ""when""" is the column say
    // "when". The update is not committed; the same connection reads its own change.
    EXPECT_EQ(Rows(direct, "SELECT \"Note Text\", \"say \"\"when\"\"\" FROM OE.\"order notes\" WHERE \"note_id\" = 1"),
              "note 1|later");
}

// Follows one table from CREATE to DROP and reads the views after each step on the same
// connection, without logging on again, so a dictionary that is refreshed late would show here.
TEST_F(DemoInstance, DdlAndAnalyzeShowInTheViewsAtOnce)
{
    CVN_Logon logon;
    LogOn(logon);
    ASSERT_EQ(Exec(logon,
                   "CREATE TABLE OE.RETURNS (return_id NUMBER(8) CONSTRAINT returns_pk PRIMARY KEY, "
                   "ORDER_ID NUMBER(12), reason VARCHAR2(40))"),  // unquoted names in any case
              CVN_OK);
    // The table is listed at once, but its row count is null (-999) until ANALYZE has run.
    EXPECT_EQ(Rows(logon, "SELECT OWNER, NUM_ROWS FROM SYS.DBA_TABLES WHERE TABLE_NAME = 'RETURNS'"), "OE|-999");
    EXPECT_EQ(Rows(logon,
                   "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM SYS.DBA_TAB_COLUMNS WHERE OWNER = 'OE' AND "
                   "TABLE_NAME = 'RETURNS' ORDER BY COLUMN_ID"),
              "RETURN_ID|NUMBER|22;ORDER_ID|NUMBER|22;REASON|VARCHAR2|40");
    // Nobody creates this index: the primary key brings it along, unique and under the
    // constraint's name.
    EXPECT_EQ(Rows(logon, "SELECT INDEX_NAME, UNIQUENESS FROM SYS.DBA_INDEXES WHERE TABLE_NAME = 'RETURNS'"),
              "RETURNS_PK|UNIQUE");
    // Two columns, so that the position numbers in DBA_IND_COLUMNS have something to show, beside
    // the one-column index of the key.
    ASSERT_EQ(Exec(logon, "CREATE INDEX OE.RETURNS_ORDER_IX ON OE.RETURNS (ORDER_ID, REASON)"), CVN_OK);
    ASSERT_EQ(Exec(logon,
                   "ALTER TABLE OE.RETURNS ADD (CONSTRAINT RETURNS_ORDER_FK FOREIGN KEY (ORDER_ID) REFERENCES "
                   "OE.ORDERS (ORDER_ID))"),
              CVN_OK);
    // Sorted by index and position, so the result lists both indexes, each with its columns in key
    // order.
    EXPECT_EQ(Rows(logon,
                   "SELECT INDEX_NAME, COLUMN_NAME, COLUMN_POSITION FROM SYS.DBA_IND_COLUMNS WHERE TABLE_NAME = "
                   "'RETURNS' ORDER BY 1, 3"),
              "RETURNS_ORDER_IX|ORDER_ID|1;RETURNS_ORDER_IX|REASON|2;RETURNS_PK|RETURN_ID|1");
    // The statement named the table and column, ORDERS (ORDER_ID); the view must give the name of
    // the key found there, ORDERS_PK.
    EXPECT_EQ(Rows(logon,
                   "SELECT CONSTRAINT_TYPE, R_CONSTRAINT_NAME FROM SYS.DBA_CONSTRAINTS WHERE CONSTRAINT_NAME = "
                   "'RETURNS_ORDER_FK'"),
              "R|ORDERS_PK");
    // SYS.CVN_N serves as a source of whole numbers; the condition N <= 30 yields 30 rows.
    // RETURN_ID and ORDER_ID get the number, REASON the same word in each row, which fixes the
    // distinct counts checked below.
    ASSERT_EQ(Exec(logon, "INSERT INTO OE.RETURNS SELECT N, N, 'damaged' FROM SYS.CVN_N WHERE N <= 30"), CVN_OK);
    ASSERT_EQ(logon.Commit(), CVN_OK);
    ASSERT_EQ(Exec(logon, "ANALYZE TABLE OE.RETURNS COMPUTE STATISTICS"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT NUM_ROWS, AVG_ROW_LEN FROM SYS.DBA_TABLES WHERE TABLE_NAME = 'RETURNS'"), "30|13");
    // One row for each column in column order: 30 different ids, 30 different orders, and a single
    // REASON.
    EXPECT_EQ(
        Rows(logon, "SELECT NUM_DISTINCT FROM SYS.DBA_TAB_COLUMNS WHERE TABLE_NAME = 'RETURNS' ORDER BY COLUMN_ID"),
        "30;30;1");
    // The index covers ORDER_ID and REASON together. As ORDER_ID alone already differs in each
    // row, there are 30 different keys.
    EXPECT_EQ(Rows(logon, "SELECT DISTINCT_KEYS FROM SYS.DBA_INDEXES WHERE INDEX_NAME = 'RETURNS_ORDER_IX'"), "30");
    ASSERT_EQ(Exec(logon, "DROP TABLE OE.RETURNS"), CVN_OK);
    // The pattern covers the table, RETURNS_PK and RETURNS_ORDER_IX, so this proves that the
    // indexes went with their table.
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OBJECT_NAME LIKE 'RETURNS%'"), "0");
    // The primary key and the foreign key must be gone as well; constraints do not appear in
    // DBA_OBJECTS, so they are checked apart.
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM SYS.DBA_CONSTRAINTS WHERE TABLE_NAME = 'RETURNS'"), "0");
}

// A segment's space follows committed changes of its table's rows; it is
// recorded again when a data definition statement or ANALYZE names the
// table, and for every segment at the end of a script.
TEST_F(DemoInstance, SegmentSpaceFollowsCommittedChangesDdlAnalyzeAndScripts)
{
    // The rows added below use separate ranges of ID, because ID is the primary key: 1 to 300, 501
    // to 800 (rolled back), 801 to 900 and, by the script, 1001 to 1300. A new step needs a range
    // of its own.
    CVN_Logon logon;
    LogOn(logon);
    ASSERT_EQ(Exec(logon, "CREATE TABLE OE.BULK (ID NUMBER(8) CONSTRAINT BULK_PK PRIMARY KEY, NOTE VARCHAR2(200))"),
              CVN_OK);
    // The pattern takes in the table and the index of its key, BULK_PK; the statement after it
    // reads the table alone, so that its answer is one number that atoll can convert.
    const std::string space =
        "SELECT SEGMENT_NAME, BYTES FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME LIKE 'BULK%' ORDER BY 1";
    const std::string bulk = "SELECT BYTES FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME = 'BULK'";
    EXPECT_EQ(Rows(logon, space), "BULK|10240;BULK_PK|10240");  // the initial extents
    // RPAD fills NOTE to 200 characters, so 300 rows carry at least 60,000 bytes and cannot fit
    // into the initial extent of 10240.
    ASSERT_EQ(Exec(logon, "INSERT INTO OE.BULK SELECT N, RPAD('x', 200, 'x') FROM SYS.CVN_N WHERE N <= 300"), CVN_OK);
    ASSERT_EQ(logon.Commit(), CVN_OK);
    // atoll gives 0 for text that is no number, such as "ERROR 942", so a failed query fails the
    // comparison on the next line.
    const long long table = std::atoll(Rows(logon, bulk).c_str());
    EXPECT_GE(table, 300 * 200);  // the rows' pages, whole
    // Space is counted in whole blocks of 2048 bytes.
    EXPECT_EQ(table % 2048, 0);
    // Rolled back rows leave it; ANALYZE records the same figure.
    ASSERT_EQ(Exec(logon, "INSERT INTO OE.BULK SELECT 500 + N, RPAD('z', 200, 'z') FROM SYS.CVN_N WHERE N <= 300"),
              CVN_OK);
    ASSERT_EQ(logon.Rollback(), CVN_OK);
    // Compared for equality: the 300 rows that were rolled back would have added about as much
    // again.
    EXPECT_EQ(std::atoll(Rows(logon, bulk).c_str()), table);
    // The figure after the commit and the one ANALYZE records have to agree, so the space does not
    // jump when a table is analysed without having changed.
    ASSERT_EQ(Exec(logon, "ANALYZE TABLE OE.BULK COMPUTE STATISTICS"), CVN_OK);
    EXPECT_EQ(std::atoll(Rows(logon, bulk).c_str()), table);
    // The table view tells the same size in blocks, so the two views are held to one figure.
    EXPECT_EQ(Rows(logon, "SELECT BLOCKS FROM SYS.DBA_TABLES WHERE OWNER = 'OE' AND TABLE_NAME = 'BULK'"),
              std::to_string(table / 2048));
    // In autocommit mode each change commits at once.
    ASSERT_EQ(logon.SetAutoCommit(true), CVN_OK);
    // These rows get the IDs 801 to 900. There is no Commit() after the statement; the next query
    // must see the new size nevertheless.
    ASSERT_EQ(Exec(logon, "INSERT INTO OE.BULK SELECT 800 + N, RPAD('w', 200, 'w') FROM SYS.CVN_N WHERE N <= 100"),
              CVN_OK);
    const long long grown = std::atoll(Rows(logon, bulk).c_str());
    // 100 rows of 200 characters add at least 20,000 bytes to the earlier size.
    EXPECT_GE(grown, table + 100 * 200);
    // Takes out exactly the 100 rows just added. The check asks for a smaller figure and not for
    // the old one, since the engine need not give back each page.
    ASSERT_EQ(Exec(logon, "DELETE FROM OE.BULK WHERE ID > 800"), CVN_OK);
    const long long shrunk = std::atoll(Rows(logon, bulk).c_str());
    EXPECT_LT(shrunk, grown);
    ASSERT_EQ(Exec(logon, "ANALYZE TABLE OE.BULK COMPUTE STATISTICS"), CVN_OK);
    const long long analysed = std::atoll(Rows(logon, bulk).c_str());
    // ANALYZE after a delete confirms the smaller figure, so the space read before it was already
    // up to date.
    EXPECT_EQ(analysed, shrunk);
    // The script works on the file by its path and not through this connection, which is closed
    // first; the size is read afterwards by a new logon.
    logon.LogOff();
    std::string error;
    // Runs with OE as the schema. The script holds no COMMIT and no ANALYZE, so the new size has
    // to come from what happens at its end.
    ASSERT_EQ(CVN_RunScript(dir_ + "/demo.db",
                            "INSERT INTO OE.BULK SELECT 1000 + N, RPAD('y', 200, 'y') FROM SYS.CVN_N WHERE N <= 300;\n",
                            "OE", &error),
              CVN_OK)
        << error;
    LogOn(logon);
    // The script's 300 rows add at least 60,000 bytes to the last analysed size.
    EXPECT_GE(
        std::atoll(
            Rows(logon, "SELECT BYTES FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME = 'BULK'").c_str()),
        analysed + 300 * 200);
    ASSERT_EQ(Exec(logon, "DROP TABLE OE.BULK"), CVN_OK);
    // Dropping the table removes the segment rows of the table and of its key's index.
    EXPECT_EQ(Rows(logon, space), "");
}

// One commit that changes several tables leaves the recorded space of
// each of them and of each of their indexes, and of no other.
TEST_F(DemoInstance, SegmentSpaceFollowsEveryTableOfOneCommit)
{
    CVN_Logon logon;
    LogOn(logon);
    // BULK_A and BULK_B carry their key on the wide NOTE column, so their indexes grow with the
    // rows as the tables do. BULK_C gets no rows and serves as the control that a commit on the
    // others must not touch.
    for (const char* ddl :
         {"CREATE TABLE OE.BULK_A (ID NUMBER(8), NOTE VARCHAR2(200) CONSTRAINT BULK_A_PK PRIMARY KEY)",
          "CREATE TABLE OE.BULK_B (ID NUMBER(8), NOTE VARCHAR2(200) CONSTRAINT BULK_B_PK PRIMARY KEY)",
          "CREATE TABLE OE.BULK_C (ID NUMBER(8) CONSTRAINT BULK_C_PK PRIMARY KEY)"})
        ASSERT_EQ(Exec(logon, ddl), CVN_OK);
    const std::string space =
        "SELECT SEGMENT_NAME, BYTES FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME LIKE 'BULK%' ORDER BY 1";
    // The common starting point: six segments at their initial extent. The later checks compare
    // with this 10240, so a different start ends the test.
    ASSERT_EQ(Rows(logon, space),
              "BULK_A|10240;BULK_A_PK|10240;BULK_B|10240;BULK_B_PK|10240;BULK_C|10240;BULK_C_PK|10240");
    // N is put in front of the filling because NOTE is the key and must differ in each row;
    // filling alone would repeat the same value. The text is 191 to 193 characters long.
    for (const char* table : {"OE.BULK_A", "OE.BULK_B"})
        ASSERT_EQ(Exec(logon,
                       std::string("INSERT INTO ") + table +
                           " SELECT N, N || RPAD('x', 190, 'x') FROM SYS.CVN_N WHERE N <= 300"),
                  CVN_OK);
    // One commit for both inserts. This is the point of the test: the sizes of both tables must
    // follow, not just that of the last one changed.
    ASSERT_EQ(logon.Commit(), CVN_OK);
    // The bound lies above the bare text of NOTE, which is 57,792 bytes (300 x 190 and 792
    // digits); the pages also hold the IDs and the engine's own bookkeeping.
    for (const char* segment : {"BULK_A", "BULK_B"})
        EXPECT_GE(std::atoll(Rows(logon,
                                  std::string("SELECT BYTES FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND "
                                              "SEGMENT_NAME = '") +
                                      segment + "'")
                                 .c_str()),
                  300 * 200)
            << segment;
    // For the indexes it is enough that the size has left the initial 10240, as their layout is
    // the engine's matter.
    for (const char* segment : {"BULK_A_PK", "BULK_B_PK"})
        EXPECT_NE(Rows(logon,
                       std::string("SELECT BYTES FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND "
                                   "SEGMENT_NAME = '") +
                           segment + "'"),
                  "10240")
            << segment;
    // The untouched table and its index keep the size they started with, although two neighbours
    // changed in the same commit.
    EXPECT_EQ(Rows(logon,
                   "SELECT SEGMENT_NAME, BYTES FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME "
                   "LIKE 'BULK_C%' ORDER BY 1"),
              "BULK_C|10240;BULK_C_PK|10240");
    for (const char* ddl : {"DROP TABLE OE.BULK_A", "DROP TABLE OE.BULK_B", "DROP TABLE OE.BULK_C"})
        ASSERT_EQ(Exec(logon, ddl), CVN_OK);
}

// A commit takes out the recorded space of what it changed even when an
// earlier commit of the same connection took out that table's space and
// another connection has recorded it again since.
TEST_F(DemoInstance, SegmentSpaceRecordedByAnotherConnectionGoesAtTheNextCommit)
{
    CVN_Logon logon;
    CVN_Logon other;
    LogOn(logon);
    // A second connection to the same database. It plays the one that records the space again
    // behind the first one's back.
    LogOn(other);
    ASSERT_EQ(Exec(logon, "CREATE TABLE OE.BULK (ID NUMBER(8) CONSTRAINT BULK_PK PRIMARY KEY, NOTE VARCHAR2(200))"),
              CVN_OK);
    const std::string bulk = "SELECT BYTES FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME = 'BULK'";
    // Inserts 300 rows whose IDs start just after `first`: 1 to 300 for 0, then 1001 to 1300 and
    // 2001 to 2300, so the rounds do not collide on the primary key. It does not commit; the
    // caller does.
    const auto fill = [&](int first) {
        return Exec(logon,
                    "INSERT INTO OE.BULK SELECT " + std::to_string(first) +
                        " + N, RPAD('x', 200, 'x') FROM SYS.CVN_N WHERE N <= 300");
    };
    ASSERT_EQ(fill(0), CVN_OK);
    ASSERT_EQ(logon.Commit(), CVN_OK);
    // ANALYZE on the other connection stores a fresh figure. If the first connection still took
    // this table's space for already removed, it would leave that figure in place at its next
    // commit and the views would show the old size.
    ASSERT_EQ(Exec(other, "ANALYZE TABLE OE.BULK COMPUTE STATISTICS"), CVN_OK);
    const long long analysed = std::atoll(Rows(logon, bulk).c_str());
    EXPECT_GE(analysed, 300 * 200);
    // Round 1 commits over the figure the other connection recorded; round 2 commits once more
    // without an ANALYZE in between. Each round adds 300 rows of 200 characters, so the least size
    // grows by 60,000 bytes a round.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(fill(1000 * round), CVN_OK);
        ASSERT_EQ(logon.Commit(), CVN_OK);
        EXPECT_GE(std::atoll(Rows(logon, bulk).c_str()), analysed + round * 300 * 200) << round;
        // The other connection must see the growth too, so the new size cannot be something known
        // to the writing connection alone.
        EXPECT_GE(std::atoll(Rows(other, bulk).c_str()), analysed + round * 300 * 200) << round;
    }
    ASSERT_EQ(Exec(logon, "DROP TABLE OE.BULK"), CVN_OK);
}

// A lookup by owner and name in the views collection reads builds no
// temporary table in the engine: each would be a large allocation per
// execution (the engine only compiles the statements here: the layer's
// functions are stand-ins of the same names).
TEST_F(DemoInstance, LookupsByNameBuildNoTemporaryTables)
{
    // Opens the file with the engine itself and not through a logon, read only, since the
    // statements are just compiled and listed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir_ + "/demo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Name and number of arguments of each function the views call. SQLite refuses to prepare a
    // statement that names an unknown function or gives it a wrong number of arguments, so a
    // function newly used in a view has to be added here.
    const std::pair<const char*, int> functions[] = {{"cvn_schema", 1},      {"cvn_type_name", 1},
                                                     {"cvn_type_length", 1}, {"cvn_type_precision", 1},
                                                     {"cvn_type_scale", 1},  {"cvn_segment_bytes", 2}};
    // One body that returns null serves them all, because what the functions compute has no
    // influence on the question asked here.
    for (const auto& [name, args] : functions)
        sqlite3_create_function(
            db, name, args, SQLITE_UTF8, nullptr,
            [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }, nullptr, nullptr);
    // The key values are parameters and not literals, and they stay unbound: EXPLAIN needs the
    // program, not its result. The views are named without SYS, as they are called inside the
    // database file.
    const char* const lookups[] = {
        "DBA_INDEXES WHERE OWNER = ?1 AND INDEX_NAME = ?2",
        "DBA_IND_COLUMNS WHERE INDEX_OWNER = ?1 AND INDEX_NAME = ?2",
        "DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2",
        "DBA_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2",
        "DBA_SEGMENTS WHERE OWNER = ?1 AND SEGMENT_NAME = ?2",
        "DBA_CONSTRAINTS WHERE OWNER = ?1 AND TABLE_NAME = ?2",
        "DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2",
    };
    for (const char* lookup : lookups) {
        sqlite3_stmt* st = nullptr;
        // With EXPLAIN in front, each step returns one instruction of the compiled program instead
        // of a row of the view. The ASSERT also catches a view that no longer compiles.
        ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN SELECT * FROM ") + lookup).c_str(), -1, &st, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        int temporary = 0;
        // Column 1 holds the instruction's name. OpenEphemeral is the one by which SQLite opens a
        // temporary table; each comparison adds 0 or 1, so the sum is the number of such tables.
        while (sqlite3_step(st) == SQLITE_ROW)
            temporary += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == "OpenEphemeral";
        // The statement is finalized in each round, since sqlite3_close refuses to close a
        // connection that still has statements open.
        sqlite3_finalize(st);
        EXPECT_EQ(temporary, 0) << lookup;
    }
    sqlite3_close(db);
}

// A storage script as the implementation files write it, run on a copy,
// shows in the dictionary views at once (directly and, for the older
// variant, without the columns it lacks).
TEST_F(DemoInstance, StorageDdlShowsInTheViewsAtOnce)
{
    // The script creates a user with a password in each variant, and hashing at full cost would
    // slow the test. The setting belongs to no single connection, so it is switched back at the
    // end.
    CVN_SetCheapPasswordHashing(true);
    // The same script and the same expected rows for both variants, so the checks keep to columns
    // that the older one has.
    for (const char* service : {"demo", "demo_older"}) {
        CVN_Logon logon;
        LogOn(logon, service);
        // The order matters: the tablespace comes before the user whose default it is, the user
        // BATCH before the objects in that schema, and the table JOBS before its index and its
        // synonym. The first refusal ends the test, since later statements depend on earlier ones.
        for (const char* sql :
             {"CREATE TABLESPACE BIG_DATA DATAFILE '/u07/corvan/demo/big01.dbf' SIZE 20M DEFAULT STORAGE "
              "(INITIAL 1M NEXT 1M PCTINCREASE 0)",
              "ALTER TABLESPACE USERS ADD DATAFILE '/u03/corvan/demo/users03.dbf' SIZE 50M",
              "CREATE PUBLIC ROLLBACK SEGMENT RBS07 TABLESPACE RBS STORAGE (INITIAL 200K NEXT 200K OPTIMAL 1M)",
              "ALTER ROLLBACK SEGMENT RBS07 ONLINE",
              "CREATE USER BATCH IDENTIFIED BY Batch_1 DEFAULT TABLESPACE BIG_DATA TEMPORARY TABLESPACE TEMP "
              "QUOTA UNLIMITED ON BIG_DATA",
              "ALTER USER HR QUOTA 20M ON USERS",
              "CREATE TABLE BATCH.JOBS (JOB_ID NUMBER(8) CONSTRAINT JOBS_PK PRIMARY KEY USING INDEX TABLESPACE "
              "OE_INDEX, NAME VARCHAR2(30)) TABLESPACE BIG_DATA STORAGE (INITIAL 2M NEXT 1M) PCTFREE 20",
              "CREATE INDEX BATCH.JOBS_NAME_IX ON BATCH.JOBS (NAME) TABLESPACE OE_INDEX STORAGE (INITIAL 512K)",
              "CREATE CLUSTER BATCH.RUNS (JOB_ID NUMBER(8)) SIZE 512 HASHKEYS 100",
              "CREATE SYNONYM BATCH.ORDERS FOR OE.ORDERS", "CREATE PUBLIC SYNONYM BATCH_JOBS FOR BATCH.JOBS"})
            ASSERT_EQ(Exec(logon, sql), CVN_OK) << service << ": " << sql << "\n " << logon.ErrorText(CVN_OK);
        // Several numbers follow from the script. INITIAL 512K is 524288 and the quota of 20M is
        // 20971520, while an unlimited quota shows as -1. HASHKEYS 100 is rounded up to the prime
        // 101. RBS07 has 409600 bytes, two extents of 200K. The new 50M file is 25600 of the 77824
        // blocks of USERS. JOBS_PK names a tablespace but no STORAGE, so it shows an initial
        // extent of 10240.
        const char* const checks[][2] = {
            {"SELECT INITIAL_EXTENT, STATUS FROM SYS.DBA_TABLESPACES WHERE TABLESPACE_NAME = 'BIG_DATA'",
             "1048576|ONLINE"},
            {"SELECT COUNT(*), SUM(BYTES) / 2048 FROM SYS.DBA_DATA_FILES WHERE TABLESPACE_NAME = 'USERS'", "3|77824"},
            {"SELECT OWNER, STATUS FROM SYS.DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS07'", "PUBLIC|ONLINE"},
            {"SELECT SEGMENT_TYPE, BYTES FROM SYS.DBA_SEGMENTS WHERE SEGMENT_NAME = 'RBS07'", "ROLLBACK|409600"},
            {"SELECT DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE FROM SYS.DBA_USERS WHERE USERNAME = 'BATCH'",
             "BIG_DATA|TEMP"},
            {"SELECT TABLESPACE_NAME, MAX_BYTES FROM SYS.DBA_TS_QUOTAS WHERE USERNAME IN ('BATCH', 'HR') ORDER BY 1",
             "BIG_DATA|-1;USERS|20971520"},
            {"SELECT TABLESPACE_NAME, PCT_FREE, INITIAL_EXTENT, NEXT_EXTENT FROM SYS.DBA_TABLES WHERE OWNER = "
             "'BATCH' AND TABLE_NAME = 'JOBS'",
             "BIG_DATA|20|2097152|1048576"},
            {"SELECT INDEX_NAME, TABLESPACE_NAME, INITIAL_EXTENT FROM SYS.DBA_INDEXES WHERE TABLE_OWNER = 'BATCH' "
             "ORDER BY 1",
             "JOBS_NAME_IX|OE_INDEX|524288;JOBS_PK|OE_INDEX|10240"},
            {"SELECT CLUSTER_TYPE, FUNCTION, HASHKEYS FROM SYS.DBA_CLUSTERS WHERE OWNER = 'BATCH'", "HASH|DEFAULT|101"},
            {"SELECT COLUMN_NAME FROM SYS.DBA_TAB_COLUMNS WHERE OWNER = 'BATCH' AND TABLE_NAME = 'RUNS'", "JOB_ID"},
            {"SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME FROM SYS.DBA_SYNONYMS WHERE OWNER = 'BATCH' OR "
             "SYNONYM_NAME = 'BATCH_JOBS' ORDER BY 1",
             "BATCH|ORDERS|OE|ORDERS;PUBLIC|BATCH_JOBS|BATCH|JOBS"},
            {"SELECT OBJECT_TYPE FROM SYS.DBA_OBJECTS WHERE OWNER = 'BATCH' ORDER BY 1",
             "CLUSTER;INDEX;INDEX;SYNONYM;TABLE"},
            {"SELECT U.NAME FROM SYS.OBJ$ O, SYS.USER$ U WHERE O.OWNER# = U.USER# AND O.NAME = 'RUNS'", "BATCH"},
        };
        // Checks after the whole script has run, and goes on after a mismatch, so one run shows
        // every view that differs and in which variant.
        for (const auto& c : checks)
            EXPECT_EQ(Rows(logon, c[0]), c[1]) << service << ": " << c[0];
        // The new user is real and not just a row in DBA_USERS: the password given in CREATE USER
        // opens a session.
        CVN_Logon batch;
        EXPECT_EQ(batch.LogOn(std::string("batch/Batch_1@") + service), CVN_OK);
    }
    CVN_SetCheapPasswordHashing(false);
}

// Samples the counters, runs a workload in another process and samples again, so the counters have
// to be kept where separate processes share them.
TEST_F(DemoInstance, SystemStatisticsMoveWithTheWorkload)
{
    const char* names[] = {"parse count (total)", "execute count", "table scan rows gotten",
                           "user commits",        "redo entries",  "sorts (memory)"};
    // Logs on anew for each sample and ends the session with it, so the second sample does not
    // rest on anything the first connection remembered. Fills one value for each name, in the
    // order of `names`.
    auto sample = [&](long long* values) {
        CVN_Logon logon;
        LogOn(logon);
        for (int k = 0; k < 6; ++k)
            values[k] = std::atoll(
                Rows(logon, std::string("SELECT VALUE FROM V$SYSSTAT WHERE NAME = '") + names[k] + "'").c_str());
    };
    long long before[6], after[6];
    sample(before);
    // Runs the administration program through the shell, as a user would; the paths stand in
    // single quotes so that blanks in them do no harm. Its output is thrown away and the exit
    // status alone is checked.
    std::string cmd = std::string(CVNADM_PATH) + " run '" + dir_ + "/demo.db' '" + CVN_INSTANCE_DIR +
        "/workload.sql' --schema OE > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    sample(after);
    // Sampling itself counts as work, hence the margin: from a value of 10 the counter must reach
    // at least 12 to pass.
    for (int k = 0; k < 6; ++k)
        EXPECT_GT(after[k], before[k] + 1) << names[k];  // more than the sampling itself
    // A session sees its own work before it commits.
    CVN_Logon logon;
    LogOn(logon);
    // Taken on the same connection as the scan that follows, with no commit in between, so the
    // difference is this session's own work.
    long long scanned =
        std::atoll(Rows(logon, "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'table scan rows gotten'").c_str());
    EXPECT_TRUE(
        Matches(Rows(logon, "SELECT COUNT(*) FROM OE.ORDER_ITEMS WHERE PRODUCT_ID = 389"), "*"));  // a full scan
    // The scan reads ORDER_ITEMS from end to end to find one product, so the counter must rise by
    // the rows read, at least 60,000, and not by the few that match.
    EXPECT_GE(std::atoll(Rows(logon, "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'table scan rows gotten'").c_str()),
              scanned + 60000);
}

TEST_F(DemoInstance, TheViewsAnswerThroughADatabaseLink)
{
    // The test's own table lies in the repository; the views it reads lie in the demo database
    // behind the link.
    MakeRepository("ZE_ID NUMBER, ZE_NAME VARCHAR2(70)", {{"demolink", "demo"}});
    ASSERT_FALSE(HasFatalFailure());
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK);
    ASSERT_EQ(Exec(logon, "INSERT INTO ZE_OBJECT VALUES (1, 'DEMO')"), CVN_OK);  // a repository transaction is open
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM SYS.DBA_TAB_COLUMNS@DEMOLINK WHERE OWNER='OE' AND TABLE_NAME='ORDERS'"),
              "7");
    // The key of ORDER_ITEMS has two columns, one row for each.
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM SYS.DBA_IND_COLUMNS@DEMOLINK WHERE INDEX_NAME='ORDER_ITEMS_PK'"), "2");
    // The same question as in the table of direct queries, with the same answer 3: the conditions
    // are applied to the linked view as to the local one.
    EXPECT_EQ(Rows(logon,
                   "SELECT COUNT(*) FROM SYS.DBA_TABLES@DEMOLINK WHERE OWNER <> 'SYS' AND (DEGREE > 1 OR "
                   "INSTANCES > 1)"),
              "3");
    EXPECT_EQ(Rows(logon, "SELECT NAME FROM V$DATABASE@DEMOLINK"), "DEMO");
    // A name without a link still means the repository's table, and the row inserted before the
    // linked queries is still there in the open transaction.
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM ZE_OBJECT"), "1");
}

// owner.name@link is that owner's object on the linked instance, as the name
// is without the link; name@link resolves in the link's user's schema (SYSTEM
// here), else in the one schema holding it.
TEST_F(DemoInstance, QualifiedNamesReachTheirOwnersObjectThroughALink)
{
    MakeRepository("ZE_ID NUMBER", {{"demolink", "demo"}, {"hq.world", "demo"}});
    ASSERT_FALSE(HasFatalFailure());
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK);
    // Each entry is a way to write a name, with the table it must reach or the error it must give.
    // The owners' tables of one name are told apart by content: REGIONS of OE has 4 rows with 4 as
    // highest key, that of SALES has 2 rows with 20.
    const struct {
        const char* from;  // read as SELECT COUNT(*), MAX(<key>) FROM <from>
        // The column to take the maximum of, written as it stands in the statement, so a
        // lower-case name carries its own quotes.
        const char* key;
        const char* rows;
    } cases[] = {
        {"OE.REGIONS@DEMOLINK", "REGION_ID", "4|4"},
        {"SALES.REGIONS@DEMOLINK", "REGION_ID", "2|20"},
        {"sales.regions@demolink", "REGION_ID", "2|20"},
        {"\"SALES\".\"REGIONS\"@DEMOLINK", "REGION_ID", "2|20"},
        {"OE.REGIONS@HQ.WORLD", "REGION_ID", "4|4"},
        {"SALES.REGIONS@hq.world", "REGION_ID", "2|20"},
        {"REGIONS@DEMOLINK", "REGION_ID", "ERROR 942"},  // two owners, neither SYSTEM
        {"COUNTRIES@DEMOLINK", "COUNTRY_ID", "10|US"},  // the one schema holding it
        {"\"oe\".REGIONS@DEMOLINK", "REGION_ID", "ERROR 942"},  // a quoted owner is kept exactly
        {"HR.REGIONS@DEMOLINK", "REGION_ID", "ERROR 942"},
        {"OE.\"order notes\"@DEMOLINK", "\"note_id\"", "40|40"},
        {"\"OE\"\" UNION SELECT 1, 1 FROM DUAL --\".REGIONS@DEMOLINK", "REGION_ID", "ERROR 942"},
        {"\"x'); DROP TABLE OE.REGIONS; --\".REGIONS@DEMOLINK", "REGION_ID", "ERROR 942"},
        {"\"*/ OE\".REGIONS@DEMOLINK", "REGION_ID", "ERROR 942"},
        {"X.OE.REGIONS@DEMOLINK", "REGION_ID", "ERROR 900"},
        {"OE.REGIONS@NOLINK", "REGION_ID", "ERROR 2019"},
    };
    for (const auto& c : cases) {
        // COUNT and MAX together make one short row that identifies the table; a count alone could
        // agree by chance.
        const std::string sql = std::string("SELECT COUNT(*), MAX(") + c.key + ") FROM " + c.from;
        // The errors differ by cause: 942 when the owner or table is not found, 900 when the name
        // has one part too many, 2019 when there is no such link.
        EXPECT_TRUE(RowsMatch(Rows(logon, sql), c.rows)) << sql << "\n got: " << Rows(logon, sql);
    }
    // Looks at the linked database directly. The quoted owners above contain SQL text such as a
    // DROP TABLE, which has to be treated as part of a name and so leave OE.REGIONS with its 4
    // rows.
    CVN_Logon direct;
    LogOn(direct);
    EXPECT_EQ(Rows(direct, "SELECT COUNT(*) FROM OE.REGIONS"), "4");  // the hostile owners changed nothing
    // A synonym for owner.name@link keeps the owner.
    ASSERT_EQ(Exec(logon, "CREATE SYNONYM SALES_REGIONS FOR SALES.REGIONS@DEMOLINK"), CVN_OK);
    // The synonym is stored in three parts, owner, name and link. Without the owner,
    // REGIONS@DEMOLINK would be ambiguous and fail with 942, as in the cases above.
    EXPECT_EQ(Rows(logon, "SELECT BASE_OWNER, BASE_NAME, BASE_LINK FROM CVN_OBJECT WHERE NAME = 'SALES_REGIONS'"),
              "SALES|REGIONS|DEMOLINK");
}

}  // namespace
