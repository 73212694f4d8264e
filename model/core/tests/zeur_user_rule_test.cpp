// User rules: the rule id, the lookup along the ancestry with its cache,
// storing, updating, deleting and purging rules, the refusal of a second
// name with a taken rule id, instances, listings, display and validation.
#include <memory>
#include <string>
#include <vector>

#include "ze_msgids_check.h"
#include "zeur_test_env.h"

namespace {

// This is a plain TEST without the fixture, so it runs without a repository. ZE_INCLUDE_DIR is
// joined to the file name by literal concatenation, so the build has to define it as a string
// literal.
TEST(UserRuleMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zeur_msgids.h", 30);
}

// The expected ids are type * 10000 plus the sum of each character times its position, counted
// from 1. "ab" gives 97*1 + 98*2 = 293 and "ca" gives 99*1 + 97*2 = 293, so type 900 turns both
// into 9000293. The byte 0xE9 counts as -23, hence 8999977. Changing the formula would detach the
// ids already stored in ZE_RULE_ID from their names.
TEST(UserRuleId, FollowsTheChecksumOfTypeAndName)
{
    struct Case {
        long type;
        const char* name;
        int32_t id;
    } cases[] = {
        {900, "ab", 9000293},
        {900, "ca", 9000293},  // another name, one id
        {900, "\xE9", 8999977},  // a byte above 0x7F counts negative
        {0, "", 0},
        {10, "a", 100097},
        // 32-bit signed arithmetic wraps.
        {300000, "z", static_cast<int32_t>(static_cast<uint32_t>(300000u * 10000u + 122u))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zeur_rule_id(c.type, ZEST_String(c.name)), c.id) << c.name;
}

// Builds the chain session, database, instance, each row the child of the one before, and places
// rules at different heights. A lookup climbs from the asking owner towards the base rule, so the
// nearest rule wins, and the owner in the returned pair tells which level answered.
TEST_F(UserRuleTest, LookupTakesOwnRowThenAncestorsThenBase)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    const long db = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
    const long inst = zeob_insert_row(db, ZE_K_OBJ_INSTANCE, "I");
    Base(ZE_K_OBJ_INSTANCE, "limit", 5);

    // Owner 0 in the result marks the base rule: no object on the chain has a rule of its own yet.
    EXPECT_EQ(Seen(inst, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(5L, 0L));
    Instance(session, ZE_K_OBJ_INSTANCE, "limit", 7);
    EXPECT_EQ(Seen(inst, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(7L, session));
    Instance(inst, ZE_K_OBJ_INSTANCE, "limit", 9);
    EXPECT_EQ(Seen(inst, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(9L, inst));
    // The lookup climbs and does not descend: the database gets the session's 7, not the 9 held by
    // its child.
    EXPECT_EQ(Seen(db, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(7L, session));

    // The whole chain is asked in the cache first: a row the database got
    // behind the cache's back loses against the session's cached entry.
    Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_TYPE, ZE_RULE_NAME, ZE_INT, ZE_DATATYPE, ZE_RULE_ID, "
        "ZE_HIDDEN) VALUES (" +
        std::to_string(db) + ", 200, 'limit', 8, 1, " +
        std::to_string(zeur_rule_id(ZE_K_OBJ_INSTANCE, ZEST_String("limit"))) + ", 0)");
    EXPECT_EQ(Seen(db, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(7L, session));

    // A fresh process (empty cache) finds the same from the repository.
    ZEUR_User_rule::Clear_cache();
    EXPECT_EQ(Seen(inst, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(9L, inst));
    // With the cache empty the row written by SQL counts at last, and being nearer to the database
    // than the session's 7 it wins with 8.
    EXPECT_EQ(Seen(db, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(8L, db));
    Sql("DELETE FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(db));
    // The DELETE above went past the class, so the cached 8 would go on answering if the cache
    // were not emptied here.
    ZEUR_User_rule::Clear_cache();
    EXPECT_EQ(Seen(db, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(7L, session));

    // Taking the instance away makes the object inherit again.
    ZEUR_User_rule r;
    r.Owner_id(inst);
    r.Rule_type(ZE_K_OBJ_INSTANCE);
    r.Rule_name(ZEST_String("limit"));
    r.Uninstantiate();
    r.Uninstantiate();  // nothing left: no error
    EXPECT_EQ(Seen(inst, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(7L, session));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(inst)), 0);

    // An owner without object row finds nothing, even with a base rule.
    Thrown t = Catch([] { Seen(424242, ZE_K_OBJ_INSTANCE, "limit"); });
    EXPECT_EQ(t.status, ZEUR_MSG_NOT_FOUND);
    // Here the owner exists but no level has the name; the status is the same as for an owner
    // without an object row, so callers cannot tell the two apart by it.
    t = Catch([&] { Seen(inst, ZE_K_OBJ_INSTANCE, "no such rule"); });
    EXPECT_EQ(t.status, ZEUR_MSG_NOT_FOUND);
}

// Uses the pair "ab" and "ca" of type 900, which share the id 9000293. The name has to be compared
// as well as the id in storing, looking up and deleting, or one rule would pass for the other.
TEST_F(UserRuleTest, SecondNameWithTakenIdIsRefused)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    Base(900, "ab", 1, ZEUR_K_DT_INT, 0, 0, "the ab rule");
    Thrown t = Catch([] { Base(900, "ca", 2, ZEUR_K_DT_INT, 0, 0, "the ca rule"); });
    EXPECT_EQ(t.status, ZEUR_MSG_ID_TAKEN);
    // The refused Insert leaves no trace: neither a second rule row nor a changed description.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE"), 1);
    EXPECT_EQ(Text("SELECT ZE_DESC FROM ZE_USER_RULE_DESC"), "the ab rule");
    // Lookups tell the two names apart: "ca" does not exist.
    EXPECT_EQ(Seen(session, 900, "ab"), std::make_pair(1L, 0L));
    t = Catch([&] { Seen(session, 900, "ca"); });
    EXPECT_EQ(t.status, ZEUR_MSG_NOT_FOUND);
    // The lookup is repeated with an empty cache, so that the path through the repository has to
    // tell the names apart too, not just the cached one.
    ZEUR_User_rule::Clear_cache();
    t = Catch([&] { Seen(session, 900, "ca"); });
    EXPECT_EQ(t.status, ZEUR_MSG_NOT_FOUND);
    // Deleting "ca" leaves "ab".
    ZEUR_User_rule ca;
    ca.Rule_type(900);
    ca.Rule_name(ZEST_String("ca"));
    // Delete of a base rule that does not exist raises no error; going by the id alone it would
    // have removed "ab".
    ca.Delete();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'ab'"), 1);
}

TEST_F(UserRuleTest, InsertReplacesTheBaseRuleAndKeepsInstances)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    Base(10, "depth", 3, ZEUR_K_DT_INT, 0, 0, "old");
    Instance(session, 10, "depth", 4);
    // The same type and name again is a replacement, not a clash: value and description change and
    // no second base row appears. The session's instance keeps its 4.
    Base(10, "depth", 8, ZEUR_K_DT_INT, 0, 0, "new");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE_DESC"), 1);
    EXPECT_EQ(Text("SELECT ZE_DESC FROM ZE_USER_RULE_DESC"), "new");
    EXPECT_EQ(Seen(session, 10, "depth"), std::make_pair(4L, session));
    EXPECT_EQ(Seen(0, 10, "depth"), std::make_pair(8L, 0L));

    ZEUR_User_rule instance;
    instance.Owner_id(session);
    instance.Rule_type(10);
    instance.Rule_name(ZEST_String("depth"));
    // Insert and Delete work on base rules, Instantiate and Uninstantiate on rules with an owner.
    // Each refuses the other kind with a status of its own.
    EXPECT_EQ(Catch([&] { instance.Insert(); }).status, ZEUR_MSG_INSERT_INSTANCE);
    EXPECT_EQ(Catch([&] { instance.Delete(); }).status, ZEUR_MSG_DELETE_INSTANCE);
    // Owner_id is not set here, and such a rule is treated as a base rule.
    ZEUR_User_rule base;
    EXPECT_EQ(Catch([&] { base.Instantiate(); }).status, ZEUR_MSG_INSTANTIATE_BASE);
    EXPECT_EQ(Catch([&] { base.Uninstantiate(); }).status, ZEUR_MSG_UNINSTANTIATE_BASE);
}

TEST_F(UserRuleTest, UpdateWritesOnlyAnOwnRowThatStillExists)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    const long db = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
    Base(100, "size", 1);
    Instance(session, 100, "size", 2);

    ZEUR_User_rule r;
    r.Owner_id(session);
    r.Rule_type(100);
    r.Rule_name(ZEST_String("size"));
    // Select fills the object with the stored rule first, so that Update writes back the other
    // columns as they were and changes just the integer.
    r.Select();
    r.Int(20);
    r.Update();
    EXPECT_EQ(Number("SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(session)), 20);
    EXPECT_EQ(Seen(db, 100, "size"), std::make_pair(20L, session));  // the cache followed

    // Inherited only: nothing of the database's to update.
    ZEUR_User_rule inherited;
    inherited.Owner_id(db);
    inherited.Rule_type(100);
    inherited.Rule_name(ZEST_String("size"));
    inherited.Int(30);
    // The database sees the session's 20 through the chain, yet Update neither creates a row for
    // it nor writes to the session's row.
    EXPECT_EQ(Catch([&] { inherited.Update(); }).status, ZEUR_MSG_NOT_FOUND);

    // The row is gone behind the cache's back: refused, not reported done.
    Sql("DELETE FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(session));
    // r still carries the session as owner and the cache still knows the rule, so the refusal has
    // to come from the repository finding no row to change.
    r.Int(40);
    EXPECT_EQ(Catch([&] { r.Update(); }).status, ZEUR_MSG_NOT_FOUND);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_INT = 40"), 0);
}

// A number rule has no text: its ZE_STRING stays NULL when the rule is read
// (the NULL fetches as "-999") and stored again, as an instance of an owner
// or as the owner's changed value. A text rule keeps its text.
TEST_F(UserRuleTest, ARuleWithoutTextKeepsItNullThroughReadAndWrite)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    Base(ZE_K_OBJ_INSTANCE, "limit", 5);
    Base(ZE_K_OBJ_INSTANCE, "mode", 0, ZEUR_K_DT_STRING);
    // The Base helper sets no text, so it is written by SQL; the cache is then emptied because its
    // entry for "mode" was made before the text.
    Sql("UPDATE ZE_USER_RULE SET ZE_STRING = 'fast' WHERE ZE_RULE_NAME = 'mode'");
    ZEUR_User_rule::Clear_cache();
    // NVL turns a NULL into the word 'null', which keeps it distinct from a stored "-999", the
    // very mix-up this test is after.
    const std::string owned =
        "SELECT NVL(ZE_STRING, 'null') FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(session) +
        " AND ZE_RULE_NAME = ";
    for (const char* name : {"limit", "mode"}) {
        ZEUR_User_rule r;
        r.Rule_type(ZE_K_OBJ_INSTANCE);
        r.Rule_name(ZEST_String(name));
        r.Select();
        // The owner is set after Select: the object read as a base rule, with its fetched text, is
        // what gets stored as the session's instance.
        r.Owner_id(session);
        r.Instantiate();
    }
    EXPECT_EQ(Text(owned + "'limit'"), "null");
    EXPECT_EQ(Text(owned + "'mode'"), "fast");

    ZEUR_User_rule::Clear_cache();
    ZEUR_User_rule r;
    r.Owner_id(session);
    r.Rule_type(ZE_K_OBJ_INSTANCE);
    r.Rule_name(ZEST_String("limit"));
    r.Select();
    // Asserted rather than expected: unless the object really holds the NULL marker here, the
    // Update below would prove nothing about keeping it out of the table.
    ASSERT_EQ(std::string(r.String().View()), "-999");
    r.Int(6);
    r.Update();
    EXPECT_EQ(Text(owned + "'limit'"), "null");
    EXPECT_EQ(Seen(session, ZE_K_OBJ_INSTANCE, "limit"), std::make_pair(6L, session));
}

TEST_F(UserRuleTest, PurgeRemovesRowsAndCachedEntriesOfTheOwner)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    const long db = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
    Base(100, "size", 1, ZEUR_K_DT_INT, 0, 0, "d");
    Instance(db, 100, "size", 2);
    Instance(session, 100, "size", 3);
    EXPECT_EQ(Seen(db, 100, "size"), std::make_pair(2L, db));

    // Row and cache entry must go together. If the entry stayed, the next lookup would still
    // answer 2 instead of the session's 3.
    ZEUR_User_rule::Purge(db);
    EXPECT_EQ(Seen(db, 100, "size"), std::make_pair(3L, session));
    ZEUR_User_rule::Purge(777);  // an owner without rules
    // Owner 0: every base rule and description goes; instances stay.
    ZEUR_User_rule::Purge(0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE_DESC"), 0);
    // The one row left is the session's instance: the database's went with its own purge, the base
    // rule with that of owner 0.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE"), 1);
    EXPECT_EQ(Catch([&] { Seen(0, 100, "size"); }).status, ZEUR_MSG_NOT_FOUND);

    // Deleting the object purges its rules (and their cache entries).
    ZEOB_Base object;
    object.Id(session);
    object.SelectById();
    object.Delete(0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE"), 0);
}

TEST_F(UserRuleTest, CacheSkipsRulesOfObjectsThatAreGone)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    Base(10, "kept", 1);
    Instance(session, 10, "kept", 2);
    // Written by SQL because Instantiate refuses an owner without an object row. The cache is
    // emptied afterwards so that the next lookup has to load this row.
    Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_TYPE, ZE_RULE_NAME, ZE_INT, ZE_DATATYPE, ZE_RULE_ID) "
        "VALUES (99999, 10, 'kept', 5, 1, " +
        std::to_string(zeur_rule_id(10, ZEST_String("kept"))) + ")");
    ZEUR_User_rule::Clear_cache();
    // Earlier messages are dropped so that the list compared below holds just what the reload
    // reports.
    ClearMessages();
    EXPECT_EQ(Seen(session, 10, "kept"), std::make_pair(2L, session));
    EXPECT_EQ(PendingIds(), std::vector<long>{ZEUR_MSG_ORPHANS});
    // Two entries, the base rule and the session's instance; the row of owner 99999 is left out
    // with a message, and the lookup still succeeds.
    EXPECT_EQ(ZEUR_User_rule::Cache_count(), 2);
}

// The Instance helper sets just owner, type, name and value, so the read-only mark, edit flags and
// bounds found later must come from the base rule. Instantiating a visible rule also sets bit
// 0x8000 in the owner's ZE_STATUS, which a hidden rule leaves alone.
TEST_F(UserRuleTest, InstantiateTakesTheBaseDescriptorAndMarksVisibleRules)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    const long db = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
    ZEUR_User_rule base;
    base.Rule_type(100);
    base.Rule_name(ZEST_String("pct"));
    base.Datatype(ZEUR_K_DT_INT);
    base.Hidden(0);
    base.Advanced(0);
    base.Readonly(1);
    base.Edit_flags(0x202);
    base.ValueMin(0);
    base.ValueMax(100);
    base.Insert();
    Base(100, "secret", 1, ZEUR_K_DT_INT, 1);

    Instance(db, 100, "secret", 2);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(db)) & 0x8000, 0);
    Instance(db, 100, "pct", 500);  // no bounds checked here
    // A second Instantiate for the same owner replaces the first, so one row remains, with 600.
    Instance(db, 100, "pct", 600);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(db)) & 0x8000, 0x8000);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'pct' AND ZE_OWNER_ID <> 0"), 1);
    ZEUR_User_rule::Clear_cache();
    ZEUR_User_rule r;
    r.Owner_id(db);
    r.Rule_type(100);
    r.Rule_name(ZEST_String("pct"));
    r.Select();
    EXPECT_EQ(r.Int(), 600);
    EXPECT_EQ(r.Readonly(), 1);
    EXPECT_EQ(r.Edit_flags(), 0x202);
    EXPECT_EQ(r.ValueMax(), 100.0);
    EXPECT_EQ(r.Select_count(), 1);  // the hidden one is not counted

