// The SQL text formatter: the layout of characteristic statements, the
// quoting of names and literals, and the round trip parse, format, parse
// giving the same tree over the whole corpus with each caller's margins.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ze_scratch_dir.h"
#include "zemm_message.h"
#include "zesm_tree_dump.h"

namespace {

// text parsed from goal and formatted with the margins.
std::string Formatted(const std::string& text, long left = 0, long right = 76, long crlf = 0,
                      const char* goal = "kwf_req_goal")
{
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
    std::ifstream in(std::string(ZE_TEST_DATA) + "/" + file);
    std::vector<std::string> out;
    std::string line;
    std::string current;
    bool block = false;
    while (std::getline(in, line)) {
        if (line.rfind("REM", 0) == 0 || (current.empty() && line.empty()))
            continue;
        // Blocks, packages and triggers end at a line that begins with END.
        if (current.empty())
            block = line == "DECLARE" || line.rfind("BEGIN", 0) == 0 || line.rfind("PACKAGE", 0) == 0 ||
                line.find(" TRIGGER ") != std::string::npos;
        current += line + "\n";
        const bool ends = !line.empty() && line.back() == ';';
        if (ends && (!block || line.rfind("END", 0) == 0)) {
            out.push_back(current);
            current.clear();
        }
    }
    return out;
}

TEST(Formatter, LayoutOfAQuery)
{
    EXPECT_EQ(Formatted("select a,b from t where x=1 and y=2"),
              "SELECT A, B\n    FROM T\n    WHERE X = 1\n          AND Y = 2");
    // A subquery on the right of a comparison, in parentheses.
    EXPECT_EQ(Formatted("select a from t where b = (select c from u)"),
              "SELECT A\n    FROM T\n    WHERE B = (SELECT C\n                   FROM U)");
    EXPECT_EQ(Formatted("select a from t", 0, 60, 1), "SELECT A\r\n    FROM T");
    EXPECT_EQ(Formatted("select a from t", 8, 76, 0), "        SELECT A\n            FROM T");
}

TEST(Formatter, NamesLiteralsAndNumbers)
{
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"select 'it''s', 1.5, 3, 3000000000, 4294967295, 4294967296, 1.555, 0.001 from t",
         "SELECT 'it''s', 1.50, 3, 3000000000, 4294967295, 4294967296.00, 1.555, 0.001\n    FROM T"},
        // A literal keeps its line breaks (a blank line and the blanks
        // that begin a line too): its exact value.
        {"select 'x;\n  DELETE APPLICATION ''HR'';\n\nend' from t",
         "SELECT 'x;\n  DELETE APPLICATION ''HR'';\n\nend'\n    FROM T"},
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

// Joins, CASE, CAST and calls in the FROM list: each laid out, read back
// as the same tree, and written again as the same text.
TEST(Formatter, JoinsCaseCastAndHintsReadBackAsTheSameTreeAndText)
{
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"select x.*, y.b from t x left outer join u y on y.a = x.a and y.c > 0",
         "SELECT X.*, Y.B\n    FROM T X\n         LEFT JOIN U Y\n             ON Y.A = X.A\n                AND Y.C > "
         "0"},
        {"select a from t join u on u.a = t.a inner join v using (a, b)",
         "SELECT A\n    FROM T\n         JOIN U\n             ON U.A = T.A\n         JOIN V\n             USING (A, "
         "B)"},
        {"select a from t right join u on u.a = t.a full join v on v.a = u.a cross join w, z",
         "SELECT A\n    FROM T\n         RIGHT JOIN U\n             ON U.A = T.A\n         FULL JOIN V\n"
         "             ON V.A = U.A\n         CROSS JOIN W, Z"},
        // A subquery joined, and a table function with its alias.
        {"select j.value from (select b from t) g cross join json_each(g.b, 'x') j",
         "SELECT J.VALUE\n    FROM (SELECT B\n              FROM T) G\n         CROSS JOIN JSON_EACH(G.B, 'x') J"},
        {"select case job when 'C' then 1 when 'P' then 2 else 4 end t from k",
         "SELECT CASE JOB WHEN 'C' THEN 1 WHEN 'P' THEN 2 ELSE 4 END T\n    FROM \"K\""},
        // Conditions as results, a subquery as a condition, no ELSE.
        {"select a from t where case when a = 1 then b = c else d = e end and (case when (select 1 from u) then 1 end) "
         "= 1",
         "SELECT A\n    FROM T\n    WHERE CASE WHEN A = 1 THEN B = C ELSE D = E END\n"
         "          AND (CASE WHEN (SELECT 1\n                              FROM U)\n                    THEN 1 END) = "
         "1"},
        // A condition chaining AND: each part on a line of its own.
        {"select case when a = 1 and b = 2 then 'x' when c = 3 then 'y' else 'z' end from t",
         "SELECT CASE WHEN A = 1\n            AND B = 2\n            THEN 'x'\n            WHEN C = 3\n            "
         "THEN 'y'\n"
         "            ELSE 'z' END\n    FROM T"},
        {"select cast(a / 2 as integer), cast(b as varchar2(9)), 1 + cast(c as number(10, 2)) from t",
         "SELECT CAST(A / 2 AS INTEGER), CAST(B AS VARCHAR2(9)), 1 +\n       CAST(C AS NUMBER (10,2))\n    FROM T"},
        {"select max(a, b), min(distinct c), ifnull(d, 0) from t",
         "SELECT MAX(A, B), MIN(DISTINCT C), IFNULL(D, 0)\n    FROM T"},
        // A hint keeps its plain words: names, texts, numbers, punctuation,
        // a word holding control characters.
        {"select /*+ ordered first 'Two' \"x y\" 3 + \x01\x7f */ a from t",
         "SELECT /*+ ORDERED FIRST 'Two' 'x y' 3 '\x01\x7f' */ A\n    FROM T"},
        {"delete --+ \x02\x03 rule -- from t", "DELETE /*+ '\x02\x03' RULE */ FROM T"},
    };
    for (const auto& c : cases) {
        const std::string formatted = Formatted(c.text, 0, 60);
        EXPECT_EQ(formatted, c.formatted) << c.text;
        EXPECT_EQ(Parsed(formatted), Parsed(c.text)) << formatted;
        EXPECT_EQ(Formatted(formatted, 0, 60), formatted);
    }
    // The join nests to the left: the first join is the left side of the
    // second; each holds its right side and its condition.
    EXPECT_EQ(Parsed("select a from t left join u on u.a = 1 join v using (b)"),
              "167(229(238(239(242(204(\"A\"))) 224(199(521(522(199(14(\"T\")) 199(14(\"U\")) "
              "526(210(242(204(\"U\" \"A\")) 242(1)))) 199(14(\"V\")) 527(22(21(\"B\")))))))))");
}

