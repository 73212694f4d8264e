// The statement forms of the distribution object model's repository layer,
// written as that layer sends them (lower case, numbered placeholders up to
// :255, sequences read from DUAL), and the array fetch its id queries use.
#include "cvn_test_env.h"

namespace {

// The expected rows in kForms depend on these inserts. The two KTOwnerLinks rows form a chain of
// (id, type) pairs, (1, 11) to (2, 12) to (3, 13), so a walk from host 1 has two levels.
// KTMOwnerLinks has a single row, so deleting it brings the count to 0.
const char* const kSchema = R"(
CREATE TABLE KTHost_s (NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL, Host_hostName_ VARCHAR2(2000), Host_state_ NUMBER(10));
CREATE SEQUENCE KTHostSequence START WITH 1;
CREATE SEQUENCE KTTemporarySequence START WITH 1;
CREATE TABLE KTOwnerLinks (OwnerID NUMBER(10), OwnerType NUMBER(10), OwneeID NUMBER(10), OwneeType NUMBER(10),
  Association_ID_ NUMBER(10));
CREATE TABLE KTMOwnerLinks (MOwnerID NUMBER(10), MOwnerType NUMBER(10), MOwneeID NUMBER(10), MOwneeType NUMBER(10),
  Association_ID_ NUMBER(10));
CREATE TABLE KTClique (CliqueID NUMBER(10), id NUMBER(10), type NUMBER(10));
INSERT INTO KTHost_s VALUES (1, 11, 'alpha', 1);
INSERT INTO KTHost_s VALUES (2, 11, 'beta', 1);
INSERT INTO KTOwnerLinks VALUES (1, 11, 2, 12, 1);
INSERT INTO KTOwnerLinks VALUES (2, 12, 3, 13, 1);
INSERT INTO KTMOwnerLinks VALUES (4, 12, 3, 13, 5);
)";

// One statement form: `setup` runs first in the same session, then `sql` runs and its result is
// compared with `rows`, where columns are joined by | and rows by semicolons.
struct FormCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    std::vector<std::string> setup;
    std::string sql;
    std::vector<std::string> binds;
    std::string rows;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FormCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

// Expected rows follow from kSchema plus the case's own setup. The sequence case reads nextval
// once in setup (1), so the tested read gives 2. The clique case starts at the link with owner (1,
// 11), which yields (2, 12), then takes the link owned by (2, 12), which yields (3, 13). The
// row-value delete puts (3, 13) into clique 5, which matches the only KTMOwnerLinks row and leaves
// 0.
const FormCase kForms[] = {
    {"nextval_from_dual_lower_case",
     {"select KTHostSequence.nextval from dual"},
     "select KTHostSequence.nextval from dual",
     {},
     "2"},
    {"select_star_identity_first",
     {},
     "select * from KTHost_s where NamedObject_ID_sequenceID_ = :1 and NamedObject_ID_objectType_ = :2",
     {"2", "11"},
     "2|11|beta|1"},
    {"placeholder_255",
     {},
     "select Host_hostName_,Host_state_ from KTHost_s where NamedObject_ID_sequenceID_ = :255",
     {},
     ""},
    {"update_with_255", {}, "update KTHost_s set Host_state_=:1 where NamedObject_ID_sequenceID_ = :255", {"7"}, ""},
    {"clique_by_connect_by_with_binds",
     {"insert into KTClique select 9, OwneeID, OwneeType from KTOwnerLinks start with OwnerID = 1 and OwnerType = 11 "
      "connect by OwnerID = prior OwneeID and OwnerType = prior OwneeType "},
     "select id, type from KTClique where CliqueID = 9",
     {},
     "2|12;3|13"},
    {"delete_without_from_by_bind",
     {"insert into KTClique values (4, 1, 11)", "delete KTClique where CliqueID = 4"},
     "select count(*) from KTClique",
     {},
     "0"},
    {"delete_many_owner_links_by_row_value",
     {"insert into KTClique values (5, 3, 13)",
      "delete KTMOwnerLinks where (MOwneeID, MOwneeType) in (select id, type from KTClique where CliqueID = 5)"},
     "select count(*) from KTMOwnerLinks",
     {},
     "0"},
    {"many_owner_check",
     {},
     "select MOwnerType,MOwnerID,Association_ID_ from KTMOwnerLinks where MOwneeType = :1 and MOwneeID = :2",
     {"13", "3"},
     "12|4|5"},
    {"session_trace_is_accepted", {"alter session set SQL_TRACE = TRUE"}, "select count(*) from KTHost_s", {}, "2"},
};

