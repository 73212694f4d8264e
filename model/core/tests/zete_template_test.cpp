// Name templates: expansion of templates into names as a table of cases,
// the limits the parser refuses, counters that do not fit, and the lookup of
// the template rule at the owner, an ancestor or the base rules.
#include <string>

#include "zete_template.h"
#include "zeur_test_env.h"

namespace {

struct Values {
    Values(long sc = 0, long c = 0, std::string a = "", std::string b = "", std::string st = "", std::string d = "",
           std::string u = "")
        : subcount(sc), count(c), p1(a), p2(b), subtype(st), db(d), udn(u)
    { }
    long subcount, count;
    std::string p1, p2, subtype, db, udn;
};

void ClearMessages()
{
    ZEMM_Message::PurgeAll();
}

std::string Expand(const std::string& text, const Values& v)
{
    ZEST_String out("unchanged");
    zete_expand(out, ZEST_String(text.c_str()), v.subcount, v.count, ZEST_String(v.p1.c_str()),
                ZEST_String(v.p2.c_str()), ZEST_String(v.subtype.c_str()), ZEST_String(v.db.c_str()),
                ZEST_String(v.udn.c_str()));
    return std::string(out.View());
}

TEST(TemplateExpandTest, TemplatesGiveTheirNames)
{
    const std::string udn40(40, 'u');
    struct Case {
        const char* text;
        Values values;
        std::string name;
    };
    const Case cases[] = {
        {"IDX[_][3][COUNT]", {0, 7}, "IDX_007"},
        {"IDX[_][COUNT]", {0, 7}, "IDX_0000000007"},
        {"IDX[_][15][COUNT]", {0, 7}, "IDX_0000000007"},
        {"IDX[_][COUNT]", {0, 0}, "IDX"},  // empty counter, no separator
        {"[_]IDX", {}, "IDX"},  // no leading separator
        {"A[_][UDN][_]B", {}, "A_B"},  // one separator between
        {"[PARENT_1][_][PARENT_2][_][SUBTYPE][_][DB_NAME]", {0, 0, "P1", "P2", "ST", "DB"}, "P1_P2_ST_DB"},
        {"[UDN]", {0, 0, "", "", "", "", udn40}, std::string(30, 'u')},
        {"[PARENT_1]_x", {0, 0, "name   "}, "name_x"},  // trailing blanks do not count
        {"F[2][SUBCOUNT]_[COUNT]", {3, 12}, "F03_0000000012"},
        {"ts_[PARENT_1][_][DB_NAME]",
         {0, 0, std::string(20, 'p'), "", "", std::string(20, 'd')},
         "ts_" + std::string(13, 'p') + "_" + std::string(13, 'd')},  // both cut evenly to fit 30
        {"", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.text, c.values), c.name) << c.text;
    ClearMessages();
}

TEST(TemplateExpandTest, BrokenLimitsAndOverflowsAreRefused)
{
    struct Case {
        const char* text;
        Values values;
        long status;
    };
    const Case cases[] = {
        {"[40][UDN]", {}, 7044},
        {"[0][UDN]", {}, 7044},
        {"a b c d e f g h i j k", {}, 7044},  // eleven parts
        {"abcdefghijklmnopqrstuvwxyzabcdef", {}, 7044},
        {"IDX[_][3][COUNT]", {0, 12345}, 7087},  // would lose digits
        {"abcdefghijklmnopqrstuvwxyz[_][COUNT]", {0, 1}, 7087},
        {"IDX[COUNT", {}, 7064},  // the parser engine's syntax error
    };
    for (const Case& c : cases) {
        long status = 0;
        try {
            Expand(c.text, c.values);
        } catch (const ZEEX_Exception& e) {
            status = e.Status();
        }
        EXPECT_EQ(status, c.status) << c.text;
        ClearMessages();
    }
    EXPECT_EQ(Expand("a b c d e f g h i j", {}), "abcdefghij");  // ten are accepted
}

class TemplateRuleTest : public UserRuleTest {
protected:
    // A string rule: the base rule (owner 0) or the owner's instance of it.
    static void Rule(long owner, long type, const char* name, const char* value)
    {
        ZEUR_User_rule r;
        r.Owner_id(owner);
        r.Rule_type(type);
        r.Rule_name(ZEST_String(name));
        r.Datatype(ZEUR_K_DT_STRING);
        r.String(ZEST_String(value));
        owner == 0 ? r.Insert() : r.Instantiate();
    }
    static std::string Format(long owner, ze_type_t kind, long count)
    {
        ZEST_String out;
        zete_format(out, owner, kind, 0, count, ZEST_String(""), ZEST_String(""), ZEST_String(""), ZEST_String(""),
                    ZEST_String(""));
        return std::string(out.View());
    }
};

TEST_F(TemplateRuleTest, TemplateComesFromTheNearestOwner)
{
    const long db = zeob_insert_row(0, 100, "DB");
    const long schema = zeob_insert_row(db, 400, "SCOTT");
    Rule(0, 409, "index_template", "IDX[_][3][COUNT]");
    EXPECT_EQ(Format(schema, ZE_K_OBJ_INDEX, 7), "IDX_007");
    // The user rules' own lookup (and its cache) sees a rule given later.
    Rule(db, 409, "index_template", "I[2][COUNT]");
    EXPECT_EQ(Format(schema, ZE_K_OBJ_INDEX, 7), "I07");
    EXPECT_EQ(Catch([&] { Format(schema, 804, 1); }).status, ZETE_MSG_NO_RULE);

    // Without a lookup installed no template is found.
    const zete_lookup_t installed = zete_set_rule_lookup(nullptr);
    EXPECT_EQ(installed, &ZEUR_User_rule::Template_value);
    EXPECT_EQ(Catch([&] { Format(schema, ZE_K_OBJ_INDEX, 7); }).status, ZETE_MSG_NO_RULE);
    zete_set_rule_lookup(installed);

    long type = 0;
    ZEST_String name;
    EXPECT_FALSE(zete_template_rule(999, &type, name));
    EXPECT_EQ(std::string(name.View()), "unknown");
    EXPECT_TRUE(zete_template_rule(805, &type, name));
    EXPECT_EQ(type, 506);
    EXPECT_EQ(std::string(name.View()), "dbuserfile_template");
}

}  // namespace
