// The stand-in agent and its runner: a job script run as the agent's job
// runner runs it, the reports it writes for the console, the recorded
// calls, hostile values kept as data, the timeout, and the output files a
// report may open on the console.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cvn_admin.h"
#include "cvn_secret.h"
#include "zeconsole_agent.h"
#include "ze_scratch_dir.h"

namespace {

class StandInAgent : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text)
    {
        std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The output lines with the agent's time stamps replaced by "T".
    static std::string WithoutTimes(std::string text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            // "{yy/mm/dd hh:mm:ss}"
            if (text[i] == '{' && i + 19 < text.size() && text[i + 3] == '/' && text[i + 6] == '/' &&
                text[i + 12] == ':' && text[i + 18] == '}') {
                out += "T";
                i += 19;
            } else {
                out += text[i++];
            }
        }
        return out;
    }
    // The runner's reports around `reports` for agent job `job`, times as "T".
    static std::string AsJob(int job, const std::string& reports, const std::string& end = "succeeded")
    {
        const std::string id = std::to_string(job);
        return "jb_setAgentJobStatus " + id + " running\njb_runAt " + id + " T 1\n" + reports + "jb_runDone " + id +
            " T " + end + "\n";
    }
    ZeScratchDir scratch_{"zeconsole_agent_"};
    std::filesystem::path dir = scratch_.Path();
};

const char kHost[] = "name alpha\n"
                     "rpc 10.0.0.1 ftp ftp.alpha os NT osVersion 4.0\n"
                     "agentJobID 3\n"
                     "instances {{PROD 1 Down ARCHIVELOG} {TEST 2 Open NOARCHIVELOG}}\n"
                     "tablespaces {PROD:1 {{SYSTEM 10 100 5 {}}}}\n"
                     "listeners {{tcp 1521}}\n"
                     "releases {{C:\\kits\\r1} {{Base A-1} CDROM {{Server {Corvan Server} 7.3 100 NT}}}}\n"
                     "peers {10.0.0.2 beta}\n";