    EXPECT_EQ(Catch([&] { Instance(db, 100, "no base", 1); }).status, ZEUR_MSG_NOT_FOUND);
    // Storing for an owner without an object has its own status, while a lookup for such an owner
    // reports not found.
    EXPECT_EQ(Catch([&] { Instance(4711, 100, "pct", 1); }).status, ZEUR_MSG_NO_OWNER);
}

TEST_F(UserRuleTest, ListingsFollowTheFilterFlags)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S");
    Base(10, "b_visible", 1);
    Base(10, "a_hidden", 2, ZEUR_K_DT_INT, 1, 0);
    Base(10, "c_advanced", 3, ZEUR_K_DT_INT, 0, 1);
    Base(100, "other_type", 4);
    // Stored out of order on purpose, so that the sorted lists below cannot be a by-product of the
    // insertion order.
    for (const ze_type_t type : {922, 911, 915})
        Base(type, "p" + std::to_string(type), type);
    Instance(session, 10, "b_visible", 11);

    auto names = [&](long owner, long type, long flags, long expand = 0) {
        ZEUR_User_rule lister;
        lister.Owner_id(owner);
        lister.Rule_type(type);
        lister.Flags(flags);
        lister.Load(expand, 1);
        std::string out;
        for (int32_t i = 0; i < lister.List().Count(); ++i) {
            // List positions start at 1. The unique_ptr takes over the object that Select returns
            // and frees it after each turn.
            std::unique_ptr<ZEUR_User_rule> r(static_cast<ZEUR_User_rule*>(lister.List().Select(i + 1)));
            out += std::string(r->Rule_name().View()) + "=" + std::to_string(r->Int()) + " ";
        }
        return out;
    };
    EXPECT_EQ(names(session, 10, 0), "b_visible=11 ");
    // A base rule overridden by the owner is listed once, with the owner's value 11. The hidden
    // and the advanced rule need flags of their own.
    EXPECT_EQ(names(session, 10, ZEUR_F_BASE_RULES), "b_visible=11 ");
    EXPECT_EQ(names(session, 10, ZEUR_F_BASE_RULES | ZEUR_F_HIDDEN_RULES | ZEUR_F_ADVANCED_RULES),
              "a_hidden=2 b_visible=11 c_advanced=3 ");
    // Type 0 lists the rules of all types, still without the hidden and advanced ones.
    EXPECT_EQ(names(session, 0, ZEUR_F_BASE_RULES), "b_visible=11 other_type=4 p911=911 p915=915 p922=922 ");
    // The control parameters in their own order: 911, 910, 912, 915 ... 922.
    EXPECT_EQ(names(session, 900, ZEUR_F_BASE_RULES, 1), "p911=911 p915=915 p922=922 ");

    ZEUR_User_rule hidden;
    hidden.Rule_type(10);
    hidden.LoadHiddenRules();
    ASSERT_EQ(hidden.List().Count(), 1);
    std::unique_ptr<ZEUR_User_rule> h(static_cast<ZEUR_User_rule*>(hidden.List().Select(1)));
    EXPECT_EQ(std::string(h->Rule_name().View()), "a_hidden");

    ZEUR_User_rule count;
    count.Rule_type(900);
    // Eleven although three control rules are stored: the count matches the types in the order
    // above, 911, 910, 912 and 915 to 922, not the rows.
    EXPECT_EQ(count.RuleCountbyType(), 11);
    count.Rule_type(10);
    EXPECT_EQ(count.RuleCountbyType(), 2);  // b_visible: base and instance
    count.Flags(ZEUR_F_HIDDEN_RULES | ZEUR_F_ADVANCED_RULES);
    // The flags add a_hidden and c_advanced to the two rows of b_visible, 2 + 2 = 4.
    EXPECT_EQ(count.RuleCountbyType(), 4);
}

