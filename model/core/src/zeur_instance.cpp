// ZEUR_User_rule: giving an object its own value of a rule and taking it
// away, replacing the base rules by those of the default rule file, checking
// an edited value, importing a user-rule script, and the user-rule section
// of the session data report.
//
// Imported scripts are outside input: they run in the rule engine's
// restricted mode, where they may add only the packages user_rule, common
// and db of the package library zeglue, and their object lookups start at
// the root of the object being filled (zeglue reads Import_root()).
#include <array>
#include <vector>

#include "zedb_txn.h"
#include "zekb_engine.h"
#include "zeob_base.h"
#include "zeob_hierarchy.h"
#include "zeex_signal.h"
#include "zeob_msgids.h"
#include "zedb_values.h"
#include "zerc_repcontrol.h"
#include "zeur_user_rule.h"
#include "zete_template.h"
#include "zeut_settings.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

const char kDefaultRulesEntry[] = "ze_load_default_rules";
// The rule file when the setting default_rule_file is not set: installed
// beside the libraries, and loaded in the form installed there.
const char kDefaultRuleFile[] = "zedefrules";
const char kGlueLibrary[] = "zeglue";
// The savepoint of an import inside a caller's transaction.
const char kImportUnit[] = "ZEUR_IMPORT";

const ZEST_String
    kReportRows("SELECT ZE_INT, ZE_FLOAT, ZE_STRING, ZE_DATATYPE, ZE_RULE_NAME, ZE_RULE_TYPE, ZE_OWNER_ID, ZE_RULE_ID "
                "FROM ZE_USER_RULE WHERE ZE_OWNER_ID <> 0 AND ZE_HIDDEN = 0 ORDER BY ZE_RULE_TYPE");
const ZEST_String kOwnerRow("SELECT ZE_NAME,ZE_TYPE FROM ZE_OBJECT WHERE ZE_ID = :1");

constexpr long kVisibleRules = 0x8000;

void Progress(long id, const ZEST_String& first = ZEST_String())
{
    const ZEST_Arg none("");
    zeut_wip_message(id, ZEST_Arg(first), none, none, none, none);
}

// Restricted mode with zeglue's three packages allowed and the lookup root
// and owner set, for the time of one import; the previous state comes back
// on every way out.
class Import_scope {
public:
    Import_scope(long root, long& root_slot, long owner, long& owner_slot)
        : m_root_slot(root_slot), m_previous_root(root_slot), m_owner_slot(owner_slot), m_previous_owner(owner_slot)
    {
        std::vector<ZEKB_Engine::Allowed_package> allowed;
        for (const char* package : {"user_rule", "common", "db"})
            allowed.push_back({ZEST_String(package), ZEST_String(kGlueLibrary)});
        m_previous_packages = ZEKB_Engine::Restricted_packages(std::move(allowed));
        m_previous_restricted = ZEKB_Engine::Restricted(1);
        m_root_slot = root;
        m_owner_slot = owner;
    }
    ~Import_scope()
    {
        ZEKB_Engine::Restricted(m_previous_restricted);
        ZEKB_Engine::Restricted_packages(std::move(m_previous_packages));
        m_root_slot = m_previous_root;
        m_owner_slot = m_previous_owner;
    }
    Import_scope(const Import_scope&) = delete;
    Import_scope& operator=(const Import_scope&) = delete;

private:
    long& m_root_slot;
    long m_previous_root;
    long& m_owner_slot;
    long m_previous_owner;
    long m_previous_restricted = 0;
    std::vector<ZEKB_Engine::Allowed_package> m_previous_packages;
};

// The log-on check of the repository loads the default rules through its
// loader slot when the control row says they are not loaded.
// The name templates read their rules through the same lookup as every
// other reader of user rules.
[[maybe_unused]] const bool kLoaderInstalled = [] {
    ZERC_RepControl::RulesLoader(&ZEUR_User_rule::Load_default_rules);
    zete_set_rule_lookup(&ZEUR_User_rule::Template_value);
    return true;
}();

}  // namespace

// ---------------------------------------------------------------------------
// Instances

void ZEUR_User_rule::Instantiate()
{
    ZEUR_User_rule base;
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Owner_id() == 0)
        zeex_signal_throw(ZEUR_MSG_INSTANTIATE_BASE);
    base.Rule_type(Rule_type());
    base.Rule_name(Rule_name());
    base.Select();
    m_datatype = base.m_datatype;
    m_hidden = base.m_hidden;
    m_advanced = base.m_advanced;
    m_readonly = base.m_readonly;
    m_edit_flags = base.m_edit_flags;
    m_value_min = base.m_value_min;
    m_value_max = base.m_value_max;
    Insert_rule_body(0);
    if (Hidden() == 0) {
        ZEOB_Base owner;
        owner.Set_status(Owner_id(), kVisibleRules);
    }
    Cache_add();
    txn.Commit();
}

