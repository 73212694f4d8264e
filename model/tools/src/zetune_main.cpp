// zetune [DIRECTORY]: the tuning road on the demo setting, the suite's main
// job. Builds the demo setting into DIRECTORY (default: demo) with
// build-demo unless the directory holds one already (an existing directory
// is never overwritten; one that is half built, shared with other users,
// read-only or reaching outside itself is refused), logs on to the demo
// repository as ANALYST, makes a new tuning session ROAD_<n> (the demo
// database, the demo instance reached directly as SYSTEM and through the
// link DEMOLINK, the local computer), collects the instances' parameters and
// statistics, the database's figures with its tablespaces, users and public
// synonyms, and every application schema of the demo database (not the
// dictionary's own owners SYS and SYSTEM) with the tool's own
// statistics, all with the collection driver, analyses the session with the
// example rule file zetune_analysis.krl beside the program (or the caller's
// bootstrap rules), writes the session data report, the analysis report
// and the session's implementation files (scripts and parameter files) and
// the definition
// file of every schema (ROAD_<n>_<owner>.sql, which the collection's
// SQL-file step reads back) with its volume file beside it
// (ROAD_<n>_<owner>.vol, the table and column cardinalities, read after the
// definitions) into the directory as new private files and
// prints a summary (the session, each instance, each schema's tables and
// indexes, the files).
//
// Passwords come from CVN_DEMO_PASSWORD (SYSTEM, default "manager") and
// ZE_DEMO_PASSWORD (ANALYST, default "analyst"), as build-demo takes them;
// they are never printed. Progress goes to the standard error stream (a
// line a step), the summary to the standard output.
//
// Exit status: 0 on success (and for --help); 1 when a step failed, the run
// was interrupted (SIGINT, SIGTERM) or the arguments are wrong (the
// numbered messages go to the standard error stream; the session, its
// collection and its reports are kept together or not at all: the files
// are published once the session is committed).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zeau_audit.h"
#include "zecl_command_line.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeid_index.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefl_channel.h"
#include "zemm_message.h"
#include "zels_lschema.h"
#include "zevl_volume.h"
#include "zeob_database.h"
#include "zeob_tunesession.h"
#include "zerc_repcontrol.h"
#include "zest_string.h"
#include "zest_visible.h"
#include "zetu_demo.h"
#include "zetu_msgids.h"
#include "zetu_output.h"
#include "zetu_road.h"
#include "zeut_msgids.h"
#include "zeut_workbench.h"
#include "zeva_int.h"
#include "zevd_validate.h"

namespace {

// Sections of the session data report: database name and version, the
// instances with their parameters and statistics, the schemas with their
// objects, the tablespaces, the public synonyms, the database users, the
// systems, the user rules.
constexpr long kReportSections = ZEOB_K_REPORT_DATABASE | ZEOB_K_REPORT_INSTANCES | ZEOB_K_REPORT_SCHEMAS |
    ZEOB_K_REPORT_TABLESPACES | ZEOB_K_REPORT_PUBLIC_SYNONYMS | ZEOB_K_REPORT_USERS | ZEOB_K_REPORT_ENVIRONMENT |
    ZEOB_K_REPORT_WORKLOAD | ZEOB_K_REPORT_RULES;

// The demo workload zetune imports, installed beside the program.
constexpr const char* kWorkloadFile = "zetune_workload.kwf";

// A line of zetune's: the catalogue's text of id with its arguments, each
// noun in the form its count asks for.
std::string Text(long id, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                 const ZEST_Arg& a3 = ZEST_Arg(), const ZEST_Arg& a4 = ZEST_Arg(), const ZEST_Arg& a5 = ZEST_Arg())
{
    const ZEST_Arg* args[] = {&a1, &a2, &a3, &a4, &a5};
    ZEST_String pattern;
    ZEST_String text;
    if (pattern.LoadMessage(id) != 0)
        text.Format(ZEST_String(zest_choose_forms(pattern.View(), args).c_str()), a1, a2, a3, a4, a5);
    else
        text.Format(id, a1, a2, a3, a4, a5);
    return std::string(text.View());
}

// Progress a person can follow: the messages of one step (those whose
// first two words agree once their figures are left aside: "Importing
// request ...", "12 requests exported ...") make one line. On a terminal
// that line is rewritten in place as the step goes on; elsewhere a step's
// last message is written when the next one begins or the progress ends.
// The names a message carries come from the target, so its control
// characters are made visible (no terminal command of its own).
class Progress_lines {
public:
    void Show(const ZEST_String& text)
    {
        const std::string line = "zetune: " + zest_visible(text.View());
        const std::string step = Step(line);
        const bool next = !m_step.empty() && step != m_step;
        if (m_terminal) {
            std::fprintf(stderr, "%s\r%s\033[K", next ? "\n" : "", line.c_str());
            std::fflush(stderr);
        } else if (next) {
            std::fprintf(stderr, "%s\n", m_last.c_str());
        }
        m_step = step;
        m_last = line;
    }
    // Ends the line of the last step, before anything else is written.
    void End()
    {
        if (m_step.empty())
            return;
        if (m_terminal)
            std::fputc('\n', stderr);
        else
            std::fprintf(stderr, "%s\n", m_last.c_str());
        m_step.clear();
        m_last.clear();
    }

private:
    // The first two words of line with its digits left out.
    static std::string Step(const std::string& line)
    {
        std::string step;
        int words = 0;
        bool in_word = false;
        for (const char c : line.substr(line.find(' ') + 1)) {
            if (c >= '0' && c <= '9')
                continue;
            if (c == ' ') {
                if (in_word && ++words == 2)
                    break;
                in_word = false;
            } else {
                in_word = true;
            }
            step += c;
        }
        return step;
    }

