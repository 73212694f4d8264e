// The instance: defaults and limits, names and connect strings, the sealed
// password (legacy clear rows too), its children, replace and delete, the
// system it runs on and its property-page rules.
#include <filesystem>
#include <string>

#include "cvn_secret.h"
#include "zedm_nodes.h"
#include "zeob_database.h"
#include "zeob_hwenvironment.h"
#include "zeob_instance.h"
#include "zeob_tunesession_env.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeui_attribute.h"
#include "zevd_validate.h"

namespace {

// Takes the instance object through its life in the repository, from naming and limits to insert,
// read, update, replace and delete, with SQL on the tables as the independent check. Make gives an
// unsaved instance under the fixture's database; the tests then store it with Insert, or with
// AddFromUI where the property page's refusals matter. Reading back goes through another object
// that is given only the id, so memory cannot stand in for a stored value. The password is sealed
// on the way into the row and opened with a key file when the connect string is built.
class InstanceTest : public TunesessionTest {
protected:
    void SetUp() override
    {
        TunesessionTest::SetUp();
        m_db = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB");
    }
    // The instance is returned unsaved. The defaults give the connect string scott/tiger@svc; an
    // empty password or service leaves its part out.
    ZEOB_Instance Make(const char* name, const char* user = "scott", const char* password = "tiger",
                       const char* service = "svc")
    {
        ZEOB_Instance i;
        i.Parent(m_db);
        i.Name(ZEST_String(name));
        i.Username(ZEST_String(user));
        i.Password(ZEST_String(password));
        i.ServiceName(ZEST_String(service));
        return i;
    }
    long m_db = -999;
};

TEST_F(InstanceTest, NamesConnectStringsAndLimits)
{
    // A link decides the name before the service does: LINK1 with prod gives LINK1 (DBlink).
    // Without a link the service name is taken, and with neither the name is <DEFAULT>. The
    // connect string is the user, then /password and @service for the parts that are not empty. An
    // unset user stays in it as -999, and ti/g@r goes in as it stands, separators included.
    const struct {
        const char* link;
        const char* user;
        const char* password;
        const char* service;
        const char* name;
        const char* connect;
    } cases[] = {
        {"-999", "-999", "", "", "<DEFAULT>", "-999"},
        {"-999", "scott", "", "prod", "prod", "scott@prod"},
        {"-999", "scott", "ti/g@r", "", "<DEFAULT>", "scott/ti/g@r"},
        {"-999", "scott", "tiger", "prod", "prod", "scott/tiger@prod"},
        {"LINK1", "-999", "", "prod", "LINK1 (DBlink)", "-999@prod"},
    };
    for (const auto& c : cases) {
        ZEOB_Instance i;
        i.LinkName(ZEST_String(c.link));
        i.Username(ZEST_String(c.user));
        i.Password(ZEST_String(c.password));
        i.ServiceName(ZEST_String(c.service));
        i.BuildName();
        EXPECT_EQ(S(i.Name()), c.name);
        EXPECT_EQ(S(i.ConnectString()), c.connect);
    }
    ZEOB_Instance i;
    // BuildName fills in a name only where none is set, so one given by the user survives it.
    i.Name(ZEST_String("KEPT"));
    i.BuildName();
    EXPECT_EQ(S(i.Name()), "KEPT");
    EXPECT_EQ(i.SgaParamStatus(), 0x1000);
    EXPECT_EQ(i.MtsEnabled(), -999);
    EXPECT_EQ(i.Status(), 0x1800);
    // The setters check the length themselves and raise 7087, each with its own limit: a system
    // name may have 127 characters, while a name of 40 is already too long.
    EXPECT_EQ(Catch([&] { i.SystemName(ZEST_String(std::string(127, 's').c_str())); }).status, 0);
    EXPECT_EQ(Catch([&] { i.SystemName(ZEST_String(std::string(128, 's').c_str())); }).status, 7087);
    EXPECT_EQ(Catch([&] { i.Password(ZEST_String(std::string(31, 'p').c_str())); }).status, 7087);
    EXPECT_EQ(Catch([&] { i.UDR_file(ZEST_String(std::string(255, 'u').c_str())); }).status, 0);
    EXPECT_EQ(Catch([&] { i.Name(ZEST_String(std::string(40, 'n').c_str())); }).status, 7087);
    // Flags takes a whole mask and Flag_is_set tests one bit of it, answering 1 or 0.
    i.Flags(0x2 | 0x4);
    EXPECT_EQ(i.Flag_is_set(0x2), 1);
    EXPECT_EQ(i.Flag_is_set(0x1), 0);

    // A copy takes no system object with it.
    i.System(new ZEOB_HWEnvironment());
    {
        // The block ends the copy's life before the original is looked at again, so the last check
        // also covers what the copy's destructor does.
        ZEOB_Instance copy(i);
        EXPECT_EQ(copy.System(), nullptr);
    }
    EXPECT_NE(i.System(), nullptr);
}

// The password's limit of 30 counts characters as every text does: a
// two-byte letter is one, a byte outside any UTF-8 sequence is one. The
// refusal names a masked text, never the password.
TEST_F(InstanceTest, PasswordLengthCountsCharacters)
{
    // 31 letters of two bytes make 62 bytes, and the first 60 bytes are exactly 30 letters. A
    // limit counted in bytes would refuse those 30.
    std::string e_acute;
    for (int i = 0; i < 31; ++i)
        e_acute += "\xc3\xa9";
    // \x80 is a continuation byte with nothing before it, and \xff occurs nowhere in UTF-8. A
    // counter that merely skips continuation bytes would count 31 times \x80 as 0 and let it
    // through.
    const struct {
        std::string password;
        long status;
    } cases[] = {
        {e_acute.substr(0, 60), 0},      {e_acute, 7087}, {std::string(30, '\x80'), 0}, {std::string(31, '\x80'), 7087},
        {std::string(31, '\xff'), 7087},
    };
    for (const auto& k : cases) {
        // Cleared so that the first pending message belongs to this case.
        ClearMessages();
        ZEOB_Instance i;
        EXPECT_EQ(Catch([&] { i.Password(ZEST_String(k.password.c_str())); }).status, k.status) << k.password.size();
        if (k.status != 0) {
            EXPECT_EQ(PendingText(0).find(k.password), std::string::npos);
        }
    }
}

TEST_F(InstanceTest, PasswordIsSealedAtRestAndLegacyClearValuesAreResealed)
{
    ZEOB_Instance i = Make("I1", "scott", "tiger");
    i.Insert();
    const std::string stored = Text("SELECT ZE_STR_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(i.Id()));
    // rfind with a start of 0 can match only at the very beginning, so this asks for the prefix
    // and not for the word somewhere in the text.
    EXPECT_EQ(stored.rfind("sealed:", 0), 0u) << stored;
    EXPECT_EQ(stored.find("tiger"), std::string::npos);

    ZEOB_Instance back;
    back.Id(i.Id());
    back.Select();
    EXPECT_EQ(S(back.ConnectString()), "scott/tiger@svc");

    // Without this user's key the stored password cannot be opened: a
    // numbered failure naming the instance, one the user can recover from
    // (the password given again), never the end of the program.
    const std::string key = CVN_KeyFilePath();
    // The object was loaded, and its connect string built, while the key was there. A failure now
    // shows that the password is opened anew at each call and that no clear copy is kept from the
    // first.
    std::filesystem::rename(key, key + ".away");
    ClearMessages();
    long status = 0;
    bool fatal = false;
    // The two exception classes are told apart here: ZEEX_Error counts as the end of the program,
    // another ZEEX_Exception as something the user can recover from. ZEEX_Error stands first
    // because a handler for a broader class in front of it would take it.
    try {
        back.ConnectString();
    } catch (const ZEEX_Error& e) {
        fatal = true;
        status = e.Status();
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    // The key goes back before the checks. The same object must then open the password again,
    // which shows that the failed try did not spoil it.
    std::filesystem::rename(key + ".away", key);
    EXPECT_FALSE(fatal);
    EXPECT_EQ(status, 7159);
    EXPECT_NE(PendingText(0).find("instance I1 cannot be opened"), std::string::npos) << PendingText(0);
    ClearMessages();
    EXPECT_EQ(S(back.ConnectString()), "scott/tiger@svc");

    // A row written in clear: read as it is, sealed by the next write.
    Sql("UPDATE ZE_OBJECT SET ZE_STR_ATTR_05 = 'oldpw' WHERE ZE_ID = " + std::to_string(i.Id()));
    ZEOB_Instance legacy;
    legacy.Id(i.Id());
    legacy.Select();
    EXPECT_EQ(S(legacy.ConnectString()), "scott/oldpw@svc");
    // The change has nothing to do with the password, yet the write that stores it must seal the
    // clear value as well.
    legacy.MaxConcurrentUsers(12);
    legacy.UpdateFromUI();
    const std::string resealed = Text("SELECT ZE_STR_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(i.Id()));
    EXPECT_EQ(resealed.rfind("sealed:", 0), 0u) << resealed;
    // Loaded again so that the connect string comes from the sealed column and not from memory;
    // sealing must not alter oldpw.
    legacy.Select();
    EXPECT_EQ(S(legacy.ConnectString()), "scott/oldpw@svc");
    EXPECT_EQ(legacy.MaxConcurrentUsers(), 12);

    // No password stored: none in the connect string after a reload.
    ZEOB_Instance none = Make("I3", "scott", "", "");
    // If the missing password came back as the text -999, the connect string would be scott/-999
    // and not plain scott.
    none.Insert();
    ZEOB_Instance reloaded;
    reloaded.Id(none.Id());
    reloaded.Select();
    EXPECT_EQ(S(reloaded.ConnectString()), "scott");

    // A password typed into the page's field is sealed when stored.
    ZEOB_Instance page = Make("I2", "scott", "");
    // Copy fills the field directly and goes round the Password setter, so sealing has to happen
    // at the write and cannot depend on the setter.
    page.AddrPassword()->Copy("typed");
    page.AddFromUI();
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(page.Id())).find("typed"),
              std::string::npos);
}

TEST_F(InstanceTest, InsertMakesChildrenAndReplaceOrDeleteRemovesWhatHangsOnIt)
{
    ZEOB_Instance i = Make("I1");
    i.Insert();
    const std::string id = std::to_string(i.Id());
    // Insert alone must have made these rows. 6144 is 0x1800, the status that a new instance
    // itself starts with.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = " + id +
                     " AND ZE_STATUS = 6144 AND ZE_TYPE IN "
                     "(300, 301, 302, 303, 320, 399)"),
              6);
    // Fetched now because the replacement deletes this row, and its id is needed afterwards to
    // look for rules left behind. A rule on a child shows that the clean-up reaches below the
    // instance itself.
    const long sga = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 300 AND ZE_PARENT = " + id);
    // Plain SQL puts one row into each of the four detail tables, so that the counts of zero later
    // on prove a deletion.
    Sql("INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_VALUE) VALUES (" + id + ", 'p', 'v')");
    Sql("INSERT INTO ZE_INSTANCE_STATS (ZE_INSTANCE) VALUES (" + id + ")");
    Sql("INSERT INTO ZE_INSTANCE_SORT_STATS (ZE_INSTANCE) VALUES (" + id + ")");
    Sql("INSERT INTO ZE_INSTANCE_STATS_BEGIN (ZE_INSTANCE) VALUES (" + id + ")");
    ZEUR_User_rule r;
    // The base rule comes first; the rule stored below has the same type and name but belongs to
    // the child row and has 5 as its own value.
    BaseRule(ZE_K_OBJ_INSTANCE_SGA, "group_rule", ZEUR_K_DT_INT, 1, "", "g");
    r.Owner_id(sga);
    r.Rule_type(ZE_K_OBJ_INSTANCE_SGA);
    r.Rule_name(ZEST_String("group_rule"));
    r.Int(5);
    r.Instantiate();

