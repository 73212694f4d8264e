// The workload definition language as the statement grammar reads it from
// kwf_goal: each statement and clause form by its node opcodes and leaves,
// the forms that give one tree, names quoted and bare, repeated clauses,
// statistics blocks, a request's statement or block, EXIT, empty input and
// the missing minus sign.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ze_scratch_dir.h"
#include "zemm_message.h"
#include "../../statement/tests/zesm_tree_dump.h"

namespace {

// Runs one text through the grammar from kwf_goal and returns the outcome as a string the cases
// can compare: the dumped tree, "null" when there was nothing to parse, or "error" with the
// message number.
std::string Kwf(const std::string& text)
{
    const std::string tree = Parsed(text, "kwf_goal");
    // Purged only after the result is held in a string, so the message behind an expected error
    // 7064 does not stay pending for the next case.
    ZEMM_Message::Purge();
    return tree;
}

TEST(KwfLanguage, StatementsAndClausesByOpcode)
{
    // A node is its opcode with its children in parentheses; text leaves are quoted and a float
    // ends in f. Clauses keep the order they were written in: FREQUENCY 2 IMPORTANCE 3 gives
    // 464(2) before 463(3), and a repeated FREQUENCY leaves both 481(1) and 481(4). CYCLE DAY has
    // no leaf, as opcode 467 itself stands for the word.
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"WORKLOAD FOR TUNING_SESSION 'S1' UDR FILE IS 'r.kr';", "452(\"S1\" 453(\"r.kr\"))"},
        {"APPLICATION pay IMPORTANCE 5;", "456(457(\"PAY\") 458(5))"},
        {"APPLICATION 'pay';", "456(457(\"pay\"))"},
        {"BUSINESS_UNIT X CYCLE DAY FREQUENCY 2 IMPORTANCE 3;", "461(462(\"X\") 467() 464(2) 463(3))"},
        {"TRANSACTION T TYPE 1 ID 'a' COMMIT_ABORT 2 FREQUENCY 1 FREQUENCY 4;",
         "475(476(\"T\") 477(1) 478(\"a\") 479(2) 481(1) 481(4))"},
        {"TRANSACTION 'O''BRIEN' STATISTICS ARE UGA_MEMORY 3 TIMESTAMP_START 'x' IMPORTANCE 7;",
         "475(476(\"O'BRIEN\") 501(502(3) 515(\"x\")) 480(7))"},
        {"REQUEST R VIEW DML FOR REQUEST V CURSOR_NUMBER 1 DEPTH 2 MISSED 3 ROW_COUNT 4 SQL_HASH_ID 4294967295 "
         "LIB_CACHE_ADDR 'A' CORVAN_CMD_TYPE 5 OPTIMIZER_MODE 'M' CURRENT_UID 6 SCHEMA_UID 7 SELECT A FROM T;",
         "484(485(\"R\") 487(486(\"V\")) 490(1) 491(2) 492(3) 493(4) 494(4294967295) 495(\"A\") 496(5) 497(\"M\") "
         "498(6) "
         "499(7) 500(167(229(238(239(242(204(\"A\"))) 224(199(199(14(\"T\")))))))))"},
        {"REQUEST R STATISTICS ARE PGA_MEMORY 1 DB_BLOCK_CHANGE 2 DB_BLOCK_GETS 3 CONSISTENT_GETS 4 PHYSICAL_READS 5 "
         "REDO_ENTRIES 6 REDO_SIZE 7 T_SCAN_ROWS_GOT 8 SORT_MEMORY 9 SORT_DISK 10 SORT_ROWS 11 ELAPSED 12.5 "
         "TIMESTAMP_END 'e' TIMESTAMP_NANO_START 13 TIMESTAMP_NANO_END 14 SESSION_INDEX 15 SESSION_SERIAL 16;",
         "484(485(\"R\") 501(503(1) 504(2) 505(3) 506(4) 507(5) 508(6) 509(7) 510(8) 511(9) 512(10) 513(11) 514(12.5f) "
         "516(\"e\") 517(13) 518(14) 519(15) 520(16)))"},
        {"REQUEST B BEGIN DELETE FROM T; END;", "484(485(\"B\") 500(134(265(267(138(199(14(\"T\"))))))))"},
        {"UPDATE APPLICATION A IMPORTANCE 2;", "455(457(\"A\") 458(2))"},
        {"UPDATE PROGRAM P FREQUENCY 2;", "460(462(\"P\") 464(2))"},
        {"UPDATE TRANSACTION T FREQUENCY 2;", "474(476(\"T\") 481(2))"},
        {"UPDATE REQUEST R FREQUENCY 2;", "483(485(\"R\") 489(2))"},
        {"DELETE APPLICATION A;", "454(457(\"A\"))"},
        {"DELETE BUSINESS_UNIT P;", "459(462(\"P\"))"},
        {"DELETE TRANSACTION T;", "473(476(\"T\"))"},
        {"DELETE REQUEST R;", "482(485(\"R\"))"},
        // EXIT at a line's start ends the input: nothing is left to parse.
        {"EXIT", "null"},
        {"", "null"},
        // No minus sign in the language.
        {"PROGRAM X FREQUENCY -5;", "error 7064"},
        {"TRANSACTION T STATISTICS ARE UGA_MEMORY -5;", "error 7064"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kwf(c.text), c.tree) << c.text;
}

TEST(KwfLanguage, FormsThatGiveOneTree)
{
    // Bare pay is folded to PAY and so equals the quoted 'PAY'; IS is optional, and PROGRAM and
    // BUSINESS_UNIT share their opcodes.
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"APPLICATION pay IMPORTANCE 5;", "APPLICATION 'PAY' IMPORTANCE IS 5;"},
        {"PROGRAM X CYCLE IS DAY FREQUENCY IS 2;", "BUSINESS_UNIT X CYCLE DAY FREQUENCY 2;"},
        {"DELETE PROGRAM P;", "DELETE BUSINESS_UNIT P;"},
    };
    for (const auto& s : same) {
        EXPECT_EQ(Kwf(s.a), Kwf(s.b)) << s.a;
        // Two texts failing with the same error would also compare equal, so the result must not
        // start with "error"; rfind from position 0 tests just the prefix.
        EXPECT_EQ(Kwf(s.a).rfind("error", 0), std::string::npos) << s.a;
    }
    // Quotes keep the case: "PAY" against "pay".
    EXPECT_NE(Kwf("APPLICATION pay;"), Kwf("APPLICATION 'pay';"));
}

TEST(KwfLanguage, ExitEndsTheFile)
{
    const ZeScratchDir scratch;
    const std::string path = scratch.Path("exit.kwf");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Parse opens it.
    std::ofstream(path) << "APPLICATION A;\nEXIT\nnot read at all ;;;\n";
    // Static because the lambda captures nothing; cleared since it outlives a repeated run of the
    // test.
    static std::vector<std::string> trees;
    trees.clear();
    ZESM_Sql sql;
    sql.Callback([](void*, zepr_tree* tree) { trees.push_back(Dump(tree)); });
    sql.Parse(ZEST_String("kwf_goal"), ZEST_String(path.c_str()));
    EXPECT_EQ(trees, std::vector<std::string>({"456(457(\"A\"))"}));
}

}  // namespace
