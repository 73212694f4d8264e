// The agent-report commands in a real Tcl 8.6 interpreter against a fresh
// repository: tables of report scripts and what they leave in the object
// model; argument checks; hostile words; the volume request.
#include <gtest/gtest.h>

#include "dpk_reports.h"
#include "om_config.h"
#include "om_model_test_env.h"

namespace {

// Evaluates agent-report scripts in a Tcl interpreter and compares what they leave behind, read
// through the object model or with SQL. SetUp registers the commands; Start then has to bring up
// the object model before the first script. Report demands a silent success, while Eval is used
// directly where an error is expected. Read and the helpers built on it condense stored objects
// into short strings. Within a test the repository carries over from one step to the next, so
// reports cannot be reordered without changing the expected strings.
class Reports : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        registerAgentReportCommands(interp);
    }
    // Starts the object model (console mode keeps the cache, so transient
    // package fields can be read) and leaves no transaction open.
    void Start(std::vector<std::string> hosts = {}, long consoleMode = 0, VolumeCallback* volumes = nullptr)
    {
        // Names given here turn up as hosts once the object model runs: with {"h"}, KTHost_s holds
        // one row before any report has succeeded.
        console.DiscoveryCache().SetObjectList(16385, std::move(hosts));
        // ASSERT_EQ returns from the enclosing function, so this helper has to stay void.
        ASSERT_EQ(console.Start(), zeole::Status::Ok);
        omLock();
        omInitialize({}, volumes, "", consoleMode);
        // Ends what omLock began, so that the first script starts at lock depth 0, the depth
        // Report checks for afterwards.
        omCommit();
    }
    // Evaluates `script`, expecting TCL_OK and an empty result.
    void Report(const std::string& script)
    {
        // EXPECT rather than ASSERT: a failing script is named and the test goes on with its
        // remaining steps.
        EXPECT_EQ(Eval(script), TCL_OK) << script << ": " << Result();
        EXPECT_EQ(Result(), "") << script;
        // A command must release every lock it took, on its early-return paths as well; one left
        // behind shows up here with the script that caused it.
        EXPECT_EQ(omLockSection().depth(), 0) << script;
    }
    // `read` run under the lock.
    template <typename F>
    auto Read(F read)
    {
        OMTransactionScope scope;
        try {
            return read();
        } catch (const OMMessage& m) {
            // Records the message text as a test failure. The rethrow is still needed, as there is
            // no value of the caller's type to return.
            ADD_FAILURE() << m.text();
            throw;
        }
    }
    std::string Q(const std::string& sql)
    {
        // Serves for inserts too, which set up rows that the reports under test only look up.
        return Read([&] { return Raw(sql); });
    }
    std::string HostRow(const std::string& name)
    {
        return Read([&] {
            // Looking up an unknown name throws message 87, so a missing host fails the test in
            // Read instead of giving an empty row.
            Host h(name);
            return h.RPCAddress() + "|" + h.FTPAddress() + "|" + std::to_string(h.os()) + "|" + h.osVersion() + "|" +
                std::to_string(h.state());
        });
    }
    // The host's databases as "name:state:archive:connect" in link order.
    std::string Databases(const std::string& host)
    {
        return Read([&] {
            DatabaseList list;
            Host(host).databases(list);
            std::string out;
            // An entry reads name=state,archive,connect. The name has a colon of its own, made
            // from the two name words: ORCL and 1 in state Open with ARCHIVELOG and no listener
            // give "ORCL:1=3,1,".
            for (const Database& d : list)
                out += (out.empty() ? "" : ";") + d.name() + "=" + std::to_string(d.state()) + "," +
                    std::to_string(d.archiveLM()) + "," + d.connectString();
            return out;
        });
    }
    // The tablespaces of database `name` on `host` as "name:free/total/largest:texts".
    std::string Tablespaces(const std::string& host, const std::string& name)
    {
        return Read([&] {
            DatabaseList list;
            Host(host).databases(list);
            std::string out;
            for (const Database& d : list) {
                // `name` is the joined form, such as ORCL:1, not the two words that the commands
                // take.
                if (d.name() != name)
                    continue;
                TablespaceList ts;
                d.tablespaces(ts);
                for (const Tablespace& t : ts) {
                    out += (out.empty() ? "" : ";") + t.name() + ":" + std::to_string(t.freeSpace()) + "/" +
                        std::to_string(t.totalSpace()) + "/" + std::to_string(t.largestFExt()) + ":";
                    // Each text is followed by a comma: {a b} ends the entry in "a,b," and an
                    // empty list leaves just the colon.
                    for (const std::string& s : t.texts())
                        out += s + ",";
                }
            }
            // Empty when the database has no tablespaces, and equally when the host has no
            // database of that name.
            return out;
        });
    }
};

