// ZEUR_User_rule, the record side: construction and copying, the rule id,
// the process-wide cache, the lookup, storing, updating, deleting and
// purging rules, the listings and counts, and the conversion of values to
// and from text. Instances, defaults, validation, import and the report
// section are in zeur_instance.cpp; the export script in zeur_export.cpp.
#include "zeur_user_rule.h"

#include <iterator>
#include <vector>

#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zeob_base.h"
#include "zeob_msgids.h"
#include "zedb_values.h"
#include "zesb_symbol.h"
#include "zeut_utility.h"
#include "zewr_report_writer.h"

namespace {

// Bound in Set_owner for owners other than 0. Owner 0, which holds the base rules, is not looked
// up in ZE_OBJECT; its name and type come from kBaseKind.
const ZEDB_Statement kOwnerRow("SELECT ZE_NAME,ZE_TYPE FROM ZE_OBJECT WHERE ZE_ID = :1");
// One step up the owner tree. Select repeats it until the parent is 0, where the base rules are
// kept.
const ZEDB_Statement kParent("SELECT ZE_PARENT FROM ZE_OBJECT WHERE ZE_ID = :1");
// Rows are found by owner, rule id and name: two names with one rule id
// are two rules.
const ZEST_String
    kSelectRule("SELECT ZE_INT,ZE_FLOAT,ZE_STRING,ZE_DATATYPE, ZE_HIDDEN,ZE_ADVANCED,ZE_READONLY,ZE_EDIT_FLAGS,"
                "ZE_VALUE_MIN,ZE_VALUE_MAX FROM ZE_USER_RULE WHERE ZE_OWNER_ID = :1 AND ZE_RULE_ID = :2 "
                "AND ZE_RULE_NAME = :3");
// Rows of owners that still exist; the others cannot be looked up.
const ZEST_String
    kCacheRows("SELECT ZE_RULE_TYPE, ZE_RULE_NAME, ZE_OWNER_ID, ZE_RULE_ID, ZE_INT,ZE_FLOAT,ZE_STRING,ZE_DATATYPE, "
               "ZE_HIDDEN,ZE_ADVANCED,ZE_READONLY,ZE_EDIT_FLAGS,ZE_VALUE_MIN,ZE_VALUE_MAX FROM ZE_USER_RULE "
               "WHERE ZE_OWNER_ID = 0 OR ZE_OWNER_ID IN (SELECT ZE_ID FROM ZE_OBJECT)");
// The complement of the condition in kCacheRows: what is counted here is what the cache load
// leaves out. Change both together, or the number signalled by Load_cache no longer matches the
// rows it skips.
const ZEDB_Statement kOrphans("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID <> 0 "
                              "AND ZE_OWNER_ID NOT IN (SELECT ZE_ID FROM ZE_OBJECT)");
const ZEST_String
    kCount("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = :1 AND ZE_RULE_ID = :2 AND ZE_RULE_NAME = :3");
// Asks for a different name under the same owner and rule id. The id is a checksum of type and
// name, so two names can share one; see zeur_rule_id for a pair that does.
const ZEST_String
    kIdTaken("SELECT ZE_RULE_NAME FROM ZE_USER_RULE WHERE ZE_OWNER_ID = :1 AND ZE_RULE_ID = :2 AND ZE_RULE_NAME <> :3");
const ZEST_String
    kInsert("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID,ZE_RULE_TYPE, ZE_RULE_NAME, ZE_INT, ZE_FLOAT, ZE_STRING ,"
            "ZE_DATATYPE, ZE_RULE_ID, ZE_HIDDEN, ZE_ADVANCED, ZE_READONLY, ZE_EDIT_FLAGS, ZE_VALUE_MIN, "
            "ZE_VALUE_MAX) VALUES (:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13,:14)");
// Descriptions are keyed by rule id alone, without an owner, so an owner's copy of a rule shows
// the text stored with the base rule.
const ZEDB_Statement kInsertDesc("INSERT INTO ZE_USER_RULE_DESC (ZE_RULE_ID,ZE_DESC, ZE_HELP) VALUES (:1,:2,:3)");
const ZEST_String
    kUpdate("UPDATE ZE_USER_RULE SET ZE_INT = :1,ZE_FLOAT = :2,ZE_STRING = :3, ZE_ADVANCED = :4, "
            "ZE_VALUE_MIN = :5, ZE_VALUE_MAX = :6 WHERE ZE_OWNER_ID = :7 AND ZE_RULE_ID = :8 AND ZE_RULE_NAME = :9");
const ZEDB_Statement
    kDelete("DELETE FROM ZE_USER_RULE WHERE ZE_RULE_ID = :1 AND ZE_OWNER_ID = :2 AND ZE_RULE_NAME = :3");
const ZEDB_Statement kDeleteDesc("DELETE FROM ZE_USER_RULE_DESC WHERE ZE_RULE_ID = :1");
const ZEDB_Statement kPurge("DELETE FROM ZE_USER_RULE WHERE ZE_OWNER_ID = :1");
// Has no condition on purpose of its use: Purge runs it when the owner is 0, and then every
// description goes.
const ZEDB_Statement kPurgeDesc("DELETE FROM ZE_USER_RULE_DESC");
const ZEDB_Statement kVisibleCount("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = :1 AND ZE_HIDDEN = 0");
const ZEDB_Statement kDesc("SELECT ZE_DESC FROM ZE_USER_RULE_DESC WHERE ZE_RULE_ID = :1");
const ZEDB_Statement kHelp("SELECT ZE_HELP FROM ZE_USER_RULE_DESC WHERE ZE_RULE_ID = :1");

// Longest list of owners Select builds, the asking owner and 0 included. It also ends the walk
// when parents form a circle.
constexpr long kMaxChain = 10;
// A rule type that stands for a group: Load with expand and RuleCountbyType replace it by the
// types in zeur_control_param_types.
constexpr long kControlParams = 900;
// Symbol used for owner 0 in Set_owner, and for an owner type of 0 in Owner_type_name.
constexpr long kBaseKind = 9997;

// The filter texts of the listings and counts.
void Add_filters(ZEST_String& sql, long flags)
{
    // Both conditions start with AND, so the statement passed in must already have a WHERE clause.
    // Without either flag, a row must be neither hidden nor advanced to pass.
    if (!(flags & ZEUR_F_HIDDEN_RULES))
        sql += " AND ZE_HIDDEN = 0 ";
    if (!(flags & ZEUR_F_ADVANCED_RULES))
        sql += " AND ZE_ADVANCED = 0 ";
}

void Delete_cached(ZESB_Element_c& entry)
{
    // The table holds untyped pointers. The cast fits because Cache_add stores pointers to
    // ZEUR_User_rule; anything else put into the table would be deleted as the wrong type.
    delete static_cast<ZEUR_User_rule*>(entry.Data());
}

// The cache owns its copies: they are deleted with the table at exit.
struct Rule_cache {
    ZESB_Symbol table{ZEST_String("UDR"), 300};
    ~Rule_cache() { table.Purge(Delete_cached); }
};

// Cache keys are 32 bits wide. Going through int32_t first gives a negative id one fixed form: -1
// becomes 4294967295 whatever the width of long.
uint32_t Key(long v)
{
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

// A text read back from a NULL column comes back missing; an empty
// description or help was stored as NULL.
void Missing_to_empty(ZEST_String& text)
{
    if (text.IsMissing())
        text = "";
}

}  // namespace

// Zero makes the next Select fill the cache; Clear_cache sets it back to zero.
long ZEUR_User_rule::m_cache_loaded = 0;
long ZEUR_User_rule::m_import_root = -1;
long ZEUR_User_rule::m_import_owner = -1;
ZEWR_Report_writer* ZEUR_User_rule::m_export_writer = nullptr;

// The id is type * 10000 plus each character code times its position, counted from 1. Type 200
// with "ab" gives 2000000 + 97*1 + 98*2 = 2000293. "ca" gives 99*1 + 97*2, the same 293, so ids
// are not unique and lookups compare the name as well. The ids are stored in the tables: a change
// to the formula would make existing rows unreachable.
int32_t zeur_rule_id(long rule_type, const ZEST_String& name)
{
    // Unsigned arithmetic wraps around on overflow, which is defined behaviour; the sum is turned
    // back into a signed value at the end.
    uint32_t sum = static_cast<uint32_t>(rule_type) * 10000u;
    uint32_t position = 1;
    // Each byte is taken as signed on every platform, so byte 0xE9 counts as -23. With plain char
    // the id of a name with such bytes would depend on the compiler.
    for (const char c : name.View())
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) * position++;
    return static_cast<int32_t>(sum);
}

