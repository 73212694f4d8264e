// Test environment of the tuning session and instance objects: the session
// objects' environment with an empty user-rule cache, the base rules the
// session reads (focus rules, control parameters and the base rules their
// "current" values name), and helpers that read rows.
#pragma once

#include <string>

#include "zeob_tunesession.h"
#include "zess_test_env.h"
#include "zeur_user_rule.h"

class TunesessionTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ZEUR_User_rule::Clear_cache();
        for (const char* name :
             {"sga_parameter_tuning", "pquery_parameter_tuning", "io_parameter_tuning", "sort_parameter_tuning",
              "instance_tuning", "sql_tuning", "access_method_tuning", "sizing_tuning", "placement_tuning"})
            BaseRule(ZE_K_OBJ_TUNE_SESSION, name, ZEUR_K_DT_TF, 1, "", name);
        BaseRule(ZE_K_OBJ_CTRL_DESIGN, "initial_design", ZEUR_K_DT_TF, 0, "", "Initial design");
        BaseRule(ZE_K_OBJ_CTRL_VELDSAPP, "present", ZEUR_K_DT_TF, 1, "", "Packaged applications");
        for (long type : {ZE_K_OBJ_CTRL_WORKLOAD, ZE_K_OBJ_CTRL_UNSDOWNTIME, ZE_K_OBJ_CTRL_PEAKWRITE}) {
            const std::string t = std::to_string(type);
            BaseRule(type, "current", ZEUR_K_DT_STRING, 0, "medium", ("Current " + t).c_str());
            BaseRule(type, "medium", ZEUR_K_DT_INT, 0, "", ("Medium " + t).c_str());
        }
    }
    void TearDown() override
    {
        ZEUR_User_rule::Clear_cache();
        SessionTest::TearDown();
    }

    static void BaseRule(long type, const char* name, long datatype, long value, const char* text,
                         const char* description)
    {
        ZEUR_User_rule r;
        r.Rule_type(type);
        r.Rule_name(ZEST_String(name));
        r.Datatype(datatype);
        r.Int(value);
        r.String(ZEST_String(text));
        r.Hidden(0);
        r.Advanced(0);
        r.Description(ZEST_String(description));
        r.Insert();
    }

    // The integer value of the owner's own rule, -999 when it has none.
    static long OwnRule(long owner, long type, const std::string& name)
    {
        return Number("SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(owner) +
                      " AND ZE_RULE_TYPE = " + std::to_string(type) + " AND ZE_RULE_NAME = '" + name + "'");
    }

    // A stored session of the name (the constructor's values).
    static long NewSession(const char* name)
    {
        ZEOB_Tunesession s;
        s.Name(ZEST_String(name));
        s.Insert();
        return s.Id();
    }

    static ZEOB_Tunesession LoadSession(long id)
    {
        ZEOB_Tunesession s;
        s.Id(id);
        s.SelectById();
        return s;
    }
};

// The text of a ZEST_String, for comparing with string literals.
inline std::string S(const ZEST_String& s)
{
    return std::string(s.View());
}