TEST_F(Reports, HostReports)
{
    Start({"h1"});
    Report("updateHost h1 {rpc1 ftp1 {Windows NT} 4.0}");
    // The OS word is stored as a code: Windows NT gives 1, DOS below gives 5 and Solaris gives 0.
    // The last field, the state, is not part of updateHost's four values and stays 1.
    EXPECT_EQ(HostRow("h1"), "rpc1|ftp1|1|4.0|1");
    Report("updateHost h1 {{} {} Solaris {}}");  // every value overwritten, also with empty texts
    EXPECT_EQ(HostRow("h1"), "||0||1");
    Report("updateHost new {r f DOS 6}");  // find or create, with the four values
    EXPECT_EQ(HostRow("new"), "r|f|5|6|1");
    Report("addHost h1; addHost h2");
    EXPECT_EQ(HostRow("h1"), "||0||1");
    EXPECT_EQ(HostRow("h2"), "||0||1");
    // h1, new and h2: addHost on the existing h1 made no second row and left its values alone.
    EXPECT_EQ(Q("select count(*) from KTHost_s"), "3");
    // Just the exact word 1 gives state 0; the other words here, 01 and the empty one included,
    // give 1. The second "1" row brings the state back to 0, so that the row for 01 shows a real
    // change.
    struct {
        const char* word;
        long state;
    } states[] = {{"1", 0}, {"0", 1}, {"up", 1}, {"{}", 1}, {"1", 0}, {"01", 1}};
    for (const auto& s : states) {
        Report(std::string("setHostState h2 ") + s.word);
        EXPECT_EQ(Read([] { return Host("h2").state(); }), s.state) << s.word;
    }
    Report("setHostState nohost 1");  // find or ignore
    EXPECT_EQ(Q("select count(*) from KTHost_s"), "3");
}