// ---------------------------------------------------------------------------
// Construction and copying

ZEUR_User_rule::ZEUR_User_rule() = default;

ZEUR_User_rule::ZEUR_User_rule(const ZEUR_User_rule& other) : ZEEL_Element(other)
{
    Copy_from(other);
}

// The pointer must not be null. Unlike the copy constructor, this one default-constructs the
// ZEEL_Element base and takes just the rule's own fields.
ZEUR_User_rule::ZEUR_User_rule(const ZEUR_User_rule* other)
{
    Copy_from(*other);
}

// Assigns the fields listed in Copy_from; the ZEEL_Element base of the target stays as it is.
ZEUR_User_rule& ZEUR_User_rule::operator=(const ZEUR_User_rule& other)
{
    if (this != &other)
        Copy_from(other);
    return *this;
}

// The export writer is shared by the class, and the instance whose m_export_owner is set deletes
// it. Copy_from does not carry that flag, so copying the owner does not pass the duty on and lead
// to a second delete. The pointer is reset so that later code sees no writer.
ZEUR_User_rule::~ZEUR_User_rule()
{
    if (m_export_owner) {
        delete m_export_writer;
        m_export_writer = nullptr;
    }
}

// The caller receives a new object and has to delete it.
ZEEL_Element* ZEUR_User_rule::Clone() const
{
    return new ZEUR_User_rule(*this);
}

