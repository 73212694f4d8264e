// ZEUR_User_rule: the user rules, the named and typed tuning parameters that
// the analysis reads and the analyst edits. One class is at once the record
// of one rule (a row of ZE_USER_RULE with its description row in
// ZE_USER_RULE_DESC), the query object that lists the rules of an owner, and
// the holder of the process-wide user-rule cache and of the one open
// user-rule export file (a ".kr" script of the rule language).
//
// Owner 0 holds the base rules, the defaults of every rule; the row of any
// other owner is that object's instance. A lookup walks from the owner up its
// ancestors and takes the nearest owner that has the rule, else the base
// rule. A rule is identified by owner, rule id and rule name: the rule id is
// a checksum of rule type and name, and two names with one id are two rules
// that cannot both be stored for one owner (the second insert is refused).
//
// Every repository access opens its own transaction on the repository
// connection, so a caller's transaction makes a group of calls atomic.
// Failures are numbered messages followed by an exception of the
// ZEEX_Exception tree. Single-threaded: the cache and the export state are
// unsynchronised process-wide statics.
#pragma once

#include <cstdint>
#include <memory>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zeob_types.h"
#include "zeur_msgids.h"

class ZEDB_Statement;
class ZESB_Symbol;
class ZEWR_Report_writer;

// Datatypes of rule values (the names are those of user-rule scripts).
enum zeur_datatype_t : int32_t {
    ZEUR_K_DT_INT = 1,  // Int, "%d"
    ZEUR_K_DT_FLOAT = 2,  // Float, "%.2f"
    ZEUR_K_DT_STRING = 4,  // String
    ZEUR_K_DT_ED = 5,  // Int: 1 enabled, 0 disabled
    ZEUR_K_DT_TF = 6,  // Int: 1 true, 0 false
};

// Filter flags of listings, counts and exports (Flags).
constexpr long ZEUR_F_BASE_RULES = 0x1;  // list the base rules, looked up for the owner
constexpr long ZEUR_F_HIDDEN_RULES = 0x2;  // include hidden rules
constexpr long ZEUR_F_ADVANCED_RULES = 0x4;  // include advanced rules

// Edit flag: the missing-value word is accepted as input.
constexpr long ZEUR_EF_ACCEPT_MISSING = 0x200;

// A bound that is not set.
constexpr double ZEUR_NO_BOUND = -999.0;

class ZEUR_User_rule : public ZEEL_Element {
public:
    // The defaults: owner 0, rule type 0, empty name, datatype 0, values 0,
    // hidden and advanced, not read-only, edit flags 2, no bounds.
    ZEUR_User_rule();
    // Copies every stored field, the filter flags, Mod, the owner's name and
    // type (read from its object row: 7121 when it has none), the
    // description and help texts. The copy's List is empty and it owns no
    // export file.
    ZEUR_User_rule(const ZEUR_User_rule& other);
    explicit ZEUR_User_rule(const ZEUR_User_rule* other);
    // As the copy; the target keeps its List and its export ownership.
    ZEUR_User_rule& operator=(const ZEUR_User_rule& other);
    // Ends the export file this object opened, without its epilogue.
    ~ZEUR_User_rule() override;
    ZEEL_Element* Clone() const override;