TEST_F(Reports, DatabaseStatesAndTablespaces)
{
    Start({"h"});
    // A database entry holds the two name words, the state, the archive mode and the tablespaces.
    // Open is stored as 3 and Mount as 2; ARCHIVELOG is 1 and NOARCHIVELOG 2.
    Report("updateDatabases h {{{ORCL 1} Open ARCHIVELOG {}} {{DB2 x} Mount NOARCHIVELOG {}}} {}");
    EXPECT_EQ(Databases("h"), "ORCL:1=3,1,;DB2:x=2,2,");
    // The rows build on one another, each expected string starting from what the previous row
    // left. Lower-case open therefore leaves 3 in place, Down makes it 0, Unknown 4, and Nomount
    // sets 1 on DB2:x alone.
    struct {
        const char* script;
        const char* databases;
    } cases[] = {
        {"setDatabaseState h ORCL 1 open", "ORCL:1=3,1,;DB2:x=2,2,"},  // words are exact
        {"setDatabaseState h ORCL 1 Down", "ORCL:1=0,1,;DB2:x=2,2,"},
        {"setDatabaseState h ORCL 1 Unknown", "ORCL:1=4,1,;DB2:x=2,2,"},
        {"setDatabaseState h ORCL 2 Open", "ORCL:1=4,1,;DB2:x=2,2,"},  // no such database: quiet
        {"setDatabaseState h DB2 x Nomount", "ORCL:1=4,1,;DB2:x=1,2,"},
    };
    for (const auto& c : cases) {
        Report(c.script);
        EXPECT_EQ(Databases("h"), c.databases) << c.script;
    }
    // No such host: message 87 goes to the error reporting.
    EXPECT_EQ(Eval("setDatabaseState nohost ORCL 1 Open"), TCL_ERROR);
    // Has to be read before the next Eval, which replaces the error left in the interpreter.
    EXPECT_EQ(omMessageFromTcl(interp).id(), 87);
    EXPECT_EQ(Eval("updateTablespaces nohost ORCL 1 {}"), TCL_ERROR);

    // An entry is name, free, total, largest extent and texts, so SYSTEM 10 100 5 {a b} reads back
    // as SYSTEM:10/100/5:a,b,.
    Report("updateTablespaces h ORCL 1 {{SYSTEM 10 100 5 {a b}} {USERS 1 2 3 {}}}");
    EXPECT_EQ(Tablespaces("h", "ORCL:1"), "SYSTEM:10/100/5:a,b,;USERS:1/2/3:");
    // Unchanged numbers stay, texts are replaced; a new name is added; an
    // unreported one is removed.
    Report("updateTablespaces h ORCL 1 {{SYSTEM 10 100 5 {c}} {TEMP 7 8 9 {}}}");
    EXPECT_EQ(Tablespaces("h", "ORCL:1"), "SYSTEM:10/100/5:c,;TEMP:7/8/9:");
    Report("updateTablespaces h ORCL 1 {{SYSTEM 11 100 x {c}}}");  // atol: "x" is 0
    EXPECT_EQ(Tablespaces("h", "ORCL:1"), "SYSTEM:11/100/0:c,");
    Report("updateTablespaces h ORCL 1 {}");
    EXPECT_EQ(Tablespaces("h", "ORCL:1"), "");
    // Dropped tablespaces are gone as rows, not merely unlinked from their database.
    EXPECT_EQ(Q("select count(*) from KTTablespace_s"), "0");
}

TEST_F(Reports, UpdateDatabasesRebuildsTheHostsInstances)
{
    Start({"h"});
    Report("updateHost h {10.0.0.1 ftp NT 4}");
    // Defines the procedure that an lnk listener calls. It appends to a global list, so the number
    // of calls can be checked as well as the arguments.
    Eval("proc wg_tryToAddV2NexlinkAlias {host sid} { lappend ::aliases [list $host $sid] }");
    // A database without SID is passed on as {} in the nested commands; two
    // tcp listeners: the second finds no empty connect string.
    Report("updateDatabases h {{{A 1} Open X {{T 1 2 3 {}}}} {{{} 2} Mount ARCHIVELOG {}}} {{tcp 1521} {tcp 1522}}");
    // The archive word X matches no mode and gives 0. The database whose first name word is empty
    // is called ":2", and its connect string ends right after the last colon.
    EXPECT_EQ(Databases("h"), "A:1=3,0,t:10.0.0.1:A;:2=2,1,t:10.0.0.1:");
    EXPECT_EQ(Tablespaces("h", "A:1"), "T:1/2/3:");
    // A database no longer reported goes; lnk asks the console's procedure.
    Report("updateDatabases h {{{A 1} Open X {}}} {{lnk} {other}}");
    // A:1 was reported both times, yet the connect string from the tcp listener is gone: values of
    // the previous report do not carry over. The listener word "other" has no effect.
    EXPECT_EQ(Databases("h"), "A:1=3,0,");
    EXPECT_EQ(Eval("set aliases"), TCL_OK);
    // One entry means one call: the procedure ran for the lnk listener and not for the earlier tcp
    // ones.
    EXPECT_EQ(Result(), "{h A}");
    // A malformed tablespace list fails the nested command only.
    Report("updateDatabases h {{{A 1} Down X {{T 1 2}}} {{B 1} Open X {}}} {}");
    // {T 1 2} has three elements where a tablespace needs five. A:1 still gets its state, and B:1
    // after it is still processed, so the failure must not end the loop or reach the outer result.
    EXPECT_EQ(Databases("h"), "A:1=0,0,;B:1=3,0,");
    // An empty list removes every database and leaves the listeners unread.
    Report("updateDatabases h {} \\{tcp");
    // The listener argument reaches the command as the unbalanced list "{tcp", which would be an
    // error if it were split.
    EXPECT_EQ(Databases("h"), "");
    EXPECT_EQ(Q("select count(*) from KTDatabase_s"), "0");
    // An unknown host is passed over quietly here, whereas setDatabaseState reports message 87 for
    // it.
    Report("updateDatabases nohost {{{A 1} Open X {}}} {}");
    EXPECT_EQ(Q("select count(*) from KTDatabase_s"), "0");
}

