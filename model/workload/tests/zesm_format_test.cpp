// The SQL text formatter: the layout of characteristic statements, the
// quoting of names and literals, and the round trip parse, format, parse
// giving the same tree over the whole corpus with each caller's margins.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zemm_message.h"
#include "zesm_tree_dump.h"

namespace {

// text parsed from goal and formatted with the margins.
std::string Formatted(const std::string& text, long left = 0, long right = 76, long crlf = 0,
                      const char* goal = "kwf_req_goal")
{
    // Format works on the tree that Parse leaves in the object and replaces the object's own
    // statement text. The result is therefore read back through Statement(), and the call to Parse
    // has to come first.
    ZESM_Sql sql;
    sql.Statement(ZEST_String(std::string_view(text)));
    sql.Parse(ZEST_String(goal));
    sql.Format(left, right, crlf);
    return std::string(sql.Statement().View());
}

// The statements of a corpus file: REMARK and REM lines dropped, each
// statement up to a ";" that ends a line (a GX/SQL block up to its "END;").
std::vector<std::string> Statements(const std::string& file)
{
    // A file that cannot be opened yields an empty vector, not an error, because the first getline
    // already fails. The corpus test's closing count is what notices a large loss of statements.
    std::ifstream in(std::string(ZE_TEST_DATA) + "/" + file);
    std::vector<std::string> out;
    std::string line;
    std::string current;
    bool block = false;
    while (std::getline(in, line)) {
        // REM lines go even from the middle of a statement, but an empty line is skipped only
        // between statements. Inside one it stays, so the parser sees it.
        if (line.rfind("REM", 0) == 0 || (current.empty() && line.empty()))
            continue;
        // The first line alone decides whether this is a block. With "BEGIN", "DELETE FROM T;",
        // "END;" the second line ends in ";" but does not close the statement. Only a line that is
        // exactly "END;" does, so an indented one would run on into the text that follows.
        if (current.empty())
            block = line.rfind("DECLARE", 0) == 0 || line.rfind("BEGIN", 0) == 0;
        current += line + "\n";
        const bool ends = !line.empty() && line.back() == ';';
        if (ends && (!block || line == "END;")) {
            out.push_back(current);
            current.clear();
        }
    }
    // Text after the last terminator is still in current here and is dropped.
    return out;
}

TEST(Formatter, LayoutOfAQuery)
{
    // Conditions line up behind WHERE: 4 columns of indent plus the 6 of "WHERE " put AND at
    // column 10.
    EXPECT_EQ(Formatted("select a,b from t where x=1 and y=2"),
              "SELECT A, B\n    FROM T\n    WHERE X = 1\n          AND Y = 2");
    // A subquery on the right of a comparison, in parentheses.
    EXPECT_EQ(Formatted("select a from t where b = (select c from u)"),
              "SELECT A\n    FROM T\n    WHERE B = (SELECT C\n                   FROM U)");
    // A crlf of 1 ends lines with "\r\n". The left margin in the next check shifts the first line
    // too: SELECT starts at 8 and FROM at 8 + 4 = 12.
    EXPECT_EQ(Formatted("select a from t", 0, 60, 1), "SELECT A\r\n    FROM T");
    EXPECT_EQ(Formatted("select a from t", 8, 76, 0), "        SELECT A\n            FROM T");
}

TEST(Formatter, NamesLiteralsAndNumbers)
{
    // Whole numbers print plainly up to 4294967295, the largest unsigned 32-bit value, and one
    // more gains ".00". Fractions show at least two decimals, so 1.5 becomes 1.50 while 1.555
    // keeps its three. An unquoted date comes back upper-cased and in quotes, whereas "date" keeps
    // its lower case.
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"select 'it''s', 1.5, 3, 4294967295, 4294967296, 1.555, 0.001 from t",
         "SELECT 'it''s', 1.50, 3, 4294967295, 4294967296.00, 1.555, 0.001\n    FROM T"},
        {"select \"select\", \"date\", date, \"K\", e.\"x\" from t",
         "SELECT \"select\", \"date\", \"DATE\", \"K\", E.\"x\"\n    FROM T"},
        {"select a from t where b(+) = c", "SELECT A\n    FROM T\n    WHERE B(+) = C"},
        {"select :a, :b:i from t", "SELECT :A, :B INDICATOR :I\n    FROM T"},
        // Parentheses where the source had them, so the text reads back the same.
        {"select a + b, (a + b) * c, -a, a || b, (a = 1) from t",
         "SELECT A + B, (A + B) * C, -A, A || B, (A = 1)\n    FROM T"},
        {"select count(*), count(distinct a), sum(b) from t", "SELECT COUNT(*), COUNT(DISTINCT A), SUM(B)\n    FROM T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatted(c.text), c.formatted) << c.text;
}

TEST(Formatter, OneGoldenPerStatementKind)
{
    // Each case names the goal its parse starts from: queries, inserts, updates and deletes use
    // kwf_req_goal, while locks, transaction control, DDL and blocks use goal.
    const struct {
        const char* text;
        const char* goal;
        const char* formatted;
    } cases[] = {
        {"insert into t (a, b) values (1, 'x')", "kwf_req_goal", "INSERT INTO T (A, B)\n    VALUES (1, 'x')"},
        {"insert into t select a from u", "kwf_req_goal", "INSERT INTO T\n    SELECT A\n        FROM U"},
        {"update t set a = 1, b = 2 where c = 3", "kwf_req_goal",
         "UPDATE T\n    SET A = 1,\n        B = 2\n    WHERE C = 3"},
        {"delete from t where a = 1", "kwf_req_goal", "DELETE FROM T\n    WHERE A = 1"},
        {"select a from t union all select b from u order by 1", "kwf_req_goal",
         "SELECT A\n    FROM T\nUNION ALL\nSELECT B\n    FROM U\nORDER BY 1"},
        {"select a from t for update of b nowait", "kwf_req_goal", "SELECT A\n    FROM T\n    FOR UPDATE OF B NOWAIT"},
        {"select /*+ index(t i) full(u) */ a from t", "kwf_req_goal", "SELECT /*+ INDEX(T I) FULL(U) */ A\n    FROM T"},
        {"lock table t in exclusive mode", "goal", "LOCK TABLE T IN EXCLUSIVE MODE"},
        {"commit work", "goal", "COMMIT"},
        {"rollback to savepoint s", "goal", "ROLLBACK TO SAVEPOINT S"},
        {"create unique index i on t (a desc) tablespace x", "goal",
         "CREATE UNIQUE INDEX I ON T (A DESC) TABLESPACE X"},
        {"create table t (a number(4) not null, b varchar2(10) default 'x') pctfree 10", "goal",
         "CREATE TABLE T\n    (A NUMBER (4) NOT NULL,\n     B VARCHAR2(10) DEFAULT 'x')\n    PCTFREE 10"},
        {"create view v as select a from t", "goal", "CREATE VIEW V AS\nSELECT A\n    FROM T"},
        {"begin delete from t; commit; end", "goal", "BEGIN\n    DELETE FROM T;\n    COMMIT;\nEND"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Formatted(c.text, 0, 76, 0, c.goal), c.formatted) << c.text;
        // Pending messages are shared by all statements, not held per object, so they are cleared
        // before the next case.
        ZEMM_Message::Purge();
    }
}

TEST(Formatter, WithoutATreeTheTextIsEmpty)
{
    // Nothing is parsed here, so there is no tree. Format then empties the statement instead of
    // leaving the source text in place, where it could pass for formatted output.
    ZESM_Sql sql;
    sql.Statement(ZEST_String("SELECT A FROM T"));
    sql.Format(0, 76, 0);
    EXPECT_EQ(sql.Statement().IsEmpty(), 1);

    // Format(tree) formats the caller's tree and keeps it.
    ZESM_Sql parsed;
    parsed.Statement(ZEST_String("SELECT A FROM T"));
    parsed.Parse(ZEST_String("kwf_req_goal"));
    ZESM_Sql other;
    other.Format(parsed.Tree());
    EXPECT_EQ(std::string(other.Statement().View()), "SELECT A\n    FROM T");
    // The null tree shows that formatting did not attach the caller's tree to this object; it
    // stays with parsed.
    EXPECT_EQ(other.Tree(), nullptr);
}

TEST(Formatter, ParseFormatParseGivesTheSameTreeOverTheCorpus)
{
    // Each entry gives different margins or line endings, and none of them may change what the
    // text parses to.
    const struct {
        long left, right, crlf;
    } margins[] = {{8, 76, 0}, {0, 60, 1}, {0, 0, 0}, {0, 20, 0}};
    const struct {
        const char* file;
        const char* goal;
    } files[] = {{"queries.sql", "goal"},
                 {"ddl.sql", "goal"},
                 {"gxsql.sql", "goal"},
                 {"../../../core/sql/repository.sql", "goal"}};
    int statements = 0;
    for (const auto& f : files) {
        for (const std::string& text : Statements(f.file)) {
            ZESM_Sql sql;
            sql.Statement(ZEST_String(std::string_view(text)));
            try {
                // Without a first parse there is no reference tree, so a failing statement is
                // reported and skipped. The purge keeps its message from being shown as the reason
                // for a later failure.
                sql.Parse(ZEST_String(f.goal));
            } catch (const ZEEX_Exception& e) {
                ADD_FAILURE() << f.file << ": does not parse (" << e.Status() << "): " << text
                              << (ZEMM_Message::Count() ? ZEMM_Message::Pending(0)->Message().Text() : "");
                ZEMM_Message::Purge();
                continue;
            }
            ++statements;
            // The reference is taken as text before any formatting, because each later Parse on
            // the same object gives it a new tree.
            const std::string tree = Dump(sql.Tree());
            for (const auto& m : margins) {
                // The margins build on each other: the second pass formats the tree parsed from
                // the first pass's output, not from the corpus text. Every result is still
                // compared with the first dump, so drift that adds up over the passes shows as
                // well.
                sql.Format(m.left, m.right, m.crlf);
                const std::string formatted(sql.Statement().View());
                try {
                    sql.Parse(ZEST_String(f.goal));
                    EXPECT_EQ(Dump(sql.Tree()), tree) << f.file << " (" << m.left << ", " << m.right << ")\n"
                                                      << text << "\nformatted:\n"
                                                      << formatted;
                } catch (const ZEEX_Exception& e) {
                    ADD_FAILURE() << f.file << ": the formatted text does not parse (" << e.Status() << ")\n"
                                  << (ZEMM_Message::Count() ? ZEMM_Message::Pending(0)->Message().Text() : "") << text
                                  << "\nformatted:\n"
                                  << formatted;
                    ZEMM_Message::Purge();
                    // The next margin would need the tree from this parse, so the remaining
                    // margins are skipped for this statement and the loop goes on to the next one.
                    break;
                }
            }
        }
    }
    // Guards against passing without work: unreadable files or a splitter that finds nothing would
    // leave the loops above with nothing to check.
    EXPECT_GT(statements, 50);
}

}  // namespace