// Natural joins, joins in parentheses (nested, beside subqueries) and
// number literals: laid out, read back as the same tree, written again as
// the same text. A literal with more digits than a double holds keeps them.
TEST(Formatter, NaturalAndParenthesisedJoinsAndNumbersReadBackAsTheSameTreeAndText)
{
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"select a from t natural join u natural inner join v natural left outer join w natural right join x "
         "natural full outer join y",
         "SELECT A\n    FROM T\n         NATURAL JOIN U\n         NATURAL JOIN V\n         NATURAL LEFT JOIN W\n"
         "         NATURAL RIGHT JOIN X\n         NATURAL FULL JOIN Y"},
        {"select a from (t join u on u.a = t.a) join v using (y)",
         "SELECT A\n    FROM (T\n          JOIN U\n              ON U.A = T.A)\n         JOIN V\n             USING "
         "(Y)"},
        {"select a from (t natural join u), (v)", "SELECT A\n    FROM (T\n          NATURAL JOIN U), (V)"},
        // Parentheses in parentheses, a join on either side of a join.
        {"select a from ((t join u on u.a = t.a) left join (v cross join w) on v.b = t.b) natural join x",
         "SELECT A\n    FROM ((T\n           JOIN U\n               ON U.A = T.A)\n          LEFT JOIN (V\n"
         "                     CROSS JOIN W)\n              ON V.B = T.B)\n         NATURAL JOIN X"},
        {"select a from (((t))) x", "SELECT A\n    FROM (((T))) X"},
        // Subqueries inside a parenthesised join and around one.
        {"select a from ((select b from t) q natural join u) join (select c from v) w on w.c = u.c",
         "SELECT A\n    FROM ((SELECT B\n               FROM T) Q\n          NATURAL JOIN U)\n         JOIN (SELECT C\n"
         "                   FROM V) W\n             ON W.C = U.C"},
        {"select a from ((select b from t)) q", "SELECT A\n    FROM ((SELECT B\n               FROM T)) Q"},
        // Numbers: the long literal as written, a value the usual forms
        // already keep as they do, an integer.
        {"select 999999999999999999999999999, 0.1000000000000000055511151231257827, 1.5, 1e27, 7 from t",
         "SELECT 999999999999999999999999999,\n       0.1000000000000000055511151231257827, 1.50, 1e+27, 7\n"
         "    FROM T"},
        {"select a from t where b in (12345678901234567890.5, 2.25e-3) and c > 4294967296",
         "SELECT A\n    FROM T\n    WHERE B IN (12345678901234567890.5, 0.00225)\n          AND C > 4294967296.00"},
    };
    for (const auto& c : cases) {
        const std::string formatted = Formatted(c.text, 0, 60);
        EXPECT_EQ(formatted, c.formatted) << c.text;
        EXPECT_EQ(Parsed(formatted), Parsed(c.text)) << formatted;
        EXPECT_EQ(Formatted(formatted, 0, 60), formatted);
    }

    // A natural join is a join node of its kind over its two sides; a
    // parenthesised join is node 200 over the join, where a parenthesised
    // query is 200 over the query (and its name); a query that begins with a
    // parenthesised term stays a query.
    EXPECT_EQ(Parsed("select a from t natural left join u"),
              "167(229(238(239(242(204(\"A\"))) 224(199(535(199(14(\"T\")) 199(14(\"U\"))))))))");
    EXPECT_EQ(Parsed("select a from (t join u using (b))"),
              "167(229(238(239(242(204(\"A\"))) 224(199(200(521(199(14(\"T\")) 199(14(\"U\")) "
              "527(22(21(\"B\"))))))))))");
    EXPECT_EQ(Parsed("select a from (select b from t) q"),
              "167(229(238(239(242(204(\"A\"))) 224(199(200(46(229(238(239(242(204(\"B\"))) "
              "224(199(199(14(\"T\")))))) 46(\"Q\"))))))))");
    EXPECT_EQ(Parsed("select a from ((select b from t) union (select c from u) order by 1) q"),
              "167(229(238(239(242(204(\"A\"))) 224(199(200(46(229(230(200(229(238(239(242(204(\"B\"))) "
              "224(199(199(14(\"T\"))))))) 229(238(239(242(204(\"C\"))) 224(199(199(14(\"U\"))))))) "
              "228(233(242(1)))) 46(\"Q\"))))))))");
    // A join in parentheses needs its closing one; a natural join takes no
    // condition.
    EXPECT_EQ(Parsed("select a from (t join u on u.a = t.a"), "error 7064");
    EXPECT_EQ(Parsed("select a from t natural join u on u.a = t.a"), "error 7064");
    ZEMM_Message::Purge();
}