void ZEUR_User_rule::Uninstantiate()
{
    if (Owner_id() == 0)
        zeex_signal_throw(ZEUR_MSG_UNINSTANTIATE_BASE);
    Delete_rule_body();
    Cache_remove();
}

// ---------------------------------------------------------------------------
// Default rules

void ZEUR_User_rule::Template_value(long owner, long rule_type, const ZEST_String& rule_name, ZEST_String& value)
{
    ZEUR_User_rule rule;
    rule.Owner_id(owner);
    rule.Rule_type(rule_type);
    rule.Rule_name(rule_name);
    rule.Select();
    value.Copy(rule.String().IsMissing() ? ZEST_String("") : rule.String());
}

void ZEUR_User_rule::Load_default_rules()
{
    ZEUR_User_rule base;
    Progress(ZEUR_MSG_LOADING_DEFAULTS);
    ZEST_String file;
    zeut_getenv(ZEST_String("default_rule_file"), file);
    Clear_cache();
    base.Purge();
    try {
        ZEKB_Engine engine;
        if (file.IsEmpty())
            zerc_load_installed_rules(kDefaultRuleFile, ZEST_String(kDefaultRulesEntry));
        else
            ZEKB_Engine::Load_rules(file, ZEST_String(kDefaultRulesEntry));
        ZEST_String statement;
        statement.Format(ZEST_String("%1();"), ZEST_Arg(kDefaultRulesEntry));
        ZEKB_Engine::Execute_buffer(statement);
        statement.Format(ZEST_String("deactivate ('%1');"), ZEST_Arg(kDefaultRulesEntry));
        ZEKB_Engine::Execute_buffer(statement);
    } catch (const ZEEX_Exception&) {
        Progress(ZEUR_MSG_DEFAULTS_LOADED);
        throw;
    }
    Progress(ZEUR_MSG_DEFAULTS_LOADED);
}

// ---------------------------------------------------------------------------
// Validation

void ZEUR_User_rule::Validate(const ZEST_String& text)
{
    if (Take_missing_word(text))
        return;
    const double low = ValueMin();
    const double high = ValueMax();
    if (Datatype() == ZEUR_K_DT_INT) {
        m_int.Validate(text);
        const long value = Int();
        if (low != ZEUR_NO_BOUND && value < low)
            zeex_signal_throw<ZEEX_Warning>(ZEUR_MSG_BELOW_MIN, static_cast<long>(low));
        if (high != ZEUR_NO_BOUND && value > high)
            zeex_signal_throw<ZEEX_Warning>(ZEUR_MSG_ABOVE_MAX, static_cast<long>(high));
    } else if (Datatype() == ZEUR_K_DT_FLOAT) {
        m_float.Validate(text);
        const double value = Float();
        if (low != ZEUR_NO_BOUND && value < low)
            zeex_signal_throw<ZEEX_Warning>(ZEUR_MSG_BELOW_MIN, ZEST_Arg(low, "%.2f"));
        if (high != ZEUR_NO_BOUND && value > high)
            zeex_signal_throw<ZEEX_Warning>(ZEUR_MSG_ABOVE_MAX, ZEST_Arg(high, "%.2f"));
    } else if (Datatype() == ZEUR_K_DT_STRING) {
        m_string = text;
    }
}

void ZEUR_User_rule::Check_imported_value() const
{
    double value = 0;
    ZEST_Arg shown("");
    if (Datatype() == ZEUR_K_DT_INT && !m_int.IsMissing()) {
        value = static_cast<double>(Int());
        shown = ZEST_Arg(Int());
    } else if (Datatype() == ZEUR_K_DT_FLOAT && !m_float.IsMissing()) {
        value = Float();
        shown = ZEST_Arg(value, "%.15g");
    } else {
        return;
    }
    const double low = ValueMin();
    const double high = ValueMax();
    long refusal = 0;
    double bound = 0;
    if (low != ZEUR_NO_BOUND && value < low) {
        refusal = ZEUR_MSG_BELOW_MIN;
        bound = low;
    } else if (high != ZEUR_NO_BOUND && value > high) {
        refusal = ZEUR_MSG_ABOVE_MAX;
        bound = high;
    } else {
        return;
    }
    // The edit's own message first, with the bound as the edit shows it.
    if (Datatype() == ZEUR_K_DT_INT)
        zemm_signal(refusal, static_cast<long>(bound));
    else
        zemm_signal(refusal, ZEST_Arg(bound, "%.15g"));
    zeex_signal_throw(ZEUR_MSG_IMPORT_OUT_OF_BOUNDS, Rule_name(), shown);
}

void ZEUR_User_rule::Load_value_list(ZELI_List&) { }

// ---------------------------------------------------------------------------
// Import

