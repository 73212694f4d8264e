// View texts: a text as the target's dictionary holds it (DBA_VIEWS.TEXT,
// with "\n;\n" appended) parsed from view_stored_text_goal and rebuilt
// without margins, as the table collection stores it; the stored text read
// back from view_goal and laid out within margin 60 with "\r\n", as the
// table's reformatting read shows it. Both keep the WITH clause, and the
// tree of the read-back is the tree of what was stored.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/shared/zeobj_demo_env.h"
#include "ze_scratch_dir.h"
#include "zemm_message.h"
#include "zesm_tree_dump.h"

namespace {

// The parse of text from goal, kept in sql; the status of a refusal, else 0.
long Parse(ZESM_Sql& sql, const std::string& text, const char* goal)
{
    sql.Statement(ZEST_String(std::string_view(text)));
    try {
        sql.Parse(ZEST_String(goal));
    } catch (const ZEEX_Exception& e) {
        ZEMM_Message::Purge();
        return e.Status();
    }
    return 0;
}

// The collection's stored form of a dictionary text.
std::string Stored(const std::string& dictionary_text)
{
    ZESM_Sql sql;
    EXPECT_EQ(Parse(sql, dictionary_text + "\n;\n", "view_stored_text_goal"), 0) << dictionary_text;
    sql.Format(0, 0, 0);
    return std::string(sql.Statement().View());
}

// The stored text read back from view_goal and laid out for display; the
// layout's lines are checked against "\r\n" and, when asked, margin 60.
std::string Displayed(const std::string& stored, bool within_margin = true)
{
    ZESM_Sql sql;
    EXPECT_EQ(Parse(sql, stored, "view_goal"), 0) << stored;
    sql.Format(0, 60, 1);
    const std::string text(sql.Statement().View());
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!last) {
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << "a line end without CR in\n" << text;
            line.pop_back();
        }
        if (within_margin) {
            EXPECT_LE(line.size(), 60u) << line;
        }
        start = end + 1;
    }
    return text;
}

// The tree of text from goal, with the query under one node whatever the
// goal: view_stored_text_goal's 359 node around the query is taken away.
std::string Query_tree(const std::string& text, const char* goal)
{
    ZESM_Sql sql;
    if (long status = Parse(sql, text, goal))
        return "error " + std::to_string(status);
    std::string tree = Dump(sql.Tree());
    const std::string wrapped = "120(359(";
    if (tree.rfind(wrapped, 0) == 0) {
        // 120(359(Q) W) -> 120(Q W): the query ends at its matching ")".
        int depth = 1;
        std::size_t i = wrapped.size();
        for (; i < tree.size() && depth > 0; ++i)
            depth += tree[i] == '(' ? 1 : tree[i] == ')' ? -1 : 0;
        tree = "120(" + tree.substr(wrapped.size(), i - 1 - wrapped.size()) + tree.substr(i);
    }
    return tree;
}

// The runs of more than 17 digits in text outside quotes and names
// (numbers a double does not hold digit for digit).
std::vector<std::string> Long_numbers(const std::string& text)
{
    std::vector<std::string> found;
    char quote = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (quote != 0 || c == '\'' || c == '"') {
            quote = quote == 0 ? c : c == quote ? 0 : quote;
            ++i;
            continue;
        }
        const std::size_t end = text.find_first_not_of("0123456789", i);
        const std::size_t n = (end == std::string::npos ? text.size() : end) - i;
        const bool in_name = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
        if (n > 17 && !in_name)
            found.push_back(text.substr(i, n));
        i += n > 0 ? n : 1;
    }
    return found;
}

// One text through both paths: stored equals the golden, the read-back's
// tree equals the dictionary text's, the display reads back the same tree.
void Check(const std::string& dictionary_text, const std::string& stored_golden, bool within_margin = true)
{
    const std::string stored = Stored(dictionary_text);
    if (!stored_golden.empty()) {
        EXPECT_EQ(stored, stored_golden);
    }
    const std::string tree = Query_tree(dictionary_text + "\n;\n", "view_stored_text_goal");
    EXPECT_EQ(Query_tree(stored, "view_goal"), tree) << stored;
    const std::string displayed = Displayed(stored, within_margin);
    EXPECT_EQ(Query_tree(displayed, "view_goal"), tree) << displayed;
}