// The owner's name and type are taken as the source holds them: the
// readers read them again from the owner's row on every call, so a copy
// needs no repository access (and a rule whose owner is gone can still be
// copied into the cache).
void ZEUR_User_rule::Copy_from(const ZEUR_User_rule& other)
{
    m_mod = other.m_mod;
    m_rule_id = other.m_rule_id;
    m_owner_id = other.m_owner_id;
    m_flags = other.m_flags;
    m_owner_name = other.m_owner_name;
    m_owner_type = other.m_owner_type;
    m_rule_type = other.m_rule_type;
    m_rule_name = other.m_rule_name;
    m_datatype = other.m_datatype;
    m_int = other.m_int;
    m_float = other.m_float;
    m_string = other.m_string;
    m_hidden = other.m_hidden;
    m_advanced = other.m_advanced;
    m_readonly = other.m_readonly;
    m_edit_flags = other.m_edit_flags;
    m_value_min = other.m_value_min;
    m_value_max = other.m_value_max;
    // Texts are copied deeply, since each rule owns its own. A source without a text clears the
    // target's, so a lookup answered by a cache entry without texts drops those held before.
    // m_list is not copied.
    m_description.reset(other.m_description ? new ZEST_String(*other.m_description) : nullptr);
    m_help.reset(other.m_help ? new ZEST_String(*other.m_help) : nullptr);
}

long ZEUR_User_rule::Edit_flags_or(long bits)
{
    Edit_flags(Edit_flags() | bits);
    return Edit_flags();
}

// Changes the held text alone; Insert writes it to the repository. Until then, calling the reading
// overload replaces it if the rule id has a description row.
void ZEUR_User_rule::Description(const ZEST_String& v)
{
    m_description = std::make_unique<ZEST_String>(v);
}

void ZEUR_User_rule::Help(const ZEST_String& v)
{
    m_help = std::make_unique<ZEST_String>(v);
}

// The description or help text of the rule id into held (made empty on
// first use; a rule id without a row leaves it as it was).
const ZEST_String& ZEUR_User_rule::Read_text(const ZEDB_Statement& sql, std::unique_ptr<ZEST_String>& held) const
{
    // Computed afresh from type and name instead of taken from m_rule_id, so a text can be read
    // before Compute_rule_id has run.
    ZEVA_Int id(zeur_rule_id(Rule_type(), m_rule_name));
    if (!held)
        held = std::make_unique<ZEST_String>();
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(sql, ZEDB_Values{&id}, ZEDB_Values{held.get()});
    txn.Commit();
    Missing_to_empty(*held);
    return *held;
}

// Runs a query on each call and returns a reference to the held text, which the next call or a new
// setting can change.
const ZEST_String& ZEUR_User_rule::Description() const
{
    return Read_text(kDesc, m_description);
}

const ZEST_String& ZEUR_User_rule::Help() const
{
    return Read_text(kHelp, m_help);
}

// m_rule_id must match the current type and name before it is bound or used as a key. Select,
// Insert_rule_body, Update and Delete_rule_body call this first; Cache_find, Cache_remove and
// Exists rely on the id they find.
void ZEUR_User_rule::Compute_rule_id()
{
    Rule_id(zeur_rule_id(Rule_type(), m_rule_name));
}