void ZEUR_User_rule::Import(const ZEST_String& file)
{
    ZEKB_Engine engine;
    Progress(ZEUR_MSG_IMPORTING, file);
    long root = 0;
    if (Owner_id() != 0) {
        zeob_hier_t hierarchy;
        zeob_load_hierarchy(Owner_id(), &hierarchy);
        root = hierarchy.ids[0];
    }
    Import_scope scope(root, m_import_root, Owner_id(), m_import_owner);
    // A script is kept whole or not at all: a failure on its last line
    // takes back what its first lines stored, in a transaction of the
    // import's own or back to the start of the import in the caller's.
    ZEDB_RepositoryUnit unit(kImportUnit);
    ZEDB_ReadWriteRepositoryTxn txn;
    try {
        ZEKB_Engine::Execute_buffer(ZEST_String("add_package ('user_rule', 'zeglue');"));
        ZEKB_Engine::Execute_file(file);
    } catch (...) {
        // The cache must not keep the values taken back.
        Clear_cache();
        throw;
    }
    txn.Commit();
    unit.Keep();
}

// ---------------------------------------------------------------------------
// Report section

void ZEUR_User_rule::Udr_Report(ZEWR_Report_writer& writer, long session)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    Progress(ZEUR_MSG_REPORTING);
    ZEST_String heading;
    heading.Format(ZEUR_MSG_REPORT_HEADING);
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 4, heading);
    writer.Set(ZEWR_STYLE_NEXT_HEADER, 4, heading);
    for (zewr_field_name_t field = 8; field <= 11; ++field)
        writer.Set(ZEWR_STYLE_FIRST_HEADER, field, ZEST_String());
    writer.New_page();
    writer.Set(7, 1, 0L);
    writer.Set(7, 1, heading);
    writer.Write(7);

    struct Field {
        zewr_style_name_t style;
        zewr_field_name_t field;
        long line, column, width;
        zewr_field_just_t just;
        zewr_field_attr_t attr;
    };
    const Field fields[] = {
        {1, 1, -1, 1, 32, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
        {1, 2, -2, 1, 32, ZEWR_JUST_LEFT, ZEWR_ATTR_UNDERSCORE},
        {1, 3, -2, 35, 20, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
        {1, 4, -2, 56, 55, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
        {1, 5, -2, 112, 20, ZEWR_JUST_CENTRE, ZEWR_ATTR_UNDERSCORE},
        {2, 1, -1, 1, 32, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
        {2, 2, -1, 35, 20, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
        {2, 3, -1, 56, 55, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
        {2, 4, -1, 112, 20, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
        {3, 1, -1, 4, 128, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE},
    };
    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    writer.Define_style(3, ZEWR_DATA);
    // The styles go whatever happens: the report writer outlives this call.
    struct Styles {
        ZEWR_Report_writer& writer;
        ~Styles()
        {
            for (zewr_style_name_t s = 1; s <= 3; ++s)
                writer.Delete_style(s);
        }
    } styles{writer};
    for (const Field& f : fields)
        writer.Define_field(f.style, f.field, ZEWR_FT_STRING, f.line, f.column, f.width, 0, 0, f.just, ZEWR_JUST_NONE,
                            f.attr);
    for (zewr_field_name_t field = 1; field <= 5; ++field) {
        ZEST_String title;
        title.Format(ZEUR_MSG_REPORT_TITLE_1 + field - 1);
        writer.Set(1, field, title);
    }
    writer.Write(1);

    // The rows first: each entry runs statements of its own.
    std::vector<ZEUR_User_rule> rows;
    // The stream keeps the result list until it is closed.
    ZEDB_Values results{&m_int, &m_float, &m_string, &m_datatype, &m_rule_name, &m_rule_type, &m_owner_id, &m_rule_id};
    txn.OpenStream(kReportRows, nullptr, results);
    while (txn.Select() == ZEEX_SUCCESS) {
        ZEUR_User_rule row;
        row.Copy_from(*this);
        rows.push_back(row);
    }
    txn.CloseStream();
    for (ZEUR_User_rule& rule : rows) {
        zeut_refresh();
        zeob_hier_t hierarchy;
        zeob_load_hierarchy(rule.Owner_id(), &hierarchy);
        if (hierarchy.count == 0 || hierarchy.ids[0] != session)
            continue;
        ZEST_String owner_name;
        ZEVA_Int owner_type(0);
        txn.Select(kOwnerRow, ZEDB_Values{&rule.m_owner_id}, ZEDB_Values{&owner_name, &owner_type});
        ZEST_String kind;
        zeut_symbol(owner_type.Int(), kind);
        writer.Set(2, 1, rule.Rule_type_name());
        writer.Set(2, 2, rule.Display());
        writer.Set(2, 3, owner_name);
        writer.Set(2, 4, kind);
        writer.Write(2);
        writer.Set(3, 1, rule.Description());
        writer.Write(3);
    }
    txn.Commit();
}
