// The operation generators: golden texts with hostile values, and their
// registration with the object model when the control module loads.
#include <gtest/gtest.h>
#include <tcl.h>

#include <sstream>

#include "dpk_generator_test_support.h"
#include "dpk_generators.h"
#include "om_console.h"
#include "om_builtin.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "om_script.h"
#include "om_test_env.h"

namespace {

class Generators : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        registerParameterClasses();
        registerOperationClasses();
        Connect();
        BuiltInOperation::createBuiltIns();
    }
    ParallelStatement Statement(long id, const std::vector<std::pair<long, std::string>>& values)
    {
        return BuiltInStatement(id, {values.begin(), values.end()});
    }
    std::string Generate(long id, const std::vector<std::pair<long, std::string>>& values)
    {
        ObjectMessageList messages;
        std::string text = RunGenerator(id, Statement(id, values), messages);
        EXPECT_TRUE(messages.empty());
        return text;
    }
};

TEST_F(Generators, PutAndGetFileWriteEachPathAsOneElement)
{
    struct Case {
        long id;
        std::vector<std::pair<long, std::string>> values;
        std::string golden;
    } cases[] = {
        {0,
         {{2, "D:/app/run.log"}, {3, "C:/logs/$h.log"}, {4, nlsString(82)}},
         "set localFile {C:\\logs\\$h.log}\n"
         "set remoteFile {D:\\app\\run.log}\n"
         "nls_regsub -all -nocase {\\$h} $localFile [infoComm name] localFile\n"
         "putFile [getParentPeer] -src $remoteFile -dst $localFile\n"},
        // Backslashes stay, every "/" turns (more than eleven), the choice
        // does not enter the text, hostile values stay one element.
        {0,
         {{2, "a/b/c/d/e/f/g/h/i/j/k/l/m/n"}, {3, "x\\y [exec rm -rf /] {z"}, {4, nlsString(83)}},
         "set localFile x\\\\y\\ \\[exec\\ rm\\ -rf\\ \\\\\\]\\ \\{z\n"
         "set remoteFile {a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n}\n"
         "nls_regsub -all -nocase {\\$h} $localFile [infoComm name] localFile\n"
         "putFile [getParentPeer] -src $remoteFile -dst $localFile\n"},
        {1,
         {{7, "/console/$h.cfg"}, {8, "C:/agent dir/x.cfg"}, {9, nlsString(113)}},
         "set localFile {\\console\\$h.cfg}\n"
         "set remoteFile {C:\\agent dir\\x.cfg}\n"
         "getFile [getParentPeer] -src $localFile -dst $remoteFile\n"},
    };
    for (const Case& c : cases) {
        std::string text = Generate(c.id, c.values);
        EXPECT_EQ(text, c.golden);
        // The text parses as Tcl, and each set line gives back the path.
        Tcl_Interp* interp = Tcl_CreateInterp();
        std::istringstream lines(text);
        std::string first;
        std::getline(lines, first);
        ASSERT_EQ(Tcl_Eval(interp, first.c_str()), TCL_OK) << first;
        std::string expected = slashesToBackslashes(c.values[c.id == 0 ? 1 : 0].second);
        EXPECT_EQ(Tcl_GetStringResult(interp), expected);
        Tcl_DeleteInterp(interp);
    }
}

TEST_F(Generators, ExecuteProgramSubstitutesThenSplitsAtTheFirstWord)
{
    std::string p16 = nlsString(16), p17 = nlsString(17), p171 = nlsString(171);
    const std::string tail = "executeProgram $program -args $arguments\n";
    struct Case {
        std::vector<std::pair<long, std::string>> values;
        std::string golden;
    } cases[] = {
        {{{11, "backup.exe -full " + p16}, {14, "D:\\dump"}},
         "set program backup.exe\nset arguments {-full D:\\dump}\n" + tail},
        // A placeholder without a value stays; every occurrence is replaced.
        {{{11, "run " + p16 + " " + p17 + " " + p16 + " " + p171}, {14, "a"}, {164, "z"}},
         "set program run\nset arguments " + tclListElement("a " + p17 + " a z") + "\n" + tail},
        // A value replacing the first word moves the split; hostile words
        // stay data.
        {{{11, p16 + " x"}, {14, "my prog [exec rm -rf .]"}},
         "set program my\nset arguments {prog [exec rm -rf .] x}\n" + tail},
        {{{11, "single"}}, "set program single\nset arguments {}\n" + tail},
        // A tab is white space as a blank is: it ends the program's name and
        // goes with the blanks before the arguments; inside them it stays.
        {{{11, "backup.exe\t-full x"}}, "set program backup.exe\nset arguments {-full x}\n" + tail},
        {{{11, "\t prog \t\ta\tb"}}, "set program prog\nset arguments " + tclListElement("a\tb") + "\n" + tail},
        {{{11, "\t\t"}}, "set program {}\nset arguments {}\n" + tail},
        {{{11, ""}}, "set program {}\nset arguments {}\n" + tail},
        {{{11, "x"}, {12, "."}}, "set program x\nset arguments {}\n" + tail},
        {{{11, "x"}, {12, ""}},
         "set program x\nset arguments {}\nset workingDirectory {}\n"
         "executeProgram $program -args $arguments -workingdir $workingDirectory\n"},
        {{{11, "x"}, {12, "C:\\work dir"}},
         "set program x\nset arguments {}\nset workingDirectory {C:\\work dir}\n"
         "executeProgram $program -args $arguments -workingdir $workingDirectory\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Generate(4, c.values), c.golden) << c.values[0].second;
    EXPECT_EQ(Generate(2, {}), "initialRefresh\n");
}

TEST_F(Generators, AreRegisteredWhenTheLibraryLoads)
{
    ParallelStatement s = Statement(1, {{7, "/a"}, {8, "/b"}, {9, nlsString(113)}});
    std::ostringstream out;
    ObjectMessageList messages;
    s.writeTcl(out, messages, 0);
    EXPECT_NE(out.str().find("getFile [getParentPeer] -src $localFile -dst $remoteFile\n"), std::string::npos)
        << out.str();
}

}  // namespace