TEST(ViewText, DictionaryTextsAreStoredWithoutMarginsAndReadBackWithTheSameTree)
{
    const struct {
        const char* dictionary;
        const char* stored;
    } cases[] = {
        // The stand-in's text: the lines as written after AS.
        {"SELECT O.ORDER_ID, O.CUSTOMER_ID, SUM(I.UNIT_PRICE * I.QUANTITY) AS TOTAL\n"
         "  FROM OE.ORDERS O, OE.ORDER_ITEMS I WHERE I.ORDER_ID = O.ORDER_ID GROUP BY O.ORDER_ID, O.CUSTOMER_ID",
         "SELECT O.ORDER_ID, O.CUSTOMER_ID, SUM(I.UNIT_PRICE * I.QUANTITY) TOTAL\n"
         "    FROM OE.ORDERS O, OE.ORDER_ITEMS I\n"
         "    WHERE I.ORDER_ID = O.ORDER_ID\n"
         "    GROUP BY O.ORDER_ID, O.CUSTOMER_ID"},
        // Lower-case keywords, quoted names, an embedded quote in a literal.
        {"select \"a b\", 'x''y' from \"Lower\".\"t\" where \"say \"\"when\"\"\" = 1",
         "SELECT \"a b\", 'x''y'\n    FROM \"Lower\".\"t\"\n    WHERE \"say \"\"when\"\"\" = 1"},
        // The WITH clauses of the dictionary's text stay with the view.
        {"select a from t with check option", "SELECT A\n    FROM T\nWITH CHECK OPTION"},
        {"select a from t where b > 0 with check option constraint \"chk a\"",
         "SELECT A\n    FROM T\n    WHERE B > 0\nWITH CHECK OPTION CONSTRAINT \"chk a\""},
        {"SELECT A FROM T\nWITH READ ONLY", "SELECT A\n    FROM T\nWITH READ ONLY"},
        // A comment on the last line: the ";" the collection appends on a
        // line of its own is not swallowed.
        {"SELECT A FROM T -- all of T", "SELECT A\n    FROM T"},
        // A union, a subquery and an outer join mark.
        {"SELECT A FROM T UNION SELECT B FROM U WHERE U.C IN (SELECT C FROM V WHERE V.D = U.D (+))", ""},
    };
    for (const auto& c : cases)
        Check(c.dictionary, c.stored);
}

TEST(ViewText, ALongTextStaysOneSelectListWithoutMarginsAndWrapsWithin60)
{
    std::ostringstream text;
    text << "SELECT CUSTOMER_ID,\n";
    for (int i = 1; i <= 60; ++i)
        text << "  DECODE(SIGN(CREDIT_LIMIT - " << i * 1000 << "), 1, 'credit above " << i * 1000 << "', 'credit up to "
             << i * 1000 << "') AS CREDIT_BAND_" << i << ",\n";
    text << "  CREDIT_LIMIT FROM OE.CUSTOMERS";
    ASSERT_GT(text.str().size(), 4000u);
    const std::string stored = Stored(text.str());
    // No right margin: the select list is one line, the FROM clause another.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 1) << stored;
    EXPECT_NE(stored.find("'credit up to 60000') CREDIT_BAND_60, CREDIT_LIMIT\n    FROM OE.CUSTOMERS"),
              std::string::npos);
    Check(text.str(), "");
}