class OmForms : public ::testing::TestWithParam<FormCase> { };

TEST_P(OmForms, RunWithExpectedRows)
{
    // Each case builds its own database, so sequence values, inserts and deletes of one case
    // cannot shift the expected rows of another.
    const FormCase& c = GetParam();
    CvnTestEnv env;
    env.MakeDatabase("kt", kSchema);
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott", "tiger", "kt"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    // Rows reports a failure as text that begins with ERROR, so this check serves queries as well
    // as statements that return no rows.
    for (const std::string& s : c.setup)
        ASSERT_EQ(Rows(logon, s).rfind("ERROR", 0), std::string::npos)
            << s << ": " << logon.ErrorText(logon.ReturnCode());
    // A case whose text holds :255 is checked against the fixed values below, not against its
    // `binds` and `rows`. Here `binds` only tells whether :1 must be bound too, so editing those
    // fields alone does not change what is checked.
    if (c.sql.find(":255") != std::string::npos) {
        // Bound by the high number only: the statement has no :1 .. :254 but :255
        // (and for the update :1).
        CVN_Cursor cur;
        ASSERT_EQ(cur.Open(logon), CVN_OK);
        ASSERT_EQ(cur.Parse(c.sql), CVN_OK) << logon.ErrorText(logon.ReturnCode());
        std::int32_t seq = 2, state = 7;
        ASSERT_EQ(cur.Bind(255, &seq, 4, CVN_EXT_INTEGER), CVN_OK);
        if (!c.binds.empty()) {
            ASSERT_EQ(cur.Bind(1, &state, 4, CVN_EXT_INTEGER), CVN_OK);
        }
        ASSERT_EQ(cur.Execute(), CVN_OK) << logon.ErrorText(logon.ReturnCode());
        // A query has columns and must deliver host 2's name. The update has none, so its effect
        // is checked by the row count and by reading the state back in the same session, before
        // any commit.
        if (cur.ColumnCount() > 0) {
            ASSERT_EQ(cur.Fetch(), CVN_OK);
            std::string_view name;
            ASSERT_EQ(cur.ColumnText(1, &name), CVN_OK);
            EXPECT_EQ(name, "beta");
        } else {
            EXPECT_EQ(cur.RowsProcessed(), 1);
            EXPECT_EQ(Rows(logon, "select Host_state_ from KTHost_s where NamedObject_ID_sequenceID_ = 2"), "7");
        }
        // The general comparison must not follow: it would run the statement again without a value
        // for :255.
        return;
    }
    EXPECT_EQ(Rows(logon, c.sql, c.binds), c.rows) << c.sql << "\n" << logon.ErrorText(logon.ReturnCode());
}

