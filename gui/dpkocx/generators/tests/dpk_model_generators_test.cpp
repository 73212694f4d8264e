// The generators that read the model (packages, hosts, releases, console
// configurations) and the database, release, propagation and execute-SQL
// generators: golden texts with hostile values, the messages in their
// order, and the full statement frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dpk_generator_test_support.h"
#include "dpk_generators.h"
#include "om_builtin.h"
#include "om_console.h"
#include "om_model_test_env.h"
#include "om_parameter.h"
#include "zeconsole_agent.h"

namespace {

using Value = GeneratorValue;

class ModelGenerators : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The blank in the second host name is wanted: wherever that name lands in a Tcl list it
        // has to be braced, as the propagation test checks with {beta gamma}.
        Begin("", {"alpha", "beta gamma"});
    }
    // A stored row (type `type`, explicit sequence) made with `sql`.
    std::string S(long n) { return std::to_string(n); }

    ParallelStatement Statement(long id, const std::vector<std::pair<long, Value>>& values)
    {
        return BuiltInStatement(id, values);
    }
    // The generator's text; the ids of the messages it added in `ids`.
    std::string Generate(long id, const std::vector<std::pair<long, Value>>& values, std::vector<long>* ids = nullptr)
    {
        // A raised message becomes a test failure that names the operation, and the test goes on.
        // The answer "<raised>" equals no golden text, so the comparison at the caller fails as
        // well. Where the raise itself is expected, call RunGenerator directly, as the wrong-kind
        // test does.
        try {
            return GenerateOrThrow(id, values, ids);
        } catch (const OMMessage& m) {
            ADD_FAILURE() << "operation " << id << ": " << m.text();
            return "<raised>";
        }
    }
    // Lets a raised OMMessage pass through to the caller. Messages that the generator merely adds
    // to the list are reduced to their ids, in the order they were added.
    std::string GenerateOrThrow(long id, const std::vector<std::pair<long, Value>>& values, std::vector<long>* ids)
    {
        ObjectMessageList messages;
        std::string text = RunGenerator(id, Statement(id, values), messages);
        std::vector<long> found;
        for (const ObjectMessage& m : messages)
            found.push_back(m.message().id());
        // Without a place for the ids, an added message counts as a failure, so a plain Generate
        // call also checks that the generator had nothing to report. The streamed found.front() is
        // evaluated only when the expectation fails, that is, when the vector has an element.
        if (ids)
            *ids = found;
        else
            EXPECT_TRUE(found.empty()) << found.front();
        return text;
    }
    // The name goes into the SQL text as it is, so it must not hold a single quote. As the golden
    // texts show, os 1 is written as NT, 4 as Windows and 0 as UndefinedOS. State 2 lets an
    // install pass without a message; state 0 brings message 104.
    Package NewPackage(long sequence, const std::string& name, long os, long state)
    {
        Raw("insert into KTPackage_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Package_name_, "
            "Package_OS_, Package_state_) values (" +
            S(sequence) + ", 14, '" + name + "', " + S(os) + ", " + S(state) + ")");
        return Package(sequence);
    }
    // A release of `host` with products; the products' rows are written.
    Release NewRelease(Host& host, long sequence, const std::string& location, long fileType,
                       const std::vector<Product>& products)
    {
        // 'Base' and 'A-1' come back in the golden texts as the single element {Base A-1}, the
        // third part of a release key. With fileType 5 that part is written as {} although the row
        // holds the same two values.
        Raw("insert into KTRelease_s values (" + S(sequence) + ", 31, 1, 0, " + S(fileType) + ", '" + location +
            "', 'Base', 'A-1', '')");
        Release r(sequence);
        host.addRelease(r);
        for (const Product& p : products)
            r.addProduct(p);
        return r;
    }
    // Writes the link rows directly, so the package's row and the products must already exist
    // under the sequences used here. The 14 is the object type that NewPackage stores.
    void LinkProducts(const Package& package, const std::vector<Product>& products)
    {
        for (const Product& p : products)
            Raw("insert into KTMOwnerLinks values (" + S(package.objectID().sequenceID_) + ", 14, " +
                S(p.objectID().sequenceID_) + ", 18, 15)");
    }
    // Create-package looks for the products in the releases of the host linked here; a package
    // without this row ends in message 276.
    void LinkHost(const Package& package, const Host& host)
    {
        Raw("insert into KTBreakableLinks values (" + S(package.objectID().sequenceID_) + ", 14, " +
            S(host.objectID().sequenceID_) + ", 11, 38)");
    }
    // A temporary file holding `text`.
    std::string TempFile(const std::string& name, const std::string& text)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// Comparing the sets in both directions catches an operation without a generator as well as a
