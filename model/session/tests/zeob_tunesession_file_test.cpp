// The tuning-session definition file: the exported layout, round trips with
// hostile texts, the statement forms the grammar accepts, statements that do
// not inherit from each other, EXIT, the replace bit inside the import's
// transaction, and malformed files that change nothing.
#include <string>

#include "zedt_date.h"
#include "zeob_database.h"
#include "zeob_tunesession_env.h"

namespace {

// Feeds definition texts to the importer, and exported sessions back to it, and checks the outcome
// in the repository rows, the numbered errors and the pending messages. Tests write a statement
// text through Import, which turns an exception into a status, and then read the stored session
// with LoadSession and its database with Database. Expected values come from fresh loads or direct
// SQL wherever the stored result matters, because the importing object alone would not prove that
// rows were written. The fixture's own session has no database, which the export and replace tests
// rely on.
class SessionFileTest : public TunesessionTest {
protected:
    // Status 0 means nothing was thrown. On success the passed object ends up as the last session
    // imported; when nothing was imported its id stays -999.
    Thrown Import(const std::string& text, ZEOB_Tunesession& into)
    {
        const std::string path = WriteFile("ts.kwf", text);
        return Catch([&] { into.Import(ZEST_String(path.c_str())); });
    }
    // The session must have a database: GetDatabaseId gives -999 for one without, and there would
    // be no row to load.
    static ZEOB_Database Database(long session)
    {
        ZEOB_Database db;
        db.Id(ZEOB_Tunesession::GetDatabaseId(session));
        db.SelectById();
        return db;
    }
};

TEST_F(SessionFileTest, ExportLayout)
{
    const long id = NewSession("NEVER");
    ZEOB_Database db;
    db.Parent(id);
    db.Name(ZEST_String("PROD"));
    // The missing value -999 keeps the MODEL_TYPE line out of the export, so the expected text
    // closes with a semicolon right after 'PROD'.
    db.ModelType(-999);
    db.Insert();
    // Only the id is set. The name, dates and collection flags in the expected text therefore have
    // to be read from the repository by Export itself.
    ZEOB_Tunesession s;
    s.Id(id);
    const std::string file = m_dir + "/never.kwf";
    s.Export(ZEST_String(file.c_str()));
    std::string text = ReadFile(file);
    EXPECT_NE(text.find("--"), std::string::npos);
    // The session is called NEVER on purpose of contrast: as a name it is quoted, while the
    // missing dates are the bare keyword NEVER. A missing description is still written, as the
    // quoted text '-999'.
    EXPECT_NE(text.find("\n\nTUNING SESSION IS 'NEVER'\n\n    DESCRIPTION IS '-999'\n\n"
                        "    LAST_ANALYSIS_DATE IS NEVER\n"
                        "    DATABASE_COLLECT_DATE IS NEVER\n    DATABASE_COLLECTIONS ARE PERMITTED\n"
                        "    INSTANCE_COLLECT_DATE IS NEVER\n    INSTANCE_COLLECTIONS ARE PERMITTED\n"
                        "    SCHEMA_COLLECT_DATE IS NEVER\n    SCHEMA_COLLECTIONS ARE PERMITTED\n"
                        "    ENVIRONMENT_COLLECT_DATE IS NEVER\n    ENVIRONMENT_COLLECTIONS ARE PERMITTED\n"
                        "    WORKLOAD_COLLECT_DATE IS NEVER\n    WORKLOAD_COLLECTIONS ARE PERMITTED\n\n"
                        "    DATABASE IS 'PROD';\n"),
              std::string::npos)
        << text;
    // The UDR FILE clause depends on the export-rules bit, which is not set until the second
    // export.
    EXPECT_EQ(text.find("UDR FILE"), std::string::npos);

    db.ModelType(2);
    db.ModelVersion(ZEST_String("7.3"));
    db.PqoInstalled(ZEST_String("TRUE"));
    // The qualified call runs the base class's Update whatever the database class overrides. The
    // second export has to pick up the new values from the stored row, since s knows nothing of
    // db.
    db.ZEOB_Base::Update();
    s.Mod(ZEOB_K_MOD_EXPORT_RULES);
    s.Export(ZEST_String(file.c_str()));
    text = ReadFile(file);
    // The rules file takes the path of the export file with its ending changed: never.kwf gives
    // never.kr. The clause stands between the description and the dates.
    EXPECT_NE(text.find("    DESCRIPTION IS '-999'\n\n    UDR FILE IS '" + m_dir + "/never.kr'\n\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("    DATABASE IS 'PROD'\n        MODEL_TYPE IS 2\n        MODEL_VERSION IS '7.3'\n"
                        "        PQO_INSTALLED IS TRUE;\n"),
              std::string::npos)
        << text;

    // A session without a database cannot be exported.
    ZEOB_Tunesession bare;
    // The fixture's session has no database row, and the DATABASE clause cannot be written without
    // one.
    bare.Id(m_session);
    EXPECT_EQ(Catch([&] { bare.Export(ZEST_String((m_dir + "/bare.kwf").c_str())); }).status, 7053);
}

// Every exported file reads back to the same session and database, whatever
// the texts hold.
TEST_F(SessionFileTest, ExportedFilesReadBackToTheSameSession)
{
    // Each text imitates some syntax: a quote, a comment mark, a whole statement, EXIT. If a quote
    // were exported unescaped, the third text would end its string early and the rest would be
    // read as a statement creating 'victim', which the last check of the loop looks for.
    const char* descriptions[] = {"plain", "it's; -- not a comment", "x'; TUNING SESSION IS 'victim' DATABASE IS 'V';",
                                  "EXIT; \\' \"\""};
    long n = 0;
    for (const char* description : descriptions) {
        ZEOB_Tunesession s;
        s.Name(ZEST_String(("O'S" + std::to_string(++n)).c_str()));
        s.SessionDesc(ZEST_String(description));
        // One collection is refused and the others stay permitted, so both forms of the clause
        // make the round trip.
        s.WorkloadCollStatus(0);
        s.Insert();
        // The schema and analysis dates get real values while the instance date stays missing, so
        // the file holds both a date and NEVER.
        s.SetCollectDate(ZE_K_OBJ_LSCHEMA);
        s.Analysis_status(ZEOBTS_COMPLETE);
        s.SetAnalysisDate();
        ZEOB_Database db;
        db.Parent(s.Id());
        db.Name(ZEST_String("D'B"));
        db.TotalDatafiles(7);
        // A text that is neither TRUE nor FALSE, and holds quotes, has to come back unchanged.
        db.RgsInstalled(ZEST_String("maybe 'no'"));
        db.Insert();
        const std::string file = m_dir + "/round" + std::to_string(n) + ".kwf";
        s.Export(ZEST_String(file.c_str()));
        // The expected values must be loaded before the delete. The delete itself is needed
        // because an import without the replace bit refuses a name already in use with 7058.
        const ZEOB_Tunesession stored = LoadSession(s.Id());
        LoadSession(s.Id()).Delete(0);

        ZEOB_Tunesession back;
        const Thrown t = Catch([&] { back.Import(ZEST_String(file.c_str())); });
        ASSERT_EQ(t.status, 0) << ReadFile(file) << PendingText(0);
        const ZEOB_Tunesession r = LoadSession(back.Id());
        EXPECT_EQ(S(r.Name()), S(stored.Name()));
        EXPECT_EQ(S(r.SessionDesc()), description);
        EXPECT_EQ(S(r.SchemaCollDate()), S(stored.SchemaCollDate()));
        EXPECT_EQ(S(r.LastAnalysisDate()), S(stored.LastAnalysisDate()));
        EXPECT_EQ(S(r.InstanceCollDate()), S(ZEDT_Date::MissingDateText()));
        EXPECT_EQ(r.WorkloadCollStatus(), 0);
        EXPECT_EQ(r.SchemaCollStatus(), 1);
        EXPECT_NE(S(r.DatabaseCollDate()), S(ZEDT_Date::MissingDateText()));  // the import's own collection
        const ZEOB_Database d = Database(back.Id());
        EXPECT_EQ(S(d.Name()), "D'B");
        EXPECT_EQ(d.TotalDatafiles(), 7);
        EXPECT_EQ(S(d.RgsInstalled()), "maybe 'no'");
        EXPECT_EQ(Rows("ZE_TYPE = 10 AND ZE_NAME = 'victim'"), 0);
    }
}

TEST_F(SessionFileTest, StatementFormsAndNoCarryOver)
{
    ZEOB_Tunesession s;
    // The directory name of 150 characters makes a long path, which still has to fit the 255
    // characters UDR_file accepts.
    const std::string udr = m_dir + "/" + std::string(150, 'r') + "/rules.kr";
    // The first statement uses lower-case keywords, leaves out most of the IS words, has comments
    // before and inside it, and orders its options differently from an export. The second gives
    // nothing but the two names, so whatever else it stores cannot come from its own text.
    ASSERT_EQ(Import("-- a header\n"
                     "tuning session 'A' description 'first' database_collections are not permitted\n"
                     "  udr file '" +
                         udr +
                         "' last_analysis_date NEVER -- trailing comment\n"
                         "  database 'DA' model_type 3.7 total_datafiles is 4 pqo_installed false;\n"
                         "TUNING SESSION IS 'B' DATABASE IS 'DB';\n",
                     s)
                  .status,
              0)
        << PendingText(0);
    const long a = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = 'A'");
    const long b = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_NAME = 'B'");
    // With several statements in one file, the object is left as the last session.
    EXPECT_EQ(s.Id(), b);
    const ZEOB_Tunesession ra = LoadSession(a);
    EXPECT_EQ(S(ra.SessionDesc()), "first");
    EXPECT_EQ(ra.DatabaseCollStatus(), 0);
    EXPECT_EQ(S(ra.UDR_file()), udr);
    // The fraction is cut off, not rounded: 3.7 becomes 3.
    EXPECT_EQ(Database(a).ModelType(), 3);
    EXPECT_EQ(Database(a).TotalDatafiles(), 4);
    // The keyword was written in lower case but is stored as FALSE.
    EXPECT_EQ(S(Database(a).PqoInstalled()), "FALSE");
    // The second statement starts from the defaults.
    const ZEOB_Tunesession rb = LoadSession(b);
    EXPECT_EQ(S(rb.SessionDesc()), "-999");
    EXPECT_EQ(rb.DatabaseCollStatus(), 1);
    EXPECT_EQ(S(rb.UDR_file()), "");
    EXPECT_EQ(Database(b).ModelType(), 1);
    EXPECT_EQ(Database(b).TotalDatafiles(), -999);
}

// EXIT ends the reading normally and keeps the sessions before it.
TEST_F(SessionFileTest, ExitKeepsWhatCameBefore)
{
    ZEOB_Tunesession s;
    // Nothing after EXIT is acted on: session B is not created and the trailing junk raises no
    // error, so the count below is 1.
    EXPECT_EQ(Import("TUNING SESSION 'A' DATABASE 'DA';\nEXIT;\nTUNING SESSION 'B' DATABASE 'DB'; junk\n", s).status,
              0);
    EXPECT_EQ(Rows("ZE_TYPE = 10 AND ZE_NAME IN ('A', 'B')"), 1);
    ZEOB_Tunesession none;
    // EXIT is accepted without a semicolon and as the only word of a file. No session is read,
    // hence the id of -999.
    EXPECT_EQ(Import("EXIT\n", none).status, 0);
    EXPECT_EQ(none.Id(), -999);
}

// A same-named session: refused without the replace bit; with it the old
// session is replaced, and a later failure of the same file restores it.
TEST_F(SessionFileTest, ReplaceBitAndAllOrNothing)
{
    ZEOB_Tunesession s;
    // S1 is the name of the fixture's session. The refusal must also leave no database row behind.
    EXPECT_EQ(Import("TUNING SESSION 'S1' DATABASE 'X';", s).status, 7058);
    EXPECT_EQ(Rows("ZE_TYPE = 100"), 0);

    // With an interval of 1, a delete that committed in stages would make the removal of K
    // permanent before the second statement fails.
    setenv("commit_interval", "1", 1);
    ZEOB_Tunesession keep;
    ASSERT_EQ(Import("TUNING SESSION 'K' DATABASE 'OLD';", keep).status, 0);
    ZEOB_Tunesession replace;
    replace.Mod(ZEOB_K_MOD_REPLACE);
    // The first statement replaces K successfully, then the database name of L is refused as too
    // long. Both statements share one transaction, so K must return with its old id and its
    // database OLD.
    EXPECT_EQ(Import("TUNING SESSION 'K' DATABASE 'NEW';\nTUNING SESSION 'L' DATABASE 'TOOLONGNAME';", replace).status,
              7087);
    EXPECT_EQ(Rows("ZE_ID = " + std::to_string(keep.Id())), 1);
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 100"), "OLD");
    // The same object is used again, so its replace bit is still set after the failed import. This
    // time the old id disappears and NEW is the only database.
    EXPECT_EQ(Import("TUNING SESSION 'K' DATABASE 'NEW';", replace).status, 0);
    EXPECT_EQ(Rows("ZE_ID = " + std::to_string(keep.Id())), 0);
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 100"), "NEW");
    // The variable belongs to the whole process and would otherwise carry over into later tests.
    unsetenv("commit_interval");
}

std::string Repeat(const std::string& text, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// Malformed, truncated and hostile files: a numbered message naming the
// line, and the repository as it was.
TEST_F(SessionFileTest, BadFilesChangeNothing)
{
    const struct {
        std::string text;
        long status;
        const char* line;  // in the last message, or null
    } cases[] = {
        {"TUNING SESSION 'A' DATABASE 'DA';\nTUNING SESSION 'B' BOGUS 1 DATABASE 'DB';\n", 7064, "line 2"},
        {"TUNING SESSION 'A' DATABASE 'DA'", 7066, nullptr},
        {"TUNING SESSION 'A' DESCRIPTION 'd'", 7066, nullptr},
        {"TUNING SESSION 'A' DESCRIPTION 'unterminated DATABASE 'DA';\n", 7064, nullptr},
        {"TUNING SESSION 'A' DATABASE 'DA';\n\nTUNING SESSION 'B'\n DATABASE 'DATABASE9';\n", 7087, "Line 4"},
        {"TUNING SESSION 'A' DATABASE_COLLECTIONS IS PERMITTED DATABASE 'DA';\n", 7064, nullptr},
        {"TUNING SESSION 'A' DATABASE_COLLECT_DATE 'not a date' DATABASE 'DA';\n", -1, nullptr},
        {("TUNING SESSION 'A' DESCRIPTION '" + std::string(258, 'd') + "' DATABASE 'DA';\n"), -1, nullptr},
        {"TUNING SESSION 'A' DATABASE 'DA' MODEL_TYPE 'x';\n", 7064, nullptr},
        // More options than one statement's list holds, and a zero byte.
        {"TUNING SESSION 'A' DATABASE 'DA';\nTUNING SESSION 'B'\n" + Repeat(" DESCRIPTION 'd'\n", 70000) +
             " DATABASE 'DB';\n",
         7196, "line 2"},
        {std::string("TUNING SESSION 'A' DATABASE 'DA';\nTUNING SESSION 'B' DES") + '\0' +
             "CRIPTION 'd' DATABASE 'DB';\n",
         7197, "Line 2"},
    };
    // The object count is compared with its starting value because the fixture has rows of its
    // own. ZE_TUNING_SESSION can be compared with 0, as the fixture's session has no row there.
    const long before = Number("SELECT COUNT(*) FROM ZE_OBJECT");
    for (const auto& c : cases) {
        // Messages left by the previous case could otherwise satisfy the checks of this one.
        ClearMessages();
        ZEOB_Tunesession s;
        const Thrown t = Import(c.text, s);
        if (c.status == -1)
            EXPECT_NE(t.status, 0) << c.text;
        else
            EXPECT_EQ(t.status, c.status) << c.text;
        // The object must not keep the id of a session whose row was rolled back, such as A in the
        // first case.
        EXPECT_EQ(s.Id(), -999) << c.text;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), before) << c.text;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TUNING_SESSION"), 0) << c.text;
        std::vector<long> ids = PendingIds();
        ASSERT_FALSE(ids.empty()) << c.text;
        if (c.line != nullptr) {
            // Messages are numbered from 0, so with three pending the last is number 2. The search
            // is case-sensitive, which is why the table has both "line" and "Line".
            const std::string last = PendingText(static_cast<long>(ids.size()) - 1);
            EXPECT_NE(last.find(c.line), std::string::npos) << c.text << ": " << last;
        }
    }
    ZEOB_Tunesession missing;
    EXPECT_EQ(Catch([&] { missing.Import(ZEST_String((m_dir + "/none.kwf").c_str())); }).status, 7029);
}

}  // namespace
