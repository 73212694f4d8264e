// The navigator's nodes of the session's families (database, systems,
// disks, environment) load the families' own objects: the hooks of
// src/zedm_family_hooks.cpp, installed when the library loads.
#include <string>

#include "zedm_nodes.h"
#include "zeev_environment.h"
#include "zeob_database.h"
#include "zeob_hwenvironment.h"
#include "zess_test_env.h"

namespace {

// LoadObject(0) of a node of class N gives the family's T read by id;
// LoadObject(1) a new T with its constructor's defaults, unread.
template <class N, class T>
void ExpectFamilyObject(long id, const char* name, ze_type_t type)
{
    N node;
    node.Id(id);
    node.Type(type);
    auto* read = dynamic_cast<T*>(node.LoadObject(0));
    ASSERT_NE(read, nullptr) << name;
    EXPECT_EQ(read->Id(), id) << name;
    EXPECT_EQ(std::string(read->Name().View()), name);
    auto* fresh = dynamic_cast<T*>(node.LoadObject(1));
    ASSERT_NE(fresh, nullptr) << name;
    EXPECT_NE(fresh->Id(), id) << name;
    EXPECT_EQ(fresh->Type(), type) << name;
    EXPECT_EQ(std::string(fresh->Name().View()), std::string(T().Name().View())) << name;
}

using FamilyHooksTest = SessionTest;

TEST_F(FamilyHooksTest, NodesOfTheSessionFamiliesLoadTheFamiliesObjects)
{
    const long db = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB");
    const long hw = zeob_insert_row(m_session, ZE_K_OBJ_HW_SYSTEM, "HW");
    zeob_insert_row(m_session, ZE_K_OBJ_HW_DISK, "disk2");
    const long disk = zeob_insert_row(m_session, ZE_K_OBJ_HW_DISK, "disk1");
    ExpectFamilyObject<ZEDM_DIR_Database, ZEOB_Database>(db, "DB", ZE_K_OBJ_DATABASE);
    ExpectFamilyObject<ZEDM_DIR_HWEnvironment, ZEOB_HWEnvironment>(hw, "HW", ZE_K_OBJ_HW_SYSTEM);
    ExpectFamilyObject<ZEDM_DIR_Disk, ZEEV_Disk>(disk, "disk1", ZE_K_OBJ_HW_DISK);

    // The environment has no row: its own load collects the session's
    // systems and disks; the navigator's LoadObject answers null.
    ZEDM_DIR_Environment environment;
    environment.Id(m_session);
    environment.Type(ZE_K_OBJ_ENVIRONMENT);
    EXPECT_EQ(environment.LoadObject(0), nullptr);
    auto* env = dynamic_cast<ZEEV_Environment*>(environment.LoadObject());
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->Systems().Count(), 1);
    EXPECT_EQ(env->Disk_count(), 2);
    EXPECT_EQ(environment.HeldObject(), env);
}

}  // namespace
