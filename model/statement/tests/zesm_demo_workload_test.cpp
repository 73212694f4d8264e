// The demo workload's statements (cvnwork, which the demo instance's shared
// SQL area and trace hold) are statements of the statement model: each
// parses from the request goal of the workload language, as the shared SQL
// area and trace imports parse them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../tests/shared/zeobj_demo_env.h"
#include "ze_scratch_dir.h"
#include "zemm_message.h"
#include "zesm_sql.h"

namespace {

TEST(DemoWorkload, EveryStatementParsesFromTheRequestGoal)
{
    ZeScratchDir dir;
    const std::string log = dir.Path("statements.txt");
    ASSERT_EQ(RunProgram({CVNWORK_PATH, "--statements"}, {}, log), 0) << ReadFile(log);
    std::vector<std::string> texts;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);)
        texts.push_back(line);
    ASSERT_EQ(texts.size(), 16u);
    for (const std::string& text : texts) {
        ZESM_Sql sql;
        sql.Statement(ZEST_String(std::string_view(text)));
        try {
            sql.Parse(ZEST_String("kwf_req_goal"));
        } catch (const ZEEX_Exception& e) {
            ADD_FAILURE() << text << ": status " << e.Status();
            ZEMM_Message::Purge();
            continue;
        }
        EXPECT_NE(sql.Tree(), nullptr) << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
        for (const char* other : {"SALES.", "SYS.", "SYSTEM."})
            EXPECT_EQ(text.find(other), std::string::npos) << text;  // only OE and HR objects
    }
}

}  // namespace
