// ZEOB_Instance: defaults, the sealed password and the connect string, the
// repository operations of the instance row and what hangs on it, and its
// property-page descriptors.
#include "zeob_instance.h"

#include <memory>
#include <string>
#include <vector>

#include "zedb_values.h"
#include "cvn_secret.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedm_directory.h"
#include "zedm_nodes.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeob_hierarchy.h"
#include "zeob_hwenvironment.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeur_user_rule.h"
#include "zevd_validate.h"
#include "zeob_ip_groups.h"
#include "zess_msgids.h"
#include "zetx_catalogue.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"

namespace {

// Delete runs these in order with the instance id as the only bind, before the instance row itself
// goes. A further table keyed by ZE_INSTANCE is cleared by adding its statement here.
const char* const kDeleteDependents[] = {
    "DELETE FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = :1",
    "DELETE FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = :1",
    "DELETE FROM ZE_INSTANCE_SORT_STATS WHERE ZE_INSTANCE = :1",
    "DELETE FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE = :1",
};
const char kChildren[] = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1";
// UpdateOne lists the id first and the value second, so :1 is the row and :2 the new value
// although :2 comes first in the text. This statement and kUpdateMts also stamp ZE_MOD_DATE; the
// two after them leave the date as it was.
const char kUpdateConcUsers[] = "UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_NUM_ATTR_07 = :2 WHERE ZE_ID = :1";
const char kUpdateMts[] = "UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_NUM_ATTR_11 = :2 WHERE ZE_ID = :1";
const char kUpdateSystemName[] = "UPDATE ZE_OBJECT SET ZE_STR_ATTR_06 = :2 WHERE ZE_ID = :1";
const char kUpdateIdentity[] = "UPDATE ZE_OBJECT SET ZE_STR_ATTR_07 = :2 WHERE ZE_ID = :1";
const char kSystemNames[] = "SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = 601";

// Runs one update of the row :1 with the value :2.
void UpdateOne(const char* sql, ZEVA_Int* id, ZEEL_Element* value)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String(sql), ZEDB_Values{id, value});
    txn.Commit();
}

// Given: neither empty nor the missing value.
bool Given(const ZEST_String& text)
{
    // The text "-999" marks a missing value, as the constructor sets it. Thus "" and "-999" both
    // give false, while "0" gives true.
    return text.IsNotEmpty() && text.View() != "-999";
}

}  // namespace

// The navigator hook sets this when an instance node is loaded. LoadSystemList needs it because a
// list loader receives only the attribute and has no instance to ask.
long ZEOB_Instance::m_currentId = 0;

ZEOB_Instance::ZEOB_Instance()
{
    Type(ZE_K_OBJ_INSTANCE);
    Status(ZEOB_K_STATUS_COMMITTED | ZEOB_K_STATUS_DATABASE);
    NameLength(39);
    for (int n = 1; n <= 4; ++n)
        NumAttr(n, 0x1000);
    MtsEnabled(-999);
    // These start as missing rather than empty, so Given refuses them until a caller sets them.
    // For a fresh object BuildName therefore passes over the link and takes the service name or
    // the default.
    LinkName(ZEST_String("-999"));
    Username(ZEST_String("-999"));
    SystemName(ZEST_String("-999"));
}

// The system object is not copied. A copy starts without one, and AttributesOnEdit makes it from
// SystemName when a page needs it.
ZEOB_Instance::ZEOB_Instance(const ZEOB_Instance& other)
    : ZEOB_Base(other), m_verify(other.m_verify), m_flags(other.m_flags), m_connect(other.m_connect)
{ }

ZEOB_Instance::~ZEOB_Instance()
{
    // After ConnectString this member holds the clear password, so it is overwritten with as many
    // blanks as it has characters before it is released.
    m_connect.Copy(std::string(m_connect.View().size(), ' ').c_str());
}

const ZEST_String& ZEOB_Instance::UDR_file(const ZEST_String& t)
{
    t.CheckCharCount(255);
    return AddrStrAttr(3)->Copy(t);
}

