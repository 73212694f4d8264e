// The console program zetune run end to end, as the README runs it: a fresh
// directory gets the demo setting, a session whose summary and reports show
// the demo database and the parameters the demo instance really has (read
// here from the instance itself), a second run reuses the directory, and
// failures (a wrong password, a target that breaks in the middle of the
// collection, a directory that is no demo setting, wrong arguments) end with
// a numbered message, a non-zero status and nothing new in the repository.
// Passwords other than the defaults show that none is ever printed. Every
// message id of the program has its text.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ze_db_test_helpers.h"
#include "ze_msgids_check.h"
#include "zedb_connection.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeva_int.h"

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

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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
        std::string tmpl = (fs::temp_directory_path() / "zetune_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_tmp = tmpl;
        m_dir = m_tmp + "/demo";
        setenv("CVN_DEMO_PASSWORD", kSystemPassword, 1);
        setenv("ZE_DEMO_PASSWORD", kAnalystPassword, 1);
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_tmp, ec);
        unsetenv("ZE_DEMO_PASSWORD");
        do
            ZEMM_Message::Purge();
        while (ZEMM_Message::Restore());
    }

    // Runs zetune with the argument text (already quoted) and checks that
    // no password appears in what it wrote.
    Result Run(const std::string& arguments)
    {
        const std::string err = m_tmp + "/stderr";
        const std::string command = "'" + std::string(ZETUNE_PATH) + "' " + arguments + " 2>'" + err + "'";
        Result r;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            r.out.append(buffer, n);
        const int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = ReadFile(err);
        for (const char* secret : {kSystemPassword, kAnalystPassword})
            EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << r.out << r.err;
        return r;
    }

    // The first column of each row of a query on the service as user.
    std::vector<std::string> Rows(const std::string& logon, const std::string& sql, std::string* second = nullptr)
    {
        setenv("CVN_SERVICES", (m_dir + "/services").c_str(), 1);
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
    std::vector<std::string> Sessions()
    {
        return Rows("analyst/" + std::string(kAnalystPassword) + "@repo",
                    "SELECT ZE_NAME, ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 10 ORDER BY ZE_NAME");
    }

    std::string m_tmp;
    std::string m_dir;
};

TEST_F(ZetuneTest, FreshDirectoryIsBuiltCollectedReportedAndReused)
{
    const Result r = Run("'" + m_dir + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    // What the demo instance itself holds.
    const std::string database = Target("SELECT NAME, NAME FROM V$DATABASE").at(0);
    std::string pairs;
    const std::vector<std::string> parameters =
        Target("SELECT NAME, VALUE FROM V$PARAMETER WHERE VALUE IS NOT NULL ORDER BY NAME", &pairs);
    const std::size_t all = Target("SELECT NAME, NAME FROM V$PARAMETER").size();
    ASSERT_GT(parameters.size(), 10u);

    EXPECT_NE(r.out.find("Tuning session ROAD_1 (id "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" of database " + database + ", repository in " + m_dir + "\n"), std::string::npos) << r.out;
    for (const char* instance : {"direct", "linked"})
        EXPECT_NE(r.out.find("Instance " + std::string(instance) + ": " + std::to_string(all) +
                             " parameters, 1 statistics samples\n"),
                  std::string::npos)
            << r.out;

    // The session data report names the database and shows every collected
    // parameter; each parameter file holds every name with its value.
    const std::string report = ReadFile(m_dir + "/ROAD_1.lis");
    EXPECT_NE(r.out.find("Report: " + m_dir + "/ROAD_1.lis\n"), std::string::npos);
    EXPECT_NE(report.find(database), std::string::npos);
    for (const std::string& name : parameters)
        EXPECT_NE(report.find(name), std::string::npos) << name;
    ExpectHeadingsNumberedInTurn(report);
    for (const char* instance : {"direct", "linked"}) {
        const std::string file = m_dir + "/ROAD_1_" + instance + ".ora";
        EXPECT_NE(r.out.find("Report: " + file + "\n"), std::string::npos);
        const std::string text = ReadFile(file);
        std::istringstream lines(pairs);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << instance << ": " << line;
    }

    // A second run reuses the directory: a new session beside the first,
    // whose files stay.
    const Result again = Run("'" + m_dir + "'");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("Tuning session ROAD_2 "), std::string::npos) << again.out;
    EXPECT_EQ(ReadFile(m_dir + "/ROAD_1.lis"), report);
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"ROAD_1", "ROAD_2"}));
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
    EXPECT_NE(r.err.find("Completing the repository: creating ZE_SQL "), std::string::npos) << r.err;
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
    EXPECT_NE(logon.err.find("ZE-12197"), std::string::npos) << logon.err;
    EXPECT_EQ(logon.out, "");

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

TEST_F(ZetuneTest, WrongArgumentsAndForeignDirectoriesAreRefusedUntouched)
{
    fs::create_directory(m_dir);
    std::ofstream(m_dir + "/notes.txt") << "keep me\n";
    const struct {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"'" + m_dir + "'", 1, "ZE-12192"},
        {"a b", 2, "Usage: zetune [DIRECTORY]"},
        {"''", 2, "Usage: zetune [DIRECTORY]"},
        {"--help", 2, "Usage: zetune [DIRECTORY]"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    }
    std::map<std::string, std::string> left;
    for (const auto& e : fs::directory_iterator(m_dir))
        left[e.path().filename().string()] = ReadFile(e.path().string());
    EXPECT_EQ(left, (std::map<std::string, std::string>{{"notes.txt", "keep me\n"}}));
}

TEST(ZetuneMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zetu_msgids.h", 8);
}

}  // namespace