TEST_F(Reports, HostileWordsStayData)
{
    Start({"h"});
    // With x defined, a stray substitution of $x would succeed and store a host called 1, which
    // the list of names below would reveal.
    Eval("set x 1");
    // The braces stop the test script itself from substituting, so the command receives the
    // literal text. The last name arrives as a single open brace, which is not a valid list unless
    // it is quoted.
    Report("addHost {[exec false]}; addHost {$x}; addHost {a {b}}; addHost \\{");
    EXPECT_EQ(Q("select Host_hostName_ from KTHost_s order by NamedObject_ID_sequenceID_"),
              "h;[exec false];$x;a {b};{");
    // Nested commands quote every word.
    Report("updateDatabases {[exec false]} {{{{[exec x]} {$x}} Open X {{{a b} 1 2 3 {{[exec y]}}}}}} {}");
    // Tablespaces are passed on through a nested command, so host, name words and texts are parsed
    // by Tcl a second time. Had one lost its quoting there, it would be run or changed instead of
    // coming back as written.
    EXPECT_EQ(Databases("[exec false]"), "[exec x]:$x=3,0,");
    EXPECT_EQ(Tablespaces("[exec false]", "[exec x]:$x"), "a b:1/2/3:[exec y],");
}

TEST_F(Reports, WrongCountsAndListShapesChangeNothing)
{
    Start({"h"});
    // Covers missing and surplus words, lists that are too short and unbalanced lists. Neither
    // database a b nor release 1 exists, yet a list error is expected for both, so shapes have to
    // be checked before anything is looked up.
    const char* scripts[] = {
        "addHost",
        "addHost a b",
        "updateHost h {a b c}",
        "updateHost h \\{a",
        "setHostState h",
        "setDatabaseState h a b",
        "updateTablespaces h a b {{T 1 2 3}}",
        "updateDatabases h {{{A} Open X {}}} {}",
        "updateDatabases h {{{A 1} Open X {}}} \\{a",
        "updateInstallations h {{NT 4 home}}",
        "updateClients h full {{c NT}}",
        "updateClients h diff {{c}}",
        "updateRelease 1 {{d p} CDROM}",
        "con_setConflictResolution h {ADMINISTRATOR MANDATORY}",
        "con_setAllConfigurations h {{c NT {a b c} {}}}",
        "con_setPackageProgress h 1",
        "con_createPackageVolumeCallback x",
    };
    for (const char* s : scripts) {
        EXPECT_EQ(Eval(s), TCL_ERROR) << s;
        // The text must begin with one of the two usage errors; an object-model message would fail
        // here even though it also yields TCL_ERROR.
        EXPECT_TRUE(Result().find("wrong # args") == 0 || Result().find("malformed list") == 0)
            << s << ": " << Result();
    }
    EXPECT_EQ(HostRow("h"), "||0||1");
    EXPECT_EQ(Q("select count(*) from KTHost_s"), "1");
    EXPECT_TRUE(prompts.empty());  // usage errors are not object-model failures
}