    // From the page a duplicate name is refused; with the replace bit (the
    // import and collection paths) the old instance goes.
    ZEOB_Instance dup = Make("I1");
    EXPECT_EQ(Catch([&] { dup.AddFromUI(); }).status, 7058);
    // The refusal leaves the object usable: the same one is stored next, now with the replace bit,
    // and gets an id of its own.
    dup.Mod(ZEOB_K_MOD_REPLACE);
    dup.Insert();
    EXPECT_NE(dup.Id(), i.Id());
    // The replaced instance owned the only rows in these tables, so they are counted without a
    // filter and must be empty.
    for (const char* table :
         {"ZE_INSTANCE_PARAMS", "ZE_INSTANCE_STATS", "ZE_INSTANCE_SORT_STATS", "ZE_INSTANCE_STATS_BEGIN"})
        EXPECT_EQ(Number(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_EQ(Rows("ZE_PARENT = " + id), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(sga)), 0);
    EXPECT_EQ(Rows("ZE_TYPE = 200"), 1);

    dup.Delete(0);
    // What may remain are rows without a parent and the database made in SetUp, which is of type
    // 100. A child row orphaned by the delete would show up here.
    EXPECT_EQ(Rows("ZE_PARENT <> 0 AND ZE_TYPE <> 100"), 0);
}

TEST_F(InstanceTest, SelectForgetsADeletedSystem)
{
    const long host = zeob_insert_row(m_session, ZE_K_OBJ_HW_SYSTEM, "HOST");
    ZEOB_Instance i = Make("I1");
    // The instance refers to its system by name. Select turns that name into a system object, here
    // the one with the id of HOST.
    i.SystemName(ZEST_String("HOST"));
    i.Insert();
    ZEOB_Instance back;
    back.Id(i.Id());
    back.Select();
    ASSERT_NE(back.System(), nullptr);
    EXPECT_EQ(back.System()->Id(), host);

    // The system is deleted without the instance knowing. The next Select must forget the name
    // both in memory and in the row, so here a read also changes the repository.
    Sql("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(host));
    back.Select();
    EXPECT_EQ(back.System()->Id(), -999);
    EXPECT_EQ(S(back.SystemName()), "-999");
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_06 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(i.Id())), "-999");
    ZEOB_Instance missing;
    missing.Id(i.Id() + 1000);
    EXPECT_EQ(Catch([&] { missing.Select(); }).status, 7053);
}