INSTANTIATE_TEST_SUITE_P(Statements, OmForms, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// A table of `n` rows (1 .. n) on a fresh database.
void MakeNumbers(CvnTestEnv& env, CVN_Logon& logon, int n)
{
    env.MakeDatabase("kt", kSchema);
    ASSERT_EQ(logon.LogOn("scott", "tiger", "kt"), CVN_OK);
    ASSERT_EQ(Rows(logon, "create table N (A NUMBER(10), B NUMBER(10))"), "");
    CVN_Cursor ins;
    ASSERT_EQ(ins.Open(logon), CVN_OK);
    ASSERT_EQ(ins.Parse("insert into N values (:1, :2)"), CVN_OK);
    std::int32_t a = 0, b = 0;
    // The variables are bound once, by address, and each Execute in the loop takes their current
    // values. Both must therefore live as long as the cursor is executed.
    ASSERT_EQ(ins.Bind(1, &a, 4, CVN_EXT_INTEGER), CVN_OK);
    ASSERT_EQ(ins.Bind(2, &b, 4, CVN_EXT_INTEGER), CVN_OK);
    for (a = 1; a <= n; ++a) {
        // Gives the second column a value that can be computed from the first, for example 46
        // gives 0 and 47 gives 1. The block test repeats this formula, so change both together.
        b = a % 46;
        ASSERT_EQ(ins.Execute(), CVN_OK);
    }
    ASSERT_EQ(logon.Commit(), CVN_OK);
}

TEST(ArrayFetch, DeliversBlocksOfTheAskedSizeAndAShortLastBlock)
{
    CvnTestEnv env;
    CVN_Logon logon;
    MakeNumbers(env, logon, 2500);
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("select A, B from N where A > :1"), CVN_OK);
    std::int32_t low = 0;
    ASSERT_EQ(c.Bind(1, &low, 4, CVN_EXT_INTEGER), CVN_OK);
    std::vector<std::int32_t> a(1000, 0), b(1000, 0);
    // Starts at 5 so that the zeros checked later, meaning not null, can only come from the fetch.
    std::vector<std::int16_t> ind(1000, 5);
    ASSERT_EQ(c.DefineArray(1, a.data(), 4, CVN_EXT_INTEGER, 1000, ind.data()), CVN_OK);
    ASSERT_EQ(c.DefineArray(2, b.data(), 4, CVN_EXT_INTEGER, 1000), CVN_OK);
    int got = -1;
    std::vector<int> blocks;
    // Runs on across the blocks, so a row lost or repeated at a block boundary shows up. The query
    // has no ORDER BY, so the check counts on rows arriving in the order of insertion.
    std::int32_t expect = 1;
    int code = c.ExecuteAndFetchArray(1000, &got);
    for (;;) {
        // The block is recorded before the code is looked at, because the short last block comes
        // together with CVN_NO_DATA: the third call delivers 500 rows and that code. A loop that
        // stopped on the code first would lose them.
        blocks.push_back(got);
        for (int i = 0; i < got; ++i, ++expect) {
            ASSERT_EQ(a[static_cast<std::size_t>(i)], expect);
            ASSERT_EQ(b[static_cast<std::size_t>(i)], expect % 46);
            ASSERT_EQ(ind[static_cast<std::size_t>(i)], 0);
        }
        if (code != CVN_OK)
            break;
        code = c.FetchArray(1000, &got);
    }
    EXPECT_EQ(code, CVN_NO_DATA);
    EXPECT_EQ(blocks, (std::vector<int>{1000, 1000, 500}));
    EXPECT_EQ(c.RowsProcessed(), 2500);
}

// With 1000 rows and blocks of 1000, the first call returns CVN_OK although nothing is left. Only
// the next call reports the end, with a count of 0, so a caller must accept an empty last block.
TEST(ArrayFetch, ExactlyFullBlockThenAnEmptyOne)
{
    CvnTestEnv env;
    CVN_Logon logon;
    MakeNumbers(env, logon, 1000);
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("select A from N"), CVN_OK);
    std::vector<std::int32_t> a(1000, 0);
    ASSERT_EQ(c.DefineArray(1, a.data(), 4, CVN_EXT_INTEGER, 1000), CVN_OK);
    int got = -1;
    EXPECT_EQ(c.ExecuteAndFetchArray(1000, &got), CVN_OK);
    EXPECT_EQ(got, 1000);
    EXPECT_EQ(c.FetchArray(1000, &got), CVN_NO_DATA);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(a[999], 1000);  // the empty block leaves the arrays as they were
}

TEST(ArrayFetch, RefusesMoreRowsThanTheDefinesHold)
{
    CvnTestEnv env;
    CVN_Logon logon;
    MakeNumbers(env, logon, 3);
    CVN_Cursor c;
    ASSERT_EQ(c.Open(logon), CVN_OK);
    ASSERT_EQ(c.Parse("select A from N"), CVN_OK);
    std::int32_t a[2] = {0, 0};
    ASSERT_EQ(c.DefineArray(1, a, 4, CVN_EXT_INTEGER, 2), CVN_OK);
    int got = -1;
    // Three rows are asked for but the define holds two, so the call is refused instead of writing
    // past `a`. The count becomes 0, not the -1 it started with.
    EXPECT_EQ(c.ExecuteAndFetchArray(3, &got), CVN_BAD_VARIABLE);
    EXPECT_EQ(got, 0);
    // An array size of zero is refused already at the define, with the same code.
    EXPECT_EQ(c.DefineArray(1, a, 4, CVN_EXT_INTEGER, 0), CVN_BAD_VARIABLE);
}

}  // namespace
