// Names of objects: one name space per owner (same-named tables, views,
// indexes and sequences of two owners; unqualified names by the current
// schema, else the single owner; 942 when several owners have the name, 955
// within an owner), quoted names kept exactly through DDL, DML, ANALYZE
// and views, and a database made by the previous build, whose one name
// space stays as it was.
#include <filesystem>

#include "cvn_dialect.h"
#include "cvn_secret.h"
#include "cvn_test_env.h"

namespace {

class Names : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_.MakeDatabase("names", "");
        ASSERT_EQ(logon_.LogOn("scott/tiger@names"), CVN_OK) << logon_.ErrorText(logon_.ReturnCode());
    }
    void Run(const std::vector<std::string>& statements)
    {
        for (const std::string& s : statements)
            ASSERT_EQ(Exec(logon_, s), CVN_OK) << s << "\n" << logon_.ErrorText(logon_.ReturnCode());
    }
    std::string Catalogue(const std::string& where)
    {
        return Rows(logon_,
                    "SELECT OWNER || '.' || NAME || ' ' || TYPE || ' ' || ENGINE_NAME FROM CVN_OBJECT WHERE " + where +
                        " ORDER BY 1");
    }
    CvnTestEnv env_;
    CVN_Logon logon_;
};

TEST_F(Names, EachOwnerHasANameSpaceOfItsOwn)
{
    Run({"CREATE TABLE OE.T (A NUMBER)", "CREATE TABLE HR.T (B VARCHAR2(10))", "INSERT INTO OE.T VALUES (1)",
         "INSERT INTO HR.T VALUES ('hr')", "CREATE INDEX OE.T_IX ON OE.T (A)", "CREATE INDEX HR.T_IX ON HR.T (B)",
         "CREATE SEQUENCE OE.S START WITH 10", "CREATE SEQUENCE HR.S START WITH 20",
         "CREATE VIEW HR.V AS SELECT B || '!' AS C FROM HR.T", "CREATE VIEW OE.V AS SELECT A + 1 AS C FROM OE.T"});
    EXPECT_EQ(Catalogue("NAME IN ('T', 'T_IX', 'S', 'V')"),
              "HR.S SEQUENCE HR.S;HR.T TABLE HR.T;HR.T_IX INDEX HR.T_IX;HR.V VIEW V;OE.S SEQUENCE S;"
              "OE.T TABLE T;OE.T_IX INDEX T_IX;OE.V VIEW OE.V");
    EXPECT_EQ(Rows(logon_, "SELECT A FROM OE.T"), "1");
    EXPECT_EQ(Rows(logon_, "SELECT T.B FROM HR.T"), "hr");  // the table's name qualifies its columns
    EXPECT_EQ(Rows(logon_, "SELECT C FROM HR.V"), "hr!");
    EXPECT_EQ(Rows(logon_, "SELECT C FROM OE.V"), "2");
    EXPECT_EQ(Rows(logon_, "SELECT OE.S.NEXTVAL, HR.S.NEXTVAL FROM DUAL"), "10|20");
    // Unqualified: several owners have T, the session's schema (SCOTT) none.
    EXPECT_EQ(Rows(logon_, "SELECT * FROM T"), "ERROR 942");
    EXPECT_NE(logon_.ErrorText(942).find("OE"), std::string::npos) << logon_.ErrorText(942);
    EXPECT_EQ(Rows(logon_, "SELECT * FROM SALES.T"), "ERROR 942");
    // The current schema's object first.
    Run({"ALTER SESSION SET CURRENT_SCHEMA = HR"});
    EXPECT_EQ(Rows(logon_, "SELECT * FROM T"), "hr");
    EXPECT_EQ(Rows(logon_, "SELECT S.NEXTVAL FROM DUAL"), "21");
    EXPECT_EQ(Exec(logon_, "CREATE TABLE T (C NUMBER)"), CVN_NAME_IN_USE);
    EXPECT_EQ(Exec(logon_, "CREATE SEQUENCE V"), CVN_NAME_IN_USE);  // tables, views and sequences share one
    EXPECT_EQ(Exec(logon_, "CREATE INDEX T_IX ON T (B)"), CVN_NAME_IN_USE);
    EXPECT_EQ(Exec(logon_, "CREATE INDEX T ON T (B)"), CVN_OK);  // indexes have a name space of their own
    // One owner left: its object, also for another schema.
    Run({"DROP TABLE HR.T", "ALTER SESSION SET CURRENT_SCHEMA = SCOTT"});
    EXPECT_EQ(Rows(logon_, "SELECT A FROM T"), "1");
    EXPECT_EQ(Catalogue("NAME IN ('T', 'T_IX') AND OWNER = 'HR'"), "");
    EXPECT_EQ(Rows(logon_, "SELECT TABLE_NAME FROM USER_TABLES ORDER BY 1"), "T");
    EXPECT_EQ(Rows(logon_, "SELECT SEQUENCE_NAME FROM USER_SEQUENCES"), "");  // S: two owners
    Run({"DROP SEQUENCE HR.S"});
    EXPECT_EQ(Rows(logon_, "SELECT SEQUENCE_NAME, LAST_NUMBER FROM USER_SEQUENCES"), "S|11");
}

