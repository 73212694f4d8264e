// Messages and their texts, the language catalogue, the error handler with
// "om.errors", the prompt hook and the settings.
#include "om_test_env.h"
#include "om_start.h"

#include <regex>
#include <set>

namespace {

// A catalogue of our own for the substitution cases.
class MessageText : public OmTest {
protected:
    // Writes a small catalogue into the test's directory and points the language code at it. The
    // file and the variable must both be ready before the reset, because the next lookup reads the
    // catalogue and keeps it.
    void SetUp() override
    {
        OmTest::SetUp();
        std::string textDir = dir + "/text";
        std::filesystem::create_directories(textDir);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything reads it. Text 146 is included because a lookup of an unknown id raises that
        // message.
        std::ofstream(textDir + "/dpkdataus.txt") << "1\tfirst %1 then %2\n"
                                                     "2\tsecond %2 before %1\n"
                                                     "3\t%1-%1-%1\n"
                                                     "4\t%1 %1 %1 %1 %1 %1 %1 %1 %1 %1 %1 %1\n"
                                                     "5\tplain\n"
                                                     "6\tten %10 one %1 twelve %12\n"
                                                     "146\tThere is no text with the number %1.\n";
        setenv("DPK_TEXT_DIR", textDir.c_str(), 1);
        nlsReset();
    }
};

// One case: the message id, its arguments in order, and the full text expected, with the "OM-id: "
// prefix.
struct TextCase {
    long id;
    std::vector<std::string> args;
    std::string text;
};

TEST_F(MessageText, SubstitutesArgumentsInOnePass)
{
    // Two-digit patterns need care. In message 6, %10 takes the tenth argument; %12 has no
    // twelfth, so it is read as %1 followed by the character 2 and gives "12".
    const TextCase cases[] = {
        {1, {"a", "b"}, "OM-1: first a then b"},
        {2, {"a", "b"}, "OM-2: second b before a"},
        {3, {"x"}, "OM-3: x-x-x"},
        {4, {"y"}, "OM-4: y y y y y y y y y y y y"},  // every occurrence, also past eleven
        {1, {"%2", "b"}, "OM-1: first %2 then b"},  // text brought in is not scanned again
        {1, {"a"}, "OM-1: first a then %2"},  // a pattern without argument stays
        {5, {"unused"}, "OM-5: plain"},
        {6, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "OM-6: ten 10 one 1 twelve 12"},
        {77, {"a", "b"}, "OM-77: a b"},  // no template: the id and the arguments
    };
    for (const TextCase& c : cases) {
        OMMessage m(c.id);
        for (const std::string& a : c.args)
            m.addArgument(a);
        EXPECT_EQ(m.text(), c.text) << c.id;
    }
}

TEST_F(MessageText, NumbersNestedMessagesAndSharing)
{
    OMMessage m(1L);
    m.addArgument("t");
    // Numbers are accepted beside strings and keep their sign.
    m.addArgument(-17L);
    EXPECT_EQ(m.text(), "OM-1: first t then -17");

    OMMessage inner(5L);
    OMMessage outer(1L);
    // A nested message is expanded to its own full text, prefix included, before it takes the
    // place of %1.
    outer.addArgument(OMMessageArgument::nested(inner));
    // Real numbers are shown with six significant digits, so two thirds becomes 0.666667.
    outer.addArgument(OMMessageArgument::real(2.0 / 3.0));
    EXPECT_EQ(outer.text(), "OM-1: first OM-5: plain then 0.666667");

    OMMessage original(2L);
    OMMessage copy = original;
    // Added through the copy but visible in the original. Code that must not alter a message held
    // elsewhere cannot rely on copying it.
    copy.addArgument("seen");
    EXPECT_EQ(original.arguments().size(), 1u);  // the body is shared

    // A message made from a plain string has no number of its own and gets id 62.
    EXPECT_EQ(OMMessage(std::string("anything")).id(), 62);
}

TEST_F(MessageText, RaiseAddsTheLocationOfTheCopy)
{
    OMMessage m(5L);
    EXPECT_EQ(m.text(), "OM-5: plain");
    try {
        throwOMMessage(m, OMMessage::where("queryobjectid", 49));
        // Reached only when nothing was thrown; without it the test would pass in silence.
        FAIL();
    } catch (const OMMessage& caught) {
        // The text before the location is left open here. Only the place, with name and number,
        // and the message after it are fixed.
        EXPECT_TRUE(std::regex_match(caught.text(), std::regex(".+ queryobjectid:49 OM-5: plain"))) << caught.text();
        EXPECT_EQ(m.location(), "");  // the location is per copy
    }
}

TEST_F(MessageText, CatalogueIsReadOnceAndMissingIdsRaise146)
{
    // Text 0 is built in and is answered without reading the catalogue, which the count of one
    // lookup below confirms.
    EXPECT_EQ(nlsString(0), "Could not get NLS information.");
    EXPECT_EQ(nlsString(5), "plain");
    EXPECT_EQ(nlsString(5), "plain");
    // Two requests for text 5 made one lookup, so the second was answered from the cache.
    EXPECT_EQ(nlsCatalogueLookups(), 1);
    // The raised message carries the missing id as its first argument, so a handler can tell which
    // text was wanted.
    OMMessage m = ExpectMessage(146, [] { nlsString(300); });
    EXPECT_EQ(m.arguments().at(0).number(), 300);
    ExpectMessage(146, [] { nlsString(5000); });  // above the cache: looked up, not stored
    EXPECT_EQ(nlsLanguage(), "us");
}

// The setting's case does not matter: LANGUAGE = US reads the American
// catalogue itself, without the fallback's notice.
TEST_F(OmTest, TheLanguageSettingIsReadInEitherCase)
{
    for (const char* language : {"US", "Us", "us"}) {
        Settings("");
        // Opening the stream truncates the store, so LANGUAGE is the only value in it for this
        // round.
        std::ofstream(store) << "[SOFTWARE\\CORVAN]\nLANGUAGE = " << language << "\n";
        // Without a reset in each round, the catalogue read for the previous spelling would answer
        // and the new one would go untested.
        nlsReset();
        // Cleared so that a notice from an earlier round is not blamed on this spelling.
        prompts.clear();
        EXPECT_EQ(nlsString(87), "The object does not exist.") << language;
        EXPECT_TRUE(prompts.empty()) << language << ": " << (prompts.empty() ? "" : prompts[0]);
    }
}

TEST_F(OmTest, LanguageFallsBackToAmericanWithANotice)
{
    Settings("");
    std::ofstream(store, std::ios::app) << "[SOFTWARE\\CORVAN]\n";
    std::ofstream(store) << "[SOFTWARE\\CORVAN]\nLANGUAGE = de\n";
    nlsReset();
    EXPECT_EQ(nlsString(87), "The object does not exist.");
    // Falling back costs one notice, which names the missing file for "de"; the text itself still
    // arrives from the American catalogue.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].find("dpkdatade.txt'.\nUsing American resource file."), std::string::npos);

    // Now the fallback has no file either. The first lookup reports the failed set-up with message
    // 0, later ones only say that the text is missing.
    setenv("DPK_TEXT_DIR", (dir + "/none").c_str(), 1);
    nlsReset();
    ExpectMessage(0, [] { nlsString(87); });
    ExpectMessage(146, [] { nlsString(87); });  // a failed set-up is not tried again
    EXPECT_EQ(nlsString(0), "Could not get NLS information.");
}

TEST(Catalogue, ShippedCatalogueHasNoDuplicatesAndEveryRaisedId)
{
    std::vector<NlsEntry> entries;
    std::vector<long> duplicates;
    // Duplicates are collected separately because the set built below would hide a repeated id.
    ASSERT_TRUE(nlsReadCatalogue(DPK_CATALOGUE, &entries, &duplicates));
    EXPECT_TRUE(duplicates.empty());
    std::set<long> ids;
    for (const NlsEntry& e : entries)
        ids.insert(e.id);
    for (long id : {13,  62,  86,  87,  88,  89,  90,  91,  94,  95,  99,  100, 101, 102, 104, 105, 106,
                    107, 108, 145, 146, 214, 215, 216, 224, 226, 242, 245, 246, 250, 251, 252, 253, 254})
        EXPECT_TRUE(ids.count(id)) << id;
}

// ------------------------------------------------------------ error handler

TEST_F(OmTest, ReportWithoutContinueShowsTheExitBoxAndOverwritesTheFile)
{
    // The second argument gives the console directory, which is where om.errors is expected.
    Settings("", "Console Directory = " + dir);
    // The result 0 means stop. This text is replaced in the file by the next report, so only the
    // OM-87 line is left to read.
    EXPECT_EQ(omReportError("first", 0), 0);
    EXPECT_EQ(OMMessage(87L).report(0), 0);
    EXPECT_EQ(ReadFile(dir + "/om.errors"), "OM-87: The object does not exist.\n");
    ASSERT_EQ(prompts.size(), 2u);
    // The box says what the mode the object model last ran in means (an
    // earlier test of the program may have left it in either): in console
    // mode the console goes on.
    EXPECT_EQ(prompts[0], omStopText("first", omConsoleMode()));
    EXPECT_EQ(omStopText("first", 1), "first\nThe operation was stopped; the console goes on.");
    EXPECT_EQ(omStopText("first", 0), "first\nCorvan Kitvane will Exit");
}

TEST_F(OmTest, ReportWithContinueAsksOnlyWhenAsked)
{
    Settings("allow continue on error = 1", "Console Directory = " + dir);
    // The second argument says whether to ask. With 0 and continuing allowed, the report goes to
    // the file, returns 1 and shows no box.
    EXPECT_EQ(omReportError("quiet", 0), 1);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(ReadFile(dir + "/om.errors"), "quiet\n");
    answer = OMPromptAnswer::Yes;
    EXPECT_EQ(omReportError("asked", 1), 1);
    answer = OMPromptAnswer::No;
    EXPECT_EQ(omReportError("asked again", 1), 0);
    // Only the two reports that asked are here; the quiet one left no prompt.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], "asked\nContinue?");
    // An empty hook stands for a program without windows. The answer is then No, so the result is
    // 0 even though continuing is allowed.
    omSetPromptHook({});  // no GUI: the default answer, No
    EXPECT_EQ(omReportError("no gui", 1), 0);
}

TEST_F(OmTest, UnknownConsoleDirectoryUsesTheStateDirectory)
{
    Settings("allow continue on error = 1");
    // With no console directory set, the report still has to reach a file, in the state directory.
    EXPECT_EQ(omReportError("lost?", 0), 1);
    EXPECT_EQ(omErrorFilePath(), dir + "/state/corvan/kitvane/om.errors");
    EXPECT_EQ(ReadFile(dir + "/state/corvan/kitvane/om.errors"), "lost?\n");
}

// ----------------------------------------------------------------- settings

TEST_F(OmTest, EmptyStoreGivesTheDefaults)
{
    std::ofstream(store) << "";
    readSettings();
    const OMSettings& s = omSettings();
    EXPECT_EQ(s.autoCommit, 0);
    EXPECT_EQ(s.profileSQL, 0);
    EXPECT_EQ(s.allowContinueOnError, 0);
    EXPECT_EQ(s.zaskOn, 0);
    EXPECT_EQ(s.sqlTraceFile, "");
    EXPECT_FALSE(isDPKSimplified());
    // The joined text is empty only if each of the five values is, so one check covers them all.
    EXPECT_EQ(defaultOSUsername() + defaultOSPassword() + defaultDBUsername() + defaultDBPassword() +
                  defaultInternalPassword(),
              "");
    EXPECT_EQ(consoleDirectory(), "");
}

TEST_F(OmTest, SettingsAreReadExactly)
{
    struct Case {
        std::string line;
        bool simplified;
    };
    // The value must match TRUE in upper case, but a trailing blank is dropped before the
    // comparison.
    for (const Case& c : {Case{"DPK_SIMPLIFIED = TRUE", true}, Case{"DPK_SIMPLIFIED = true", false},
                          Case{"DPK_SIMPLIFIED = TRUE ", true}, Case{"DPK_SIMPLIFIED = FALSE", false}}) {
        Settings(c.line);
        EXPECT_EQ(isDPKSimplified(), c.simplified) << c.line;
    }
    // Covers the number and length rules together: 0x10 is read as hexadecimal 16, a text of 255
    // bytes is kept whole and one of 256 is dropped rather than cut.
    Settings("auto commit = 1\nprofile SQL = 0x10\nzask on = x\nSQL trace file = " + std::string(255, 'p') +
             "\nDefault DB Username = " + std::string(256, 'u'));
    EXPECT_EQ(omSettings().autoCommit, 1);
    EXPECT_EQ(omSettings().profileSQL, 16);
    EXPECT_EQ(omSettings().zaskOn, 0);  // not a number: the default
    EXPECT_EQ(omSettings().sqlTraceFile.size(), 255u);
    EXPECT_EQ(defaultDBUsername(), "");  // 256 bytes count as missing
}

TEST_F(OmTest, DefaultPasswordsOnlyFromAPrivateStore)
{
    Settings("Default OS Username = admin\nDefault OS Password = pw1\nDefault DB Password = pw2");
    EXPECT_EQ(defaultOSPassword(), "pw1");
    EXPECT_EQ(defaultDBPassword(), "pw2");
    // Mode 0644 lets other users read the store. From then on asking for a stored password raises
    // 250, although the same call worked a moment ago.
    chmod(store.c_str(), 0644);
    OMMessage m = ExpectMessage(250, [] { defaultOSPassword(); });
    // The refusal must not give away the password it refuses to hand out.
    EXPECT_EQ(m.text().find("pw1"), std::string::npos);
    EXPECT_EQ(defaultOSUsername(), "admin");  // not a secret
    EXPECT_EQ(defaultInternalPassword(), "");  // not set: nothing to refuse
}

TEST_F(OmTest, UnreadableStoreRaises86)
{
    std::filesystem::remove(store);
    std::filesystem::create_directory(store);  // there, but no file to read (also for root)
    ExpectMessage(86, [] { readSettings(); });
    // A second reader of the store must raise 86 too, and not fall back to a default as it would
    // for a store that is absent.
    ExpectMessage(86, [] { isDPKSimplified(); });
    std::filesystem::remove(store);
    readSettings();  // no store at all: an empty one, the defaults
    EXPECT_EQ(omSettings().autoCommit, 0);
}

}  // namespace
