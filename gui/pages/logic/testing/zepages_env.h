// The setting of the pages' tests, logic and view alike: a private copy of
// the setting zetune ran on (ROAD_1 collected and analysed, its reports and
// implementation files beside it; ShellRoadTest), the example rules zetune
// runs as the analysis's rules, and helpers that read the copy's
// repository directly (rows compared with what the road left) and put a
// session back to collected and never analysed.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "zeshell_demo_env.h"

// The example rules zetune runs, for the life of the object (the analysis
// page's rules scope in the tests): the settings come back as they were.
class ExampleRulesScope {
public:
    ExampleRulesScope()
    {
        Set("kb_activate_style", "source");
        Set("kb_source_library", ZEPAGES_RULES_DIR);
        Set("kb_source_extension", ".krl");
        Set("kb_rule_bootstrap_file", "zetune_analysis");
        Set("kb_rule_bootstrap_command", "zetune_analysis ();");
    }
    ~ExampleRulesScope()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ExampleRulesScope(const ExampleRulesScope&) = delete;
    ExampleRulesScope& operator=(const ExampleRulesScope&) = delete;

private:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? old : "");
        setenv(name, value, 1);
    }
    std::vector<std::pair<std::string, std::string>> m_saved;
};

class PagesRoadTest : public ShellRoadTest {
protected:
    void SetUp() override
    {
        ShellRoadTest::SetUp();
        m_saved = Saved();
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        ShellRoadTest::TearDown();
    }

    // The example rules as zetune runs them (source rules beside it); call
    // after the repository check, which reads the compiled upgrade module.
    static void ExampleRules()
    {
        setenv("kb_activate_style", "source", 1);
        setenv("kb_source_library", ZEPAGES_RULES_DIR, 1);
        setenv("kb_source_extension", ".krl", 1);
        setenv("kb_rule_bootstrap_file", "zetune_analysis", 1);
        setenv("kb_rule_bootstrap_command", "zetune_analysis ();", 1);
    }

    // The rows a query gives on the copy's repository, each as its values
    // joined by "|".
    std::vector<std::string> Rows(const std::string& sql) const
    {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        sqlite3_open_v2((m_demo + "/repo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        char* error = nullptr;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int n, char** values, char**) {
                std::string row;
                for (int i = 0; i < n; ++i)
                    row += std::string(i ? "|" : "") + (values[i] ? values[i] : "<null>");
                static_cast<std::vector<std::string>*>(out)->push_back(row);
                return 0;
            },
            &rows, &error);
        EXPECT_EQ(error, nullptr) << error << "\n" << sql;
        sqlite3_free(error);
        sqlite3_close(db);
        return rows;
    }

    // Runs statements on the copy's repository directly.
    void Raw(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_demo + "/repo.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // What the analysis of a session wrote: its findings in order and its
    // audit rows (without their entry times), each row's values.
    std::vector<std::string> AnalysisRows(long session) const
    {
        const std::string id = std::to_string(session);
        // The object by its name: a proposal made anew has a new id.
        std::vector<std::string> rows =
            Rows("SELECT ZE_PARENT_CONTAINER, ZE_LEVEL, ZE_RECOMMENDATION, ZE_DETAILS_START, ZE_DETAILS_END, "
                 "(SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = v.ZE_OBJECT_ID), ZE_OBJECT_TYPE, ZE_ATTRIBUTE_NAME, "
                 "ZE_STATUS "
                 "FROM ZE_VALIDATE v WHERE ZE_ID = " +
                 id + " ORDER BY ZE_DETAILS_START");
        for (const std::string& row :
             Rows("SELECT ZE_STYLE, ZE_SEGMENT_ID, ZE_TEXT, ZE_MARGIN FROM ZE_KB_AUDIT WHERE ZE_ID = " + id +
                  " ORDER BY ZE_SEGMENT_ID"))
            rows.push_back("audit " + row);
        return rows;
    }

    // The session's analysis status, whether it has a date, and its reject
    // count, as "status date count".
    std::string AnalysisState(long session) const
    {
        const std::vector<std::string> rows =
            Rows("SELECT IFNULL(ZE_ANALYSIS_STATUS, 0) || ' ' || (ZE_LASTANALYSIS_DATE IS NOT NULL) || ' ' || "
                 "IFNULL(o.ZE_NUM_ATTR_06, 0) FROM ZE_TUNING_SESSION s JOIN ZE_OBJECT o ON o.ZE_ID = "
                 "s.ZE_TUNING_SESSION WHERE s.ZE_TUNING_SESSION = " +
                 std::to_string(session));
        return rows.empty() ? "" : rows.front();
    }

    // Runs cvnadm's command (run: a script, params: a parameter file) on
    // the database file, without a shell, its output into log; answers its
    // exit status (-1 when it did not start).
    static int Cvnadm(const char* command, const std::string& database, const std::string& file, const std::string& log)
    {
        const char* argv[] = {CVNADM_PATH, command, database.c_str(), file.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        const int started = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (started != 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The session as its collection left it: no findings, no audit, no
    // proposed index (the setting holds this one session), never analysed.
    void Unanalyse(long session) const
    {
        const std::string id = std::to_string(session);
        const std::string proposed = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_STATUS = 8)";
        Raw("DELETE FROM ZE_INDEX_COLUMN WHERE ZE_INDEX IN " + proposed + "; DELETE FROM ZE_INDEX WHERE ZE_INDEX IN " +
            proposed + "; DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_STATUS = 8");
        Raw("DELETE FROM ZE_VALIDATE WHERE ZE_ID = " + id + "; DELETE FROM ZE_KB_AUDIT WHERE ZE_ID = " + id +
            "; DELETE FROM ZE_ANALYSIS WHERE ZE_TUNE = " + id +
            "; UPDATE ZE_TUNING_SESSION SET ZE_ANALYSIS_STATUS = 0, ZE_LASTANALYSIS_DATE = NULL "
            "WHERE ZE_TUNING_SESSION = " +
            id);
    }

private:
    static std::vector<std::pair<std::string, std::string>> Saved()
    {
        std::vector<std::pair<std::string, std::string>> saved;
        for (const char* name :
             {"kb_activate_style", "kb_source_library", "kb_source_extension", "kb_rule_bootstrap_file",
              "kb_rule_bootstrap_command", "corvan_home", "zecoin_time_unit", "trace_log_filename"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? value : "");
        }
        return saved;
    }
    std::vector<std::pair<std::string, std::string>> m_saved;
};
