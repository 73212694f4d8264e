// The name helpers: the one quoting rule (the core's character rule, plus
// the grammar's reserved words with the flag 0), the owner form, the clean-up
// of names read from text, the system-entity test and the DDL action codes.
#include <gtest/gtest.h>

#include <string>

#include "zeob_hierarchy.h"
#include "zesm_names.h"

namespace {

// Copies the result into a std::string before returning, because View() looks into the local out,
// which is gone once the function ends.
std::string Built(const char* name, long no_keyword_check)
{
    // The output starts non-empty, so a builder that appended to old content instead of replacing
    // it would fail every row.
    ZEST_String out("stale");
    return std::string(zesm_build_sql_name(out, ZEST_String(name), no_keyword_check).View());
}

TEST(StatementNames, QuotingRule)
{
    // Quoting wraps the whole name and doubles a quote inside it, so A"B becomes "A""B". An empty
    // name still yields a pair of quotes. Only the reserved words DATE, K and SELECT differ
    // between the two flags; DATES merely starts with one and stays bare.
    const struct {
        const char* name;
        const char* flag0;  // reserved words quoted
        const char* flag1;  // character rule only
    } cases[] = {
        {"EMP", "EMP", "EMP"},
        {"emp", "\"emp\"", "\"emp\""},
        {"A\"B", "\"A\"\"B\"", "\"A\"\"B\""},
        {"", "\"\"", "\"\""},
        {"DATE", "\"DATE\"", "DATE"},
        {"K", "\"K\"", "K"},
        {"SELECT", "\"SELECT\"", "SELECT"},
        {"MY TABLE", "\"MY TABLE\"", "\"MY TABLE\""},
        {"1ST", "\"1ST\"", "\"1ST\""},
        {"_X", "\"_X\"", "\"_X\""},
        {"V$SESSION", "V$SESSION", "V$SESSION"},
        {"OBJ#", "OBJ#", "OBJ#"},
        {"A_1$#", "A_1$#", "A_1$#"},
        {"\xc3\x89T\xc3\x89", "\"\xc3\x89T\xc3\x89\"", "\"\xc3\x89T\xc3\x89\""},
        {"DATES", "DATES", "DATES"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Built(c.name, 0), c.flag0) << c.name;
        EXPECT_EQ(Built(c.name, 1), c.flag1) << c.name;
        // The expected answer is derived from the flag 0 column: quoting always changes the text,
        // so a form that differs from the name means 1. DATE gives 1, DATES gives 0.
        EXPECT_EQ(zesm_is_quoted(ZEST_String(c.name), 0), std::string(c.flag0) != c.name ? 1 : 0) << c.name;
        // The flag 1 is the core's rule, letter for letter.
        ZEST_String core;
        zeob_sql_name(core, ZEST_String(c.name));
        EXPECT_EQ(std::string(core.View()), c.flag1) << c.name;
    }
}

// Owner and name are quoted separately with the dot outside the quotes, and an empty owner drops
// the dot too. The same out serves all four calls, so each must replace the previous result.
TEST(StatementNames, OwnerForm)
{
    ZEST_String out;
    EXPECT_EQ(std::string(zesm_build_sql_name(out, ZEST_String(""), ZEST_String("T"), 0).View()), "T");
    EXPECT_EQ(std::string(zesm_build_sql_name(out, ZEST_String("APP"), ZEST_String("T"), 0).View()), "APP.T");
    EXPECT_EQ(std::string(zesm_build_sql_name(out, ZEST_String("app"), ZEST_String("DATE"), 0).View()),
              "\"app\".\"DATE\"");
    EXPECT_EQ(std::string(zesm_build_sql_name(out, ZEST_String("APP"), ZEST_String("DATE"), 1).View()), "APP.DATE");
}

TEST(StatementNames, EditTrimsTrailingBlanksOnly)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"EMP   ", "EMP"}, {"  EMP ", "  EMP"}, {"emp ", "emp"}, {"   ", ""}, {"", ""}, {"A B  ", "A B"},
    };
    for (const auto& c : cases) {
        ZEST_String name(c.in);
        // The brackets make leading and trailing blanks visible in a failure message.
        EXPECT_EQ(std::string(zesm_edit(name).View()), c.out) << "[" << c.in << "]";
    }
}