// Texts the target never gave stay NULL when a row is read (a NULL fetches
// as "-999") and written back: the database's options and model version
// (whole and one column at a time), the instance's system and a sort row's
// tablespace.
TEST_F(InstanceTest, TextsNeverSetStayNullThroughReadAndWrite)
{
    ZEOB_Database stored;
    stored.Parent(m_session);
    stored.Name(ZEST_String("DBN"));
    stored.Insert();
    const std::string database = "ZE_ID = " + std::to_string(stored.Id());
    // The check is made in SQL because an object cannot show the difference: NULL and the text
    // -999 both read as -999.
    const std::string options = " AND ZE_STR_ATTR_01 IS NULL AND ZE_STR_ATTR_02 IS NULL AND ZE_STR_ATTR_03 IS NULL "
                                "AND ZE_STR_ATTR_04 IS NULL AND ZE_STR_ATTR_05 IS NULL";
    ASSERT_EQ(Rows(database + options), 1);
    ZEOB_Database read;
    read.Id(stored.Id());
    // From here on the option fields hold the text -999. Writing it back as it stands would turn
    // NULL into a real value, which is what each write below is checked for.
    read.SelectById();
    ASSERT_EQ(S(read.PqoInstalled()), "-999");
    // Pointers to member functions let one loop call each write on the same object; the text only
    // labels a failure.
    const struct {
        const char* what;
        void (ZEOB_Database::*write)();
    } writes[] = {
        {"vstats", &ZEOB_Database::UpdateVstats},
        {"model version", &ZEOB_Database::UpdateModelVersion},
        {"pqo", &ZEOB_Database::UpdatePqoInstalled},
        {"rgs", &ZEOB_Database::UpdateRgsInstalled},
        {"distributed", &ZEOB_Database::UpdateDistributedInstalled},
        {"procedural", &ZEOB_Database::UpdateProceduralInstalled},
    };
    for (const auto& w : writes) {
        (read.*w.write)();
        EXPECT_EQ(Rows(database + options), 1) << w.what;
    }
    // The opposite case: a value that was given must reach its column, so a write that just skips
    // these columns would fail here.
    read.RgsInstalled(ZEST_String("YES"));
    read.UpdateVstats();
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_03 FROM ZE_OBJECT WHERE " + database), "YES");

    ZEOB_Instance i = Make("I1");
    i.Insert();
    // Gives 1 while the system column is NULL and 0 once something has been written to it.
    const std::string system =
        "SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_STR_ATTR_06 IS NULL AND ZE_ID = " + std::to_string(i.Id());
    ASSERT_EQ(Number(system), 1);
    ZEOB_Instance back;
    back.Id(i.Id());
    back.Select();
    back.UpdateSystemName();
    EXPECT_EQ(Number(system), 1);

    ZEOB_InstanceSort sort;
    sort.Instance(i.Id());
    sort.Database(m_db);
    sort.CollectDate(ZEST_String("12/01/2026 10:00:00"));
    // One object is loaded twice, first without a tablespace and then with TEMP. The earlier date
    // puts the row without one first in the ordered query below, and that is the row Text returns.
    sort.LoadSort();
    sort.TablespaceName(ZEST_String("TEMP"));
    sort.CollectDate(ZEST_String("12/01/2026 11:00:00"));
    sort.LoadSort();
    EXPECT_EQ(Text("SELECT NVL(ZE_TABLESPACE_NAME, 'null') FROM ZE_INSTANCE_SORT_STATS ORDER BY ZE_COLLECT_DATE"),
              "null");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_SORT_STATS WHERE ZE_TABLESPACE_NAME = 'TEMP'"), 1);
}