// ---------------------------------------------------------------------------
// Owner

void ZEUR_User_rule::Set_owner()
{
    // The base owner has no object row to read, so its name is the symbol of kBaseKind and its
    // type is kBaseKind itself.
    if (Owner_id() == 0) {
        zeut_symbol(kBaseKind, m_owner_name);
        m_owner_type.Set(static_cast<int32_t>(kBaseKind));
        return;
    }
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long rc = txn.Select(kOwnerRow, ZEDB_Values{&m_owner_id}, ZEDB_Values{&m_owner_name, &m_owner_type});
    txn.Commit();
    // Raised after the commit, so the read transaction is already finished. Insert_rule_body and
    // Update call Set_owner before they write, which keeps them from storing a rule for an owner
    // without a row.
    if (rc != ZEEX_SUCCESS)
        zeex_signal_throw(ZEUR_MSG_NO_OWNER);
}

// Reads the owner again on each call and can therefore throw; the reference is to a member that
// the next call overwrites.
const ZEST_String& ZEUR_User_rule::Owner_name()
{
    Set_owner();
    return m_owner_name;
}

long ZEUR_User_rule::Owner_type()
{
    Set_owner();
    return m_owner_type.Int();
}

const ZEST_String& ZEUR_User_rule::Owner_type_name()
{
    Set_owner();
    const long kind = Owner_type();
    // An object row with type 0 is shown under the base kind's symbol.
    zeut_symbol(kind == 0 ? kBaseKind : kind, m_owner_type_text);
    return m_owner_type_text;
}

// Type 0 means all types, as it does in Load, and has a message of its own in place of a symbol.
const ZEST_String& ZEUR_User_rule::Rule_type_name()
{
    if (Rule_type() == 0)
        m_rule_type_text.Format(ZEUR_MSG_ALL_TYPES);
    else
        zeut_symbol(Rule_type(), m_rule_type_text);
    return m_rule_type_text;
}

// ---------------------------------------------------------------------------
// The cache

ZESB_Symbol& ZEUR_User_rule::Cache()
{
    // A function-local static is built on first use, so the table is ready even for callers that
    // run during static initialisation.
    static Rule_cache cache;
    return cache.table;
}

long ZEUR_User_rule::Cache_count()
{
    return Cache().Count();
}

// Deletes the copies and marks the cache as not loaded. Both belong together: an empty table still
// marked as loaded would send lookups to the repository one by one.
void ZEUR_User_rule::Clear_cache()
{
    Cache().Purge(Delete_cached);
    m_cache_loaded = 0;
}

// Looks at one owner, not at its ancestors, and needs m_rule_id to be current. The result still
// belongs to the cache and becomes invalid once its entry is removed or the cache is cleared.
ZEUR_User_rule* ZEUR_User_rule::Cache_find(long owner) const
{
    return static_cast<ZEUR_User_rule*>(Cache().Find(Key(owner), Key(Rule_id()), m_rule_name));
}

void ZEUR_User_rule::Cache_remove() const
{
    Cache().Delete(Key(Owner_id()), Key(Rule_id()), m_rule_name, Delete_cached);
}

// One entry per key: a new copy replaces an earlier one.
void ZEUR_User_rule::Cache_add() const
{
    Cache_remove();
    // The copy stays in the unique_ptr until Insert has returned, so it is freed if Insert throws.
    // After that the table owns it and release gives it up.
    auto copy = std::make_unique<ZEUR_User_rule>(*this);
    Cache().Insert(Key(Owner_id()), Key(Rule_id()), m_rule_name, copy.get());
    copy.release();
}

// Replaces the whole cache by the rows in the table. m_cache_loaded is set as the last step, so a
// load that throws part way is tried again by the next Select.
void ZEUR_User_rule::Load_cache()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    Clear_cache();
    ZEVA_Int orphans(0);
    txn.Select(kOrphans, nullptr, ZEDB_Values{&orphans});
    if (orphans.Int() > 0)
        zemm_signal(ZEUR_MSG_ORPHANS, static_cast<long>(orphans.Int()));
    // One object receives each fetched row in turn, and Cache_add stores a copy of it. The result
    // list must stay in the column order of kCacheRows. No texts are read, so the entries have no
    // description or help.
    ZEUR_User_rule row;
    ZEDB_Values results{&row.m_rule_type, &row.m_rule_name,  &row.m_owner_id,  &row.m_rule_id,  &row.m_int,
                        &row.m_float,     &row.m_string,     &row.m_datatype,  &row.m_hidden,   &row.m_advanced,
                        &row.m_readonly,  &row.m_edit_flags, &row.m_value_min, &row.m_value_max};
    txn.OpenStream(kCacheRows, nullptr, results);
    while (txn.Select() == ZEEX_SUCCESS)
        row.Cache_add();
    txn.CloseStream();
    txn.Commit();
    m_cache_loaded = 1;
}

