// Storage administration recorded in the layer's storage catalogue:
// tablespaces and data files, rollback segments, physical clauses of tables
// and indexes, clusters and synonyms; each statement with the catalogue rows
// it changes, and the refusals with their codes (nothing of a refused
// statement stays).
#include "cvn_secret.h"
#include "cvn_test_env.h"

namespace {

// Each test runs storage statements through one session logged on as scott and compares the
// catalogue rows they leave with literal text. GoogleTest builds a new fixture per test, so each
// starts from a database holding just T0, and the row counts and file numbers below rely on that.
// In the expected text ';' parts rows and '|' parts columns, and an attribute the statement did
// not give reads back as -999. Tables of refused statements pair the SQL with its return code, and
// the row counts after them show that nothing was kept.
class StorageDdl : public ::testing::Test {
protected:
    // The assertion on the log-on is fatal, and a fatal failure in SetUp keeps the test body from
    // running, so no test goes on without a session.
    void SetUp() override
    {
        env_.MakeDatabase("stor", "CREATE TABLE T0 (A NUMBER);");
        ASSERT_EQ(logon_.LogOn("scott/tiger@stor"), CVN_OK) << logon_.ErrorText(logon_.ReturnCode());
    }
    // The ASSERT leaves just this helper, not the calling test, so after a failed Run the test's
    // later statements still execute. When several checks fail, start with the first; the others
    // may follow from it.
    void Run(const char* sql)
    {
        ASSERT_EQ(Exec(logon_, sql), CVN_OK) << sql << ": " << logon_.ErrorText(logon_.ReturnCode());
    }
    // Declared before logon_ because members are destroyed in reverse order: the session goes
    // first, while the environment it was opened in still exists.
    CvnTestEnv env_;
    CVN_Logon logon_;
};

TEST_F(StorageDdl, TablespacesAndTheirDataFiles)
{
    // K and M count in 1024s: 64K is stored as 65536, 128K as 131072, 10M as 10485760. MAXEXTENTS
    // UNLIMITED is kept as the number 2147483645, not as a word.
    Run("CREATE TABLESPACE DATA1 DATAFILE '/d/data1a.dbf' SIZE 10M, '/d/data1b.dbf' SIZE 512K REUSE "
        "DEFAULT STORAGE (INITIAL 64K NEXT 128K MINEXTENTS 2 MAXEXTENTS UNLIMITED PCTINCREASE 0)");
    // A size without a suffix is bytes, so 1025 stays 1025. With no DEFAULT STORAGE the tablespace
    // still gets full defaults: extents of 10240, at least 1 and at most 121, increase 50.
    Run("CREATE TABLESPACE SCRATCH DATAFILE '/d/scratch.dbf' SIZE 1025 OFFLINE TEMPORARY");
    EXPECT_EQ(Rows(logon_,
                   "SELECT NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, STATUS, "
                   "CONTENTS FROM CVN_TABLESPACE ORDER BY 1"),
              "DATA1|65536|131072|2|2147483645|0|ONLINE|PERMANENT;SCRATCH|10240|10240|1|121|50|OFFLINE|TEMPORARY");
    // File numbers run on across tablespaces: DATA1 takes 1 and 2, SCRATCH continues with 3.
    EXPECT_EQ(Rows(logon_, "SELECT FILE_ID, FILE_NAME, TABLESPACE_NAME, BYTES FROM CVN_DATA_FILE ORDER BY 1"),
              "1|/d/data1a.dbf|DATA1|10485760;2|/d/data1b.dbf|DATA1|524288;3|/d/scratch.dbf|SCRATCH|1025");
    Run("ALTER TABLESPACE DATA1 ADD DATAFILE '/d/data1c.dbf' SIZE 1M");
    // Only NEXT is named, giving 256 * 1024 = 262144. The status changes that follow share one
    // STATUS column, so READ ONLY replaces ONLINE there.
    Run("ALTER TABLESPACE DATA1 DEFAULT STORAGE (NEXT 256K)");
    Run("ALTER TABLESPACE SCRATCH ONLINE");
    Run("ALTER TABLESPACE DATA1 READ ONLY");
    EXPECT_EQ(Rows(logon_, "SELECT NAME, NEXT_EXTENT, STATUS FROM CVN_TABLESPACE ORDER BY 1"),
              "DATA1|262144|READ ONLY;SCRATCH|10240|ONLINE");
    Run("ALTER TABLESPACE DATA1 READ WRITE");
    Run("ALTER TABLESPACE DATA1 OFFLINE IMMEDIATE");
    EXPECT_EQ(Rows(logon_, "SELECT STATUS FROM CVN_TABLESPACE WHERE NAME = 'DATA1'"), "OFFLINE");
    // Two files came from the CREATE and one from ADD DATAFILE. Taking the tablespace offline
    // leaves their rows in place.
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_DATA_FILE WHERE TABLESPACE_NAME = 'DATA1'"), "3");

    // A segment in it: DROP needs INCLUDING CONTENTS, which drops its attributes too.
    Run("CREATE TABLE T1 (A NUMBER) TABLESPACE DATA1");
    // DATA1 is offline by now, yet it accepted T1, and its name and files still count as taken.
    // The DATA2 cases reuse one name on purpose: had an earlier one left its tablespace row, the
    // next would meet an existing name instead of the refusal it expects.
    const struct {
        const char* sql;
        int code;
    } refused[] = {
        {"CREATE TABLESPACE DATA1 DATAFILE '/d/other.dbf' SIZE 1M", CVN_TABLESPACE_EXISTS},
        {"CREATE TABLESPACE DATA2 DATAFILE '/d/data1a.dbf' SIZE 1M", CVN_FILE_IN_USE},
        {"CREATE TABLESPACE DATA2", CVN_INVALID_SQL},
        {"CREATE TABLESPACE DATA2 DATAFILE '/d/x.dbf'", CVN_INVALID_SQL},
        {"CREATE TABLESPACE DATA2 DATAFILE '/d/x.dbf' SIZE 1M SHRINK", CVN_INVALID_SQL},
        {"ALTER TABLESPACE NOWHERE ONLINE", CVN_NO_SUCH_TABLESPACE},
        {"ALTER TABLESPACE DATA1 BEGIN BACKUP", CVN_INVALID_SQL},
        {"DROP TABLESPACE NOWHERE", CVN_NO_SUCH_TABLESPACE},
        {"DROP TABLESPACE DATA1", CVN_TABLESPACE_NOT_EMPTY},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Exec(logon_, r.sql), r.code) << r.sql;
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_TABLESPACE"), "2");  // the failed CREATE left nothing
    // Three files of DATA1 and one of SCRATCH. The file /d/x.dbf, named in two refused statements,
    // must not have been entered.
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_DATA_FILE"), "4");
    Run("DROP TABLESPACE DATA1 INCLUDING CONTENTS");
    EXPECT_EQ(Rows(logon_, "SELECT NAME FROM CVN_TABLESPACE"), "SCRATCH");
    EXPECT_EQ(Rows(logon_, "SELECT FILE_NAME FROM CVN_DATA_FILE"), "/d/scratch.dbf");
    // Zero is right for the whole catalogue table because T0 was made without physical clauses and
    // has no row; the one row belonged to T1.
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_STORAGE"), "0");
}

TEST_F(StorageDdl, RollbackSegments)
{
    // The tablespace's defaults matter here: the rollback segments below take from them whatever
    // extent sizes their own STORAGE clause leaves out.
    Run("CREATE TABLESPACE RBS DATAFILE '/d/rbs.dbf' SIZE 10M DEFAULT STORAGE (INITIAL 100K NEXT 100K)");
    // INITIAL 20K overrides the tablespace's 100K and is stored as 20480, while NEXT is inherited
    // as 102400. MIN_EXTENTS comes out as 2 although no clause says so, unlike a tablespace, whose
    // default is 1. PUBLIC becomes the owner.
    Run("CREATE PUBLIC ROLLBACK SEGMENT R1 TABLESPACE RBS STORAGE (INITIAL 20K OPTIMAL 400K)");
    // Without PUBLIC the owner is SYS, not the SCOTT who runs the statement. OPTIMAL NULL is
    // accepted and reads back like a value that was not given.
    Run("CREATE ROLLBACK SEGMENT R2 TABLESPACE RBS STORAGE (OPTIMAL NULL)");
    EXPECT_EQ(Rows(logon_,
                   "SELECT NAME, OWNER, TABLESPACE_NAME, SEGMENT_ID, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
                   "OPTIMAL, STATUS FROM CVN_ROLLBACK_SEG ORDER BY 1"),
              "R1|PUBLIC|RBS|1|20480|102400|2|409600|OFFLINE;R2|SYS|RBS|2|102400|102400|2|-999|OFFLINE");
    // New segments start OFFLINE. Bringing R1 online here is also what makes its DROP fail further
    // down, while R2 stays offline and can be dropped.
    Run("ALTER ROLLBACK SEGMENT R1 ONLINE");
    Run("ALTER ROLLBACK SEGMENT R2 STORAGE (NEXT 50K MAXEXTENTS 200)");
    EXPECT_EQ(Rows(logon_, "SELECT NAME, NEXT_EXTENT, MAX_EXTENTS, STATUS FROM CVN_ROLLBACK_SEG ORDER BY 1"),
              "R1|102400|121|ONLINE;R2|51200|200|OFFLINE");
    const struct {
        // R3 is refused for its tablespace and then for an unknown storage word. A rollback
        // segment's tablespace must exist in the catalogue, which is stricter than for tables and
        // indexes.
        const char* sql;
        int code;
    } refused[] = {
        {"CREATE ROLLBACK SEGMENT R1 TABLESPACE RBS", CVN_ROLLBACK_SEGMENT_EXISTS},
        {"CREATE ROLLBACK SEGMENT R3 TABLESPACE NOWHERE", CVN_NO_SUCH_TABLESPACE},
        {"CREATE ROLLBACK SEGMENT R3 STORAGE (WHATEVER 1)", CVN_INVALID_SQL},
        {"ALTER ROLLBACK SEGMENT R9 ONLINE", CVN_NO_SUCH_ROLLBACK_SEGMENT},
        {"DROP ROLLBACK SEGMENT R1", CVN_ROLLBACK_SEGMENT_ONLINE},
        {"DROP ROLLBACK SEGMENT R9", CVN_NO_SUCH_ROLLBACK_SEGMENT},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Exec(logon_, r.sql), r.code) << r.sql;
    Run("DROP ROLLBACK SEGMENT R2");
    EXPECT_EQ(Rows(logon_, "SELECT NAME FROM CVN_ROLLBACK_SEG"), "R1");
}

TEST_F(StorageDdl, PhysicalClausesOfTablesAndIndexes)
{
    // USERS and INDX were never created in this database: a table or index records the tablespace
    // name it is given without needing a CVN_TABLESPACE row. INSTANCES DEFAULT reads back as -999,
    // the same as when nothing is said.
    Run("CREATE TABLE T1 (A NUMBER CONSTRAINT T1_PK PRIMARY KEY, B VARCHAR2(10)) TABLESPACE USERS PCTFREE 5 "
        "PCTUSED 60 INITRANS 2 MAXTRANS 100 STORAGE (INITIAL 20K NEXT 40K MINEXTENTS 1 MAXEXTENTS 50 PCTINCREASE 10 "
        "FREELISTS 3 FREELIST GROUPS 2) PARALLEL (DEGREE 4 INSTANCES DEFAULT) CACHE");
    Run("CREATE INDEX T1_B_IX ON T1 (B) TABLESPACE INDX STORAGE (INITIAL 8K) NOSORT");
    // Two rows, not three: the primary key's index T1_PK has no physical attributes yet and
    // therefore no row. An index does not copy its table's values either, so T1_B_IX shows just
    // its tablespace and its 8K.
    EXPECT_EQ(Rows(logon_,
                   "SELECT OWNER, SEGMENT_NAME, TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, "
                   "INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, "
                   "DEGREE, INSTANCES FROM CVN_STORAGE ORDER BY 2"),
              "SCOTT|T1|USERS|5|60|2|100|20480|40960|1|50|10|3|2|4|-999;"
              "SCOTT|T1_B_IX|INDX|-999|-999|-999|-999|8192|-999|-999|-999|-999|-999|-999|-999|-999");
    // ALTER changes what it names and keeps the rest; a key's engine index is an index too.
    Run("ALTER TABLE T1 PCTFREE 20 STORAGE (NEXT 80K)");
    // REBUILD with a TABLESPACE clause moves the recorded name from INDX to USERS.
    Run("ALTER INDEX T1_B_IX REBUILD TABLESPACE USERS");
    // The key's index goes by the constraint's name. This first ALTER creates its row, holding the
    // one attribute named.
    Run("ALTER INDEX T1_PK STORAGE (MAXEXTENTS UNLIMITED)");
    // NOPARALLEL is stored as degree 1, not as an absent value, so it overwrites the 4 from the
    // CREATE.
    Run("ALTER TABLE T1 NOPARALLEL");
    EXPECT_EQ(Rows(logon_,
                   "SELECT SEGMENT_NAME, TABLESPACE_NAME, PCT_FREE, NEXT_EXTENT, MAX_EXTENTS, DEGREE "
                   "FROM CVN_STORAGE ORDER BY 1"),
              "T1|USERS|20|81920|50|1;T1_B_IX|USERS|-999|-999|-999|-999;T1_PK|-999|-999|-999|2147483645|-999");
    // A rename takes the attributes along; a drop takes them and its indexes' away.
    Run("ALTER TABLE T1 RENAME TO T2");
    // Just the table's own row changes name; the indexes keep theirs and must still be found when
    // T2 is dropped.
    EXPECT_EQ(Rows(logon_, "SELECT SEGMENT_NAME FROM CVN_STORAGE ORDER BY 1"), "T1_B_IX;T1_PK;T2");
    // PCTFREE 100 is out of range, INITIAL lacks its value and ALLOCATE EXTENT is not supported.
    // An unknown index is reported with the code for an unknown table, so callers can't tell the
    // two apart by code.
    const struct {
        const char* sql;
        int code;
    } refused[] = {
        {"CREATE TABLE T3 (A NUMBER) PCTFREE 100", CVN_INVALID_SQL},
        {"CREATE TABLE T3 (A NUMBER) STORAGE (INITIAL)", CVN_INVALID_SQL},
        {"CREATE TABLE T3 (A NUMBER) SOMETHING ELSE", CVN_INVALID_SQL},
        {"CREATE TABLE T3 (A NUMBER) CLUSTER NOWHERE (A)", CVN_NO_SUCH_CLUSTER},
        {"ALTER INDEX NOWHERE STORAGE (NEXT 1K)", CVN_NO_SUCH_TABLE},
        {"ALTER TABLE T2 ALLOCATE EXTENT", CVN_INVALID_SQL},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Exec(logon_, r.sql), r.code) << r.sql;
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_OBJECT WHERE NAME = 'T3'"), "0");
    // One DROP has to remove three rows: T2's, T1_B_IX's and T1_PK's.
    Run("DROP TABLE T2");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_STORAGE"), "0");
}

TEST_F(StorageDdl, ClustersHoldTheirKeyAndTables)
{
    // Without HASHKEYS this is an INDEX cluster, stored with 0 hash keys. SIZE 1K goes to KEY_SIZE
    // as 1024, while the STORAGE clause goes to CVN_STORAGE.
    Run("CREATE CLUSTER C1 (K1 NUMBER(6), K2 VARCHAR2(8)) SIZE 1K TABLESPACE USERS STORAGE (INITIAL 40K)");
    // The number of hash keys is raised to a prime: 100 is stored as 101, and the 8 and 10 below
    // both as 11. HASH IS with a bare key column is recorded as COLUMN without an expression.
    Run("CREATE CLUSTER H1 (ID NUMBER(10)) HASHKEYS 100 HASH IS ID");
    // Anything beyond a plain column is kept as text under HASH EXPRESSION; H3, with no HASH IS,
    // is recorded as DEFAULT.
    Run("CREATE CLUSTER H2 (ID NUMBER(10), SUB NUMBER(3)) HASHKEYS 8 HASH IS MOD(ID + SUB, 7) SIZE 64");
    Run("CREATE CLUSTER H3 (ID NUMBER(10)) HASHKEYS 10");
    Run("CREATE INDEX C1_IX ON CLUSTER C1 PCTFREE 7");
    // Columns match the cluster key by position, not by name: Y NUMBER(6) stands for K1 and X
    // VARCHAR2(8) for K2. The catalogue must keep the clause's order, Y before X, although the
    // table declares X first.
    Run("CREATE TABLE T1 (X VARCHAR2(8), Y NUMBER(6), Z DATE) CLUSTER C1 (Y, X)");
    EXPECT_EQ(Rows(logon_,
                   "SELECT NAME, KEY_SIZE, CLUSTER_TYPE, FUNCTION, HASHKEYS, HASH_EXPRESSION FROM CVN_CLUSTER "
                   "ORDER BY 1"),
              "C1|1024|INDEX|-999|0|-999;H1|-999|HASH|COLUMN|101|-999;H2|64|HASH|HASH EXPRESSION|11|MOD(ID + SUB, 7);"
              "H3|-999|HASH|DEFAULT|11|-999");
    EXPECT_EQ(Rows(logon_, "SELECT NAME, TYPE, BASE_NAME FROM CVN_OBJECT WHERE NAME LIKE 'C1%' ORDER BY 1"),
              "C1|CLUSTER|-999;C1_IX|INDEX|C1");
    EXPECT_EQ(Rows(logon_, "SELECT CLUSTER_NAME, CLUSTER_COLUMNS FROM CVN_STORAGE WHERE SEGMENT_NAME = 'T1'"),
              "C1|[\"Y\",\"X\"]");
    // The cluster and its index each have a row of their own: C1 has the 40K, stored as 40960, and
    // C1_IX the PCTFREE 7.
    EXPECT_EQ(Rows(logon_,
                   "SELECT SEGMENT_NAME, PCT_FREE, INITIAL_EXTENT FROM CVN_STORAGE WHERE SEGMENT_NAME LIKE "
                   "'C1%' ORDER BY 1"),
              "C1|-999|40960;C1_IX|7|-999");
    // The cluster's name is taken in its owner's name space, its key has a column count.
    const struct {
        // T2 names one column for C1's two-column key and gets the same code as a missing cluster.
        // Tables, clusters and indexes compete for names, in both directions. HASH IS without
        // HASHKEYS is refused, and C1 can't go while T1 is in it.
        const char* sql;
        int code;
    } refused[] = {
        {"CREATE TABLE C1 (A NUMBER)", CVN_NAME_IN_USE},
        {"CREATE CLUSTER T1 (A NUMBER)", CVN_NAME_IN_USE},
        {"CREATE TABLE T2 (A NUMBER) CLUSTER C1 (A)", CVN_NO_SUCH_CLUSTER},
        {"CREATE INDEX C1_IX ON CLUSTER C1", CVN_NAME_IN_USE},
        {"CREATE INDEX C9_IX ON CLUSTER C9", CVN_NO_SUCH_CLUSTER},
        {"CREATE CLUSTER C2 (A NUMBER) HASH IS A", CVN_INVALID_SQL},
        {"DROP CLUSTER C1", CVN_CLUSTER_NOT_EMPTY},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Exec(logon_, r.sql), r.code) << r.sql;
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_OBJECT WHERE NAME IN ('T2', 'C2', 'C9_IX')"), "0");
    // The table must go first, since a plain DROP CLUSTER refuses a cluster that still has tables.
    // C1_IX needs no statement of its own; it leaves with the cluster.
    Run("DROP TABLE T1");
    Run("DROP CLUSTER C1");
    EXPECT_EQ(Rows(logon_, "SELECT NAME FROM CVN_CLUSTER ORDER BY 1"), "H1;H2;H3");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_OBJECT WHERE NAME LIKE 'C1%'"), "0");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_STORAGE"), "0");
    EXPECT_EQ(Rows(logon_, "SELECT TABLE_NAME FROM USER_TABLES ORDER BY 1"), "T0");  // no cluster's engine table
}