    // ---- Fields. Each stored field has a reader, a writer and an Addr
    // accessor that returns the member for binding to statements.
    unsigned long Mod() const { return m_mod; }
    void Mod(unsigned long v) { m_mod = v; }
    long Rule_id() const { return m_rule_id.Int(); }
    void Rule_id(long v) { m_rule_id.Set(static_cast<int32_t>(v)); }
    ZEVA_Int* AddrRule_id() { return &m_rule_id; }
    long Owner_id() const { return m_owner_id.Int(); }
    void Owner_id(long v) { m_owner_id.Set(static_cast<int32_t>(v)); }
    ZEVA_Int* AddrOwner_id() { return &m_owner_id; }
    // The owner's name and type, read from its object row on every call
    // (owner 0: the display text of kind 9997 and 9997); 7121 without a row.
    const ZEST_String& Owner_name();
    long Owner_type();
    ZEST_String* AddrOwner_name() { return &m_owner_name; }
    ZEVA_Int* AddrOwner_type() { return &m_owner_type; }
    long Rule_type() const { return m_rule_type.Int(); }
    void Rule_type(long v) { m_rule_type.Set(static_cast<int32_t>(v)); }
    ZEVA_Int* AddrRule_type() { return &m_rule_type; }
    const ZEST_String& Rule_name() const { return m_rule_name; }
    void Rule_name(const ZEST_String& v) { m_rule_name = v; }
    ZEST_String* AddrRule_name() { return &m_rule_name; }
    long Datatype() const { return m_datatype.Int(); }
    void Datatype(long v) { m_datatype.Set(static_cast<int32_t>(v)); }
    ZEVA_Int* AddrDatatype() { return &m_datatype; }
    long Int() const { return m_int.Int(); }
    void Int(long v) { m_int.Set(static_cast<int32_t>(v)); }
    ZEVA_Int* AddrInt() { return &m_int; }
    double Float() const { return m_float.Float(); }
    void Float(double v) { m_float.Set(v); }
    ZEVAFloat* AddrFloat() { return &m_float; }
    const ZEST_String& String() const { return m_string; }
    void String(const ZEST_String& v) { m_string = v; }
    ZEST_String* AddrString() { return &m_string; }
    long Hidden() const { return m_hidden.Int(); }
    void Hidden(long v) { m_hidden.Set(static_cast<int32_t>(v)); }
    ZEVA_Int* AddrHidden() { return &m_hidden; }
    long Advanced() const { return m_advanced.Int(); }
    void Advanced(long v) { m_advanced.Set(static_cast<int32_t>(v)); }
    ZEVA_Int* AddrAdvanced() { return &m_advanced; }
    long Readonly() const { return m_readonly.Int(); }
    void Readonly(long v) { m_readonly.Set(static_cast<int32_t>(v)); }
    ZEVA_Int* AddrReadonly() { return &m_readonly; }
    long Is_hidden() const { return Hidden(); }
    long Is_readonly() const { return Readonly(); }
    long Is_advanced() const { return Advanced(); }
    long Flags() const { return m_flags; }
    void Flags(long v) { m_flags = v; }
    long Flags_or(long bits) { return m_flags |= bits; }
    long Include_base_rules() const { return m_flags & ZEUR_F_BASE_RULES; }
    long Include_hidden_rules() const { return m_flags & ZEUR_F_HIDDEN_RULES; }
    long Include_advanced_rules() const { return m_flags & ZEUR_F_ADVANCED_RULES; }
    long Edit_flags() const { return m_edit_flags.Int(); }
    void Edit_flags(long v) { m_edit_flags.Set(static_cast<int32_t>(v)); }
    long Edit_flags_or(long bits);
    ZEVA_Int* AddrEdit_flags() { return &m_edit_flags; }
    double ValueMin() const { return m_value_min.Float(); }
    void ValueMin(double v) { m_value_min.Set(v); }
    ZEVAFloat* AddrValueMin() { return &m_value_min; }
    double ValueMax() const { return m_value_max.Float(); }
    void ValueMax(double v) { m_value_max.Set(v); }
    ZEVAFloat* AddrValueMax() { return &m_value_max; }
    // The description and help texts, read from ZE_USER_RULE_DESC on every
    // call (a rule id without a row keeps the text held; empty at first).
    const ZEST_String& Description() const;
    const ZEST_String& Help() const;
    void Description(const ZEST_String& v);
    void Help(const ZEST_String& v);
    // The held texts, null before their first use.
    ZEST_String* AddrDescription() { return m_description.get(); }
    ZEST_String* AddrHelp() { return m_help.get(); }
    // The rules found by Load, LoadControlParams and LoadHiddenRules; the
    // list does not own them (the caller releases them).
    ZELI_List& List() { return m_list; }

    // ---- One rule.
    // Looks the rule (owner, type, name) up from the owner: a cached entry
    // of the owner or its nearest ancestor, else the owner's row, the
    // nearest ancestor's row, the base row. Owner_id becomes the owner
    // whose entry or row was taken. None: 7122 (rule name).
    void Select();
    // 1 when the cache holds (owner, rule id, name); else the number of
    // rows of that owner, rule id and name. Uses the stored Rule_id.
    long Exists();
    // Stores a base rule (owner 0; else 7007) with its description and help,
    // replacing the base rule of the same name. A different base rule with
    // the same rule id: 14811, nothing stored.
    void Insert();
    // Writes the value fields, Advanced and the bounds into the owner's own
    // row and refreshes the cache. No such row: 7122.
    void Update();
    // Deletes a base rule (owner 0; else 7009) and its description and
    // empties the cache; instances stay.
    void Delete();
    // Deletes every rule of Owner_id and its cache entries; for owner 0 also
    // every description.
    void Purge();
    static void Purge(long owner);
    // Owner_name and Owner_type from the owner's object row (7121 without).
    void Set_owner();

    // ---- Lists and counts.
    // Appends to List one new rule per rule of Owner_id (of owner 0 with
    // filter flag 1) of Rule_type (0: all), filtered by Flags, ordered by
    // type and name, each looked up for Owner_id. clear empties List first;
    // expand with rule type 900 lists the eleven control-parameter types.
    void Load(long expand = 0, long clear = 1);
    void LoadControlParams();
    void LoadHiddenRules();
    // The owner's own visible rules.
    long Select_count();
    // 11 for rule type 900; else the rows of Rule_type over all owners,
    // filtered by Flags.
    long RuleCountbyType();

    // ---- Text.
    // The value as display text, held in String and returned.
    ZEST_String& Display();
    // The value from text by datatype; a text the conversion refuses
    // signals its message and throws, the value unchanged.
    void Set(const ZEST_String& text);
    const ZEST_String& Owner_type_name();
    const ZEST_String& Rule_type_name();

