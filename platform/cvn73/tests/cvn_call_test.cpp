// The call interface: log-on codes, binds by number, defines and their
// conversions, missing values, several cursors, reads across writes and
// commits, errors that leave the session usable, cancel, transactions.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "cvn_admin.h"
#include "cvn_test_env.h"

namespace {

const char* kScript =
    "CREATE TABLE T (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(30), AMOUNT NUMBER, RATIO FLOAT, D DATE, NOTE LONG);\n"
    "INSERT INTO T VALUES (1, 'one', 10, 0.5, TO_DATE('05/31/1996 13:45:00', 'MM/DD/YYYY HH24:MI:SS'), 'first');\n"
    "INSERT INTO T VALUES (2, 'two', 20, 1.5, NULL, NULL);\n"
    "INSERT INTO T VALUES (3, NULL, NULL, NULL, NULL, NULL);\n";

class CallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = env.MakeDatabase("repo", kScript);
        ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    }
    CvnTestEnv env;
    std::string path;
    CVN_Logon logon;
};

TEST_F(CallTest, LogOnCodes)
{
    struct {
        const char* connect;
        int code;
    } cases[] = {
        {"scott/wrong@repo", CVN_LOGON_DENIED},  {"nobody/tiger@repo", CVN_LOGON_DENIED},
        {"scott@repo", CVN_LOGON_DENIED},        {"scott/tiger@nowhere", CVN_NOT_AVAILABLE},
        {"scott/tiger", CVN_NOT_AVAILABLE},      {"SCOTT/tiger@REPO", CVN_OK},
        {"sc'ott/tiger@repo", CVN_LOGON_DENIED},
    };
    for (const auto& c : cases) {
        CVN_Logon other;
        EXPECT_EQ(other.LogOn(c.connect), c.code) << c.connect;
        EXPECT_EQ(other.LoggedOn(), c.code == CVN_OK) << c.connect;
        std::string text = other.ErrorText(other.ReturnCode());
        EXPECT_EQ(text.find("tiger"), std::string::npos) << text;
        EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
    }
    // A service named "default" serves connect strings without "@service".
    std::string error;
    ASSERT_EQ(CVN_RegisterService(env.services, "default", path, &error), CVN_OK);
    CVN_Logon other;
    EXPECT_EQ(other.LogOn("scott/tiger"), CVN_OK);
    EXPECT_EQ(other.User(), "SCOTT");
    EXPECT_EQ(other.Service(), "DEFAULT");
}

