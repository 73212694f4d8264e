// The link names of the repository database: none, then each link whole
// (two links of one first part stay two), once, in name order, however
// often they are read.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "cvn_admin.h"
#include "zedbl_dblink.h"
#include "zeso_test_env.h"

namespace {

std::string Names(ZEDBL_DatabaseLink& links)
{
    std::string names;
    for (const ZELI_ListEntry* e = links.DbLinkName()->Head(); e != nullptr; e = e->Next())
        names += std::string(static_cast<ZEST_String*>(e->Element())->View()) + " ";
    return names;
}

}  // namespace

TEST_F(StorageTest, DatabaseLinkNamesAreListedWholeAndOnce)
{
    ZEDBL_DatabaseLink links;
    links.GetDbLinkNames();
    EXPECT_EQ(Names(links), "");
    std::string error;
    ASSERT_EQ(CVN_DefineLink(m_repo, "REMOTE", "repo", "SCOTT", "tiger", &error), CVN_OK) << error;
    // Names with a domain, as a server keeps them, written into the link
    // table directly (the stand-in defines plain names only).
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_repo.c_str(), &db), SQLITE_OK);
    for (const char* name : {"SALES.WORLD", "SALES.US"}) {
        const std::string sql = "INSERT INTO CVN_LINK (NAME, SERVICE, USERNAME, PASSWORD, CREATED) SELECT '" +
            std::string(name) +
            "', SERVICE, USERNAME, PASSWORD, CREATED FROM CVN_LINK WHERE "
            "NAME = 'REMOTE'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    links.GetDbLinkNames();
    links.GetDbLinkNames();
    EXPECT_EQ(Names(links), "REMOTE SALES.US SALES.WORLD ");
    ZEDBL_DatabaseLink copy(links);
    links.GetDbLinkNames();
    EXPECT_EQ(Names(copy), "REMOTE SALES.US SALES.WORLD ");
}