// Takes the clear text but keeps and returns only the sealed form, in string attribute 5. A text
// of 30 characters passes, one of 31 is refused. If sealing fails, the signal is thrown before the
// copy and the former password stays.
const ZEST_String& ZEOB_Instance::Password(const ZEST_String& clear)
{
    // The length check names a masked text, never the password.
    if (clear.CharCount() > 30)
        zeex_signal_throw<ZEEX_Error>(7087, ZEST_String("********"), 30L);
    // No password is kept as an empty text instead of a sealed one, so that Given can still tell
    // that there is none.
    if (clear.IsEmpty())
        return AddrStrAttr(5)->Copy("");
    std::string sealed;
    std::string error;
    if (CVN_Seal(clear.View(), &sealed, &error) != 0)
        zeex_signal_throw<ZEEX_Error>(ZESS_MSG_PASSWORD_SEAL, ZEST_String(error.c_str()));
    return AddrStrAttr(5)->Copy(sealed.c_str());
}

// Covers passwords that reached the attribute without the setter, such as a clear one read from an
// old row. Insert and Update call it before they write. A sealed or empty text is left alone, so
// repeated calls do not seal twice.
void ZEOB_Instance::SealPassword()
{
    const ZEST_String& held = StrAttr(5);
    if (held.IsEmpty() || CVN_IsSealed(held.View()))
        return;
    std::string clear(held.View());
    std::string sealed;
    std::string error;
    const int rc = CVN_Seal(clear, &sealed, &error);
    // Wiped before the result is tested, so that the error path leaves no clear copy behind
    // either.
    CVN_Wipe(clear);
    if (rc != 0)
        zeex_signal_throw<ZEEX_Error>(ZESS_MSG_PASSWORD_SEAL, ZEST_String(error.c_str()));
    AddrStrAttr(5)->Copy(sealed.c_str());
}

ZEOB_HWEnvironment* ZEOB_Instance::System(ZEOB_HWEnvironment* system)
{
    // Takes ownership and destroys the system held before. The returned pointer is good only until
    // the next replacement or the end of this instance.
    m_system.reset(system);
    return system;
}

// Returns an empty string when no password is given. The result is clear text that the caller has
// to wipe after use, as ConnectString and OpenTarget do.
std::string ZEOB_Instance::ClearPassword() const
{
    const ZEST_String& held = Password();
    if (!Given(held))
        return std::string();
    if (!CVN_IsSealed(held.View()))
        return std::string(held.View());  // a row written before passwords were sealed
    char buffer[256];
    std::size_t length = 0;
    std::string error;
    if (CVN_Unseal(held.View(), buffer, sizeof buffer, &length, &error) != 0) {
        // A failed unseal may have written part of the text, so the buffer is wiped before the
        // exception leaves.
        CVN_Wipe(buffer, sizeof buffer);
        // No key, or another user's: the user can give the password again.
        zeex_signal_throw<ZEEX_Exception>(ZESS_MSG_PASSWORD_UNSEAL, Name(), ZEST_String(error.c_str()));
    }
    std::string clear(buffer, length);
    CVN_Wipe(buffer, sizeof buffer);
    return clear;
}

// Joins the parts as user/password@service and leaves out what is not given: user app with service
// db1 gives app@db1, and with password pw app/pw@db1. The result refers to a member that the next
// call overwrites and that keeps the clear password until then.
const ZEST_String& ZEOB_Instance::ConnectString()
{
    std::string s(Username().View());
    std::string clear = ClearPassword();
    if (!clear.empty())
        s.append("/").append(clear);
    CVN_Wipe(clear);
    if (Given(ServiceName()))
        s.append("@").append(ServiceName().View());
    // The old text is blanked first, since a shorter new one could leave the end of the old
    // password in the buffer.
    m_connect.Copy(std::string(m_connect.View().size(), ' ').c_str());
    m_connect.Copy(s.c_str());
    CVN_Wipe(s);
    return m_connect;
}