// ---------------------------------------------------------------------------
// Lookup

void ZEUR_User_rule::Select_values(ZEDB_ReadOnlyTxn& txn, long owner, long* found)
{
    // Tries exactly this owner. The owner is passed separately because Select walks the chain
    // without changing m_owner_id until a row is found. Result addresses must follow the column
    // order of kSelectRule.
    ZEVA_Int key(static_cast<int32_t>(owner));
    const long rc = txn.Select(kSelectRule, ZEDB_Values{&key, &m_rule_id, &m_rule_name},
                               ZEDB_Values{&m_int, &m_float, &m_string, &m_datatype, &m_hidden, &m_advanced,
                                           &m_readonly, &m_edit_flags, &m_value_min, &m_value_max});
    *found = rc == ZEEX_SUCCESS;
}

// Finds the value that applies to the owner: its own rule, else that of the nearest ancestor, else
// the base rule. On return Owner_id is the owner where the rule was found. If object 50 has parent
// 7 and 7 has parent 0, the owners tried are 50, 7 and 0; a rule stored just for 7 leaves Owner_id
// at 7.
void ZEUR_User_rule::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    if (!m_cache_loaded)
        Load_cache();
    Compute_rule_id();
    // The chain of owners: the owner, its ancestors, 0. The cache is asked
    // along the whole chain before the repository.
    std::vector<long> chain{Owner_id()};
    long current = Owner_id();
    for (;;) {
        if (const ZEUR_User_rule* cached = Cache_find(current)) {
            // Overwrites all copied fields, m_flags among them, with those of the cached rule.
            // Filter flags set on this object do not outlast a cache hit.
            Copy_from(*cached);
            Owner_id(current);
            txn.Commit();
            return;
        }
        if (current == 0)
            break;
        // Tested after the check for 0, so ten entries are allowed if the tenth is 0. A tenth
        // owner that is neither 0 nor cached ends in the exception.
        if (static_cast<long>(chain.size()) >= kMaxChain)
            zeex_signal_throw(ZEOB_MSG_HIERARCHY_TOO_DEEP, Owner_id());
        ZEVA_Int id(static_cast<int32_t>(current));
        ZEVA_Int parent(-999);
        if (txn.Select(kParent, ZEDB_Values{&id}, ZEDB_Values{&parent}) != ZEEX_SUCCESS) {
            // With the chain empty the loop below does nothing, and the call ends with
            // ZEUR_MSG_NOT_FOUND even if a row for the owner remains.
            chain.clear();  // an owner of the chain is gone: not found
            break;
        }
        current = parent.Int();
        chain.push_back(current);
    }
    // Nearest owner first, so the most specific row wins.
    for (const long owner : chain) {
        long found = 0;
        Select_values(txn, owner, &found);
        if (found) {
            Owner_id(owner);
            // Stored under the owner that has the row, so other descendants of that owner find it
            // on their walk too.
            Cache_add();
            txn.Commit();
            return;
        }
    }
    txn.Commit();
    zeex_signal_throw(ZEUR_MSG_NOT_FOUND, m_rule_name);
}

// Asks about this owner alone, without inheritance. The rule id must have been computed before;
// Insert_rule_body does so just ahead of the call.
long ZEUR_User_rule::Exists()
{
    if (Cache_find(Owner_id()))
        return 1;
    ZEVA_Int count(0);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(kCount, ZEDB_Values{&m_owner_id, &m_rule_id, &m_rule_name}, ZEDB_Values{&count});
    txn.Commit();
    return count.Int();
}

// ---------------------------------------------------------------------------
// Storing