TEST(Formatter, OneGoldenPerStatementKind)
{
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
        {"grant select, update (a) on s.t to u, v with grant option", "goal",
         "GRANT SELECT, UPDATE (A) ON S.T TO U, V WITH GRANT OPTION"},
        {"revoke all on t from u cascade constraints", "goal", "REVOKE ALL ON T FROM U CASCADE CONSTRAINTS"},
        {"drop public synonym s", "goal", "DROP PUBLIC SYNONYM S"},
        {"drop tablespace ts including contents", "goal", "DROP TABLESPACE TS INCLUDING CONTENTS"},
        {"alter table t add (b number) pctfree 5 drop primary key", "goal",
         "ALTER TABLE T\n    ADD (B NUMBER) PCTFREE 5 DROP PRIMARY KEY"},
        {"connect :u identified by :p at :d using 'x'", "goal", "CONNECT :U IDENTIFIED BY :P AT :D USING 'x'"},
        {"declare c cursor for select a from t", "goal", "DECLARE C CURSOR FOR\n    SELECT A\n        FROM T"},
        {"fetch c into :a, :b", "goal", "FETCH C INTO :A, :B"},
        {"explain plan set statement_id = 'q' into p for delete from t", "goal",
         "EXPLAIN PLAN SET STATEMENT_ID = 'q' INTO P FOR\nDELETE FROM T"},
        {"create cluster c (a number) size 512 hashkeys 10", "goal",
         "CREATE CLUSTER C (A NUMBER) SIZE 512 HASHKEYS 10"},
        {"create tablespace ts datafile 'f' size 10 m default storage (initial 1 k) online", "goal",
         "CREATE TABLESPACE TS\n    DATAFILE 'f' SIZE 10M\n    DEFAULT STORAGE (INITIAL 1K)\n    ONLINE"},
        {"create user u identified by p default tablespace ts quota unlimited on ts", "goal",
         "CREATE USER U IDENTIFIED BY P DEFAULT TABLESPACE TS QUOTA UNLIMITED ON TS"},
        {"create public synonym s for o.t@l", "goal", "CREATE PUBLIC SYNONYM S FOR O.T@L"},
        {"create database link l connect to u identified by p using 'x'", "goal",
         "CREATE DATABASE LINK L CONNECT TO U IDENTIFIED BY P USING 'x'"},
        {"create trigger tr after insert or update of a on t for each row begin null; end", "goal",
         "CREATE TRIGGER TR\n    AFTER INSERT OR UPDATE OF A\n    ON T\n    FOR EACH ROW\nBEGIN\n    NULL;\nEND"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Formatted(c.text, 0, 76, 0, c.goal), c.formatted) << c.text;
        ZEMM_Message::Purge();
    }
}