// A session that is already open is left as it is. Otherwise a database link wins over the log-on
// data, and the password is not even unsealed for it.
void ZEOB_Instance::OpenTarget(ZECO_TargetSession& target)
{
    if (target.IsOpen())
        return;
    if (Given(LinkName())) {
        target.OpenLink(LinkName());
        return;
    }
    // The log-on gets the parts apart: a "/" or "@" in the password stays
    // part of it.
    std::string clear = ClearPassword();
    // The catch exists only to wipe the clear password when the log-on fails; the error goes on to
    // the caller unchanged.
    try {
        target.Open(Username().View(), clear, Given(ServiceName()) ? ServiceName().View() : std::string_view());
    } catch (...) {
        CVN_Wipe(clear);
        throw;
    }
    CVN_Wipe(clear);
}

// Keeps a name that is already set. Otherwise a link SALES gives "SALES (DBlink)", a service db1
// without a link gives "db1", and neither gives "<DEFAULT>".
void ZEOB_Instance::BuildName()
{
    if (Name().IsNotEmpty() && IsValid(Name()))
        return;
    std::string name;
    if (!Given(LinkName()))
        name = ServiceName().IsNotEmpty() ? std::string(ServiceName().View()) : "<DEFAULT>";
    else
        name = std::string(LinkName().View()) + " (DBlink)";
    Name(ZEST_String(name.c_str()));
}

// ---------------------------------------------------------------------------
// Repository

void ZEOB_Instance::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The name has to be settled before the lookup and the deletion below, which both work with
    // it.
    BuildName();
    if (Mod_is_set(ZEOB_K_MOD_REPLACE) && Exists(0)) {
        // A separate object does the deletion, so the attributes about to be inserted stay
        // untouched. It takes the id this object has after Exists.
        ZEOB_Instance old;
        old.Id(Id());
        old.Name(Name());
        old.Delete(1);
    }
    zeut_wip_message(ZESS_MSG_INST_INSERT, Name(), ZEST_String(""), ZEST_String(""), ZEST_String(""), ZEST_String(""));
    // Has to come before the base insert, which writes the attributes as they stand.
    SealPassword();
    ZEOB_Base::Insert();
    // The parameter groups and the statistics object, in this order.
    std::unique_ptr<ZEOB_Base> groups[] = {std::make_unique<ZEOB_IP_SGA>(), std::make_unique<ZEOB_IP_Sort>(),
                                           std::make_unique<ZEOB_IP_ParallelQuery>(), std::make_unique<ZEOB_IP_IO>(),
                                           std::make_unique<ZEOB_IP_Other>()};
    // The groups hang under the new row, so their parent id can be read only after the base
    // insert. The qualified call runs the plain row insert whatever the group class overrides.
    for (auto& group : groups) {
        group->Parent(Id());
        group->ZEOB_Base::Insert();
    }
    ZEOB_InstanceStats stats;
    stats.Instance(Id());
    stats.InsertBase();
    txn.Commit();
}

// The flag decides only whether a progress message is shown; the rows are deleted either way.
void ZEOB_Instance::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (flag)
        zeut_wip_message(ZESS_MSG_INST_DELETE, Name(), ZEST_String(""), ZEST_String(""), ZEST_String(""),
                         ZEST_String(""));
    // The groups and the statistics object, each with the user rules it
    // owns.
    ZEVA_Int child;
    ZEDB_Values binds{AddrId()};
    ZEDB_Values results{&child};  // the stream keeps the list until it is closed
    txn.OpenStream(ZEST_String(kChildren), binds, results);
    // The ids are gathered and the stream closed before anything is deleted, so no open query runs
    // over the rows being removed. Each fetch overwrites child, hence the copy of its number.
    std::vector<long> children;
    while (txn.Select() == ZEDB_K_ROW)
        children.push_back(child.Int());
    txn.CloseStream();
    for (long id : children) {
        ZEOB_Base row;
        row.Id(id);
        row.ZEOB_Base::Delete(1);
    }
    for (const char* sql : kDeleteDependents)
        txn.DeleteIfExists(ZEST_String(sql), ZEDB_Values{AddrId()});
    // The instance row goes last, after the children and dependent rows that refer to it.
    ZEOB_Base::Delete(1);
    txn.Commit();
}