TEST_F(Reports, Installations)
{
    Start({"h"});
    Report("updateInstallations h {}");  // nothing looked up or changed
    Report("updateInstallations h {{NT 4.0 /c1 us {{P l 1 10} {Q l 2 20}}} {DOS 6 /c2 de}}");
    auto summary = [&] {
        return Read([] {
            InstallationList list;
            Host("h").installations(list);
            std::string out;
            for (const Installation& i : list) {
                ProductList ps;
                i.products(ps);
                out += (out.empty() ? "" : ";") + std::to_string(i.os()) + ":";
                // A product is listed as name, version and size, so {P l 1 10} appears as
                // "P1/10,".
                for (const Product& p : ps)
                    out += p.productName() + p.version() + "/" + std::to_string(p.productSize()) + ",";
            }
            return out;
        });
    };
    EXPECT_EQ(summary(), "1:P1/10,Q2/20,;5:");
    // The same OS code maps to the same installation; no product list keeps
    // the products; an empty one drops them; an unreported OS goes.
    Report("updateInstallations h {{{Windows NT} 5 /other xx} {NT 5 /c3 us}}");
    EXPECT_EQ(summary(), "1:P1/10,Q2/20,");
    // Windows NT and NT both map to code 1 and find the existing installation, which keeps its
    // first home and version; neither /other nor /c3 replaces /c1.
    EXPECT_EQ(Q("select Installation_corvanHome_, Installation_OSVersion_ from KTInstallation_s"), "/c1|4.0");
    Report("updateInstallations h {{NT 4.0 /c1 us {{Q l 2 20} {R l 3 30}}}}");
    EXPECT_EQ(summary(), "1:Q2/20,R3/30,");
    Report("updateInstallations h {{NT 4.0 /c1 us {}}}");
    EXPECT_EQ(summary(), "1:");
    // A size out of range is refused before anything is made.
    EXPECT_EQ(Eval("updateInstallations h {{OS2 1 /c us {{S l 1 99999999999}}}}"), TCL_ERROR);
    // 99999999999 does not fit in 32 bits.
    EXPECT_EQ(omMessageFromTcl(interp).id(), 258);
    // Had the report been applied even in part, an OS2 installation would have appeared or the
    // unreported NT one would have gone.
    EXPECT_EQ(summary(), "1:");
}

TEST_F(Reports, SharedClients)
{
    Start({"h"});
    auto clients = [&] {
        return Read([] {
            SharedCorvanClientList list;
            Host("h").sharedCorvanClients(list);
            std::string out;
            for (const SharedCorvanClient& c : list) {
                InstallationList is;
                c.installations(is);
                // The last number counts the client's installations, so "c1:1:4:0" is NT 4 with
                // none.
                out += (out.empty() ? "" : ";") + c.name() + ":" + std::to_string(c.os()) + ":" + c.osver() + ":" +
                    std::to_string(is.size());
            }
            return out;
        });
    };
    Report("updateClients h full {{c1 NT 4} {c2 DOS 6}}");
    EXPECT_EQ(clients(), "c1:1:4:0;c2:5:6:0");
    Report("updateClients h diff {{c3 A} {c1 D} {nobody D}}");
    // A adds and D removes. c3 comes without OS data, hence code 0 and an empty version; removing
    // the unknown nobody is ignored, and c2, not mentioned, stays.
    EXPECT_EQ(clients(), "c2:5:6:0;c3:0::0");
    // An existing client keeps its OS data; client products give each named
    // client one new installation; a name outside the new list is skipped.
    Report("updateClients h full {{c2 NT 9} {c4 OS2 2}} {{c2 {{P l 1 5 NT}}} {ghost {{P l 1 5 NT}}} {c4 {}}}");
    // c3 is missing from the full list and goes. c2 stays DOS 6 although NT 9 was reported, and
    // the empty product list gives c4 no installation.
    EXPECT_EQ(clients(), "c2:5:6:1;c4:2:2:0");
    Report("updateClients h full {{c2 NT 9}} {{c2 {{Q l 1 5 NT}}}}");
    EXPECT_EQ(clients(), "c2:5:6:1");
    EXPECT_EQ(Q("select count(*) from KTInstallation_s"), "1");  // the replaced one went with its link
    Report("updateClients nohost full {{x NT 1}}");
    // Only c2 is left: the last full list dropped c4, and a report for an unknown host adds
    // nothing.
    EXPECT_EQ(Q("select count(*) from KTSharedCorvanClient_s"), "1");
}

