// The analyst's whole road through the program, in-process and headless on
// a private copy of the demo setting (the demo instance after its workload
// ran): logon, New Session on the demo database (direct), Setup Collection
// with every class (every application schema, the workload from the shared
// SQL area), the navigator on the collected objects, one table's attribute
// changed and stored, Analyze, one recommendation rejected, Generate Files,
// the session data report and the analysis report, the session collected
// again with the Setup Collection defaults and its session data report
// again, Close, Exit. After each step the repository holds what the step
// writes; each window passed through is grabbed into artefacts/road/,
// numbered in road order.
//
// The fixture prepares the repository (the demo workload run further,
// zetune's copy beside it) and holds the road as its steps: each step
// scripts the dialogs it opens and does its part in the program's event
// loop; the test runs them in order, stopping at the first that cannot go
// on, then checks the files and reports against zetune's road.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "cvn_secret.h"
#include "zeau_audit.h"
#include "zeco_process.h"
#include "zedb_connection.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zeqtui_modal.h"
#include "zeqtui_test.h"
#include "zepages_env.h"
#include "zerc_repcontrol.h"
#include "zeres_ids.h"
#include "zetu_road.h"
#include "zeui_analysis.h"
#include "zeui_analysis_page.h"
#include "zeui_application.h"
#include "zeui_collect.h"
#include "zeui_collect_pages.h"
#include "zeui_collect_schema_view.h"
#include "zeui_collect_sheet_view.h"
#include "zeui_collect_view.h"
#include "zeui_document.h"
#include "zeui_edit_page.h"
#include "zeui_object_sheet.h"
#include "zeui_exit.h"
#include "zeui_implement_page.h"
#include "zeui_logon.h"
#include "zeui_main_frame.h"
#include "zeui_message.h"
#include "zeui_pages.h"
#include "zeui_recommendation_page.h"
#include "zeui_schema_choice.h"
#include "zeui_ts_sheet_view.h"
#include "zeui_view.h"
#include "zeui_view_testing.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
namespace fs = std::filesystem;
using zeqtui::test::ModalScript;

class GuiRoad : public PagesRoadTest {
protected:
    // The demo setting as zetune finds it before its first run.
    GuiRoad() { m_template = ZESHELL_DEMO; }

    void SetUp() override
    {
        PagesRoadTest::SetUp();
        // The duration collector as the program starts it: zecoin beside
        // the program, logged on with the program's repository log-on (the
        // pages' settings); one of its minutes lasts a second, so an hour's run
        // ends in one.
        setenv("corvan_home", ZEPAGES_COLLECTOR_HOME, 1);
        setenv("zecoin_time_unit", "1", 1);
        m_files = m_scratch.Path("files");
        fs::create_directory(m_files);
        setenv("implement_directory", m_files.c_str(), 1);
        RunDemoWorkload();
        // The instance started today, as the workload it ran: the analysis
        // takes its shared SQL area's executions as a day's.
        const std::string startup = m_scratch.Path("startup.sql");
        std::ofstream(startup) << "UPDATE SYS.V$INSTANCE SET VALUE = TO_NUMBER(TO_CHAR(SYSDATE, 'J')) WHERE KEY = "
                                  "'STARTUP TIME - JULIAN';\nUPDATE SYS.V$INSTANCE SET VALUE = 0 WHERE KEY = "
                                  "'STARTUP TIME - SECONDS';\n";
        ASSERT_EQ(Cvnadm("run", m_demo + "/demo.db", startup, startup + ".log"), 0) << FileText(startup + ".log");
        // zetune's side runs on a copy of its own: repository and instance
        // as the program finds them.
        m_zetune = m_scratch.Path("zetune");
        fs::copy(m_demo, m_zetune, fs::copy_options::recursive);
        QDir(QStringLiteral(ZE_ARTEFACT_DIR "/road")).removeRecursively();
        QDir().mkpath(QStringLiteral(ZE_ARTEFACT_DIR "/road"));
    }
    void TearDown() override
    {
        if (m_collector > 0 && CollectorRunning())
            kill(static_cast<pid_t>(m_collector), SIGKILL);
        ZEUI_Logon::ForgetRepository();
        unsetenv("corvan_home");
        unsetenv("zecoin_time_unit");
        unsetenv("implement_directory");
        PagesRoadTest::TearDown();
    }

    // The GUI's parts as the program puts them together: the shell's, the
    // workflow pages (the example rules, the collector logging on with the
    // program's log-on) and the tuning-session sheet's commands.
    static ZEUI_Parts Parts()
    {
        ZEUI_Parts parts = zeui_shell_parts();
        ZEUI_PagesSettings settings;
        settings.rules = [] { return std::make_shared<ExampleRulesScope>(); };
        settings.collectorLogon = true;
        settings.controlParameters = zeui_show_control_parameters;
        zeui_add_pages(parts, std::move(settings));
        zeui_add_session_commands(parts);
        return parts;
    }

    // The demo workload run further on the copy's instance (the setting's
    // own run is short): its order desks look orders up by customer often
    // enough for the analysis to ask for an index.
    static void RunDemoWorkload()
    {
        const std::string command = std::string(CVNWORK_PATH) + " demo --transactions 100 --seed 2 > /dev/null 2>&1";
        FILE* work = popen(command.c_str(), "w");
        ASSERT_NE(work, nullptr);
        std::fprintf(work, "%s\n", DemoPassword().c_str());
        ASSERT_EQ(pclose(work), 0);
    }