// DROP CLUSTER ... INCLUDING TABLES takes the cluster's tables with their
// keys, indexes, grants and attributes; other tables stay.
TEST_F(StorageDdl, DroppingAClusterIncludingTablesTakesItsTables)
{
    Run("CREATE CLUSTER C1 (K NUMBER(6))");
    Run("CREATE INDEX C1_IX ON CLUSTER C1");
    // K is both the primary key and the cluster column, so the drop must also clear a constraint
    // and the key's index.
    Run("CREATE TABLE T1 (K NUMBER(6) CONSTRAINT T1_PK PRIMARY KEY, A VARCHAR2(8)) CLUSTER C1 (K) PCTFREE 5");
    Run("CREATE TABLE T2 (B NUMBER(6), K NUMBER(6)) CLUSTER C1 (K)");
    Run("CREATE INDEX T2_B_IX ON T2 (B) STORAGE (INITIAL 20K)");
    Run("CREATE TABLE T3 (K NUMBER(6))");
    Run("INSERT INTO T1 VALUES (1, 'a')");
    Run("CREATE USER CLERK IDENTIFIED BY Pw_1");
    Run("GRANT SELECT ON T1 TO CLERK");
    // A grant by column is recorded in CVN_COL_PRIV, apart from the table grant on T1, so both
    // catalogue tables have something to lose.
    Run("GRANT UPDATE (B) ON T2 TO CLERK");
    // Both refusals must leave the cluster whole, or the full form below would have nothing left
    // to drop.
    EXPECT_EQ(Exec(logon_, "DROP CLUSTER C1 INCLUDING"), CVN_INVALID_SQL);
    EXPECT_EQ(Exec(logon_, "DROP CLUSTER C1"), CVN_CLUSTER_NOT_EMPTY);
    Run("DROP CLUSTER C1 INCLUDING TABLES CASCADE CONSTRAINTS");
    EXPECT_EQ(Rows(logon_, "SELECT NAME, TYPE FROM CVN_OBJECT WHERE OWNER = 'SCOTT' AND TYPE <> 'USER' ORDER BY 1"),
              "T0|TABLE;T3|TABLE");
    EXPECT_EQ(Exec(logon_, "SELECT COUNT(*) FROM T1"), CVN_NO_SUCH_TABLE);
    // Zero for whole catalogue tables works because T0 and T3 carry no constraints, grants or
    // physical clauses, and CLERK was given nothing beyond T1 and T2.
    for (const char* left : {"CVN_STORAGE", "CVN_CLUSTER", "CVN_CONSTRAINT", "CVN_PRIV", "CVN_COL_PRIV"})
        EXPECT_EQ(Rows(logon_, std::string("SELECT COUNT(*) FROM ") + left), "0") << left;
    EXPECT_EQ(Rows(logon_, "SELECT TABLE_NAME FROM USER_TABLES ORDER BY 1"), "T0;T3");
    Run("CREATE TABLE T1 (K NUMBER(6))");  // the name is free again
}