TEST_F(Reports, Releases)
{
    Start({"h"});
    // Inserted by SQL because updateRelease changes releases that exist and ignores other numbers.
    Q("insert into KTRelease_s values (7, 31, 1, 0, 0, '/mnt/cd', 'd', 'pn', 'remark')");
    auto release = [&] {
        return Q("select Release_state_, Release_mediaType_, Release_prodFileType_, Release_description_, "
                 "Release_partNumber_ from KTRelease_s");
    };
    Report("updateRelease 7 invalid");
    // The word invalid sets state 3 and leaves the description and part number alone.
    EXPECT_EQ(release(), "3|0|0|d|pn");
    Report("updateRelease 7 {{} Floppy {}}");
    // An empty first list keeps the description and part number. The third column is 1 when the
    // product list is empty and 0 when products are given, as the Tape report shows.
    EXPECT_EQ(release(), "2|1|1|d|pn");
    Report("updateRelease 7 {{desc part} Tape {{P l 1 5 NT} {S l 1 5 Solaris} {Q l 2 6 DOS}}}");
    EXPECT_EQ(release(), "2|3|0|desc|part");
    // S is reported for Solaris, which has OS code 0, and is not stored; P for NT and Q for DOS
    // are.
    EXPECT_EQ(Q("select Product_productName_ from KTProduct_s order by Product_productName_"), "P;Q");
    Report("updateRelease 8 invalid");  // no such release: dropped
    Report("updateRelease 7x {{} Network {}}");  // atol reads 7
    EXPECT_EQ(release(), "2|2|1|desc|part");
}

TEST_F(Reports, Configurations)
{
    Start({"h"});
    auto row = [&] {
        return Read([] {
            Host h("h");
            std::string out = std::to_string(h.isSKServer()) + "|";
            try {
                HostConfiguration c = h.configuration();
                out += c.version() + "|" + std::to_string(c.SKSetting());
            } catch (const OMMessage&) {
                // A host without a configuration is an expected outcome here, so the message is
                // caught before Read would count it as a failure.
                out += "none";
            }
            return out;
        });
    };
    // Each row starts from the one before. ADMINISTRATOR MANDATORY LOCAL gives 7, the sum of the 1
    // and the 6 that the next test gets from ADMINISTRATOR alone and MANDATORY LOCAL. Setting the
    // server flag to 0 drops the configuration, so the later con_setVersion makes a new one whose
    // setting is 0, not the old 8.
    struct {
        const char* script;
        const char* row;
    } cases[] = {
        {"con_setIsSharedCorvanServer h 2", "2||0"},
        {"con_setVersion h 1.0; con_setVersion h 2.0", "2|2.0|0"},
        {"con_setConflictResolution h {ADMINISTRATOR MANDATORY LOCAL}", "2|2.0|7"},
        {"con_setConflictResolution h {user optional shared}", "2|2.0|8"},
        {"con_setIsSharedCorvanServer h 0", "0|none"},
        {"con_setIsSharedCorvanServer h yes", "0|none"},
        {"con_setVersion h 3", "0|3|0"},
    };
    for (const auto& c : cases) {
        Report(c.script);
        EXPECT_EQ(row(), c.row) << c.script;
    }
    // The dropped configuration left no row behind; the one counted is that of version 3.
    EXPECT_EQ(Q("select count(*) from KTGlobalConfiguration_s"), "1");
}