// The match is on an upper-case V$ or X$ at the very start. The bare prefix V$ is enough, while
// VX$A and AV$X hold the characters too late.
TEST(StatementNames, SystemEntities)
{
    for (const char* name : {"V$SESSION", "X$KSUSE", "V$"})
        EXPECT_EQ(zesm_is_system_entity(ZEST_String(name)), 1) << name;
    for (const char* name : {"VX$A", "v$session", "", "V", "AV$X"})
        EXPECT_EQ(zesm_is_system_entity(ZEST_String(name)), 0) << name;
}

// Flags and status decide together. Status 0x800 gives 8 only with flag 0x40000, otherwise 64.
// Flag 0x20000 gives 16 when the status is 0, but status 0x20 or 0x8 overrides it. Both bits at
// once, 0x28, give 64 rather than 32 or 8.
TEST(StatementNames, DdlActions)
{
    const struct {
        unsigned long flags, status;
        long action;
    } cases[] = {
        {0x40000, 0x800, 8}, {0x40000, 0x28, 64}, {0, 0x28, 64},    {0, 0x20, 32},
        {0, 0x8, 8},         {0, 0x10, 16},       {0x20000, 0, 16}, {0, 0, 64},
        {0x20000, 0x20, 32}, {0x20000, 0x8, 8},   {0x40000, 0, 64}, {0, 0x800, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zesm_status(c.flags, c.status), c.action) << std::hex << c.flags << " " << c.status;
}

TEST(StatementNames, ReservedWordsAreTheLetterTerminals)
{
    for (const char* word : {"K", "M", "SELECT", "TIMESTAMP_NANO_START", "UDR", "WORKLOAD", "ROWID"})
        EXPECT_TRUE(zesm_is_reserved_word(word)) << word;
    for (const char* word : {"EMP", "select", "_|_", "/*+", "NAME", "STRING-LITERAL", ""})
        EXPECT_FALSE(zesm_is_reserved_word(word)) << word;
}

}  // namespace

// What a text leaves open at its end, by the scanner's rules (the KWF
// writer's read-back test shows the closed texts read as written).
TEST(StatementNames, TextClosing)
{
    const struct {
        const char* text;
        const char* closing;
    } cases[] = {
        {"SELECT A FROM T", ""},
        {"SELECT A FROM T -- the table", "\n"},
        {"SELECT A -- c\nFROM T", ""},
        {"SELECT A FROM T /* the table", "*/"},
        {"SELECT A FROM T /* closed */", ""},
        {"SELECT A /* a 'quote */ FROM T", ""},
        {"SELECT A FROM T /* '", "*/"},
        {"SELECT 'x", "'"},
        {"SELECT 'it''s", "'"},
        {"SELECT 'it''", "'"},
        {"SELECT 'it'''", ""},
        {"SELECT '-- no comment", "'"},
        {"SELECT '/* no comment", "'"},
        {"SELECT 'x' -- y", "\n"},
        {"SELECT 'a\nb", "'"},
        {"SELECT A FROM \"T", "\""},
        {"SELECT A FROM \"T\"\"", "\""},
        {"SELECT \"A\" FROM \"T\"", ""},
        {"SELECT /*+ FULL(T)", "*/"},
        {"SELECT /*+ FULL(T) */ A FROM T", ""},
        {"SELECT --+ FULL(T)\nA FROM T", "--"},
        {"SELECT --+ FULL(T) -- A FROM T", ""},
        {"SELECT /*+ INDEX(T 'I", "'*/"},
        {"SELECT /*+ FULL(T) /* c", "*/*/"},
        {"SELECT /*+ FULL(T) -- c", "\n*/"},
        {"SELECT A FROM T WHERE B = '*/'", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zesm_text_closing(c.text), c.closing) << c.text;
}