TEST_F(StorageDdl, SynonymsAreRecordedNotFollowed)
{
    // The unqualified target is completed with the current user, so BASE_OWNER becomes SCOTT.
    Run("CREATE SYNONYM S1 FOR T0");
    // The target is itself a synonym and is stored as S1, not resolved to T0.
    Run("CREATE PUBLIC SYNONYM P1 FOR SCOTT.S1");
    // LOOP2 does not exist yet, and the next statement closes a circle. Both are accepted because
    // a target is not looked up at creation.
    Run("CREATE SYNONYM HR.LOOP1 FOR HR.LOOP2");
    Run("CREATE SYNONYM HR.LOOP2 FOR HR.LOOP1");
    // For a target behind a link the owner is left open instead of being filled with SCOTT, and
    // the link name gets its own column.
    Run("CREATE SYNONYM R1 FOR ORDERS@HQ.WORLD");
    EXPECT_EQ(Rows(logon_,
                   "SELECT OWNER, NAME, BASE_OWNER, BASE_NAME, BASE_LINK FROM CVN_OBJECT WHERE TYPE = 'SYNONYM' "
                   "ORDER BY 1, 2"),
              "HR|LOOP1|HR|LOOP2|-999;HR|LOOP2|HR|LOOP1|-999;PUBLIC|P1|SCOTT|S1|-999;SCOTT|R1|-999|ORDERS|HQ.WORLD;"
              "SCOTT|S1|SCOTT|T0|-999");
    // OR REPLACE is what permits the taken name; the same CREATE without it is refused below. T9
    // does not exist either.
    Run("CREATE OR REPLACE SYNONYM S1 FOR SCOTT.T9");
    EXPECT_EQ(Rows(logon_, "SELECT BASE_NAME FROM CVN_OBJECT WHERE NAME = 'S1'"), "T9");
    // A private synonym shares its name space with tables, hence the clash with T0. PUBLIC can't
    // be combined with an owner, and DROP PUBLIC does not fall back to the private S1.
    const struct {
        const char* sql;
        int code;
    } refused[] = {
        {"CREATE SYNONYM S1 FOR T0", CVN_NAME_IN_USE},
        {"CREATE SYNONYM T0 FOR T0", CVN_NAME_IN_USE},
        {"CREATE PUBLIC SYNONYM SCOTT.P2 FOR T0", CVN_INVALID_SQL},
        {"DROP SYNONYM S9", CVN_NO_SUCH_SYNONYM},
        {"DROP PUBLIC SYNONYM S1", CVN_NO_SUCH_PUBLIC_SYNONYM},
    };
    for (const auto& r : refused)
        EXPECT_EQ(Exec(logon_, r.sql), r.code) << r.sql;
    Run("DROP SYNONYM S1");
    Run("DROP PUBLIC SYNONYM P1");
    EXPECT_EQ(Rows(logon_, "SELECT NAME FROM CVN_OBJECT WHERE TYPE = 'SYNONYM' ORDER BY 1"), "LOOP1;LOOP2;R1");
}