TEST(Formatter, WithoutATreeTheTextIsEmpty)
{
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
    EXPECT_EQ(other.Tree(), nullptr);
}

// A copy of the tree of text parsed from goal. The parse of a text ends it
// with ";", which may not follow a package's END, so a package is read from
// a file.
zepr_tree* Parsed_copy(const std::string& text, const char* goal)
{
    ZESM_Sql sql;
    if (text.find_first_not_of(' ') == std::string::npos ||
        text.compare(text.find_first_not_of(' '), 7, "PACKAGE") != 0) {
        sql.Statement(ZEST_String(std::string_view(text)));
        sql.Parse(ZEST_String(goal));
        zepr_tree* copy = nullptr;
        ZEPR_TreeOps::Copy_tree(&copy, sql.Tree());
        return copy;
    }
    std::string body = text;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' ' || body.back() == ';'))
        body.pop_back();
    const ZeScratchDir scratch;
    const std::string path = scratch.Path("package.sql");
    std::ofstream(path) << body << "\n";
    zepr_tree* copy = nullptr;
    sql.Callback([](void* data, zepr_tree* tree) { ZEPR_TreeOps::Copy_tree(static_cast<zepr_tree**>(data), tree); });
    sql.Data(&copy);
    sql.Parse(ZEST_String(goal), ZEST_String(path.c_str()));
    return copy;
}