    bool m_terminal = ::isatty(STDERR_FILENO) != 0;
    std::string m_step;
    std::string m_last;
};

Progress_lines g_progress;

void Progress(const ZEST_String& text)
{
    g_progress.Show(text);
}

// What the analysis rules write themselves (PRINTF, PRINT, the SHOW
// listings) while they run: no other channel takes output then, so without
// this one it would be lost. Each line goes to the standard error stream on
// a line of its own after the progress line, its control characters made
// visible; a line not ended yet waits for its end or the end of the rules.
class Rule_output : public ZEFL_IO_Channel {
public:
    Rule_output() : ZEFL_IO_Channel(nullptr) { }
    Rule_output(const Rule_output&) = delete;
    Rule_output& operator=(const Rule_output&) = delete;
    ~Rule_output() override
    {
        if (!m_pending.empty())
            Line(m_pending);
    }
    ZEEL_Element* Clone() const override { return new Rule_output(); }
    long Allow_output() const override { return 1; }

protected:
    void Write_text(const ZEST_String& text) override { Add(text.View()); }
    void Write_error(const ZEST_String& text) override { Add(text.View()); }

private:
    void Add(std::string_view text)
    {
        m_pending.append(text);
        for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos; m_pending.erase(0, end + 1))
            Line(m_pending.substr(0, end));
    }
    static void Line(const std::string& line)
    {
        g_progress.End();
        std::fprintf(stderr, "%s\n", zest_visible(line).c_str());
        std::fflush(stderr);
    }

    std::string m_pending;
};

std::string Setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// Builds or checks the demo setting in dir (zetu_demo.h); returns the
// absolute directory. build-demo gets where cvnadm, cvnwork and the schema
// script are.
std::string PrepareDemo(const std::string& dir)
{
    setenv("CVNADM", Setting("CVNADM", ZETUNE_CVNADM).c_str(), 1);
    setenv("CVNWORK", Setting("CVNWORK", ZETUNE_CVNWORK).c_str(), 1);
    setenv("ZEOBJ_SCHEMA", Setting("ZEOBJ_SCHEMA", ZETUNE_SCHEMA).c_str(), 1);
    return zetu_prepare_demo(dir, ZETUNE_BUILD_DEMO);
}

// Logs on to the demo repository as ANALYST and passes the version
// control's log-on check (the first log-on makes the control row and loads
// the default user rules).
void Logon()
{
    // The check may upgrade the repository with the compiled upgrade module
    // beside the libraries. These are the defaults of an installation; the
    // store's and the caller's own settings win.
    setenv("kb_binary_extension", ".kbb", 0);
    setenv("kb_activate_style", "binary", 0);
    ZEST_String logon(("analyst/" + Setting("ZE_DEMO_PASSWORD", "analyst") + "@repo").c_str());
    ZEDB_ConnectionMgr::ConnectToRepository(logon);
    logon.Copy(std::string(logon.View().size(), ' ').c_str());
    ZERC_RepControl control;
    control.Validate();
}

