// Agent script helpers, snapshot descriptors and OSType; the generated Tcl
// and the snapshot commands run in a real Tcl 8.6 interpreter.
#include <tcl.h>

#include <ctime>
#include <sstream>

#include "om_descriptor.h"
#include "om_heap_meter.h"
#include "om_script.h"
#include "om_tcl_commands.h"
#include "om_test_env.h"

namespace {

class Interp {
public:
    Interp() : interp_(Tcl_CreateInterp()) { omRegisterDescriptorCommands(interp_); }
    ~Interp() { Tcl_DeleteInterp(interp_); }
    int Eval(const std::string& script) { return Tcl_Eval(interp_, script.c_str()); }
    std::string Result() { return Tcl_GetStringResult(interp_); }
    Tcl_Interp* get() { return interp_; }

private:
    Tcl_Interp* interp_;
};

TEST(ScriptHelpers, SetLineQuotesEveryValueAsOneElement)
{
    struct Case {
        std::string value, line;
    } cases[] = {
        {"", "set x {}\n"},         {"plain", "set x plain\n"}, {"a b", "set x {a b}\n"},
        {"a{b", "set x a\\{b\n"},   {"}", "set x \\}\n"},       {"[exit 3]", "set x {[exit 3]}\n"},
        {"$env(HOME) \\", ""},  // quoting checked through the interpreter only
        {"a\nb", "set x {a\nb}\n"},
    };
    Interp tcl;
    for (const Case& c : cases) {
        std::string line = tclSetLine("x", c.value);
        if (!c.line.empty()) {
            EXPECT_EQ(line, c.line) << c.value;
        }
        EXPECT_EQ(line, "set x " + tclListElement(c.value) + "\n");
        // Running the line sets exactly the value, whatever it holds.
        ASSERT_EQ(tcl.Eval(line), TCL_OK) << line << tcl.Result();
        EXPECT_EQ(tcl.Result(), c.value) << line;
        ASSERT_EQ(tcl.Eval("llength [list " + tclListElement(c.value) + "]"), TCL_OK);
        EXPECT_EQ(tcl.Result(), "1");
    }
}

TEST(ScriptHelpers, NextNumberedName)
{
    struct Case {
        const char *name, *next;
    } cases[] = {
        {"console", "console:2"},
        {"console:2", "console:3"},
        {"a:09", "a:10"},
        {"a:", "a::2"},
        {"a:1x", "a:1x:2"},
        {"", ":2"},
        {":7", ":8"},
        {"a:b:41", "a:b:42"},
        {"12", "12:2"},
        {"a:99999999999999999999999", "a:9223372036854775807"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextNumberedName(c.name), c.next) << c.name;
}

// Runs the wrapper in an interpreter whose stand-in agent commands know the
// instances PROD:1 and A:B:C and record what is logged.
struct AgentRun {
    int code;
    std::string result, log, ran;
};
AgentRun RunPerSid(const std::string& body, const std::vector<std::string>& sids)
{
    Interp tcl;
    tcl.Eval("set startTime t0; set lineNumber 7; set ::log {}; set ::ran {}\n"
             "proc getAllInstances {} {return {{PROD 1} {A B:C} {{x y} 1}}}\n"
             "proc nls_string {args} {return [string {*}$args]}\n"
             "proc log {level text} {lappend ::log [list $level $text]}\n");
    AgentRun run;
    run.code = tcl.Eval(perSidDatabaseOperation(body, sids));
    run.result = tcl.Result();
    tcl.Eval("set ::log");
    run.log = tcl.Result();
    tcl.Eval("set ::ran");
    run.ran = tcl.Result();
    return run;
}

TEST(ScriptHelpers, PerSidWrapperRunsBodyPerKnownInstance)
{
    std::string body = "lappend ::ran [list $sid $sid_identifier]\nif {$sid eq {A}} {error broke}";
    std::string script = perSidDatabaseOperation(body, {"PROD:1", "TEST:2", "A:B:C"});
    EXPECT_EQ(script.substr(0, script.find('\n')), "set expectedSids {PROD:1 TEST:2 A:B:C }");
    EXPECT_NE(script.find("\n" + body + "\n} databaseOperationString]\n"), std::string::npos);

    AgentRun run = RunPerSid(body, {"PROD:1", "TEST:2", "A:B:C"});
    EXPECT_EQ(run.code, TCL_ERROR);
    EXPECT_EQ(run.result, "database_operation_failure");
    EXPECT_EQ(run.ran, "{PROD 1} {A B:C}");  // split at the first colon; TEST:2 skipped
    EXPECT_EQ(run.log, "{1 {message t0 7 {SID TEST:2 not found.}}} {3 {message t0 7 broke}}");

    // An instance name with a blank stays one element.
    run = RunPerSid("lappend ::ran $sid", {"x y:1"});
    EXPECT_EQ(run.code, TCL_OK) << run.result;
    EXPECT_EQ(run.ran, "{x y}");

    // No instances: an empty list and nothing happens.
    EXPECT_EQ(perSidDatabaseOperation("x", {}).substr(0, 19), "set expectedSids {}");
    run = RunPerSid("lappend ::ran $sid", {});
    EXPECT_EQ(run.code, TCL_OK) << run.result;
    EXPECT_EQ(run.ran + run.log, "");
}

class Descriptors : public OmTest { };

TEST_F(Descriptors, SnapshotTextBuildsTheTree)
{
    TclDescriptor root(nullptr, "host", "{a x} {b {y z}} {Rl {{e1 {{c 1}}} {e2 {{c 2} {Rn {}}}}}} {a second} {r plain}",
                       TclDescriptor::kRecord, nullptr);
    EXPECT_EQ(root.key(), "host");
    ASSERT_EQ(root.children().size(), 5u);
    EXPECT_EQ(root.value("a"), "x");  // the first of two equal keys
    EXPECT_EQ(root.value("b"), "y z");
    EXPECT_EQ(root.value("r"), "plain");  // a small r is a string
    const TclDescriptor& list = root.find("Rl");
    EXPECT_EQ(list.kind(), TclDescriptor::kRecordList);
    EXPECT_EQ(list.parent(), &root);
    EXPECT_EQ(root.value("Rl"), "");  // not a leaf
    ASSERT_EQ(list.children().size(), 2u);
    EXPECT_EQ(list.children()[0]->kind(), TclDescriptor::kRecord);
    EXPECT_EQ(list.find("e2").value("c"), "2");
    EXPECT_TRUE(list.find("e2").find("Rn").children().empty());

    // Inside a list of records every value is a record, whatever its key.
    TclDescriptor any(nullptr, "k", "{Rx {{plain {{v 1}}}}}", TclDescriptor::kRecord, nullptr);
    EXPECT_EQ(any.find("Rx").find("plain").value("v"), "1");

    // A key lookup is exact and a missing key is message 224.
    try {
        root.value("A");
        FAIL();
    } catch (const OMMessage& m) {
        EXPECT_EQ(m.id(), 224);
        EXPECT_NE(m.text().find("The descriptor has no entry A."), std::string::npos) << m.text();
    }
    TclDescriptor empty(nullptr, "e", "", TclDescriptor::kRecord, nullptr);
    EXPECT_TRUE(empty.children().empty());
    EXPECT_THROW(empty.value("a"), OMMessage);
}

TEST_F(Descriptors, MalformedTextIsMessage62AtAnyDepth)
{
    for (const char* text : {"{a b c}", "{a}", "a", "{a {b}", "{Rx plain}", "{Rx {{e1 {{c 1 2}}}}}",
                             "{Rx {{e1 {{c}}}}}", "{Rx {{e1 x}}}", "{Rx {{e1 {{c 1}}} {e2}}}"}) {
        try {
            TclDescriptor d(nullptr, "k", text, TclDescriptor::kRecord, nullptr);
            ADD_FAILURE() << text;
        } catch (const OMMessage& m) {
            EXPECT_EQ(m.id(), 62) << text;
            EXPECT_NE(m.text().find("garbage passed to TclDescriptor"), std::string::npos) << m.text();
        }
    }
}

TEST_F(Descriptors, ValuesWrittenWithListElementRoundTrip)
{
    // A snapshot built the way agents and generators quote values reads back
    // every value exactly, including blanks and unbalanced braces.
    const std::vector<std::string> values = {"", "a b", "x{", "}", "[cmd]", "$v", "back\\slash", "tab\there"};
    std::string inner, text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string key = "k" + std::to_string(i);
        text += tclListElement(tclListElement(key) + " " + tclListElement(values[i])) + " ";
        inner += tclListElement(tclListElement(key) + " " + tclListElement(values[i])) + " ";
    }
    text += tclListElement("Rlist " + tclListElement(tclListElement("e " + tclListElement(inner))));
    TclDescriptor root(nullptr, "root", text, TclDescriptor::kRecord, nullptr);
    const TclDescriptor& e = root.find("Rlist").find("e");
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string key = "k" + std::to_string(i);
        EXPECT_EQ(root.value(key.c_str()), values[i]);
        EXPECT_EQ(e.value(key.c_str()), values[i]);
    }
}

