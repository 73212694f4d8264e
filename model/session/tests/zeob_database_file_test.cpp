// The database definition file: export and import round trips (hostile
// texts included), the statement forms the grammar accepts and refuses,
// EXIT, and malformed files that change nothing.
#include <string>

#include "zeob_database.h"
#include "zess_test_env.h"

namespace {

// Tests how a database record is written to a definition file and how such files are read back
// into repository rows. Import puts a text on disk, gives the object its parent session and flags,
// and catches what the import throws. Load then reads the row by id into a new object, so checks
// see what was stored and not what the importing object holds in memory. Load needs an import that
// stored something, because otherwise the object's id stays at -999. The same number marks an
// unset value in the fields and texts compared here.
class DatabaseFileTest : public SessionTest {
protected:
    // Imports the text as a file into session parent with bit 0x400.
    Thrown Import(const std::string& text, ZEOB_Database& into, long parent = -1)
    {
        const std::string path = WriteFile("db.kwf", text);
        // A parent of -1 selects the fixture's own session. The session named in the text need not
        // match the parent: StatementForms imports texts naming 'S1' into sessions F1, F2 and so
        // on.
        into.Parent(parent == -1 ? m_session : parent);
        into.Flags(ZELS_K_DB_INFO);
        return Catch([&] { into.Import(ZEST_String(path.c_str())); });
    }

    static ZEOB_Database Load(long id)
    {
        ZEOB_Database db;
        db.Id(id);
        db.SelectById();
        return db;
    }
};

// Compares the values the file carries. Ids and parents are left out because the two objects
// belong to different sessions and rows. The texts are copied into std::string so that their
// contents are compared.
void ExpectSame(const ZEOB_Database& a, const ZEOB_Database& b)
{
    EXPECT_EQ(std::string(a.Name().View()), std::string(b.Name().View()));
    EXPECT_EQ(a.ModelType(), b.ModelType());
    EXPECT_EQ(a.TotalDatafiles(), b.TotalDatafiles());
    EXPECT_DOUBLE_EQ(a.DegreeOfParallelism(), b.DegreeOfParallelism());
    EXPECT_DOUBLE_EQ(a.ParallelPercentage(), b.ParallelPercentage());
    EXPECT_EQ(std::string(a.ModelVersion().View()), std::string(b.ModelVersion().View()));
    EXPECT_EQ(std::string(a.PqoInstalled().View()), std::string(b.PqoInstalled().View()));
    EXPECT_EQ(std::string(a.RgsInstalled().View()), std::string(b.RgsInstalled().View()));
    EXPECT_EQ(std::string(a.DistributedInstalled().View()), std::string(b.DistributedInstalled().View()));
    EXPECT_EQ(std::string(a.ProceduralInstalled().View()), std::string(b.ProceduralInstalled().View()));
}

// Every exported file reads back to the same database, whatever its texts
// hold: quotes, comment marks, semicolons, backslashes, keywords.
TEST_F(DatabaseFileTest, ExportedFilesReadBackToTheSameDatabase)
{
    // The names stay within the 8 characters a database name may have, so a failure points to
    // quoting or parsing and not to length. "-999x" begins like the unset mark but must survive as
    // a real name, and 0.01 is the smallest step a value kept in hundredths can show.
    const struct {
        const char* name;
        const char* version;
        const char* pqo;
        long datafiles;
        double degree;
        double percent;
    } cases[] = {{"PROD", "7.3.2", "TRUE", 9, 2.5, 37.5},
                 {"O'B;--x", "7.3 'x' -- y;", "FALSE", 0, 1, 0},
                 {"\"q\\n\"", "EXIT; DATABASE", "maybe 'no'", -999, -999, -999},
                 {"-999x", "-- \\' \"\"", "-999", 12, 0.01, 100}};
    long n = 0;
    for (const auto& c : cases) {
        ZEOB_Database db;
        // Export and import get separate sessions, A1 and B1 in the first round. A session keeps
        // one database, so reading back into the same one would rewrite the source row and prove
        // less.
        db.Parent(zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, ("A" + std::to_string(++n)).c_str()));
        db.Name(ZEST_String(c.name));
        db.ModelType(3);
        db.ModelVersion(ZEST_String(c.version));
        db.PqoInstalled(ZEST_String(c.pqo));
        db.RgsInstalled(ZEST_String("FALSE"));
        db.TotalDatafiles(c.datafiles);
        // The third case leaves degree and percentage untouched, so the round trip also covers a
        // file made from a record where they are unset.
        if (c.degree != -999) {
            db.DegreeOfParallelism(c.degree);
            db.ParallelPercentage(c.percent);
        }
        db.Insert();
        const std::string file = m_dir + "/round" + std::to_string(n) + ".kwf";
        db.Export(ZEST_String(file.c_str()));

        ZEOB_Database back;
        back.Parent(zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, ("B" + std::to_string(n)).c_str()));
        // Without this flag the file would be parsed but not stored, and the Load below would have
        // no row to find.
        back.Flags(ZELS_K_DB_INFO);
        Thrown t = Catch([&] { back.Import(ZEST_String(file.c_str())); });
        // An assertion that ends the test, since the comparison after it needs the id of an
        // imported row. The file's text and the first pending message are printed only on failure.
        ASSERT_EQ(t.status, 0) << c.name << "\n" << ReadFile(file) << PendingText(0);
        ExpectSame(Load(back.Id()), db);
    }
}