TEST_F(StorageDdl, CreatedUsersLogOnUntilDropped)
{
    // Must precede the first CREATE USER so that the passwords in this test are hashed the cheap
    // way. It is set through a free function and not on the session, which is why the test puts it
    // back at its end.
    CVN_SetCheapPasswordHashing(true);
    // Unlike a table's, a user's tablespaces are looked up, so USERS and TEMP have to exist before
    // ADAMS names them.
    Run("CREATE TABLESPACE USERS DATAFILE '/d/users.dbf' SIZE 10M");
    Run("CREATE TABLESPACE TEMP DATAFILE '/d/temp.dbf' SIZE 10M TEMPORARY");
    Run("CREATE USER ADAMS IDENTIFIED BY Secret_7 DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE TEMP "
        "QUOTA 10M ON USERS QUOTA UNLIMITED ON TEMP");
    // Double quotes allow a password with a space. BLAKE names no tablespaces and gets SYSTEM for
    // both, with no quota rows.
    Run("CREATE USER BLAKE IDENTIFIED BY \"two words\"");
    EXPECT_EQ(Rows(logon_, "SELECT NAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE FROM CVN_USER_ATTR ORDER BY 1"),
              "ADAMS|USERS|TEMP;BLAKE|SYSTEM|SYSTEM");
    // An unlimited quota is stored as -1, and 10M as 10485760.
    EXPECT_EQ(Rows(logon_, "SELECT USERNAME, TABLESPACE_NAME, MAX_BYTES FROM CVN_TS_QUOTA ORDER BY 2"),
              "ADAMS|TEMP|-1;ADAMS|USERS|10485760");
    {
        CVN_Logon adams;
        EXPECT_EQ(adams.LogOn("adams/Secret_7@stor"), CVN_OK) << adams.ErrorText(adams.ReturnCode());
        CVN_Logon wrong, blake;
        EXPECT_EQ(wrong.LogOn("adams/secret_7@stor"), CVN_LOGON_DENIED);  // the password as written
        EXPECT_EQ(blake.LogOn("blake/two words@stor"), CVN_OK) << blake.ErrorText(blake.ReturnCode());
    }
    // QUOTA 0 deletes the quota row instead of storing a zero, so TEMP's is the one left.
    Run("ALTER USER ADAMS IDENTIFIED BY Other_8 QUOTA 0 ON USERS DEFAULT TABLESPACE TEMP");
    EXPECT_EQ(Rows(logon_, "SELECT DEFAULT_TABLESPACE FROM CVN_USER_ATTR WHERE NAME = 'ADAMS'"), "TEMP");
    EXPECT_EQ(Rows(logon_, "SELECT TABLESPACE_NAME FROM CVN_TS_QUOTA"), "TEMP");
    {
        CVN_Logon old, adams;
        EXPECT_EQ(old.LogOn("adams/Secret_7@stor"), CVN_LOGON_DENIED);
        EXPECT_EQ(adams.LogOn("adams/Other_8@stor"), CVN_OK);
        // ADAMS needs a table of his own here: it is what makes the plain DROP USER below ask for
        // CASCADE.
        EXPECT_EQ(Exec(adams, "CREATE TABLE ADAMS_T (A NUMBER)"), CVN_OK);
    }
    // Refusals change nothing, and no text holds a password.
    const struct {
        // SCOTT counts as existing though no CREATE USER ran for him. A password may be bare or in
        // double quotes, but not in single quotes, empty, or 31 characters long as in the seventh
        // case.
        const char* sql;
        int code;
    } refused[] = {
        {"CREATE USER ADAMS IDENTIFIED BY Pw_1", CVN_USER_EXISTS},
        {"CREATE USER SCOTT IDENTIFIED BY Pw_1", CVN_USER_EXISTS},
        {"CREATE USER NOPW IDENTIFIED BY \"\"", CVN_INVALID_SQL},
        {"CREATE USER NOPW IDENTIFIED BY ''", CVN_INVALID_SQL},
        {"CREATE USER NOPW IDENTIFIED BY 'Pw_1'", CVN_INVALID_SQL},
        {"CREATE USER NOPW IDENTIFIED EXTERNALLY", CVN_INVALID_SQL},
        {"CREATE USER NOPW IDENTIFIED BY Pw_1234567890123456789012345678", CVN_INVALID_SQL},
        {"CREATE USER NOPW IDENTIFIED BY Pw_1 DEFAULT TABLESPACE NOWHERE", CVN_NO_SUCH_TABLESPACE},
        {"CREATE USER NOPW", CVN_INVALID_SQL},
        {"ALTER USER NOBODY IDENTIFIED BY Pw_1", CVN_NO_SUCH_USER},
        {"DROP USER NOBODY", CVN_NO_SUCH_USER},
        {"DROP USER ADAMS", CVN_CASCADE_NEEDED},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(Exec(logon_, r.sql), r.code) << r.sql;
        // The overlong password also begins with Pw_1, so this search would find it in a message
        // too.
        EXPECT_EQ(logon_.ErrorText(r.code).find("Pw_1"), std::string::npos) << logon_.ErrorText(r.code);
    }
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_USER_ATTR WHERE NAME = 'NOPW'"), "0");
    CVN_Logon nopw;
    EXPECT_EQ(nopw.LogOn("nopw/Pw_1@stor"), CVN_LOGON_DENIED);
    // A log-on user of the administration program is known to ALTER USER.
    Run("ALTER USER SCOTT QUOTA 1M ON USERS");
    EXPECT_EQ(Rows(logon_, "SELECT MAX_BYTES FROM CVN_TS_QUOTA WHERE USERNAME = 'SCOTT'"), "1048576");

    Run("DROP USER ADAMS CASCADE");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_OBJECT WHERE OWNER = 'ADAMS'"), "0");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_TS_QUOTA WHERE USERNAME = 'ADAMS'"), "0");
    EXPECT_EQ(Exec(logon_, "SELECT COUNT(*) FROM ADAMS.ADAMS_T"), CVN_NO_SUCH_TABLE);
    CVN_Logon adams;
    EXPECT_EQ(adams.LogOn("adams/Other_8@stor"), CVN_LOGON_DENIED);
    // BLAKE owns nothing, so no CASCADE is needed.
    Run("DROP USER BLAKE");
    // Reached even after failed checks, since EXPECT continues and the ASSERT in Run leaves just
    // Run.
    CVN_SetCheapPasswordHashing(false);
}