// generator without an operation. The fixed count catches an entry added to or dropped from both
// tables together, so it has to change along with them.
TEST_F(ModelGenerators, EveryBuiltInOperationHasAGenerator)
{
    std::set<long> table, generators;
    for (const BuiltInOperationSpec& spec : builtInOperationTable())
        table.insert(spec.builtInID);
    for (const OperationGeneratorEntry& e : kOperationGenerators)
        generators.insert(e.builtInID);
    EXPECT_EQ(table, generators);
    EXPECT_EQ(table.size(), 16u);
}

// The key is set again before each product, and products of one release share it: after the Server
// and Client lines, the array element for release 7 holds {Server 7.3} {Client 7.3}. A reader of
// the script therefore gets one array element per release, not per product.
TEST_F(ModelGenerators, CreatePackageWritesOneKeyPerProduct)
{
    Host host("alpha");
    Product server = Product::findOrCreate("Server", "", "7.3", 1, 1);
    Product client = Product::findOrCreate("Client", "", "7.3", 1, 1);
    // The unmatched brace means this name cannot be quoted by enclosing it in braces, so the list
    // quoting has to escape character by character. The version "1 $v" has no such brace and is
    // simply enclosed. One product thus exercises both ways of quoting.
    Product hostile = Product::findOrCreate("[exec touch x] {", "", "1 $v", 1, 1);
    NewRelease(host, 7, "C:\\kits\\r1", 0, {server, client});
    // Client belongs to both releases of the host, yet the expected text for Office lists it once,
    // under release 7.
    NewRelease(host, 8, "/mnt/cd 2", 5, {hostile, client});
    Package office = NewPackage(12, "Office", 1, 2);
    LinkHost(office, host);
    LinkProducts(office, {server, client});
    Commit();
    EXPECT_EQ(Generate(101, {{219, 12L}}),
              "set packageName Office\n"
              "set os NT\n"
              "set context packages/12\n"
              "set key [list 7 {C:\\kits\\r1} {Base A-1}]\n"
              "lappend releaseProducts($key) [list Server 7.3]\n"
              "set key [list 7 {C:\\kits\\r1} {Base A-1}]\n"
              "lappend releaseProducts($key) [list Client 7.3]\n"
              "createPackageOperation $packageName $os $context releaseProducts 12\n");

    // A release of product-file type 5 writes no description; hostile names
    // stay one element each.
    Package odd = NewPackage(13, "odd name", 4, 2);
    LinkHost(odd, host);
    LinkProducts(odd, {hostile});
    Package empty = NewPackage(14, "empty", 0, 2);
    LinkHost(empty, host);
    Commit();
    EXPECT_EQ(Generate(101, {{219, 13L}}),
              "set packageName {odd name}\n"
              "set os Windows\n"
              "set context packages/13\n"
              "set key [list 8 {/mnt/cd 2} {}]\n"
              "lappend releaseProducts($key) [list \\[exec\\ touch\\ x\\]\\ \\{ {1 $v}]\n"
              "createPackageOperation $packageName $os $context releaseProducts 13\n");
    // A linked host but no products is not an error: the text has no key lines and still calls
    // createPackageOperation with the array name.
    EXPECT_EQ(Generate(101, {{219, 14L}}),
              "set packageName empty\nset os UndefinedOS\nset context packages/14\n"
              "createPackageOperation $packageName $os $context releaseProducts 14\n");

    // No such package, no linked host, a product in no release of the host.
    Host beta("beta gamma");
    Product loose = Product::findOrCreate("Loose", "", "1", 1, 1);
    NewRelease(beta, 9, "/elsewhere", 0, {loose});  // a release of another host only
    Package homeless = NewPackage(15, "homeless", 1, 2);
    Package partial = NewPackage(16, "partial", 1, 2);
    LinkHost(partial, host);
    LinkProducts(partial, {server, loose});
    Commit();
    std::vector<long> ids;
    for (long n : {99L, 15L, 16L}) {
        ids.clear();
        // The text must be empty even for package 16, whose product Server is found in a release
        // of alpha before Loose is missed. A half-filled package must not reach the agent.
        EXPECT_EQ(Generate(101, {{219, n}}, &ids), "") << n;
        EXPECT_EQ(ids.size(), 1u);
        EXPECT_EQ(ids.front(), n == 99 ? 215 : n == 15 ? 276 : 277) << n;
    }
}

