// The console program zetune run end to end, as the README runs it: a fresh
// directory gets the demo setting, a session whose summary and reports show
// the demo database and the parameters the demo instance really has (read
// here from the instance itself; the session data report is compared line
// by line with a golden file, dates masked), the implementation files of the
// example analysis beside the program, each schema's definition file (read
// back into the repository and written again), a second run reuses the
// directory and a copy of it works on its own; objects too big for the
// repository are left out with warnings and the session is kept. Failures (a wrong password, a
// target that breaks in the middle of the collection, a report that cannot
// be written, a directory that is no demo setting, a killed first build, a
// half-built, shared, read-only or outward-pointing directory, anything in
// the way of a report, a busy repository, wrong arguments) end with a
// numbered message, a non-zero status and nothing new in the repository or
// the directory. Passwords other than the defaults show that none is ever
// printed. Every message id of the program has its text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ze_db_test_helpers.h"
#include "ze_msgids_check.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zels_lschema.h"
#include "zevl_volume.h"
#include "zeob_base.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeva_int.h"
#include "ze_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The section headings of a report ("3  Instance direct", "3.1  Instance
// parameters", as in its table of contents) count up from 1 below each
// heading: two instances each get their subsections N.1 and N.2.
void ExpectHeadingsNumberedInTurn(const std::string& report)
{
    static const std::regex heading(R"(^\s*(\d+)(?:\.(\d+))?\s{2,}\S)");
    long section = 0, subsection = 0;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, heading) || line.find("...") == std::string::npos)
            continue;  // only the table of contents' entries, which carry dot leaders
        const long number = std::stol(m[1]);
        if (!m[2].matched) {
            EXPECT_EQ(number, section + 1) << line;
            section = number;
            subsection = 0;
        } else {
            EXPECT_EQ(number, section) << line;
            EXPECT_EQ(std::stol(m[2]), subsection + 1) << line;
            subsection = std::stol(m[2]);
        }
    }
    EXPECT_GE(section, 4) << "no table of contents found";
}

const char kSystemPassword[] = "Sys-Pw-731";
const char kAnalystPassword[] = "Ana-Pw-409";

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The entries of dir whose names begin with prefix.
std::vector<std::string> Entries(const std::string& dir, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(prefix))
            found.push_back(e.path().string());
    return found;
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class ZetuneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = m_tmp + "/demo";
        setenv("CVN_DEMO_PASSWORD", kSystemPassword, 1);
        setenv("ZE_DEMO_PASSWORD", kAnalystPassword, 1);
        // The demo settings these tests build hash their passwords at the
        // cheapest cost: each run logs on to them many times.
        setenv("CVN_CHEAP_PASSWORD_HASHING", "1", 1);
        // ... and run a short demo workload on their instance.
        setenv("CVN_DEMO_TRANSACTIONS", "20", 1);
        // Private temporary files go into the test's directory, not the
        // home directory, so a run a test kills leaves nothing outside it.
        setenv("scratch_path", m_tmp.c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("ZE_DEMO_PASSWORD");
        unsetenv("CVN_CHEAP_PASSWORD_HASHING");
        unsetenv("CVN_DEMO_TRANSACTIONS");
        unsetenv("scratch_path");
        ZEMM_Message::PurgeAll();
    }

    // Starts zetune with the argument text (already quoted), after the
    // environment settings of env ("NAME='value' ..."); Finish waits for it.
    struct Started {
        FILE* pipe;
        std::string err;
    };
    // With a pid file, the shell writes zetune's process id there and
    // becomes zetune.
    Started Start(const std::string& arguments, const std::string& env = "", const std::string& pid_file = "")
    {
        const std::string err = m_tmp + "/stderr" + std::to_string(++m_runs);
        const std::string program = "'" + std::string(ZETUNE_PATH) + "' " + arguments + " 2>'" + err + "' </dev/null";
        const std::string command =
            pid_file.empty() ? env + " " + program : "echo $$ >'" + pid_file + "'; exec env " + env + " " + program;
        return {popen(command.c_str(), "r"), err};
    }
    // The run's status (the shell's: 128 + the signal for a killed run) and
    // output; no password appears in what it wrote.
    Result Finish(const Started& started)
    {
        Result r;
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, started.pipe)) > 0;)
            r.out.append(buffer, n);
        const int status = pclose(started.pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = ReadTextFile(started.err);
        for (const char* secret : {kSystemPassword, kAnalystPassword})
            EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << r.out << r.err;
        return r;
    }
    Result Run(const std::string& arguments, const std::string& env = "") { return Finish(Start(arguments, env)); }
    // zetune on the directory.
    Result RunOn(const std::string& dir, const std::string& env = "") { return Run(Quoted(dir), env); }
    // text as one word of a shell's command line.
    static std::string Quoted(const std::string& text)
    {
        return "'" + std::regex_replace(text, std::regex("'"), "'\\''") + "'";
    }

    // The first column of each row of a query on the service as user.
    std::vector<std::string> Rows(const std::string& logon, const std::string& sql, std::string* second = nullptr,
                                  const std::string& dir = "")
    {
        setenv("CVN_SERVICES", ((dir.empty() ? m_dir : dir) + "/services").c_str(), 1);
        ZEDB_Connection c;
        c.Open(nullptr, ZEST_String(logon.c_str()));
        ZEST_String a, b;
        std::vector<std::string> rows;
        ZEDB_Values results{&a, &b};
        ReadOnlyOn txn(c);
        txn.OpenStream(ZEST_String(sql.c_str()), nullptr, results);
        while (txn.Select() == 7083) {
            rows.emplace_back(a.View());
            if (second != nullptr)
                *second += std::string(a.View()) + " = " + std::string(b.View()) + "\n";
        }
        txn.CloseStream();
        txn.Commit();
        return rows;
    }
    std::vector<std::string> Target(const std::string& sql, std::string* pairs = nullptr)
    {
        return Rows("system/" + std::string(kSystemPassword) + "@demo", sql, pairs);
    }
    // The sessions of the demo repository in dir (default: the test's).
    std::vector<std::string> Sessions(const std::string& dir = "")
    {
        return Rows("analyst/" + std::string(kAnalystPassword) + "@repo",
                    "SELECT ZE_NAME, ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 10 ORDER BY ZE_NAME", nullptr, dir);
    }
    // A statement on the demo repository, committed.
    void Repository(const std::string& sql)
    {
        setenv("CVN_SERVICES", (m_dir + "/services").c_str(), 1);
        ZEDB_Connection c;
        c.Open(nullptr, ZEST_String(("analyst/" + std::string(kAnalystPassword) + "@repo").c_str()));
        ReadWriteOn txn(c);
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }

    // The definition file of owner imported into a new database READBACK of
    // the session ROAD_1 and written again. Returns the tables and views
    // imported.
    long ReadBack(const std::string& owner, const std::string& file)
    {
        setenv("CVN_SERVICES", (m_dir + "/services").c_str(), 1);
        ZEST_String logon(("analyst/" + std::string(kAnalystPassword) + "@repo").c_str());
        ZEDB_ConnectionMgr::ConnectToRepository(logon);
        ZEOB_Base session;
        session.Type(10);
        session.Name(ZEST_String("ROAD_1"));
        session.Parent(0);
        EXPECT_EQ(session.SelectChildByNameType(0), 7083);
        ZEOB_Base database;
        database.Parent(session.Id());
        database.Type(100);
        database.Name(ZEST_String(("READBACK_" + owner).c_str()));
        database.Insert();
        ZELS_Lschema schema;
        schema.Name(ZEST_String(owner.c_str()));
        schema.Database(database.Id());
        schema.Flags(ZELS_K_KINDS);
        schema.Import(ZEST_String(file.c_str()));
        const std::string again = m_tmp + "/readback.sql";
        ZELS_Lschema written;
        written.Id(schema.Id());
        written.Export(ZEST_String(again.c_str()));
        // Written again it has the same statements, whole (STORAGE and
        // TABLESPACE clauses too), but for those of views left as comments.
        const auto statements = [](const std::string& text) {
            std::vector<std::string> all;
            std::string statement;
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                if (line.empty() || line.starts_with("--"))
                    continue;
                statement += line + "\n";
                if (line.ends_with(";")) {
                    all.push_back(statement);
                    statement.clear();
                }
            }
            return all;
        };
        EXPECT_EQ(statements(ReadTextFile(again)), statements(ReadTextFile(file))) << owner;
        // Its volume file gives the copy the collected cardinalities.
        ZEVL_Volume volumes;
        volumes.Database(database.Id());
        volumes.Name(ZEST_String(owner.c_str()));
        volumes.Import(ZEST_String((file.substr(0, file.size() - 4) + ".vol").c_str()));
        ZEVA_Int parent(static_cast<int32_t>(schema.Id())), count(0);
        ZEST_String cards, collected;
        {
            ZEDB_ReadOnlyRepositoryTxn txn;
            txn.Select(ZEST_String("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = :1"),
                       ZEDB_Values{&parent}, ZEDB_Values{&count});
            // Every table's and column's cardinality, rounded as the file
            // writes it, by name.
            const char* list =
                "SELECT GROUP_CONCAT(N, ' ') FROM (SELECT T.ZE_NAME || '.' || IFNULL(C.ZE_NAME, '') || '=' || "
                "ROUND(IFNULL(K.ZE_CARD, X.ZE_CARD)) AS N FROM ZE_OBJECT T JOIN ZE_TABLE X ON X.ZE_TABLE = T.ZE_ID "
                "LEFT JOIN ZE_OBJECT C ON C.ZE_PARENT = T.ZE_ID AND C.ZE_TYPE = 402 LEFT JOIN ZE_COLUMN K ON "
                "K.ZE_COLUMN = C.ZE_ID WHERE T.ZE_TYPE = 401 AND T.ZE_NUM_ATTR_01 = 1 AND T.ZE_PARENT = :1 ORDER BY "
                "N)";
            txn.Select(ZEST_String(list), ZEDB_Values{&parent}, ZEDB_Values{&cards});
            ZEST_String name(owner.c_str());
            ZEVA_Int origin(0);
            txn.Select(ZEST_String("SELECT S.ZE_ID FROM ZE_OBJECT S JOIN ZE_OBJECT D ON D.ZE_ID = S.ZE_PARENT "
                                   "JOIN ZE_OBJECT T ON T.ZE_ID = D.ZE_PARENT WHERE S.ZE_TYPE = 400 AND S.ZE_NAME "
                                   "= :1 AND D.ZE_NAME NOT LIKE 'READBACK%' AND T.ZE_NAME = 'ROAD_1'"),
                       ZEDB_Values{&name}, ZEDB_Values{&origin});
            txn.Select(ZEST_String(list), ZEDB_Values{&origin}, ZEDB_Values{&collected});
            txn.Commit();
        }
        EXPECT_FALSE(cards.IsEmpty()) << owner;
        EXPECT_EQ(cards.View(), collected.View()) << owner;
        ZEDB_ConnectionMgr::DisconnectRepository();
        return count.Int();
    }

    // Every entry of dir (names, subdirectories with a "/") and what the
    // regular files other than the databases hold (the engine keeps its
    // bookkeeping in those even when nothing is written).
    static std::map<std::string, std::string> Contents(const std::string& dir)
    {
        static const std::regex database(R"(.*\.db(-wal|-shm|-journal)?)");
        std::map<std::string, std::string> all;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (e.is_symlink())
                all[name] = "-> " + fs::read_symlink(e.path()).string();
            else if (e.is_directory())
                all[name + "/"] = "";
            else if (e.is_regular_file())
                all[name] = std::regex_match(name, database) ? "(database)" : ReadTextFile(e.path().string());
            else
                all[name] = "(special)";
        }
        return all;
    }

    ZeScratchDir m_scratch{"zetune_test_"};
    std::string m_tmp = m_scratch.Path();
    std::string m_dir;
    int m_runs = 0;
};