// ROAD_<n> with the smallest n that no session has.
std::string FreeSessionName()
{
    for (long n = 1;; ++n) {
        ZEOB_Tunesession s;
        s.Parent(0);
        s.Name(ZEST_String(("ROAD_" + std::to_string(n)).c_str()));
        if (!s.Exists(0))
            return std::string(s.Name().View());
    }
}

// The count that sql gives for the id bound as :1.
long Count(const char* sql, long of)
{
    ZEVA_Int id(static_cast<int32_t>(of));
    ZEVA_Int n(ZEVA_MISSING);
    ZELI_List binds(ZELI_REFERENCE);
    ZELI_List results(ZELI_REFERENCE);
    binds.Append(&id, ZELI_REFERENCE);
    results.Append(&n, ZELI_REFERENCE);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(ZEST_String(sql), &binds, &results);
    txn.Commit();
    return n.Int();
}

// The command an administrator runs to apply file to the target database
// whose file is instance: cvnadm's verb (run, params), as one line a shell
// takes as it stands.
std::string ApplyCommand(const char* verb, const std::string& instance, const std::string& file)
{
    return zetu_shell_word(Setting("CVNADM", ZETUNE_CVNADM)) + " " + verb + " " + zetu_shell_word(instance) + " " +
        zetu_shell_word(file);
}

// The analysis report of the session: its findings and recommendations
// with the audit text that says why.
std::string AnalysisReportName(const std::string& session_name)
{
    return session_name + "_analysis.lis";
}

// Writes the session data report into output's staging directory as
// report, the analysis report (the model's writer, as the GUI's command
// writes it), then the analysed session's implementation files, each staged
// as <session>_<the generator's name>, in the generator's order.
void WriteReports(ZETU_Road& road, ZETU_Output& output, const std::string& session_name, const std::string& report)
{
    ZEOB_Tunesession session;
    session.Id(road.Session());
    session.SelectById();
    session.Session_Data_Report(ZEST_String(output.Staged(report).c_str()), kReportSections);
    ZEAU_Audit audit;
    audit.Id(road.Session());
    audit.Report(ZEST_String(output.Staged(AnalysisReportName(session_name)).c_str()));
    const std::string scratch = output.Scratch();
    for (const std::string& file : road.Implement(scratch))
        output.Adopt(scratch + "/" + file, session_name + "_" + file);
}

// The schemas of the database (id, name), by name.
std::vector<std::pair<long, std::string>> Schemas(long database)
{
    ZEVA_Int parent(static_cast<int32_t>(database));
    ZEVA_Int id(ZEVA_MISSING);
    ZEST_String name;
    ZELI_List binds(ZELI_REFERENCE);
    ZELI_List results(ZELI_REFERENCE);
    binds.Append(&parent, ZELI_REFERENCE);
    results.Append(&id, ZELI_REFERENCE);
    results.Append(&name, ZELI_REFERENCE);
    std::vector<std::pair<long, std::string>> schemas;
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String("SELECT ZE_ID, ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_PARENT = :1 "
                               "ORDER BY ZE_NAME"),
                   &binds, &results);
    while (txn.Select() == ZEDB_K_ROW)
        schemas.emplace_back(id.Int(), std::string(name.View()));
    txn.CloseStream();
    txn.Commit();
    return schemas;
}

// The summary's lines on each schema of the database, by name: its tables
// and views, the indexes collected from the target and, apart from them,
// those the analysis proposes.
void SchemaSummary(long database, std::vector<std::string>& lines)
{
    const std::string indexes = "SELECT COUNT(*) FROM ZE_OBJECT o, ZE_INDEX x WHERE o.ZE_TYPE = 408 AND "
                                "o.ZE_PARENT = :1 AND x.ZE_INDEX = o.ZE_ID AND (x.ZE_FLAGS & " +
        std::to_string(ZEID_K_PROPOSED) + ")";
    for (const auto& [schema, schema_name] : Schemas(database)) {
        lines.push_back(Text(ZETU_MSG_SCHEMA, zest_visible(schema_name).c_str(),
                             Count("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = :1", schema),
                             Count((indexes + " = 0").c_str(), schema), Count((indexes + " <> 0").c_str(), schema)));
    }
}

// A schema's files: its owner, its definition file and its volume file.
struct SchemaFiles {
    std::string owner, definitions, volumes;
};

