// The session status display (golden text, focus groups, a failing rule
// keeps the old text) and the session data report with the database and
// instance sections (what each mask writes, no database, no secrets).
#include <string>

#include "zeob_database.h"
#include "zeob_instance.h"
#include "zeob_tunesession_env.h"

namespace {

// Renders the status display and the data report of a session and compares the text with what its
// rows and rules should produce. The display is built in the session's own buffer and checked
// there; the report goes to a file that Report reads back. Full supplies a session with a database
// and two instances, while the control parameters in both outputs come from the base rules stored
// by SetUp.
class SessionReportTest : public TunesessionTest {
protected:
    // A caller that passes a status pointer judges the outcome itself; without one, any failure
    // fails the test. The file is read in both cases, so the part written before an error can be
    // checked too.
    std::string Report(ZEOB_Tunesession& s, long mask, long* status = nullptr)
    {
        const std::string file = m_dir + "/report.txt";
        const Thrown t = Catch([&] { s.Session_Data_Report(ZEST_String(file.c_str()), mask); });
        if (status != nullptr)
            *status = t.status;
        else
            EXPECT_EQ(t.status, 0) << PendingText(0);
        return ReadFile(file);
    }
    // A session with a database and a linked and a direct instance.
    long Full()
    {
        const long id = NewSession("REP");
        ZEOB_Database db;
        // Each level is inserted before the next, because a child needs its parent's stored id:
        // session, then database, then instances.
        db.Parent(id);
        db.Name(ZEST_String("PROD"));
        db.ModelVersion(ZEST_String("7.3.2"));
        db.TotalDatafiles(12);
        db.DegreeOfParallelism(2.5);
        db.PqoInstalled(ZEST_String("TRUE"));
        db.Insert();
        ZEOB_Instance direct;
        direct.Parent(db.Id());
        // The user name and password are distinctive words, so that a search of the report shows
        // whether either was written. The service name is the part that may appear.
        direct.Username(ZEST_String("scottuser"));
        direct.Password(ZEST_String("tigerpw"));
        direct.ServiceName(ZEST_String("prodsvc"));
        direct.Insert();
        ZEOB_Instance linked;
        linked.Parent(db.Id());
        // This instance has a link name in place of a service name, and the report marks it with
        // "(DBlink)".
        linked.LinkName(ZEST_String("PRODLINK"));
        linked.Insert();
        return id;
    }
};

TEST_F(SessionReportTest, StatusDisplayGolden)
{
    ZEOB_Tunesession s = LoadSession(NewSession("DISP"));
    zeob_insert_row(s.Id(), ZE_K_OBJ_DATABASE, "DB");
    // All four instance flags are cleared, which removes the instance group from the display.
    // Placement is cleared but sizing is not, so the structure group stays and shows one Yes and
    // one No.
    s.Focus_SGA(0);
    s.Focus_IO(0);
    s.Focus_ParallelQuery(0);
    s.Focus_Sort(0);
    s.Focus_Placement(0);
    s.DisplayStatus();
    const std::string text(s.Displaybuffer().View());
    // Rules of the true/false type print as Yes or No: the initial design has 0 and prints No. A
    // "current" rule holds the name of another rule, and the display shows that rule's
    // description: for type 915, "current" holds "medium", whose description is "Medium 915".
    const std::string golden = "\n"
                               "Tuning focus\n"
                               "\n"
                               "    The analysis looks at the areas in focus below.\n"
                               "\n"
                               "         Application tuning\n"
                               "\n"
                               "              Access methods             Yes\n"
                               "              SQL statements             Yes\n"
                               "\n"
                               "         Structure tuning\n"
                               "\n"
                               "              Sizing                     Yes\n"
                               "              Placement                  No\n"
                               "\n"
                               "Data collections\n"
                               "\n"
                               "    The analysis uses the data collected last.\n"
                               "\n"
                               "    Collect again before analysing when the target has changed.\n"
                               "\n"
                               "         Class                         Last collected\n"
                               "\n"
                               "         Database                      Never\n"
                               "         Instance                      Never\n"
                               "         Schema                        Never\n"
                               "         Environment                   Never\n"
                               "         Workload                      Never\n"
                               "\n"
                               "Control parameters\n"
                               "\n"
                               "    The control parameters of the database steer the analysis.\n"
                               "\n"
                               "         Parameter                     Value\n"
                               "\n"
                               "         Initial design                No\n"
                               "         Current 915                   Medium 915\n"
                               "         Current 917                   Medium 917\n"
                               "         Current 920                   Medium 920\n"
                               "         Packaged applications         Yes\n"
                               "\n";
    EXPECT_EQ(text, golden);

    // Every flag clear: no focus group; a second call replaces the text.
    s.Focus_SQLTuning(0);
    s.Focus_AccessMethods(0);
    s.Focus_Sizing(0);
    s.DisplayStatus();
    const std::string empty(s.Displaybuffer().View());
    // Group headings such as "Structure tuning" end in this text, while the main heading "Tuning
    // focus" does not, so the search finds groups only.
    EXPECT_EQ(empty.find("tuning\n\n"), std::string::npos);
    // The first and last positions agree only if the heading occurs once; appending to the old
    // text would give two.
    EXPECT_EQ(empty.find("Tuning focus"), empty.rfind("Tuning focus"));
    EXPECT_LT(empty.size(), text.size());

    // A control parameter missing at every level: 7122, the text kept.
    Sql("DELETE FROM ZE_USER_RULE WHERE ZE_RULE_TYPE = 920");
    // The rows were deleted by plain SQL, so the rule class may still hold them in its cache and
    // find the parameter there.
    ZEUR_User_rule::Clear_cache();
    EXPECT_EQ(Catch([&] { s.DisplayStatus(); }).status, 7122);
    // Types 915 and 917 are displayed before 920, yet nothing of the failed text may reach the
    // buffer.
    EXPECT_EQ(std::string(s.Displaybuffer().View()), empty);
}

TEST_F(SessionReportTest, SessionDataReportSections)
{
    ZEOB_Tunesession s = LoadSession(Full());
    // With no bit set, the collections, the analysis state and the control parameters are still
    // written, but neither the database version nor the instance's service name.
    std::string text = Report(s, 0);
    EXPECT_NE(text.find("Collections of the session"), std::string::npos) << text;
    EXPECT_NE(text.find("The session has not been analysed."), std::string::npos);
    EXPECT_NE(text.find("Current 915"), std::string::npos);
    EXPECT_NE(text.find("medium"), std::string::npos) << "the raw value of a current rule";
    EXPECT_EQ(text.find("7.3.2"), std::string::npos);
    EXPECT_EQ(text.find("prodsvc"), std::string::npos);

    // The two bits together add the database and instance sections.
    text = Report(s, 0x1 | 0x2);
    EXPECT_NE(text.find("PROD"), std::string::npos);
    EXPECT_NE(text.find("7.3.2"), std::string::npos) << text;
    // The degree of parallelism, stored as 2.5, is printed with two decimals.
    EXPECT_NE(text.find("2.50"), std::string::npos);
    EXPECT_NE(text.find("prodsvc"), std::string::npos);
    EXPECT_NE(text.find("PRODLINK (DBlink)"), std::string::npos);
    for (const char* secret : {"scottuser", "tigerpw", "sealed"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    // The environment section lists every system, then the disks.
    zeob_insert_row(s.Id(), ZE_K_OBJ_HW_SYSTEM, "HOSTA");
    // Two systems are needed to notice a report that stops after the first.
    zeob_insert_row(s.Id(), ZE_K_OBJ_HW_SYSTEM, "HOSTB");
    text = Report(s, 0x40);
    EXPECT_NE(text.find("HOSTA"), std::string::npos) << text;
    EXPECT_NE(text.find("HOSTB"), std::string::npos);

    // Without a database the report stops with 7053 after the control
    // parameters.
    ZEOB_Tunesession bare = LoadSession(NewSession("BARE"));
    long status = 0;
    // Passing the status pointer lets Report accept the expected failure and still return the
    // file.
    text = Report(bare, 0x1, &status);
    EXPECT_EQ(status, 7053);
    // Type 920 is the last of the "current" parameters, so finding it shows that they were written
    // before the report stopped.
    EXPECT_NE(text.find("Current 920"), std::string::npos) << text;
}

}  // namespace