// A snapshot nested `depth` records deep (a record, a list of one record,
// ...) whose innermost record holds a leaf of `leafBytes` bytes.
std::string NestedSnapshot(int depth, std::size_t leafBytes)
{
    std::string record = tclListElement("leaf " + tclListElement(std::string(leafBytes, 'x')));
    for (int i = 1; i < depth; ++i)
        record = tclListElement("Rl " + tclListElement(tclListElement("e " + tclListElement(record))));
    return record;
}

int Depth(const TclDescriptor& root)
{
    int depth = 1;
    for (const TclDescriptor* d = &root; !d->children().empty(); d = d->children().front().get())
        ++depth;
    return depth;
}

TEST_F(Descriptors, MemoryGrowsWithTheInputNotWithItsNesting)
{
    // 32 records deep (63 levels with the lists between them) is accepted;
    // building it holds a few times the text, however deep the big leaf.
    for (std::size_t leaf : {std::size_t(1) << 12, std::size_t(1) << 18}) {
        std::string text = NestedSnapshot(32, leaf);
        HeapMeter meter;
        TclDescriptor root(nullptr, "k", text, TclDescriptor::kRecord, nullptr);
        EXPECT_LT(meter.peak(), 4 * text.size() + 65536) << leaf;  // and the nodes
        EXPECT_EQ(Depth(root), 64);  // 63 levels and the leaf
    }

    // One record deeper is refused with its message, and the refusal too
    // stays within a few times the text; so is the 130 KB text of 10,000
    // nested records that once took gigabytes.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "{Rl {{e {";
    deep += "{a b}";
    for (int i = 0; i < 10000; ++i)
        deep += "}}}}";
    for (const std::string& text : {NestedSnapshot(33, 1), NestedSnapshot(33, std::size_t(1) << 18), deep}) {
        HeapMeter meter;
        OMMessage m = ExpectMessage(256, [&] { TclDescriptor(nullptr, "k", text, TclDescriptor::kRecord, nullptr); });
        EXPECT_NE(m.text().find("nested deeper than 63 levels"), std::string::npos) << m.text();
        EXPECT_LT(meter.peak(), 4 * text.size() + 65536);  // and the message itself
    }

    Interp tcl;
    ASSERT_EQ(tcl.Eval("rf_processSnapshot k {" + deep + "}"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(tcl.get()).id(), 256);
}

// The work of reading a snapshot is bounded as its memory is: every level
// splits the text below it again, so a big value nested deep once cost its
// size times its depth (a 32 MB value at depth 62 took 51 s of CPU). Within
// the bound a big value at a usual depth and a small snapshot at the deepest
// are read; a big value nested deep is refused with its message once the
// levels have split their share, and no tree is left.
TEST_F(Descriptors, WorkIsBoundedHoweverDeepABigValueNests)
{
    for (auto [depth, leaf] : {std::pair{4, std::size_t(1) << 20}, std::pair{32, std::size_t(1) << 18}}) {
        std::string text = NestedSnapshot(depth, leaf);
        TclDescriptor root(nullptr, "k", text, TclDescriptor::kRecord, nullptr);
        EXPECT_EQ(Depth(root), 2 * depth) << depth;
    }
    const std::string text = NestedSnapshot(32, std::size_t(1) << 20);
    const std::size_t bound = TclDescriptor::kWorkPerByte * text.size() + TclDescriptor::kWorkAllowance;
    OMMessage m = ExpectMessage(260, [&] { TclDescriptor(nullptr, "k", text, TclDescriptor::kRecord, nullptr); });
    EXPECT_NE(m.text().find("OM-260: Reading the snapshot of " + std::to_string(text.size()) +
                            " bytes would split more than " + std::to_string(bound) +
                            " bytes of text: it nests its large values too deep."),
              std::string::npos)
        << m.text();

    Interp tcl;
    ASSERT_EQ(tcl.Eval("rf_processSnapshot k {" + text + "}"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(tcl.get()).id(), 260);
}

TEST(OSTypes, WrittenAndReadTexts)
{
    struct Case {
        const char* text;
        OSType read;
    } cases[] = {{"Windows NT", NT},
                 {"windows nt", NT},
                 {"NT", NT},
                 {"nt", NT},
                 {"OS2", OS2},
                 {"netware", Netware},
                 {"WINDOWS", Windows},
                 {"dos", DOS},
                 {"Windows 95", UndefinedOS},
                 {"UndefinedOS", UndefinedOS},
                 {"", UndefinedOS},
                 {" NT", UndefinedOS}};
    for (const Case& c : cases)
        EXPECT_EQ(osTypeFromString(c.text), c.read) << c.text;

    std::ostringstream out;
    for (long v = -1; v <= 6; ++v)
        out << static_cast<OSType>(v) << '|';
    EXPECT_EQ(out.str(), "|UndefinedOS|NT|OS2|Netware|Windows|DOS||");
    for (long v = 1; v <= 5; ++v) {
        std::ostringstream one;
        one << static_cast<OSType>(v);
        EXPECT_EQ(osTypeFromString(one.str()), v);  // every written text reads back
    }
}

TEST_F(Descriptors, SnapshotCommandsHandOutTableKeys)
{
    Interp tcl;
    ASSERT_EQ(tcl.Eval("set h [rf_processSnapshot host {{operatingSystem {Windows NT}} {Rdb {}}}]"), TCL_OK)
        << tcl.Result();
    std::uint64_t handle = descriptorFromString(tcl.Result());
    ASSERT_NE(handle, 0u);
    const TclDescriptor* tree = TclDescriptorTable::find(handle);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->key(), "host");
    EXPECT_EQ(osTypeFromString(tree->value("operatingSystem")), NT);

    // Handles are table keys: a second tree gets another one, never reused.
    ASSERT_EQ(tcl.Eval("set h2 [rf_processSnapshot k {}]"), TCL_OK);
    EXPECT_NE(descriptorFromString(tcl.Result()), handle);

    ASSERT_EQ(tcl.Eval("rf_deleteProcessedSnapshot $h"), TCL_OK) << tcl.Result();
    EXPECT_EQ(tcl.Result(), "");
    EXPECT_EQ(TclDescriptorTable::find(handle), nullptr);

    // A handle that names no live tree is refused, the deleted one included;
    // 0 and texts that are not numbers do nothing.
    for (std::string h : {descriptorToString(handle), std::string("4294967295"),
                          descriptorToString(reinterpret_cast<std::uintptr_t>(tree))}) {
        ASSERT_EQ(tcl.Eval("rf_deleteProcessedSnapshot " + h), TCL_ERROR) << h;
        EXPECT_EQ(omMessageFromTcl(tcl.get()).id(), 255);
        EXPECT_NE(tcl.Result().find("No processed snapshot has the handle " + h + "."), std::string::npos)
            << tcl.Result();
    }
    for (const char* h : {"0", "abc", "12x", "{}"})
        EXPECT_EQ(tcl.Eval(std::string("rf_deleteProcessedSnapshot ") + h), TCL_OK) << h;
    ASSERT_EQ(tcl.Eval("rf_deleteProcessedSnapshot $h2"), TCL_OK);

    // Malformed text: a Tcl error carrying message 62 and no tree.
    ASSERT_EQ(tcl.Eval("rf_processSnapshot k {{a b c}}"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(tcl.get()).id(), 62);
    EXPECT_NE(tcl.Result().find("garbage passed to TclDescriptor"), std::string::npos);
    EXPECT_EQ(TclDescriptorTable::find(descriptorFromString(tcl.Result())), nullptr);

    // Wrong argument counts answer a usage text.
    struct Usage {
        const char *script, *text;
    } usages[] = {{"rf_processSnapshot k", "wrong # args: should be \"rf_processSnapshot key text\""},
                  {"rf_processSnapshot k t extra", "wrong # args: should be \"rf_processSnapshot key text\""},
                  {"rf_deleteProcessedSnapshot", "wrong # args: should be \"rf_deleteProcessedSnapshot handle\""},
                  {"rf_deleteProcessedSnapshot 1 2", "wrong # args: should be \"rf_deleteProcessedSnapshot handle\""}};
    for (const Usage& u : usages) {
        EXPECT_EQ(tcl.Eval(u.script), TCL_ERROR) << u.script;
        EXPECT_EQ(tcl.Result(), u.text);
    }
}

}  // namespace

namespace {

TEST(ScriptHelpers, AgentTimeStampsRoundTrip)
{
    std::tm fields{};
    fields.tm_year = 101;  // 2001-02-03 04:05:06 local time
    fields.tm_mon = 1;
    fields.tm_mday = 3;
    fields.tm_hour = 4;
    fields.tm_min = 5;
    fields.tm_sec = 6;
    fields.tm_isdst = -1;
    std::time_t t = std::mktime(&fields);
    EXPECT_EQ(agentTimeText(t), "01/02/03 04:05:06");
    EXPECT_EQ(timeFromTclString("01/02/03 04:05:06").value, t);
    std::time_t now = std::time(nullptr);
    EXPECT_EQ(timeFromTclString(agentTimeText(now)).value, now);
    fields.tm_year = 96;  // "96" is 1996, not 2096
    std::time_t t96 = std::mktime(&fields);
    EXPECT_EQ(timeFromTclString(agentTimeText(t96)).value, t96);
    EXPECT_EQ(timeFromTclString("2001/2/3 4:5:6").value, t);  // a four-digit year as it is
    for (const char* bad : {"", "01/02/03", "01/13/03 04:05:06", "x1/02/03 04:05:06", "01/02/03 25:00:00"})
        EXPECT_FALSE(timeFromTclString(bad).isValid()) << bad;
}

TEST(ScriptHelpers, TextHashIsCaseSensitiveAndStable)
{
    EXPECT_EQ(textHash("host1"), textHash(std::string("host") + "1"));
    EXPECT_NE(textHash("Host1"), textHash("host1"));
    EXPECT_EQ(textHash(""), 2166136261u);
}

class ScriptCommands : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        omRegisterScriptCommands(tcl.get());
    }
    Interp tcl;
};