// The definition file of every schema of the database (all its kinds, no
// rule file) and its volume file, staged in output; by owner.
std::vector<SchemaFiles> WriteDefinitions(long database, ZETU_Output& output, const std::string& session_name)
{
    std::vector<SchemaFiles> files;
    for (const auto& [schema_id, owner] : Schemas(database)) {
        SchemaFiles written{owner, zetu_definition_file_name(session_name, schema_id, owner),
                            zetu_volume_file_name(session_name, schema_id, owner)};
        ZELS_Lschema schema;
        schema.Id(schema_id);
        schema.Flags(ZELS_K_KINDS);
        schema.Export(ZEST_String(output.Staged(written.definitions).c_str()));
        ZEVL_Volume volumes;
        volumes.Lschema(schema_id);
        volumes.Export(ZEST_String(output.Staged(written.volumes).c_str()));
        files.push_back(written);
    }
    return files;
}

// The summary's lines on the session, its database, each instance and each
// schema.
std::vector<std::string> Summary(const ZETU_Road& road, const std::string& dir, const std::string& name,
                                 const std::vector<std::string>& instances)
{
    ZEOB_Database database;
    database.Id(road.Database());
    database.SelectById();
    std::vector<std::string> lines{
        Text(ZETU_MSG_SESSION, name.c_str(), road.Session(), zest_visible(database.Name()), dir.c_str())};
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const long id = road.Instances()[i];
        lines.push_back(Text(ZETU_MSG_INSTANCE, instances[i].c_str(),
                             Count("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = :1", id),
                             Count("SELECT COUNT(*) FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = :1", id)));
    }
    std::string owners, left_out;
    for (const auto& schema : Schemas(road.Database()))
        owners += (owners.empty() ? "" : ", ") + zest_visible(schema.second);
    for (const char* owner : ZETU_DICTIONARY_OWNERS)
        left_out += (left_out.empty() ? "" : ", ") + std::string(owner);
    lines.push_back(Text(ZETU_MSG_OWNERS, owners.c_str(), left_out.c_str()));
    SchemaSummary(road.Database(), lines);
    const ZETU_Road::WorkloadCounts w = road.CountWorkload();
    lines.push_back(Text(ZETU_MSG_WORKLOAD, w.applications, w.programs, w.transactions, w.requests, w.view_requests));
    // The statements of the workload file left out, by cause, each told
    // with its line.
    if (w.dropped.Total() > 0) {
        lines.push_back(Text(ZETU_MSG_WORKLOAD_DROPPED, w.dropped.Total(), w.dropped.count[ZEWK_Workload::DROP_SYNTAX],
                             w.dropped.count[ZEWK_Workload::DROP_MISFIT],
                             w.dropped.count[ZEWK_Workload::DROP_DUPLICATE],
                             w.dropped.count[ZEWK_Workload::DROP_OTHER]));
        // A message of several lines (a syntax error's expected words)
        // keeps them, indented under its first.
        for (const std::string& told : w.dropped.messages) {
            std::string line = "  ";
            for (const char c : zest_visible(told, true))
                line += c == '\n' ? std::string("\n  ") : std::string(1, c);
            lines.push_back(line);
        }
    }
    for (const ZEWK_Workload::Cache_count& c : road.SharedSqlCounts()) {
        if (!c.same_as.View().empty()) {
            lines.push_back(Text(ZETU_MSG_SHARED_SQL_SAME, zest_visible(c.instance), zest_visible(c.same_as)));
            continue;
        }
        // The statements read are those taken and those skipped or left
        // out, each by its reason; the statements taken make a request per
        // parsing schema, kept, dropped or not stored.
        const long left_out = c.cut + c.too_large + c.empty + c.zero_byte;
        const long taken = c.read - c.own - c.dictionary - left_out;
        lines.push_back(Text(ZETU_MSG_SHARED_SQL, zest_visible(c.instance), c.read, taken, c.own, c.dictionary));
        if (left_out > 0)
            lines.push_back(Text(ZETU_MSG_SHARED_SQL_LEFT_OUT, zest_visible(c.instance), left_out, c.cut, c.too_large,
                                 c.empty + c.zero_byte));
        if (c.more_schemas + c.dropped + c.failed > 0)
            lines.push_back(Text(ZETU_MSG_SHARED_SQL_REQUESTS, zest_visible(c.instance), taken + c.more_schemas,
                                 c.Kept(), c.dropped, c.failed));
    }
    return lines;
}

