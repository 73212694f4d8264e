// The database command set on a small database: handles and slot limits,
// block fetches, nulls, maxlong, fetch templates, column types, blocks with
// bound variables, LONG transfer, autocommit, failures and the log-off when
// the interpreter goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cvn_call.h"
#include "cvn_secret.h"
#include "dpk_database_commands.h"
#include "ze_scratch_dir.h"

namespace {

// The fixture database the tests copy, made once per build (build step
// dpk_commands_test_template, from tests/data/database_commands.sql): T has
// a key, a NUMBER, a CHAR and a LONG column, 25 rows, NULLs in rows 5 and 6;
// R a LONG RAW column. Its user SCOTT is hashed at the cheapest cost, as
// are the passwords the tests set.
const std::string& TemplateDatabase()
{
    static const std::string path = [] {
        CVN_SetCheapPasswordHashing(true);
        return std::string(DPK_COMMANDS_TEMPLATE);
    }();
    return path;
}

class DatabaseCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        ASSERT_TRUE(std::filesystem::copy_file(TemplateDatabase(), dir + "/db.db", ec))
            << "the fixture database is not built (" << TemplateDatabase() << "): " << ec.message();
        std::ofstream(dir + "/services") << "db = " << dir << "/db.db\n";
        setenv("CVN_SERVICES", (dir + "/services").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        interp = Tcl_CreateInterp();
        EXPECT_EQ(initDatabaseCommands(interp), 0);
    }
    void TearDown() override
    {
        if (interp)
            Tcl_DeleteInterp(interp);
    }

    // Evaluates `script`; the code and result as "OK result" or "ERROR result".
    std::string Eval(const std::string& script)
    {
        int code = Tcl_Eval(interp, script.c_str());
        return std::string(code == TCL_OK          ? "OK "
                               : code == TCL_ERROR ? "ERROR "
                                                   : "CODE ") +
            Tcl_GetStringResult(interp);
    }
    // The result of `script`, which must succeed.
    std::string Ok(const std::string& script)
    {
        EXPECT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << script << ": " << Tcl_GetStringResult(interp);
        return Tcl_GetStringResult(interp);
    }
    std::string Msg(const std::string& element)
    {
        const char* v = Tcl_GetVar2(interp, "cvnmsg", element.c_str(), TCL_GLOBAL_ONLY);
        return v ? v : "<unset>";
    }
    // Rows of `sql` read through a second log-on, as "a|b;c|d".
    std::string Rows(const std::string& sql)
    {
        CVN_Logon logon;
        EXPECT_EQ(logon.LogOn("scott/tiger@db"), 0);
        CVN_Cursor c;
        c.Open(logon);
        EXPECT_EQ(c.Parse(sql), 0);
        c.Execute();
        std::string out;
        while (c.Fetch() == CVN_OK) {
            out += out.empty() ? "" : ";";
            for (int i = 1; i <= c.ColumnCount(); ++i) {
                std::string_view t;
                c.ColumnText(i, &t);
                out += (i > 1 ? "|" : "") + std::string(t);
            }
        }
        return out;
    }
    void Logon()
    {
        Ok("set l [cvnlogon scott/tiger@db]");
        Ok("set c [cvnopen $l]");
    }

    ZeScratchDir scratch_{"dpk_cvn_test_"};
    std::string dir = scratch_.Path();
    Tcl_Interp* interp = nullptr;
};