// Expects the id to be set. Besides reading, it can write: a stored system name that no longer
// matches is cleared in the repository too.
void ZEOB_Instance::Select()
{
    ZEOB_Base::SelectById();
    // Empty texts are stored as NULL and come back missing; these keep
    // their empty default.
    for (int n : {3, 4, 5}) {
        if (!IsValid(StrAttr(n)))
            AddrStrAttr(n)->Copy("");
    }
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Id(), &hierarchy);
    auto system = std::make_unique<ZEOB_HWEnvironment>();
    system->Parent(hierarchy.ids[0]);
    system->Name(SystemName());
    // The lookup runs only for a given name. If no such child exists, the system object and the
    // instance both go back to missing, and the column is updated so the stale name does not
    // return at the next read.
    if (Given(SystemName()) && system->SelectChildByName(0) != ZEDB_K_ROW) {
        system->Id(-999);
        system->Name(ZEST_String("-999"));
        SystemName(ZEST_String("-999"));
        UpdateSystemName();
    }
    // Handed over last, so an exception during the lookup leaves the former system in place.
    m_system = std::move(system);
}

void ZEOB_Instance::Update()
{
    SealPassword();
    ZEOB_Base::Update();
}

void ZEOB_Instance::UpdateConcUsers()
{
    UpdateOne(kUpdateConcUsers, AddrId(), AddrNumAttr(7));
}

void ZEOB_Instance::UpdateMtsEnabled()
{
    UpdateOne(kUpdateMts, AddrId(), AddrNumAttr(11));
}

void ZEOB_Instance::UpdateSystemName()
{
    // The stored form is a local because UpdateOne binds its address; it lives until the update
    // has been committed.
    ZEST_String system = zeob_stored_text(SystemName());
    UpdateOne(kUpdateSystemName, AddrId(), &system);
}

void ZEOB_Instance::RecordRunningIdentity()
{
    // The member keeps the identity as read, while the column gets its stored form.
    RunningIdentity(ZEST_String(ZECO_TargetSession::RunningIdentity().c_str()));
    ZEST_String identity = zeob_stored_text(RunningIdentity());
    UpdateOne(kUpdateIdentity, AddrId(), &identity);
}

// ---------------------------------------------------------------------------
// Rejected recommendations

void ZEOB_Instance::UndoRejectRecom(ZEVD_Validate* finding)
{
    // Has to run first: the owner and the type of the rule below are taken from the finding as
    // read.
    finding->SelectById(finding);
    ZEUR_User_rule rule;
    rule.Owner_id(finding->ObjectId());
    rule.Rule_type(finding->ObjectType());
    rule.Rule_name(ZEST_String("override"));
    rule.Uninstantiate();
}

// ---------------------------------------------------------------------------
// Property pages

void ZEOB_Instance::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    // The last row of the page edits the name inside the system object, so one must exist even if
    // Select has not run.
    if (!m_system) {
        m_system = std::make_unique<ZEOB_HWEnvironment>();
        m_system->Name(SystemName());
    }
    // Editing shows only the kind of access the instance uses, link or log-on. Adding shows both,
    // and AddFromUI then refuses a mixture.
    const bool linked = Given(LinkName());
    AddAttribute(RowMtsEnabled)->Loader(LoadMTSDropdown);
    if (adding || !linked) {
        AddAttribute(RowUsername);
        // The password's writer seals it: written out, masked on the page.
        AddAttribute(AddrPassword(), ZESS_MSG_INST_LABEL_PASSWORD, 0x102, nullptr, nullptr, nullptr);
        AddAttribute(RowServiceName);
    }
    if (adding || linked)
        AddAttribute(RowLinkName);
    // The page works on the address of the system's name, so m_system must not be replaced while
    // the page is in use. UpdateFromUI and AddFromUI copy the edited name back.
    AddAttribute(m_system->AddrName(), ZESS_MSG_INST_LABEL_SYSTEM, adding ? 8 : 0x208, LoadSystemList, nullptr,
                 nullptr);
}