TEST_F(DatabaseFileTest, ExportLayout)
{
    ZEOB_Database db;
    db.Parent(m_session);
    db.Name(ZEST_String("EMPTY"));
    // Set explicitly to keep the MODEL_TYPE clause out of the file. An import that omits the
    // clause ends with model type 1, as StatementForms shows, so the unset value can't be taken
    // for granted.
    db.ModelType(-999);
    db.Insert();
    const std::string file = m_dir + "/empty.kwf";
    db.Export(ZEST_String(file.c_str()));
    std::string text = ReadFile(file);
    // The expected text is one unbroken run from the header to the semicolon, so a clause written
    // for an unset value would break the match.
    EXPECT_NE(text.find("\n\nDATABASE FOR TUNING_SESSION 'S1'\n\n    NAME IS 'EMPTY'\n;\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("UDR"), std::string::npos);

    db.ModelType(2);
    // The long argument means whole units: 3L is kept as 300 hundredths and exported as 3.00.
    db.DegreeOfParallelism(3L);
    // The qualified name calls the base class's Update directly, bypassing any override in
    // ZEOB_Database. The row already exists from the Insert above.
    db.ZEOB_Base::Update();
    // This bit adds the UDR clause, which was absent from the first export. Its file name follows
    // the export's own: empty.kwf gives empty.kr.
    db.Mod(ZEOB_K_MOD_EXPORT_RULES);
    db.Export(ZEST_String(file.c_str()));
    text = ReadFile(file);
    EXPECT_NE(text.find("    NAME IS 'EMPTY'\n\n    MODEL_TYPE IS 2\n    DEGREE_OF_PARALLELISM IS 3.00\n\n"
                        "    UDR FILE IS 'empty.kr';\n"),
              std::string::npos)
        << text;
}

// The statement forms, each read into a fresh session.
TEST_F(DatabaseFileTest, StatementForms)
{
    // Degree and percentage are expected as stored hundredths: 37.5% becomes 3750, 2.999 is cut to
    // 299 and not rounded to 300, and an unset -999 appears as -99900. IS is optional and keywords
    // may be in either case, but a percentage needs its % sign and a session name its quotes. A
    // repeated clause takes the last value. A missing final semicolon has its own status, 7066,
    // apart from the syntax error 7064.
    const struct {
        const char* text;
        long status;  // of the import
        const char* name;
        long model_type;
        long degree;  // hundredths
        long percent;  // hundredths
        const char* pqo;
    } cases[] = {
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'PROD' MODEL_TYPE 2;", 0, "PROD", 2, -99900, -99900, "-999"},
        {"database for tuning_session 's1' name is 'PROD' model_type is 2;", 0, "PROD", 2, -99900, -99900, "-999"},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'P' PARALLEL_PERCENTAGE IS 37.5;", 7064, nullptr, 0, 0, 0, nullptr},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'P' PARALLEL_PERCENTAGE IS 37.5%;", 0, "P", 1, -99900, 3750, "-999"},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'P' DEGREE_OF_PARALLELISM IS 2.999;", 0, "P", 1, 299, -99900, "-999"},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'P' PQO_INSTALLED TRUE PQO_INSTALLED FALSE;", 0, "P", 1, -99900, -99900,
         "FALSE"},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'NINECHARS';", 7087, nullptr, 0, 0, 0, nullptr},
        {"DATABASE FOR TUNING_SESSION S1 NAME 'P';", 7064, nullptr, 0, 0, 0, nullptr},
        {"DATABASE FOR TUNING_SESSION 'S1' 'P';", 7064, nullptr, 0, 0, 0, nullptr},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'P'", 7066, nullptr, 0, 0, 0, nullptr},
    };
    long n = 0;
    for (const auto& c : cases) {
        ClearMessages();
        // A new session for each form keeps the cases independent. In a shared one, a later
        // statement would rewrite the earlier database and inherit the values it doesn't mention.
        const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, ("F" + std::to_string(++n)).c_str());
        ZEOB_Database db;
        Thrown t = Import(c.text, db, session);
        EXPECT_EQ(t.status, c.status) << c.text;
        // A refused form must warn, leave a message and store no row under its session. The
        // continue also keeps the null name and pqo of these cases from reaching the string
        // comparisons below.
        if (c.status != 0) {
            EXPECT_TRUE(t.warning) << c.text;
            EXPECT_FALSE(PendingIds().empty()) << c.text;
            EXPECT_EQ(Rows("ZE_PARENT = " + std::to_string(session)), 0) << c.text;
            continue;
        }
        const ZEOB_Database r = Load(db.Id());
        EXPECT_EQ(std::string(r.Name().View()), c.name) << c.text;
        EXPECT_EQ(r.ModelType(), c.model_type) << c.text;
        // The Addr accessors reach the stored hundredths, where the cut from 2.999 to 299 can be
        // checked exactly as an integer. They aren't callable on a const object, hence the cast;
        // the value is only read.
        EXPECT_EQ(static_cast<long>(*const_cast<ZEOB_Database&>(r).AddrDegreeOfParallelism()), c.degree) << c.text;
        EXPECT_EQ(static_cast<long>(*const_cast<ZEOB_Database&>(r).AddrParallelPercentage()), c.percent) << c.text;
        EXPECT_EQ(std::string(r.PqoInstalled().View()), c.pqo) << c.text;
    }
}