// Set reads the text by datatype and Display turns the value back into text. With edit flag 0x200,
// "(missing)" is accepted whatever its case and with trailing blanks, and is shown in one form; a
// float is shown with two decimals.
TEST_F(UserRuleTest, DisplayAndSetByDatatype)
{
    struct Case {
        long datatype;
        long edit_flags;
        const char* input;
        const char* shown;
    } cases[] = {
        {ZEUR_K_DT_INT, 2, "42", "42"},
        {ZEUR_K_DT_FLOAT, 2, "2.5", "2.50"},
        {ZEUR_K_DT_STRING, 2, "text", "text"},
        {ZEUR_K_DT_ED, 2, "Enabled", "Enabled"},
        {ZEUR_K_DT_TF, 2, "False", "False"},
        {ZEUR_K_DT_INT, 0x200, "(missing)  ", "(missing)"},
        {ZEUR_K_DT_STRING, 0x200, "(MISSING)", "(missing)"},
        {ZEUR_K_DT_STRING, 2, "(missing)", "(missing)"},  // taken as text
    };
    for (const Case& c : cases) {
        ZEUR_User_rule r;
        // Datatype and edit flags go in before Set, which depends on both to read the text.
        r.Datatype(c.datatype);
        r.Edit_flags(c.edit_flags);
        r.Set(ZEST_String(c.input));
        EXPECT_EQ(std::string(r.Display().View()), c.shown) << c.input;
    }
    ZEUR_User_rule ed;
    ed.Datatype(ZEUR_K_DT_ED);
    // -999 is the integer that stands for a missing value; 5 shows that Enabled is not tied to the
    // value 1.
    for (const auto& [value, shown] : {std::pair{-999L, "(missing)"}, {0L, "Disabled"}, {5L, "Enabled"}}) {
        ed.Int(value);
        EXPECT_EQ(std::string(ed.Display().View()), shown);
    }
    ZEUR_User_rule bad;
    bad.Datatype(ZEUR_K_DT_INT);
    bad.Int(3);
    bad.Edit_flags(0x200);
    // A leading blank, unlike trailing ones, makes the text unreadable as missing, and it is no
    // number either. The failed Set leaves the old value 3 in place.
    EXPECT_NE(Catch([&] { bad.Set(ZEST_String(" (missing)")); }).status, 0);
    EXPECT_EQ(bad.Int(), 3);
}