TEST_F(Names, QuotedNamesAreKeptExactly)
{
    Run({"CREATE TABLE OE.\"lower t\" (\"x\"\"y\" NUMBER, \"Mixed Case\" VARCHAR2(10), PLAIN NUMBER)",
         "CREATE TABLE OE.\"LOWER T\" (A NUMBER)",
         "INSERT INTO OE.\"lower t\" (\"x\"\"y\", \"Mixed Case\") VALUES (1, 'a')",
         "INSERT INTO OE.\"lower t\" VALUES (2, 'b', 3)", "INSERT INTO OE.\"LOWER T\" VALUES (9)",
         "UPDATE OE.\"lower t\" SET \"Mixed Case\" = 'c' WHERE \"x\"\"y\" = 2",
         "CREATE INDEX OE.\"an index\" ON OE.\"lower t\" (\"Mixed Case\")",
         "CREATE VIEW OE.\"v w\" AS SELECT \"x\"\"y\" + 1 AS \"n\" FROM OE.\"lower t\"  -- as written\n",
         "ANALYZE TABLE OE.\"lower t\" COMPUTE STATISTICS"});
    EXPECT_EQ(Rows(logon_, "SELECT \"x\"\"y\", \"Mixed Case\" FROM OE.\"lower t\" ORDER BY 1"), "1|a;2|c");
    EXPECT_EQ(Rows(logon_, "SELECT A FROM OE.\"LOWER T\""), "9");
    EXPECT_EQ(Rows(logon_, "SELECT \"n\" FROM OE.\"v w\" ORDER BY 1"), "2;3");
    EXPECT_EQ(Catalogue("OWNER = 'OE'"),
              "OE.LOWER T TABLE OE.LOWER T;OE.an index INDEX an index;OE.lower t TABLE lower t;OE.v w VIEW v w");
    EXPECT_EQ(Rows(logon_, "SELECT VIEW_TEXT FROM CVN_OBJECT WHERE NAME = 'v w'"),
              "SELECT \"x\"\"y\" + 1 AS \"n\" FROM OE.\"lower t\"  -- as written");
    EXPECT_EQ(Rows(logon_, "SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'lower t' ORDER BY COLUMN_ID"),
              "x\"y;Mixed Case;PLAIN");
    EXPECT_EQ(Rows(logon_, "SELECT INDEX_NAME, COLUMN_NAME FROM USER_IND_COLUMNS WHERE TABLE_NAME = 'lower t'"),
              "an index|Mixed Case");
    EXPECT_EQ(Rows(logon_, "SELECT NUM_ROWS FROM CVN_TAB_STATS WHERE TABLE_NAME = 'lower t'"), "2");
    EXPECT_EQ(Rows(logon_, "SELECT NUM_DISTINCT FROM CVN_COL_STATS WHERE COLUMN_NAME = 'x\"y'"), "2");
    Run({"DELETE FROM OE.\"lower t\" WHERE \"Mixed Case\" = 'a'", "DROP TABLE OE.\"LOWER T\""});
    EXPECT_EQ(Rows(logon_, "SELECT COUNT(*) FROM OE.\"lower t\""), "1");
    // A quoted name is not empty and holds no control character.
    EXPECT_EQ(Exec(logon_, "CREATE TABLE \"\" (A NUMBER)"), CVN_INVALID_SQL);
    EXPECT_EQ(Exec(logon_, "CREATE TABLE \"a\tb\" (A NUMBER)"), CVN_INVALID_SQL);
}