TEST_F(DatabaseCommands, RegistersTheArrayAndValidatesHandles)
{
    EXPECT_EQ(Msg("handle"), "");
    EXPECT_EQ(Msg("nullvalue"), "default");
    EXPECT_EQ(Msg("maxlong"), "32768");
    EXPECT_EQ(Msg("rc"), "");
    EXPECT_EQ(Ok("cvnlogon scott/tiger@db"), "cvntcl0");
    EXPECT_EQ(Ok("cvnlogon scott/tiger@db"), "cvntcl1");
    EXPECT_EQ(Ok("cvnopen cvntcl0"), "cvntcl0.0");
    EXPECT_EQ(Msg("handle"), "cvntcl0.0");
    EXPECT_EQ(Ok("cvnopen cvntcl1"), "cvntcl1.1");
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"cvnopen cvntcl", "ERROR cvnopen: lda_handle cvntcl not valid "},
        {"cvnopen cvntclx", "ERROR cvnopen: lda_handle cvntclx not valid "},
        {"cvnopen cvntcl25", "ERROR cvnopen: lda_handle cvntcl25 not valid "},
        {"cvnopen cvntcl2", "ERROR cvnopen: lda_handle cvntcl2 not valid "},
        {"cvnopen cvntcl99999999999999999999", "ERROR cvnopen: lda_handle cvntcl99999999999999999999 not valid "},
        {"cvncommit tcl0", "ERROR cvncommit: lda_handle tcl0 not valid "},
        // A cursor under the prefix of another logon than its own.
        {"cvncancel cvntcl1.0", "ERROR cvncancel: handle cvntcl1.0 not open "},
        {"cvncancel cvntcl0.1", "ERROR cvncancel: handle cvntcl0.1 not open "},
        {"cvncancel cvntcl0.2", "ERROR cvncancel: handle cvntcl0.2 not open "},
        {"cvncancel cvntcl0", "ERROR cvncancel: handle cvntcl0 not open "},
        {"cvncancel cvntcl0.x", "ERROR cvncancel: handle cvntcl0.x not open "},
        {"cvncancel cvntcl0.0", "OK "},
        {"cvnlogon", "ERROR wrong # args: cvnlogon connect_str "},
        {"cvnsql cvntcl0.0", "ERROR wrong # args: cvnsql cur_handle sql_str"},
        {"cvnfetch", "ERROR wrong # args: cvnfetch cur_handle  ?commands?"},
        {"cvnautocom cvntcl0", "ERROR wrong # args: cvnautocom lda_handle on|off "},
        {"cvngxexec cvntcl0.0", "ERROR wrong # args: cvngxexec cur_handle gx_block [ :varname value ] ..."},
        {"cvnwritelong cvntcl0.0 1 T L", "ERROR wrong # args: cvnwritelong cur_handle rowid table column filename "},
        {"cvnreadlong cvntcl0.0 1 T L", "ERROR wrong # args: cvnreadlong cur_handle rowid table column filename"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.script), c.expected) << c.script;
    // A failed log-on: the fixed text, never the connect string.
    EXPECT_EQ(Eval("cvnlogon scott/wrong@db"), "ERROR cvnlogon: cvnlogon failed in CVN_Logon::LogOn");
    EXPECT_EQ(Msg("rc"), "1017");
    EXPECT_EQ(Msg("errortxt"), "logon failed: invalid id/password or unable to connect to server");
}

TEST_F(DatabaseCommands, AllowsTwentyFiveLogonsAndTwentyFiveCursors)
{
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(Ok("cvnlogon scott/tiger@db"), "cvntcl" + std::to_string(i));
    EXPECT_EQ(Eval("cvnlogon scott/tiger@db"), "ERROR cvnlogon: no lda handles available");
    EXPECT_EQ(Ok("cvnlogoff cvntcl7"), "");
    EXPECT_EQ(Ok("cvnlogon scott/tiger@db"), "cvntcl7");
    // Cursors are numbered across logons.
    for (int i = 0; i < 25; ++i) {
        std::string logon = "cvntcl" + std::to_string(i % 3);
        ASSERT_EQ(Ok("cvnopen " + logon), logon + "." + std::to_string(i));
    }
    EXPECT_EQ(Eval("cvnopen cvntcl0"), "ERROR cvnopen: no cursor handles available");
    // A log-off frees its logon's cursors.
    Ok("cvnlogoff cvntcl1");
    EXPECT_EQ(Eval("cvnclose cvntcl1.1"), "ERROR cvnclose: handle cvntcl1.1 not open ");
    EXPECT_EQ(Ok("cvnopen cvntcl0"), "cvntcl0.1");
}

