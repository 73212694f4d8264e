// Dialect translation: each construct of the Corvan dialect executed on the
// engine against the fixture database and checked by its rows; the
// translator's refusals; script splitting.
#include "cvn_dialect.h"

#include "cvn_test_env.h"

namespace {

// One row of the table test below. The strings in `setup` run in order on a fresh copy of the
// fixture, then `sql` runs with `binds`, and the text of its result is compared with `rows`. A
// case whose main effect is a change, such as a DELETE, puts the change in `setup` and uses `sql`
// to read back what it left.
struct DialectCase {
    const char* name;
    std::vector<std::string> setup;  // run first (queries are fetched to the end)
    std::string sql;
    // Values by placeholder number, not by order of appearance: entry 0 is :1, entry 1 is :2, and
    // one value serves every use of its number. With {"100", "1"}, "ZE_PARENT = :2 AND ((:1 = 0)
    // OR (ZE_TYPE = :1))" asks for parent 1 and type 100, which gives 2 rows.
    std::vector<std::string> binds;
    // Expected result as Rows() prints it: values of a row joined by '|', rows joined by ';', and
    // a null shown as -999. A statement that fails prints "ERROR " and its code, so an expected
    // failure is written here like any other result, for example "ERROR 2289" for a sequence past
    // its limit.
    std::string rows;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const DialectCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sequence cases count draws, so their setup and expected rows must change together. C3 runs
// from 1 to 3 and is drawn three times in setup; the fourth draw wraps to 1. D3 starts at 0 and
// steps by -2: setup takes 0 and -2, the next value -4 lies below MINVALUE -3, so the draw wraps
// to MAXVALUE 0. S2 has no CYCLE, so its third draw fails. Row order is part of the comparison, so
// a query that returns several rows needs an ORDER BY unless its order is fixed otherwise.
const DialectCase kCases[] = {
    {"sysdate",
     {},
     "SELECT COUNT(*) FROM DUAL WHERE SYSDATE > TO_DATE('01/01/2020 00:00:00', 'MM/DD/YYYY HH24:MI:SS')",
     {},
     "1"},
    {"to_char_two_digit_year",
     {},
     "SELECT TO_CHAR(ZE_MOD_DATE, 'MM/DD/YY HH24:MI:SS') FROM ZE_OBJECT WHERE ZE_ID = 1",
     {},
     "05/31/96 13:45:07"},
    {"to_char_month_name",
     {},
     "SELECT TO_CHAR(ZE_MOD_DATE, 'DD-Mon-YYYY HH24:MI:SS') FROM ZE_OBJECT WHERE ZE_ID = 2",
     {},
     "02-Jan-2003 04:05:06"},
    {"to_date_month_name",
     {},
     "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_MOD_DATE = TO_DATE(:1, 'DD-Mon-YYYY HH24:MI:SS')",
     {"31-MAY-1996 13:45:07"},
     "1"},
    {"date_compared_as_text",
     {},
     "SELECT ZE_ID FROM ZE_OBJECT WHERE TO_CHAR(ZE_MOD_DATE,'MM/DD/YY HH24:MI:SS') = :1",
     {"01/02/03 04:05:06"},
     "2"},
    {"date_column_in_session_format",
     {},
     "SELECT ZE_MOD_DATE FROM ZE_OBJECT WHERE ZE_ID = 1",
     {},
     "05/31/1996 13:45:07"},
    {"to_char_sysdate_length",
     {},
     "SELECT LENGTH(TO_CHAR(SYSDATE,'MM/DD/YY HH24:MI:SS')) FROM V$SYSSTAT WHERE NAME = 'a'",
     {},
     "17"},
    {"nvl", {}, "SELECT NVL(ZE_STR_ATTR_01, 'none') FROM ZE_OBJECT WHERE ZE_ID = 3", {}, "none"},
    {"empty_text_is_null", {}, "SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_STR_ATTR_01 IS NULL", {}, "1"},
    {"vsize_ceil_avg", {}, "SELECT /*ZE*/ CEIL(AVG(NVL(VSIZE(ZE_NAME),0) + 1)) FROM ZE_OBJECT", {}, "9"},
    {"vsize_of_numbers_and_dates",
     {},
     "SELECT VSIZE(ZE_ID), VSIZE(123456), VSIZE(0), VSIZE(ZE_MOD_DATE) FROM ZE_OBJECT WHERE ZE_ID = 1",
     {},
     "2|4|1|7"},
    {"stddev", {}, "SELECT ROUND(STDDEV(VALUE), 4) FROM V$SYSSTAT", {}, "1.2583"},
    {"nextval_from_any_table", {}, "SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL FROM ZE_REP_CONTROL", {}, "100"},
    {"currval_follows_nextval",
     {"SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL FROM ZE_REP_CONTROL"},
     "SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL, ZE_REP_CONTROL_SEQUENCE.CURRVAL FROM DUAL",
     {},
     "101|101"},
    {"descending_sequence_with_owner",
     {"CREATE SEQUENCE SCOTT.DOWN INCREMENT BY -5"},
     "SELECT DOWN.NEXTVAL FROM DUAL UNION ALL SELECT SCOTT.DOWN.NEXTVAL FROM DUAL",
     {},
     "-1;-6"},
    {"sequence_cycles_at_its_limit",
     {"CREATE SEQUENCE C3 MINVALUE 1 MAXVALUE 3 CYCLE", "SELECT C3.NEXTVAL FROM DUAL", "SELECT C3.NEXTVAL FROM DUAL",
      "SELECT C3.NEXTVAL FROM DUAL"},
     "SELECT C3.NEXTVAL, C3.CURRVAL FROM DUAL",
     {},
     "1|1"},
    {"sequence_stops_at_its_limit",
     {"CREATE SEQUENCE S2 MAXVALUE 2", "SELECT S2.NEXTVAL FROM DUAL", "SELECT S2.NEXTVAL FROM DUAL"},
     "SELECT S2.NEXTVAL FROM DUAL",
     {},
     "ERROR 2289"},
    {"descending_sequence_cycles",
     {"CREATE SEQUENCE D3 INCREMENT BY -2 MINVALUE -3 MAXVALUE 0 START WITH 0 CYCLE", "SELECT D3.NEXTVAL FROM DUAL",
      "SELECT D3.NEXTVAL FROM DUAL"},
     "SELECT D3.NEXTVAL FROM DUAL",
     {},
     "0"},
    {"nextval_in_insert_select",
     {"INSERT INTO KTClique SELECT 9, ZE_REP_CONTROL_SEQUENCE.NEXTVAL, 0 FROM ZE_REP_CONTROL"},
     "SELECT id FROM KTClique WHERE CliqueID = 9",
     {},
     "100"},
    {"rownum_in_select_list",
     {},
     "SELECT ZE_ID, ROWNUM FROM ZE_OBJECT WHERE ZE_PARENT = 1 ORDER BY ZE_ID",
     {},
     "2|1;3|2"},
    {"rownum_limit_bound",
     {},
     "SELECT COUNT(*) FROM (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ROWNUM <= :1)",
     {"1"},
     "1"},
    {"rownum_less_than", {}, "SELECT COUNT(*) FROM (SELECT ZE_ID FROM ZE_OBJECT WHERE ROWNUM < 3)", {}, "2"},
    {"rownum_limit_with_order_by",
     {},
     "SELECT COUNT(*) FROM (SELECT ZE_ID FROM ZE_OBJECT WHERE ROWNUM <= 2 ORDER BY ZE_ID DESC)",
     {},
     "2"},
    {"rownum_probe", {}, "SELECT COUNT(*) FROM V$SYSSTAT WHERE ROWNUM = 1", {}, "1"},
    {"rownum_batch_delete",
     {"DELETE FROM ZE_KB_AUDIT WHERE ZE_ID = 1 AND ROWNUM <= 2"},
     "SELECT COUNT(*) FROM ZE_KB_AUDIT",
     {},
     "2"},
    {"outer_join_plus",
     {},
     "SELECT C.ZE_TABLE,E.ZE_VERB,R.ZE_ABS_FREQ,R.ZE_ABS_IMP,R.ZE_REQUEST FROM ZE_REQUEST R, ZE_SQL_EXPRESSION E, "
     "ZE_SQL_CONTEXT C WHERE R.ZE_TUNE=:1 AND R.ZE_SQL_ID = C.ZE_SQL_ID (+) AND R.ZE_SQL_ID = E.ZE_SQL_ID (+) "
     "ORDER BY R.ZE_IMP DESC, R.ZE_ABS_IMP DESC, C.ZE_TABLE ASC",
     {"5"},
     "42|2|2|1.5|1;-999|-999|1|0.5|2"},
    {"outer_join_as_anti_join",
     {},
     "SELECT A.INDEX_NAME FROM SYS.DBA_INDEXES A, SYS.DBA_CONSTRAINTS B WHERE ((A.OWNER=:1) AND (A.TABLE_NAME = :2 AND "
     "A.TABLE_OWNER = :1) AND (A.INDEX_NAME = B.CONSTRAINT_NAME(+) AND B.CONSTRAINT_NAME IS NULL AND B.OWNER(+)=:1)) "
     "ORDER BY A.INDEX_NAME ASC",
     {"SCOTT", "EMP"},
     "EMP_NAME"},
    {"minus_of_parenthesised_queries",
     {"INSERT INTO KTClique VALUES (7, 2, 12)", "INSERT INTO KTClique VALUES (7, 3, 13)",
      "INSERT INTO KTClique VALUES (7, 4, 13)"},
     "(select d.DependentID, d.DependentType from KTDependentLinks d, KTClique c where c.CliqueID = :1 and "
     "d.DependeeID = "
     "c.id and d.DependeeType = c.type) minus (select id, type from KTClique where CliqueID = :2)",
     {"7", "7"},
     "9|19"},
    {"connect_by_into_clique",
     {"insert into KTClique select 7, OwneeID, OwneeType from KTOwnerLinks start with OwnerID = 1 and OwnerType = 11 "
      "connect by OwnerID = prior OwneeID and OwnerType = prior OwneeType "},
     "SELECT id, type FROM KTClique WHERE CliqueID = 7 ORDER BY id",
     {},
     "2|12;3|13;4|13"},
    {"connect_by_level",
     {},
     "SELECT OwneeID, LEVEL FROM KTOwnerLinks START WITH OwnerID = 1 CONNECT BY PRIOR OwneeID = OwnerID ORDER BY "
     "OwneeID",
     {},
     "2|1;3|2;4|2"},
    {"connect_by_loop",
     {"INSERT INTO KTOwnerLinks VALUES (3, 13, 1, 11, 1)"},
     "SELECT COUNT(*) FROM KTOwnerLinks START WITH OwnerID = 1 CONNECT BY OwnerID = PRIOR OwneeID",
     {},
     "ERROR 1436"},
    {"dollar_and_hash_names", {}, "SELECT NAME FROM SYS.OBJ$ WHERE OBJ# = :1", {"7"}, "EMP"},
    {"long_column_with_joins",
     {},
     "SELECT S.CONDLENGTH, S.CONDITION FROM SYS.OBJ$ O, SYS.USER$ U, SYS.CDEF$ S WHERE O.OBJ#=S.OBJ# AND "
     "O.OWNER#=U.USER# AND O.TYPE=3 AND U.NAME=:1 AND O.NAME=:2",
     {"SCOTT", "EMP_CK"},
     "12|SAL > 0 AND 1"},
    {"owner_qualified_column",
     {},
     "SELECT SYS.DBA_SEGMENTS.BYTES FROM SYS.DBA_SEGMENTS WHERE SYS.DBA_SEGMENTS.OWNER = 'SCOTT'",
     {},
     "5120"},
    {"division_is_exact",
     {},
     "SELECT BYTES/2048,EXTENTS FROM SYS.DBA_SEGMENTS WHERE OWNER=:1 AND SEGMENT_NAME=:2",
     {"SCOTT", "EMP"},
     "2.5|3"},
    {"division_by_bind", {}, "SELECT SUM(BYTES) / :1 FROM SYS.DBA_SEGMENTS", {"1024"}, "5"},
    {"delete_without_from", {"DELETE KTOwnerLinks WHERE OwnerID = 5"}, "SELECT COUNT(*) FROM KTOwnerLinks", {}, "3"},
    {"delete_by_row_value_in",
     {"INSERT INTO KTClique VALUES (7, 2, 12)",
      "delete KTOwnerLinks where (OwneeID, OwneeType) in (select id, type from KTClique where CliqueID = 7)"},
     "SELECT COUNT(*) FROM KTOwnerLinks",
     {},
     "3"},
    {"insert_without_column_list",
     {"insert into KTOwnerLinks values (8, 18, 9, 19, 3)"},
     "select OwneeID from KTOwnerLinks where Association_ID_ = 3",
     {},
     "9"},
    {"decode",
     {},
     "SELECT DECODE(ZE_TYPE, 10, 'session', 100, 'database', 'other') FROM ZE_OBJECT ORDER BY ZE_ID",
     {},
     "session;database;database;session"},
    {"update_with_alias_and_rowid",
     {"UPDATE ZE_OBJECT T SET T.ZE_NUM_ATTR_01 = 7, ZE_STR_ATTR_01 = 'x' WHERE T.ROWID = (SELECT ROWID FROM ZE_OBJECT "
      "WHERE ZE_ID = 2)"},
     "SELECT ZE_NUM_ATTR_01, ZE_STR_ATTR_01 FROM ZE_OBJECT WHERE ZE_ID = 2",
     {},
     "7|x"},
    {"rowid_text", {}, "SELECT ROWID FROM ZE_OBJECT WHERE ZE_ID = 2", {}, "000000000000000000000002.0000.0001"},
    {"rowid_text_bound_back",
     {},
     "SELECT ZE_NAME FROM ZE_OBJECT WHERE ROWID = :1",
     {"000000000000000000000002.0000.0001"},
     "DB_ONE"},
    {"create_or_replace_view",
     {"CREATE OR REPLACE VIEW V_SESS AS SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10",
      "CREATE OR REPLACE FORCE VIEW SCOTT.V_SESS AS SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ROWNUM <= 1"},
     "SELECT * FROM V_SESS",
     {},
     "SESSION_A"},
    {"analyze_table",
     {"ANALYZE TABLE SCOTT.ZE_OBJECT COMPUTE STATISTICS"},
     "SELECT COUNT(*) > 0 FROM sqlite_stat1 WHERE tbl = 'ZE_OBJECT'",
     {},
     "1"},
    {"storage_ddl_accepted",
     {"CREATE TABLESPACE T1 DATAFILE 'x.dbf' SIZE 10M", "ALTER TABLE ZE_OBJECT PCTFREE 20",
      "CREATE PUBLIC SYNONYM X FOR ZE_OBJECT", "ALTER SESSION SET SQL_TRACE = TRUE"},
     "SELECT COUNT(*) FROM ZE_OBJECT",
     {},
     "4"},
    {"like_is_case_sensitive",
     {},
     "SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME LIKE 'db%' OR ZE_NAME LIKE 'SESSION%'",
     {},
     "2"},
    {"hints_and_comments", {}, "SELECT /*+ FULL(T) */ COUNT(*) FROM ZE_OBJECT T -- all of them", {}, "4"},
    {"repeated_and_reordered_binds",
     {},
     "SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = :2 AND ((:1 = 0) OR (ZE_TYPE = :1))",
     {"100", "1"},
     "2"},
    {"truncate", {"TRUNCATE TABLE ZE_KB_AUDIT"}, "SELECT COUNT(*) FROM ZE_KB_AUDIT", {}, "0"},
    {"alter_table_add_columns",
     {"ALTER TABLE ZE_KB_AUDIT ADD (ZE_MARGIN NUMBER DEFAULT 0, ZE_STYLE NUMBER)"},
     "SELECT ZE_MARGIN, ZE_STYLE FROM ZE_KB_AUDIT WHERE ZE_ID = 2",
     {},
     "0|-999"},
    {"default_sysdate",
     {"CREATE TABLE T_D (A NUMBER, D DATE DEFAULT SYSDATE NOT NULL, L LONG)", "INSERT INTO T_D (A) VALUES (1)"},
     "SELECT COUNT(*) FROM T_D WHERE D > TO_DATE('01/01/2020 00:00:00')",
     {},
     "1"},
    {"unique_means_distinct", {}, "SELECT UNIQUE ZE_TYPE FROM ZE_OBJECT ORDER BY ZE_TYPE", {}, "10;100"},
    {"for_update_dropped", {}, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_ID = 1 FOR UPDATE NOWAIT", {}, "1"},
    {"union_of_parenthesised_queries",
     {},
     "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10) UNION (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_ID = 2) ORDER BY 1",
     {},
     "1;2;4"},
    {"not_equal_caret", {}, "SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE ^= 10", {}, "2"},
    {"between_inside_conditions",
     {},
     "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_ID BETWEEN 2 AND 3 AND ZE_TYPE = 100 ORDER BY 1",
     {},
     "2;3"},
};

// Holds no state of its own: each case builds its environment inside the test body, so cases can
// run alone or in any order.
class DialectTable : public ::testing::TestWithParam<DialectCase> { };

// Every case gets a new database, because many setups change rows, sequences or tables that other
// cases count on. ZE_REP_CONTROL_SEQUENCE, for one, gives 100 in several cases, which holds just
// while no earlier case has drawn from it.
TEST_P(DialectTable, RunsWithExpectedRows)
{
    const DialectCase& c = GetParam();
    CvnTestEnv env;
    // The name given here is the service that the logon string addresses after the '@', so the two
    // must stay the same.
    env.MakeDatabase("dialect", ReadFile(std::string(ZE_TEST_DATA) + "/dialect.sql"));
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@dialect"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    for (const std::string& s : c.setup) {
        // Setup goes through Rows() since it may hold queries: a SELECT of NEXTVAL has to be
        // fetched for the sequence to be stepped.
        std::string r = Rows(logon, s);
        // rfind with position 0 can match at the very start alone, so this tests for the prefix
        // "ERROR" and lets a row that holds the word further on pass. A failed setup ends the
        // case, as its result would then mean nothing.
        ASSERT_EQ(r.rfind("ERROR", 0), std::string::npos) << s << ": " << logon.ErrorText(logon.ReturnCode());
    }
    // Success and expected failure share this one comparison. The statement and the connection's
    // error text are added to the message, since the "ERROR n" text alone carries just the code.
    EXPECT_EQ(Rows(logon, c.sql, c.binds), c.rows) << c.sql << "\n" << logon.ErrorText(logon.ReturnCode());
}

// A sequence is drawn from its own row however the rows move: made again
// after a drop it starts over, and the row a dropped sequence had, taken by
// another sequence, is never stepped for the dropped name.
TEST(Sequences, EachDrawStepsTheRowOfItsOwnName)
{
    CvnTestEnv env;
    env.MakeDatabase("dialect", ReadFile(std::string(ZE_TEST_DATA) + "/dialect.sql"));
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@dialect"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    // Draws one value and returns it as text, so a refused draw can be compared in the same way as
    // a number.
    const auto next = [&](const char* sequence) {
        return Rows(logon, std::string("SELECT ") + sequence + ".NEXTVAL FROM DUAL");
    };
    // An empty string is what Rows() gives for a statement that succeeds and returns no rows.
    ASSERT_EQ(Rows(logon, "CREATE SEQUENCE R2 START WITH 5"), "");
    EXPECT_EQ(next("R2"), "5");
    EXPECT_EQ(next("R2"), "6");
    ASSERT_EQ(Rows(logon, "DROP SEQUENCE R2"), "");
    // R3 is made while R2 is gone, so it may take the storage R2 had. The draw of R2 that follows
    // must fail with 2289 although this connection has drawn from R2 twice before; anything
    // remembered about R2's place is out of date by now.
    ASSERT_EQ(Rows(logon, "CREATE SEQUENCE R3 START WITH 70"), "");
    EXPECT_EQ(next("R2"), "ERROR 2289");
    // Getting 70, the start value, also proves that the refused draw of R2 just before did not
    // step R3.
    EXPECT_EQ(next("R3"), "70");
    // The new start value is far from the old 5 and 6 and from R3's 70, so a draw from the wrong
    // row shows in the number itself.
    ASSERT_EQ(Rows(logon, "CREATE SEQUENCE R2 START WITH 500"), "");
    EXPECT_EQ(next("R2"), "500");
    EXPECT_EQ(next("R2"), "501");
    // R3 goes on from 70 to 71: the two draws of the new R2 in between left it alone.
    EXPECT_EQ(next("R3"), "71");
    // The fixture's own sequence still stands at its first value after all the creating and
    // dropping around it.
    EXPECT_EQ(next("ZE_REP_CONTROL_SEQUENCE"), "100");
    EXPECT_EQ(next("ZE_REP_CONTROL_SEQUENCE"), "101");
}

// Turns each entry of kCases into a test of its own, so a failure names one construct and the
// others still run.
INSTANTIATE_TEST_SUITE_P(Constructs, DialectTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialectCase>& info) {
                             // The case name becomes part of the test's name. GoogleTest accepts
                             // letters, digits and underscores there and wants each name once, so
                             // a new case must keep to that.
                             return std::string(info.param.name);
                         });

// These statements go to the translator alone; no database is opened, so a refusal here cannot
// come from the engine.
TEST(Dialect, RefusesWhatItCannotTranslateWithAReason)
{
    const char* bad[] = {
        "SELECT A FROM T WHERE A = 1 OR ROWNUM < 3",  // ROWNUM inside OR
        "SELECT A FROM T, U WHERE A = B(+)",  // outer-joined column without its table
        "SELECT (A FROM T",  // unbalanced
        "SELECT 'abc FROM T",  // unterminated text
        "SELECT 1 FROM DUAL; DROP TABLE X",  // two statements
        "ATTACH DATABASE 'x' AS y",  // not Corvan SQL
        "PRAGMA writable_schema = 1",
        "SELECT A FROM T, U START WITH A = 1 CONNECT BY PRIOR A = B",  // hierarchy over a join
        "ROLLBACK TO SAVEPOINT",
        "CREATE SEQUENCE S INCREMENT BY 0",
    };
    for (const char* sql : bad) {
        // Both outputs are made anew for each statement, so text or statements left by an earlier
        // one cannot satisfy the checks.
        CVN_Translation tr;
        std::string error;
        EXPECT_EQ(CVN_TranslateSql(sql, &tr, &error), CVN_INVALID_SQL) << sql;
        // The code is the same for every refusal, so the text is what tells the caller which
        // construct was not accepted.
        EXPECT_FALSE(error.empty()) << sql;
        // A refusal hands back nothing to run, not even the part that could be translated. In
        // "SELECT 1 FROM DUAL; DROP TABLE X" the first statement is valid alone, yet it must not
        // come out.
        EXPECT_TRUE(tr.statements.empty()) << sql;
    }
}

TEST(Dialect, TranslationKeepsNoLiteralValuesInErrors)
{
    CVN_Translation tr;
    std::string error;
    // ROWNUM inside OR causes the refusal, as in the first entry of the list above; the quoted
    // literal stands before it in the text, where an error that echoes the statement would pick it
    // up.
    EXPECT_EQ(CVN_TranslateSql("SELECT A FROM T WHERE P = 'secret' OR ROWNUM < 3", &tr, &error), CVN_INVALID_SQL);
    EXPECT_EQ(error.find("secret"), std::string::npos);
}

TEST(Dialect, ClassifiesStatements)
{
    // Each statement with the complete set of flags it must get. Drawing NEXTVAL makes a query a
    // writing one as well, since the sequence's stored value moves.
    struct {
        const char* sql;
        std::uint32_t flags;
    } cases[] = {
        {"SELECT 1 FROM DUAL", CVN_TR_QUERY},
        {"SELECT S.NEXTVAL FROM DUAL", CVN_TR_QUERY | CVN_TR_WRITES},
        {"COMMIT WORK", CVN_TR_COMMIT},
        {"ROLLBACK", CVN_TR_ROLLBACK},
        {"CREATE TABLE X (A NUMBER)", CVN_TR_DDL},
        {"ALTER SESSION SET SQL_TRACE = TRUE", CVN_TR_NOOP},
        {"ALTER SESSION SET CURRENT_SCHEMA = HR", CVN_TR_SET_SCHEMA},
        {"GRANT SELECT ON X TO PUBLIC", CVN_TR_DDL},
    };
    for (const auto& c : cases) {
        CVN_Translation tr;
        std::string error;
        // Stops the test on a refusal, because the flags of a translation that failed say nothing
        // about the classification.
        ASSERT_EQ(CVN_TranslateSql(c.sql, &tr, &error), CVN_OK) << c.sql << ": " << error;
        // Equality, not a test for one bit: a flag too many fails as well, so COMMIT WORK must
        // carry the commit flag and no other.
        EXPECT_EQ(tr.flags, c.flags) << c.sql;
    }
    CVN_Translation tr;
    std::string error;
    // Both tables name the same link, which must be listed once in the result.
    ASSERT_EQ(CVN_TranslateSql("SELECT COUNT(*) FROM SYS.DBA_TABLES@REPO, V$SESSION@REPO", &tr, &error), CVN_OK);
    EXPECT_EQ(tr.links, std::vector<std::string>{"REPO"});
    // The link moves in front as a quoted schema name and the SYS owner is dropped:
    // SYS.DBA_TABLES@REPO becomes "REPO".DBA_TABLES.
    EXPECT_NE(tr.statements[0].find("\"REPO\".DBA_TABLES"), std::string::npos) << tr.statements[0];
}

TEST(Dialect, CacheReturnsTheSameTranslation)
{
    int code = 0;
    std::string error;
    auto a = CVN_TranslateCached("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1", &code, &error);
    auto b = CVN_TranslateCached("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1", &code, &error);
    ASSERT_TRUE(a);
    // Compares the addresses, not the contents: the second call must hand out the very object of
    // the first, which `a` still holds here.
    EXPECT_EQ(a.get(), b.get());
    // A refusal through the cache gives a null pointer, with the reason in `code` and `error`.
    EXPECT_FALSE(CVN_TranslateCached("SELECT (", &code, &error));
    EXPECT_EQ(code, CVN_INVALID_SQL);
}

TEST(Dialect, SplitsScriptsLikeTheServersTools)
{
    const char* script = "REM a comment line; not a statement\n"
                         "CREATE TABLE A (X VARCHAR2(10));\n"
                         "INSERT INTO A VALUES ('a;b'); -- a ; in a comment\n"
                         "/* block ; comment */ INSERT INTO A\n"
                         "  VALUES ('c')\n"
                         "/\n"
                         "\n"
                         "remark another\n"
                         "SELECT * FROM A";
    auto st = CVN_SplitScript(script);
    // Must stop the test on a mismatch, since the entries are indexed below.
    ASSERT_EQ(st.size(), 4u);
    // The semicolon in the REM line above ended nothing, and the statement's own terminator is not
    // part of its text.
    EXPECT_EQ(st[0].text, "CREATE TABLE A (X VARCHAR2(10))");
    EXPECT_EQ(st[0].line, 2);
    // Neither the semicolon inside the quotes nor the one in the trailing comment splits the
    // statement.
    EXPECT_EQ(st[1].text, "INSERT INTO A VALUES ('a;b')");
    EXPECT_EQ(st[2].line, 4);
    // Looks for a part of the text, so the check holds whether or not the leading block comment is
    // kept. This statement ends at the slash on a line of its own, without a semicolon.
    EXPECT_NE(st[2].text.find("VALUES ('c')"), std::string::npos);
    // The end of the script closes the last statement, which has no terminator.
    EXPECT_EQ(st[3].text, "SELECT * FROM A");
    EXPECT_EQ(st[3].line, 9);
}

}  // namespace
