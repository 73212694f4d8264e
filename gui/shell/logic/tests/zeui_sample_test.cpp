// Load Sample: only a script of the installation runs (inside the library
// directory, writable by its owner alone); a missing one is reported with
// the command's context; a script that runs reaches the repository through
// the rule engine's packages, under its running process.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "zeshell_demo_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_logon.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_sample.h"
#include "zeui_startup.h"

namespace {

namespace fs = std::filesystem;

class Sample : public ShellDemoTest {
protected:
    void SetUp() override
    {
        ShellDemoTest::SetUp();
        unsetenv("sample");
        m_lib = m_scratch.Path("lib");
        fs::create_directory(m_lib);
        ::chmod(m_lib.c_str(), 0700);
    }
    void TearDown() override
    {
        unsetenv("sample");
        ShellDemoTest::TearDown();
    }

    std::string WriteScript(const std::string& dir, const std::string& text, mode_t mode = 0600)
    {
        const std::string path = dir + "/zeps.krl";
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }

    // The status zeui_sample_script throws (0: none).
    long Refusal()
    {
        try {
            zeui_sample_script(m_lib);
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }

    std::string m_lib;
    FakeFrontend m_frontend;
};

TEST_F(Sample, OnlyAPrivateScriptOfTheInstallationIsTaken)
{
    EXPECT_EQ(Refusal(), 7029);
    WriteScript(m_lib, "PRINT 'sample';\n");
    EXPECT_EQ(zeui_sample_script(m_lib), fs::canonical(m_lib + "/zeps.krl").string());
    // Writable by the group or the world: refused.
    ::chmod((m_lib + "/zeps.krl").c_str(), 0620);
    EXPECT_EQ(Refusal(), ZEUI_MSG_SAMPLE_REFUSED);
    ::chmod((m_lib + "/zeps.krl").c_str(), 0600);
    ::chmod(m_lib.c_str(), 0777);
    EXPECT_EQ(Refusal(), ZEUI_MSG_SAMPLE_REFUSED);
    ::chmod(m_lib.c_str(), 0700);
    // A setting naming a directory outside, or a link leading outside.
    const std::string outside = m_scratch.Path("outside");
    fs::create_directory(outside);
    ::chmod(outside.c_str(), 0700);
    WriteScript(outside, "PRINT 'elsewhere';\n");
    setenv("sample", outside.c_str(), 1);
    EXPECT_EQ(Refusal(), ZEUI_MSG_SAMPLE_REFUSED);
    unsetenv("sample");
    fs::remove(m_lib + "/zeps.krl");
    fs::create_symlink(outside + "/zeps.krl", m_lib + "/zeps.krl");
    EXPECT_EQ(Refusal(), ZEUI_MSG_SAMPLE_REFUSED);
    // A sub-directory of the installation is inside it.
    fs::create_directory(m_lib + "/samples");
    ::chmod((m_lib + "/samples").c_str(), 0700);
    WriteScript(m_lib + "/samples", "PRINT 'sample';\n");
    setenv("sample", (m_lib + "/samples").c_str(), 1);
    EXPECT_EQ(Refusal(), 0);
}

TEST_F(Sample, AMissingScriptIsReportedWithTheCommandsContext)
{
    m_frontend.Answer({ZEUI_ID_IGNORE});
    EXPECT_FALSE(zeui_load_sample(m_lib));
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(m_frontend.shown[0].text, "Loading the sample did not succeed.");
    EXPECT_EQ(m_frontend.shown[0].style, 0x470u);
    EXPECT_NE(m_frontend.shown[0].details.find("ZE-07029"), std::string::npos);
    EXPECT_NE(m_frontend.shown[0].details.find(m_lib + "/zeps.krl"), std::string::npos);
    EXPECT_EQ(ZEUI_RunningProcess::Current(), 0);
}

// The script runs in the rule engine under the sample's process and writes
// through the packages into the repository.
TEST_F(Sample, TheScriptRunsUnderItsProcess)
{
    ASSERT_TRUE(LogOnAnalyst());
    ASSERT_TRUE(zeui_check_repository());
    WriteScript(m_lib,
                "ADD_PACKAGE ('user_rule', 'zeglue');\n"
                "ENABLE_PACKAGE ('user_rule');\n"
                "user_rule::init ();\n"
                "user_rule::create (10, 'sample_loaded', ZEUR_K_DT_INT, 42, 'The sample ran', 'Help', "
                "false, false, false, missing, missing, 0);\n");
    m_frontend.statusBar = true;
    zeut_set_wip(ZEUI_StatusTextCallback);
    EXPECT_TRUE(zeui_load_sample(m_lib)) << (m_frontend.shown.empty() ? "" : m_frontend.shown[0].details);
    zeut_set_wip(nullptr);
    EXPECT_EQ(m_frontend.processTexts, (std::vector<std::string>{"loading the sample", ""}));
    EXPECT_EQ(m_frontend.status, "Done.");
    ZEDB_ConnectionMgr::DisconnectRepository();
    EXPECT_EQ(RepositoryNumber("SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'sample_loaded'"), 42);
}

}  // namespace