TEST_F(StorageDdl, GrantsAndRolesAreRecorded)
{
    CVN_SetCheapPasswordHashing(true);
    Run("CREATE TABLE T1 (A NUMBER, B NUMBER)");
    Run("CREATE USER CLERK IDENTIFIED BY Pw_1");
    Run("CREATE ROLE READER");
    Run("CREATE ROLE GUARDED IDENTIFIED BY Role_pw_2");
    // Keywords are folded, so the lower-case privilege is recorded as CREATE TABLE.
    Run("GRANT CREATE SESSION, create table TO CLERK WITH ADMIN OPTION");
    Run("GRANT READER, CONNECT TO CLERK");
    // Two grantees each get SELECT as a table grant and UPDATE as two column grants: two rows in
    // CVN_PRIV and four in CVN_COL_PRIV.
    Run("GRANT SELECT, UPDATE (A, B) ON T1 TO READER, PUBLIC WITH GRANT OPTION");
    Run("GRANT ALL PRIVILEGES ON SCOTT.T0 TO CLERK");
    Run("GRANT SELECT ON T0 TO CLERK WITH GRANT OPTION");  // a second grant only adds the option
    EXPECT_EQ(Rows(logon_,
                   "SELECT ROLE, PASSWORD_REQUIRED FROM (SELECT NAME AS ROLE, PASSWORD_REQUIRED FROM CVN_ROLE)"
                   " WHERE ROLE IN ('READER', 'GUARDED', 'DBA') ORDER BY 1"),
              "DBA|NO;GUARDED|YES;READER|NO");
    EXPECT_EQ(Rows(logon_,
                   "SELECT GRANTEE, KIND, PRIVILEGE, OWNER, TABLE_NAME, GRANTOR, WITH_OPTION FROM CVN_PRIV"
                   " WHERE KIND <> 'T' OR TABLE_NAME = 'T1' ORDER BY 1, 2, 3"),
              "CLERK|R|CONNECT|||SCOTT|NO;CLERK|R|READER|||SCOTT|NO;CLERK|S|CREATE SESSION|||SCOTT|YES;"
              "CLERK|S|CREATE TABLE|||SCOTT|YES;PUBLIC|T|SELECT|SCOTT|T1|SCOTT|YES;READER|T|SELECT|SCOTT|T1|SCOTT|YES");
    // UPDATE (A, B): a grant on each column, not on the table.
    EXPECT_EQ(
        Rows(logon_,
             "SELECT GRANTEE, PRIVILEGE, OWNER, TABLE_NAME, COLUMN_NAME, GRANTOR, GRANTABLE FROM CVN_COL_PRIV"
             " ORDER BY 1, 5"),
        "PUBLIC|UPDATE|SCOTT|T1|A|SCOTT|YES;PUBLIC|UPDATE|SCOTT|T1|B|SCOTT|YES;READER|UPDATE|SCOTT|T1|A|SCOTT|YES;"
        "READER|UPDATE|SCOTT|T1|B|SCOTT|YES");
    // ALL PRIVILEGES is expanded into eight single rows, so parts of it can be revoked later. The
    // repeated SELECT changed its own row to YES and added none.
    EXPECT_EQ(Rows(logon_, "SELECT PRIVILEGE || ':' || WITH_OPTION FROM CVN_PRIV WHERE TABLE_NAME = 'T0' ORDER BY 1"),
              "ALTER:NO;DELETE:NO;EXECUTE:NO;INDEX:NO;INSERT:NO;REFERENCES:NO;SELECT:YES;UPDATE:NO");
    Run("REVOKE INSERT, DELETE ON T0 FROM CLERK CASCADE CONSTRAINTS");
    Run("REVOKE CREATE TABLE, READER FROM CLERK");
    // CLERK had 12 rows: two roles, two system privileges and eight on T0. The two REVOKEs took
    // four of them.
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_PRIV WHERE GRANTEE = 'CLERK'"), "8");
    const struct {
        // Repeating the REVOKEs gives a different code for an object privilege, a role and a
        // system privilege. Users and roles share one name space, so CLERK can't be a role nor
        // READER a user. Column grants can't be revoked column by column, and SELECT takes no
        // column list.
        const char* sql;
        int code;
    } refused[] = {
        {"GRANT CREATE SESSION TO NOBODY", CVN_NO_SUCH_GRANTEE},
        {"GRANT NO_SUCH_ROLE TO CLERK", CVN_NO_SUCH_ROLE},
        {"GRANT SELECT ON T9 TO CLERK", CVN_NO_SUCH_TABLE},
        {"GRANT CREATE SESSION ON T0 TO CLERK", CVN_INVALID_PRIVILEGE},
        {"GRANT SELECT ON T0 TO CLERK WITH ADMIN OPTION", CVN_INVALID_SQL},
        {"GRANT SELECT ON T0", CVN_INVALID_SQL},
        {"REVOKE INSERT ON T0 FROM CLERK", CVN_NOT_GRANTED},
        {"REVOKE READER FROM CLERK", CVN_ROLE_NOT_GRANTED},
        {"REVOKE CREATE TABLE FROM CLERK", CVN_PRIVILEGE_NOT_GRANTED},
        {"CREATE ROLE READER", CVN_ROLE_EXISTS},
        {"CREATE ROLE CLERK", CVN_ROLE_EXISTS},
        {"CREATE USER READER IDENTIFIED BY Pw_1", CVN_USER_EXISTS},
        {"DROP ROLE NOBODY", CVN_NO_SUCH_ROLE},
        {"DROP ROLE CONNECT", CVN_PRIVILEGES},
        {"CREATE ROLE R2 IDENTIFIED BY 'Role_pw_2'", CVN_INVALID_SQL},
        {"GRANT UPDATE (C) ON T1 TO CLERK", CVN_INVALID_IDENTIFIER},
        {"GRANT SELECT (A) ON T1 TO CLERK", CVN_INVALID_SQL},
        {"GRANT UPDATE (A ON T1 TO CLERK", CVN_INVALID_SQL},
        {"REVOKE UPDATE (A) ON T1 FROM READER", CVN_REVOKE_BY_COLUMN},
        {"REVOKE UPDATE ON T0 FROM READER", CVN_NOT_GRANTED},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(Exec(logon_, r.sql), r.code) << r.sql;
        EXPECT_EQ(logon_.ErrorText(r.code).find("Role_pw_2"), std::string::npos) << logon_.ErrorText(r.code);
    }
    // CLERK's eight plus SELECT on T1 for READER and PUBLIC.
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_PRIV"), "10");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_COL_PRIV"), "4");
    // What goes with a role, a table, a user; a renamed table keeps its grants.
    Run("ALTER TABLE T1 RENAME TO T2");
    EXPECT_EQ(Rows(logon_, "SELECT DISTINCT TABLE_NAME FROM CVN_PRIV WHERE GRANTEE = 'PUBLIC'"), "T2");
    EXPECT_EQ(Rows(logon_, "SELECT DISTINCT TABLE_NAME FROM CVN_COL_PRIV"), "T2");
    // PUBLIC holds UPDATE by column alone, and that is enough for the table-wide REVOKE to
    // succeed. READER's column grants must not be touched.
    Run("REVOKE UPDATE ON T2 FROM PUBLIC");  // the whole table's: its column grants too
    EXPECT_EQ(Rows(logon_, "SELECT GRANTEE || '.' || COLUMN_NAME FROM CVN_COL_PRIV ORDER BY 1"), "READER.A;READER.B");
    Run("DROP ROLE READER");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_PRIV WHERE 'READER' IN (GRANTEE, PRIVILEGE)"), "0");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_COL_PRIV"), "0");
    Run("GRANT INSERT (A) ON T2 TO CLERK");
    Run("DROP TABLE T2");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_PRIV WHERE TABLE_NAME = 'T2'"), "0");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_COL_PRIV"), "0");
    // Grants held by a user don't call for CASCADE; CLERK's remaining rows simply go with him.
    // READER's went with the role and PUBLIC's with T2, which leaves zero.
    Run("DROP USER CLERK");
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_PRIV"), "0");
    CVN_SetCheapPasswordHashing(false);
}