TEST_F(Reports, AllConfigurationsReplaceTheSharedOnes)
{
    Start({"h"});
    // The configurations name clients but do not create them, so c and d have to exist first.
    Report("updateClients h full {{c NT 4} {d NT 4}}");
    // An entry holds name, OS, three setting words, products and client names. ghost is not a
    // client of h, and c is named twice in the second entry.
    std::string report = "con_setAllConfigurations h {{one NT {ADMINISTRATOR x SHARED} {{P l 1 5 NT}} {c ghost}} "
                         "{two DOS {a MANDATORY LOCAL} {} {c d c}}}";
    auto shared = [&] {
        return Read([] {
            SharedCorvanConfigurationList list;
            Host("h").configuration().sharedCorvanConfigurations(list);
            std::string out;
            for (const SharedCorvanConfiguration& s : list) {
                ProductList ps;
                SharedCorvanClientList cs;
                s.products(ps);
                s.sharedCorvanClients(cs);
                out += (out.empty() ? "" : ";") + s.name() + ":" + std::to_string(s.OS()) + ":" +
                    std::to_string(s.SKSetting()) + ":" + std::to_string(ps.size()) + ":";
                for (const SharedCorvanClient& c : cs)
                    out += c.name();
            }
            return out;
        });
    };
    Report(report);
    // ghost is skipped, while the repeated c is kept twice and in the order given: "cdc".
    EXPECT_EQ(shared(), "one:1:1:1:c;two:5:6:0:cdc");
    Report(report);  // the same report leaves the same set, not twice as many
    EXPECT_EQ(shared(), "one:1:1:1:c;two:5:6:0:cdc");
    EXPECT_EQ(Q("select count(*) from KTSharedCorvanConfiguration_s"), "2");
    EXPECT_EQ(Q("select count(*) from KTSharedCorvanClient_s"), "2");  // clients are only referred to
}

TEST_F(Reports, PackageProgress)
{
    Start({"h", "g"}, 1);
    Q("insert into KTPackage_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Package_name_, "
      "Package_state_) values (5, 14, 'pkg', 0)");
    // The fields are progress, phase, product, action, state and the number of packages held by h.
    // Links of g do not show in the last one.
    auto package = [&] {
        return Read([] {
            Package p(5L);
            PackageList held;
            Host("h").packages(held);
            return std::to_string(p.progress()) + "|" + p.progressPhase() + "|" + p.progressProduct() + "|" +
                p.progressAction() + "|" + std::to_string(p.state()) + "|" + std::to_string(held.size());
        });
    };
    // Rows accumulate: keys that are not reported keep their value. The text abc is read as
    // progress 0, the key "other" is ignored, saved sets state 2, and distributed links the
    // package to the host. With an unknown host the progress still moves to 8, but no link is
    // made.
    struct {
        const char* script;
        const char* row;
    } cases[] = {
        {"con_setPackageProgress h 5 {{NQ_PROGRESS {42 x}} {NQ_PHASE {copy}} {NQ_PRODUCT {{P 1}}}}",
         "42|copy|P 1||0|0"},
        {"con_setPackageProgress h 5 {{NQ_PROGRESS {abc}} {NQ_ACTION {}} {other {1}}}", "0|copy|P 1||0|0"},
        {"con_setPackageProgress h 5 {{saved {done}}}", "0|copy|P 1||2|0"},
        {"con_setPackageProgress h 5 {{distributed {x}} {NQ_PROGRESS 7}}", "7|copy|P 1||2|1"},
        {"con_setPackageProgress nohost 5 {{distributed {x}} {NQ_PROGRESS 8}}", "8|copy|P 1||2|1"},
        {"con_setPackageProgress g 5 {{deleted {x}}}", "8|copy|P 1||2|1"},  // g does not hold it
        {"con_setPackageProgress g 5 {{distributed {x}}}", "8|copy|P 1||2|1"},
        {"con_setPackageProgress h 5 {{deleted {x}}}", "8|copy|P 1||2|0"},  // g still holds it
        {"con_setPackageProgress h 99 {{NQ_PROGRESS 9}}", "8|copy|P 1||2|0"},
    };
    for (const auto& c : cases) {
        Report(c.script);
        EXPECT_EQ(package(), c.row) << c.script;
    }
    // The last holder lets the package go.
    Report("con_setPackageProgress g 5 {{deleted {x}}}");
    // Once h had let go, the link from g alone kept the package; removing that link removes the
    // row too.
    EXPECT_EQ(Q("select count(*) from KTPackage_s"), "0");
}