TEST_F(DatabaseCommands, FetchesTwentyFiveRowsInBlocksThenNoDataForEver)
{
    Logon();
    EXPECT_EQ(Ok("cvnsql $c {SELECT K, N, C FROM T ORDER BY K}"), "0");
    EXPECT_EQ(Msg("sqlfunc"), "4");
    std::vector<std::string> rows;
    for (int i = 1; i <= 25; ++i) {
        rows.push_back(Ok("cvnfetch $c"));
        EXPECT_EQ(Msg("rows"), std::to_string(i));
        EXPECT_EQ(Msg("rc"), "0");
    }
    EXPECT_EQ(rows[0], "1 10 r1");
    EXPECT_EQ(rows[9], "10 100 r10");
    EXPECT_EQ(rows[10], "11 110 r11");
    EXPECT_EQ(rows[24], "25 250 r25");
    // Nulls with the default text: a number reads 0, a text is empty.
    EXPECT_EQ(rows[4], "5 0 r5");
    EXPECT_EQ(rows[5], "6 60 {}");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Ok("cvnfetch $c"), "");
        EXPECT_EQ(Msg("rc"), "1403");
        EXPECT_EQ(Msg("rows"), "25");
    }
    // A custom text for every null; a new statement starts again.
    Ok("set cvnmsg(nullvalue) NULL");
    Ok("cvnsql $c {SELECT K, N, C FROM T WHERE K IN (5, 6) ORDER BY K}");
    EXPECT_EQ(Ok("cvnfetch $c"), "5 NULL r5");
    EXPECT_EQ(Ok("cvnfetch $c"), "6 60 NULL");
    EXPECT_EQ(Ok("cvnfetch $c"), "");
    EXPECT_EQ(Msg("rc"), "1403");
    // No statement run since the cancel: fetch out of sequence.
    Ok("cvncancel $c");
    EXPECT_EQ(Ok("cvnfetch $c"), "");
    EXPECT_EQ(Msg("rc"), "1002");
}

TEST_F(DatabaseCommands, FetchTemplatesRunPerRowAndCheckTheirReferences)
{
    Logon();
    Ok("cvnsql $c {SELECT K, C FROM T WHERE K <= 12 ORDER BY K}");
    // A reference past the select list fails before anything is fetched.
    EXPECT_EQ(Eval("cvnfetch $c {lappend out @1 @3}"), "ERROR cvnfetch: @column number execeeds results");
    EXPECT_EQ(Ok("cvnfetch $c"), "1 r1");
    EXPECT_EQ(Ok("cvnfetch $c {lappend out @2@1; lappend whole @0}"), "");
    EXPECT_EQ(Ok("set out"), "r2 2 r3 3 r4 4 r5 5 {} 6 r7 7 r8 8 r9 9 r10 10 r11 11 r12 12");
    EXPECT_EQ(Ok("lindex $whole 10"), "12 r12");
    EXPECT_EQ(Msg("rows"), "12");
    // break ends the loop with TCL_OK, an error names the command.
    Ok("cvnsql $c {SELECT K FROM T ORDER BY K}");
    Ok("set seen {}");
    EXPECT_EQ(Eval("cvnfetch $c {lappend seen @1; if {@1 == 3} break}"), "OK ");
    EXPECT_EQ(Ok("set seen"), "1 2 3");
    EXPECT_EQ(Eval("cvnfetch $c {error bad@1}"), "ERROR bad: eval failed while in cvnfetch");
    // Values are list elements, never evaluated.
    Ok("cvnsql $c \"SELECT '\\[set hacked 1\\]', '\\{' FROM T WHERE K = 1\"");
    EXPECT_EQ(Ok("cvnfetch $c {set got [list @1 @2]}"), "");
    EXPECT_EQ(Ok("set got"), "{[set hacked 1]} \\{");
    EXPECT_EQ(Eval("info exists hacked"), "OK 0");
    // More than three hundred pieces.
    std::string many;
    for (int i = 0; i < 400; ++i)
        many += "append wide @1;";
    Ok("cvnsql $c {SELECT 'x' FROM T WHERE K = 1}");
    Ok("cvnfetch $c {" + many + "}");
    EXPECT_EQ(Ok("string length $wide"), "400");
}