TEST(ViewText, TextsThatAreNoViewQueryAreRefused)
{
    const struct {
        const char* text;
        const char* goal;
        long status;
    } cases[] = {
        // A second statement behind the query: refused, not cut off.
        {"SELECT A FROM T; DROP TABLE T\n;\n", "view_stored_text_goal", 7064},
        {"SELECT A FROM T; DROP TABLE T", "view_goal", 7064},
        // A statement that is no query.
        {"DELETE FROM T\n;\n", "view_stored_text_goal", 7064},
        {"CREATE VIEW V AS SELECT A FROM T", "view_goal", 7064},
        // A WITH clause with nothing after it.
        {"SELECT A FROM T WITH", "view_goal", 7064},
        // A literal left open: the text ends inside the statement.
        {"SELECT 'A FROM T\n;\n", "view_stored_text_goal", 7066},
    };
    for (const auto& c : cases) {
        ZESM_Sql sql;
        EXPECT_EQ(Parse(sql, c.text, c.goal), c.status) << c.text;
        EXPECT_EQ(sql.Tree(), nullptr) << c.text;
    }
    // An empty text parses to no tree and formats to an empty text.
    ZESM_Sql empty;
    EXPECT_EQ(Parse(empty, "", "view_goal"), 0);
    EXPECT_EQ(empty.Tree(), nullptr);
    empty.Format(0, 60, 1);
    EXPECT_EQ(std::string(empty.Statement().View()), "");
}

// The display layout: a call longer than a line wraps between its
// arguments, under the first; a call that fits a line stays whole.
TEST(ViewText, ACallLongerThanALineWrapsBetweenItsArguments)
{
    const std::string stored = Stored(
        "SELECT CUSTOMER_ID, DECODE(SIGN(CREDIT_LIMIT - 1000), 1, 'credit above 1000', 'credit up to 1000') AS B1, "
        "NVL(SUBSTR(NAME, 1, 10), 'x') N FROM T");
    EXPECT_EQ(Displayed(stored),
              "SELECT CUSTOMER_ID, DECODE(SIGN(CREDIT_LIMIT - 1000), 1,\r\n"
              "                           'credit above 1000',\r\n"
              "                           'credit up to 1000') B1,\r\n"
              "       NVL(SUBSTR(NAME, 1, 10), 'x') N\r\n"
              "    FROM T");
}
// Every view text of the demo instance's dictionary, read from DBA_VIEWS of
// a copy, goes through both paths; the dictionary's own views (joins, CASE,
// CAST, calls in the FROM list) too, their deepest lines past the margin.
TEST(ViewText, TheDemoInstancesViewTextsGoThroughBothPaths)
{
    if (!DemoInstance::Built())
        GTEST_SKIP() << "the demo instance is not built";
    const ZeScratchDir scratch;
    const std::string copy = scratch.Path("demo.db");
    std::filesystem::copy_file(DemoInstance::Database(), copy, std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT OWNER, VIEW_NAME, TEXT_LENGTH, TEXT FROM DBA_VIEWS "
                                 "ORDER BY OWNER, VIEW_NAME",
                                 -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    std::vector<std::string> names;
    std::vector<std::string> long_numbers;  // the views that hold one
    int dictionary = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string name = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "." +
            reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string text(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        EXPECT_EQ(static_cast<std::size_t>(sqlite3_column_int(st, 2)), text.size()) << name;
        SCOPED_TRACE(name);
        const bool own = name.rfind("SYS.", 0) == 0;
        Check(text, "", !own);
        // A number of more digits than a double holds is stored with them.
        const std::string stored = Stored(text);
        for (const std::string& digits : Long_numbers(text)) {
            EXPECT_NE(stored.find(digits), std::string::npos) << digits << " in\n" << stored;
            long_numbers.push_back(name);
        }
        if (own)
            ++dictionary;
        else
            names.push_back(name);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::filesystem::remove(copy);
    EXPECT_EQ(names,
              (std::vector<std::string>{"HR.EMP_DETAILS", "OE.CUSTOMER_CREDIT_BANDS", "OE.ORDER_TOTALS",
                                        "OE.PRODUCT_STOCK"}));
    EXPECT_GT(dictionary, 30);  // the dictionary's own views were among them
    EXPECT_EQ(long_numbers, std::vector<std::string>({"SYS.DBA_SEQUENCES"}));
}

}  // namespace
