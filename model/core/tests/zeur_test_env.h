// Test environment of the user rules: a repository with a control row, an
// empty user-rule cache before and after each test, and helpers that make
// objects and base rules.
#pragma once

#include <string>

#include "zeob_base.h"
#include "zeob_test_env.h"
#include "zeur_user_rule.h"

class UserRuleTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        ZEUR_User_rule::Clear_cache();
    }
    void TearDown() override
    {
        ZEUR_User_rule::Clear_cache();
        RepositoryTest::TearDown();
    }

    // A base rule of an integer (or other) datatype, visible and not advanced
    // unless told otherwise.
    static void Base(long type, const std::string& name, long value, long datatype = ZEUR_K_DT_INT, long hidden = 0,
                     long advanced = 0, const std::string& description = "")
    {
        ZEUR_User_rule r;
        r.Rule_type(type);
        r.Rule_name(ZEST_String(name.c_str()));
        r.Datatype(datatype);
        r.Int(value);
        r.Float(static_cast<double>(value));
        r.Hidden(hidden);
        r.Advanced(advanced);
        r.Description(ZEST_String(description.c_str()));
        r.Insert();
    }

    static void Instance(long owner, long type, const std::string& name, long value)
    {
        ZEUR_User_rule r;
        r.Owner_id(owner);
        r.Rule_type(type);
        r.Rule_name(ZEST_String(name.c_str()));
        r.Int(value);
        r.Instantiate();
    }

    // The rule as seen from owner: {value, owner whose row or entry gave it}.
    static std::pair<long, long> Seen(long owner, long type, const std::string& name)
    {
        ZEUR_User_rule r;
        r.Owner_id(owner);
        r.Rule_type(type);
        r.Rule_name(ZEST_String(name.c_str()));
        r.Select();
        return {r.Int(), r.Owner_id()};
    }
};