// A template whose references stand as words of their own runs compiled
// (its commands called with the row's values, no text built and parsed per
// row); it must do exactly what the substituted text does, which the same
// template inside `eval {...}` still runs as, whatever the values hold.
TEST_F(DatabaseCommands, ACompiledTemplateDoesWhatItsTextDoes)
{
    Logon();
    const std::string query = "cvnsql $c \"SELECT K, C, '#x', 'a b', '\\{', '\\[set hacked 1\\]', '\\$y', "
                              "'a\\\\b', '' FROM T WHERE K <= 6 ORDER BY K\"";
    for (auto [words, count] :
         {std::pair{"@0", "6"}, std::pair{"@1 @2 @3 @4 @5 @6 @7 @8 @9", "54"}, std::pair{"@3 {@} \"q\" @0 @9", "30"}}) {
        SCOPED_TRACE(words);
        Ok("set a {}; set b {}");
        Ok(query);
        Ok(std::string("cvnfetch $c {lappend a ") + words + "}");
        Ok(query);
        Ok(std::string("cvnfetch $c {eval {lappend b ") + words + "}}");
        EXPECT_EQ(Ok("set a"), Ok("set b"));
        EXPECT_EQ(Ok("llength $a"), count);
    }
    EXPECT_EQ(Ok("lindex $a 0"), "#x");
    EXPECT_EQ(Ok("lindex $a 3"), "1 r1 {#x} {a b} \\{ {[set hacked 1]} {$y} {a\\b} {}");
    EXPECT_EQ(Eval("info exists hacked"), "OK 0");
    // break and errors as the text gives them.
    Ok("set a {}");
    Ok(query);
    EXPECT_EQ(Eval("cvnfetch $c {lappend a @1; break}"), "OK ");
    EXPECT_EQ(Ok("set a"), "1");
    Ok(query);
    EXPECT_EQ(Eval("cvnfetch $c {error @4}"), "ERROR a b: eval failed while in cvnfetch");
}

TEST_F(DatabaseCommands, DescribesColumnsAndCutsLongValuesAtMaxlong)
{
    Logon();
    Ok("cvnsql $c {SELECT K, C, L, ROWID, SYSDATE FROM T WHERE K = 1}");
    EXPECT_EQ(Ok("cvncols $c"), "K C L ROWID SYSDATE");
    EXPECT_EQ(Msg("coltypes"), "number char long rowid date");
    EXPECT_EQ(Msg("colprecs"), "0 {} {} {} {}");
    EXPECT_EQ(Msg("colscales"), "0 {} {} {} {}");
    EXPECT_EQ(Msg("collengths").substr(Msg("collengths").find("32768")), "32768 34 19");
    // A LONG value of 70,000 bytes through the LONG commands, then fetched
    // at several maxlong values.
    std::string big(70000, 'a');
    for (std::size_t i = 0; i < big.size(); i += 97)
        big[i] = '\n';
    std::ofstream(dir + "/big", std::ios::binary) << big;
    Ok("cvnsql $c {SELECT ROWID FROM T WHERE K = 2}");
    Ok("set rowid [lindex [cvnfetch $c] 0]");
    EXPECT_EQ(Ok("cvnwritelong $c $rowid T L " + dir + "/big"), "70000");
    struct Case {
        const char* maxlong;
        std::size_t length;
    } cases[] = {{"32768", 32768}, {"65535", 65535}, {"65536", 0}, {"100000", 0}, {"-1", 0}, {"0", 0}};
    for (const Case& m : cases) {
        Ok(std::string("set cvnmsg(maxlong) ") + m.maxlong);
        Ok("cvnsql $c {SELECT L, K FROM T WHERE K = 2}");
        Ok("set row [cvnfetch $c]");
        EXPECT_EQ(Ok("string length [lindex $row 0]"), std::to_string(m.length)) << m.maxlong;
        EXPECT_EQ(Ok("lindex $row 1"), "2") << m.maxlong;
    }
}