TEST_F(CallTest, LogOnRefusesFilesThatAreNoCorvanDatabase)
{
    std::string error;
    std::string plain = env.dir + "/plain.db";
    sqlite3* db = nullptr;
    sqlite3_open(plain.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE X (A)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::ofstream(env.dir + "/text.db") << "not a database";
    ASSERT_EQ(CVN_RegisterService(env.services, "plain", plain, &error), CVN_OK);
    ASSERT_EQ(CVN_RegisterService(env.services, "text", env.dir + "/text.db", &error), CVN_OK);
    ASSERT_EQ(CVN_RegisterService(env.services, "gone", env.dir + "/gone.db", &error), CVN_OK);
    ASSERT_EQ(mkfifo((env.dir + "/fifo.db").c_str(), 0600), 0);
    ASSERT_EQ(CVN_RegisterService(env.services, "fifo", env.dir + "/fifo.db", &error), CVN_OK);
    ASSERT_EQ(CVN_RegisterService(env.services, "folder", env.dir, &error), CVN_OK);
    // A Corvan database whose first page is damaged, and one that another
    // connection holds locked: the engine's reason, not that they are no
    // Corvan databases.
    const std::string damaged = env.MakeDatabase("damaged", kScript);
    {
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.write("\xff\xff\xff\xff\xff\xff\xff\xff", 8);
    }
    const std::string locked = env.MakeDatabase("locked", kScript);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(locked.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE HELD (A);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    CVN_SetBusyTimeout(100);
    // Each named with what is wrong with it.
    const struct {
        const char* connect;
        std::string reason;
    } cases[] = {
        {"scott/tiger@plain", "file " + plain + " is not a Corvan database"},
        {"scott/tiger@text", "file " + env.dir + "/text.db is not a Corvan database"},
        {"scott/tiger@gone", "database file " + env.dir + "/gone.db does not exist"},
        {"scott/tiger@fifo", "database file " + env.dir + "/fifo.db is not a regular file"},
        {"scott/tiger@folder", "database file " + env.dir + " is not a regular file"},
        {"scott/tiger@damaged", "cannot open file " + damaged + ": database disk image is malformed"},
        {"scott/tiger@locked", "cannot open file " + locked + ": database is locked"},
    };
    for (const auto& c : cases) {
        CVN_Logon other;
        EXPECT_EQ(other.LogOn(c.connect), CVN_NOT_AVAILABLE) << c.connect;
        EXPECT_NE(other.ErrorText(CVN_NOT_AVAILABLE).find(c.reason), std::string::npos)
            << other.ErrorText(CVN_NOT_AVAILABLE);
    }
    CVN_SetBusyTimeout(30000);
    sqlite3_close(holder);
    // The administrator's direct opening says the same.
    std::vector<std::string> users;
    EXPECT_EQ(CVN_ListUsers(damaged, &users, &error), CVN_NOT_AVAILABLE);
    EXPECT_EQ(error, "cannot open " + damaged + ": database disk image is malformed");
    EXPECT_EQ(CVN_ListUsers(env.dir + "/text.db", &users, &error), CVN_NOT_AVAILABLE);
    EXPECT_EQ(error, env.dir + "/text.db is not a Corvan database");
    unsetenv("CVN_SERVICES");
    CVN_Logon other;
    EXPECT_EQ(other.LogOn("scott/tiger@repo"), CVN_NOT_AVAILABLE);
    EXPECT_NE(other.ErrorText(CVN_NOT_AVAILABLE).find("CVN_SERVICES"), std::string::npos);
}

TEST_F(CallTest, BindsByNumberRepeatedAndOutOfOrder)
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("UPDATE T SET NAME = :3, AMOUNT = :2 + :2 WHERE ID = :1 AND :1 > 0"), CVN_OK);
    std::int32_t id = 2;
    double amount = 21.5;
    char name[] = "changed";
    ASSERT_EQ(c.Bind(1, &id, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(c.Bind(2, &amount, 8, CVN_EXT_FLOAT), CVN_OK);
    EXPECT_EQ(c.Execute(), CVN_NOT_ALL_BOUND);
    ASSERT_EQ(c.Bind(3, name, sizeof name, CVN_EXT_STRING), CVN_OK);
    EXPECT_EQ(c.Bind(4, name, sizeof name, CVN_EXT_STRING), CVN_BAD_VARIABLE);
    ASSERT_EQ(c.Execute(), CVN_OK);
    EXPECT_EQ(c.RowsProcessed(), 1);
    // Bound by address: the next execution reads the new values.
    id = 1;
    std::strcpy(name, "again");
    ASSERT_EQ(c.Execute(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT ID, NAME, AMOUNT FROM T WHERE ID < 3 ORDER BY ID"), "1|again|43;2|changed|43");
    // Placeholder numbers up to :255 and beyond the count of placeholders.
    ASSERT_EQ(c.Parse("SELECT COUNT(*) FROM T WHERE ID = :255"), CVN_OK);
    EXPECT_EQ(c.Bind(1, &id, 4, CVN_EXT_INTEGER), CVN_BAD_VARIABLE);
    ASSERT_EQ(c.Bind(255, &id, 4, CVN_EXT_INTEGER), CVN_OK);
    std::int32_t count = 0;
    ASSERT_EQ(c.Define(1, &count, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
    EXPECT_EQ(count, 1);
}

TEST_F(CallTest, EmptyTextBindsAsNull)
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("UPDATE T SET NAME = :1 WHERE ID = 1"), CVN_OK);
    char empty[8] = "";
    ASSERT_EQ(c.Bind(1, empty, sizeof empty, CVN_EXT_STRING), CVN_OK);
    ASSERT_EQ(c.Execute(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T WHERE NAME IS NULL"), "2");
}

// A write's texts are read where the caller keeps them at each execution:
// a text of fixed length without a terminator, one cut at its terminator
// before the buffer's end, and values that grow and shrink between runs.
TEST_F(CallTest, WriteTextBindsStoreTheirBytesAtEachExecution)
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("INSERT INTO T (ID, NAME, NOTE) VALUES (:1, :2, :3)"), CVN_OK);
    std::int32_t id = 10;
    char fixed[4] = {'a', 'b', 'c', 'd'};  // no terminator: four bytes
    char text[16] = "xy\0zz";
    ASSERT_EQ(c.Bind(1, &id, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(c.Bind(2, fixed, 3, CVN_EXT_CHAR), CVN_OK);
    ASSERT_EQ(c.Bind(3, text, sizeof text, CVN_EXT_STRING), CVN_OK);
    ASSERT_EQ(c.Execute(), CVN_OK);
    id = 11;
    ASSERT_EQ(c.Bind(2, fixed, 4, CVN_EXT_FIXED_CHAR), CVN_OK);
    std::strcpy(text, "a longer note");
    ASSERT_EQ(c.Execute(), CVN_OK);
    id = 12;
    text[0] = '\0';
    ASSERT_EQ(c.Execute(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT ID, NAME, NVL(NOTE, '-') FROM T WHERE ID >= 10 ORDER BY ID"),
              "10|abc|xy;11|abcd|a longer note;12|abcd|-");
}

TEST_F(CallTest, NullFetchesAsTheMissingValue)
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT NAME, AMOUNT, RATIO, ID FROM T WHERE ID = 3"), CVN_OK);
    char name[16] = "stale";
    std::int32_t amount = 5;
    double ratio = 5;
    std::int16_t ind[3] = {7, 7, 7};
    ASSERT_EQ(c.Define(1, name, sizeof name, CVN_EXT_STRING, &ind[0]), CVN_OK);
    ASSERT_EQ(c.Define(2, &amount, 4, CVN_EXT_INTEGER, &ind[1]), CVN_OK);
    ASSERT_EQ(c.Define(3, &ratio, 8, CVN_EXT_FLOAT, &ind[2]), CVN_OK);
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
    EXPECT_STREQ(name, "-999");
    EXPECT_EQ(amount, -999);
    EXPECT_EQ(ratio, -999.0);
    EXPECT_EQ(ind[0], -1);
    EXPECT_EQ(ind[1], -1);
    EXPECT_EQ(ind[2], -1);
}

TEST_F(CallTest, OneRowSelectWithoutRowLeavesOutputsAlone)
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT NAME, AMOUNT FROM T WHERE ID = :1"), CVN_OK);
    std::int64_t id = 99;
    char name[16] = "kept";
    std::int64_t amount = 7;
    ASSERT_EQ(c.Bind(1, &id, 8, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(c.Define(1, name, sizeof name, CVN_EXT_STRING), CVN_OK);
    ASSERT_EQ(c.Define(2, &amount, 8, CVN_EXT_INTEGER), CVN_OK);
    EXPECT_EQ(c.ExecuteAndFetch(), CVN_NO_DATA);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(amount, 7);
    EXPECT_EQ(c.Fetch(), CVN_NO_DATA);
    EXPECT_EQ(c.RowsProcessed(), 0);
}

TEST_F(CallTest, ConvertsToTheExternalTypes)
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT AMOUNT, RATIO, D, ROWID, ID, NAME FROM T WHERE ID = 1"), CVN_OK);
    double amount = 0;
    std::int32_t ratio_int = 0;
    char date_text[32];
    unsigned char rowid[16];
    char id_text[8];
    char name_char[3];
    std::uint32_t name_len = 0;
    ASSERT_EQ(c.Define(1, &amount, 8, CVN_EXT_FLOAT), CVN_OK);
    ASSERT_EQ(c.Define(2, &ratio_int, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(c.Define(3, date_text, sizeof date_text, CVN_EXT_STRING), CVN_OK);
    ASSERT_EQ(c.Define(4, rowid, sizeof rowid, CVN_EXT_ROWID), CVN_OK);
    ASSERT_EQ(c.Define(5, id_text, sizeof id_text, CVN_EXT_STRING), CVN_OK);
    ASSERT_EQ(c.Define(6, name_char, sizeof name_char, CVN_EXT_CHAR, nullptr, &name_len), CVN_OK);
    EXPECT_EQ(c.Define(7, &amount, 8, CVN_EXT_FLOAT), CVN_NOT_IN_SELECT_LIST);
    EXPECT_EQ(c.Define(1, &amount, 3, CVN_EXT_FLOAT), CVN_BAD_VARIABLE);
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
    EXPECT_EQ(amount, 10.0);
    EXPECT_EQ(ratio_int, 0);  // 0.5 truncated toward zero
    EXPECT_STREQ(date_text, "05/31/1996 13:45:00");
    EXPECT_EQ(rowid[0], 1);  // p0, the file word
    EXPECT_EQ(rowid[4], 1);  // the row number's low byte
    EXPECT_STREQ(id_text, "1");
    EXPECT_EQ(std::string(name_char, name_len), "one");

    // The row id and a 7-byte date bind back.
    ASSERT_EQ(c.Parse("SELECT ID FROM T WHERE ROWID = :1 AND D = :2"), CVN_OK);
    unsigned char date[7] = {119, 196, 5, 31, 14, 46, 1};  // 1996-05-31 13:45:00
    std::int32_t id = 0;
    ASSERT_EQ(c.Bind(1, rowid, 16, CVN_EXT_ROWID), CVN_OK);
    ASSERT_EQ(c.Bind(2, date, 7, 12), CVN_OK);
    ASSERT_EQ(c.Define(1, &id, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
    EXPECT_EQ(id, 1);

    // An unsigned 32-bit value of 2^31 and above keeps its value.
    ASSERT_EQ(c.Parse("UPDATE T SET AMOUNT = :1 WHERE ID = 2"), CVN_OK);
    std::uint32_t hash = 0xF0000001u;
    ASSERT_EQ(c.Bind(1, &hash, 4, CVN_EXT_UNSIGNED), CVN_OK);
    ASSERT_EQ(c.Execute(), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT AMOUNT FROM T WHERE ID = 2"), CVN_OK);
    std::uint32_t back = 0;
    std::int32_t narrow = 0;
    std::uint16_t code = 0;
    ASSERT_EQ(c.Define(1, &back, 4, CVN_EXT_UNSIGNED), CVN_OK);
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);
    EXPECT_EQ(back, 0xF0000001u);
    ASSERT_EQ(c.Define(1, &narrow, 4, CVN_EXT_INTEGER, nullptr, nullptr, &code), CVN_OK);
    EXPECT_EQ(c.ExecuteAndFetch(), CVN_OVERFLOW);
    EXPECT_EQ(code, CVN_OVERFLOW);
}

TEST_F(CallTest, LongTextIsCutToTheBufferButReadableWhole)
{
    std::string big(5000, 'x');
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("UPDATE T SET NOTE = :1 WHERE ID = 2"), CVN_OK);
    ASSERT_EQ(c.Bind(1, big.c_str(), static_cast<int>(big.size() + 1), CVN_EXT_STRING), CVN_OK);
    ASSERT_EQ(c.Execute(), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT NOTE FROM T WHERE ID = 2"), CVN_OK);
    CVN_ColumnDesc desc;
    ASSERT_EQ(c.Describe(1, &desc), CVN_OK);
    EXPECT_EQ(desc.db_type, CVN_DB_LONG);
    char small[11];
    std::int16_t ind = 0;
    std::uint16_t code = 0;
    std::uint32_t len = 0;
    ASSERT_EQ(c.Define(1, small, sizeof small, CVN_EXT_STRING, &ind, &len, &code), CVN_OK);
    ASSERT_EQ(c.ExecuteAndFetch(), CVN_OK);  // with an indicator a cut is no error
    EXPECT_STREQ(small, "xxxxxxxxxx");
    EXPECT_EQ(ind, 5000);
    EXPECT_EQ(len, 10u);
    EXPECT_EQ(code, CVN_TRUNCATED);
    std::string_view whole;
    ASSERT_EQ(c.ColumnText(1, &whole), CVN_OK);
    EXPECT_EQ(whole, big);
    ASSERT_EQ(c.Define(1, small, sizeof small, CVN_EXT_STRING), CVN_OK);
    EXPECT_EQ(c.ExecuteAndFetch(), CVN_TRUNCATED);
}

// A view define gets each row's text form whole (numbers, dates in the
// session format, a long text uncut, NUL bytes kept), "-999" with -1 and
// CVN_NULL_FETCHED for NULL, and the view of a number outlives the call.
TEST_F(CallTest, TextViewsTakeEachRowsTextWhole)
{
    std::string big(5000, 'x');
    big[7] = '\0';
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("UPDATE T SET NOTE = :1 WHERE ID = 2"), CVN_OK);
    ASSERT_EQ(c.Bind(1, big.data(), static_cast<int>(big.size()), CVN_EXT_LONG), CVN_OK);
    ASSERT_EQ(c.Execute(), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT NAME, AMOUNT, RATIO, D, NOTE FROM T ORDER BY ID"), CVN_OK);
    std::string_view v[5];
    std::int16_t ind[5];
    std::uint16_t code[5];
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(c.DefineText(k + 1, &v[k], &ind[k], &code[k]), CVN_OK);
    EXPECT_EQ(c.DefineText(6, &v[0]), CVN_NOT_IN_SELECT_LIST);
    EXPECT_EQ(c.DefineText(1, nullptr), CVN_BAD_VARIABLE);
    const std::vector<std::vector<std::string>> rows = {
        {"one", "10", "0.5", "05/31/1996 13:45:00", "first"},
        {"two", "20", "1.5", "-999", big},
        {"-999", "-999", "-999", "-999", "-999"},
    };
    const std::vector<std::vector<int>> nulls = {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {1, 1, 1, 1, 1}};
    ASSERT_EQ(c.Execute(), CVN_OK);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(c.Fetch(), CVN_OK) << r;
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(std::string(v[k]), rows[r][k]) << r << "," << k;
            EXPECT_EQ(ind[k], nulls[r][k] ? -1 : 0) << r << "," << k;
            EXPECT_EQ(code[k], nulls[r][k] ? CVN_NULL_FETCHED : 0) << r << "," << k;
        }
    }
    EXPECT_EQ(c.Fetch(), CVN_NO_DATA);
}

TEST_F(CallTest, DescribesColumnsUntilThePastTheLastCode)
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT ID, NAME, D, COUNT(*) FROM T GROUP BY ID, NAME, D"), CVN_OK);
    struct {
        const char* name;
        int type;
        int display;
    } expected[] = {{"ID", CVN_DB_NUMBER, 12},
                    {"NAME", CVN_DB_VARCHAR, 30},
                    {"D", CVN_DB_DATE, 19},
                    {"COUNT(*)", CVN_DB_NUMBER, 40}};
    int pos = 1;
    CVN_ColumnDesc d;
    int code;
    while ((code = c.Describe(pos, &d)) == CVN_OK) {
        ASSERT_LE(pos, 4);
        EXPECT_EQ(d.name, expected[pos - 1].name);
        EXPECT_EQ(d.db_type, expected[pos - 1].type) << pos;
        EXPECT_EQ(d.display_size, expected[pos - 1].display) << pos;
        ++pos;
    }
    EXPECT_EQ(code, CVN_NOT_IN_SELECT_LIST);
    EXPECT_EQ(pos, 5);
}

TEST_F(CallTest, SeveralCursorsAndAReadLoopThatSurvivesWritesAndCommits)
{
    CVN_Cursor loop, other, write;
    ASSERT_EQ(loop.Open(logon), CVN_OK);
    ASSERT_EQ(other.Open(logon), CVN_OK);
    ASSERT_EQ(write.Open(logon), CVN_OK);
    ASSERT_EQ(loop.Parse("SELECT ID, NAME FROM T ORDER BY ID"), CVN_OK);
    std::int32_t id = 0;
    char name[16];
    ASSERT_EQ(loop.Define(1, &id, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(loop.Define(2, name, sizeof name, CVN_EXT_STRING), CVN_OK);
    ASSERT_EQ(loop.Execute(), CVN_OK);
    ASSERT_EQ(other.Parse("SELECT COUNT(*) FROM T"), CVN_OK);
    std::int32_t count = 0;
    ASSERT_EQ(other.Define(1, &count, 4, CVN_EXT_INTEGER), CVN_OK);
    std::vector<int> seen;
    int code;
    while ((code = loop.Fetch()) == CVN_OK) {
        seen.push_back(id);
        // Change the table being read: update this row, delete the next one,
        // add a row, commit every second row, count on a third cursor.
        std::int32_t next = id + 1, fresh = 100 + id;
        ASSERT_EQ(write.Parse("UPDATE T SET NAME = 'seen' WHERE ID = :1"), CVN_OK);
        ASSERT_EQ(write.Bind(1, &id, 4, CVN_EXT_INTEGER), CVN_OK);
        ASSERT_EQ(write.Execute(), CVN_OK);
        ASSERT_EQ(write.Parse("DELETE FROM T WHERE ID = :1"), CVN_OK);
        ASSERT_EQ(write.Bind(1, &next, 4, CVN_EXT_INTEGER), CVN_OK);
        ASSERT_EQ(write.Execute(), CVN_OK);
        ASSERT_EQ(write.Parse("INSERT INTO T (ID, NAME) VALUES (:1, 'new')"), CVN_OK);
        ASSERT_EQ(write.Bind(1, &fresh, 4, CVN_EXT_INTEGER), CVN_OK);
        ASSERT_EQ(write.Execute(), CVN_OK);
        ASSERT_EQ(other.ExecuteAndFetch(), CVN_OK);
        if (seen.size() % 2 == 0) {
            ASSERT_EQ(logon.Commit(), CVN_OK);
        }
    }
    EXPECT_EQ(code, CVN_NO_DATA);
    // The loop reads the rows as they were when it started.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_STREQ(name, "-999");  // row 3's name
    // The rollback undoes the third row's changes only: the second committed.
    ASSERT_EQ(logon.Rollback(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT ID, NAME FROM T ORDER BY ID"), "1|seen;101|new;102|new");
}

TEST_F(CallTest, AnErrorLeavesTheSessionAndItsTransactionUsable)
{
    long long rows = 0;
    ASSERT_EQ(Exec(logon, "INSERT INTO T (ID, NAME) VALUES (4, 'four')", &rows), CVN_OK);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(Rows(logon, "SELECT NO_SUCH_COLUMN FROM T"), "ERROR 904");
    EXPECT_NE(logon.ErrorText(CVN_INVALID_IDENTIFIER).find("NO_SUCH_COLUMN"), std::string::npos);
    EXPECT_EQ(Rows(logon, "SELECT * FROM NO_SUCH_TABLE"), "ERROR 942");
    EXPECT_EQ(Exec(logon, "INSERT INTO T (ID) VALUES (1)"), CVN_UNIQUE_VIOLATED);
    EXPECT_EQ(Exec(logon, "SELEC 1"), CVN_INVALID_SQL);
    ASSERT_EQ(logon.Commit(), CVN_OK);
    CVN_Logon second;
    ASSERT_EQ(second.LogOn("scott/tiger@repo"), CVN_OK);
    EXPECT_EQ(Rows(second, "SELECT NAME FROM T WHERE ID = 4"), "four");
}

TEST_F(CallTest, TransactionsAreImplicitAndDataDefinitionCommits)
{
    CVN_Logon second;
    ASSERT_EQ(second.LogOn("scott/tiger@repo"), CVN_OK);
    ASSERT_EQ(Exec(logon, "DELETE FROM T WHERE ID = 3"), CVN_OK);
    EXPECT_EQ(Rows(second, "SELECT COUNT(*) FROM T"), "3");  // not committed yet
    ASSERT_EQ(logon.Rollback(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "3");
    ASSERT_EQ(Exec(logon, "DELETE FROM T WHERE ID = 3"), CVN_OK);
    ASSERT_EQ(Exec(logon, "COMMIT"), CVN_OK);  // the statement text commits too
    EXPECT_EQ(Rows(second, "SELECT COUNT(*) FROM T"), "2");
    ASSERT_EQ(Exec(logon, "DELETE FROM T WHERE ID = 2"), CVN_OK);
    ASSERT_EQ(Exec(logon, "CREATE TABLE U (A NUMBER)"), CVN_OK);  // commits the delete first
    ASSERT_EQ(logon.Rollback(), CVN_OK);
    EXPECT_EQ(Rows(second, "SELECT COUNT(*) FROM T"), "1");
    EXPECT_EQ(Rows(second, "SELECT TYPE, NAME, OWNER FROM CVN_OBJECT WHERE NAME = 'U'"), "TABLE|U|SCOTT");
    EXPECT_EQ(logon.Commit(), CVN_OK);  // nothing open: fine
}

// A held snapshot: the session's queries read the state of its first read,
// whatever another session commits, until it is released, the session
// commits or rolls back, or the session writes or defines data (which work
// on the current state, the snapshot let go first).
TEST_F(CallTest, AHeldSnapshotReadsOneStateUntilReleasedOrAWrite)
{
    CVN_Logon second;
    ASSERT_EQ(second.LogOn("scott/tiger@repo"), CVN_OK);
    auto other_commits = [&](const char* sql) {
        ASSERT_EQ(Exec(second, sql), CVN_OK);
        ASSERT_EQ(second.Commit(), CVN_OK);
    };
    ASSERT_EQ(logon.HoldSnapshot(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "3");
    other_commits("DELETE FROM T WHERE ID = 3");
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "3");
    EXPECT_EQ(Rows(logon, "SELECT MAX(ID) FROM T"), "3");
    logon.ReleaseSnapshot();
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "2");

    // A write after another session's commit: no stale state to write on.
    ASSERT_EQ(logon.HoldSnapshot(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "2");
    other_commits("DELETE FROM T WHERE ID = 2");
    ASSERT_EQ(Exec(logon, "UPDATE T SET NAME = 'kept' WHERE ID = 1"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT ID, NAME FROM T"), "1|kept");
    ASSERT_EQ(logon.Commit(), CVN_OK);
    EXPECT_EQ(Rows(second, "SELECT ID, NAME FROM T"), "1|kept");

    // Commit and Rollback end it; so does data definition, which could not
    // drop a table while the snapshot reads.
    for (bool commit : {true, false}) {
        ASSERT_EQ(logon.HoldSnapshot(), CVN_OK);
        EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "1");
        other_commits("INSERT INTO T (ID) VALUES (4)");
        EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "1");
        ASSERT_EQ(commit ? logon.Commit() : logon.Rollback(), CVN_OK);
        EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "2") << commit;
        other_commits("DELETE FROM T WHERE ID = 4");
    }
    ASSERT_EQ(Exec(logon, "CREATE TABLE U (A NUMBER)"), CVN_OK);
    ASSERT_EQ(logon.HoldSnapshot(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM U"), "0");
    EXPECT_EQ(Exec(logon, "DROP TABLE U"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM U"), "ERROR 942");
    logon.ReleaseSnapshot();

    // Inside open work it holds nothing and leaves the work alone.
    ASSERT_EQ(Exec(logon, "DELETE FROM T WHERE ID = 1"), CVN_OK);
    ASSERT_EQ(logon.HoldSnapshot(), CVN_OK);
    ASSERT_EQ(logon.Rollback(), CVN_OK);
    EXPECT_EQ(Rows(second, "SELECT COUNT(*) FROM T WHERE ID = 1"), "1");
    CVN_Logon none;
    EXPECT_EQ(none.HoldSnapshot(), CVN_NOT_LOGGED_ON);
}

// A further session of a logged-on client: the same user on the same file,
// a transaction of its own, no password checked again (one changed since
// still lets it in), but a user dropped since does not get in.
TEST_F(CallTest, AFurtherSessionOfALoggedOnClientIsItsOwnSessionWithoutAPassword)
{
    CVN_Logon second;
    ASSERT_EQ(second.LogOnAs(logon), CVN_OK) << second.ErrorText(second.ReturnCode());
    EXPECT_EQ(second.User(), "SCOTT");
    EXPECT_EQ(second.Service(), "REPO");
    ASSERT_EQ(Exec(logon, "DELETE FROM T WHERE ID = 3"), CVN_OK);
    EXPECT_EQ(Rows(second, "SELECT COUNT(*) FROM T"), "3");  // not committed yet
    ASSERT_EQ(logon.Commit(), CVN_OK);
    EXPECT_EQ(Rows(second, "SELECT COUNT(*) FROM T"), "2");
    EXPECT_EQ(second.LogOnAs(logon), CVN_INVALID_SQL);  // logged on already

    std::string error;
    CVN_SetCheapPasswordHashing(true);
    ASSERT_EQ(CVN_SetPassword(path, "SCOTT", "changed", &error), CVN_OK) << error;
    ASSERT_EQ(CVN_AddUser(path, "ADAM", "x", &error), CVN_OK) << error;
    CVN_SetCheapPasswordHashing(false);
    CVN_Logon third;
    EXPECT_EQ(third.LogOn("scott/tiger@repo"), CVN_LOGON_DENIED);
    EXPECT_EQ(third.LogOnAs(logon), CVN_OK);
    ASSERT_EQ(third.LogOff(), CVN_OK);
    ASSERT_EQ(second.LogOff(), CVN_OK);
    ASSERT_EQ(logon.LogOff(), CVN_OK);
    EXPECT_EQ(third.LogOnAs(logon), CVN_NOT_LOGGED_ON);

    CVN_Logon adam;
    ASSERT_EQ(adam.LogOn("adam/x@repo"), CVN_OK);
    ASSERT_EQ(CVN_DropUser(path, "ADAM", &error), CVN_OK) << error;
    EXPECT_EQ(third.LogOnAs(adam), CVN_LOGON_DENIED);
    EXPECT_FALSE(third.LoggedOn());
}

TEST_F(CallTest, TheUserAndLinkTablesAreOutOfReach)
{
    EXPECT_EQ(Rows(logon, "SELECT NAME, PASSWORD_HASH FROM CVN_USER"), "SCOTT|-999");
    EXPECT_EQ(Exec(logon, "DELETE FROM CVN_USER"), CVN_PRIVILEGES);
    EXPECT_EQ(Exec(logon, "UPDATE CVN_LINK SET NAME = 'X'"), CVN_PRIVILEGES);
    EXPECT_EQ(Exec(logon, "DROP TABLE CVN_USER"), CVN_PRIVILEGES);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM CVN_USER"), "1");
}

TEST_F(CallTest, CancelInterruptsARunningStatement)
{
    const char* endless =
        "WITH RECURSIVE N (X) AS (SELECT 1 FROM DUAL UNION ALL SELECT X + 1 FROM N WHERE X < 2000000000) "
        "SELECT COUNT(*) FROM N";
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse(endless), CVN_OK);
    // A cancel reaches a call that runs only: a loaded machine may start the
    // call after the first one, so it comes again until the call returns.
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        while (!returned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            logon.Cancel();
        }
    });
    EXPECT_EQ(c.ExecuteAndFetch(), CVN_CANCELLED);
    returned = true;
    stopper.join();
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "3");

    // The process-wide flag a signal handler sets stops it the same way.
    static volatile std::sig_atomic_t flag = 0;
    CVN_SetCancelFlag(&flag);
    std::thread raiser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        flag = 1;
    });
    EXPECT_EQ(c.ExecuteAndFetch(), CVN_CANCELLED);
    raiser.join();
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "ERROR 1013");  // still set: every call stops
    flag = 0;
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "3");
    CVN_SetCancelFlag(nullptr);
}

TEST_F(CallTest, CursorsOfALoggedOffSessionFailCleanly)
{
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("SELECT ID FROM T"), CVN_OK);
    ASSERT_EQ(c.Execute(), CVN_OK);
    ASSERT_EQ(logon.LogOff(), CVN_OK);
    EXPECT_EQ(c.Fetch(), CVN_NOT_LOGGED_ON);
    EXPECT_EQ(c.Parse("SELECT 1 FROM DUAL"), CVN_NOT_LOGGED_ON);
    EXPECT_EQ(logon.LogOff(), CVN_NOT_LOGGED_ON);
    EXPECT_EQ(c.Close(), CVN_OK);
}

// A statement that builds temporary tables (a NOT IN list, a DISTINCT)
// takes the engine's pages one at a time: no large block per execution,
// which the C library would give back to the system at the statement's end
// and fault in again at the next one.
TEST_F(CallTest, TemporaryTablesTakeNoLargeBlocks)
{
    int current = 0;
    int highest = 0;
    sqlite3_status(SQLITE_STATUS_MALLOC_SIZE, &current, &highest, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Rows(logon, "SELECT COUNT(DISTINCT NAME) FROM T WHERE NAME NOT IN ('x', 'y', 'z')"), "2");
    sqlite3_status(SQLITE_STATUS_MALLOC_SIZE, &current, &highest, 0);
    EXPECT_LT(highest, 32 * 1024);
}

// Commits without a sync each keep the engine's automatic checkpoint: a
// session's and a program's own connection given the log-on's settings
// commit some 2,400 frames one row at a time, and the log never holds much
// more than the checkpoint's 1,000 frames.
TEST_F(CallTest, CommitsWithoutASyncEachStillCheckpointTheLog)
{
    constexpr long long kCheckpointBytes = 1000LL * (4096 + 24);
    const std::string note(6000, 'x');  // a row over two pages: 3 frames or more a commit
    struct Writer {
        const char* name;
        int first_id;
        std::function<void(const std::string&)> commit;  // runs an insert and commits it
    };
    sqlite3* own = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    CVN_CommitAsLogon(own);
    for (const Writer& writer : {Writer{"log-on", 100,
                                        [&](const std::string& sql) {
                                            ASSERT_EQ(Exec(logon, sql), CVN_OK);
                                            ASSERT_EQ(logon.Commit(), CVN_OK);
                                        }},
                                 Writer{"own connection", 1000, [&](const std::string& sql) {
                                            ASSERT_EQ(sqlite3_exec(own, sql.c_str(), nullptr, nullptr, nullptr),
                                                      SQLITE_OK);
                                        }}}) {
        SCOPED_TRACE(writer.name);
        long long largest = 0;
        for (int i = 0; i < 800; ++i) {
            writer.commit("INSERT INTO T (ID, NOTE) VALUES (" + std::to_string(writer.first_id + i) + ", '" + note +
                          "')");
            struct stat st { };
            if (stat((path + "-wal").c_str(), &st) == 0)
                largest = std::max<long long>(largest, st.st_size);
        }
        EXPECT_GT(largest, kCheckpointBytes / 2);
        EXPECT_LT(largest, kCheckpointBytes + 20 * (4096 + 24));
    }
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(own, "PRAGMA synchronous", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(mode, 0), 1);
    sqlite3_finalize(mode);
    sqlite3_close(own);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM T"), "1603");
}

TEST(CallCodes, StandardTexts)
{
    char buf[64];
    CVN_ErrorText(CVN_NO_DATA, buf, sizeof buf);
    EXPECT_STREQ(buf, "CVN-01403: no data found");
    CVN_ErrorText(CVN_LOGON_DENIED, buf, 12);
    EXPECT_STREQ(buf, "CVN-01017: ");
    CVN_ErrorText(4242, buf, sizeof buf);
    EXPECT_STREQ(buf, "CVN-04242: error 4242");
}

}  // namespace
