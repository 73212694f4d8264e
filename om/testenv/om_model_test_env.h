// Test environment of the persistent classes: the object model started for
// a console user through a scripted management console (its discovery
// listing the given hosts), a transaction held for the test body, raw row
// reads on the model's own connection, and a Tcl 8.6 interpreter with the
// console commands registered.
#pragma once

#include <tcl.h>

#include "om_auth.h"
#include "om_config.h"
#include "om_database.h"
#include "om_descriptor.h"
#include "om_host.h"
#include "om_package.h"
#include "om_product.h"
#include "om_script.h"
#include "om_start.h"
#include "om_string.h"
#include "om_tcl_commands.h"
#include "om_test_env.h"
#include "zeconsole_console.h"

class ModelTest : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        // Other test programs' stand-in classes may hold these types.
        NamedObjectRep::registerBlank(kHostType, []() -> NamedObjectRep* { return new HostRep; });
        NamedObjectRep::registerBlank(kTablespaceType, []() -> NamedObjectRep* { return new TablespaceRep; });
        omSetSynchronizeHosts([] { Host::synchronizeWithConsole(); });
        console.RepositoryCtrl().SetLogonInfo("kitvane", "s/e@cret", "kt");
        interp = Tcl_CreateInterp();
        omRegisterCoreCommands(interp);
        omRegisterDescriptorCommands(interp);
        omRegisterScriptCommands(interp);
        omRegisterHostCommands(interp);
        omRegisterDatabaseCommands(interp);
        omRegisterClientCommands(interp);
        omRegisterCredentialCommands(interp);
        omRegisterTransactionCommands(interp);
    }
    void TearDown() override
    {
        Tcl_DeleteInterp(interp);
        while (omLockSection().depth() > 0)
            omAbort();
        while (omInitializationCount() > 0) {
            omLock();
            omTerminate();
            omCommit();
        }
        // A stopped object model keeps its cache (console mode); the next
        // test starts with none.
        ObjectCache::instance().discard();
        OmTest::TearDown();
    }
    // Starts the object model for `user` with the discovery listing `hosts`,
    // then holds a transaction.
    void Begin(const std::string& user = "", std::vector<std::string> hosts = {}, long consoleMode = 0)
    {
        console.DiscoveryCache().SetObjectList(16385, std::move(hosts));
        ASSERT_EQ(console.Start(), zeole::Status::Ok);
        omLock();
        omInitialize({}, nullptr, user, consoleMode);
    }
    // Commits the held transaction and opens the next one.
    void Commit()
    {
        omCommit();
        omLock();
    }
    // Rows of a query as "a|b;c|d" on the model's connection.
    std::string Raw(const std::string& sql)
    {
        ObjectCache::instance().writeModified();  // pending updates first, as a query would
        return RowsOn(::repository()->logon(), sql);
    }
    std::string Count(const std::string& table) { return Raw("select count(*) from " + table); }
    int Eval(const std::string& script) { return Tcl_Eval(interp, script.c_str()); }
    std::string Result() { return Tcl_GetStringResult(interp); }
    // The Tcl list `list` as its elements.
    std::vector<std::string> Elements(const std::string& list)
    {
        int n = 0;
        const char** items = nullptr;
        EXPECT_EQ(Tcl_SplitList(interp, list.c_str(), &n, &items), TCL_OK) << list;
        std::vector<std::string> out(items, items + n);
        Tcl_Free(reinterpret_cast<char*>(items));
        return out;
    }

    zeconsole::ManagementConsole console;
    Tcl_Interp* interp = nullptr;
};