TEST_F(DatabaseCommands, MovesLongValuesByteExactAndRefusesHostileNames)
{
    Logon();
    std::string text;
    for (int i = 0; i < 70001; ++i)
        text += i % 50 == 48 ? '\r' : i % 50 == 49 ? '\n' : 'x';
    std::string bytes;
    for (int i = 0; i < 66000; ++i)
        bytes += static_cast<char>(i % 256);
    std::ofstream(dir + "/text", std::ios::binary) << text;
    std::ofstream(dir + "/bytes", std::ios::binary) << bytes;
    std::ofstream(dir + "/empty", std::ios::binary);
    Ok("cvnsql $c {SELECT ROWID FROM T WHERE K = 3}");
    Ok("set t [lindex [cvnfetch $c] 0]");
    Ok("cvnsql $c {SELECT ROWID FROM R WHERE K = 1}");
    Ok("set r [lindex [cvnfetch $c] 0]");
    EXPECT_EQ(Ok("cvnwritelong $c $t T L " + dir + "/text"), "70001");
    EXPECT_EQ(Ok("cvnwritelong $c $r R B " + dir + "/bytes"), "66000");
    EXPECT_EQ(Ok("cvnreadlong $c $t T L " + dir + "/text.out"), "70001");
    EXPECT_EQ(Ok("cvnreadlong $c $r R B " + dir + "/bytes.out"), "66000");
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_TRUE(read(dir + "/text.out") == text);
    EXPECT_TRUE(read(dir + "/bytes.out") == bytes);
    // An empty file changes nothing; a NULL value reads as an empty file.
    EXPECT_EQ(Ok("cvnwritelong $c $t T L " + dir + "/empty"), "0");
    EXPECT_EQ(Ok("cvnreadlong $c $t T L " + dir + "/again"), "70001");
    Ok("cvnsql $c {SELECT ROWID FROM T WHERE K = 5}");
    Ok("set n [lindex [cvnfetch $c] 0]");
    EXPECT_EQ(Ok("cvnreadlong $c $n T L " + dir + "/null"), "0");
    EXPECT_EQ(read(dir + "/null"), "");
    // Nothing is committed by the commands: a second log-on sees no value yet.
    EXPECT_EQ(Rows("SELECT L FROM T WHERE K = 3"), "long 3");
    Ok("cvncommit $l");
    EXPECT_EQ(Rows("SELECT LENGTH(L) FROM T WHERE K = 3"), "70001");
    Ok("cvnsql $c {SELECT ROWID FROM T WHERE K = 25}");
    Ok("set gone [lindex [cvnfetch $c] 0]");
    Ok("cvnsql $c {DELETE FROM T WHERE K = 25}");
    struct Case {
        std::string script, expected;
    } cases[] = {
        {"cvnwritelong $c $t {T; DROP TABLE T} L " + dir + "/text",
         "ERROR cvnwritelong: T; DROP TABLE T is not a plain table or column name"},
        {"cvnreadlong $c $t T {L FROM T --} " + dir + "/x",
         "ERROR cvnreadlong: L FROM T -- is not a plain table or column name"},
        {"cvnreadlong $c $t A.B.C L " + dir + "/x", "ERROR cvnreadlong: A.B.C is not a plain table or column name"},
        {"cvnwritelong $c {x' OR '1'='1} T L " + dir + "/text", "ERROR cvnwritelong CVN_Cursor::Execute error "},
        {"cvnreadlong $c {x' OR '1'='1} T L " + dir + "/x",
         "ERROR cvnreadlong CVN_Cursor::Execute/CVN_Cursor::Fetch failed"},
        {"cvnwritelong $c $gone T L " + dir + "/text", "ERROR cvnwritelong row not found "},
        {"cvnreadlong $c $gone T L " + dir + "/x", "ERROR cvnreadlong row not found for long"},
        {"cvnwritelong $c $t T L " + dir + "/missing",
         "ERROR cvnwritelong: file " + dir + "/missing cannot be opened for reading "},
        {"cvnreadlong $c $t T L " + dir + "/no/dir",
         "ERROR cvnreadlong: file " + dir + "/no/dir could not be opened for writing "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.script), c.expected) << c.script;
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T"), "25");  // the delete is not committed
    EXPECT_FALSE(std::filesystem::exists(dir + "/no"));
}