void ZEUR_User_rule::Insert_rule_body(long replace)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Compute_rule_id();
    // Another name with this rule id is another rule: never replaced.
    ZEST_String taken;
    // Runs before anything is removed. With one owner and type, storing "ca" while "ab" exists
    // stops here, because both names add up to 293.
    if (txn.Select(kIdTaken, ZEDB_Values{&m_owner_id, &m_rule_id, &m_rule_name}, ZEDB_Values{&taken}) == ZEEX_SUCCESS)
        zeex_signal_throw(ZEUR_MSG_ID_TAKEN, m_rule_name, taken, Rule_id());
    if (Exists()) {
        // Delete accepts owner 0 alone and throws for an instance, so replace = 1 is meant for
        // base rules, as Insert uses it. For an instance, pass 0 to take the path through
        // Uninstantiate.
        if (replace)
            Delete();
        else
            Uninstantiate();
    }
    Set_owner();
    // A rule without a text (a number rule, read with its NULL as "-999")
    // keeps ZE_STRING NULL.
    ZEST_String text = zeob_stored_text(m_string);
    txn.Insert(kInsert,
               ZEDB_Values{&m_owner_id, &m_rule_type, &m_rule_name, &m_int, &m_float, &text, &m_datatype, &m_rule_id,
                           &m_hidden, &m_advanced, &m_readonly, &m_edit_flags, &m_value_min, &m_value_max});
    txn.Commit();
}

// Stores a base rule with its texts. The steps run inside an outer transaction, as
// Insert_rule_body opens one of its own.
void ZEUR_User_rule::Insert()
{
    if (Owner_id() != 0)
        zeex_signal_throw(ZEUR_MSG_INSERT_INSTANCE);
    ZEDB_ReadWriteRepositoryTxn txn;
    Insert_rule_body(1);
    // The pointers are tested directly because the reading overloads would query the repository.
    // Texts that were not set are bound as empty strings, so the insert has something to point to.
    if (!m_description)
        m_description = std::make_unique<ZEST_String>();
    if (!m_help)
        m_help = std::make_unique<ZEST_String>();
    // One description row per rule id.
    txn.ExecuteSql(kDeleteDesc, ZEDB_Values{&m_rule_id});
    txn.Insert(kInsertDesc, ZEDB_Values{&m_rule_id, m_description.get(), m_help.get()});
    txn.Commit();
}

// Writes the value, the limits and the advanced flag of an existing row. Type, datatype, hidden,
// read-only and edit flags are left alone; changing those takes a new insert.
void ZEUR_User_rule::Update()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Compute_rule_id();
    Set_owner();
    long rows = 0;
    ZEST_String text = zeob_stored_text(m_string);
    txn.ExecuteSql(kUpdate,
                   ZEDB_Values{&m_int, &m_float, &text, &m_advanced, &m_value_min, &m_value_max, &m_owner_id,
                               &m_rule_id, &m_rule_name},
                   &rows);
    // A rule the owner only inherits, or whose row is gone.
    if (rows == 0)
        zeex_signal_throw(ZEUR_MSG_NOT_FOUND, m_rule_name);
    txn.Commit();
    // Runs after the commit, so a failed update leaves the cache untouched. An existing entry
    // receives the same six fields the statement wrote, which keeps unsaved changes to other
    // fields, such as hidden, out of it.
    if (ZEUR_User_rule* cached = Cache_find(Owner_id())) {
        cached->m_int = m_int;
        cached->m_float = m_float;
        cached->m_string = m_string;
        cached->m_advanced = m_advanced;
        cached->m_value_min = m_value_min;
        cached->m_value_max = m_value_max;
    } else {
        Cache_add();
    }
}

// Removes the row of one owner and leaves cache and description alone; Delete takes care of both
// for base rules.
void ZEUR_User_rule::Delete_rule_body()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Compute_rule_id();
    txn.ExecuteSql(kDelete, ZEDB_Values{&m_rule_id, &m_owner_id, &m_rule_name});
    txn.Commit();
}

void ZEUR_User_rule::Delete()
{
    if (Owner_id() != 0)
        zeex_signal_throw(ZEUR_MSG_DELETE_INSTANCE);
    ZEDB_ReadWriteRepositoryTxn txn;
    Delete_rule_body();
    // Binds the id that Delete_rule_body has just recomputed.
    txn.ExecuteSql(kDeleteDesc, ZEDB_Values{&m_rule_id});
    // The whole cache is dropped, so the next Select loads it again from the table.
    Clear_cache();
    txn.Commit();
}