// A volume callback that answers `answer`, appends "+vol" to the location
// and records what it was given and whether it ran without the lock.
class TestVolumes : public VolumeCallback {
public:
    // `location` goes in and out: it arrives holding the release's location, and the appended
    // "+vol" lets the test see both the value passed and the value returned.
    long createPackageVolume(const std::string& description, const std::string& partNumber,
                             const std::string& userRemark, long mediaType, std::string& location,
                             const std::string& request) override
    {
        seen = description + "|" + partNumber + "|" + userRemark + "|" + std::to_string(mediaType) + "|" + request;
        // The command must have released the object-model lock before it calls out; the depth can
        // only be observed from in here.
        lockFree = omLockSection().depth() == 0;
        location += "+vol";
        // Comes after the recording, so a throwing call also leaves its arguments in `seen`.
        if (throws)
            throw std::runtime_error("callback failed");
        return answer;
    }
    // 1 makes the command succeed and 0 makes it fail.
    long answer = 1;
    bool throws = false;
    bool lockFree = false;
    std::string seen;
};

TEST_F(Reports, VolumeRequest)
{
    TestVolumes volumes;
    Start({"h"}, 0, &volumes);
    Q("insert into KTRelease_s values (3, 31, 1, 2, 0, '/mnt/cd', 'd', 'pn', 'remark')");
    ASSERT_EQ(Eval("con_createPackageVolumeCallback {please now} 3"), TCL_OK) << Result();
    // The result is the release's own location followed directly by the one the callback returned:
    // /mnt/cd and /mnt/cd+vol.
    EXPECT_EQ(Result(), "/mnt/cd/mnt/cd+vol");
    EXPECT_EQ(volumes.seen, "d|pn|remark|2|please now");
    EXPECT_TRUE(volumes.lockFree);
    volumes.answer = 0;
    EXPECT_EQ(Eval("con_createPackageVolumeCallback r 3"), TCL_ERROR);
    EXPECT_EQ(Result(), "");
    volumes.throws = true;
    // The exception has to be caught inside the command, since it must not pass through Tcl's C
    // code. The script sees the same as for answer 0: an error with an empty result.
    EXPECT_EQ(Eval("con_createPackageVolumeCallback r 3"), TCL_ERROR);
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(Eval("con_createPackageVolumeCallback r 4"), TCL_ERROR);  // find or report
    EXPECT_EQ(omMessageFromTcl(interp).id(), 87);
    // The failed lookup ends the command early and must release the lock as well.
    EXPECT_EQ(omLockSection().depth(), 0);
}

TEST_F(Reports, AVolumeRequestWithoutCallbackFails)
{
    Start({"h"});
    // The release exists, so the error below can only come from the absent callback and not from a
    // failed lookup, which would be message 87.
    Q("insert into KTRelease_s values (3, 31, 1, 2, 0, '/mnt/cd', 'd', 'pn', 'remark')");
    EXPECT_EQ(Eval("con_createPackageVolumeCallback r 3"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(interp).id(), 259);
    EXPECT_EQ(omLockSection().depth(), 0);
}

}  // namespace