void ZEOB_Instance::UpdateFromUI()
{
    if (m_system)
        SystemName(m_system->Name());
    Update();
}

void ZEOB_Instance::AddFromUI()
{
    // One of the three is enough to count as log-on data. The check precedes the insert, so a
    // refused entry stores nothing.
    const bool logon = Given(Username()) || Given(Password()) || Given(ServiceName());
    if (Given(LinkName()) && logon)
        zeex_signal_throw<ZEEX_Warning>(ZESS_MSG_INST_LINK_AND_LOGON);
    if (m_system)
        SystemName(m_system->Name());
    Insert();
}

void ZEOB_Instance::LoadMTSDropdown(ZEUI_Attribute* attribute)
{
    const char* yes = ZETX_Catalogue::Text(7132);
    const char* no = ZETX_Catalogue::Text(7133);
    // Without a catalogue text the entry shows the bare number, so the list still offers both
    // choices.
    attribute->AddListValue(ZEST_String(yes ? yes : "1"), 1);
    attribute->AddListValue(ZEST_String(no ? no : "0"), 0);
}

void ZEOB_Instance::LoadSystemList(ZEUI_Attribute* attribute)
{
    zeob_hier_t hierarchy;
    // The systems are children of the first id in the hierarchy, the same parent under which
    // Select looks for the stored name.
    zeob_load_hierarchy(m_currentId, &hierarchy);
    ZEVA_Int session(static_cast<int32_t>(hierarchy.ids[0]));
    ZEST_String name;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&session};
    ZEDB_Values results{&name};  // the stream keeps both lists until it is closed
    txn.OpenStream(ZEST_String(kSystemNames), binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        attribute->AddListValue(name);
    txn.CloseStream();
    txn.Commit();
}

void ZEOB_Instance::Containers(long* list)
{
    // The list ends with 0, so this one is empty.
    list[0] = 0;
}

// The caller provides the array; it needs room for the two fixed types, the parameter types of the
// range and the closing 0.
void ZEOB_Instance::RulesCategories(long* list)
{
    long n = 0;
    list[n++] = ZE_K_OBJ_COMMON;
    list[n++] = ZE_K_OBJ_INSTANCE;
    // Relies on the type numbers running without gaps between the two ends. A type numbered inside
    // the range is included by itself unless it is excluded here.
    for (long type = ZE_K_OBJ_IP_COMPATIBLE; type <= ZE_K_OBJ_IP_CHECKPOINT_PROCESS; ++type) {
        if (type != ZE_K_OBJ_IP_ROLLBACK_SEGMENTS)
            list[n++] = type;
    }
    list[n] = 0;
}

// ---------------------------------------------------------------------------
// Navigator: the instance node loads a ZEOB_Instance with its system; a
// loaded instance becomes the one whose system list the page offers, a new
// one gets an empty system to choose.

namespace {
zedm_object_hooks_t Instance_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEOB_Instance>();
    // Replaces the select hook so that the navigator runs the instance's own Select, which also
    // loads the system. The cast holds because these hooks are registered for instance nodes.
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEOB_Instance*>(object)->Select(); };
    hooks.after = [](ZEOB_Base* object, ZEDM_Directory& node, long mode) {
        auto* instance = static_cast<ZEOB_Instance*>(object);
        // Mode 0 is a loaded node; in other modes the instance takes ownership of the new system.
        if (mode == 0)
            ZEOB_Instance::CurrentId(node.Id());
        else
            instance->System(new ZEOB_HWEnvironment());
    };
    return hooks;
}
}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_Instance, Instance_hooks());