// Removes the rules stored for this owner, and with owner 0 all descriptions too. Rules of other
// owners stay, in the table and in the cache, so m_cache_loaded keeps its value.
void ZEUR_User_rule::Purge()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(kPurge, ZEDB_Values{&m_owner_id});
    if (Owner_id() == 0)
        txn.ExecuteSql(kPurgeDesc, nullptr);
    txn.Commit();
    // The owner's cached rules go with its rows.
    struct Keys {
        uint32_t owner;
        std::vector<std::pair<uint32_t, ZEST_String>> found;
    } keys{Key(Owner_id()), {}};
    // Keys are gathered first and deleted afterwards, since deleting during the walk would change
    // the table being traversed. The lambda captures nothing and reaches the list through Data2.
    Cache().Traverse(
        [](ZESB_Element_c& entry) {
            auto* k = static_cast<Keys*>(entry.Data2());
            if (entry.Key1() == k->owner)
                k->found.emplace_back(entry.Key2(), *entry.Name());
        },
        &keys);
    for (const auto& [rule_id, name] : keys.found)
        Cache().Delete(keys.owner, rule_id, name, Delete_cached);
}

void ZEUR_User_rule::Purge(long owner)
{
    ZEUR_User_rule rule;
    rule.Owner_id(owner);
    rule.Purge();
}

// ---------------------------------------------------------------------------
// Lists and counts

void ZEUR_User_rule::Load(long expand, long clear)
{
    // The clear argument is not passed on: LoadControlParams empties the list before its first
    // type and then appends.
    if (Rule_type() == kControlParams && expand) {
        LoadControlParams();
        return;
    }
    ZEDB_ReadOnlyRepositoryTxn txn;
    // Binds go by number, not by place in the text: :1 is the rule type and :2 the owner. Type 0
    // makes the first alternative true and so lists all types.
    ZEST_String sql("SELECT ZE_RULE_NAME, ZE_RULE_TYPE FROM ZE_USER_RULE WHERE ZE_OWNER_ID = :2 AND ((:1 = 0) OR "
                    "(ZE_RULE_TYPE = :1))");
    Add_filters(sql, m_flags);
    sql += " ORDER BY ZE_OWNER_ID, ZE_RULE_TYPE, ZE_RULE_NAME";
    if (clear)
        m_list.Purge();
    // With base rules included, the names come from owner 0, but each is then looked up from
    // Owner_id. A base rule the owner has overridden thus appears once, with the owner's value.
    ZEVA_Int owner(Include_base_rules() ? 0 : Owner_id());
    ZEST_String name;
    ZEVA_Int type(0);
    // The names first: each lookup runs statements of its own.
    std::vector<std::pair<ZEST_String, long>> rows;
    // The stream keeps the lists: they must live until it is closed.
    ZEDB_Values binds{&m_rule_type, &owner};
    ZEDB_Values results{&name, &type};
    txn.OpenStream(sql, binds, results);
    while (txn.Select() == ZEEX_SUCCESS)
        rows.emplace_back(name, type.Int());
    txn.CloseStream();
    for (const auto& [rule_name, rule_type] : rows) {
        auto rule = std::make_unique<ZEUR_User_rule>();
        rule->Owner_id(Owner_id());
        rule->Rule_name(rule_name);
        rule->Rule_type(rule_type);
        rule->Select();
        m_list.Append(rule.release(), ZELI_REFERENCE);
    }
    txn.Commit();
}

void ZEUR_User_rule::LoadControlParams()
{
    bool first = true;
    // Each pass goes back into Load with expand set, so the array must not contain kControlParams
    // itself or the calls would not end. Just the first pass clears the list.
    for (const ze_type_t type : zeur_control_param_types) {
        Rule_type(type);
        Load(1, first ? 1 : 0);
        first = false;
    }
    // The loop has changed the rule type; the group type is put back for the caller.
    Rule_type(kControlParams);
}

void ZEUR_User_rule::LoadHiddenRules()
{
    const long flags = m_flags;
    // Lets hidden rows through the filter, which admits visible ones as well. Those are taken out
    // below, judged by the rule the lookup found, not by the listed row.
    m_flags |= ZEUR_F_HIDDEN_RULES;
    Load(0, 1);
    m_flags = flags;
    // Positions start at 1. Going from the end down, a deletion does not shift the entries still
    // to be tested.
    for (int32_t i = m_list.Count(); i >= 1; --i) {
        auto* rule = static_cast<ZEUR_User_rule*>(m_list.Select(i));
        if (rule->Hidden() == 0) {
            m_list.Delete(i);
            delete rule;
        }
    }
}