TEST_F(ScriptCommands, TraceKeepsTheLastPieceAndAnswersEmpty)
{
    ASSERT_EQ(tcl.Eval("dg_trace {a b} c"), TCL_OK);
    EXPECT_EQ(tcl.Result(), "");
    EXPECT_EQ(dgTraceBuffer(), "{a b} c");
    ASSERT_EQ(tcl.Eval("dg_trace [string repeat x 700]"), TCL_OK);
    EXPECT_EQ(dgTraceBuffer(), std::string(200, 'x'));
    ASSERT_EQ(tcl.Eval("dg_trace [string repeat y 1000]"), TCL_OK);
    EXPECT_EQ(dgTraceBuffer(), "");  // a multiple of 500: the last piece is empty
    ASSERT_EQ(tcl.Eval("dg_trace"), TCL_OK);
}

TEST_F(ScriptCommands, CurrentTimeIsAnAgentStampOfNow)
{
    std::time_t before = std::time(nullptr);
    ASSERT_EQ(tcl.Eval("tm_getCurrentTime ignored words"), TCL_OK);
    std::time_t read = timeFromTclString(tcl.Result()).value;
    EXPECT_GE(read, before);
    EXPECT_LE(read, std::time(nullptr));
}

TEST_F(ScriptCommands, IniValueFollowsTheClientConfigurationFile)
{
    // No "CVN_CONFIG": the default, whatever it holds.
    ASSERT_EQ(tcl.Eval("sg_corvanIniValue CVN_HOME {d {e f}}"), TCL_OK);
    EXPECT_EQ(tcl.Result(), "d {e f}");
    std::string config = dir + "/client.ini";
    std::ofstream(config) << "[Other]\nCVN_HOME = wrong\n[Corvan]\nCVN_HOME = /opt/corvan 7\n";
    std::ofstream(store, std::ios::app) << "[Corvan]\nCVN_CONFIG = " << config << "\n";
    ASSERT_EQ(tcl.Eval("sg_corvanIniValue CVN_HOME def"), TCL_OK);
    EXPECT_EQ(tcl.Result(), "/opt/corvan 7");
    ASSERT_EQ(tcl.Eval("sg_corvanIniValue MISSING def"), TCL_OK);
    EXPECT_EQ(tcl.Result(), "def");
    std::filesystem::remove(config);
    EXPECT_EQ(corvanIniValue("CVN_HOME", "gone"), "gone");

    for (const char* wrong : {"sg_corvanIniValue", "sg_corvanIniValue a", "sg_corvanIniValue a b c"}) {
        ASSERT_EQ(tcl.Eval(wrong), TCL_ERROR) << wrong;
        EXPECT_EQ(tcl.Result(), "wrong # args: should be \"sg_corvanIniValue key default\"");
    }
}

}  // namespace