TEST_F(InstanceTest, PropertyPageRules)
{
    // A link with direct log-on data is refused and nothing is stored.
    ZEOB_Instance both = Make("I1", "scott", "");
    both.LinkName(ZEST_String("LINK1"));
    ClearMessages();
    const Thrown t = Catch([&] { both.AddFromUI(); });
    EXPECT_EQ(t.status, 7120);
    // The refusal comes as a warning, yet it stops the insert all the same, as the next count
    // shows.
    EXPECT_TRUE(t.warning);
    EXPECT_EQ(Rows("ZE_TYPE = 200"), 0);

    // One instance has direct log-on data and no link, the other a link and no log-on data,
    // because the end of the page depends on which of them is set.
    ZEOB_Instance direct = Make("I2");
    direct.Insert();
    ZEOB_Instance linked;
    linked.Parent(m_db);
    linked.LinkName(ZEST_String("LINK1"));
    linked.Insert();
    // Rebuilds the page and returns its last n labels in order. First and Next move a position
    // kept in the list itself, so no other walk over the same list may run in between. n must not
    // exceed the number of attributes, or the range would start before the vector.
    auto tail = [](ZEOB_Instance& i, long adding, size_t n) {
        i.AttributesOnEdit(adding);
        std::vector<long> out;
        ZELI_List& list = i.Attributes();
        for (ZEEL_Element* e = list.First(); e != nullptr; e = list.Next())
            out.push_back(static_cast<ZEUI_Attribute*>(e)->Label());
        return std::vector<long>(out.end() - static_cast<long>(n), out.end());
    };
    // On edit, the direct instance shows 12018, 12019 and 12016 where the linked one shows 12017.
    // When adding, all four appear, even for an object that already has a link.
    EXPECT_EQ(tail(direct, 0, 5), (std::vector<long>{12015, 12018, 12019, 12016, 12020}));
    EXPECT_EQ(tail(linked, 0, 3), (std::vector<long>{12015, 12017, 12020}));
    EXPECT_EQ(tail(linked, 1, 6), (std::vector<long>{12015, 12018, 12019, 12016, 12017, 12020}));
}

