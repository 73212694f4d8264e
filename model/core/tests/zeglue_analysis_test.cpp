// An analysis end to end: a rule script run by the rule engine writes audit
// text, findings and a journal entry through the package common of the
// package library zeglue into a repository made from the schema script; the
// recommendation tree lists the findings and the reports show the text. A
// script that fails leaves nothing half written, and the writers refuse to
// run without an open audit.
#include <string>

#include "zeau_audit.h"
#include "zejm_journal.h"
#include "zekb_engine.h"
#include "zeur_test_env.h"
#include "zevd_validate.h"

namespace {

class AnalysisTest : public UserRuleTest {
protected:
    void SetUp() override
    {
        UserRuleTest::SetUp();
        m_session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "NIGHTLY");
        m_db = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "PROD");
    }

    // Runs the statements after the package set-up.
    static Thrown Run(const std::string& statements)
    {
        const std::string script =
            "add_package ('common', 'zeglue');\nenable_package ('*');\ncommon::init();\n" + statements;
        ClearMessages();
        return Catch([&] { ZEKB_Engine::Execute_buffer(ZEST_String(script.c_str())); });
    }

    static ZEVD_Validate* Child(ZEVD_Validate& v, int i)
    {
        return static_cast<ZEVD_Validate*>((*v.RecommendationList())[i]);
    }

    std::string S() const { return std::to_string(m_session); }
    std::string Db() const { return std::to_string(m_db); }

    long m_session = 0;
    long m_db = 0;
};

TEST_F(AnalysisTest, RuleWritesAuditAndFindingThatTheTreeListsAndTheReportShows)
{
    const Thrown t = Run("ze_int_t entry;\n"
                         "common::audit_open (" +
                         S() +
                         ");\n"
                         "common::audit_write (ZEAU_K_HEADING0, 'Memory');\n"
                         "common::finding_start (0, ZE_K_OBJ_CONTAINER, '', 'Memory');\n"
                         "common::finding_end ();\n"
                         "common::finding_start (" +
                         Db() +
                         ", ZE_K_OBJ_DATABASE, 'db_block_buffers', "
                         "'Raise the buffers', 1);\n"
                         "common::audit_write (ZEAU_K_PARAGRAPH, 'The hit ratio is 71 percent.');\n"
                         "common::audit_blank ();\n"
                         "common::finding_end ();\n"
                         "entry = common::journal (" +
                         S() + ", " + Db() +
                         ", 3, 'buffers raised');\n"
                         "common::audit_close ();\n"
                         "common::audit_open (" +
                         S() +
                         ");\n"
                         "common::audit_write (ZEAU_K_LINE, 'second run', 6);\n"
                         "common::audit_close ();\n");
    ASSERT_EQ(t.status, 0) << (ZEMM_Message::Count() ? PendingText(0) : "");

    ZEVD_Validate root;
    root.TuneSession(m_session);
    root.ObjectId(0);
    root.LoadRecommendationList();
    ASSERT_EQ(root.RecommendationList()->Count(), 1);
    ZEVD_Validate* memory = Child(root, 0);
    EXPECT_EQ(std::string(memory->Recommendation().View()), "Memory");
    EXPECT_EQ(memory->ObjectType(), ZE_K_OBJ_CONTAINER);
    EXPECT_EQ(memory->Child_count(), 1);
    memory->LoadRecommendationList();
    ASSERT_EQ(memory->RecommendationList()->Count(), 1);
    ZEVD_Validate* finding = Child(*memory, 0);
    EXPECT_EQ(finding->ObjectId(), m_db);
    EXPECT_EQ(finding->ObjectType(), ZE_K_OBJ_DATABASE);
    EXPECT_EQ(std::string(finding->AttributeName().View()), "db_block_buffers");
    EXPECT_TRUE(finding->IsRejectable());
    // The explanation: the paragraph and the blank row (segments 2 and 3).
    EXPECT_EQ(finding->DetailsStart(), 1);
    EXPECT_EQ(finding->DetailsEnd(), 3);

    ZEAU_Audit detail;
    detail.Id(m_session);
    detail.Report(finding->DetailsStart(), finding->DetailsEnd());  // as the detail dialog asks
    const std::string details(detail.ReportText().View());
    EXPECT_NE(details.find("The hit ratio is 71 percent."), std::string::npos) << details;
    EXPECT_EQ(details.find("Memory"), std::string::npos) << details;  // headings stay out of the details

    ZEAU_Audit full;
    full.Id(m_session);
    const std::string file = m_dir + "/analysis.lis";
    full.Report(ZEST_String(file.c_str()));
    const std::string out = ReadFile(file);
    const auto list = out.find("- Raise the buffers");
    const auto text = out.find("The hit ratio is 71 percent.");
    ASSERT_NE(list, std::string::npos) << out;
    EXPECT_GT(text, list) << out;
    EXPECT_NE(out.find("second run"), std::string::npos) << out;

    // The second audit of the session continued after the first one's rows.
    const std::string audit = "FROM ZE_KB_AUDIT WHERE ZE_ID = " + S();
    EXPECT_EQ(Number("SELECT ZE_SEGMENT_ID " + audit + " AND ZE_TEXT = 'second run'"), 4);
    EXPECT_EQ(Number("SELECT ZE_MARGIN " + audit + " AND ZE_TEXT = 'second run'"), 6);
    EXPECT_EQ(Number("SELECT COUNT(*) " + audit), 4);

    ZEJM_Journal journal;
    journal.Journal(Number("SELECT ZE_JOURNAL FROM ZE_JOURNAL WHERE ZE_ID = " + Db()));
    journal.Select();
    EXPECT_EQ(std::string(journal.Data().View()), "buffers raised");
    EXPECT_EQ(journal.Tune(), m_session);
    EXPECT_EQ(journal.Reason(), 3);
}

TEST_F(AnalysisTest, FailedOrMisusedWritersLeaveNothingHalfWritten)
{
    const std::string open = "common::audit_open (" + S() + ");\n";
    struct Case {
        const char* what;
        std::string statements;
        long status;
    } cases[] = {
        {"a write before the audit is open", "common::audit_write (ZEAU_K_LINE, 'x');\n", ZEUR_MSG_AUDIT_CLOSED},
        {"a finding before the audit is open", "common::finding_end ();\n", ZEUR_MSG_AUDIT_CLOSED},
        {"a second open", open + open, ZEUR_MSG_AUDIT_OPEN},
        // The rule fails after rows and a finding: both are rolled back
        // when the engine ends.
        {"a container level outside the table",
         open +
             "common::audit_write (ZEAU_K_LINE, 'lost');\n"
             "common::finding_start (" +
             Db() +
             ", ZE_K_OBJ_DATABASE, '', 'lost');\n"
             "common::finding_end ();\n"
             "common::finding_start (20, ZE_K_OBJ_CONTAINER, '', 'too deep');\n",
         ZEAU_MSG_BAD_LEVEL},
        {"a script that never closes", open + "common::audit_write (ZEAU_K_LINE, 'unclosed');\n", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.statements).status, c.status) << c.what;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_KB_AUDIT"), 0) << c.what;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_VALIDATE"), 0) << c.what;
    }
    // Every failed script released its audit: the next one opens afresh.
    EXPECT_EQ(Run(open + "common::audit_write (ZEAU_K_LINE, 'kept');\ncommon::audit_close ();\n").status, 0);
    EXPECT_EQ(Number("SELECT ZE_SEGMENT_ID FROM ZE_KB_AUDIT WHERE ZE_TEXT = 'kept'"), 1);
}

}  // namespace
