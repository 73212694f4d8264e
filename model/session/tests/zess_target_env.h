// Test environment with the Corvan demo instance as the target, on the
// embedded demo setting (zeobj_demo_env.h: services "demo" and
// "demo_older", private copies of the instance and of the older release
// without the optional views, more copies through CopyDemo, and the
// repository's link DEMOLINK): a database and an instance row of the
// session, instances that reach the target and a helper that connects the
// target for the length of a call.
#pragma once

#include <functional>
#include <string>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zeco_collect.h"
#include "zeob_instance.h"
#include "zess_test_env.h"
#include "zewr_field.h"
#include "zewr_report_writer.h"

// Opens a report writer as the session data report does for its sections:
// the standard header with the session and database, and the section
// heading style 7.
inline void OpenSectionReport(ZEWR_Report_writer& writer)
{
    writer.Standard_header(7125, 0, ZEST_String(""), 7125, ZEST_String("S1"), 7126, ZEST_String("DEMO"), 0,
                           ZEST_String(""));
    writer.Define_style(7, ZEWR_DATA);
    writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    writer.Open();
}

class TargetTest : public DemoSessionTest {
protected:
    void SetUp() override
    {
        DemoSessionTest::SetUp();
        m_database = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DEMO");
        m_instance = zeob_insert_row(m_database, ZE_K_OBJ_INSTANCE, "demo");
    }

    // An instance that logs on to the service as SYSTEM, or one that reads
    // through the link when link is not empty.
    static ZEOB_Instance Target(const char* service, const char* link = "")
    {
        ZEOB_Instance i;
        if (*link != '\0') {
            i.LinkName(ZEST_String(link));
        } else {
            i.Username(ZEST_String("SYSTEM"));
            i.Password(ZEST_String("manager"));
            i.ServiceName(ZEST_String(service));
        }
        return i;
    }

    // Runs f with the target connected through the instance.
    static void WithTarget(ZEOB_Instance instance, const std::function<void()>& f)
    {
        ZECO_Collect collect;
        collect.ConnectTarget(instance);
        f();
        collect.DisconnectTarget();
    }

    // Runs a statement on the target database of the service (a log-on of
    // its own) and commits it.
    static void TargetSql(const std::string& sql, const std::string& service)
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String(("system/manager@" + service).c_str()));
        ReadWriteOn txn(other);
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }

    long m_database = -999;
    long m_instance = -999;
};