// Undoing the rejection of a parameter's recommendation removes the
// "override" rule of its kind that an earlier version kept the value with
// on the instance (the session keeps rejections itself now); the other
// kind's rule stays.
TEST_F(InstanceTest, UndoingARejectionRemovesAnEarlierOverrideRule)
{
    // The base rules have to exist first, because the loop below loads each one by type and name
    // and stores a copy owned by the instance.
    BaseRule(ZE_K_OBJ_IP_DB_BLOCK_BUFFERS, "override", ZEUR_K_DT_INT, 0, "", "kept");
    BaseRule(ZE_K_OBJ_IP_COMPATIBLE, "override", ZEUR_K_DT_STRING, 0, "", "kept");
    ZEOB_Instance i = Make("I1");
    i.Insert();
    for (const ze_type_t type : {ZE_K_OBJ_IP_DB_BLOCK_BUFFERS, ZE_K_OBJ_IP_COMPATIBLE}) {
        ZEUR_User_rule rule;
        rule.Rule_type(type);
        rule.Rule_name(ZEST_String("override"));
        rule.Select();
        rule.Owner_id(i.Id());
        rule.Instantiate();
    }
    // The filter on the owner keeps the base rules out of the count, since they have the same name
    // and types.
    const auto rules = [&](ze_type_t type) {
        return Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(i.Id()) +
                      " AND ZE_RULE_NAME = 'override' AND ZE_RULE_TYPE = " + std::to_string(type));
    };
    ASSERT_EQ(rules(ZE_K_OBJ_IP_DB_BLOCK_BUFFERS), 1);
    ZEVD_Validate finding;
    finding.TuneSession(m_session);
    finding.ObjectId(i.Id());
    // This type selects the rule to remove. The other rule has the same name and the same owner
    // and differs only in its type.
    finding.ObjectType(ZE_K_OBJ_IP_DB_BLOCK_BUFFERS);
    finding.AttributeName(ZEST_String("db_block_buffers"));
    i.UndoRejectRecom(&finding);
    EXPECT_EQ(rules(ZE_K_OBJ_IP_DB_BLOCK_BUFFERS), 0);
    EXPECT_EQ(rules(ZE_K_OBJ_IP_COMPATIBLE), 1);
    // Without a rule: nothing to remove, no error.
    i.UndoRejectRecom(&finding);
}