// A role granted to a role makes no circle, directly or through others;
// ALTER ROLE changes what the role's enabling asks for.
TEST_F(StorageDdl, RoleGrantsMakeNoCircleAndAlterRoleChangesItsPassword)
{
    // R_C now reaches R_A twice, directly and through R_B. Two paths to one role are no circle, so
    // the last grant must pass.
    for (const char* sql : {"CREATE ROLE R_A", "CREATE ROLE R_B", "CREATE ROLE R_C", "GRANT R_A TO R_B",
                            "GRANT R_B TO R_C", "GRANT R_A TO R_C"})
        Run(sql);
    // The circles are of length one, two and, for R_C to R_A, also through R_B. In the last
    // statement CONNECT alone would be fine, but the statement fails as a whole.
    for (const char* sql : {"GRANT R_A TO R_A", "GRANT R_B TO R_A", "GRANT R_C TO R_A", "GRANT CONNECT, R_C TO R_B"})
        EXPECT_EQ(Exec(logon_, sql), CVN_CIRCULAR_ROLE_GRANT) << sql;
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM CVN_PRIV WHERE GRANTEE = 'R_B'"), "1");  // CONNECT went back too
    Run("ALTER ROLE R_A IDENTIFIED BY Role_pw_3");
    Run("ALTER ROLE R_B IDENTIFIED EXTERNALLY");
    // ESCAPE makes the underscore literal; otherwise it would match any character and let in other
    // role names beginning with R.
    EXPECT_EQ(
        Rows(logon_,
             "SELECT NAME || ':' || PASSWORD_REQUIRED FROM CVN_ROLE WHERE NAME LIKE 'R!_%' ESCAPE '!' ORDER BY 1"),
        "R_A:YES;R_B:EXTERNAL;R_C:NO");
    Run("ALTER ROLE R_A NOT IDENTIFIED");
    EXPECT_EQ(Rows(logon_, "SELECT PASSWORD_REQUIRED FROM CVN_ROLE WHERE NAME = 'R_A'"), "NO");
    // ALTER ROLE needs a clause, and an empty password is refused in either kind of quotes.
    for (const auto& [sql, code] :
         {std::pair{"ALTER ROLE NOBODY NOT IDENTIFIED", CVN_NO_SUCH_ROLE}, std::pair{"ALTER ROLE R_A", CVN_INVALID_SQL},
          std::pair{"ALTER ROLE R_A IDENTIFIED BY ''", CVN_INVALID_SQL},
          std::pair{"ALTER ROLE R_A IDENTIFIED BY \"\"", CVN_INVALID_SQL}})
        EXPECT_EQ(Exec(logon_, sql), code) << sql;
}

TEST_F(StorageDdl, WhatHasNoCounterpartIsRefused)
{
    // These are refused as invalid SQL instead of being accepted without effect, so a script that
    // uses them notices.
    for (const char* sql : {"CREATE PROFILE P LIMIT SESSIONS_PER_USER 2", "CREATE DIRECTORY D AS '/tmp'",
                            "ALTER SYSTEM SWITCH LOGFILE", "ALTER PROFILE P LIMIT"})
        EXPECT_EQ(Exec(logon_, sql), CVN_INVALID_SQL) << sql;
}

}  // namespace