// Bounds are inclusive: 100 passes with a maximum of 100 and 101 does not. ZEUR_NO_BOUND switches
// a side off, a permitted "(missing)" skips the bounds, and so does the ED datatype. The message
// names the bound in the rule's datatype, so 10.5 appears as 10 for an integer rule.
TEST_F(UserRuleTest, ValidateChecksTheBounds)
{
    struct Case {
        long datatype;
        double min, max;
        long edit_flags;
        const char* text;
        long status;
        const char* argument;
    } cases[] = {
        {ZEUR_K_DT_INT, 10.5, ZEUR_NO_BOUND, 2, "7", ZEUR_MSG_BELOW_MIN, "10"},
        {ZEUR_K_DT_INT, ZEUR_NO_BOUND, ZEUR_NO_BOUND, 2, "-50", 0, nullptr},
        {ZEUR_K_DT_INT, 0, 100, 2, "100", 0, nullptr},
        {ZEUR_K_DT_INT, 0, 100, 2, "101", ZEUR_MSG_ABOVE_MAX, "100"},
        {ZEUR_K_DT_FLOAT, 0.5, 2.25, 2, "2.5", ZEUR_MSG_ABOVE_MAX, "2.25"},
        {ZEUR_K_DT_INT, 10, 20, 0x200, "(missing)", 0, nullptr},
        {ZEUR_K_DT_ED, 10, 20, 2, "anything", 0, nullptr},
    };
    for (const Case& c : cases) {
        // Needed in each turn, because PendingText(0) below reads the first pending message and
        // would otherwise find that of an earlier case.
        ClearMessages();
        ZEUR_User_rule r;
        r.Datatype(c.datatype);
        r.ValueMin(c.min);
        r.ValueMax(c.max);
        r.Edit_flags(c.edit_flags);
        const Thrown t = Catch([&] { r.Validate(ZEST_String(c.text)); });
        EXPECT_EQ(t.status, c.status) << c.text;
        // Cases expected to pass have a null argument, which must not reach find.
        if (c.status) {
            EXPECT_TRUE(t.warning);
            EXPECT_NE(PendingText(0).find(c.argument), std::string::npos) << PendingText(0);
        }
    }
    ZEUR_User_rule typo;
    typo.Datatype(ZEUR_K_DT_INT);
    // Digits followed by other characters are refused as a whole, not read as 12.
    EXPECT_NE(Catch([&] { typo.Validate(ZEST_String("12x")); }).status, 0);
}

