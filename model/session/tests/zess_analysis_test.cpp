// The analysis run: the bootstrap rules run with the session as master id
// and the session is then analysed (status 2, a date); a failing rule file
// leaves the session incomplete (status 1) with its date and its rejected
// count as they were (the findings they count are kept); inside a
// transaction that rolls back, as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ze_msgids_check.h"
#include "zeex_exception.h"
#include "zeob_tunesession_env.h"
#include "zess_analysis.h"
#include "zedb_txn.h"
#include "zeob_base.h"

namespace {

class AnalysisRunTest : public TunesessionTest {
protected:
    void SetUp() override
    {
        TunesessionTest::SetUp();
        m_session = NewSession("A");
        ZEOB_Tunesession s = LoadSession(m_session);
        s.IncrementRejectCount();
        setenv("kb_activate_style", "source", 1);
        setenv("kb_source_library", m_dir.c_str(), 1);
        setenv("kb_source_extension", ".krl", 1);
        setenv("kb_rule_bootstrap_file", "analysis", 1);
        setenv("kb_rule_bootstrap_command", "run_analysis ();", 1);
    }
    void TearDown() override
    {
        for (const char* name : {"kb_activate_style", "kb_source_library", "kb_source_extension",
                                 "kb_rule_bootstrap_file", "kb_rule_bootstrap_command"})
            unsetenv(name);
        TunesessionTest::TearDown();
    }

    void RuleFile(const std::string& body)
    {
        std::ofstream(m_dir + "/analysis.krl") << "RULE run_analysis ()\n{\n" << body << "}\n";
    }

    std::string Analysis()
    {
        return Text(
            "SELECT IFNULL(ZE_ANALYSIS_STATUS, 0) || ' ' || (ZE_LASTANALYSIS_DATE IS NOT NULL) FROM ZE_TUNING_SESSION "
            "WHERE ZE_TUNING_SESSION = " +
            std::to_string(m_session));
    }

    long m_session = -999;
};

}  // namespace

TEST_F(AnalysisRunTest, RulesRunForTheSessionAndMarkItAnalysed)
{
    // The rule writes under the session it is given as master id.
    RuleFile("  ADD_PACKAGE ('user_rule', 'zeglue');\n  ADD_PACKAGE ('common', 'zeglue');\n"
             "  ENABLE_PACKAGE ('*');\n  common::init ();\n  user_rule::init ();\n"
             "  user_rule::instantiate (gl_master_id[0], ZE_K_OBJ_CTRL_DESIGN, 'initial_design', 1);\n");
    const std::string before = Analysis();
    zess_perform_analysis(m_session);
    EXPECT_NE(Analysis(), before);
    EXPECT_EQ(Analysis(), "2 1");
    EXPECT_EQ(OwnRule(m_session, ZE_K_OBJ_CTRL_DESIGN, "initial_design"), 1);
    EXPECT_EQ(LoadSession(m_session).RejectedRecommendationCount(), 0);
}

TEST_F(AnalysisRunTest, AFailingRunLeavesTheSessionIncomplete)
{
    // Analysed once: a later failing run must not leave it "complete".
    RuleFile("  ADD_PACKAGE ('common', 'zeglue');\n  ENABLE_PACKAGE ('*');\n  common::init ();\n");
    zess_perform_analysis(m_session);
    const ZEST_String date = LoadSession(m_session).LastAnalysisDate();
    ASSERT_EQ(Analysis(), "2 1");
    long rejected = 0;
    for (const std::string& body :
         {std::string("  this is no statement\n"),
          std::string("  ADD_PACKAGE ('nothing_here', 'zeglue');\n  ENABLE_PACKAGE ('*');\n")}) {
        RuleFile(body);
        LoadSession(m_session).IncrementRejectCount();
        ++rejected;
        EXPECT_THROW(zess_perform_analysis(m_session), ZEEX_Exception) << body;
        EXPECT_EQ(Analysis(), "1 1") << body;
        const ZEOB_Tunesession after = LoadSession(m_session);
        EXPECT_EQ(after.LastAnalysisDate().View(), date.View()) << body;
        EXPECT_EQ(after.RejectedRecommendationCount(), rejected) << body;
        ClearMessages();
    }
    // No rule file at all.
    setenv("kb_rule_bootstrap_file", "missing_file", 1);
    EXPECT_THROW(zess_perform_analysis(m_session), ZEEX_Exception);
    EXPECT_EQ(Analysis(), "1 1");
}

TEST_F(AnalysisRunTest, AFailingRunInARolledBackTransactionLeavesNothing)
{
    const std::string before = Analysis();
    RuleFile("  this is no statement\n");
    {
        // As the tuning road runs it.
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_CommitHold hold;
        EXPECT_THROW(zess_perform_analysis(m_session), ZEEX_Exception);
    }
    EXPECT_EQ(Analysis(), before);
    EXPECT_EQ(LoadSession(m_session).RejectedRecommendationCount(), 1);
}
