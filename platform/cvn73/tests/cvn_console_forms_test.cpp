// The call-interface forms the distribution console's database commands
// use: the NULL column code, statement and call function codes, describe of
// every type and of expressions, autocommit per log-on, the cursor cancel,
// a cancelled commit, binds by name, blocks with in/out variables, LONG and
// LONG RAW values byte for byte.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

#include "cvn_test_env.h"

namespace {

// Runs the call interface of CVN_Logon and CVN_Cursor against a new database for each test, built
// from this script by the fixture's SetUp, which also logs on. A test takes a cursor through
// parse, bind or define, execute and fetch, then checks the returned code, the per-column cells
// and the data. Exec and Rows run side statements, so effects are read back apart from the cursor
// under test. A second log-on serves where a test must tell committed work from open work. Bound
// and defined variables are handed over by address and must stay alive until the execute or fetch
// that uses them.
const char* kFormsScript =
    "CREATE TABLE T (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(30), AMOUNT NUMBER, D DATE);\n"
    "CREATE TABLE TYPES (V VARCHAR2(12), N NUMBER(6,2), L LONG, D DATE, R RAW(8), LR LONG RAW, C CHAR(3),"
    " M MLSLABEL, RM RAW MLSLABEL);\n"
    "CREATE TABLE DOC (ID NUMBER, BODY LONG);\n"
    "CREATE TABLE IMG (ID NUMBER, PIC LONG RAW);\n";

class ConsoleForms : public ::testing::Test {
protected:
    // A fatal assertion here makes the test framework skip the test body, so no test runs on a
    // log-on that failed.
    void SetUp() override
    {
        path = env.MakeDatabase("repo", kFormsScript);
        ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    }
    // Inserts rows 1..n into T: NAME NULL on every third row, AMOUNT NULL on
    // every fourth.
    void Fill(int n)
    {
        // Row 12 is the first with both columns NULL; row 25 gets 'n25' and 250. A failing
        // assertion returns from this helper only, and the calling test goes on with fewer rows.
        for (int i = 1; i <= n; ++i) {
            std::string name = i % 3 == 0 ? "NULL" : "'n" + std::to_string(i) + "'";
            std::string amount = i % 4 == 0 ? "NULL" : std::to_string(i * 10);
            ASSERT_EQ(
                Exec(logon, "INSERT INTO T VALUES (" + std::to_string(i) + ", " + name + ", " + amount + ", SYSDATE)"),
                CVN_OK);
        }
    }
    // Members are destroyed in reverse order, so the log-on goes before the environment whose
    // database it uses. Keep logon declared after env.
    CvnTestEnv env;
    std::string path;
    CVN_Logon logon;
};

// 25 rows with NULLs fetched in arrays of 10: 10, 10, then 5 with 1403, then
// 1403 on every later fetch; each element's cells belong to its row, and a
// NULL's code 1405 does not fail the fetch.
TEST_F(ConsoleForms, NullColumnCodeInArrayFetches)
{
    Fill(25);
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT ID, NAME, AMOUNT FROM T ORDER BY ID"), CVN_OK);
    // Each element has room for its longest value and a terminating NUL: ten digits and a sign
    // make 12 for ID, thirty characters make 31 for NAME. The same element sizes are passed to
    // DefineArray and set the distance from one row to the next.
    char ids[10][12], names[10][31];
    std::int32_t amounts[10];
    std::int16_t name_ind[10], amount_ind[10];
    std::uint16_t id_code[10], name_code[10], amount_code[10];
    std::uint32_t name_len[10];
    ASSERT_EQ(c.DefineArray(1, ids, 12, CVN_EXT_STRING, 10, nullptr, nullptr, id_code), CVN_OK);
    ASSERT_EQ(c.DefineArray(2, names, 31, CVN_EXT_STRING, 10, name_ind, name_len, name_code), CVN_OK);
    ASSERT_EQ(c.DefineArray(3, amounts, 4, CVN_EXT_INTEGER, 10, amount_ind, nullptr, amount_code), CVN_OK);
    ASSERT_EQ(c.Execute(), CVN_OK);
    // The third block returns 5 rows together with CVN_NO_DATA, so a caller has to handle the rows
    // counted in got before it stops on that code.
    const int expected[] = {10, 10, 5, 0, 0};
    int row = 0;
    for (int block = 0; block < 5; ++block) {
        // Fills the codes with 0xffff, so that a 0 found afterwards was written by this fetch and
        // is not left from the block before.
        std::memset(name_code, 0xff, sizeof name_code);
        // Starts at -1 because 0 is a valid answer for the last two blocks; a count that was never
        // written would show.
        int got = -1;
        int code = c.FetchArray(10, &got);
        EXPECT_EQ(code, expected[block] == 10 ? CVN_OK : CVN_NO_DATA) << block;
        ASSERT_EQ(got, expected[block]) << block;
        for (int k = 0; k < got; ++k) {
            ++row;
            EXPECT_EQ(std::string(ids[k]), std::to_string(row));
            EXPECT_EQ(id_code[k], 0);
            // Row 12 arrives in the second block at k = 1, and there both NULL branches apply:
            // both codes are CVN_NULL_FETCHED, the name reads "-999" and the amount is -999.
            const bool name_null = row % 3 == 0, amount_null = row % 4 == 0;
            EXPECT_EQ(name_code[k], name_null ? CVN_NULL_FETCHED : 0) << row;
            EXPECT_EQ(name_ind[k], name_null ? -1 : 0) << row;
            // A NULL puts the substitute -999 into the buffer, as text or as a number by the
            // defined type. The value alone cannot be told from a real -999; the indicator and the
            // column code can.
            EXPECT_EQ(std::string(names[k]), name_null ? "-999" : "n" + std::to_string(row)) << row;
            // The length leaves out the terminating NUL: row 25 gives "n25" and 3, where the added
            // 1 stands for the leading n. For a NULL it is the length of the substitute, 4.
            EXPECT_EQ(name_len[k], name_null ? 4u : std::to_string(row).size() + 1) << row;
            EXPECT_EQ(amount_code[k], amount_null ? CVN_NULL_FETCHED : 0) << row;
            EXPECT_EQ(amounts[k], amount_null ? -999 : row * 10) << row;
        }
    }
    EXPECT_EQ(row, 25);
    // The count adds up over all fetches of one execution, 10 + 10 + 5, and the two empty fetches
    // leave it as it is.
    EXPECT_EQ(c.RowsProcessed(), 25);

    // A single-row fetch of a NULL answers 0 with the column code.
    std::uint16_t code = 0;
    char name[31];
    // Row 3 has a NULL name from Fill. No indicator is passed, so the column code is the one cell
    // that can report the NULL.
    ASSERT_EQ(c.Parse("SELECT NAME FROM T WHERE ID = 3"), CVN_OK);
    ASSERT_EQ(c.Define(1, name, 31, CVN_EXT_STRING, nullptr, nullptr, &code), CVN_OK);
    EXPECT_EQ(c.ExecuteAndFetch(), CVN_OK);
    EXPECT_EQ(code, CVN_NULL_FETCHED);
}

TEST_F(ConsoleForms, StatementAndCallFunctionCodes)
{
    // The statements are executed as well as parsed, so their order matters: U has to be created
    // before it is altered and dropped. The DELETE matches no row and must still succeed.
    const struct {
        const char* sql;
        int function;
    } statements[] = {
        {"INSERT INTO T (ID) VALUES (1)", CVN_SQL_INSERT},
        {"select * from T", CVN_SQL_SELECT},
        {"  /* c */ (SELECT ID FROM T) UNION (SELECT 2 FROM DUAL)", CVN_SQL_SELECT},
        {"UPDATE T SET NAME = 'x'", CVN_SQL_UPDATE},
        {"DELETE FROM T WHERE ID = 9", CVN_SQL_DELETE},
        {"CREATE TABLE U (A NUMBER)", CVN_SQL_CREATE},
        {"ALTER TABLE U ADD (B NUMBER)", CVN_SQL_ALTER},
        {"DROP TABLE U", CVN_SQL_DROP},
        {"COMMIT", CVN_SQL_COMMIT},
        {"ROLLBACK", CVN_SQL_ROLLBACK},
        {"SAVEPOINT s1", CVN_SQL_SAVEPOINT},
        {"ANALYZE TABLE T COMPUTE STATISTICS", CVN_SQL_ANALYZE},
        {"ALTER SESSION SET SQL_TRACE = TRUE", CVN_SQL_ALTER},
    };
    CVN_Cursor c;
    // The function code can be asked for before the cursor is opened or has parsed anything.
    EXPECT_EQ(c.SqlFunction(), CVN_SQL_NONE);
    ASSERT_EQ(c.Open(logon), CVN_OK);
    EXPECT_EQ(c.LastCall(), CVN_CALL_OPEN);
    for (const auto& s : statements) {
        ASSERT_EQ(c.Parse(s.sql), CVN_OK) << s.sql << ": " << logon.ErrorText(logon.ReturnCode());
        // The code is known from the parse alone, and the check after Execute below shows that
        // running the statement does not change it.
        EXPECT_EQ(c.SqlFunction(), s.function) << s.sql;
        EXPECT_EQ(c.LastCall(), CVN_CALL_PARSE);
        ASSERT_EQ(c.Execute(), CVN_OK) << s.sql << ": " << logon.ErrorText(logon.ReturnCode());
        EXPECT_EQ(c.LastCall(), CVN_CALL_EXECUTE);
        EXPECT_EQ(c.SqlFunction(), s.function) << s.sql;
    }

    // The call code follows every call, failed ones too.
    std::int32_t id = 99;
    char text[40];
    CVN_ColumnDesc desc;
    std::string_view value;
    // The rows run in order on one cursor, each relying on the state left by those before it: the
    // bind needs the parse, and the close comes last. A lambda that expects a failure turns that
    // code into CVN_OK, so the loop can test all rows alike. No row has ID 99, which gives the two
    // no-data answers; column 7 lies past a select list of one.
    const struct {
        int call;
        std::function<int()> run;
    } calls[] = {
        {CVN_CALL_PARSE, [&] { return c.Parse("SELECT NAME FROM T WHERE ID = :1"); }},
        {CVN_CALL_BIND, [&] { return c.Bind(1, &id, 4, CVN_EXT_INTEGER); }},
        {CVN_CALL_DESCRIBE, [&] { return c.Describe(1, &desc); }},
        {CVN_CALL_DEFINE, [&] { return c.Define(1, text, 40, CVN_EXT_STRING); }},
        {CVN_CALL_EXECUTE_FETCH, [&] { return c.ExecuteAndFetch() == CVN_NO_DATA ? CVN_OK : -1; }},
        {CVN_CALL_FETCH, [&] { return c.Fetch() == CVN_NO_DATA ? CVN_OK : -1; }},
        {CVN_CALL_DESCRIBE, [&] { return c.Describe(7, &desc) == CVN_NOT_IN_SELECT_LIST ? CVN_OK : -1; }},
        {CVN_CALL_COLUMN, [&] { return c.ColumnText(1, &value) == CVN_FETCH_OUT_OF_SEQUENCE ? CVN_OK : -1; }},
        {CVN_CALL_CANCEL, [&] { return c.Cancel(); }},
        {CVN_CALL_CLOSE, [&] { return c.Close(); }},
    };
    for (const auto& k : calls) {
        EXPECT_EQ(k.run(), CVN_OK) << k.call;
        EXPECT_EQ(c.LastCall(), k.call);
    }
}

TEST_F(ConsoleForms, DescribeOfTypesAndExpressions)
{
    // This row is for the fetch at the end of the test. TYPES stays empty, as its query is
    // described but never executed.
    ASSERT_EQ(Exec(logon, "INSERT INTO T VALUES (1, 'abc', 12, TO_DATE('05/31/1996', 'MM/DD/YYYY'))"), CVN_OK);
    // Display sizes follow from the column where there is one: NUMBER(6,2) gives 8 for six digits,
    // a sign and a point, RAW(8) gives 16 for two hex digits a byte, and a date 19 as in
    // "05/31/1996 00:00:00". MAX of a column keeps that column's size, while computed numbers and
    // strings get 40 and 2000. An item without an alias is named by its text as written; a quoted
    // alias loses its quotes.
    const struct {
        const char* item;
        const char* name;
        int type, display;
    } columns[] = {
        {"V", "V", CVN_DB_VARCHAR, 12},
        {"N", "N", CVN_DB_NUMBER, 8},
        {"L", "L", CVN_DB_LONG, 0},
        {"ROWID", "ROWID", CVN_DB_ROWID, 34},
        {"D", "D", CVN_DB_DATE, 19},
        {"R", "R", CVN_DB_RAW, 16},
        {"LR", "LR", CVN_DB_LONG_RAW, 0},
        {"C", "C", CVN_DB_CHAR, 3},
        {"M", "M", CVN_DB_MLSLABEL, 255},
        {"RM", "RM", CVN_DB_RAW_MLSLABEL, 255},
        {"COUNT(*)", "COUNT(*)", CVN_DB_NUMBER, 40},
        {"MAX(d)", "MAX(d)", CVN_DB_DATE, 19},
        {"NVL(v,'x')||'y'", "NVL(v,'x')||'y'", CVN_DB_VARCHAR, 2000},
        {"sysdate", "sysdate", CVN_DB_DATE, 19},
        {"n * 2", "n * 2", CVN_DB_NUMBER, 40},
        {"max(v)", "max(v)", CVN_DB_VARCHAR, 12},
        {"'lit'", "'lit'", CVN_DB_VARCHAR, 2000},
        {"count(*) total", "total", CVN_DB_NUMBER, 40},
        {"v AS \"Mixed\"", "Mixed", CVN_DB_VARCHAR, 12},
    };
    std::string list;
    // Joins the items in table order, so select-list position n describes row n - 1 of the table.
    // A new row with a plain column must also be added to the GROUP BY below, since the list
    // contains aggregates.
    for (const auto& col : columns)
        list += (list.empty() ? "" : ", ") + std::string(col.item);
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT " + list + " FROM TYPES GROUP BY V, N, L, ROWID, D, R, LR, C, M, RM"), CVN_OK)
        << logon.ErrorText(logon.ReturnCode());
    int position = 0;
    for (const auto& col : columns) {
        CVN_ColumnDesc d;
        ASSERT_EQ(c.Describe(++position, &d), CVN_OK) << col.item;
        EXPECT_EQ(d.name, col.name) << col.item;
        EXPECT_EQ(d.db_type, col.type) << col.item;
        EXPECT_EQ(d.display_size, col.display) << col.item;
    }

    // An expression fetched into its display size + 1 gives its value whole.
    ASSERT_EQ(c.Parse("SELECT COUNT(*), MAX(D), NVL(NAME, 'x') || 'y' FROM T"), CVN_OK);
    // Define keeps the address of each inner buffer until the fetch. Growing the outer vector
    // moves the inner vectors, which leaves their character storage where it is, so addresses
    // given earlier stay valid.
    std::vector<std::vector<char>> buffers;
    for (int k = 1; k <= 3; ++k) {
        CVN_ColumnDesc d;
        ASSERT_EQ(c.Describe(k, &d), CVN_OK);
        // The extra byte holds the terminating NUL; COUNT(*) with display size 40 gets 41 bytes.
        buffers.emplace_back(static_cast<std::size_t>(d.display_size) + 1);
        ASSERT_EQ(c.Define(k, buffers.back().data(), d.display_size + 1, CVN_EXT_STRING), CVN_OK);
    }
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
    EXPECT_STREQ(buffers[0].data(), "1");
    EXPECT_STREQ(buffers[1].data(), "05/31/1996 00:00:00");  // a date in the session's format
    EXPECT_STREQ(buffers[2].data(), "abcy");
}

TEST_F(ConsoleForms, AutocommitSeenFromASecondLogOn)
{
    CVN_Logon other;
    ASSERT_EQ(other.LogOn("scott/tiger@repo"), CVN_OK);
    // Counts through the second log-on, which sees only what the first has committed.
    auto seen = [&] { return Rows(other, "SELECT COUNT(*) FROM T"); };

    EXPECT_FALSE(logon.AutoCommit());
    ASSERT_EQ(Exec(logon, "INSERT INTO T (ID) VALUES (1)"), CVN_OK);
    EXPECT_EQ(seen(), "0");  // off: open until a commit
    ASSERT_EQ(logon.SetAutoCommit(true), CVN_OK);
    EXPECT_TRUE(logon.AutoCommit());
    EXPECT_EQ(seen(), "0");  // switching commits nothing
    // ID 1 is already taken by this log-on's own uncommitted row, so the insert fails while
    // autocommit is on and there is work that a wrong commit would expose.
    EXPECT_EQ(Exec(logon, "INSERT INTO T (ID) VALUES (1)"), CVN_UNIQUE_VIOLATED);
    EXPECT_EQ(seen(), "0");  // a failing statement leaves the open work open
    ASSERT_EQ(Exec(logon, "INSERT INTO T (ID) VALUES (2)"), CVN_OK);
    EXPECT_EQ(seen(), "2");  // commits with what was open
    EXPECT_EQ(Exec(logon, "INSERT INTO T (ID) VALUES (2)"), CVN_UNIQUE_VIOLATED);
    // Autocommit was switched on for the first log-on only, so this one needs its own Commit. The
    // table then holds IDs 1, 2 and 3.
    ASSERT_EQ(Exec(other, "INSERT INTO T (ID) VALUES (3)"), CVN_OK);  // no lock left behind
    ASSERT_EQ(other.Commit(), CVN_OK);
    ASSERT_EQ(logon.SetAutoCommit(false), CVN_OK);
    ASSERT_EQ(Exec(logon, "DELETE FROM T"), CVN_OK);
    // With autocommit off again the delete stays open: the other log-on still counts 3, and the
    // rollback brings the rows back for this one.
    EXPECT_EQ(seen(), "3");
    ASSERT_EQ(logon.Rollback(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "3");
}

TEST_F(ConsoleForms, CursorCancelEndsTheQueryOnly)
{
    Fill(5);
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    EXPECT_EQ(c.Cancel(), CVN_OK);  // nothing parsed: nothing to do
    ASSERT_EQ(c.Parse("SELECT ID FROM T WHERE ID > :1 ORDER BY ID"), CVN_OK);
    EXPECT_EQ(c.Cancel(), CVN_OK);  // no query running
    // With from = 1 the query returns IDs 2 to 5, so the first row is 2 and the next fetch gives
    // 3.
    std::int32_t from = 1, id = 0;
    ASSERT_EQ(c.Bind(1, &from, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(c.Define(1, &id, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
    ASSERT_EQ(c.Fetch(), CVN_OK);
    EXPECT_EQ(id, 3);
    ASSERT_EQ(c.Cancel(), CVN_OK);
    // Rows 4 and 5 were still waiting, so this answer comes from the cancel and not from the end
    // of the data. The second call shows that the refusal lasts.
    EXPECT_EQ(c.Fetch(), CVN_FETCH_OUT_OF_SEQUENCE);
    EXPECT_EQ(c.Fetch(), CVN_FETCH_OUT_OF_SEQUENCE);
    // Parse, binds and defines stay: executing again starts at the first row.
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
    EXPECT_EQ(id, 2);
}

TEST_F(ConsoleForms, ACancelledCommitKeepsTheTransactionOpen)
{
    // The library reads the flag through this address during later calls. Static storage keeps the
    // address valid even when a failed assertion leaves the test before the reset at its end.
    static volatile std::sig_atomic_t flag = 0;
    CVN_SetCancelFlag(&flag);
    ASSERT_EQ(Exec(logon, "INSERT INTO T (ID) VALUES (1)"), CVN_OK);
    flag = 1;
    // The count of 0 seen by the other log-on proves that nothing was committed. The next Commit,
    // with the flag lowered, then publishes the same row without a new insert.
    EXPECT_EQ(logon.Commit(), CVN_CANCELLED);
    flag = 0;
    CVN_Logon other;
    ASSERT_EQ(other.LogOn("scott/tiger@repo"), CVN_OK);
    EXPECT_EQ(Rows(other, "SELECT COUNT(*) FROM T"), "0");
    ASSERT_EQ(logon.Commit(), CVN_OK);
    EXPECT_EQ(Rows(other, "SELECT COUNT(*) FROM T"), "1");
    CVN_SetCancelFlag(nullptr);
}

// A variable of a block or a named bind: a text buffer of the console's
// size with its cells.
struct Variable {
    // Clears the whole buffer and copies at most 4095 bytes, so the text always ends in a NUL and
    // a longer value is cut.
    explicit Variable(const std::string& value = "")
    {
        std::memset(buffer, 0, sizeof buffer);
        std::memcpy(buffer, value.data(), std::min(value.size(), sizeof buffer - 1));
    }
    // Hands out the addresses of this object's own members. The object must stay in place and
    // outlive the execution, and a copy would not be connected to the bind.
    int Bind(CVN_Cursor& c, const char* name)
    {
        return c.BindByName(name, buffer, sizeof buffer, CVN_EXT_STRING, &indicator, &length, &code);
    }
    // Reads up to the first NUL, so it suits text values only.
    std::string Text() const { return buffer; }
    char buffer[4096];
    std::int16_t indicator = 0;
    std::uint32_t length = 0;
    std::uint16_t code = 0;
};

TEST_F(ConsoleForms, BindsByName)
{
    Fill(4);
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    // One name repeated, in any case, bound with or without ":".
    const char* const forms[] = {":ID", "id", ":Id"};
    // With :id as 1 and :who as n4 the query matches ID 1, ID 2 through :ID + 1, and row 4 by
    // name, hence 3. A single bind has to fill both spellings of the name to reach that count.
    for (const char* form : forms) {
        ASSERT_EQ(c.Parse("SELECT COUNT(*) FROM T WHERE ID = :id OR ID = :ID + 1 OR NAME = :who"), CVN_OK);
        Variable id("1"), who("n4");
        EXPECT_EQ(id.Bind(c, form), CVN_OK) << form;
        EXPECT_EQ(c.LastCall(), CVN_CALL_BIND_NAME);
        EXPECT_EQ(who.Bind(c, "WHO"), CVN_OK);
        char count[41];
        ASSERT_EQ(c.Define(1, count, sizeof count, CVN_EXT_STRING), CVN_OK);
        ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK) << logon.ErrorText(logon.ReturnCode());
        EXPECT_STREQ(count, "3") << form;
    }
    // A statement's binds are by name, and its values go in only.
    ASSERT_EQ(c.Parse("UPDATE T SET NAME = :name WHERE ID = :id"), CVN_OK);
    Variable name("renamed"), id("2");
    ASSERT_EQ(name.Bind(c, ":name"), CVN_OK);
    std::int32_t number = 2;
    EXPECT_EQ(c.Bind(1, &number, 4, CVN_EXT_INTEGER), CVN_BAD_VARIABLE);  // no numbers here
    // The failed execution does not discard the bind of :name: once :id is bound below, the same
    // parsed statement runs without a second parse.
    EXPECT_EQ(c.Execute(), CVN_NOT_ALL_BOUND);  // :id left unbound
    // A name the statement does not contain and a bare colon get the same refusal, and neither
    // disturbs the binds already made.
    EXPECT_EQ(c.BindByName(":nope", id.buffer, 4096, CVN_EXT_STRING), CVN_BAD_VARIABLE);
    EXPECT_EQ(c.BindByName(":", id.buffer, 4096, CVN_EXT_STRING), CVN_BAD_VARIABLE);
    ASSERT_EQ(id.Bind(c, "id"), CVN_OK);
    ASSERT_EQ(c.Execute(), CVN_OK);
    EXPECT_EQ(c.RowsProcessed(), 1);
    EXPECT_EQ(name.Text(), "renamed");
    EXPECT_EQ(Rows(logon, "SELECT NAME FROM T WHERE ID = 2"), "renamed");
    // Names and numbers do not mix; a numbered statement has no names.
    EXPECT_EQ(c.Parse("SELECT ID FROM T WHERE ID = :1 AND NAME = :name"), CVN_BAD_VARIABLE);
    // The cursor remains usable after the refused parse. For a numbered statement ":1" is not
    // taken as a name; the variable has to be bound by its position.
    ASSERT_EQ(c.Parse("SELECT ID FROM T WHERE ID = :1"), CVN_OK);
    EXPECT_EQ(c.BindByName(":1", id.buffer, 4096, CVN_EXT_STRING), CVN_BAD_VARIABLE);
    EXPECT_EQ(c.Bind(1, &number, 4, CVN_EXT_INTEGER), CVN_OK);
}

// Blocks: each row runs a block with the variables bound by name (in and
// out) and gives its code and the variables' values afterwards.
TEST_F(ConsoleForms, BlocksRunAsOneStatement)
{
    Fill(4);  // names n1 n2 NULL n4; amounts 10 20 30 NULL
    // Each case starts with :a as "7" and :b as "x". Later statements of a block see values set by
    // earlier ones: in the third, :a becomes NULL and NVL then yields "none;". In the fourth, ID 7
    // matches no row, which is no error, and :a ends as 70. When a block fails, its table changes
    // are undone and its assignments are not delivered: the seventh sets :a to 5 but "7" remains.
    // In the last, semicolons inside a literal or a comment do not end a statement, and a doubled
    // quote stands for one.
    const struct {
        const char* block;
        int code;
        const char* a_after;  // value of :a afterwards ("<null>": indicator -1 and 1405)
        const char* b_after;
        const char* table;  // IDs and names of T afterwards
    } cases[] = {
        {"BEGIN INSERT INTO T (ID, NAME) VALUES (:a, :b); END;", CVN_OK, "7", "x", "1n1 2n2 3 4n4 7x"},
        {"begin select name, amount into :a, :b from t where id = 2; end", CVN_OK, "n2", "20", "1n1 2n2 3 4n4"},
        {"BEGIN SELECT NAME INTO :a FROM T WHERE ID = 3; :b := NVL(:a, 'none') || ';'; END;", CVN_OK, "<null>", "none;",
         "1n1 2n2 3 4n4"},
        {"BEGIN UPDATE T SET NAME = :b WHERE ID = :a; :a := :a * 10; NULL; END;", CVN_OK, "70", "x", "1n1 2n2 3 4n4"},
        {"BEGIN UPDATE T SET NAME = :b WHERE ID = 1; SELECT ID INTO :a FROM T WHERE ID > 100; END;", CVN_NO_DATA, "7",
         "x", "1n1 2n2 3 4n4"},
        {"BEGIN DELETE FROM T WHERE ID = 4; :a := 1; SELECT ID INTO :b FROM T; END;", CVN_TOO_MANY_ROWS, "7", "x",
         "1n1 2n2 3 4n4"},
        {"BEGIN :a := 5; INSERT INTO T (ID, NAME) VALUES (1, :b); END;", CVN_UNIQUE_VIOLATED, "7", "x",
         "1n1 2n2 3 4n4"},
        {"BEGIN :b := 'a;b''c'; /* ; */ UPDATE T SET NAME = :b WHERE ID = 4 AND :a = :a; END", CVN_OK, "7", "a;b'c",
         "1n1 2n2 3 4a;b'c"},
    };
    for (const auto& k : cases) {
        // Puts the table back for the next case: the first case leaves row 7 behind, and the last
        // renames row 4.
        if (Exec(logon, "DELETE FROM T WHERE ID > 4") != CVN_OK ||
            Exec(logon, "UPDATE T SET NAME = 'n4' WHERE ID = 4") != CVN_OK)
            FAIL();
        CVN_Cursor c;
        ASSERT_EQ(c.Open(logon), CVN_OK);
        ASSERT_EQ(c.Parse(k.block), CVN_OK) << k.block << ": " << logon.ErrorText(logon.ReturnCode());
        EXPECT_EQ(c.SqlFunction(), CVN_SQL_BLOCK);
        Variable a("7"), b("x");
        ASSERT_EQ(a.Bind(c, ":A"), CVN_OK) << k.block;
        ASSERT_EQ(b.Bind(c, ":b"), CVN_OK) << k.block;
        EXPECT_EQ(c.Execute(), k.code) << k.block << ": " << logon.ErrorText(logon.ReturnCode());
        // For a NULL result the test looks at the indicator and the code, and leaves the buffer's
        // text unchecked.
        if (std::string(k.a_after) == "<null>") {
            EXPECT_EQ(a.indicator, -1) << k.block;
            EXPECT_EQ(a.code, CVN_NULL_FETCHED) << k.block;
        } else {
            EXPECT_EQ(a.Text(), k.a_after) << k.block;
        }
        EXPECT_EQ(b.Text(), k.b_after) << k.block;
        // The length is compared after success only; it counts the characters without the NUL, 5
        // for "none;".
        if (k.code == CVN_OK) {
            EXPECT_EQ(b.length, std::strlen(k.b_after)) << k.block;
        }
        std::string table;
        CVN_Cursor q;
        ASSERT_EQ(q.Open(logon), CVN_OK);
        ASSERT_EQ(q.Parse("SELECT ID, NAME FROM T ORDER BY ID"), CVN_OK);
        char id[12], name[31];
        std::int16_t ind = 0;
        ASSERT_EQ(q.Define(1, id, sizeof id, CVN_EXT_STRING), CVN_OK);
        ASSERT_EQ(q.Define(2, name, sizeof name, CVN_EXT_STRING, &ind), CVN_OK);
        // Stops at the first code other than CVN_OK, which after the last row is the no-data code.
        // A NULL name adds just the ID, so row 3 shows as a bare "3" in the expected text.
        for (int rc = q.ExecuteAndFetch(); rc == CVN_OK; rc = q.Fetch())
            table += (table.empty() ? "" : " ") + std::string(id) + (ind == -1 ? "" : name);
        EXPECT_EQ(table, k.table) << k.block;
    }

    // A block's cursor outlives its log-on cleanly.
    {
        // The block is parsed while the log-on is alive and used after it has ended. Bind and
        // Execute must answer with an error code instead of reaching for the closed session.
        CVN_Logon other;
        ASSERT_EQ(other.LogOn("scott/tiger@repo"), CVN_OK);
        CVN_Cursor c;
        ASSERT_EQ(c.Open(other), CVN_OK);
        ASSERT_EQ(c.Parse("BEGIN :a := 1; END;"), CVN_OK);
        ASSERT_EQ(other.LogOff(), CVN_OK);
        Variable a;
        EXPECT_EQ(a.Bind(c, ":a"), CVN_NOT_LOGGED_ON);
        EXPECT_EQ(c.Execute(), CVN_NOT_LOGGED_ON);
    }

    // A failing block leaves work open before it as it was.
    ASSERT_EQ(Exec(logon, "INSERT INTO T (ID) VALUES (50)"), CVN_OK);
    // Row 51 goes in first, then 50 collides with the open row. Only the block's own insert is
    // undone, so 50 remains until the Rollback below removes it.
    EXPECT_EQ(Exec(logon, "BEGIN INSERT INTO T (ID) VALUES (51); INSERT INTO T (ID) VALUES (50); END;"),
              CVN_UNIQUE_VIOLATED);
    EXPECT_EQ(Rows(logon, "SELECT ID FROM T WHERE ID >= 50"), "50");
    ASSERT_EQ(logon.Rollback(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T WHERE ID >= 50"), "0");
}

TEST_F(ConsoleForms, BlocksRefuseWhatTheyDoNotHold)
{
    // All of these are refused by Parse, before anything runs. Unquoted names appear in upper case
    // in the text, do_it as DO_IT. A missing semicolon in "NULL END" makes NULL read as a
    // procedure name.
    const struct {
        const char* block;
        const char* reason;  // a piece of the refusal's text
    } cases[] = {
        {"DECLARE x NUMBER; BEGIN NULL; END;", "DECLARE"},
        {"BEGIN IF :a = 1 THEN NULL; END IF; END;", "IF"},
        {"BEGIN LOOP NULL; END LOOP; END;", "LOOP"},
        {"BEGIN WHILE 1 = 1 LOOP NULL; END LOOP; END;", "WHILE"},
        {"BEGIN FOR r IN (SELECT 1 FROM DUAL) LOOP NULL; END LOOP; END;", "FOR"},
        {"BEGIN BEGIN NULL; END; END;", "BEGIN"},
        {"BEGIN do_it(:a); END;", "procedures (DO_IT)"},
        {"BEGIN pkg.run; END;", "procedures (PKG.RUN)"},
        {"BEGIN INSERT INTO T (ID) VALUES (1); COMMIT; END;", "COMMIT"},
        {"BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; END;", "EXCEPTION"},
        {"BEGIN x := 1; END;", "bind variables only (X)"},
        {"BEGIN SELECT ID INTO x FROM T; END;", "bind variables only"},
        {"BEGIN SELECT ID FROM T; END;", "needs INTO"},
        {"BEGIN SELECT ID, NAME INTO :a FROM T; END;", "INTO names 1 variables for 2 columns"},
        {"BEGIN CREATE TABLE X (A NUMBER); END;", "CREATE"},
        {"BEGIN NULL; END; NULL;", "follow the END"},
        {"BEGIN NULL END;", "procedures (NULL)"},
        {"BEGIN NULL;", "no END"},
        {"BEGIN END;", "at least one statement"},
        {"BEGIN :a := ; END;", "needs an expression"},
        {"BEGIN UPDATE T SET NAME = :a WHERE ID = :1; END;", "numbered and named"},
    };
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    for (const auto& k : cases) {
        const int code = c.Parse(k.block);
        // The reason text also selects the expected code: mixing numbered and named binds gives
        // CVN_BAD_VARIABLE, as it does for a plain statement. Rewording that reason in the table
        // means changing it here too.
        const int expected = std::string(k.reason) == "numbered and named" ? CVN_BAD_VARIABLE : CVN_INVALID_SQL;
        EXPECT_EQ(code, expected) << k.block;
        EXPECT_NE(logon.ErrorText(code).find(k.reason), std::string::npos) << k.block << ": " << logon.ErrorText(code);
        EXPECT_EQ(c.Execute(), CVN_FETCH_OUT_OF_SEQUENCE) << k.block;  // nothing parsed
    }
}

// LONG and LONG RAW values travel byte for byte (NUL, CR LF, any length):
// written through a bind of the column's own type into the row a bound row
// id text names, read back through a one-byte define that reports the full
// length, then through a define of that length.
TEST_F(ConsoleForms, LongValuesRoundTripByteForByte)
{
    // Both tables need a row beforehand, because the values are written with an UPDATE that finds
    // its row by ROWID.
    ASSERT_EQ(Exec(logon, "INSERT INTO DOC VALUES (1, 'old')"), CVN_OK);
    ASSERT_EQ(Exec(logon, "INSERT INTO IMG VALUES (1, NULL)"), CVN_OK);
    const struct {
        const char* table;
        const char* column;
        int type;
    } columns[] = {{"DOC", "BODY", CVN_DB_LONG}, {"IMG", "PIC", CVN_DB_LONG_RAW}};
    for (const auto& col : columns) {
        const std::string select = std::string("SELECT ") + col.column + " FROM " + col.table + " WHERE ROWID = :1";
        const std::string update = std::string("UPDATE ") + col.table + " SET " + col.column + " = :1 WHERE ROWID = :2";
        CVN_Cursor c;
        ASSERT_EQ(c.Open(logon), CVN_OK);
        // A row id is 34 characters long, plus the NUL. It is fetched once per table and used for
        // every size, as updating the row leaves it unchanged.
        char rowid[35];
        ASSERT_EQ(c.Parse(std::string("SELECT ROWID FROM ") + col.table), CVN_OK);
        ASSERT_EQ(c.Define(1, rowid, sizeof rowid, CVN_EXT_STRING), CVN_OK);
        ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
        // 65535 is the largest length that fits in 16 bits and 65536 the first that does not, so a
        // length cut to 16 bits would show. Size 0 comes last and must replace the value of a
        // million bytes before it.
        for (std::size_t size :
             {std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{1000000}, std::size_t{0}}) {
            std::string bytes(size, '\0');
            // Repeats the six bytes a, b, NUL, CR, LF and 0xff; the modulo keeps the index off the
            // literal's own terminator. Every value starts with 'a', which the one-byte read below
            // relies on.
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = "ab\0\r\n\xff"[i % 6];
            // The column's own type, as describe gives it.
            CVN_ColumnDesc desc;
            ASSERT_EQ(c.Parse(select), CVN_OK);
            ASSERT_EQ(c.Describe(1, &desc), CVN_OK);
            ASSERT_EQ(desc.db_type, col.type);
            ASSERT_EQ(c.Parse(update), CVN_OK);
            // The length is passed explicitly because the data contains NULs. The bind refers to
            // the string's own storage, so bytes must stay unchanged until Execute has run.
            ASSERT_EQ(c.Bind(1, bytes.data(), static_cast<int>(size), desc.db_type), CVN_OK);
            ASSERT_EQ(c.Bind(2, rowid, sizeof rowid, CVN_EXT_STRING), CVN_OK);
            ASSERT_EQ(c.Execute(), CVN_OK) << logon.ErrorText(logon.ReturnCode());
            ASSERT_EQ(c.RowsProcessed(), 1);

            char one = 0;
            std::int16_t ind = 0;
            std::uint32_t got = 99;
            std::uint16_t code = 0;
            ASSERT_EQ(c.Parse(select), CVN_OK);
            ASSERT_EQ(c.Bind(1, rowid, sizeof rowid, CVN_EXT_STRING), CVN_OK);
            ASSERT_EQ(c.Define(1, &one, 1, desc.db_type, &ind, &got, &code), CVN_OK);
            ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK) << size;
            std::uint32_t full = 0;
            // ColumnLength gives the length of the stored value, while got gives what was placed
            // in the buffer: for a million bytes these are 1000000 and 1.
            ASSERT_EQ(c.ColumnLength(1, &full), CVN_OK);
            EXPECT_EQ(full, size);
            if (size == 0) {  // an empty value is NULL
                EXPECT_EQ(got, 0u);
                EXPECT_EQ(code, CVN_NULL_FETCHED);
                // An empty value has been checked in full at this point, and the second read would
                // need a buffer of no bytes.
                continue;
            }
            // A value cut to fit still counts as a successful fetch, and only the column code
            // tells of it. At size 1 the value fits, so the code is 0.
            EXPECT_EQ(code, size > 1 ? CVN_TRUNCATED : 0) << size;
            EXPECT_EQ(got, 1u);
            EXPECT_EQ(one, 'a');
            std::vector<char> whole(full);
            // Replaces the one-byte define on the same parsed query. The bound row id stays in
            // force, so executing again fetches the same row from its first byte.
            ASSERT_EQ(c.Define(1, whole.data(), static_cast<int>(full), desc.db_type, &ind, &got, &code), CVN_OK);
            ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
            EXPECT_EQ(code, 0);
            EXPECT_EQ(got, size);
            // Compares inside EXPECT_TRUE, so a mismatch reports the column and size without
            // printing up to a million bytes.
            EXPECT_TRUE(std::string(whole.data(), whole.size()) == bytes) << col.column << " " << size;
        }
    }
}

}  // namespace