    // Grabs a window into the gallery as the road's next picture.
    void Grab(QWidget& window, const char* name)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", ++m_grabs);
        zeqtui::test::grabArtefact(window, QString("road/%1-%2").arg(number, name));
    }

    static std::string DemoPassword()
    {
        const char* p = std::getenv("CVN_DEMO_PASSWORD");
        return p && *p ? p : "manager";
    }
    static ZEUI_MainPropertySheet* Sheet(ZEUI_Application& app)
    {
        return static_cast<ZEUI_View*>(app.MainFrame()->View())->Sheet();
    }
    template <class Page>
    static Page* ShowPage(ZEUI_Application& app, int index)
    {
        Sheet(app)->setCurrentIndex(index);
        QApplication::processEvents();
        return dynamic_cast<Page*>(Sheet(app)->widget(index));
    }
    // The single value a query gives ("" when none).
    std::string Value(const std::string& sql) const
    {
        const std::vector<std::string> rows = Rows(sql);
        return rows.empty() ? "" : rows.front();
    }
    std::string SessionSql(const char* sql) const
    {
        return std::regex_replace(std::string(sql), std::regex(":session"), std::to_string(m_session));
    }
    // Does the duration collector the session recorded still run?
    bool CollectorRunning() const
    {
        const std::vector<std::string> row = Rows(
            SessionSql("SELECT ZE_NUM_ATTR_03, ZE_NUM_ATTR_04, ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = :session"));
        if (row.empty() || row.front().rfind(std::to_string(m_collector) + "|", 0) != 0)
            return false;
        ZECO_StartTime start;
        start.Low = static_cast<uint32_t>(std::stoul(row.front().substr(row.front().find('|') + 1)));
        start.High = static_cast<uint32_t>(std::stoul(row.front().substr(row.front().rfind('|') + 1)));
        return zeco_process_running(m_collector, start, zeco_computer_name(30), 30) == 1;
    }

    // The file chooser of a step's dialog on a file of the test's directory.
    std::function<void(QDialog&)> InScratch(const QString& name) const
    {
        const QString dir = QString::fromStdString(m_scratch.Path());
        return [dir, name](QDialog& d) {
            QFileDialog* chooser = zeqtui::Window::of(&d)->fileChooser();
            chooser->setDirectory(dir);
            chooser->selectFile(name);
        };
    }

    // The indexes the analysis proposed in the session's schemas, each as
    // "SCHEMA.NAME ON TABLE (COLUMNS)".
    std::vector<std::string> ProposedIndexes() const
    {
        return Rows(SessionSql(
            "SELECT s.ZE_NAME || '.' || x.ZE_NAME || ' ON ' || x.ZE_TABLE_NAME || ' (' || (SELECT group_concat(c, ', "
            "') "
            "FROM (SELECT k.ZE_COLUMN_NAME c FROM ZE_INDEX_COLUMN k WHERE k.ZE_INDEX = x.ZE_INDEX ORDER BY "
            "k.ZE_POSITION)) || ')' FROM ZE_INDEX x JOIN ZE_OBJECT s ON s.ZE_ID = x.ZE_LSCHEMA JOIN ZE_OBJECT d ON "
            "d.ZE_ID = s.ZE_PARENT WHERE (x.ZE_FLAGS & 16) <> 0 AND d.ZE_PARENT = :session ORDER BY 1"));
    }

    // zetune's runs log on to its copy (its own services) as the analyst.
    void LogOnToZetunesCopy() const
    {
        setenv("CVN_SERVICES", (m_zetune + "/services").c_str(), 1);
        ZEST_String logon((std::string(kUser) + "/" + kPassword + "@" + kService).c_str());
        ZEDB_ConnectionMgr::ConnectToRepository(logon);
    }
    // zetune's new session of that name on the demo instance (direct, as
    // SYSTEM), collected.
    static void CollectedSession(ZETU_Road& road, const char* name)
    {
        ZEOB_Instance direct;
        direct.Username(ZEST_String("SYSTEM"));
        direct.Password(ZEST_String(DemoPassword().c_str()));
        direct.ServiceName(ZEST_String("demo"));
        road.NewSession(name, {{"demo", direct}});
        road.Collect();
    }

    // zetune's road on its copy with the analyst's choices: the session of
    // the same name on the demo instance (direct), collected with every
    // application schema, the shared SQL area imported, the same table
    // attribute changed, analysed with the same rules; its reports and
    // implementation files into `out`.
    void ZetuneRoad(const std::string& out)
    {
        LogOnToZetunesCopy();
        ZERC_RepControl().Validate();
        {
            ZEDB_ReadWriteRepositoryTxn txn;
            ZETU_Road road;
            CollectedSession(road, "GUI_ROAD");
            road.ImportSharedSql();
            const std::string rows = "UPDATE ZE_TABLE SET ZE_CARD = 1234 WHERE ZE_TABLE IN (SELECT t.ZE_ID FROM "
                                     "ZE_OBJECT t JOIN ZE_OBJECT s ON s.ZE_ID = t.ZE_PARENT WHERE t.ZE_TYPE = 401 "
                                     "AND t.ZE_NAME = 'JOBS' AND s.ZE_NAME = 'HR' AND s.ZE_PARENT = " +
                std::to_string(road.Database()) + ")";
            txn.ExecuteSql(ZEST_String(rows.c_str()), nullptr);
            {
                ExampleRulesScope rules;
                road.Analyse();
            }
            ZEOB_Tunesession session;
            session.Id(road.Session());
            session.SelectById();
            session.Session_Data_Report(ZEST_String((out + "/GUI_ROAD.lis").c_str()), 0x1FF);
            ZEAU_Audit audit;
            audit.Id(road.Session());
            audit.Report(ZEST_String((out + "/GUI_ROAD_analysis.lis").c_str()));
            road.Implement(out);
            txn.Commit();
        }
        ZEDB_ConnectionMgr::DisconnectRepository();
    }

    // A second collection of the demo instance on zetune's copy, as the
    // session APPLIED (database and schemas); its database's id.
    long CollectAgain()
    {
        LogOnToZetunesCopy();
        long database = ZEVA_MISSING;
        {
            ZEDB_ReadWriteRepositoryTxn txn;
            ZETU_Road road;
            CollectedSession(road, "APPLIED");
            database = road.Database();
            txn.Commit();
        }
        ZEDB_ConnectionMgr::DisconnectRepository();
        return database;
    }
    // The rows a query gives on a repository file, each as its values
    // joined by "|".
    static std::vector<std::string> RowsIn(const std::string& repository, const std::string& sql)
    {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        sqlite3_open_v2(repository.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* v = sqlite3_column_text(st, i);
                row += std::string(i ? "|" : "") + (v ? reinterpret_cast<const char*>(v) : "<null>");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }
    // What the implementation files change, as a database's collection
    // holds it: the index on ORDERS (its proposed flag and its columns),
    // USERS's MINEXTENTS and PCTINCREASE, HR's default tablespace, and
    // open_cursors of its instance.
    static std::vector<std::string> Changed(const std::string& repository, long database)
    {
        const std::string db = std::to_string(database);
        std::vector<std::string> out = RowsIn(
            repository,
            "SELECT x.ZE_NAME, x.ZE_FLAGS & 16, (SELECT group_concat(c, ', ') FROM (SELECT k.ZE_COLUMN_NAME c FROM "
            "ZE_INDEX_COLUMN k WHERE k.ZE_INDEX = x.ZE_INDEX ORDER BY k.ZE_POSITION)) FROM ZE_INDEX x JOIN ZE_OBJECT s "
            "ON s.ZE_ID = x.ZE_LSCHEMA WHERE s.ZE_PARENT = " +
                db + " AND x.ZE_NAME = 'ORDERS_CUSTOMER_ID_IX'");
        for (const std::string& sql :
             {"SELECT 'USERS', ZE_NUM_ATTR_05, ZE_NUM_ATTR_07 FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_NAME = 'USERS' "
              "AND ZE_PARENT = " +
                  db,
              "SELECT 'HR', ZE_STR_ATTR_01 FROM ZE_OBJECT WHERE ZE_TYPE = 506 AND ZE_NAME = 'HR' AND ZE_PARENT = " + db,
              "SELECT p.ZE_NAME, p.ZE_VALUE FROM ZE_INSTANCE_PARAMS p JOIN ZE_OBJECT i ON i.ZE_ID = p.ZE_INSTANCE "
              "WHERE p.ZE_NAME = 'open_cursors' AND i.ZE_PARENT = " +
                  db}) {
            for (const std::string& row : RowsIn(repository, sql))
                out.push_back(row);
        }
        return out;
    }

    using RowSet = std::multiset<std::string>;
    // The rows of the session of that name in a repository file, by table,
    // each row as its values joined by "|": ids (columns of object, statement
    // or session statement ids) as the path of type and name of the object
    // they name (the statement's text), dates as whether set; rows that
    // name none of the session's objects left out. Set aside, as what two
    // equal runs may write apart: the instance's live ratios, sealed
    // passwords (each sealing its own), a request's name and place (its
    // place in the shared SQL area, which the runs' own statements move),
    // the name of the computer the instance runs on (the GUI's New Session
    // names it after the service, the road after the local host), the
    // instance's statistics as a sample's kind writes them (the GUI's
    // duration run writes several rows with their interval and the
    // counters' differences, zetune's single sample one row without
    // either); and the analyst's own choices: the rejected recommendation
    // (its mark, the session's count and the session's kept rejection)
    // and the collection's working flag bits of the table whose attribute
    // was stored through its object sheet (the sheet writes the table and
    // its indexes back whole; Select does not read those bits back). Texts
    // never set are NULL both ways, however often an object was stored
    // whole (the session by the duration run, the table by the sheet).
    static std::map<std::string, RowSet> SessionRows(const std::string& repository, const char* name,
                                                     const std::string& rejected)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(repository.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const auto query = [db](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
            while (sqlite3_step(st) == SQLITE_ROW)
                row(st);
            sqlite3_finalize(st);
        };
        const auto text = [](sqlite3_stmt* st, int i) {
            const unsigned char* v = sqlite3_column_text(st, i);
            return v ? std::string(reinterpret_cast<const char*>(v)) : std::string("<null>");
        };
        std::map<std::string, std::string> objects, statements, sessionStatements;
        long session = ZEVA_MISSING;
        query(std::string("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = '") + name + "'",
              [&](sqlite3_stmt* st) { session = sqlite3_column_int64(st, 0); });
        objects[std::to_string(session)] = "session";
        for (std::vector<std::string> level{std::to_string(session)}; !level.empty();) {
            std::vector<std::string> next;
            for (const std::string& parent : level) {
                query("SELECT ZE_ID, ZE_TYPE, CASE ZE_TYPE WHEN 601 THEN 'system' ELSE ZE_NAME END FROM ZE_OBJECT "
                      "WHERE ZE_PARENT = " +
                          parent,
                      [&](sqlite3_stmt* st) {
                          objects[text(st, 0)] = objects[parent] + "/" + text(st, 1) + ":" + text(st, 2);
                          next.push_back(text(st, 0));
                      });
            }
            level = std::move(next);
        }
        query("SELECT ZE_SQL_ID, ZE_STATEMENT FROM ZE_SQL WHERE ZE_ID = " + std::to_string(session),
              [&](sqlite3_stmt* st) { statements[text(st, 0)] = "sql:" + text(st, 1); });
        query("SELECT ZE_ID, ZE_SQL_ID, ZE_TYPE FROM ZE_SS WHERE ZE_TUNE = " + std::to_string(session),
              [&](sqlite3_stmt* st) {
                  sessionStatements[text(st, 0)] = "ss:" + statements[text(st, 1)] + ":" + text(st, 2);
              });
        std::vector<std::string> tables;
        query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
              [&](sqlite3_stmt* st) { tables.push_back(text(st, 0)); });
        static const std::set<std::string> kCounters{
            "ZE_CONSISTENT_GETS",     "ZE_DB_BLOCK_GETS",        "ZE_DIRTY_QUEUE_LENGTH", "ZE_DISK_SORTS",
            "ZE_FREE_BUFFER_WAITS",   "ZE_LONG_TABLE_SCANS",     "ZE_MEMORY_SORTS",       "ZE_PHYSICAL_READS",
            "ZE_SHARED_POOL_RELOADS", "ZE_SHARED_POOL_REQUESTS", "ZE_SHORT_TABLE_SCANS",  "ZE_TABLE_FETCH_ROWID",
            "ZE_TABLE_SCAN_BLOCKS",   "ZE_TABLE_SCAN_ROWS",      "ZE_WRITE_REQUESTS"};
        static const std::regex request("REQ_[0-9]+");
        static const std::regex requestPlace("ZE_TYPE=704\\|(.*)\\|ZE_POSITION=[0-9]+\\|");
        std::map<std::string, RowSet> out;
        for (const std::string& table : tables) {
            // Id columns: NUMBER(10) but the types.
            std::set<std::string> ids;
            query("PRAGMA table_info(\"" + table + "\")", [&](sqlite3_stmt* st) {
                if (text(st, 2) == "NUMBER(10)" && text(st, 1) != "ZE_TYPE" && text(st, 1) != "ZE_RULE_TYPE")
                    ids.insert(text(st, 1));
            });
            query("SELECT * FROM \"" + table + "\"", [&](sqlite3_stmt* st) {
                bool ours = false;
                std::string values;
                std::map<std::string, std::string> row;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    row[sqlite3_column_name(st, i)] = text(st, i);
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const std::string column = sqlite3_column_name(st, i);
                    std::string value = text(st, i);
                    if (ids.count(column)) {
                        const auto& keys = column == "ZE_SQL_ID"                               ? statements
                            : table == "ZE_SS" && (column == "ZE_ID" || column == "ZE_PARENT") ? sessionStatements
                                                                                               : objects;
                        const auto key = keys.find(value);
                        ours = ours || key != keys.end();
                        value = key != keys.end() ? key->second : value == "0" || value == "<null>" ? value : "other";
                    } else if (column.find("DATE") != std::string::npos || column.find("TIME") != std::string::npos) {
                        value = value == "<null>" ? "never" : "set";
                    } else if (table == "ZE_INSTANCE_STATS" &&
                               (column == "ZE_COLLECT_INTERVAL" || kCounters.count(column))) {
                        value = "aside";
                    } else if (column.find("RATIO") != std::string::npos ||
                               column.find("QUEUE_LEN") != std::string::npos || value.rfind("sealed:", 0) == 0) {
                        value = "aside";
                    } else if (table == "ZE_OBJECT" &&
                               ((row["ZE_TYPE"] == "601" && column == "ZE_NAME") ||
                                (row["ZE_TYPE"] == "200" && column == "ZE_STR_ATTR_06"))) {
                        value = "system";
                    } else if (table == "ZE_OBJECT" && row["ZE_TYPE"] == "10" && column == "ZE_NUM_ATTR_06") {
                        value = "rejected";
                    } else if (table == "ZE_OBJECT" && row["ZE_TYPE"] == "702" && column == "ZE_NUM_ATTR_04" &&
                               value != "0") {
                        // A shared SQL area's program: the seconds since the
                        // instance's start-up at each side's own reading.
                        value = "read";
                    } else if (table == "ZE_VALIDATE" && column == "ZE_STATUS" &&
                               row["ZE_RECOMMENDATION"] == rejected) {
                        value = std::to_string(std::stol(value) & ~1L);
                    }
                    values += column + "=" + value + "|";
                }
                if (table == "ZE_VALIDATE" && row["ZE_OBJECT_TYPE"] == "9002")
                    return;
                values = std::regex_replace(std::regex_replace(values, request, "REQ"), requestPlace,
                                            "ZE_TYPE=704|$1|ZE_POSITION=aside|");
                if (values.find("/400:HR") != std::string::npos &&
                    (values.find("/401:JOBS|") != std::string::npos ||
                     values.find("_NAME=JOBS|") != std::string::npos ||
                     values.find("_ATTR_02=JOBS|") != std::string::npos)) {
                    for (const char* flags : {"ZE_FLAGS=", "ZE_NUM_ATTR_02="}) {
                        const std::smatch m = [&] {
                            std::smatch found;
                            std::regex_search(values, found, std::regex(std::string("\\|") + flags + "([0-9]+)\\|"));
                            return found;
                        }();
                        if (!m.empty() && (table == "ZE_INDEX" || row["ZE_TYPE"] == "408"))
                            values.replace(m.position(1), m.length(1), std::to_string(std::stol(m[1]) & ~0xF000L));
                    }
                }
                if (ours)
                    out[table].insert(values);
            });
        }
        sqlite3_close(db);
        return out;
    }
    // The tables whose rows are compared as distinct rows only, by name,
    // with the reason their counts differ: the GUI's duration run writes
    // the instance's statistics and sort statistics once per sample
    // (twelve intervals in the road's hour and its start), zetune's single
    // sample once.
    static const std::map<std::string, std::string>& CountsAside()
    {
        static const std::map<std::string, std::string> aside{
            {"ZE_INSTANCE_STATS", "one row per interval of the GUI's duration run, one for zetune's sample"},
            {"ZE_INSTANCE_SORT_STATS", "one row per sample of the GUI's duration run, one for zetune's sample"}};
        return aside;
    }
    // Each distinct row whose count differs between the sides, with both
    // counts ("" when none): a row twice on one side and once on the other
    // differs. The tables set aside compare their distinct rows only.
    static std::string Difference(const std::string& table, const RowSet& gui, const RowSet& zetune)
    {
        const bool distinctOnly = CountsAside().count(table) != 0;
        std::set<std::string> rows(gui.begin(), gui.end());
        rows.insert(zetune.begin(), zetune.end());
        std::string out;
        for (const std::string& r : rows) {
            const std::size_t g = gui.count(r), z = zetune.count(r);
            if (g == z || (distinctOnly && g != 0 && z != 0))
                continue;
            out += "gui " + std::to_string(g) + ", zetune " + std::to_string(z) + ": " + r + "\n";
        }
        return out;
    }
    // A file's text without its dates and without the lines that name
    // `aside` (when given).
    static std::string Comparable(const std::string& text, const std::string& aside = "")
    {
        static const std::regex dates(R"(\d\d[-/]\w{2,3}[-/]\d{2,4}[ T]?\d\d:\d\d(:\d\d)?)");
        std::string out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (aside.empty() || line.find(aside) == std::string::npos)
                out += std::regex_replace(line, dates, "<date>") + "\n";
        }
        return out;
    }

    // A session data report without its instance statistics pages (the
    // GUI's duration run fills several, zetune's single sample one) and
    // without the page numbers those pages move.
    static std::string WithoutStatistics(const std::string& text)
    {
        static const std::regex statisticsPage("\n--\\s+Instance statistics\n");
        std::string out;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('\f', start), text.size());
            const std::string page = text.substr(start, end - start);
            if (!std::regex_search(page, statisticsPage))
                out += page + "\f";
            start = end + 1;
        }
        return std::regex_replace(std::regex_replace(out, std::regex(" +Page [0-9]+\n"), " Page <n>\n"),
                                  std::regex("\\.\\. +[0-9]+\n"), ".. <n>\n");
    }

    // A copy of the repository as it is now (the copy's own consistent
    // snapshot, taken beside the program's open connection).
    void RepositorySnapshot()
    {
        m_snapshot = m_scratch.Path("road-repo.db");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((m_demo + "/repo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, ("VACUUM INTO '" + m_snapshot + "'").c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

public:
    // ---- The road's steps, in road order. Each scripts the dialogs it opens
    // (all scripted before the program runs) and does its part in the
    // program's event loop; after the run, the checks read what the road
    // left.

    // Logon, then New Session on the demo database (direct, as SYSTEM).
    void NewSessionDialogs(ModalScript& script)
    {
        script.step(zeres::dlg::kRepositoryLogon, "logon")
            .expectText(ctl::kLogonUser, "ANALYST")
            .call([&](QDialog& d) { Grab(d, "logon"); })
            .click(ctl::kOk);
        script.step(ModalScript::kAny, "new session")
            .call([&](QDialog& d) {
                const QString password = QString::fromStdString(DemoPassword());
                auto& sheet = dynamic_cast<ZEUI_TS_PropertySheet&>(d);
                QTest::keyClicks(sheet.Ident().itemAs<QLineEdit>(zeres::ctl::kSessionName), "GUI_ROAD");
                Grab(d, "new-session");
                ASSERT_TRUE(sheet.setActivePage(ZEUI_TS_PAGE_DATABASE));
                ZEUI_TS_Instance& db = *sheet.Instance();
                QTest::keyClicks(db.itemAs<QLineEdit>(zeres::ctl::kDbUser), "SYSTEM");
                QTest::keyClicks(db.itemAs<QLineEdit>(zeres::ctl::kDbPassword), password);
                QTest::keyClicks(db.itemAs<QLineEdit>(zeres::ctl::kDbService), "demo");
                Grab(d, "new-session-database");
            })
            .click(ctl::kOk);
    }
    void NewSession(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        Grab(frame, "main-window");
        // New Session: the sheet above; the session opened.
        ASSERT_TRUE(frame.Command(cmd::kFileNew));
        ASSERT_TRUE(a.Document()->HasSession());
        m_session = a.Document()->Session().Id();
        EXPECT_EQ(Value(SessionSql("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_ID = :session")),
                  "GUI_ROAD");
        Grab(frame, "collect-tab-new");
    }

    // Setup Collection with every class the focus calls for but the
    // environment.
    void CollectDialogs(ModalScript& script)
    {
        script.step(ModalScript::kAny, "setup collection").call([&](QDialog& d) {
            auto& sheet = dynamic_cast<ZEUI_CollectPropSheet&>(d);
            // Database, Instance, Schema, Workload (the environment unticked).
            ASSERT_EQ(sheet.pageCount(), 4);
            // The database as the road collects it: nothing replaced.
            ASSERT_TRUE(sheet.setActivePage(0));
            zeqtui::test::clickButton(sheet.View(0)->itemAs<QCheckBox>(zeres::ctl::kOverwrite));
            Grab(d, "setup-collection-database");
            // The instance's statistics for the shortest duration, sampled as
            // often as offered.
            ASSERT_TRUE(sheet.setActivePage(1));
            for (const auto& [id, index, text] : {std::tuple{zeres::ctl::kDuration, 1, "1 hour"},
                                                  std::tuple{zeres::ctl::kSampleFrequency, 3, "12 times an hour"}}) {
                auto* combo = sheet.View(1)->itemAs<QComboBox>(id);
                ASSERT_NE(combo, nullptr);
                combo->setCurrentIndex(index);
                emit combo->activated(index);
                EXPECT_EQ(combo->currentText().toStdString(), text);
            }
            Grab(d, "setup-collection-instance");
            // Every application schema moved to Collect (the dictionary's
            // own owners stay, as the road leaves them).
            ASSERT_TRUE(sheet.setActivePage(2));
            auto* schemaPage = dynamic_cast<ZEUI_CollectSchemaView*>(sheet.View(2));
            ASSERT_NE(schemaPage, nullptr);
            zeqtui::test::clickButton(schemaPage->itemAs<QPushButton>(zeres::ctl::kGetSchemas));
            QTreeWidget* left = schemaPage->Trees().Tree(ZEUI_ChoiceTree::DoNotCollect);
            QTreeWidget* collect = schemaPage->Trees().Tree(ZEUI_ChoiceTree::Collect);
            for (const char* owner : {"HR", "OE", "SALES"}) {
                const QList<QTreeWidgetItem*> found = left->findItems(owner, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1) << owner;
                left->setFocus();
                left->setCurrentItem(found.front());
                zeqtui::test::clickButton(schemaPage->itemAs<QPushButton>(zeres::ctl::kMoveToCollect));
            }
            EXPECT_EQ(collect->topLevelItemCount(), 3);
            std::vector<std::string> leftOut;
            for (int i = 0; i < left->topLevelItemCount(); ++i)
                leftOut.push_back(left->topLevelItem(i)->text(0).toStdString());
            EXPECT_EQ(leftOut, std::vector<std::string>{"SYS"});
            Grab(d, "setup-collection-schema");
            // The workload: the shared SQL area of the instances, added.
            ASSERT_TRUE(sheet.setActivePage(3));
            Grab(d, "setup-collection-workload");
            auto* ok = sheet.itemAs<QPushButton>(ctl::kOk);
            ASSERT_TRUE(ok->isEnabled());
            zeqtui::test::clickButton(ok);
        });
    }
    void Collect(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        // Collect: every class but the environment, Setup Collection.
        auto* tab = ShowPage<ZEUI_CollectPage>(a, 0);
        ASSERT_NE(tab, nullptr);
        zeqtui::test::clickButton(tab->itemAs<QPushButton>(zeres::ctl::kSetupCollection));
        Grab(frame, "collect-tab-collected");
        // The duration collector runs; the road goes on once its hour has
        // ended (the session's row then names no process).
        ZEOB_Tunesession& session = a.Document()->Session();
        ASSERT_EQ(session.InstDurationCollRunning(), 1);
        m_collector = std::stol(Value(SessionSql("SELECT ZE_NUM_ATTR_03 FROM ZE_OBJECT WHERE ZE_ID = :session")));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
        while (CollectorRunning() && std::chrono::steady_clock::now() < deadline)
            QTest::qWait(250);
        ASSERT_EQ(session.InstDurationCollRunning(), 0);
        EXPECT_EQ(Value(SessionSql("SELECT ZE_NUM_ATTR_03 FROM ZE_OBJECT WHERE ZE_ID = :session")), "0");
        // The hour's twelve intervals of five minutes (seconds here): the
        // start of the collector takes the first sample (the begin row), so
        // each of zecoin's twelve samples writes its counters' difference
        // from the one before, the last closes the run (no begin row left).
        const std::vector<std::string> samples = Rows(
            SessionSql("SELECT ZE_COLLECT_INTERVAL, ZE_CONSISTENT_GETS >= 0 AND ZE_TABLE_SCAN_ROWS >= 0, "
                       "ZE_COLLECT_DATE FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE IN (SELECT i.ZE_ID FROM ZE_OBJECT i "
                       "JOIN ZE_OBJECT d ON i.ZE_PARENT = d.ZE_ID WHERE i.ZE_TYPE = 200 AND d.ZE_PARENT = :session) "
                       "ORDER BY ZE_COLLECT_DATE"));
        ASSERT_EQ(samples.size(), 12u) << ::testing::PrintToString(samples);
        std::set<std::string> dates;
        for (const std::string& sample : samples) {
            EXPECT_EQ(sample.rfind("5|1|", 0), 0u) << sample;
            dates.insert(sample.substr(4));
        }
        EXPECT_EQ(dates.size(), samples.size());
        EXPECT_EQ(Value("SELECT COUNT(*) FROM ZE_INSTANCE_STATS_BEGIN"), "0");
        // Every class's date, the schemas chosen, parameters and a
        // statistics sample of the instance, the shared SQL area's
        // statements as the workload.
        EXPECT_EQ(Value(SessionSql("SELECT (ZE_DATABASE_COLLDATE IS NOT NULL) || (ZE_INSTANCE_COLLDATE IS NOT NULL) || "
                                   "(ZE_SCHEMA_COLLDATE IS NOT NULL) || (ZE_WORKLOAD_COLLDATE IS NOT NULL) FROM "
                                   "ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = :session")),
                  "1111");
        EXPECT_EQ(Rows(SessionSql("SELECT s.ZE_NAME FROM ZE_OBJECT s JOIN ZE_OBJECT d ON s.ZE_PARENT = d.ZE_ID "
                                  "WHERE s.ZE_TYPE = 400 AND d.ZE_PARENT = :session ORDER BY 1")),
                  (std::vector<std::string>{"HR", "OE", "SALES"}));
        EXPECT_GT(std::stol(Value(SessionSql("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS p JOIN ZE_OBJECT i ON "
                                             "p.ZE_INSTANCE = i.ZE_ID WHERE i.ZE_PARENT IN (SELECT ZE_ID FROM "
                                             "ZE_OBJECT WHERE ZE_PARENT = :session)"))),
                  10);
    }

    // HR.JOBS's row count changed on the object sheet, stored with OK.
    void EditTableDialogs(ModalScript& script)
    {
        script.step(ModalScript::kAny, "object sheet")
            .call([&](QDialog& d) {
                auto& sheet = dynamic_cast<ZEUI_UDR_BaseSheet&>(d);
                auto* attributes = dynamic_cast<ZEUI_EditAttributes*>(sheet.page(0));
                ASSERT_NE(attributes, nullptr);
                const int row = zeui_attribute_row(*attributes, "Rows");
                ASSERT_GE(row, 0);
                QLineEdit* edit = zeui_click_attribute_value(*attributes, row);
                ASSERT_NE(edit, nullptr);
                edit->setText("1234");
                Grab(d, "object-sheet");
            })
            .click(ctl::kOk);
    }
    // The navigator: the database, its schemas, HR's tables; JOBS modified.
    void EditTable(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        auto* edit = ShowPage<ZEUI_EditPage>(a, 1);
        ASSERT_NE(edit, nullptr);
        ZEUI_NavigatorModel& model = edit->Model();
        const QModelIndex top = zeui_open_node(*edit, {}, model.index(0, 0, {}).data().toString());
        const QModelIndex demo = zeui_open_node(*edit, top, "DEMO");
        const QModelIndex schemas = zeui_open_node(*edit, demo, model.index(1, 0, demo).data().toString());
        EXPECT_EQ(zeui_node_texts(*edit, schemas), (QStringList{"HR", "OE", "SALES"}));
        const QModelIndex hr = zeui_open_node(*edit, schemas, "HR");
        const QModelIndex tables = zeui_open_node(*edit, hr, model.index(0, 0, hr).data().toString());
        const QStringList hrTables = zeui_node_texts(*edit, tables);
        EXPECT_TRUE(hrTables.contains("JOBS") && hrTables.contains("EMPLOYEES")) << hrTables.join(",").toStdString();
        const QModelIndex jobs = model.index(hrTables.indexOf("JOBS"), 0, tables);
        edit->Tree().setCurrentIndex(jobs);
        Grab(frame, "navigator");
        ASSERT_TRUE(frame.Command(cmd::kModifyObject));
        EXPECT_EQ(Value(SessionSql("SELECT t.ZE_CARD FROM ZE_TABLE t JOIN ZE_OBJECT o ON o.ZE_ID = t.ZE_TABLE JOIN "
                                   "ZE_OBJECT s ON s.ZE_ID = o.ZE_PARENT JOIN ZE_OBJECT d ON d.ZE_ID = s.ZE_PARENT "
                                   "WHERE o.ZE_NAME = 'JOBS' AND s.ZE_NAME = 'HR' AND d.ZE_PARENT = :session")),
                  "1234");
    }

    // Analyze.
    void Analyze(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        auto* analyze = ShowPage<ZEUI_AnalysisPage>(a, 2);
        ASSERT_NE(analyze, nullptr);
        zeqtui::test::clickButton(analyze->itemAs<QPushButton>(ctl::kPerformAnalysis));
        Grab(frame, "analyze");
        EXPECT_EQ(AnalysisState(m_session), "2 1 0");
        // The missing index on ORDERS.CUSTOMER_ID, found from the
        // workload, proposed.
        EXPECT_EQ(ProposedIndexes(),
                  (std::vector<std::string>{"OE.ORDERS_CUSTOMER_ID_IX ON ORDERS (CUSTOMER_ID, ORDER_DATE)",
                                            "OE.ORDER_ITEMS_PRODUCT_ID_IX ON ORDER_ITEMS (PRODUCT_ID)"}));
    }

    // Review: the first parameter recommendation rejected.
    void Review(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        auto* review = ShowPage<ZEUI_RecommendationPage>(a, 3);
        ASSERT_NE(review, nullptr);
        QTreeWidget* tree = review->Tree();
        ASSERT_GT(tree->topLevelItemCount(), 3);
        QTreeWidgetItem* rejected = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !rejected; ++i) {
            if (tree->topLevelItem(i)->text(0).startsWith("Change open_cursors"))
                rejected = tree->topLevelItem(i);
        }
        ASSERT_NE(rejected, nullptr);
        m_rejected = rejected->text(0).toStdString();
        review->OnDoubleClick(rejected);
        EXPECT_EQ(review->ImageOf(rejected), ZEUI_IMAGE_REJECTED);
        tree->setCurrentItem(rejected);
        Grab(frame, "review");
        EXPECT_EQ(AnalysisState(m_session), "2 1 1");
    }

    // Generate Files' question on the rejected recommendation, then the two
    // reports' files.
    void ImplementDialogs(ModalScript& script)
    {
        script.step(zeres::dlg::kMessage, "rejected recommendations")
            .call([&](QDialog& d) { Grab(d, "implement-question"); })
            .click(ZEUI_ID_OK);
        script.step(zeres::dlg::kReportFile, "session data report")
            .call(InScratch("GUI_ROAD.lis"))
            .call([&](QDialog& d) {
                // Grabbed once the chooser lists the directory (it reads it
                // in the background): the columns with their values.
                auto* details = zeqtui::Window::of(&d)->fileChooser()->findChild<QTreeView*>("treeView");
                ASSERT_NE(details, nullptr);
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) > 0; }, 5000));
                Grab(d, "session-data-report");
            })
            .click(ctl::kOk);
        script.step(zeres::dlg::kMessage, "report with a rejected recommendation")
            .call([&](QDialog& d) { Grab(d, "analysis-report-question"); })
            .click(ZEUI_ID_OK);
        script.step(0, "analysis report file").call([&](QDialog& d) {
            // The name typed, then grabbed once the chooser lists the name's
            // folder (it reads it in the background).
            auto& chooser = static_cast<QFileDialog&>(d);
            chooser.selectFile(QString::fromStdString(m_scratch.Path("GUI_ROAD_analysis.lis")));
            auto* details = d.findChild<QTreeView*>("treeView");
            ASSERT_NE(details, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) > 0; }, 5000));
            Grab(d, "analysis-report");
            static_cast<QDialog&>(chooser).accept();
        });
    }
    // Implement: Generate Files; the reports.
    void Implement(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        auto* implement = ShowPage<ZEUI_ImplementPage>(a, 4);
        ASSERT_NE(implement, nullptr);
        Grab(frame, "implement");
        zeqtui::test::clickButton(implement->itemAs<QPushButton>(ctl::kGenerateFiles));

        // The reports.
        ASSERT_TRUE(frame.Command(cmd::kSessionDataReport));
        ASSERT_TRUE(frame.Command(cmd::kAnalysisReport));
    }

    // The session collected again with the Setup Collection defaults (its
    // schemas replaced), then its session data report again.
    void CollectAgainDialogs(ModalScript& script)
    {
        script.step(zeres::dlg::kMessage, "collect the analysed session again").click(ZEUI_ID_YES);
        script.step(ModalScript::kAny, "setup collection with the defaults").call([&](QDialog& d) {
            auto& sheet = dynamic_cast<ZEUI_CollectPropSheet&>(d);
            for (int i = 0; i < sheet.pageCount(); ++i)
                ASSERT_TRUE(sheet.setActivePage(i));
            // The schemas the user chooses (the page's one choice without a
            // default): Get Schemas, the application owners moved to Collect.
            ASSERT_TRUE(sheet.setActivePage(2));
            auto* schemaPage = dynamic_cast<ZEUI_CollectSchemaView*>(sheet.View(2));
            ASSERT_NE(schemaPage, nullptr);
            zeqtui::test::clickButton(schemaPage->itemAs<QPushButton>(zeres::ctl::kGetSchemas));
            QTreeWidget* left = schemaPage->Trees().Tree(ZEUI_ChoiceTree::DoNotCollect);
            for (const char* owner : {"HR", "OE", "SALES"}) {
                const QList<QTreeWidgetItem*> found = left->findItems(owner, Qt::MatchExactly);
                if (found.empty())
                    continue;  // (listed under Collect already)
                left->setFocus();
                left->setCurrentItem(found.front());
                zeqtui::test::clickButton(schemaPage->itemAs<QPushButton>(zeres::ctl::kMoveToCollect));
            }
            EXPECT_GE(schemaPage->Trees().Tree(ZEUI_ChoiceTree::Collect)->topLevelItemCount(), 3);
            Grab(d, "setup-collection-defaults");
            auto* ok = sheet.itemAs<QPushButton>(ctl::kOk);
            ASSERT_TRUE(ok->isEnabled());
            zeqtui::test::clickButton(ok);
        });
        script.step(zeres::dlg::kReportFile, "session data report after the defaults")
            .call(InScratch("GUI_ROAD_again.lis"))
            .click(ctl::kOk);
    }
    // The repository as the road left it (compared with zetune's after the
    // run); then the collection with the defaults and the report after it.
    void CollectWithTheDefaults(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        RepositorySnapshot();
        zeqtui::test::clickButton(ShowPage<ZEUI_CollectPage>(a, 0)->itemAs<QPushButton>(zeres::ctl::kSetupCollection));
        ASSERT_TRUE(frame.Command(cmd::kSessionDataReport));
    }

    // After the collection: the Review and Implement pages say that the
    // session changed after its last analysis and to analyse it again; the
    // recommendations still shown are greyed as the earlier analysis's.
    void AfterTheCollection(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        auto* review = ShowPage<ZEUI_RecommendationPage>(a, 3);
        ASSERT_NE(review, nullptr);
        EXPECT_FALSE(review->EarlierLabel()->isHidden());
        EXPECT_TRUE(review->EarlierLabel()->text().startsWith("The session changed after its last analysis"))
            << review->EarlierLabel()->text().toStdString();
        QTreeWidget* tree = review->Tree();
        ASSERT_GT(tree->topLevelItemCount(), 0);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            EXPECT_EQ(tree->topLevelItem(i)->toolTip(0).toStdString(),
                      "From the analysis made before the session changed.");
        Grab(frame, "review-after-collection");
        auto* implement = ShowPage<ZEUI_ImplementPage>(a, 4);
        ASSERT_NE(implement, nullptr);
        EXPECT_EQ(implement->List().List().RowCount(), 0);
        EXPECT_FALSE(implement->itemAs<QPushButton>(ctl::kGenerateFiles)->isEnabled());
        EXPECT_FALSE(implement->NoticeLabel()->isHidden());
        EXPECT_TRUE(implement->NoticeLabel()->text().contains("perform the analysis again"))
            << implement->NoticeLabel()->text().toStdString();
        Grab(frame, "implement-after-collection");
    }

    // Close.
    void Close(ZEUI_Application& a)
    {
        ZEUI_MainFrame& frame = *a.MainFrame();
        ASSERT_TRUE(frame.Command(cmd::kFileClose));
        EXPECT_FALSE(a.Document()->HasSession());
        Grab(frame, "closed");
    }

    // The files and the reports the road wrote.
    void CheckFilesAndReports()
    {
        // The files: the index script creates the missing index; the
        // rejected parameter is left commented out of the parameter file.
        std::vector<std::string> files;
        for (const auto& f : fs::directory_iterator(m_files))
            files.push_back(f.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"DEMO_idx.sql", "DEMO_ts.sql", "DEMO_usr.sql", "init_DEMO.ora"}));
        const std::string indexes = FileText(m_files + "/DEMO_idx.sql");
        EXPECT_NE(indexes.find("ORDERS_CUSTOMER_ID_IX"), std::string::npos) << indexes;
        const std::string parameters = FileText(m_files + "/init_DEMO.ora");
        EXPECT_TRUE(std::regex_search(parameters, std::regex("\n#rejected: open_cursors = "))) << parameters;
        EXPECT_FALSE(std::regex_search(parameters, std::regex("\nopen_cursors = "))) << parameters;
        EXPECT_EQ(m_rejected.rfind("Change open_cursors to ", 0), 0u);
        // The reports: every schema's section; the recommendations and why.
        const std::string report = FileText(m_scratch.Path("GUI_ROAD.lis"));
        for (const char* schema : {"HR", "OE", "SALES"})
            EXPECT_NE(report.find(std::string("Schema report: ") + schema), std::string::npos) << schema;
        const std::string analysis = FileText(m_scratch.Path("GUI_ROAD_analysis.lis"));
        EXPECT_NE(analysis.find("ORDERS_CUSTOMER_ID_IX"), std::string::npos) << analysis;
        // The report after the collection with the defaults is whole, down to
        // the workload's columns, and alone in its directory.
        const std::string again = FileText(m_scratch.Path("GUI_ROAD_again.lis"));
        for (const char* part : {"Schema report: HR", "Schema report: SALES", "Requests", "WHERE"})
            EXPECT_NE(again.find(part), std::string::npos) << part;
        for (const auto& f : fs::directory_iterator(m_scratch.Path()))
            EXPECT_EQ(f.path().filename().string().rfind(".zefl-", 0), std::string::npos) << f.path();
    }

    // zetune's road with the same choices on the other copy: the same rows,
    // table by table, and the same files and reports, the rejected
    // recommendation aside.
    void CompareWithZetune()
    {
        const std::string report = FileText(m_scratch.Path("GUI_ROAD.lis"));
        const std::string analysis = FileText(m_scratch.Path("GUI_ROAD_analysis.lis"));
        const std::string zetuneFiles = m_scratch.Path("zetune-files");
        fs::create_directory(zetuneFiles);
        ZetuneRoad(zetuneFiles);
        std::map<std::string, RowSet> gui = SessionRows(m_snapshot, "GUI_ROAD", m_rejected);
        std::map<std::string, RowSet> zetune = SessionRows(m_zetune + "/repo.db", "GUI_ROAD", m_rejected);
        EXPECT_GT(gui["ZE_OBJECT"].size(), 100u);
        EXPECT_GT(gui["ZE_REQUEST"].size(), 5u);
        EXPECT_GT(gui["ZE_VALIDATE"].size(), 4u);
        std::set<std::string> tables;
        for (const auto& [table, rows] : gui)
            tables.insert(table);
        for (const auto& [table, rows] : zetune)
            tables.insert(table);
        for (const std::string& table : tables) {
            const auto aside = CountsAside().find(table);
            EXPECT_EQ(Difference(table, gui[table], zetune[table]), "")
                << table << (aside != CountsAside().end() ? " (counts aside: " + aside->second + ")" : "");
        }
        for (const char* file : {"DEMO_idx.sql", "DEMO_ts.sql", "DEMO_usr.sql", "init_DEMO.ora"})
            EXPECT_EQ(Comparable(FileText(m_files + "/" + file), "open_cursors"),
                      Comparable(FileText(zetuneFiles + "/" + file), "open_cursors"))
                << file;
        // (The instance's computer, the requests' names and the instance's
        // statistics aside, as in the rows.)
        char host[256] = "";
        gethostname(host, sizeof host - 1);
        const auto systemAside = [](const std::string& text, const std::string& system) {
            const std::string lines =
                std::regex_replace(text, std::regex("\\n(demo +demo +)" + system + "\\n"), "\n$1<system>\n");
            return std::regex_replace(std::regex_replace(lines, std::regex("\\n" + system + " *\\n"), "\n<system>\n"),
                                      std::regex("REQ_[0-9]+"), "REQ");
        };
        EXPECT_EQ(systemAside(Comparable(WithoutStatistics(report)), "demo"),
                  systemAside(Comparable(WithoutStatistics(FileText(zetuneFiles + "/GUI_ROAD.lis"))), host));
        EXPECT_EQ(Comparable(analysis, "open_cursors"),
                  Comparable(FileText(zetuneFiles + "/GUI_ROAD_analysis.lis"), "open_cursors"));
    }

    // The files run on zetune's copy of the instance with cvnadm; a second
    // collection finds the index, the storage and the user's tablespace
    // changed, and open_cursors (rejected) as it was.
    void RunTheFilesOnTheInstance()
    {
        const long database = std::stol(
            RowsIn(m_snapshot, SessionSql("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 100 AND ZE_PARENT = :session"))
                .front());
        const std::vector<std::string> before = Changed(m_snapshot, database);
        ASSERT_EQ(before.size(), 4u) << ::testing::PrintToString(before);
        EXPECT_EQ(before[0], "ORDERS_CUSTOMER_ID_IX|16|CUSTOMER_ID, ORDER_DATE");
        const std::string log = m_scratch.Path("cvnadm.log");
        for (const char* file : {"DEMO_idx.sql", "DEMO_ts.sql", "DEMO_usr.sql"})
            EXPECT_EQ(Cvnadm("run", m_zetune + "/demo.db", m_files + "/" + file, log), 0) << file << FileText(log);
        EXPECT_EQ(Cvnadm("params", m_zetune + "/demo.db", m_files + "/init_DEMO.ora", log), 0) << FileText(log);
        const std::vector<std::string> after = Changed(m_zetune + "/repo.db", CollectAgain());
        EXPECT_EQ(after,
                  (std::vector<std::string>{"ORDERS_CUSTOMER_ID_IX|0|CUSTOMER_ID, ORDER_DATE", "USERS|2|10", "HR|TOOLS",
                                            before[3]}));
        EXPECT_NE(before[1], after[1]);
        EXPECT_NE(before[2], after[2]);
    }