TEST(Formatter, ParseFormatParseGivesTheSameTreeOverTheCorpus)
{
    const struct {
        long left, right, crlf;
    } margins[] = {{8, 76, 0}, {0, 60, 1}, {0, 0, 0}, {0, 20, 0}};
    const struct {
        const char* file;
        const char* goal;
    } files[] = {{"queries.sql", "goal"},
                 {"ddl.sql", "goal"},
                 {"gxsql.sql", "goal"},
                 {"admin.sql", "goal"},
                 {"../../../core/sql/repository.sql", "goal"}};
    int statements = 0;
    for (const auto& f : files) {
        for (const std::string& text : Statements(f.file)) {
            zepr_tree* first = nullptr;
            try {
                first = Parsed_copy(text, f.goal);
            } catch (const ZEEX_Exception& e) {
                ADD_FAILURE() << f.file << ": does not parse (" << e.Status() << "): " << text
                              << (ZEMM_Message::Count() ? ZEMM_Message::Pending(0)->Message().Text() : "");
                ZEMM_Message::Purge();
                continue;
            }
            ++statements;
            const std::string tree = Dump(first);
            for (const auto& m : margins) {
                ZESM_Sql over(first);
                over.Format(m.left, m.right, m.crlf);
                const std::string formatted(over.Statement().View());
                try {
                    zepr_tree* again = Parsed_copy(formatted, f.goal);
                    const std::string second = Dump(again);
                    ZEPR_TreeOps::Release_tree(again);
                    EXPECT_EQ(second, tree) << f.file << " (" << m.left << ", " << m.right << ")\n"
                                            << text << "\nformatted:\n"
                                            << formatted;
                    if (second != tree)
                        break;
                } catch (const ZEEX_Exception& e) {
                    ADD_FAILURE() << f.file << ": the formatted text does not parse (" << e.Status() << ")\n"
                                  << (ZEMM_Message::Count() ? ZEMM_Message::Pending(0)->Message().Text() : "") << text
                                  << "\nformatted:\n"
                                  << formatted << "\ntree: " << tree;
                    ZEMM_Message::Purge();
                    break;
                }
            }
            ZEPR_TreeOps::Release_tree(first);
        }
    }
    EXPECT_GT(statements, 50);
}

// Texts whose formatted form once did not parse again: a table name where a
// query stands ("(T)", "(T) UNION ..."), which reads back only in its
// parentheses, a unary plus with nothing after it, a list or a condition
// as an operand, a bind variable named in quotes. Each reads back to
// the same tree from every goal that takes a query.
TEST(Formatter, QueryTermsAndBarePlusesReadBack)
{
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"(ABC)", "(ABC)"},
        {"(T) UNION (U)", "(T)\nUNION\n(U)"},
        {"select a from t minus (u)", "SELECT A\n    FROM T\nMINUS\n(U)"},
        {"(t) intersect select a from u order by 1", "(T)\nINTERSECT\nSELECT A\n    FROM U\nORDER BY 1"},
        {"select a + + from t", "SELECT A + +\n    FROM T"},
        {"select +, 1 + +, 2 from t", "SELECT +, 1 + +, 2\n    FROM T"},
        {"select a from t where b(+) = +", "SELECT A\n    FROM T\n    WHERE B(+) = +"},
        {"select a+(b, c), -(b, c), (b, c) || d from t", "SELECT A + (B, C), -(B, C), (B, C) || D\n    FROM T"},
        {"select a + (b = 1), -(b is null), prior (a = 1) from t where b in - (c like 'n%')",
         "SELECT A + (B = 1), -(B IS NULL), PRIOR (A = 1)\n    FROM T\n    WHERE B IN -(C LIKE 'n%')"},
        {"select a * (b or c) from t", "SELECT A * (B\n       OR C)\n    FROM T"},
        {"select :'x', :\"a b\", a * :'' from t", "SELECT :\"x\", :\"a b\", A * :\"\"\n    FROM T"},
    };
    for (const char* goal : {"view_goal", "goal", "kwf_req_goal", "view_stored_text_goal"}) {
        for (const auto& c : cases) {
            const std::string formatted = Formatted(c.text, 0, 76, 0, goal);
            EXPECT_EQ(formatted, c.formatted) << goal << " " << c.text;
            zepr_tree* first = Parsed_copy(c.text, goal);
            zepr_tree* again = nullptr;
            try {
                again = Parsed_copy(formatted, goal);
                EXPECT_EQ(Dump(again), Dump(first)) << goal << "\n" << formatted;
            } catch (const ZEEX_Exception& e) {
                ADD_FAILURE() << goal << ": does not parse (" << e.Status() << ")\n" << formatted;
                ZEMM_Message::Purge();
            }
            ZEPR_TreeOps::Release_tree(again);
            ZEPR_TreeOps::Release_tree(first);
        }
    }
}

}  // namespace