// Writes the pending messages to the standard error stream, each text once:
// two steps that leave out the same object (a table too big for the
// repository is refused by the tablespaces' segments and by its schema)
// say the same, and one line tells it.
void DumpMessagesOnce()
{
    std::vector<std::pair<long, std::string>> told;
    for (long i = 0; i < ZEMM_Message::Count();) {
        ZEMM_Message* message = ZEMM_Message::Pending(i);
        std::pair<long, std::string> line(message->Id(), std::string(message->Message().View()));
        if (std::find(told.begin(), told.end(), line) == told.end()) {
            told.push_back(std::move(line));
            ++i;
            continue;
        }
        message->RemoveFromList();
        delete message;
    }
    ZEMM_Message::DumpMessages(stderr);
}

// Logs off when a failure leaves the repository connected; what that
// log-off signals is dropped, the failure's own messages stay pending.
class LogoffOnFailure {
public:
    LogoffOnFailure() = default;
    LogoffOnFailure(const LogoffOnFailure&) = delete;
    LogoffOnFailure& operator=(const LogoffOnFailure&) = delete;
    ~LogoffOnFailure()
    {
        if (!ZEDB_ConnectionMgr::RepositoryConnected())
            return;
        ZEMM_DiscardScope scope;
        try {
            ZEDB_ConnectionMgr::DisconnectRepository();
        } catch (const ZEEX_Exception&) {
            // The connection is discarded all the same.
        }
    }
};

// Publishes the staged files of the committed session. Should that fail
// (something put in the way since the check, a full disk), the files
// published so far go again and so does the session, so that neither stays
// without the other; the failure is rethrown. No interrupt stops this.
std::vector<std::string> Publish(ZETU_Output& output, long session)
{
    zeut_disable_ctrl_c();
    try {
        std::vector<std::string> published = output.Publish();
        zeut_enable_ctrl_c();
        return published;
    } catch (const ZEEX_Exception&) {
        try {
            ZEDB_ReadWriteRepositoryTxn txn;
            ZEOB_Tunesession committed;
            committed.Id(session);
            committed.SelectById();
            committed.Delete(0);
            txn.Commit();
        } catch (const ZEEX_Exception&) {
            // Its messages follow the failure's own.
        }
        zeut_enable_ctrl_c();
        throw;
    }
}

// Whether the repository holds the tuning session id under name.
bool Committed(long id, const std::string& name)
{
    ZEVA_Int session(static_cast<int32_t>(id));
    ZEST_String named(name.c_str());
    ZEVA_Int n(ZEVA_MISSING);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(ZEST_String("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = :1 AND ZE_TYPE = 10 AND ZE_NAME = :2"),
               ZEDB_Values{&session, &named}, ZEDB_Values{&n});
    txn.Commit();
    return n.Int() > 0;
}

// Finishes what runs on dir that did not end left in their staging
// directories (the caller holds the repository's write lock, so no other
// run commits meanwhile): the files of a committed session are published,
// each directory of a session the repository does not hold is removed; a
// line for each says what became of it, and one whose files stay
// incomplete names the session, what stood in the way and where its files
// wait.
void FinishLeftovers(const std::string& dir)
{
    for (const ZETU_Leftover& left : zetu_finish_publications(dir, Committed)) {
        if (left.removed) {
            zeut_wip_message(ZETU_MSG_REMOVED, left.staging.c_str());
            continue;
        }
        if (left.session.empty())
            continue;
        if (!left.published.empty()) {
            std::string files;
            for (const std::string& file : left.published)
                files += (files.empty() ? "" : ", ") + file;
            Progress(ZEST_String(Text(ZETU_MSG_PUBLISHED_LEFTOVER, left.session.c_str(),
                                      static_cast<long>(left.published.size()), files.c_str())
                                     .c_str()));
        }
        if (!left.blocked.empty() && left.reason.empty())
            Progress(ZEST_String(Text(ZETU_MSG_LEFTOVER_IN_THE_WAY, left.session.c_str(), left.blocked.c_str(),
                                      left.waiting, left.staging.c_str())
                                     .c_str()));
        else if (!left.blocked.empty())
            Progress(ZEST_String(Text(ZETU_MSG_LEFTOVER_FAILED, left.session.c_str(), left.blocked.c_str(),
                                      left.reason.c_str(), left.waiting, left.staging.c_str())
                                     .c_str()));
    }
}