protected:
    std::string m_zetune;
    std::string m_files;
    std::string m_snapshot;
    long m_session = ZEVA_MISSING;
    int m_grabs = 0;
    std::string m_rejected;
    long m_collector = -1;
};

}  // namespace

TEST_F(GuiRoad, OneSessionFromLogonToTheImplementationFiles)
{
    using Dialogs = void (GuiRoad::*)(ModalScript&);
    using Act = void (GuiRoad::*)(ZEUI_Application&);
    ModalScript script;
    for (const Dialogs dialogs : {&GuiRoad::NewSessionDialogs, &GuiRoad::CollectDialogs, &GuiRoad::EditTableDialogs,
                                  &GuiRoad::ImplementDialogs, &GuiRoad::CollectAgainDialogs})
        (this->*dialogs)(script);
    ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, Parts());
    zeui_post_in_loop(app, [&](ZEUI_Application& a) {
        for (const Act act :
             {&GuiRoad::NewSession, &GuiRoad::Collect, &GuiRoad::EditTable, &GuiRoad::Analyze, &GuiRoad::Review,
              &GuiRoad::Implement, &GuiRoad::CollectWithTheDefaults, &GuiRoad::AfterTheCollection, &GuiRoad::Close}) {
            (this->*act)(a);
            if (HasFatalFailure())
                return;
        }
    });
    EXPECT_EQ(app.Run(), ZEUI_EXIT_OK);
    CheckFilesAndReports();
    CompareWithZetune();
    RunTheFilesOnTheInstance();
}