// A count with its noun as the summary words it: singular for 1.
std::string Counted(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The report as the golden file holds it: its dates masked, the local
// computer's name as <host>.
std::string Masked(const std::string& report)
{
    static const std::regex date(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)");
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    const std::string masked = std::regex_replace(report, date, "MM/DD/YYYY hh:mm:ss");
    return std::regex_replace(masked, std::regex("([\n ])" + std::string(host) + "(?=\n)"), "$1<host>");
}

TEST_F(ZetuneTest, FreshDirectoryIsBuiltCollectedReportedAndReused)
{
    // A directory whose name a shell would split or end.
    m_dir = m_tmp + "/demo's dir";
    const Result r = RunOn(m_dir);
    ASSERT_EQ(r.status, 0) << r.err;

    // Progress a person can follow (the standard error is no terminal
    // here): a line a step, never two lines of one step (the same first two
    // words, figures aside) one after the other, where each statement
    // imported, exported or reported was a line of its own.
    std::vector<std::string> steps;
    std::istringstream progress(r.err);
    for (std::string line; std::getline(progress, line);) {
        if (line.rfind("zetune: ", 0) != 0)
            continue;
        std::istringstream words(std::regex_replace(line.substr(8), std::regex("[0-9]"), ""));
        std::string first, second;
        words >> first >> second;
        steps.push_back(first + " " + second);
    }
    ASSERT_GT(steps.size(), 10u) << r.err;
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_NE(steps[i], steps[i - 1]) << r.err;

    // What the demo instance itself holds.
    const std::string database = Target("SELECT NAME, NAME FROM V$DATABASE").at(0);
    const std::vector<std::string> parameters =
        Target("SELECT NAME, VALUE FROM V$PARAMETER WHERE VALUE IS NOT NULL ORDER BY NAME");
    const std::size_t all = Target("SELECT NAME, NAME FROM V$PARAMETER").size();
    ASSERT_GT(parameters.size(), 10u);

    EXPECT_NE(r.out.find("Tuning session ROAD_1 (id "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" of database " + database + ", repository in " + m_dir + "\n"), std::string::npos) << r.out;
    for (const char* instance : {"direct", "linked"})
        EXPECT_NE(r.out.find("Instance " + std::string(instance) + ": " + std::to_string(all) +
                             " parameters, 1 statistics sample\n"),
                  std::string::npos)
            << r.out;

    // Every owner of the demo database but PUBLIC and the dictionary's own
    // (SYS, SYSTEM) is a schema of the session, with as many tables and
    // views, and indexes, as the dictionary lists.
    std::string kinds;
    Target("SELECT OWNER, OBJECT_TYPE FROM SYS.DBA_OBJECTS ORDER BY OWNER", &kinds);
    std::map<std::string, std::pair<long, long>> owners;
    std::istringstream listed(kinds);
    for (std::string line; std::getline(listed, line);) {
        const std::string owner = line.substr(0, line.find(" = "));
        const std::string type = line.substr(line.find(" = ") + 3);
        if (owner == "PUBLIC" || owner == "SYS" || owner == "SYSTEM")
            continue;
        owners[owner].first += type == "TABLE" || type == "VIEW" ? 1 : 0;
        owners[owner].second += type == "INDEX" ? 1 : 0;
    }
    ASSERT_GT(owners.size(), 2u);
    std::string names;
    for (const auto& owner : owners)
        names += (names.empty() ? "" : ", ") + owner.first;
    EXPECT_NE(r.out.find("\nSchemas collected: " + names + " (the dictionary's own owners, SYS, SYSTEM, are left out"),
              std::string::npos)
        << r.out;
    // The example analysis proposes two indexes of OE's from the
    // workload, counted apart.
    const auto summary = [&](long more_oe_indexes, long proposed) {
        std::string lines;
        for (const auto& [owner, count] : owners)
            lines += "Schema " + owner + ": " + Counted(count.first, "table or view", "tables and views") + ", " +
                Counted(count.second + (owner == "OE" ? more_oe_indexes : 0), "index", "indexes") + " collected, " +
                std::to_string(owner == "OE" ? proposed : 0) + " proposed by the analysis\n";
        return lines;
    };
    EXPECT_NE(r.out.find(summary(0, 2)), std::string::npos) << r.out;

    // The session data report names the database and shows every collected
    // parameter, the tablespaces and the users.
    const std::string report = ReadTextFile(m_dir + "/ROAD_1.lis");
    EXPECT_NE(r.out.find("Report: " + m_dir + "/ROAD_1.lis\n"), std::string::npos);
    EXPECT_NE(report.find(database), std::string::npos);
    for (const std::string& name : parameters)
        EXPECT_NE(report.find(name), std::string::npos) << name;
    ExpectHeadingsNumberedInTurn(report);
    // Line by line as it should be: the product and version in the headers
    // and on the title page, the collection dates of the summary, the
    // database's heading row, the instances' system, one form of dates.
    EXPECT_EQ(Masked(report), ReadTextFile(std::string(ZETUNE_TEST_DATA) + "/road_report.golden"));
    // The shipped workload, imported after the schema step and written as
    // the session's workload definition.
    const std::string workload =
        "Workload: 3 applications, 5 programs, 8 transactions, 30 requests (and 1 view request for the views "
        "they read)\n";
    EXPECT_NE(r.out.find(workload), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Requests dropped"), std::string::npos) << r.out;
    // Then the shared SQL area of the demo instance, read through the first
    // instance object that reaches it: the demo workload kept, the tool's
    // own statements skipped, the dictionary's own reads left out as such.
    // The linked instance object reaches the same instance: not read again.
    // The statements read add up: taken, skipped, left out by reason.
    std::smatch m;
    const std::regex line("\nShared SQL area of direct: (\\d+) statements read: (\\d+) taken, (\\d+) skipped \\(the "
                          "tool's own\\), (\\d+) left out \\(the dictionary's own statements\\)\n");
    ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
    std::smatch l;
    const std::regex left_out_line("\nShared SQL area of direct: (\\d+) more statements? left out: (\\d+) possibly "
                                   "cut \\(as long as V\\$SQLAREA shows a text\\), (\\d+) larger than the statement "
                                   "size limit, (\\d+) blank or holding a zero byte\n");
    const long left_out = std::regex_search(r.out, l, left_out_line) ? std::stol(l[1]) : 0;
    EXPECT_EQ(std::stol(m[1]), std::stol(m[2]) + std::stol(m[3]) + std::stol(m[4]) + left_out) << m[0];
    EXPECT_GT(std::stol(m[4]), 0) << m[0];
    // The statements taken made requests that add up too: what does not
    // fit the collected schemas (the sequence read from DUAL) is dropped.
    std::smatch d;
    const std::regex requests_line("\nShared SQL area of direct: (\\d+) requests? made of the statements taken \\(one "
                                   "per statement and parsing schema\\): (\\d+) kept, (\\d+) dropped \\(their "
                                   "statements do not fit the collected schemas\\), (\\d+) not stored \\(the insert "
                                   "failed\\)\n");
    long kept = std::stol(m[2]), dropped = 0;
    if (std::regex_search(r.out, d, requests_line)) {
        EXPECT_EQ(std::stol(d[1]), std::stol(d[2]) + std::stol(d[3]) + std::stol(d[4])) << d[0];
        kept = std::stol(d[2]);
        dropped = std::stol(d[3]);
    }
    EXPECT_GE(kept, 14) << r.out;
    EXPECT_LE(dropped, 1) << r.out;
    EXPECT_NE(r.out.find("\nShared SQL area of linked: not read again; linked reaches the same instance as direct, "
                         "through which the area was read\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Workload definition: " + m_dir + "/ROAD_1.kwf "), std::string::npos) << r.out;
    const std::string kwf = ReadTextFile(m_dir + "/ROAD_1.kwf");
    EXPECT_NE(kwf.find("WORKLOAD FOR TUNING_SESSION 'ROAD_1';"), std::string::npos) << kwf;
    EXPECT_NE(kwf.find("REQUEST 'ZE$VIEW_01_TOTAL_OF_ORDER'"), std::string::npos) << kwf;

    // The example analysis beside the program recommends a parameter value
    // once for the one running instance both instance objects reach (one
    // parameter file), a tablespace's storage, a user's default tablespace
    // and the indexes its workload misses; the implementation files say so, and the summary names
    // each with the command that applies it to the demo instance's file.
    const auto command = [&](const std::string& file) {
        const std::string from =
            file + " (" + (file.ends_with(".ora") ? "apply" : "run") + " it on the target database with: ";
        const std::size_t at = r.out.find(from);
        if (at == std::string::npos)
            return std::string();
        const std::size_t start = at + from.size();
        return r.out.substr(start, r.out.find(")\n", start) - start);
    };
    const std::string current = Target("SELECT VALUE, VALUE FROM V$PARAMETER WHERE NAME = 'open_cursors'").at(0);
    // The analysis report beside the session data report lists the
    // recommendations and says why, in the audit text of each finding.
    const std::string analysis = m_dir + "/ROAD_1_analysis.lis";
    EXPECT_NE(r.out.find("\nAnalysis report: " + analysis + " ("), std::string::npos) << r.out;
    const std::string why = std::regex_replace(ReadTextFile(analysis), std::regex("\n +"), " ");
    for (const std::string& text : std::vector<std::string>{
             "- Change open_cursors to 100 on the instance direct",
             "- Change the default storage of USERS to MINEXTENTS 2, PCTINCREASE 10",
             "- Change the default tablespace of HR to TOOLS",
             "- Create the index ORDERS_CUSTOMER_ID_IX on OE.ORDERS (CUSTOMER_ID, ORDER_DATE)",
             "- Create the index ORDER_ITEMS_PRODUCT_ID_IX on OE.ORDER_ITEMS (PRODUCT_ID)",
             "The instance direct allows " + current + " open cursors per session (open_cursors as collected);",
             "The instance linked reaches the same running instance as direct",
             "USERS now gives new segments MINEXTENTS 1 and PCTINCREASE 50:",
             "no index of OE.ORDERS starts with CUSTOMER_ID"})
        EXPECT_NE(why.find(text), std::string::npos) << text << "\n" << why;
    std::vector<std::string> applications;  // the parameter files' commands
    EXPECT_EQ(why.find("- Change open_cursors to 100 on the instance linked"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(m_dir + "/ROAD_1_init_DEMO_linked.ora"));
    for (const char* name : {"init_DEMO.ora"}) {
        const std::string file = m_dir + "/ROAD_1_" + name;
        EXPECT_NE(r.out.find("Parameter file: " + file + " ("), std::string::npos) << r.out;
        applications.push_back(command(file));
        EXPECT_NE(applications.back().find(" params "), std::string::npos) << r.out;
        EXPECT_NE(
            ReadTextFile(file).find("\nopen_cursors = 100                      #current value: " + current + "\n"),
            std::string::npos)
            << name;
    }
    const struct {
        const char* name;
        const char* statement;
    } scripts[] = {
        {"DEMO_ts.sql",
         "\nALTER TABLESPACE USERS\n    DEFAULT STORAGE (\n        MINEXTENTS 2\n        PCTINCREASE 10);\n"},
        {"DEMO_usr.sql", "\nALTER USER HR\n    DEFAULT TABLESPACE TOOLS\n    QUOTA 10240K ON TOOLS;\n"},
        {"DEMO_idx.sql",
         "\nCREATE INDEX OE.ORDERS_CUSTOMER_ID_IX\n     ON OE.ORDERS\n        (CUSTOMER_ID,\n         ORDER_DATE)\n"
         "    TABLESPACE OE_INDEX\n"},
    };
    // The scripts in the order the summary prints them, each meeting what
    // the one before changed: the tablespace, the users, the indexes.
    std::vector<std::string> commands;  // the scripts', then the parameter files'
    std::size_t printed = 0;
    for (const auto& script : scripts) {
        const std::string file = m_dir + "/ROAD_1_" + script.name;
        EXPECT_NE(r.out.find("Script: " + file + " ("), std::string::npos) << r.out;
        EXPECT_GT(r.out.find("Script: " + file + " ("), printed) << r.out;
        printed = r.out.find("Script: " + file + " (");
        commands.push_back(command(file));
        EXPECT_NE(commands.back().find(" run "), std::string::npos) << r.out;
        EXPECT_NE(ReadTextFile(file).find(script.statement), std::string::npos) << ReadTextFile(file);
    }
    // The index script's header names the schema of the index it holds.
    EXPECT_NE(ReadTextFile(m_dir + "/ROAD_1_DEMO_idx.sql").find("\n-- Schema:         OE\n"), std::string::npos)
        << ReadTextFile(m_dir + "/ROAD_1_DEMO_idx.sql");

    // Every schema's definition file is named in the summary and reads
    // back: imported into a database of its own, it holds the owner's
    // tables and views and, written again, is the same file.
    // The database step collected the segments: the files carry their
    // STORAGE clauses, and read back they keep them.
    bool storage = false;
    for (const auto& [owner, count] : owners) {
        const std::string file = m_dir + "/ROAD_1_" + owner + ".sql";
        EXPECT_NE(r.out.find("Definitions of schema " + owner + ": " + file + " (read back"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("Volumes of schema " + owner + ": " + m_dir + "/ROAD_1_" + owner + ".vol (the table"),
                  std::string::npos)
            << r.out;
        // A view whose query the statement grammar cannot read is a comment.
        const std::string written = ReadTextFile(file);
        long commented = 0;
        for (std::size_t at = written.find("\n-- CREATE VIEW "); at != std::string::npos;
             at = written.find("\n-- CREATE VIEW ", at + 1))
            ++commented;
        storage = storage || written.find("\n    STORAGE (") != std::string::npos;
        EXPECT_EQ(ReadBack(owner, file), count.first - commented) << owner;
    }
    EXPECT_TRUE(storage);

    // The directory and what zetune wrote are its owner's alone.
    for (const std::string& name : {std::string(), std::string("/ROAD_1.lis"), std::string("/ROAD_1_init_DEMO.ora"),
                                    std::string("/ROAD_1_DEMO_usr.sql"), std::string("/ROAD_1_OE.sql"),
                                    std::string("/repo.db"), std::string("/services")}) {
        struct stat st;
        ASSERT_EQ(stat((m_dir + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 077, 0u) << name;
    }

    // The administrator pastes each printed command into a shell: the
    // scripts, then the parameter files, change the demo instance. A second
    // run reuses the directory: a new session beside the first, whose files
    // stay; it collects what the files changed and its analysis finds
    // nothing left to recommend, so it writes no implementation file.
    commands.insert(commands.end(), applications.begin(), applications.end());
    for (const std::string& line : commands) {
        ASSERT_FALSE(line.empty()) << r.out;
        EXPECT_EQ(std::system(("cd / && " + line + " >/dev/null").c_str()), 0) << line;
    }
    const Result again = RunOn(m_dir);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("Tuning session ROAD_2 "), std::string::npos) << again.out;
    EXPECT_NE(again.out.find(workload), std::string::npos) << again.out;
    // The same workload; the shared SQL area's requests are numbered in the
    // order the area lists them, which now holds the first run's reads too.
    const auto numbered = [](const std::string& text) {
        return std::regex_replace(text.substr(text.find("APPLICATION")), std::regex("REQUEST 'REQ_[0-9]+'"),
                                  "REQUEST 'REQ_n'");
    };
    EXPECT_EQ(numbered(ReadTextFile(m_dir + "/ROAD_2.kwf")), numbered(kwf));
    EXPECT_NE(again.out.find(summary(2, 0)), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("Script: "), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("Parameter file: "), std::string::npos) << again.out;
    EXPECT_EQ(ReadTextFile(m_dir + "/ROAD_2_analysis.lis").find("- Change"), std::string::npos);
    EXPECT_EQ(ReadTextFile(m_dir + "/ROAD_1.lis"), report);
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1", "ROAD_2"}));

    // A copy of the directory is a demo setting of its own: its session goes
    // into the copy's repository, the original keeps what it had. Copied so
    // that others can read its databases (which hold password hashes), it is
    // made its owner's alone, saying so.
    const std::string copy = m_tmp + "/copy";
    fs::copy(m_dir, copy, fs::copy_options::recursive);
    for (const char* db : {"/repo.db", "/demo.db"})
        fs::permissions(copy + db, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    const Result copied = RunOn(copy);
    ASSERT_EQ(copied.status, 0) << copied.err;
    for (const char* db : {"/repo.db", "/demo.db"}) {
        EXPECT_NE(copied.err.find(copy + db +
                                  " could be read by other users, and a database of the demo setting "
                                  "holds password hashes: zetune made it its owner's alone"),
                  std::string::npos)
            << copied.err;
        struct stat st;
        ASSERT_EQ(stat((copy + db).c_str(), &st), 0) << db;
        EXPECT_EQ(st.st_mode & 077, 0u) << db;
    }
    EXPECT_NE(copied.out.find("Tuning session ROAD_3 "), std::string::npos) << copied.out;
    EXPECT_NE(copied.out.find("repository in " + copy + "\n"), std::string::npos) << copied.out;
    EXPECT_TRUE(fs::exists(copy + "/ROAD_3.lis"));
    EXPECT_EQ(Sessions(copy), (std::vector<std::string>{"ROAD_1", "ROAD_2", "ROAD_3"}));
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1", "ROAD_2"}));
    EXPECT_FALSE(fs::exists(m_dir + "/ROAD_3.lis"));
}

// A first build that is killed leaves no directory behind, so the next run
// builds it afresh; a directory that an interrupted build of an older
// version left half built is named as such and left as it is.
TEST_F(ZetuneTest, KilledFirstBuildLeavesNothingAndAHalfBuiltDirectoryIsNamed)
{
    // cvnadm that kills zetune and the build script when the build comes to
    // its last step, the database link.
    const std::string cvnadm = m_tmp + "/cvnadm";
    std::ofstream(cvnadm) << "#!/bin/sh\n"
                             "if [ \"$1\" = link ]; then\n"
                             "  kill -KILL \"$(cut -d' ' -f4 /proc/$PPID/stat)\" \"$PPID\"\n"
                             "  exit 1\n"
                             "fi\n"
                             "exec '"
                          << ZETUNE_CVNADM << "' \"$@\"\n";
    fs::permissions(cvnadm, fs::perms::owner_all);
    const Result killed = RunOn(m_dir, "CVNADM='" + cvnadm + "'");
    EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.err;
    EXPECT_FALSE(fs::exists(m_dir));
    // The killed build's private directory beside it goes with the next run,
    // which says so.
    const std::vector<std::string> building = Entries(m_tmp, ".demo.building-");
    ASSERT_EQ(building.size(), 1u);
    // So does a killed build's of another name (its lock is free); a name
    // build-demo does not make stays.
    const std::string stale = m_tmp + "/.other.building-Ab12Cd", kept = m_tmp + "/.other.building-kept";
    fs::create_directories(stale + "/demo");
    fs::create_directory(kept);
    const Result built = RunOn(m_dir);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"}));
    for (const std::string& removed : {building.front(), stale})
        EXPECT_NE(built.err.find("Removed " + removed + ", left by a run that did not end."), std::string::npos)
            << built.err;
    EXPECT_EQ(Entries(m_tmp, ".demo.building-"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(kept));

    // A setting of build-demo's whose build did not complete: its marker,
    // the instance, the services and the repository, no end mark. Removal
    // is advised for it; another tool's directory holding files of the
    // same names (no marker) is only left as it is.
    const std::string half = m_tmp + "/half", other = m_tmp + "/other2";
    for (const std::string& dir : {half, other}) {
        fs::create_directory(dir);
        for (const char* file : {"services", "repo.db", "demo.db"})
            fs::copy_file(m_dir + "/" + file, dir + "/" + file);
    }
    fs::copy_file(m_dir + "/build-demo.building", half + "/build-demo.building");
    for (const auto& [dir, message] : {std::pair{half,
                                                 "ZE-12198: " + half +
                                                     " holds a demo setting whose build did "
                                                     "not complete; remove it (rm -r "},
                                       std::pair{other,
                                                 "ZE-12192: " + other +
                                                     " exists but holds no demo setting of zetune's; it is left as "
                                                     "it is."}}) {
        const auto before = Contents(dir);
        const Result refused = RunOn(dir);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find("rm -r " + other), std::string::npos) << refused.err;
        EXPECT_EQ(Contents(dir), before);
    }
}

// A directory another user can write, a demo file another user can write, a
// read-only directory, a services file that leads outside the directory and
// anything at the name of a report (a link to a private file outside, a
// FIFO, a file) are each refused with a numbered message naming the path;
// nothing is written anywhere and no session is kept.
TEST_F(ZetuneTest, UnsafeDirectoriesAndAnythingInTheWayAreRefused)
{
    ASSERT_EQ(RunOn(m_dir).status, 0);
    const std::string secret = m_tmp + "/secret";
    std::ofstream(secret) << "private\n";
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    const std::string services = ReadTextFile(m_dir + "/services");
    const struct {
        const char* what;
        std::function<void()> plant;
        std::function<void()> remove;
        const char* message;
        std::string path;
    } cases[] = {
        {"a directory others can write",
         [&] { fs::permissions(m_dir, fs::perms::others_write, fs::perm_options::add); },
         [&] { fs::permissions(m_dir, fs::perms::others_write, fs::perm_options::remove); }, "ZE-12199", m_dir},
        {"a repository the group can write",
         [&] { fs::permissions(m_dir + "/repo.db", fs::perms::group_write, fs::perm_options::add); },
         [&] { fs::permissions(m_dir + "/repo.db", fs::perms::group_write, fs::perm_options::remove); }, "ZE-12199",
         m_dir + "/repo.db"},
        {"a read-only directory", [&] { fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::remove); },
         [&] { fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::add); }, "ZE-12200", m_dir},
        {"a service outside the directory",
         [&] { std::ofstream(m_dir + "/services") << "demo = demo.db\nrepo = " << m_tmp << "/other/repo.db\n"; },
         [&] { std::ofstream(m_dir + "/services") << services; }, "ZE-12201", m_tmp + "/other/repo.db"},
        {"a link to a private file", [&] { fs::create_symlink(secret, m_dir + "/ROAD_2.lis"); },
         [&] { fs::remove(m_dir + "/ROAD_2.lis"); }, "ZE-12202", m_dir + "/ROAD_2.lis"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo((m_dir + "/ROAD_2_init_DEMO.ora").c_str(), 0600), 0); },
         [&] { fs::remove(m_dir + "/ROAD_2_init_DEMO.ora"); }, "ZE-12202", m_dir + "/ROAD_2_init_DEMO.ora"},
        {"a file", [&] { std::ofstream(m_dir + "/ROAD_2_DEMO_usr.sql") << "mine\n"; },
         [&] { fs::remove(m_dir + "/ROAD_2_DEMO_usr.sql"); }, "ZE-12202", m_dir + "/ROAD_2_DEMO_usr.sql"},
    };
    fs::create_directory(m_tmp + "/other");
    fs::copy_file(m_dir + "/repo.db", m_tmp + "/other/repo.db");
    const std::string other = ReadTextFile(m_tmp + "/other/repo.db");
    for (const auto& c : cases) {
        c.plant();
        const auto before = Contents(m_dir);
        const Result r = RunOn(m_dir);
        const auto after = Contents(m_dir);
        c.remove();
        EXPECT_EQ(after, before) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(std::string(c.message) + ": "), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.path), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("ZE-12197"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"})) << c.what;
    }
    EXPECT_EQ(ReadTextFile(secret), "private\n");
    EXPECT_EQ(ReadTextFile(m_tmp + "/other/repo.db"), other);
}

// A run killed while it publishes (after the commit) keeps its session with
// part of its files and the rest in its owner-only staging directory, which
// names the session: the next run publishes those, says so and goes on
// (killed after the first and after the eighth file). Something in the way
// of one of them keeps the rest waiting, and the run names the session,
// what is in the way and where they wait; once it is moved away, the next
// run publishes them. A staging directory whose session the repository
// does not hold (a run killed before its commit) is removed, as is one
// that names none; the private directory of a killed run's temporary
// files in the work directory goes with the next run too.
TEST_F(ZetuneTest, ARunKilledWhilePublishingHasItsFilesPublishedByTheNext)
{
    ASSERT_EQ(RunOn(m_dir).status, 0);
    // The session's files in the demo directory, by what follows its name.
    const auto files = [&](const std::string& session) {
        std::vector<std::string> names;
        for (const std::string& prefix : {session + ".", session + "_"})
            for (const std::string& path : Entries(m_dir, prefix)) {
                struct stat st;
                EXPECT_EQ(lstat(path.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
                names.push_back(path.substr(m_dir.size() + 1 + session.size()));
            }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> whole = files("ROAD_1");
    ASSERT_GT(whole.size(), 8u);
    const std::string preload = "LD_PRELOAD='" + std::string(ZETUNE_KILL_ON_PUBLISH) +
        "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ZETUNE_TEST_KILL_AT_RENAME=";
    // Kills the next run after its n-th file; returns the staging directory
    // it left.
    const auto killed_at = [&](int n, const std::string& session) {
        const Result killed = RunOn(m_dir, preload + std::to_string(n));
        EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.err;
        EXPECT_EQ(Sessions().back(), session);
        EXPECT_EQ(files(session).size(), static_cast<std::size_t>(n)) << session;
        const std::vector<std::string> scratch = Entries(m_dir, ".zetune-");
        EXPECT_EQ(scratch.size(), 1u);
        for (const auto& e : fs::recursive_directory_iterator(scratch.at(0))) {
            struct stat st;
            EXPECT_EQ(lstat(e.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 077, 0u) << e.path();
        }
        return scratch.at(0);
    };
    const auto published = [&](const std::string& session, std::size_t n) {
        return "Session " + session + " was committed by a run that ended before it had published all its files; " +
            std::to_string(n) + (n == 1 ? " file was" : " files were") + " still to be published and " +
            (n == 1 ? "is" : "are") + " published now: " + m_dir + "/" + session;
    };
    int n_session = 1;
    for (const int at : {1, 8}) {
        const std::string session = "ROAD_" + std::to_string(++n_session);
        const std::string staging = killed_at(at, session);
        ASSERT_EQ(Entries(m_tmp, "zetmp-").size(), 1u);
        // Left by runs killed before their commits: one that names a
        // session the repository does not hold, one that names none.
        const std::string stale = m_dir + "/.zetune-stale" + std::to_string(at);
        const std::string unnamed = m_dir + "/.zetune-unnamed" + std::to_string(at);
        for (const std::string& dir : {stale, unnamed}) {
            ASSERT_TRUE(fs::create_directory(dir));
            std::ofstream(dir + "/ROAD_99.lis") << "stale\n";
        }
        std::ofstream(stale + "/.session") << "999999 ROAD_99\n";
        const Result next = RunOn(m_dir);
        ASSERT_EQ(next.status, 0) << next.err;
        EXPECT_NE(next.err.find(published(session, whole.size() - at)), std::string::npos) << next.err;
        EXPECT_EQ(files(session), whole) << session;
        for (const std::string& dir : {stale, unnamed})
            EXPECT_NE(next.err.find("Removed " + dir + ", left by a run that did not end."), std::string::npos)
                << next.err;
        EXPECT_EQ(next.err.find(staging + ", left"), std::string::npos) << next.err;
        EXPECT_EQ(files("ROAD_99"), std::vector<std::string>{});
        EXPECT_EQ(files("ROAD_" + std::to_string(++n_session)), whole);
        EXPECT_EQ(Entries(m_dir, ".zetune-"), std::vector<std::string>{});
        EXPECT_EQ(Entries(m_tmp, "zetmp-"), std::vector<std::string>{});
    }
    // A file put in the way of one still to be published: the run names
    // the session and what is in the way, and the files wait for the next.
    const std::string session = "ROAD_" + std::to_string(++n_session);
    const std::string staging = killed_at(2, session);
    const std::string blocked = m_dir + "/" + session + ".kwf";
    ASSERT_FALSE(fs::exists(blocked));
    std::ofstream(blocked) << "mine\n";
    const Result refused = RunOn(m_dir);
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_NE(refused.err.find("The files of session " + session + " are incomplete: " + blocked +
                               " is in the way, so " + std::to_string(whole.size() - 2) + " of its files wait in " +
                               staging + ". Move " + blocked + " away and run zetune again"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadTextFile(blocked), "mine\n");
    EXPECT_EQ(Entries(m_dir, ".zetune-"), std::vector<std::string>{staging});
    fs::remove(blocked);
    const Result next = RunOn(m_dir);
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find(published(session, whole.size() - 2)), std::string::npos) << next.err;
    EXPECT_EQ(files(session), whole);
    EXPECT_EQ(Entries(m_dir, ".zetune-"), std::vector<std::string>{});
}

// SIGINT and SIGTERM in the middle of the collection, or in the middle of
// an analysis rule's loop that calls nothing, end the run with a numbered
// message naming the signal: nothing new in the repository or the
// directory, its scratch removed.
TEST_F(ZetuneTest, AnInterruptedRunSaysSoAndRemovesItsScratch)
{
    ASSERT_EQ(RunOn(m_dir).status, 0);
    const std::string spin = m_tmp + "/spin.krl";
    // The progress line of the rules' loading is written once the next
    // one, the rule's own, begins: then the loop runs.
    std::ofstream(spin) << "RULE spin ()\n{\n  ze_int_t i = 0;\n  MESSAGE ('spinning');\n  WHILE (1) { i++; }\n}\n";
    const std::string spinning =
        "kb_rule_bootstrap_file=" + Quoted(spin) + " kb_rule_bootstrap_command='spin ();' kb_activate_style=source";
    const struct {
        int signal;
        const char* name;
        std::string env;
        const char* begun;  // in the standard error stream once the signal may come
    } cases[] = {
        {SIGINT, "SIGINT", "", "Collecting"},
        {SIGTERM, "SIGTERM", "", "Collecting"},
        {SIGINT, "SIGINT", spinning, "Loading rules"},
        {SIGTERM, "SIGTERM", spinning, "Loading rules"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.begun);
        const auto before = Contents(m_dir);
        const std::string pid_file = m_tmp + "/pid";
        fs::remove(pid_file);
        const Started started = Start(Quoted(m_dir), c.env, pid_file);
        for (int i = 0; i < 3000 && ReadTextFile(started.err).find(c.begun) == std::string::npos; ++i)
            usleep(10000);
        const pid_t pid = std::stoi(ReadTextFile(pid_file));
        ASSERT_EQ(kill(pid, c.signal), 0);
        // A run that does not end on the signal is killed, and fails here.
        bool ended = false;
        for (int i = 0; i < 3000 && !(ended = ReadTextFile(started.err).find("ZE-12197") != std::string::npos); ++i)
            usleep(10000);
        if (!ended)
            kill(pid, SIGKILL);
        const Result r = Finish(started);
        EXPECT_TRUE(ended) << r.err;
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("ZE-12211: zetune was interrupted by " + std::string(c.name)), std::string::npos) << r.err;
        EXPECT_EQ(Contents(m_dir), before);
        EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"}));
    }
}

// Objects with a size the repository cannot hold (2 GB or more for an
// extent, 4 TB for a file) are left out by name: the database-wide group
// ends with 7043, a schema with 7042, and the run goes on with the schemas
// after them. The session is kept with every file; the warnings follow the
// summary and the status is 0.
TEST_F(ZetuneTest, ObjectsTooBigForTheRepositoryAreLeftOutAndTheSessionIsKept)
{
    const Result first = RunOn(m_dir);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto schema_line = [](const std::string& out, const std::string& owner) {
        const std::size_t at = out.find("\nSchema " + owner + ": ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at + 1) - at);
    };
    const struct {
        const char* name;
        std::vector<std::string> statements;
        std::vector<std::string> warnings;  // lines of the run's end
        bool schema_warning;  // 7042 of OE
    } cases[] = {
        {"tablespaces",
         {"ALTER TABLESPACE TOOLS DEFAULT STORAGE (INITIAL 3000M)",
          "ALTER TABLESPACE HISTORY ADD DATAFILE '/u06/huge.dbf' SIZE 4194304M"},
         {"ZE-07841: The INITIAL extent of TOOLS, 3145728000 bytes, does not fit the repository",
          "ZE-07088: The size of /u06/huge.dbf, 4398046511104 bytes, does not fit the repository",
          "ZE-07043: The database-wide objects are not valid."},
         false},
        {"a table",
         {"ALTER TABLESPACE TOOLS DEFAULT STORAGE (INITIAL 3000M)",
          "CREATE TABLE OE.BIG_TABLE (A NUMBER) STORAGE (INITIAL 2048M)"},
         {"ZE-07841: The INITIAL extent of TOOLS, 3145728000 bytes, does not fit the repository",
          "ZE-07841: The INITIAL extent of OE.BIG_TABLE, 2147483648 bytes, does not fit the repository",
          "ZE-07043: The database-wide objects are not valid.", "ZE-07042: The logical schema 'OE' is not valid."},
         true},
        {"names longer than the repository keeps",
         {"CREATE TABLE SALES." + std::string(31, 'S') + " (A NUMBER)",
          "CREATE TABLE SALES." + std::string(128, 'L') + " (A NUMBER)"},
         {"ZE-10271: The table SALES." + std::string(31, 'S') +
              " on the target has a name of 31 characters, more than the repository keeps (30): it is left out of "
              "the collection.",
          "ZE-10271: The table SALES." + std::string(128, 'L') +
              " on the target has a name of 128 characters, more than the repository keeps (30): it is left out of "
              "the collection.",
          "ZE-07042: The logical schema 'SALES' is not valid."},
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dir = m_tmp + "/big" + std::to_string(++n);
        fs::copy(m_dir, dir, fs::copy_options::recursive);
        {
            setenv("CVN_SERVICES", (dir + "/services").c_str(), 1);
            ZEDB_Connection target;
            target.Open(nullptr, ZEST_String(("system/" + std::string(kSystemPassword) + "@demo").c_str()));
            ReadWriteOn txn(target);
            for (const std::string& sql : c.statements)
                txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
            txn.Commit();
        }
        const Result r = RunOn(dir);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find("ZE-12197"), std::string::npos) << r.err;
        // Each once, though the tablespaces' segments and the schema both
        // leave the big table out.
        for (const std::string& line : c.warnings) {
            const std::size_t at = r.err.find("\n" + line);
            EXPECT_NE(at, std::string::npos) << c.name << ": " << line << "\n" << r.err;
            EXPECT_EQ(r.err.find("\n" + line, at + 1), std::string::npos) << c.name << ": " << line << "\n" << r.err;
        }
        EXPECT_EQ(r.err.find("ZE-07042") != std::string::npos, c.schema_warning) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find("ZE-07087"), std::string::npos) << c.name << ": " << r.err;
        // The session and its files are kept; every schema was collected,
        // SALES after OE too, OE as before but for what was left out.
        EXPECT_EQ(Sessions(dir), (std::vector<std::string>{"ROAD_1", "ROAD_2"})) << c.name;
        for (const char* file :
             {"ROAD_2.lis", "ROAD_2_analysis.lis", "ROAD_2_HR.sql", "ROAD_2_OE.sql", "ROAD_2_SALES.sql"})
            EXPECT_NE(r.out.find(dir + "/" + file), std::string::npos) << c.name << ": " << file << "\n" << r.out;
        for (const char* owner : {"HR", "OE", "SALES"}) {
            EXPECT_FALSE(schema_line(r.out, owner).empty()) << owner << "\n" << r.out;
            EXPECT_EQ(schema_line(r.out, owner), schema_line(first.out, owner)) << c.name;
        }
        EXPECT_EQ(ReadTextFile(dir + "/ROAD_2_OE.sql").find("BIG_TABLE"), std::string::npos) << c.name;
        // Both steps ended: their collection dates are recorded.
        std::string dates;
        Rows("analyst/" + std::string(kAnalystPassword) + "@repo",
             "SELECT ZE_DATABASE_COLLDATE, ZE_SCHEMA_COLLDATE FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = "
             "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = 'ROAD_2')",
             &dates, dir);
        EXPECT_TRUE(std::regex_match(dates, std::regex(R"(\S+ \S+ = \S+ \S+\n)"))) << c.name << ": " << dates;
        EXPECT_EQ(dates.find("-999"), std::string::npos) << c.name << ": " << dates;
    }
}

// A busy production target: two statements of the shared SQL area that ran
// 2,000,000,000 and 200,000,000 times, both comparing OE.ORDERS.CUSTOMER_ID,
// and an index of 3,000,000,000 distinct keys. The road ends 0 (it ended
// with 7034 and 12197, keeping nothing), the reason of the proposed index
// counts both statements' runs (over the days since the instance started,
// which the area's program keeps in seconds), and the index keeps its
// distinct keys.
TEST_F(ZetuneTest, ABusyTargetsFiguresPast2To31AreKeptAndShown)
{
    const Result first = RunOn(m_dir);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto runs_a_day = [](const std::string& analysis) {
        const std::string text = std::regex_replace(ReadTextFile(analysis), std::regex("\\s+"), " ");
        std::smatch m;
        if (!std::regex_search(text, m,
                               std::regex("compares CUSTOMER_ID of OE.ORDERS with \"=\" in statements that run "
                                          "([0-9]+) times a day")))
            return -1.0;
        return std::stod(m[1]);
    };
    const double before = runs_a_day(m_dir + "/ROAD_1_analysis.lis");
    ASSERT_GT(before, 0.0);
    const std::string dir = m_tmp + "/busy";
    fs::copy(m_dir, dir, fs::copy_options::recursive);
    {
        // The area and the index statistics are the server's own: the
        // administrator's tool plants them.
        const struct {
            const char* text;
            const char* executions;
        } planted[] = {{"SELECT ORDER_ID FROM OE.ORDERS WHERE CUSTOMER_ID = :1", "2000000000"},
                       {"SELECT ORDER_TOTAL FROM OE.ORDERS WHERE CUSTOMER_ID = :1", "200000000"}};
        std::string script;
        long hash = 777001;
        for (const auto& p : planted) {
            const std::string key = std::to_string(hash) + ", 'BEEF" + std::to_string(hash) + "'";
            ++hash;
            script += "INSERT INTO SYS.CVN_SQLAREA VALUES (" + key + ", 3, '" + p.text +
                "', '2026-01-01 00:00:00');\nINSERT INTO SYS.CVN_SQL_CHILD VALUES (" + key +
                ", 0, 'OE', 'CHOOSE', 1, 1, " + p.executions + ", 0, 0, 0, 0, 0);\n";
        }
        script += "UPDATE CVN_IND_STATS SET DISTINCT_KEYS = 3000000000 WHERE INDEX_NAME = (SELECT ENGINE_NAME FROM "
                  "SYS.CVN_LIVE_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME = 'ORDERS_DATE_IX');\n";
        // Figures the repository keeps at their bounds, with a warning each.
        script += "UPDATE CVN_IND_STATS SET DISTINCT_KEYS = 1e300 WHERE INDEX_NAME = (SELECT ENGINE_NAME FROM "
                  "SYS.CVN_LIVE_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME = 'CUSTOMERS_NAME_IX');\n"
                  "UPDATE V$DATABASE SET NAME = 'DEMOGRAPHY';\n";
        std::ofstream(m_tmp + "/busy.sql") << script;
        ASSERT_EQ(std::system(("'" + std::string(ZETUNE_CVNADM) + "' run " + Quoted(dir + "/demo.db") + " " +
                               Quoted(m_tmp + "/busy.sql") + " >" + Quoted(m_tmp + "/busy.log") + " 2>&1")
                                  .c_str()),
                  0)
            << ReadTextFile(m_tmp + "/busy.log");
    }
    const Result r = RunOn(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ZE-07034"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ZE-12197"), std::string::npos) << r.err;
    // Figures kept at their bounds are warnings about objects collected
    // whole: neither the schema nor the database-wide objects are marked not
    // valid for them.
    EXPECT_NE(r.err.find("ZE-07851: The index OE.CUSTOMERS_NAME_IX has "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ZE-11031: The target's database name DEMOGRAPHY has 10 characters"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("ZE-07042"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ZE-07043"), std::string::npos) << r.err;
    EXPECT_EQ(Sessions(dir), (std::vector<std::string>{"ROAD_1", "ROAD_2"}));
    const std::vector<std::string> seconds =
        Rows("analyst/" + std::string(kAnalystPassword) + "@repo",
             "SELECT P.ZE_NUM_ATTR_04, 0 FROM ZE_OBJECT P, ZE_OBJECT A WHERE P.ZE_TYPE = 702 AND P.ZE_PARENT = A.ZE_ID "
             "AND A.ZE_NAME = 'direct' AND A.ZE_PARENT = (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = "
             "'ROAD_2')",
             nullptr, dir);
    ASSERT_EQ(seconds.size(), 1u);
    const double days = std::max(1.0, std::stod(seconds.front()) / 86400.0);
    EXPECT_NEAR(runs_a_day(dir + "/ROAD_2_analysis.lis"), before + 2200000000.0 / days, 1.5) << days;
    // The index's cardinality attribute keeps the unsigned count's 32 bits.
    EXPECT_EQ(Rows("analyst/" + std::string(kAnalystPassword) + "@repo",
                   "SELECT X.ZE_NUM_ATTR_13 & 4294967295, 0 FROM ZE_OBJECT X, ZE_OBJECT S WHERE X.ZE_TYPE = 408 AND "
                   "X.ZE_NAME = "
                   "'ORDERS_DATE_IX' AND S.ZE_ID = X.ZE_PARENT AND S.ZE_NAME = 'OE' AND X.ZE_ID > (SELECT ZE_ID FROM "
                   "ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = 'ROAD_2')",
                   nullptr, dir),
              std::vector<std::string>{"3000000000"});
}

// Two runs at once each get a session of their own, or the one that cannot
// wait says that the repository is busy (both build the demo setting, and
// both use the build that ended first); a run that meets a writer holding
// the repository longer than the busy timeout says so and keeps nothing.
TEST_F(ZetuneTest, RunsAtOnceKeepEverythingOrSayTheRepositoryIsBusy)
{
    // Both start on a directory that does not exist yet: both build it, the
    // build that ends first gives the directory, and the other run uses it,
    // says so, and shows no refusal of build-demo's.
    const Started first = Start("'" + m_dir + "'");
    const Started second = Start("'" + m_dir + "'");
    long done = 0;
    long building = 0;
    long using_another = 0;
    for (const Result& r : {Finish(first), Finish(second)}) {
        building += r.err.find("zetune: Building the demo setting in ") != std::string::npos ? 1 : 0;
        using_another += r.err.find(" first; this run uses that one.") != std::string::npos ? 1 : 0;
        if (r.status == 0) {
            EXPECT_EQ(r.err.find("BUILD-DEMO-"), std::string::npos) << r.err;
            ++done;
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("ZE-12203: The repository " + m_dir + "/repo.db is busy"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("ZE-07016"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(using_another, building - 1);
    const std::vector<std::string> sessions = Sessions();
    ASSERT_EQ(static_cast<long>(sessions.size()), done);
    for (const std::string& session : sessions)
        EXPECT_TRUE(fs::exists(m_dir + "/" + session + ".lis")) << session;

    setenv("CVN_SERVICES", (m_dir + "/services").c_str(), 1);
    ZEDB_Connection writer;
    writer.Open(nullptr, ZEST_String(("analyst/" + std::string(kAnalystPassword) + "@repo").c_str()));
    ReadWriteOn holding(writer);
    holding.ExecuteSql(ZEST_String("UPDATE ZE_REP_CONTROL SET ZE_REPOS_VERSION = ZE_REPOS_VERSION"), nullptr);
    const auto before = Contents(m_dir);
    const Result busy = RunOn(m_dir, "CVN_BUSY_TIMEOUT=50");
    EXPECT_EQ(busy.status, 1);
    EXPECT_NE(busy.err.find("ZE-12203: The repository " + m_dir + "/repo.db is busy"), std::string::npos) << busy.err;
    EXPECT_NE(busy.err.find("ZE-12197"), std::string::npos) << busy.err;
    EXPECT_EQ(busy.err.find("ZE-07016"), std::string::npos) << busy.err;
    EXPECT_EQ(Contents(m_dir), before);
}

// A demo directory that an older build made and used (its repository from
// that build's schema script, with its control row and a session; the
// default rules are left to this build's log-on, which loads them) keeps
// working: the next run completes the repository at its log-on and adds
// its session beside the old one.
TEST_F(ZetuneTest, DemoDirectoryOfAnOlderBuildIsCompletedAndReused)
{
    const std::string build = "CVNADM='" + std::string(ZETUNE_CVNADM) + "' ZEOBJ_SCHEMA='" + ZETUNE_OLDER_SCHEMA +
        "' '" + ZETUNE_BUILD_DEMO + "' '" + m_dir + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0);
    const std::string analyst = "analyst/" + std::string(kAnalystPassword) + "@repo";
    {
        setenv("CVN_SERVICES", (m_dir + "/services").c_str(), 1);
        ZEDB_Connection repo;
        repo.Open(nullptr, ZEST_String(analyst.c_str()));
        ReadWriteOn txn(repo);
        txn.ExecuteSql(ZEST_String("INSERT INTO ZE_REP_CONTROL VALUES ('1.2.0', 409, 0, '-999', -999)"), nullptr);
        txn.ExecuteSql(ZEST_String("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) "
                                   "SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL, 0, 10, 'OLDER_1' FROM ZE_REP_CONTROL"),
                       nullptr);
        txn.Commit();
    }
    EXPECT_TRUE(Rows(analyst, "SELECT TABLE_NAME, TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'ZE_SQL'").empty());

    const Result r = Run("'" + m_dir + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Tuning session ROAD_1 "), std::string::npos) << r.out;
    // The completion is one step of the progress: a line of its own.
    EXPECT_NE(r.err.find("zetune: Completing the repository: creating ZE_"), std::string::npos) << r.err;
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"OLDER_1", "ROAD_1"}));
    EXPECT_EQ(Rows(analyst, "SELECT TABLE_NAME, TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'ZE_SQL'").size(), 1u);

    const Result again = Run("'" + m_dir + "'");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find("Completing"), std::string::npos) << again.err;
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"OLDER_1", "ROAD_1", "ROAD_2"}));
}

TEST_F(ZetuneTest, FailuresEndWithANumberedMessageAndNoNewSession)
{
    ASSERT_EQ(Run("'" + m_dir + "'").status, 0);

    // The analyst's password is not the one the repository was built with.
    setenv("ZE_DEMO_PASSWORD", "wrong", 1);
    const Result logon = Run("'" + m_dir + "'");
    setenv("ZE_DEMO_PASSWORD", kAnalystPassword, 1);
    EXPECT_EQ(logon.status, 1);
    EXPECT_NE(logon.err.find("ZE-07015"), std::string::npos) << logon.err;
    EXPECT_NE(logon.err.find("ZE-12229: The password was refused: set ZE_DEMO_PASSWORD"), std::string::npos)
        << logon.err;
    EXPECT_NE(logon.err.find("ZE-12197"), std::string::npos) << logon.err;
    EXPECT_EQ(logon.err.find("wrong"), std::string::npos) << logon.err;
    EXPECT_EQ(logon.out, "");
    // The same for the demo instance's SYSTEM, whose log-on comes later.
    setenv("CVN_DEMO_PASSWORD", "wrong", 1);
    const Result target = Run("'" + m_dir + "'");
    setenv("CVN_DEMO_PASSWORD", kSystemPassword, 1);
    EXPECT_EQ(target.status, 1);
    EXPECT_NE(target.err.find("ZE-12229: The password was refused: set CVN_DEMO_PASSWORD"), std::string::npos)
        << target.err;
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"}));

    // The session data report fails after the collection (a control
    // parameter's rule is gone): neither the session nor any report stays.
    Repository("DELETE FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0 AND ZE_RULE_TYPE = 915 AND ZE_RULE_NAME = 'current'");
    const auto before = Contents(m_dir);
    const Result report = RunOn(m_dir);
    EXPECT_EQ(report.status, 1);
    EXPECT_NE(report.err.find("ZE-07122"), std::string::npos) << report.err;
    EXPECT_NE(report.err.find("ZE-12197"), std::string::npos) << report.err;
    EXPECT_EQ(Contents(m_dir), before);
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"}));

    // The caller's own rules replace the example analysis; rules that fail
    // leave neither the session nor an implementation file.
    const std::string rules = m_tmp + "/rules";
    fs::create_directory(rules);
    std::ofstream(rules + "/mine.krl") << "RULE mine ()\n{\n  ADD_PACKAGE ('nowhere', 'zeglue');\n}\n";
    const auto unanalysed = Contents(m_dir);
    const Result analysis = RunOn(m_dir,
                                  "kb_activate_style=source kb_source_library='" + rules +
                                      "' kb_source_extension=.krl kb_rule_bootstrap_file=mine "
                                      "kb_rule_bootstrap_command='mine ();'");
    EXPECT_EQ(analysis.status, 1);
    EXPECT_NE(analysis.err.find("/mine.krl"), std::string::npos) << analysis.err;
    EXPECT_EQ(analysis.err.find("zetune_analysis"), std::string::npos) << analysis.err;
    EXPECT_NE(analysis.err.find("ZE-12197"), std::string::npos) << analysis.err;
    EXPECT_EQ(Contents(m_dir), unanalysed);
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"}));

    // The target loses a view the statistics sample needs: the parameters
    // were already stored, but the whole session goes.
    {
        setenv("CVN_SERVICES", (m_dir + "/services").c_str(), 1);
        ZEDB_Connection target;
        target.Open(nullptr, ZEST_String(("system/" + std::string(kSystemPassword) + "@demo").c_str()));
        ReadWriteOn txn(target);
        txn.ExecuteSql(ZEST_String("DROP TABLE SYS.V$LICENSE"), nullptr);
        txn.Commit();
    }
    const Result broken = Run("'" + m_dir + "'");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("Collecting the statistics of instance direct"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("ZE-12197"), std::string::npos) << broken.err;
    EXPECT_FALSE(fs::exists(m_dir + "/ROAD_2.lis"));
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"}));
}

// One's own analysis rules, named as the README shows, run from the first
// run on, whose log-on upgrades the repository with the module installed
// beside the libraries; named without the style, the file is refused as
// rule source, not as a damaged binary file.
TEST_F(ZetuneTest, OwnAnalysisRulesRunWithTheReadmesSettings)
{
    const std::string rules = m_tmp + "/own rules";
    fs::create_directory(rules);
    const std::string file = rules + "/mine.krl";
    // What the rules print shows on the standard error stream, each line
    // of its own (one not ended by the rules ends with them).
    std::ofstream(file) << "RULE mine ()\n{\n  MESSAGE ('own analysis ran');\n  PRINTF ('traced %1', 42);\n"
                           "  PRINTF (' and %1%n', 'more');\n  PRINTF ('last');\n}\n";
    const std::string named = "kb_rule_bootstrap_file=" + Quoted(file) + " kb_rule_bootstrap_command='mine ();'";
    const Result own = RunOn(m_dir, named + " kb_activate_style=source");
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_NE(own.err.find("zetune: own analysis ran\ntraced 42 and more\nlast\n"), std::string::npos) << own.err;
    EXPECT_EQ(own.out.find("traced"), std::string::npos) << own.out;
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"}));

    const Result binary = RunOn(m_dir, named);
    EXPECT_EQ(binary.status, 1);
    EXPECT_NE(binary.err.find("ZE-08129: " + file +
                              " is rule source, not a binary rule file: set kb_activate_style to source"),
              std::string::npos)
        << binary.err;
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1"}));
}

TEST_F(ZetuneTest, WrongArgumentsAndForeignDirectoriesAreRefusedUntouched)
{
    fs::create_directory(m_dir);
    std::ofstream(m_dir + "/notes.txt") << "keep me\n";
    // An empty directory and a regular file get the hint that helps.
    fs::create_directory(m_tmp + "/empty");
    std::ofstream(m_tmp + "/plain") << "x\n";
    const std::string hint = "it is left as it is. To build one, give a DIRECTORY that does not exist yet.";
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"'" + m_dir + "'", 1, "ZE-12192"},
        {"'" + m_tmp + "/empty'", 1,
         "ZE-12192: " + m_tmp + "/empty exists but holds no demo setting of zetune's; " + hint},
        {"'" + m_tmp + "/plain'", 1,
         "ZE-12192: " + m_tmp + "/plain exists but holds no demo setting of zetune's; " + hint},
        {"a b", 2, "ZE-12190: Usage: zetune [DIRECTORY]"},
        {"''", 2, "ZE-12190: Usage: zetune [DIRECTORY]"},
        {"-x", 2, "ZE-12190: Usage: zetune [DIRECTORY]"},
        {"-x", 2, "zetune: The following argument was not expected: -x"},
        {"a b", 2, "zetune: The following argument was not expected: b"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    }
    // Help is no failure: the usage on the standard output and status 0.
    for (const char* help : {"--help", "-h"}) {
        const Result r = Run(help);
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_EQ(r.out.rfind("Usage: zetune [DIRECTORY]", 0), 0u) << help << ": " << r.out;
        for (const char* named : {"CVN_DEMO_PASSWORD", "ZE_DEMO_PASSWORD", "Exit status: 0", "2 a wrong call"})
            EXPECT_NE(r.out.find(named), std::string::npos) << help << ": " << r.out;
        EXPECT_EQ(r.err, "") << help;
    }
    std::map<std::string, std::string> left;
    for (const auto& e : fs::directory_iterator(m_dir))
        left[e.path().filename().string()] = ReadTextFile(e.path().string());
    EXPECT_EQ(left, (std::map<std::string, std::string>{{"notes.txt", "keep me\n"}}));
}

// The commands a refusal tells the user to run name the directory as one
// word a shell takes as it stands: a name with a blank is quoted (unquoted,
// "rm -r my demo" would remove the directories "my" and "demo").
TEST_F(ZetuneTest, CommandsInARefusalQuoteTheDirectory)
{
    const std::string half = m_tmp + "/half built", shared = m_tmp + "/shared demo";
    for (const std::string& dir : {half, shared}) {
        fs::create_directory(dir);
        std::ofstream(dir + "/services") << "";
        std::ofstream(dir + "/repo.db") << "";
        std::ofstream(dir + "/build-demo.building") << "";
    }
    std::ofstream(shared + "/build-demo.done") << "";
    fs::permissions(shared, fs::perms::others_write, fs::perm_options::add);
    const struct {
        std::string dir;
        std::string message;
    } cases[] = {
        {half,
         "ZE-12198: " + half + " holds a demo setting whose build did not complete; remove it (rm -r '" + half +
             "') and run"},
        {shared, "(chmod go-w '" + shared + "')"},
    };
    for (const auto& c : cases) {
        const Result r = RunOn(c.dir);
        EXPECT_EQ(r.status, 1) << c.dir;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Each refusal of a demo setting that is not private advises what helps: one
// that others can write is made private with chmod; a file of another user
// (its services file here, which others can write too) cannot be made safe
// by any change of permissions this user makes, and its owner can change it
// at any time, so that refusal names the file as another user's and advises
// a demo setting of one's own, without a chmod.
TEST_F(ZetuneTest, ARefusalOfAnotherUsersFileAdvisesADemoSettingOfOnesOwn)
{
    const std::string dir = m_tmp + "/shared";
    fs::create_directory(dir);
    for (const char* file : {"services", "repo.db", "build-demo.done"})
        std::ofstream(dir + "/" + file) << "";
    // Another user's file: one given away (run as root), else the system's.
    std::string theirs = "/etc/passwd";
    if (geteuid() == 0) {
        theirs = m_tmp + "/theirs";
        std::ofstream(theirs) << "";
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        fs::permissions(theirs, fs::perms::others_write | fs::perms::group_write, fs::perm_options::add);
    }
    struct stat st;
    ASSERT_EQ(stat(theirs.c_str(), &st), 0);
    ASSERT_NE(st.st_uid, geteuid());

    fs::permissions(dir, fs::perms::others_write, fs::perm_options::add);
    const Result open = RunOn(dir);
    EXPECT_EQ(open.status, 1);
    EXPECT_NE(open.err.find("ZE-12199: " + dir +
                            " can be written by another user; a demo setting is used only when "
                            "its owner alone can write it (chmod go-w " +
                            dir + ")."),
              std::string::npos)
        << open.err;
    fs::permissions(dir, fs::perms::others_write, fs::perm_options::remove);

    fs::remove(dir + "/services");
    fs::create_symlink(theirs, dir + "/services");
    const Result foreign = RunOn(dir);
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.err.find("ZE-12218: " + dir + "/services belongs to another user"), std::string::npos)
        << foreign.err;
    EXPECT_NE(foreign.err.find("Build one of your own: run zetune with a DIRECTORY that does not exist yet."),
              std::string::npos)
        << foreign.err;
    EXPECT_EQ(foreign.err.find("12199"), std::string::npos) << foreign.err;
    EXPECT_EQ(foreign.err.find("chmod"), std::string::npos) << foreign.err;
}

// A name beginning with "-", given after --, is built where it is named:
// build-demo is not handed it as an option.
TEST_F(ZetuneTest, ADirectoryNamedWithALeadingDashIsBuiltThere)
{
    // cvnadm that notes its call and fails: the build ends at its first
    // database.
    const std::string cvnadm = m_tmp + "/cvnadm";
    std::ofstream(cvnadm) << "#!/bin/sh\necho \"$@\" >>'" << m_tmp << "/calls'\nexit 1\n";
    fs::permissions(cvnadm, fs::perms::owner_all);
    const Result r = Run("-- -d", "cd " + Quoted(m_tmp) + " && CVNADM=" + Quoted(cvnadm));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("BUILD-DEMO-1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ZE-12191: The demo setting could not be built in -d (build-demo ended with status 1)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadTextFile(m_tmp + "/calls").rfind("create " + m_tmp + "/.-d.building-", 0), 0u)
        << ReadTextFile(m_tmp + "/calls");
    EXPECT_FALSE(fs::exists(m_tmp + "/-d"));
    EXPECT_EQ(Entries(m_tmp, ".-d.building-"), std::vector<std::string>{});
}

TEST(ZetuneMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zetu_msgids.h", 15);
}

}  // namespace