TEST_F(UserRuleTest, DescriptionAndOwnerReaders)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "Night run");
    Base(10, "focus", 1, ZEUR_K_DT_INT, 0, 0, "what to look at");
    ZEUR_User_rule r;
    r.Owner_id(session);
    r.Rule_type(10);
    r.Rule_name(ZEST_String("focus"));
    // No Select comes first, and the session has no instance of the rule: the description is found
    // by type and name, although it was stored with the base rule.
    EXPECT_EQ(std::string(r.Description().View()), "what to look at");
    EXPECT_EQ(std::string(r.Help().View()), "");
    EXPECT_EQ(std::string(r.Owner_name().View()), "Night run");
    EXPECT_EQ(r.Owner_type(), ZE_K_OBJ_TUNE_SESSION);
    ZEUR_User_rule none;
    none.Rule_name(ZEST_String("no description"));
    EXPECT_EQ(std::string(none.Description().View()), "");
    // Without an owner, Owner_type returns 9997 instead of throwing.
    EXPECT_EQ(none.Owner_type(), 9997);
    ZEUR_User_rule gone;
    gone.Owner_id(31337);
    // An owner id without an object row is an error for Owner_name, unlike a missing description,
    // which reads as empty text.
    EXPECT_EQ(Catch([&] { gone.Owner_name(); }).status, ZEUR_MSG_NO_OWNER);
}

}  // namespace