// The signal that interrupted the run (SIGINT, SIGTERM), 0 while none did,
// and the workbench's interrupt handler, which the run's own hands it on
// to: the next progress message ends the run in the cancel (7011).
volatile sig_atomic_t g_signal = 0;
void (*g_interrupt)(int) = nullptr;

void OnSignal(int signal)
{
    if (g_signal == 0)
        g_signal = signal;
    if (g_interrupt != nullptr)
        g_interrupt(signal);
}

// SIGINT and SIGTERM end the run at its next progress message, with its
// scratch removed and nothing of the new session kept.
void InstallSignalHandlers()
{
    zeut_install_interrupt_handler();
    struct sigaction action;
    ::sigaction(SIGINT, nullptr, &action);
    g_interrupt = action.sa_handler;
    action.sa_handler = OnSignal;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// The repository of the run, for the message that says it is busy.
std::string g_repository;
// The setting that holds the password of the log-on under way: the
// analyst's for the repository, then SYSTEM's for the demo instance. A
// refused log-on names it, so that the user knows what to set.
const char* g_password_setting = "ZE_DEMO_PASSWORD";

void Run(const std::string& argument)
{
    const std::string dir = PrepareDemo(argument);
    g_repository = dir + "/repo.db";
    setenv("CVN_SERVICES", (dir + "/services").c_str(), 1);
    zetu_check_services(dir, {"repo", "demo"});
    // The demo instance's database file, which the printed commands apply
    // the implementation files to.
    std::string instance_file, error;
    CVN_ResolveService("demo", &instance_file, &error);
    LogoffOnFailure logoff;
    g_password_setting = "ZE_DEMO_PASSWORD";
    Logon();
    g_password_setting = "CVN_DEMO_PASSWORD";
    std::vector<std::string> lines;
    {
        // The session, its collection and its reports are kept together or
        // not at all: the reports are staged, the session committed, and
        // only then are the reports published, so that no report ever
        // stands for a session the repository does not hold (a run killed
        // before the commit leaves its staging directory alone, which the
        // next run removes). The write lock is taken first, so that a second
        // run waits for this one before it picks its session's name.
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String("UPDATE ZE_REP_CONTROL SET ZE_REPOS_VERSION = ZE_REPOS_VERSION"), nullptr);
        FinishLeftovers(dir);
        const std::string name = FreeSessionName();
        const std::vector<std::string> instances{"direct", "linked"};
        const std::string report = name + ".lis";
        ZETU_Output output(dir);
        output.CheckFree(report);
        output.CheckFree(AnalysisReportName(name));
        const std::string workload = name + ".kwf";
        output.CheckFree(workload);
        ZETU_Road road;
        ZEOB_Instance direct;
        direct.Username(ZEST_String("SYSTEM"));
        direct.Password(ZEST_String(Setting("CVN_DEMO_PASSWORD", "manager").c_str()));
        direct.ServiceName(ZEST_String("demo"));
        ZEOB_Instance linked;
        linked.LinkName(ZEST_String("DEMOLINK"));
        road.NewSession(name, {{"direct", direct}, {"linked", linked}});
        road.Collect();
        road.ImportWorkload(zetu_program_directory() + "/" + kWorkloadFile);
        road.ImportSharedSql();
        {
            ZETU_AnalysisRules rules(zetu_program_directory());
            Rule_output rule_output;
            road.Analyse();
        }
        WriteReports(road, output, name, report);
        road.ExportWorkload(output.Staged(workload));
        const auto definitions = WriteDefinitions(road.Database(), output, name);
        lines = Summary(road, dir, name, instances);
        // A converged analysis says so beside the report that says what it
        // compared.
        if (ZEVD_Validate::FindingCount(road.Session()) == 0)
            lines.push_back(Text(ZETU_MSG_NO_RECOMMENDATIONS));
        output.CheckStagedFree();
        // The last point at which an interrupt ends the run.
        if (zeut_poll_ctrl_c())
            zeex_signal_throw<ZEEX_Warning>(ZEUT_MSG_CANCELLED);
        // Should the run be killed after the commit, the next one finds
        // which session the staged files are of.
        output.ForSession(road.Session(), name);
        txn.Commit();
        // From here on the run goes to its end: an interrupt waits.
        zeut_disable_ctrl_c();
        for (const std::string& file : Publish(output, road.Session())) {
            const auto definition = std::find_if(definitions.begin(), definitions.end(),
                                                 [&](const auto& d) { return file == dir + "/" + d.definitions; });
            const auto volume = std::find_if(definitions.begin(), definitions.end(),
                                             [&](const auto& d) { return file == dir + "/" + d.volumes; });
            if (definition != definitions.end())
                lines.push_back(Text(ZETU_MSG_DEFINITION, zest_visible(definition->owner).c_str(), file.c_str()));
            else if (volume != definitions.end())
                lines.push_back(Text(ZETU_MSG_VOLUMES, zest_visible(volume->owner).c_str(), file.c_str()));
            else if (file == dir + "/" + AnalysisReportName(name))
                lines.push_back(Text(ZETU_MSG_ANALYSIS_REPORT, file.c_str()));
            else if (file.ends_with(".kwf"))
                lines.push_back(Text(ZETU_MSG_WORKLOAD_FILE, file.c_str()));
            else if (file.ends_with(".ora"))
                lines.push_back(
                    Text(ZETU_MSG_PARAMETER_FILE, file.c_str(), ApplyCommand("params", instance_file, file).c_str()));
            else if (file.ends_with(".sql"))
                lines.push_back(Text(ZETU_MSG_SCRIPT, file.c_str(), ApplyCommand("run", instance_file, file).c_str()));
            else
                lines.push_back(Text(ZETU_MSG_REPORT, file.c_str()));
        }
        output.Keep();
    }
    g_progress.End();
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    ZEDB_ConnectionMgr::DisconnectRepository();
    // Warnings of the run (a parameter skipped, a value not read).
    if (ZEMM_Message::Count() > 0)
        DumpMessagesOnce();
}

}  // namespace