// A database the previous build made (tests/data/previous_build.db: OE.ITEMS
// with a key, a check and an index, HR.STAFF with a foreign key to it, the
// view OE.CHEAP_ITEMS, the sequence OE.ITEMS_SEQ, ITEMS analyzed; user
// SCOTT) works as it did, its one name space included.
TEST(PreviousBuild, ItsDatabaseWorksUnchanged)
{
    CvnTestEnv env;
    const std::string copy = env.dir + "/previous.db";
    std::filesystem::copy_file(std::string(ZE_TEST_DATA) + "/previous_build.db", copy);
    std::string error;
    CVN_SetCheapPasswordHashing(true);
    ASSERT_EQ(CVN_SetPassword(copy, "SCOTT", "tiger", &error), CVN_OK) << error;
    CVN_SetCheapPasswordHashing(false);
    ASSERT_EQ(CVN_RegisterService(env.services, "previous", copy, &error), CVN_OK) << error;
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@previous"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    EXPECT_EQ(Rows(logon, "SELECT NAME FROM OE.ITEMS ORDER BY 1"), "bolt;nut");
    EXPECT_EQ(Rows(logon, "SELECT NAME FROM CHEAP_ITEMS"), "nut");
    EXPECT_EQ(Rows(logon, "SELECT OE.ITEMS_SEQ.NEXTVAL FROM DUAL"), "3");
    EXPECT_EQ(Exec(logon, "INSERT INTO HR.STAFF VALUES (11, 7)"), CVN_PARENT_KEY_NOT_FOUND);
    EXPECT_EQ(Exec(logon, "INSERT INTO OE.ITEMS VALUES (3, 'washer', -1)"), CVN_CHECK_VIOLATED);
    EXPECT_EQ(Exec(logon, "CREATE TABLE OE.EXTRA (A NUMBER)"), CVN_OK);
    EXPECT_EQ(Exec(logon, "CREATE TABLE HR.ITEMS (A NUMBER)"), CVN_NAME_IN_USE);  // one name space, as before
    EXPECT_EQ(Rows(logon, "SELECT OWNER FROM CVN_OBJECT WHERE NAME = 'EXTRA'"), "OE");
    EXPECT_EQ(Rows(logon, "SELECT TABLE_NAME FROM USER_TABLES ORDER BY 1"), "EXTRA;ITEMS;STAFF");
    EXPECT_EQ(Rows(logon, "SELECT NUM_ROWS FROM CVN_TAB_STATS WHERE TABLE_NAME = 'ITEMS'"), "2");
    EXPECT_EQ(Exec(logon, "DROP TABLE OE.EXTRA"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM CVN_OBJECT WHERE NAME = 'EXTRA'"), "0");
}

// The translation names the objects its statements use; the call interface
// puts the engine's names in their places.
TEST(NameRefs, TranslationsNameTheirObjects)
{
    struct Case {
        const char* sql;
        const char* names;  // use owner.name of each, in text order
        int subject;
    } cases[] = {
        {"SELECT * FROM OE.T a, T WHERE a.X = T.X", "r OE.T;r .T", -1},
        {"INSERT INTO HR.T SELECT * FROM OE.T", "r HR.T;r OE.T", -1},
        {"DELETE HR.T WHERE X IN (SELECT X FROM U)", "r HR.T;r .U", -1},
        {"SELECT OE.S.NEXTVAL, S.CURRVAL FROM DUAL", "q OE.S;q .S;r .DUAL", -1},
        {"CREATE TABLE OE.T (A NUMBER REFERENCES HR.P)", "T OE.T;r HR.P", 0},
        {"CREATE OR REPLACE VIEW V AS SELECT 1 X FROM DUAL", "v .V;V .V;r .DUAL", 1},
        {"CREATE UNIQUE INDEX OE.I ON OE.T (A)", "X OE.I;r OE.T", 0},
        {"DROP INDEX OE.I", "x OE.I", 0},
        {"ANALYZE INDEX I COMPUTE STATISTICS", "x .I", 0},
        {"ALTER TABLE OE.T RENAME TO U", "r OE.T;T OE.U", 0},
        {"CREATE SEQUENCE OE.S", "Q OE.S", 0},
        {"SELECT COUNT(*) FROM SYS.DBA_TABLES@DEMOLINK, V$SESSION@DEMOLINK", "r SYS.DBA_TABLES;r .V$SESSION", -1},
    };
    for (const Case& c : cases) {
        CVN_Translation tr;
        std::string error;
        ASSERT_EQ(CVN_TranslateSql(c.sql, &tr, &error), CVN_OK) << c.sql << ": " << error;
        std::string names;
        for (const CVN_NameRef& n : tr.names)
            names +=
                (names.empty() ? "" : ";") + std::string(1, static_cast<char>(n.use)) + " " + n.owner + "." + n.name;
        EXPECT_EQ(names, c.names) << c.sql;
        EXPECT_EQ(tr.object_ref, c.subject) << c.sql;
    }
    CVN_Translation tr;
    std::string error;
    ASSERT_EQ(CVN_TranslateSql("SELECT T.A FROM OE.T WHERE T.A = :1", &tr, &error), CVN_OK);
    EXPECT_EQ(CVN_StatementText(tr, 0, {}, {"OE.T"}), "SELECT T.A FROM \"OE.T\" AS \"T\" WHERE T.A = :1");
    EXPECT_EQ(CVN_StatementText(tr, 0, {0}, {"OE.T"}),
              "SELECT T.A FROM \"OE.T\" AS \"T\" WHERE (cvn_numchk(T.A) AND T.A = CAST(:1 AS NUMERIC))");
}

}  // namespace