TEST_F(DatabaseCommands, RunsBlocksWithBoundVariables)
{
    Logon();
    EXPECT_EQ(Ok("cvngxexec $c {BEGIN SELECT C INTO :c FROM T WHERE K = :k; :n := :k + 1; END;} :c {} :k 7 :n 0"),
              "r7 7 8");
    EXPECT_EQ(Msg("rows"), "1");
    EXPECT_EQ(Msg("rc"), "0");
    // A value longer than 4095 characters keeps its size both ways.
    std::string wide(5000, 'w');
    EXPECT_TRUE(Ok("cvngxexec $c {BEGIN :v := :v || 'z'; END;} :v " + wide + " :lone") == wide + "z");
    EXPECT_EQ(Eval("cvngxexec $c {BEGIN NULL; END;} k 1"), "ERROR cvngxexec bind variable k does not begin with ':' ");
    EXPECT_EQ(Eval("cvngxexec $c {BEGIN NULL; END;} :k 1"), "ERROR cvngxexec bind failed for :k");
    EXPECT_EQ(Eval("cvngxexec $c {BEGIN junk; END;}"), "ERROR cvngxexec CVN_Cursor::Parse failed ");
    // A failing block answers its input values and leaves its code in rc.
    EXPECT_EQ(Ok("cvngxexec $c {BEGIN SELECT C INTO :c FROM T WHERE K = 99; END;} :c before"), "before");
    EXPECT_EQ(Msg("rc"), "1403");
}

TEST_F(DatabaseCommands, CommitsByAutocommitPrefixAndReportsFailures)
{
    Logon();
    // "ONCE" begins with "on": autocommit; "yes" does not.
    EXPECT_EQ(Ok("cvnautocom $l ONCE"), "");
    EXPECT_EQ(Ok("cvnsql $c {INSERT INTO T (K) VALUES (100)}"), "0");
    EXPECT_EQ(Msg("rows"), "1");
    EXPECT_EQ(Msg("sqlfunc"), "3");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T WHERE K = 100"), "1");
    EXPECT_EQ(Ok("cvnautocom $l yes"), "");
    Ok("cvnsql $c {INSERT INTO T (K) VALUES (101)}");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T WHERE K = 101"), "0");
    EXPECT_EQ(Ok("cvnroll $l"), "");
    EXPECT_EQ(Msg("handle"), Ok("set l"));
    // A failing statement answers TCL_ERROR with the server's text and
    // leaves its code in rc; a failing DDL and a bad text name the call.
    std::string failed = Eval("cvnsql $c {INSERT INTO T (N) VALUES (1)}");
    EXPECT_EQ(failed.rfind("ERROR CVN-01400", 0), 0u) << failed;
    EXPECT_EQ(Msg("rc"), "1400");
    EXPECT_EQ(Eval("cvnsql $c {CREATE TABLE T (X NUMBER)}"), "ERROR cvnsql: CVN_Cursor::Execute of DDL failed ");
    EXPECT_EQ(Msg("rc"), "955");
    EXPECT_EQ(Eval("cvnsql $c {SELEC 1}"), "ERROR cvnsql: CVN_Cursor::Parse failed (bad sql ?) ");
    EXPECT_EQ(Msg("rc"), "900");
    // A commit that fails (the cancel flag is up) answers TCL_ERROR.
    Ok("cvnsql $c {INSERT INTO T (K) VALUES (102)}");
    static volatile std::sig_atomic_t cancel = 1;
    CVN_SetCancelFlag(&cancel);
    std::string commit = Eval("cvncommit $l");
    CVN_SetCancelFlag(nullptr);
    EXPECT_EQ(commit.rfind("ERROR CVN-01013", 0), 0u) << commit;
    EXPECT_EQ(Msg("rc"), "1013");
    EXPECT_EQ(Ok("cvncommit $l"), "");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T WHERE K = 102"), "1");
}

TEST_F(DatabaseCommands, DeletingTheInterpreterLogsEveryLogonOff)
{
    Logon();
    Ok("cvnsql $c {INSERT INTO T (K) VALUES (200)}");
    Ok("cvnsql $c {SELECT K FROM T}");
    Ok("cvnfetch $c");
    Tcl_DeleteInterp(interp);
    interp = nullptr;
    // Rolled back and the write lock given up: another log-on writes at once.
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@db"), 0);
    CVN_Cursor cursor;
    cursor.Open(logon);
    ASSERT_EQ(cursor.Parse("INSERT INTO T (K) VALUES (201)"), 0);
    EXPECT_EQ(cursor.Execute(), 0);
    EXPECT_EQ(logon.Commit(), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T WHERE K >= 200"), "1");
}

}  // namespace