// The navigator's session and instance nodes load their own classes.
TEST_F(InstanceTest, NavigatorNodesLoadSessionAndInstance)
{
    zeob_insert_row(m_session, ZE_K_OBJ_HW_SYSTEM, "HOST");
    ZEOB_Instance i = Make("I1");
    i.SystemName(ZEST_String("HOST"));
    i.Insert();
    ZEDM_DIR_Instance node;
    node.Id(i.Id());
    // The cast gives null for an object of another class, so this checks which class the node
    // makes as well as the load itself.
    auto* loaded = dynamic_cast<ZEOB_Instance*>(node.LoadObject(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->System(), nullptr);
    EXPECT_EQ(S(loaded->System()->Name()), "HOST");
    // The current id belongs to the class and not to one object, and after the load it must name
    // this instance.
    EXPECT_EQ(ZEOB_Instance::CurrentId(), i.Id());
    auto* fresh = dynamic_cast<ZEOB_Instance*>(node.LoadObject(1));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->System(), nullptr);
    // The node hands out plain pointers and nothing here deletes them; neither object is used
    // after this call.
    node.UnloadObject();

    const long session = NewSession("NAV");
    ZEOB_Tunesession s = LoadSession(session);
    // The value is stored through a separate object, so the 0 seen through the node must come from
    // the repository.
    s.Focus_Sort(0);
    s.UpdateTuningFocus();
    ZEDM_DIR_Tunesession snode;
    snode.Id(session);
    auto* ts = dynamic_cast<ZEOB_Tunesession*>(snode.LoadObject(0));
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(ts->Focus_Sort(), 0);
    snode.UnloadObject();
}

}  // namespace