// EXIT ends the reading: statements before it are stored, what follows is
// not read (not even a syntax error there).
TEST_F(DatabaseFileTest, ExitKeepsEarlierStatements)
{
    // The last line would betray reading past EXIT in two ways: its valid statement would rename
    // the database to B, and the garbage after it would fail the import.
    ZEOB_Database db;
    Thrown t = Import("DATABASE FOR TUNING_SESSION 'S1' NAME 'A' TOTAL_DATAFILES 4;\n"
                      "EXIT;\n"
                      "DATABASE FOR TUNING_SESSION 'S1' NAME 'B'; garbage here\n",
                      db);
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 100"), "A");
    EXPECT_EQ(Load(db.Id()).TotalDatafiles(), 4);

    // EXIT alone, even without a semicolon, is a valid file. It stores nothing, so the id stays
    // unset.
    ZEOB_Database only_exit;
    EXPECT_EQ(Import("EXIT", only_exit).status, 0);
    EXPECT_EQ(only_exit.Id(), -999);
}

// A second statement rewrites the session's one database; without bit
// 0x400 nothing is stored.
TEST_F(DatabaseFileTest, StatementsRewriteTheSessionsDatabase)
{
    ZEOB_Database db;
    EXPECT_EQ(Import("DATABASE FOR TUNING_SESSION 'S1' NAME 'A' MODEL_TYPE 5;\n"
                     "DATABASE FOR TUNING_SESSION 'S1' NAME 'B';\n",
                     db)
                  .status,
              0);
    EXPECT_EQ(Rows("ZE_TYPE = 100"), 1);
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 100"), "B");
    // The second statement gives no MODEL_TYPE, so the 5 from the first remains: a rewrite changes
    // only the clauses it names.
    EXPECT_EQ(Load(db.Id()).ModelType(), 5);

    // Calls the object's import directly because the fixture's helper would set the storing bit.
    // Parsing succeeds, yet the object gets no id.
    ZEOB_Database parsed_only;
    const std::string path = WriteFile("p.kwf", "DATABASE FOR TUNING_SESSION 'S1' NAME 'C';");
    parsed_only.Parent(m_session);
    parsed_only.Import(ZEST_String(path.c_str()));
    EXPECT_EQ(parsed_only.Id(), -999);
    EXPECT_EQ(Rows("ZE_TYPE = 100"), 1);
}

