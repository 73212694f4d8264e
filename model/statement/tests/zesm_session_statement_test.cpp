// Session statements on a fresh repository: links sharing one stored
// statement, reading links back by id and by row id with and without the
// text, deleting and purging them, and the failures.
#include <algorithm>
#include <string>
#include <vector>

#include "../../core/tests/zeob_test_env.h"
#include "zesm_session_statement.h"
#include "zesm_sql.h"

namespace {

// Drives ZESS_Statement against a repository and checks the outcome with plain SQL on ZE_SS, which
// holds the links, and ZE_SQL, which holds the texts with their reference counts. Link creates a
// link and hands back its id; References reads the count of a stored text. The tests build on
// their own earlier steps, so adding or dropping a link changes the counts expected further down.
class SessionStatementTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Storing a statement draws an id through the control row, so it has to exist before the
        // first Link.
        ControlRow();
    }
    static long Link(long tune, const std::string& text, double imp = 1.5, long parent = 7, long type = 3)
    {
        ZESS_Statement link;
        link.Tune(tune);
        link.Statement(ZEST_String(text.c_str()));
        link.Imp(imp);
        link.Parent(parent);
        link.Type(type);
        link.Insert();
        return link.Id();
    }
    static long References(long sql_id)
    {
        // MAX over no rows is null and COALESCE makes it 0, so a deleted statement and one without
        // references both read as 0.
        return Number("SELECT COALESCE(MAX(ZE_REF_CNT), 0) FROM ZE_SQL WHERE ZE_SQL_ID = " + std::to_string(sql_id));
    }
};

TEST_F(SessionStatementTest, LinksShareOneStoredStatementUntilTheLastGoes)
{
    const long first = Link(5, "SELECT A FROM T");
    const long second = Link(5, "SELECT A FROM T", 2.25, 8, 4);
    EXPECT_NE(first, second);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SS WHERE ZE_TUNE = 5"), 2);
    const long sql_id = Number("SELECT ZE_SQL_ID FROM ZE_SS WHERE ZE_ID = " + std::to_string(first));
    // Imp, Parent and Type differ between the two links, yet the same session and text lead both
    // to one stored statement.
    EXPECT_EQ(Number("SELECT ZE_SQL_ID FROM ZE_SS WHERE ZE_ID = " + std::to_string(second)), sql_id);
    EXPECT_EQ(References(sql_id), 2);

    ZESS_Statement link;
    link.Id(second);
    link.Select();
    EXPECT_EQ(link.Tune(), 5);
    EXPECT_EQ(link.Sql_id(), sql_id);
    EXPECT_DOUBLE_EQ(link.Imp(), 2.25);
    EXPECT_EQ(link.Parent(), 8);
    EXPECT_EQ(link.Type(), 4);
    EXPECT_EQ(link.Statement().IsEmpty(), 1);  // the text only on request

    link.Delete();
    EXPECT_EQ(References(sql_id), 1);
    // A link in session 6 shows that the purge of session 5 stays within its own session.
    Link(6, "SELECT B FROM U");
    ZESS_Statement session;
    session.Tune(5);
    session.Purge();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SS WHERE ZE_TUNE = 5"), 0);
    EXPECT_EQ(References(sql_id), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SS WHERE ZE_TUNE = 6"), 1);
}

TEST_F(SessionStatementTest, ListingAndReadingBackByRowId)
{
    // The 27 characters before the x's, the 2500 x's and the closing quote make 2528, more than
    // the 2000 the main row takes, so the read has to join pieces.
    std::string long_text = "SELECT A FROM T WHERE B = '" + std::string(2500, 'x') + "'";
    Link(9, long_text);
    Link(9, "SELECT C FROM V");
    ZESS_Statement list;
    list.Tune(9);
    list.Load();
    list.Mod(ZESS_Statement::kLoadText);
    std::vector<std::string> texts;
    for (ZEVA_RowId* row = list.First(); row != nullptr; row = list.Next()) {
        ZESS_Statement link;
        link.Mod(ZESS_Statement::kLoadText);
        link.Select(*row);
        EXPECT_NE(link.Sql_id(), 0);
        texts.push_back(std::string(link.Statement().View()));
    }
    // Sorted first, so the test doesn't depend on the order in which Load returns the rows.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, std::vector<std::string>({long_text, "SELECT C FROM V"}));

    // A copy keeps the rows; a new text clears Sql_id, so Insert stores it.
    ZESS_Statement copy(list);
    ASSERT_NE(copy.First(), nullptr);
    ZESS_Statement link;
    link.Mod(ZESS_Statement::kLoadText);
    link.Select(*copy.First());
    const long old_sql = link.Sql_id();
    link.Statement(ZEST_String("SELECT D FROM W"));
    EXPECT_EQ(link.Sql_id(), 0);
    link.Insert();
    EXPECT_NE(link.Sql_id(), old_sql);
    // Deleting by row id drops that link's reference.
    link.Delete(*copy.First());
    // Two links were loaded, Insert added a third and Delete removed one: 2 + 1 - 1 = 2.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SS WHERE ZE_TUNE = 9"), 2);

    ZESS_Statement none;
    none.Tune(99);
    none.Load();
    EXPECT_EQ(none.First(), nullptr);
}

TEST_F(SessionStatementTest, AMissingLinkIs7053AndChangesNothing)
{
    const long id = Link(5, "SELECT A FROM T");
    ZESS_Statement link;
    // The repository holds one link, so id + 100 can't match a row.
    link.Id(id + 100);
    EXPECT_THROW(link.Select(), ZEEX_Error);
    ASSERT_EQ(PendingIds(), std::vector<long>({7053}));
    EXPECT_NE(PendingText(0).find("session statement"), std::string::npos) << PendingText(0);
    ClearMessages();
    EXPECT_THROW(link.Delete(), ZEEX_Error);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SS"), 1);
    EXPECT_EQ(Number("SELECT MAX(ZE_REF_CNT) FROM ZE_SQL"), 1);
}

}  // namespace