// Both operations take the package by name and write its sequence as well: "Office" becomes 12 in
// the text. A name that matches no package is reported with 215, a host that matches none with
// 216, and no text is written in either case.
TEST_F(ModelGenerators, DistributeAndDeletePackage)
{
    Host beta("beta gamma");
    beta.setRPCAddress("rpc 1");
    beta.setFTPAddress("[ftp]");
    NewPackage(12, "Office", 1, 2);
    NewPackage(20, "a {b", 1, 2);
    Commit();
    EXPECT_EQ(Generate(12, {{150, "Office"}, {152, "beta gamma"}}), "distributePackage Office 12 {rpc 1} {[ftp]}\n");
    EXPECT_EQ(Generate(13, {{156, "Office"}}), "set package Office\ndeletePackageOperation $package 12\n");
    EXPECT_EQ(Generate(13, {{156, "a {b"}}), "set package a\\ \\{b\ndeletePackageOperation $package 20\n");
    std::vector<long> ids;
    EXPECT_EQ(Generate(12, {{150, "None"}, {152, "alpha"}}, &ids), "");
    EXPECT_EQ(ids, std::vector<long>{215});
    EXPECT_EQ(Generate(12, {{150, "Office"}, {152, "nohost"}}, &ids), "");
    EXPECT_EQ(ids, std::vector<long>{216});
    EXPECT_EQ(Generate(13, {{156, "[exec x]"}}, &ids), "");
    EXPECT_EQ(ids, std::vector<long>{215});

    // The whole frame of the delete-package example, as the console asks it.
    ParallelStatement s = Statement(13, {{156, "Office"}});
    // Goes through the statement itself instead of the bare generator, so the catch frame is
    // included. The frame prints the error and then raises it again; without the second step a
    // failed statement would look successful to whatever runs the script.
    std::string text;
    ASSERT_EQ(static_cast<ParallelStatementRep*>(s.rep())->generateTcl(text), 1) << text;
    EXPECT_EQ(text,
              "set statementResult [catch {\n"
              "set package Office\n"
              "deletePackageOperation $package 12\n"
              "} statementResultString]\n"
              "if {$statementResult} {\n"
              "puts $statementResultString\n"
              "error $statementResultString\n"
              "}\n");
}

// The flag before $responses tells whether a response file was given: 0 with an empty value for
// the choice nlsString(202), 1 with the file's content for nlsString(203). The content travels
// inside the script, so the file is read while the text is generated, not on the agent.
TEST_F(ModelGenerators, InstallEmbedsARegularResponseFileWithinTheCap)
{
    NewPackage(12, "Office", 1, 2);
    NewPackage(13, "Draft", 1, 0);
    Commit();
    std::string yes = nlsString(203), no = nlsString(202);
    const std::string tail = "set packageName Office\ninstallPackageOperation $packageName {} ";
    EXPECT_EQ(Generate(5, {{29, "Office"}, {200, no}}), "set responses {}\n" + tail + "0 $responses\n");
    std::string rsp = TempFile("a.rsp", "[setup]\nPATH=C:\\corvan\n{x\n");
    EXPECT_EQ(Generate(5, {{29, "Office"}, {200, yes}, {222, rsp}}),
              tclSetLine("responses", "[setup]\nPATH=C:\\corvan\n{x\n") + tail + "1 $responses\n");

    // Missing or a directory: 242 naming the file; one byte over the cap:
    // 292 naming the file, its size and the limit.
    std::string big = TempFile("big.rsp", std::string(kResponseFileLimit + 1, 'x'));
    // The limit is inclusive: a file of exactly kResponseFileLimit bytes is still embedded, as the
    // last check on atCap shows, while one byte more brings message 292.
    std::string atCap = TempFile("cap.rsp", std::string(kResponseFileLimit, 'x'));
    std::vector<long> ids;
    for (const std::string& file : {dir + "/missing.rsp", dir}) {
        EXPECT_EQ(Generate(5, {{29, "Office"}, {200, yes}, {222, file}}, &ids), "") << file;
        EXPECT_EQ(ids, std::vector<long>{242});
    }
    // Runs the generator without the Generate helper because the message's wording is checked
    // here, and Generate hands back ids only.
    ParallelStatement over = Statement(5, {{29, "Office"}, {200, yes}, {222, big}});
    ObjectMessageList tooLarge;
    EXPECT_EQ(RunGenerator(5, over, tooLarge), "");
    ASSERT_EQ(tooLarge.size(), 1u);
    EXPECT_EQ(tooLarge[0].message().id(), 292);
    const std::string said = "OM-292: The response file " + big + " holds " + std::to_string(kResponseFileLimit + 1) +
        " bytes, more than the setting \"response file limit\" allows (" + std::to_string(kResponseFileLimit) +
        " bytes).";
    EXPECT_NE(tooLarge[0].message().text().find(said), std::string::npos) << tooLarge[0].message().text();
    EXPECT_NE(Generate(5, {{29, "Office"}, {200, yes}, {222, atCap}}), "");

    // A package not saved: the text and 104 about the package-name parameter.
    ParallelStatement s = Statement(5, {{29, "Draft"}, {200, no}});
    // The generator function is called directly so that the test owns the parameter list: message
    // 104 must point at the very parameter that holds the package name, which is the first in the
    // list. Unlike the missing package below, a draft package still yields its text.
    BuiltInOperation op(5);
    ActualParameterList list;
    s.actualParameters(list);
    ObjectMessageList messages;
    std::string text = generateInstallPackageTcl(s, op, ActualParameterMap(op, list), messages);
    EXPECT_NE(text.find("installPackageOperation $packageName {} 0 $responses\n"), std::string::npos);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message().id(), 104);
    EXPECT_EQ(messages[0].object(), static_cast<const NamedObject&>(list.front()));
    EXPECT_EQ(Generate(5, {{29, "Nope"}, {200, no}}, &ids), "");
    EXPECT_EQ(ids, std::vector<long>{215});
}