TEST_F(StandInAgent, RunsTheScheduledScriptAndReportsAsAnAgent)
{
    std::filesystem::path host = Write("host", kHost);
    std::filesystem::path job = Write("job.tcl",
                                      "set script {\n"
                                      "startup -sid PROD -identifier 1 -state mount_parallel\n"
                                      "datagram [getParentPeer] [list setDatabaseState [infoComm name] PROD 1 "
                                      "[getState -sid PROD -identifier 1]]\n"
                                      "sendJobStatusToConsole [list updateRelease 7 [registerRelease {C:\\kits\\r1}]]\n"
                                      "distributePackage Office 12 10.0.0.2 ftp\n"
                                      "log 1 \"message [list $startTime] $lineNumber [list [list a {b c}]]\"\n"
                                      "}\n"
                                      "scheduleOnce -id $agentJobID -passwords $passwordInfo -script $script\n");
    zeconsole::AgentRun run = zeconsole::RunStandInAgent(dir, host, job);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(WithoutTimes(run.output),
              AsJob(3,
                    "setDatabaseState alpha PROD 1 Mount\n"
                    "updateRelease 7 {{Base A-1} CDROM {{Server {Corvan Server} 7.3 100 NT}}}\n"
                    "con_setPackageProgress beta 12 {{NQ_PHASE distribute} {NQ_PROGRESS 100} {distributed Office}}\n"
                    "jb_logMessage 3 T T 1 1 {a {b c}}\n"));
    std::string calls = Read("agent.calls");
    EXPECT_NE(calls.find("\nstartup -sid PROD -identifier 1 -state mount_parallel\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("\ndistributePackage Office 12 10.0.0.2 ftp\n"), std::string::npos) << calls;

    // A failing script: an unknown instance fails the run, with a log line.
    job = Write("job.tcl", "scheduleFixed -int 60 secs -id 3 -script {shutdown -sid NONE -identifier 9}\n");
    run = zeconsole::RunStandInAgent(dir, host, job);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(WithoutTimes(run.output), AsJob(3, "jb_logMessage 3 T T 1 3 {unknown instance NONE:9}\n", "failed"));
}

TEST_F(StandInAgent, InitialRefreshReportsTheHostItsInstallationsAndDatabases)
{
    std::filesystem::path job = Write("job.tcl", "scheduleOnce -id 3 -script initialRefresh\n");
    std::filesystem::path host = Write(
        "host", std::string(kHost) + "installations {{NT 4.0 {C:\\corvan} us {{Server {Corvan Server} 7.3 100}}}}\n");
    zeconsole::AgentRun run = zeconsole::RunStandInAgent(dir, host, job);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(WithoutTimes(run.output),
              AsJob(3,
                    "updateHost alpha {10.0.0.1 ftp.alpha NT 4.0}\n"
                    "updateInstallations alpha {{NT 4.0 {C:\\corvan} us {{Server {Corvan Server} 7.3 100}}}}\n"
                    "updateDatabases alpha {{{PROD 1} Down ARCHIVELOG {{SYSTEM 10 100 5 {}}}} "
                    "{{TEST 2} Open NOARCHIVELOG {}}} {{tcp 1521}}\n"));

    // Shared clients with their products and the host's configuration, in
    // the order the console applies them: clients before databases, the
    // configuration last.
    host = Write("host",
                 std::string(kHost) +
                     "clients {{c1 NT 4.0}}\nclientProducts {{c1 {{Client {Corvan Client} 7.3 50 NT}}}}\n"
                     "sharedServer 2 configurationVersion {7.3 [x]} conflictResolution {ADMINISTRATOR MANDATORY "
                     "LOCAL}\nconfigurations {{cfg1 NT {user optional SHARED} {} {c1}}}\n");
    run = zeconsole::RunStandInAgent(dir, host, job);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(WithoutTimes(run.output),
              AsJob(3,
                    "updateHost alpha {10.0.0.1 ftp.alpha NT 4.0}\n"
                    "updateClients alpha full {{c1 NT 4.0}} {{c1 {{Client {Corvan Client} 7.3 50 NT}}}}\n"
                    "updateDatabases alpha {{{PROD 1} Down ARCHIVELOG {{SYSTEM 10 100 5 {}}}} "
                    "{{TEST 2} Open NOARCHIVELOG {}}} {{tcp 1521}}\n"
                    "con_setIsSharedCorvanServer alpha 2\n"
                    "con_setVersion alpha {7.3 [x]}\n"
                    "con_setConflictResolution alpha {ADMINISTRATOR MANDATORY LOCAL}\n"
                    "con_setAllConfigurations alpha {{cfg1 NT {user optional SHARED} {} {c1}}}\n"));

    // A host without installations or instances: no installation report, and
    // an empty database list (the host has none).
    host = Write("host", "name beta\nrpc r ftp f os NT osVersion 5\n");
    run = zeconsole::RunStandInAgent(dir, host, job);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(WithoutTimes(run.output),
              AsJob(1,
                    "updateHost beta {r f NT 5}\n"
                    "updateDatabases beta {} {}\n"));
}

TEST_F(StandInAgent, HostileValuesStayData)
{
    std::filesystem::path host = Write("host", kHost);
    std::filesystem::path job = Write("job.tcl",
                                      "set program {[exec touch made]}\n"
                                      "set arguments {$env(HOME) ; exec touch made2}\n"
                                      "executeProgram $program -args $arguments\n"
                                      "datagram [getParentPeer] [list updateTablespaces [infoComm name] {[x]} 1 "
                                      "{{a b}}]\n");
    zeconsole::AgentRun run = zeconsole::RunStandInAgent(dir, host, job);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "updateTablespaces alpha {[x]} 1 {{a b}}\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "made"));
    EXPECT_FALSE(std::filesystem::exists(dir / "made2"));
    EXPECT_EQ(Read("agent.calls"),
              "executeProgram {[exec touch made]} -args {$env(HOME) ; exec touch made2}\n"
              "infoComm name\n"
              "datagram console {updateTablespaces alpha {[x]} 1 {{a b}}}\n");
    // A job script that is no Tcl fails the run of the agent.
    run = zeconsole::RunStandInAgent(dir, host, Write("bad.tcl", "set x {\n"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("job script failed"), std::string::npos) << run.errors;
    // The job runs in a safe interpreter: it reaches the host only through
    // the agent's commands (a full one ran programs and wrote files).
    for (const char* script :
         {"exec touch made", "close [open made w]", "file mkdir made", "cd /", "source /dev/null", "load libc.so.6"}) {
        SCOPED_TRACE(script);
        run = zeconsole::RunStandInAgent(dir, host, Write("unsafe.tcl", std::string(script) + "\n"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find("job script failed: invalid command name"), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "made"));
    }
}

// executeSql runs the script through the host's database client on the
// instance's connection: the client's report is the answer, its failure an
// error that the job's catch sees; the password, read from its file, goes
// nowhere else.
TEST_F(StandInAgent, ExecuteSqlRunsTheScriptThroughTheDatabaseClient)
{
    const std::string db = (dir / "prod.db").string();
    std::string error;
    ASSERT_EQ(CVN_CreateDatabase(db, "create table T (N number, S varchar2(20));\ninsert into T values (1, 'one');\n",
                                 "SCOTT", &error),
              0)
        << error;
    CVN_SetCheapPasswordHashing(true);
    ASSERT_EQ(CVN_AddUser(db, "SCOTT", "ti ger", &error), 0) << error;
    Write("services", "prod = " + db + "\n");
    Write("prod.pw", "ti ger\n");
    ::setenv("CVN_SERVICES", (dir / "services").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const std::string client = "sqlClient {" + zeconsole::StandInSqlClient().string() + "}\n";
    std::filesystem::path host =
        Write("host",
              std::string(kHost) + client + "connections {PROD:1 {prod scott prod.pw} TEST:2 {prod <scott prod.pw}}\n");
    auto run = [&](const std::string& script) {
        zeconsole::AgentRun r = zeconsole::RunStandInAgent(dir, host, Write("job.tcl", script));
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    };
    // Rows, a committed change, and the same script without -commit, which
    // is rolled back.
    EXPECT_EQ(run("puts [executeSql -script {insert into T values (2, '[x]');} -sid PROD -identifier 1 -commit]\n"
                  "puts [executeSql -script {delete from T;} -sid PROD -identifier 1]\n"
                  "puts [executeSql -script {select N, S from T order by N;} -sid PROD  -identifier 1 ]\n"),
              "1 row processed.\nCommit complete.\n"
              "2 rows processed.\nRollback complete.\n"
              "N|S\n1|one\n2|[x]\n2 rows selected.\nRollback complete.\n");
    const std::string calls = Read("agent.calls");
    EXPECT_NE(calls.find("executeSql -script {select N, S from T order by N;} -sid PROD -identifier 1\n"),
              std::string::npos)
        << calls;
    EXPECT_EQ(calls.find("ti ger"), std::string::npos) << calls;
    // Failures, each an error for the job.
    const std::vector<std::pair<std::string, std::string>> failures{
        {"-script {select X from T;} -sid PROD -identifier 1", "X|ERROR at line 1: CVN-00904: "},
        {"-script {select 1 from dual;} -sid TEST -identifier 2", "X|executeSql: refused client argument <scott"},
        {"-script {select 1 from dual;} -sid NONE -identifier 9", "X|unknown instance NONE:9"},
        {"-script {select 1 from dual;} -sid PROD", "X|unknown instance PROD:"},
        {"-script {select 1 from dual;} -sid PROD -identifier 1 -verbose", "X|unknown option -verbose"},
    };
    for (const auto& [arguments, expected] : failures) {
        const std::string output = run("puts X|[catch {executeSql " + arguments + "} e]|$e\n");
        EXPECT_EQ(output.rfind(expected.substr(0, 2) + "1|" + expected.substr(2), 0), 0u) << output;
        EXPECT_EQ(output.find("child process"), std::string::npos) << output;
        EXPECT_EQ(Read("agent.calls").find("ti ger"), std::string::npos);
    }

    // Without a client, nothing runs.
    host = Write("host", kHost);
    EXPECT_EQ(run("puts [catch {executeSql -script {delete from T;} -sid PROD -identifier 1} e]|$e\n"),
              "1|executeSql: no database client configured on agent alpha\n");
    ::unsetenv("CVN_SERVICES");
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(StandInAgent, ARunThatOutlivesItsTimeoutIsKilled)
{
    std::filesystem::path script = Write("forever.tcl", "vwait forever\n");
    try {
        zeconsole::RunTclShell(dir, {script.string()}, std::chrono::milliseconds(300));
        FAIL() << "no timeout";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the stand-in agent did not finish within its timeout of 300 ms and was killed");
    }
    zeconsole::AgentRun usage = zeconsole::RunTclShell(dir, {zeconsole::StandInAgentScript().string()});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.errors, "usage: agent.tcl hostDescription jobScript\n");
}

// The console's repository password stays with the console: the agent's
// environment does not hold it.
TEST_F(StandInAgent, TheAgentsEnvironmentHoldsNoRepositoryPassword)
{
    ::setenv("KITVANE_REPOSITORY_PASSWORD", "s/e@cret", 1);
    ::setenv("KITVANE_REPOSITORY_USER", "kitvane", 1);
    std::filesystem::path script = Write("env.tcl",
                                         "puts [info exists env(KITVANE_REPOSITORY_PASSWORD)]\n"
                                         "puts $env(KITVANE_REPOSITORY_USER)\n");
    const zeconsole::AgentRun run = zeconsole::RunTclShell(dir, {script.string()});
    ::unsetenv("KITVANE_REPOSITORY_PASSWORD");
    ::unsetenv("KITVANE_REPOSITORY_USER");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "0\nkitvane\n");
}

TEST_F(StandInAgent, AReportAppendsOnlyInsideTheOutputDirectory)
{
    std::filesystem::create_directory(dir / "out");
    // Names planted in the output directory: links to a file outside it and
    // to one that does not exist yet, a FIFO and a directory.
    Write("victim.txt", "keep\n");
    std::filesystem::create_symlink(dir / "victim.txt", dir / "out" / "link.txt");
    std::filesystem::create_symlink(dir / "made.txt", dir / "out" / "dangling.txt");
    ASSERT_EQ(::mkfifo((dir / "out" / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "out" / "sub");
    std::filesystem::path script = Write("opens.tcl",
                                         "source {" ZE_CONSOLE_TCL "}\n"
                                         "set env(KITVANE_OUTPUT_DIRECTORY) [file join [pwd] out]\n"
                                         "set child [zask_reportInterpreter]\n"
                                         "proc appendLine {child name} {\n"
                                         "    interp eval $child [list set name $name]\n"
                                         "    interp eval $child {set f [open $name a]; puts $f line; close $f}\n"
                                         "}\n"
                                         "foreach name {r_alpha.txt r_alpha.txt ../up.txt /tmp/abs.txt .. {} a/b\n"
                                         "        link.txt dangling.txt fifo sub} {\n"
                                         "    puts [catch {appendLine $child $name}]\n"
                                         "}\n"
                                         "puts [catch {interp eval $child {open r_alpha.txt w}}]\n"
                                         "puts [catch {interp eval $child {open r_alpha.txt}}]\n");
    zeconsole::AgentRun run = zeconsole::RunTclShell(dir, {script.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "0\n0\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n");
    EXPECT_EQ(Read("out/r_alpha.txt"), "line\nline\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "up.txt"));
    // Nothing was written through the links (both were followed before).
    EXPECT_EQ(Read("victim.txt"), "keep\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "made.txt"));
}

// The agent's "agent.calls" is never written through a name planted in its
// work directory: a link (or any name that is not a regular file) is
// refused before the job runs; a hard link loses only its name.
TEST_F(StandInAgent, TheCallsFileIsNeverWrittenThroughAPlantedName)
{
    std::filesystem::path host = Write("host", kHost);
    std::filesystem::path job = Write("job.tcl", "infoComm name\n");
    Write("victim", "keep\n");
    std::filesystem::create_symlink(dir / "victim", dir / "agent.calls");
    zeconsole::AgentRun run = zeconsole::RunStandInAgent(dir, host, job);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors, "agent.calls is a link, not a regular file: refused\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Read("victim"), "keep\n");

    std::filesystem::remove(dir / "agent.calls");
    std::filesystem::create_hard_link(dir / "victim", dir / "agent.calls");
    run = zeconsole::RunStandInAgent(dir, host, job);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Read("agent.calls"), "infoComm name\n");
    EXPECT_EQ(Read("victim"), "keep\n");
}

// The console reading agent reports (console.tcl's zask_processTcl in a
// shell of its own, the report commands printing what they get): a hostile
// report is refused with its reason and the line it began on, and the
// console goes on with the next one. Before the limits, the first report
// aborted the console and the second stalled it for ever.
TEST_F(StandInAgent, AHostileReportIsRefusedAndTheConsoleGoesOn)
{
    const std::string doubling = "set s 0123456789abcdef" +
        [] {
            std::string words;
            for (int i = 0; i < 30; ++i)
                words += "; set s $s$s";
            return words;
        }() +
        "\n";
    std::string commands;
    for (int i = 0; i < 10001; ++i)
        commands += "set a 1; ";
    // "addHost " and the value fill the line, the newline included.
    const std::string fits = "addHost " + std::string(1048576 - 9, 'x') + "\n";
    const auto nested = [](int levels) {
        std::string report = "addHost ";
        for (int i = 0; i < levels; ++i)
            report += "[set a ";
        return report + "deep" + std::string(levels, ']') + "\n";
    };
    std::string leftOpen;
    for (int i = 0; i < 2000; ++i)
        leftOpen += "set f [open r.txt a]\n";
    struct Case {
        const char* what;
        std::string reports;
        std::string sizeLimit;  // KITVANE_REPORT_SIZE_LIMIT, empty: the default
        std::string output;
        std::string refusal;  // the first line on standard error, empty: none
    };
    const std::vector<Case> cases = {
        {"a value the console cannot hold", "set s [string repeat x 1100000000]; append s $s\n", "", "addHost next\n",
         "agent report at line 1 refused: invalid command name \"string\""},
        {"an endless loop", "while 1 {}\n", "", "addHost next\n",
         "agent report at line 1 refused: invalid command name \"while\""},
        {"a word that doubles a value", doubling, "", "addHost next\n",
         "agent report at line 1 refused: can't read \"s\": a report may not read more than 1048576 characters "
         "from its variables"},
        {"a line of the size limit, then one longer", fits + "addHost " + std::string(3000000, 'y') + "\n", "",
         "addHost xxxxxxxxxx\naddHost next\n",
         "agent report at line 2 refused: the report is longer than 1048576 characters"},
        {"a report of many lines longer than its limit", "updateHost a {\n" + std::string(10, '\n') + "}\n", "20",
         "addHost next\n", "agent report at line 1 refused: the report is longer than 20 characters"},
        {"too many commands", commands + "\n", "", "addHost next\n",
         "agent report at line 1 refused: command count limit exceeded"},
        {"variables that together outgrow the limit",
         "set a " + std::string(60, 'a') + "\nset b " + std::string(60, 'b') + "\n", "100", "addHost next\n",
         "agent report at line 2 refused: the reports' variables may not hold more than 100 characters"},
        {"a variable of another namespace", "set ::tcl::kept [open r.txt a]\n", "", "addHost next\n",
         "agent report at line 1 refused: a report may set only its own variables, not ::tcl::kept"},
        {"substitutions nested deeper than the stack holds", nested(50000), "", "addHost next\n",
         "agent report at line 1 refused: the report nests substitutions deeper than 1000 levels"},
        {"substitutions nested as deep as the limit", nested(1000), "", "addHost deep\naddHost next\n", ""},
        {"a report the channel ends inside", "addHost last {\n", "", "",
         "agent report at line 1 refused: the channel ended inside the report"},
        {"output files left open", leftOpen + "set f [open r.txt a]; puts $f ok; close $f\n", "", "addHost next\n", ""},
    };
    std::filesystem::path console = Write("console.tcl",
                                          "source {" ZE_CONSOLE_TCL "}\n"
                                          "proc addHost {name args} { puts \"addHost [string range $name 0 9]\" }\n"
                                          "proc updateHost {args} { puts updateHost }\n"
                                          "set env(KITVANE_AGENT_REPORTS) [file join [pwd] reports]\n"
                                          "set env(KITVANE_OUTPUT_DIRECTORY) [pwd]\n"
                                          "if {[lindex $argv 0] ne {}} {\n"
                                          "    set env(KITVANE_REPORT_SIZE_LIMIT) [lindex $argv 0]\n"
                                          "}\n"
                                          "zask_processTcl\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "r.txt");
        Write("reports", c.reports + "addHost next\n");
        const zeconsole::AgentRun run =
            zeconsole::RunTclShell(dir, {console.string(), c.sizeLimit}, std::chrono::seconds(20));
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), c.refusal);
    }
    EXPECT_EQ(Read("r.txt"), "ok\n");  // the last case: 2000 files left open, and the next report still opens one
}

// The nesting a report is refused for follows Tcl's parser: brackets and
// array indexes count where they substitute, not inside braces, comments
// or after a backslash, and a "]" or ")" that Tcl reads as a character
// closes nothing.
TEST_F(StandInAgent, TheNestingOfAReportIsCountedAsTclParsesIt)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"a [b [c]]", 2},       {"a {[[[} [b]", 1},     {"a \"[b \"]\"]\"", 1}, {"a [x {]} [y [z]]]", 3},
        {"a [x \"]\" [y]]", 2}, {"[#]\n[x]]", 2},       {"# [[[\na", 0},        {"a \\[[b]", 1},
        {"a $x([y $z(1)])", 3}, {"a $(x)", 1},          {"a $x:([b])", 1},      {"a $::x([b])", 2},
        {"a ${x(}[b]", 1},      {"a $x([b )] [c])", 2}, {"{*}[a [b]]", 2},      {"a b\\\n[c]", 1},
    };
    std::string script = "source {" ZE_CONSOLE_TCL "}\n";
    for (const auto& [text, depth] : cases)
        script += "puts [dict get [zask_scanNesting [zask_nestingStart] {" + text + "} 100] deepest]\n";
    std::string expected;
    for (const auto& [text, depth] : cases)
        expected += std::to_string(depth) + "\n";
    std::filesystem::path file = Write("nesting.tcl", script);
    const zeconsole::AgentRun run = zeconsole::RunTclShell(dir, {file.string()}, std::chrono::seconds(20));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, expected);
}

// Tcl's own limits on a report: one that runs longer than its time (a
// loop, were the child to hold `while`) or more commands than its count
// ends with the limit's error, and the next report runs.
TEST_F(StandInAgent, AReportEndsAtItsTimeAndCommandLimits)
{
    std::filesystem::path script = Write("limits.tcl",
                                         "source {" ZE_CONSOLE_TCL "}\n"
                                         "set env(KITVANE_REPORT_MILLISECONDS) 300\n"
                                         "set env(KITVANE_REPORT_COMMANDS) 1000\n"
                                         "set child [zask_reportInterpreter]\n"
                                         "interp expose $child while\n"
                                         "interp expose $child incr\n"
                                         "foreach report {{while 1 {}} {set i 0; while 1 {incr i}}\n"
                                         "        {set i 0; while {$i < 100} {incr i}; set i}} {\n"
                                         "    catch {zask_evaluateReport $child $report} result\n"
                                         "    puts $result\n"
                                         "}\n");
    const zeconsole::AgentRun run = zeconsole::RunTclShell(dir, {script.string()}, std::chrono::seconds(20));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "time limit exceeded\ncommand count limit exceeded\n100\n");
}

}  // namespace