// A malformed statement after good ones: a numbered message with the line,
// and the whole import undone; the database already stored stays as it was.
TEST_F(DatabaseFileTest, MalformedFileChangesNothing)
{
    // This row is what an undone import must leave alone. In the first two cases a valid statement
    // comes first and would rename it to NEW if its work were kept.
    const long existing = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "KEEP");
    const struct {
        const char* text;
        long status;
        long message;
        const char* line;
    } cases[] = {
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'NEW';\n\nDATABASE FOR TUNING_SESSION 'S1' NAME 'X' BOGUS 1;\n", 7064,
         7064, "line 3"},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'NEW';\n-- a comment\nDATABASE FOR TUNING_SESSION 'S1'\n  NAME "
         "'TOOLONGNAME';\n",
         7087, 11006, "Line 4"},
        // Numbers the stored value cannot hold are refused with their line,
        // not stored wrapped or cut.
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'NEW'\n  MODEL_TYPE 3000000000;\n", 11030, 11006, "Line 2"},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'NEW'\n\n  TOTAL_DATAFILES 99999999999;\n", 11030, 11006, "Line 3"},
        {"DATABASE FOR TUNING_SESSION 'S1' NAME 'NEW'\n  DEGREE_OF_PARALLELISM 21474837;\n", 11030, 11006, "Line 2"},
    };
    for (const auto& c : cases) {
        ClearMessages();
        ZEOB_Database db;
        Thrown t = Import(c.text, db);
        EXPECT_EQ(t.status, c.status) << c.text;
        EXPECT_EQ(db.Id(), -999);
        std::vector<long> ids = PendingIds();
        // Guards the calls below, since back() on an empty vector is undefined.
        ASSERT_FALSE(ids.empty());
        EXPECT_EQ(ids.back(), c.message);
        EXPECT_NE(PendingText(static_cast<long>(ids.size()) - 1).find(c.line), std::string::npos)
            << PendingText(static_cast<long>(ids.size()) - 1);
        EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(existing)), "KEEP");
        EXPECT_EQ(Rows("ZE_TYPE = 100"), 1);
    }
    ZEOB_Database missing;
    missing.Parent(m_session);
    EXPECT_EQ(Catch([&] { missing.Import(ZEST_String((m_dir + "/none.kwf").c_str())); }).status, 7029);
}

TEST_F(DatabaseFileTest, RecordValuesAndUpdate)
{
    ZEOB_Database db;
    // The setter returns the value as kept, so the cut to hundredths shows at once.
    EXPECT_DOUBLE_EQ(db.DegreeOfParallelism(2.999), 2.99);
    EXPECT_DOUBLE_EQ(db.DegreeOfParallelism(3L), 3.0);
    EXPECT_EQ(Catch([&] { db.Name(ZEST_String("NINECHARS")); }).status, 7087);
    // A refused name leaves the previous value in place, here the unset mark.
    EXPECT_EQ(std::string(db.Name().View()), "-999");
    db.Flags(ZELS_K_DATABASE_WIDE);
    // The database-wide flag set includes bit 0x400, so choosing it also stores the database's own
    // values.
    EXPECT_EQ(db.Flag_is_set(0x400), 1);

    // Update on a session with a database A, the object named B: the row
    // is renamed, no second database.
    zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "A");
    db.Parent(m_session);
    db.Name(ZEST_String("B"));
    // The object was never inserted and has no id of its own, so the row to change is found
    // through the parent session.
    db.Update();
    EXPECT_EQ(Rows("ZE_TYPE = 100"), 1);
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 100"), "B");
    // A duplicate insert without the replace bit, then with it.
    ZEOB_Database dup;
    dup.Parent(m_session);
    dup.Name(ZEST_String("B"));
    EXPECT_EQ(Catch([&] { dup.Insert(); }).status, 7058);
    dup.Mod(ZEOB_K_MOD_REPLACE);
    dup.Insert();
    EXPECT_EQ(Rows("ZE_TYPE = 100"), 1);
    // After the replacing insert the single remaining row must carry the id the object now holds,
    // or later work through the object would miss it.
    EXPECT_EQ(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 100"), dup.Id());
}

}  // namespace