    // ---- Instances, defaults, validation, import, report.
    // The owner (not 0: else 7006) gets its own row of the base rule of
    // this type and name (7122 without one) with this rule's value;
    // replaces its earlier instance. A visible rule marks the owner
    // (status 0x8000).
    void Instantiate();
    // Removes the owner's own row and cache entry, if any (owner 0: 7008).
    void Uninstantiate();
    // Replaces every base rule by those the rule ze_load_default_rules of
    // the rule file named by the setting default_rule_file creates.
    static void Load_default_rules();
    // The name templates' lookup (installed with zete_set_rule_lookup when
    // the library loads): the string value of the rule found by Select from
    // owner (missing: empty). None: 7122.
    static void Template_value(long owner, long rule_type, const ZEST_String& rule_name, ZEST_String& value);
    // Takes the text into the value field and checks it against the bounds:
    // 7001 / 7002 as warnings.
    void Validate(const ZEST_String& text);
    // The value an imported script gives, checked against this rule's own
    // bounds as Validate checks an edited one: an int or float value below
    // the minimum or above the maximum signals 7001 or 7002 and then fails
    // with 14830 naming the rule. A missing value or bound passes.
    void Check_imported_value() const;
    // Leaves the list as it is: rules have no stored value lists.
    void Load_value_list(ZELI_List& list);
    // Runs a user-rule script in the rule engine's restricted mode, where it
    // may add only the packages user_rule, common and db of zeglue. Its
    // lookups start at the root of this rule's owner (the session being
    // filled) and find only the owner, the objects above it and those
    // below it; it gives rules only to the owner and the objects below it.
    // Only with owner 0 can it create or replace base rules, and then it
    // finds no object.
    void Import(const ZEST_String& file);
    // During Import: the root object its lookups are bound to (0 when none,
    // -1 when no import runs).
    static long Import_root() { return m_import_root; }
    // During Import: the owner it fills (0 for base rules, -1 when no
    // import runs). A restricted script reaches only this object, the
    // objects below it and, for its lookups, the objects above it.
    static long Import_owner() { return m_import_owner; }
    // The user-rule section of the session data report: every visible
    // instance owned by an object of the session.
    void Udr_Report(ZEWR_Report_writer& writer, long session);

    // ---- The user-rule export script (one file open per process).
    void Open_export(const ZEST_String& file);
    void Export_object();
    static void Export_object(long owner, long flags);
    void Close_export();
    void Export(ZEST_String& file);

    // ---- The cache.
    // Empties the cache and clears the loaded mark.
    static void Clear_cache();
    // Loads every row of ZE_USER_RULE whose owner exists; rows of owners
    // that are gone are skipped with warning 14813 (their count).
    static void Load_cache();
    static long Cache_loaded() { return m_cache_loaded; }
    static long Cache_count();

private:
    void Copy_from(const ZEUR_User_rule& other);
    void Compute_rule_id();
    const ZEST_String& Read_text(const ZEDB_Statement& sql, std::unique_ptr<ZEST_String>& held) const;
    // With edit flag 0x200 and the missing-value word as text: the value
    // field of the datatype becomes missing and the result is true.
    bool Take_missing_word(const ZEST_String& text);
    void Insert_rule_body(long replace);
    void Delete_rule_body();
    void Cache_add() const;
    void Cache_remove() const;
    ZEUR_User_rule* Cache_find(long owner) const;
    void Select_values(class ZEDB_ReadOnlyTxn& txn, long owner, long* found);

    unsigned long m_mod = 0;
    long m_export_owner = 0;
    ZEVA_Int m_rule_id{0};
    ZEVA_Int m_owner_id{0};
    ZEST_String m_owner_name;
    ZEVA_Int m_owner_type{-999};
    ZEST_String m_owner_type_text;
    ZEVA_Int m_rule_type{0};
    ZEST_String m_rule_type_text;
    ZEST_String m_rule_name;
    ZEVA_Int m_datatype{0};
    ZEVA_Int m_int{0};
    ZEVAFloat m_float{0.0};
    ZEST_String m_string;
    mutable std::unique_ptr<ZEST_String> m_description;
    ZELI_List m_list{ZELI_REFERENCE};
    mutable std::unique_ptr<ZEST_String> m_help;
    ZEVA_Int m_hidden{1};
    ZEVA_Int m_advanced{1};
    ZEVA_Int m_readonly{0};
    long m_flags = 0;
    ZEVA_Int m_edit_flags{2};
    ZEVAFloat m_value_min{ZEUR_NO_BOUND};
    ZEVAFloat m_value_max{ZEUR_NO_BOUND};

    static ZESB_Symbol& Cache();
    static long m_cache_loaded;
    static long m_import_root;
    static long m_import_owner;
    static ZEWR_Report_writer* m_export_writer;
};

// The rule id of a rule type and name: type x 10000 plus the sum of each
// byte of the name (signed 8-bit) times its position from 1, in 32-bit
// signed arithmetic.
int32_t zeur_rule_id(long rule_type, const ZEST_String& name);

// The eleven control-parameter rule types, in listing order.
inline constexpr ze_type_t zeur_control_param_types[] = {911, 910, 912, 915, 916, 917, 918, 919, 920, 921, 922};