// Counts what this owner itself stores, without inherited rules; m_flags has no influence.
long ZEUR_User_rule::Select_count()
{
    ZEVA_Int count(0);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(kVisibleCount, ZEDB_Values{&m_owner_id}, ZEDB_Values{&count});
    txn.Commit();
    return count.Int();
}

long ZEUR_User_rule::RuleCountbyType()
{
    // For the group type the answer is the number of types in it, not a number of rows.
    if (Rule_type() == kControlParams)
        return static_cast<long>(std::size(zeur_control_param_types));
    // Counts over all owners, and type 0 matches just rows of type 0, unlike in Load.
    ZEST_String sql("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_RULE_TYPE = :1");
    Add_filters(sql, m_flags);
    ZEVA_Int count(0);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(sql, ZEDB_Values{&m_rule_type}, ZEDB_Values{&count});
    txn.Commit();
    return count.Int();
}

// ---------------------------------------------------------------------------
// Text

ZEST_String& ZEUR_User_rule::Display()
{
    // Text for numbers and switches is written into m_string, replacing what it held; m_int and
    // m_float stay as they are. A float of 2.5 gives "2.50". Missing is tested first, as a missing
    // switch is neither on nor off.
    switch (Datatype()) {
    case ZEUR_K_DT_INT:
        if (m_int.IsMissing())
            m_string.Format(ZEUR_MSG_MISSING);
        else
            m_string.Format(ZEST_String("%1"), ZEST_Arg(static_cast<long>(Int())));
        break;
    case ZEUR_K_DT_FLOAT:
        if (m_float.IsMissing())
            m_string.Format(ZEUR_MSG_MISSING);
        else
            m_string.Format(ZEST_String("%1"), ZEST_Arg(Float(), "%.2f"));
        break;
    case ZEUR_K_DT_STRING:
        if (m_string.IsMissing())
            m_string.Format(ZEUR_MSG_MISSING);
        break;
    case ZEUR_K_DT_ED:
        m_string.Format(m_int.IsMissing() ? ZEUR_MSG_MISSING : Int() ? ZEUR_MSG_ENABLED : ZEUR_MSG_DISABLED);
        break;
    case ZEUR_K_DT_TF:
        m_string.Format(m_int.IsMissing() ? ZEUR_MSG_MISSING : Int() ? ZEUR_MSG_TRUE : ZEUR_MSG_FALSE);
        break;
    default: break;
    }
    return m_string;
}

// The missing-value word typed by the analyst: trailing blanks and letter
// case do not count.
bool ZEUR_User_rule::Take_missing_word(const ZEST_String& text)
{
    // Without this flag the word is ordinary input, and a string rule stores it as its text.
    if (!(Edit_flags() & ZEUR_EF_ACCEPT_MISSING))
        return false;
    ZEST_String typed(text);
    typed.TrimTrailing();
    typed.UpCase();
    ZEST_String word;
    // The word comes from the message text, so both sides are upper-cased before the comparison.
    // Leading blanks do count: " x" does not match "x".
    word.Format(ZEUR_MSG_MISSING);
    word.UpCase();
    if (typed.View() != word.View())
        return false;
    switch (Datatype()) {
    case ZEUR_K_DT_INT:
    case ZEUR_K_DT_ED:
    case ZEUR_K_DT_TF: m_int.SetMissing(); break;
    case ZEUR_K_DT_FLOAT: m_float.SetMissing(); break;
    case ZEUR_K_DT_STRING: m_string.SetMissing(); break;
    default: break;
    }
    return true;
}

// Converts by datatype, so Datatype must be set first. The missing word is tried before
// conversion, because it would otherwise reach the number parsers. Limits are not checked here.
void ZEUR_User_rule::Set(const ZEST_String& text)
{
    if (Take_missing_word(text))
        return;
    int32_t i = 0;
    double d = 0.0;
    switch (Datatype()) {
    case ZEUR_K_DT_INT:
        zeut_atol(text, &i);
        Int(i);
        break;
    case ZEUR_K_DT_FLOAT:
        zeut_atof(text, &d);
        Float(d);
        break;
    case ZEUR_K_DT_STRING: m_string = text; break;
    case ZEUR_K_DT_ED:
        zeut_atoed(text, &i);
        Int(i);
        break;
    case ZEUR_K_DT_TF:
        zeut_atotf(text, &i);
        Int(i);
        break;
    default: break;
    }
}