int main(int argc, char** argv)
{
    ZEEX_CException::InstallTranslator("zetune");
    zeut_apply_settings();
    // The product the reports name in their headers and on their title page.
    zeut_register_product(ZEST_String(ZERC_PRODUCT_NAME), ZEST_String(ZERC_PRODUCT_VERSION), ZEST_String("ZE"));
    std::string directory = "demo";
    zecl::CommandLine command("zetune", Text(ZETU_MSG_USAGE), {"", 2, [](const std::string& detail) {
                                                                   std::fprintf(stderr, "zetune: %s\n", detail.c_str());
                                                                   zemm_signal(ZETU_MSG_USAGE);
                                                                   ZEMM_Message::DumpMessages(stderr);
                                                               }});
    command.Positional("DIRECTORY", &directory, "the demo setting's directory", false)
        .Footer("Environment: CVN_DEMO_PASSWORD, the password of the demo instance's SYSTEM (default: manager);\n"
                "ZE_DEMO_PASSWORD, the demo analyst's password (default: analyst). Neither is ever printed.\n"
                "Exit status: 0 the road ran and its files were written, 1 it stopped or was interrupted "
                "(nothing of the new session kept), 2 a wrong call.");
    if (const auto status = command.Parse(argc, argv))
        return *status;
    zeut_set_wip(Progress);
    // Every file zetune makes (its scratch included) is its owner's alone.
    ::umask(077);
    InstallSignalHandlers();
    int status = 0;
    try {
        Run(directory);
    } catch (const ZEEX_Exception& e) {
        // Another program held the write lock for longer than the busy
        // timeout: that is all there is to say.
        const auto* database = dynamic_cast<const ZEEX_DatabaseException*>(&e);
        if (database != nullptr && database->HasReturnCode() && database->ReturnCode() == CVN_BUSY) {
            ZEMM_Message::Purge();
            zemm_signal(ZETU_MSG_BUSY, g_repository.c_str());
        }
        if (database != nullptr && database->HasReturnCode() && database->ReturnCode() == CVN_LOGON_DENIED)
            zemm_signal(ZETU_MSG_PASSWORD, g_password_setting);
        // A signal ended it: say which. The cancel is reported here, so no
        // later poll (the dump's own) meets it again.
        zeut_disable_ctrl_c();
        zeut_clear_ctrl_c();
        if (g_signal != 0) {
            ZEMM_Message::Purge();
            zemm_signal(ZETU_MSG_INTERRUPTED, g_signal == SIGTERM ? "SIGTERM" : "SIGINT");
        }
        ZEMM_Message::InitSignal(ZETU_MSG_STOPPED);
        g_progress.End();
        DumpMessagesOnce();
        status = 1;
    }
    return status;
}