// Parameter 31 is given three times, and the values must come out in that order. An element holds
// name, label, version, size and system, so the last two are swapped against findOrCreate: ("A",
// "label a", "1", 1, 10) becomes {A {label a} 1 10 NT}. An empty label has to be written as {}, or
// the later fields would move up by one.
TEST_F(ModelGenerators, DeinstallListsEveryProductInOrder)
{
    Host host("alpha");
    Product a = Product::findOrCreate("A", "label a", "1", 1, 10);
    Product b = Product::findOrCreate("b {c", "", "2", 4, 0);
    Product c = Product::findOrCreate("[exec x]", "l", "3", 0, 5);
    NewRelease(host, 7, "/r", 0, {a, b, c});
    Commit();
    EXPECT_EQ(Generate(6, {{31, NamedObject(a)}, {31, NamedObject(b)}, {31, NamedObject(c)}}),
              "set prodList {}\n"
              "lappend prodList {A {label a} 1 10 NT}\n"
              "lappend prodList {b\\ \\{c {} 2 0 Windows}\n"
              "lappend prodList {{[exec x]} l 3 5 UndefinedOS}\n"
              "deinstallProductsOperation {} $prodList\n");
}

TEST_F(ModelGenerators, AValueOfTheWrongKindLeavesTheGenerator)
{
    // The statement writer's check is bypassed: the generator meets the
    // value itself and the object model's type error leaves it.
    Host host("alpha");
    Commit();
    struct Case {
        long id;
        std::vector<std::pair<long, Value>> values;
    } cases[] = {
        {6, {{31, NamedObject(host)}}},  // a host where a product belongs
        {101, {{219, "12"}}},  // a text where a number belongs
        {100, {{206, 5L}, {208, 7L}}},  // a number where a text belongs
    };
    for (const Case& c : cases) {
        ObjectMessageList messages;
        ParallelStatement s = Statement(c.id, c.values);
        // RunGenerator is used since Generate would catch the raised message and report a failure.
        // The list must also stay empty: a wrong kind of value is raised, not added to the
        // messages.
        ExpectMessage(88, [&] { RunGenerator(c.id, s, messages); });
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(ModelGenerators, DatabaseBodiesQuoteEveryValue)
{
    // Cuts out the code that the frame runs per instance; the text must hold both markers. The
    // line break before the closing brace belongs to the end marker, so a body that ends in a line
    // break keeps it, and the result can be wrapped again unchanged.
    auto body = [](const std::string& text) {
        // The body is written between "set databaseOperationCode [catch {\n"
        // and "\n} databaseOperationString]".
        std::string open = "set databaseOperationCode [catch {\n";
        std::size_t from = text.find(open) + open.size();
        return text.substr(from, text.find("\n} databaseOperationString]") - from);
    };
    const std::string sidArgs = " -sid $sid -identifier $sid_identifier";
    // The state is asked after the shutdown and sent to the console, so the report carries the
    // state reached: the agent test further down starts with the instance Open and expects Down in
    // the report.
    EXPECT_EQ(body(Generate(8, {{40, nlsString(118)}, {39, "PROD:1"}})),
              "shutdown" + sidArgs + " -mode normal\n" + "set state [getState" + sidArgs + "]\n" +
                  "datagram [getParentPeer] [list setDatabaseState [infoComm name] $sid $sid_identifier $state]\n");
    for (auto [mode, word] : {std::pair{119, "immediate"}, std::pair{120, "abort"}})
        EXPECT_NE(Generate(8, {{40, nlsString(mode)}, {39, "A:1"}}).find(std::string("-mode ") + word + "\n"),
                  std::string::npos);

    // Options given through parameter 34 keep their order and their duplicates, hence -restrict
    // -force -restrict. The groups, however, have a fixed place: -pfile comes first in the text
    // although its value is the last one given here.
    std::string startup = Generate(7,
                                   {{33, "PROD:1"},
                                    {33, "A:B:C"},
                                    {34, nlsString(126)},
                                    {34, nlsString(125)},
                                    {34, nlsString(126)},
                                    {35, nlsString(131)},
                                    {36, nlsString(136)},
                                    {37, "c:\\init ora.ora"}});
    EXPECT_EQ(body(startup),
              "startup" + sidArgs +
                  " -pfile {c:\\init ora.ora} -restrict -force -restrict -archivelog automatic"
                  " -state open_exclusive\n"
                  "set databaseInfo [reportDatabases]\n"
                  "set agentName [infoComm name]\n"
                  "datagram [getParentPeer] [list updateDatabases $agentName "
                  "[lindex $databaseInfo 0] [lindex $databaseInfo 1]]\n");
    // Wrapping the cut-out body again must give the whole text, which shows that the body is
    // written once for both instances and that only the list of SIDs grows.
    EXPECT_EQ(startup, perSidDatabaseOperation(body(startup), {"PROD:1", "A:B:C"}));
    EXPECT_NE(Generate(7, {{35, nlsString(128)}, {33, "X:1"}}).find(sidArgs + " -state nomount\n"), std::string::npos);

    // A space of 0 is written out rather than taken as absent, and all thirteen slashes of the
    // path turn. The tablespaces are read again after the change so that the console receives the
    // new list.
    EXPECT_EQ(body(Generate(9, {{50, "USERS [exec x]"}, {51, 0L}, {49, "P:1"}, {52, "d:/a/b/c/d/e/f/g/h/i/j/k/l/m"}})),
              "expandTablespace" + sidArgs +
                  " -tablespace {USERS [exec x]} -space 0 -filename {d:\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m}\n"
                  "set tablespaces [getAllTablespaces" +
                  sidArgs +
                  " errorString]\n"
                  "set agentName [infoComm name]\n"
                  "datagram [getParentPeer] [list updateTablespaces $agentName $sid $sid_identifier $tablespaces]\n");

    // The backup example, with its backslash path braced.
    EXPECT_EQ(
        body(Generate(10, {{42, "P:1"}, {44, nlsString(56)}, {45, 1L}, {43, "USERS"}, {43, "TOOLS"}, {47, "d:/bk"}})),
        "backup" + sidArgs + " -online -control -tablespace USERS TOOLS  -filesystem {d:\\bk}\n");
    EXPECT_EQ(body(Generate(10, {{42, "P:1"}, {44, nlsString(57)}, {46, "T"}, {144, 1L}})),
              "backup" + sidArgs + " -offline -tape T -format\n");
    // The two blanks before -tape are part of the golden text: a blank follows each tablespace
    // name, and the destination option brings its own in front. Tcl splits words at any run of
    // blanks, so the second one adds no argument. A control value of 0 leaves out -control.
    EXPECT_EQ(body(Generate(10, {{42, "P:1"}, {44, nlsString(56)}, {45, 0L}, {43, "a b"}, {46, "/dev/st 0"}})),
              "backup" + sidArgs + " -online -tablespace {a b}  -tape {/dev/st 0}\n");
}

TEST_F(ModelGenerators, BackupMessagesComeInTheirOrder)
{
    struct Case {
        std::vector<std::pair<long, Value>> values;
        std::vector<long> ids;
    } cases[] = {
        // Offline with control 0, tablespaces, format without tape, no
        // destination, no instance: all five.
        {{{44, nlsString(57)}, {45, 0L}, {43, "USERS"}, {144, 1L}}, {105, 106, 108, 107, 102}},
        {{{44, nlsString(56)}, {45, 0L}, {42, "P:1"}, {46, "T"}, {47, "/d"}}, {107}},
        {{{44, nlsString(56)}, {42, "P:1"}, {47, "/d"}, {144, 0L}}, {}},
    };
    // The ids are compared as a sequence, so 108 has to come before 107. Message 107 appears both
    // when no destination is given and when tape and directory are given together: exactly one is
    // wanted. The text is written in spite of the messages.
    for (const Case& c : cases) {
        std::vector<long> ids;
        std::string text = Generate(10, c.values, &ids);
        EXPECT_EQ(ids, c.ids);
        EXPECT_NE(text.find("if {$failuresHere} {error database_operation_failure}\n"), std::string::npos);
    }
    std::vector<long> ids;
    // Each operation gets its other values but no instance, so 102 has to be the sole message. The
    // text is still written, with an empty list of expected SIDs.
    for (long id : {7L, 8L, 9L}) {
        std::vector<std::pair<long, Value>> values;
        if (id == 7)
            values = {{35, nlsString(128)}};
        else if (id == 8)
            values = {{40, nlsString(118)}};
        else
            values = {{50, "T"}, {51, 5L}};
        EXPECT_NE(Generate(id, values, &ids).find("set expectedSids {}\n"), std::string::npos);
        EXPECT_EQ(ids, std::vector<long>{102}) << id;
    }
}

// The release information is passed through [list ...], so whatever registerRelease answers stays
// one argument of updateRelease, even with blanks or braces in it. The release's number is written
// as given, negative ones included.
TEST_F(ModelGenerators, RegisterReleaseSendsTheInfoAsAList)
{
    EXPECT_EQ(Generate(100, {{206, "C:\\kits\\r1"}, {208, 7L}}),
              "set location {C:\\kits\\r1}\n"
              "set releaseInfo [registerRelease $location]\n"
              "sendJobStatusToConsole [list updateRelease 7 $releaseInfo]\n");
    EXPECT_EQ(Generate(100, {{206, "/kits/a b"}, {208, -3L}}),
              "set location {/kits/a b}\n"
              "set releaseInfo [registerRelease $location]\n"
              "sendJobStatusToConsole [list updateRelease -3 $releaseInfo]\n");
}

TEST_F(ModelGenerators, PropagationWritesTheConfigurationInOneLine)
{
    // From the start of 1901 to the start of 1970 there are 69 years with 17 leap days: 69 * 365 +
    // 17 = 25202 days, times 86400 gives 2177452800 seconds.
    EXPECT_EQ(secondsSince1901(0), 2177452800u);
    // "default" is created when missing.
    std::string text = Generate(11, {});
    // The lookup has to follow the Generate call, which is what creates the configuration; its
    // time is then needed for the expected text.
    ConsoleConfiguration made = ConsoleConfiguration::lookup("default", 0);
    EXPECT_EQ(text, "doJQMPropagation " + std::to_string(secondsSince1901(made.time().value)) + "  {}  {}");

    ConsoleConfiguration c(0, "c 1");
    std::string seq = S(c.objectID().sequenceID_);
    // Two settings, each tied by one link to the configuration and by another to its host. The
    // expected line shows the stored value 0 as USER SHARED OPTIONAL for alpha and 3 as
    // ADMINISTRATOR SHARED MANDATORY for beta gamma.
    Raw("insert into KTConsoleSKSetting_s values (901, 41, 0)");
    Raw("insert into KTConsoleSKSetting_s values (902, 41, 3)");
    Raw("insert into KTOwnerLinks values (" + seq + ", 39, 901, 41, 44)");
    Raw("insert into KTOwnerLinks values (" + seq + ", 39, 902, 41, 44)");
    Raw("insert into KTDependentLinks values (901, 41, " + S(Host("alpha").objectID().sequenceID_) + ", 11, 45)");
    Raw("insert into KTDependentLinks values (902, 41, " + S(Host("beta gamma").objectID().sequenceID_) + ", 11, 45)");
    SharedCorvanConfiguration x(0, "X", 1);
    c.addSharedCorvanConfiguration(x);
    Commit();
    c = ConsoleConfiguration::lookup("c 1", 0);
    // The shared configuration's part is taken from its own output operator, so this test fixes
    // where that part stands in the line, not how it is formatted.
    std::ostringstream xText;
    xText << x;
    EXPECT_EQ(Generate(11, {{212, "c 1"}}),
              "doJQMPropagation " + std::to_string(secondsSince1901(c.time().value)) +
                  "  { {alpha {USER SHARED OPTIONAL}}  {{beta gamma} {ADMINISTRATOR SHARED MANDATORY}} }  {" +
                  xText.str() + " }");
}

TEST_F(ModelGenerators, ExecuteSqlBody)
{
    std::string p25 = nlsString(25), p185 = nlsString(185);
    const std::string run =
        "set executeSQLResult [executeSql -script $sqlScript  -sid $sid -identifier $sid_identifier ";
    // The value is in double quotes, so Tcl fills in the job name, the time and the old result
    // when the line runs. The variable is overwritten with its own framed content, which the
    // output file step then sends on.
    const std::string frame =
        "set executeSQLResult \"\n\n$userJobName : ExecuteSQL @ [getCurrentTime]\n\n$executeSQLResult\n\n\"\n";
    // Thirteen lines make sure that the turning of line ends does not stop after some fixed number
    // of replacements.
    std::string crlf;
    for (int i = 0; i < 13; ++i)
        crlf += "select " + std::to_string(i) + " from dual;\r\n";
    std::string lf = crlf;
    replaceAll(lf, "\r\n", "\n");
    // In the last case the remote block is quoted for two interpreters: the inner [list ...] parts
    // are filled in on the agent, while the escaped brackets and \$fileID survive and run on the
    // console. The console thus gets [open r_alpha_PROD_1.txt a] with the finished name. The
    // braces in ${sid}_ are needed because Tcl would otherwise read a variable named sid_. In the
    // second case the choice differs from the commit text in its first character, which is enough
    // to leave out -commit.
    struct Case {
        std::vector<std::pair<long, Value>> values;
        std::string body;
    } cases[] = {
        {{{19, "P:1"}, {20, "select 1 from dual"}, {24, nlsString(71)}},
         "set sqlScript {select 1 from dual}\n" + run + " -commit ]\n" + frame + " "},
        // Letter case differs from the commit choice: no commit; an empty
        // output file counts as none; every CR LF turns.
        {{{19, "P:1"}, {20, crlf}, {23, ""}, {24, "X" + nlsString(71).substr(1)}},
         tclSetLine("sqlScript", lf) + run + "]\n" + frame + " "},
        {
            {{19, "P:1"},
             {20, "delete from " + p25 + " where x = '" + p185 + "' or y = " + p25},
             {21, "T [exec x]"},
             {178, "$v"},
             {23, "out_$h_$d.txt"},
             {24, nlsString(72)}},
            "set sqlScript {delete from T [exec x] where x = '$v' or y = T [exec x]}\n"
            "set outputFile {out_$h_$d.txt}\n"
            "nls_regsub -all -nocase {\\$h} $outputFile [infoComm name] outputFile\n"
            "nls_regsub -all -nocase {\\$d} $outputFile ${sid}_$sid_identifier outputFile\n" +
                run + "]\n" + frame +
                "remote [getParentPeer] \"\n"
                "set fileID \\[[list open $outputFile a]\\]\n"
                "puts \\$fileID [list $executeSQLResult]\n"
                "close \\$fileID\n"
                "\"\n ",
        },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Generate(3, c.values), perSidDatabaseOperation(c.body, {"P:1"}));
    EXPECT_NE(
        Generate(3, {{19, "A:1"}, {19, "B:2"}, {20, "x"}, {24, nlsString(72)}}).find("set expectedSids {A:1 B:2 }"),
        std::string::npos);
    std::vector<long> ids;
    // Here a missing instance leaves the text empty, unlike startup, shutdown, tablespace and
    // backup, which add the same message 102 and still write their script.
    EXPECT_EQ(Generate(3, {{20, "x"}, {24, nlsString(72)}}, &ids), "");
    EXPECT_EQ(ids, std::vector<long>{102});
}

}  // namespace

// Every statement's framed script, as the console asks it, runs in the
// stand-in agent: it parses, calls the agent's commands with the values as
// given, and hostile values neither make files nor run commands.
class AgentRunsGenerators : public ModelGenerators {
protected:
    // Answers the statement with its catch frame, ready to be joined with others into one job. Any
    // answer of generateTcl other than 1 fails the test and shows the text.
    std::string Framed(long id, const std::vector<std::pair<long, Value>>& values)
    {
        ParallelStatement s = Statement(id, values);
        std::string text;
        EXPECT_EQ(static_cast<ParallelStatementRep*>(s.rep())->generateTcl(text), 1) << id << ": " << text;
        return text;
    }
    // Runs `statements` as one job on the stand-in agent in a fresh
    // directory; answers the recorded calls.
    std::string RunAgent(const std::string& statements, std::string* output = nullptr)
    {
        // The counter gives each run its own directory, so agent.calls and the "made" check
        // concern this run alone.
        std::filesystem::path agentDir = dir + "/agent" + std::to_string(++runs);
        std::filesystem::create_directories(agentDir);
        // PROD:1 is played by the repository's own service.
        std::ofstream(agentDir / "host") << "name alpha\n"
                                            "instances {{PROD 1 Open ARCHIVELOG}}\n"
                                            "tablespaces {PROD:1 {{USERS 1 2 1 {}}}}\n"
                                            "releases {{C:\\kits\\r1} {{Base A-1} CDROM {}}}\n"
                                            "sqlClient {"
                                         << zeconsole::StandInSqlClient().string()
                                         << "}\nconnections {PROD:1 {kt kitvane password}}\n";
        std::ofstream(agentDir / "password") << "s/e@cret\n";
        // The statements are set into one variable as a quoted value and only then scheduled, the
        // same road a real job takes, so the quoting of the whole script is tested along with its
        // parts.
        std::ofstream(agentDir / "job.tcl")
            << tclSetLine("script", statements) << "scheduleOnce -id 1 -passwords {} -script $script\n";
        zeconsole::AgentRun run = zeconsole::RunStandInAgent(agentDir, agentDir / "host", agentDir / "job.tcl");
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        // The exit code alone does not tell that the job went well, so the output must also report
        // success.
        EXPECT_NE(run.output.find("succeeded\n"), std::string::npos) << run.output;
        if (output)
            *output = run.output;
        // The hostile values spell [exec touch made]. Had one of them been evaluated in the
        // agent's directory instead of being passed as data, this file would exist.
        std::filesystem::path made = agentDir / "made";
        EXPECT_FALSE(std::filesystem::exists(made));
        std::ifstream in(agentDir / "agent.calls");
        std::stringstream calls;
        calls << in.rdbuf();
        return calls.str();
    }
    int runs = 0;
};

TEST_F(AgentRunsGenerators, GoldenScriptsCallTheAgentWithTheirValues)
{
    Host host("alpha");
    Product server = Product::findOrCreate("Server", "", "7.3", 1, 1);
    Product hostile = Product::findOrCreate("[exec touch made]", "", "1 $v", 1, 1);
    NewRelease(host, 7, "C:\\kits\\r1", 0, {server, hostile});
    Package office = NewPackage(12, "Office", 1, 2);
    LinkHost(office, host);
    LinkProducts(office, {server, hostile});
    Commit();
    // All statements form one job, and a failing one raises its error again, so the calls expected
    // from later statements also show that the earlier ones went through. In the putFile statement
    // $H in the local path becomes alpha because the pattern ignores case, while $h in the remote
    // path stays as it is.
    std::string script =
        Framed(13, {{156, "Office"}}) + Framed(101, {{219, 12L}}) + Framed(8, {{40, nlsString(118)}, {39, "PROD:1"}}) +
        Framed(10, {{42, "PROD:1"}, {44, nlsString(56)}, {43, "USERS"}, {43, "[exec touch made]"}, {47, "d:/bk"}}) +
        Framed(4, {{11, "run.exe " + nlsString(16) + " x"}, {14, "$h [exec touch made]"}}) +
        Framed(0, {{2, "D:/app/$h.log"}, {3, "C:/logs/$H.log"}, {4, nlsString(82)}}) +
        Framed(100, {{206, "C:\\kits\\r1"}, {208, 7L}}) +
        Framed(
            3,
            {{19, "PROD:1"}, {20, "select '[exec touch made]' from dual"}, {23, "r_$h_$d.txt"}, {24, nlsString(71)}}) +
        Framed(11, {});
    std::string output;
    std::string calls = RunAgent(script, &output);
    // The line break put in front and the one at the end of each text make the search match a
    // whole recorded line, so a call with extra arguments in front or behind does not pass.
    for (const char* expected : {
             "deletePackageOperation Office 12\n",
             "createPackageOperation Office NT packages/12 {{7 {C:\\kits\\r1} {Base A-1}} {{Server 7.3} "
             "{{[exec touch made]} {1 $v}}}} 12\n",
             "shutdown -sid PROD -identifier 1 -mode normal\n",
             "backup -sid PROD -identifier 1 -online -tablespace USERS {[exec touch made]} -filesystem {d:\\bk}\n",
             "executeProgram run.exe -args {$h [exec touch made] x}\n",
             "putFile console -src {D:\\app\\$h.log} -dst {C:\\logs\\alpha.log}\n",
             "registerRelease {C:\\kits\\r1}\n",
             "executeSql -script {select '[exec touch made]' from dual} -sid PROD -identifier 1 -commit\n",
         })
        EXPECT_NE(calls.find(std::string("\n") + expected), std::string::npos) << expected << "\nin\n" << calls;
    // Only the command's name is looked for, since the line carries the configuration's time,
    // which differs from run to run.
    EXPECT_NE(calls.find("\ndoJQMPropagation "), std::string::npos) << calls;
    // The reports for the console, each one command.
    for (const char* expected : {
             "setDatabaseState alpha PROD 1 Down\n",
             "updateRelease 7 {{Base A-1} CDROM {}}\n",
             "\nset fileID [open r_alpha_PROD_1.txt a]\nputs $fileID {\n\njob : ExecuteSQL @ ",
             // The client's report of the query, committed as asked.
             "\n'[exec touch made]'\n[exec touch made]\n1 row selected.\nCommit complete.\n",
         })
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\nin\n" << output;
}
