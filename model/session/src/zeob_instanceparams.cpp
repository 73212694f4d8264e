// ZEOB_InstanceParams: the parameter record, the kind table, the statements
// on ZE_INSTANCE_PARAMS and the collection from the target.
#include "zeob_instanceparams.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zedb_values.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zeob_instancestats.h"
#include "zess_msgids.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"

namespace {

// The kinds with their groups, in search order.
const struct {
    // The position in this table is also the index into the cached kind texts, so both are walked
    // in the same order. A group of ZE_K_OBJ_NONE, as for the rollback segments, means the kind is
    // known but belongs to no group.
    ze_type_t kind, group;
} kKinds[] = {
    {ZE_K_OBJ_IP_DB_BLOCK_BUFFERS, ZE_K_OBJ_INSTANCE_SGA},
    {ZE_K_OBJ_IP_SHARED_POOL_SIZE, ZE_K_OBJ_INSTANCE_SGA},
    {ZE_K_OBJ_IP_SHARED_POOL_RES_SIZE, ZE_K_OBJ_INSTANCE_SGA},
    {ZE_K_OBJ_IP_SPR_SIZE_MIN_ALLOC, ZE_K_OBJ_INSTANCE_SGA},
    {ZE_K_OBJ_IP_LOG_BUFFER, ZE_K_OBJ_INSTANCE_SGA},
    {ZE_K_OBJ_IP_OPEN_CURSORS, ZE_K_OBJ_INSTANCE_SGA},
    {ZE_K_OBJ_IP_SORT_DIRECT_WRITE, ZE_K_OBJ_INSTANCE_SORT},
    {ZE_K_OBJ_IP_SORT_WRITE_BUFFERS, ZE_K_OBJ_INSTANCE_SORT},
    {ZE_K_OBJ_IP_SORT_WRITE_BUFFER_SIZE, ZE_K_OBJ_INSTANCE_SORT},
    {ZE_K_OBJ_IP_SORTAREA_SIZE, ZE_K_OBJ_INSTANCE_SORT},
    {ZE_K_OBJ_IP_SORTAREA_RETAIN_SIZE, ZE_K_OBJ_INSTANCE_SORT},
    {ZE_K_OBJ_IP_PARAL_MIN_SERVERS, ZE_K_OBJ_INSTANCE_PARALLEL_QUERY},
    {ZE_K_OBJ_IP_PARAL_MAX_SERVERS, ZE_K_OBJ_INSTANCE_PARALLEL_QUERY},
    {ZE_K_OBJ_IP_ROLLBACK_SEGMENTS, ZE_K_OBJ_NONE},
    {ZE_K_OBJ_IP_CHECKPOINT_PROCESS, ZE_K_OBJ_INSTANCE_IO},
    {ZE_K_OBJ_IP_DB_FILE_MBR_COUNT, ZE_K_OBJ_INSTANCE_IO},
    {ZE_K_OBJ_IP_DB_FILE_SWRITES, ZE_K_OBJ_INSTANCE_IO},
    {ZE_K_OBJ_IP_LOG_CKPOINT_INTERVAL, ZE_K_OBJ_INSTANCE_IO},
    {ZE_K_OBJ_IP_LOG_CKPOINT_TIMEOUT, ZE_K_OBJ_INSTANCE_IO},
    {ZE_K_OBJ_IP_DB_WRITERS, ZE_K_OBJ_INSTANCE_IO},
    {ZE_K_OBJ_IP_COMPATIBLE, ZE_K_OBJ_INSTANCE_OTHER},
};

// The group words of the definition file.
const struct {
    // Compared exactly, including case. UNKNOWN is a valid word that stands for no group, whereas
    // a word outside the table is an error.
    const char* word;
    ze_type_t group;
} kWords[] = {{"SGA", ZE_K_OBJ_INSTANCE_SGA},
              {"SORT", ZE_K_OBJ_INSTANCE_SORT},
              {"PARALLEL QUERY", ZE_K_OBJ_INSTANCE_PARALLEL_QUERY},
              {"IO", ZE_K_OBJ_INSTANCE_IO},
              {"OTHER", ZE_K_OBJ_INSTANCE_OTHER},
              {"UNKNOWN", ZE_K_OBJ_NONE}};

// While a collection of this thread runs: the display text of each kind of
// kKinds, in its order, formatted once for the whole run instead of once per
// kind for every new parameter.
thread_local const std::vector<ZEST_String>* t_kind_texts = nullptr;

// Makes the kind texts for the collection it lives in.
class Kind_texts {
public:
    // Remembers the texts of an enclosing collection, so that a nested one can put them back when
    // it ends.
    Kind_texts() : m_outer(t_kind_texts)
    {
        m_texts.reserve(std::size(kKinds));
        for (const auto& k : kKinds) {
            ZEST_String text;
            m_texts.push_back(zeut_symbol(k.kind, text));
        }
        // Published only once every text is made; an exception in the loop leaves the thread's
        // pointer as it was.
        t_kind_texts = &m_texts;
    }
    // The destructor body runs before the members are destroyed, so the thread never points at a
    // vector that is gone.
    ~Kind_texts() { t_kind_texts = m_outer; }
    // A copy would restore the pointer a second time and could do so in the wrong order.
    Kind_texts(const Kind_texts&) = delete;
    Kind_texts& operator=(const Kind_texts&) = delete;

private:
    std::vector<ZEST_String> m_texts;
    const std::vector<ZEST_String>* m_outer;
};

// The explicit mask makes the date text independent of the session's date format.
std::string DateOut()
{
    return std::string("TO_CHAR(ZE_COLLECT_DATE, '") + ZESS_DATE_MASK + "')";
}

}  // namespace

ZEOB_InstanceParams::ZEOB_InstanceParams() = default;

// The stored texts and the bind lists are not taken over. The lists hold addresses of the source's
// members, so the copy has to build its own at first use.
ZEOB_InstanceParams::ZEOB_InstanceParams(const ZEOB_InstanceParams& other) : ZEEL_Element(other)
{
    *this = other;
}

// Copies field by field for the same reason, so a new data field has to be added here or copies
// lose it, including those that GetByInstanceType puts in its list.
ZEOB_InstanceParams& ZEOB_InstanceParams::operator=(const ZEOB_InstanceParams& other)
{
    if (this == &other)
        return *this;
    m_collectDate = other.m_collectDate;
    m_instance = other.m_instance;
    m_value = other.m_value;
    m_valueRecom = other.m_valueRecom;
    m_valueInt = other.m_valueInt;
    m_status = other.m_status;
    m_isdefault = other.m_isdefault;
    m_isdefaultText = other.m_isdefaultText;
    m_name = other.m_name;
    m_type = other.m_type;
    return *this;
}

// The value is kept in 32 bits, but the caller's own value is returned. Status and Isdefault work
// the same way.
long ZEOB_InstanceParams::Instance(long v)
{
    m_instance = ZEVA_Int(static_cast<int32_t>(v));
    return v;
}

long ZEOB_InstanceParams::Status(long v)
{
    m_status = ZEVA_Int(static_cast<int32_t>(v));
    return v;
}

long ZEOB_InstanceParams::Isdefault(long v)
{
    m_isdefault = ZEVA_Int(static_cast<int32_t>(v));
    return v;
}

ze_type_t ZEOB_InstanceParams::Type(ze_type_t v)
{
    m_type = ZEVA_Int(v);
    return v;
}

const ZEST_String& ZEOB_InstanceParams::Value(const ZEST_String& t)
{
    // Checked before the copy, so a refused text leaves the old value in place.
    t.CheckCharCount(kValueLength);
    return m_value.Copy(t);
}

const ZEST_String& ZEOB_InstanceParams::ValueRecom(const ZEST_String& t)
{
    t.CheckCharCount(kValueLength);
    return m_valueRecom.Copy(t);
}

const ZEST_String& ZEOB_InstanceParams::Name(const ZEST_String& t)
{
    t.CheckCharCount(kNameLength);
    return m_name.Copy(t);
}

// Turns a group word of the definition file into its type: "SORT" gives ZE_K_OBJ_INSTANCE_SORT,
// while "sort" matches nothing and is signalled.
ze_type_t ZEOB_InstanceParams::Type(const ZEST_String& word)
{
    for (const auto& w : kWords) {
        if (word.View() == w.word)
            return Type(w.group);
    }
    zeex_signal_throw(ZESS_MSG_PARAM_BAD_GROUP, word);
}

// The number is derived from the text at each call. After a change of the value the pointer has to
// be fetched again, or it shows the old number.
ZEVA_Int* ZEOB_InstanceParams::AddrValueInt()
{
    m_valueInt.Set(m_value);
    return &m_valueInt;
}

// Finds the parameter by its name among the kind texts. A nonzero argument asks for the kind, zero
// for its group: for the name of the log buffer kind, 0 gives ZE_K_OBJ_INSTANCE_SGA. An unknown
// name gives ZE_K_OBJ_NONE in both cases.
ze_type_t ZEOB_InstanceParams::GetGroupParamType(int kind) const
{
    const std::string_view name = m_name.View();
    // Read once: a thread-local costs a call at each access.
    const std::vector<ZEST_String>* texts = t_kind_texts;
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        bool same;
        // Outside a collection there are no prepared texts, and each comparison formats its own.
        if (texts) {
            same = (*texts)[i].View() == name;
        } else {
            ZEST_String text;
            same = zeut_symbol(kKinds[i].kind, text).View() == name;
        }
        if (same)
            return kind ? kKinds[i].kind : kKinds[i].group;
    }
    return ZE_K_OBJ_NONE;
}

// Reads a whole number with an optional K, M or G in either case: "64K " gives 65536, "2m" gives
// 2097152 and "-1K" gives -1024. "K" alone, "12x" and "5 K" are refused with the original text in
// the message.
long ZEOB_InstanceParams::ValueAsNumber(const ZEST_String& text)
{
    std::string t(text.View());
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    long factor = 1;
    if (!t.empty()) {
        switch (std::toupper(static_cast<unsigned char>(t.back()))) {
        case 'K': factor = 1024L; break;
        case 'M': factor = 1024L * 1024; break;
        case 'G': factor = 1024L * 1024 * 1024; break;
        default: break;
        }
        if (factor != 1)
            t.pop_back();
    }
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for one of this call.
    errno = 0;
    char* end = nullptr;
    const long v = t.empty() ? 0 : std::strtol(t.c_str(), &end, 10);
    // The empty test comes first because end is still null then. Leading white space is tested
    // separately, since strtol would skip it. The range is checked by division because the product
    // itself could overflow: with K, values above LONG_MAX / 1024 are refused.
    if (t.empty() || std::isspace(static_cast<unsigned char>(t.front())) || *end != '\0' || errno == ERANGE ||
        v > LONG_MAX / factor || v < LONG_MIN / factor)
        zeex_signal_throw(ZESS_MSG_PARAM_NOT_NUMBER, text);
    return v * factor;
}

// ---------------------------------------------------------------------------
// Repository

long ZEOB_InstanceParams::SelectByName(ZEOB_InstanceParams* other)
{
    // Both the key and the result belong to other; this object's fields are neither read nor
    // changed. The result list has to follow the column order of the statement.
    static const std::string sql = "SELECT " + DateOut() +
        ", ZE_TYPE, ZE_STATUS, ZE_ISDEFAULT, ZE_VALUE, ZE_VALUE_RECOM FROM ZE_INSTANCE_PARAMS "
        "WHERE ZE_INSTANCE = :1 AND ZE_NAME = :2";
    ZEDB_Values binds{other->AddrInstance(), other->AddrName()};
    ZEDB_Values results{other->AddrCollectDate(), other->AddrType(),  other->AddrStatus(),
                        other->AddrIsDefault(),   other->AddrValue(), other->AddrValueRecom()};
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long status = txn.Select(ZEST_String(sql.c_str()), binds, results);
    txn.Commit();
    return status;
}

// Refreshes the two texts that the write statements bind. The bind lists hold their addresses, so
// without this call a statement would send the texts of the previous write.
void ZEOB_InstanceParams::Stored_texts()
{
    m_stored[0] = zeob_stored_text(m_value);
    m_stored[1] = zeob_stored_text(m_valueRecom);
}

void ZEOB_InstanceParams::Insert()
{
    Stored_texts();
    Insert_stored();
}

// Expects the stored texts to be current. Insert prepares them itself, and Load_ip_into_repos has
// done so for its update.
void ZEOB_InstanceParams::Insert_stored()
{
    // The type is settled before the statement runs, because the bind list reads it through its
    // address.
    TypeIs();
    // Built once per object and reused. It holds addresses, so each run sends the values the
    // members have at that moment.
    if (!m_insertBinds)
        m_insertBinds = std::make_unique<ZEDB_Values>(std::initializer_list<ZEEL_Element*>{
            AddrInstance(), AddrName(), AddrType(), AddrStatus(), AddrIsDefault(), &m_stored[0], &m_stored[1]});
    static const ZEDB_Statement sql(
        "INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_TYPE, ZE_STATUS, ZE_ISDEFAULT, ZE_VALUE, "
        "ZE_VALUE_RECOM, ZE_COLLECT_DATE) VALUES (:1, :2, :3, :4, :5, :6, :7, SYSDATE)");
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(sql, *m_insertBinds);
    txn.Commit();
}

// Leaves the group alone: ZE_TYPE is written only by the insert.
void ZEOB_InstanceParams::Update()
{
    Stored_texts();
    ZEDB_Values binds{AddrInstance(), AddrName(), AddrStatus(), AddrIsDefault(), &m_stored[0], &m_stored[1]};
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_INSTANCE_PARAMS SET ZE_STATUS = :3, ZE_ISDEFAULT = :4, ZE_VALUE = :5, "
                           "ZE_VALUE_RECOM = :6, ZE_COLLECT_DATE = SYSDATE WHERE ZE_INSTANCE = :1 AND ZE_NAME = :2"),
               binds);
    txn.Commit();
}

void ZEOB_InstanceParams::Update_Recom()
{
    // Refreshes both texts, though only the recommendation is bound. The collect date stays, as
    // nothing was collected.
    Stored_texts();
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_INSTANCE_PARAMS SET ZE_VALUE_RECOM = :3 WHERE ZE_INSTANCE = :1 AND ZE_NAME = :2"),
               ZEDB_Values{AddrInstance(), AddrName(), &m_stored[1]});
    txn.Commit();
}

// The counterpart of Update_Recom: writes the value alone and keeps the stored recommendation,
// status and collect date.
void ZEOB_InstanceParams::UpdateValue()
{
    Stored_texts();
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_INSTANCE_PARAMS SET ZE_VALUE = :3 WHERE ZE_INSTANCE = :1 AND ZE_NAME = :2"),
               ZEDB_Values{AddrInstance(), AddrName(), &m_stored[0]});
    txn.Commit();
}

void ZEOB_InstanceParams::Load_ip_into_repos()
{
    // The progress text is made only when progress is shown; otherwise a
    // pending interrupt is delivered as the message call would.
    if (zeut_wip_is_enabled())
        zeut_wip_message(ZESS_MSG_PARAM_COLLECT, m_name);
    else
        zeut_poll_ctrl_c();
    // Update first: a row that exists costs one statement; a new one gets
    // its group from the kind table on insert.
    if (!m_rowBinds)
        m_rowBinds = std::make_unique<ZEDB_Values>(std::initializer_list<ZEEL_Element*>{
            AddrInstance(), AddrName(), AddrStatus(), AddrIsDefault(), &m_stored[0], &m_stored[1]});
    // Serves both statements, the update here and the insert that may follow.
    Stored_texts();
    static const ZEDB_Statement sql(
        "UPDATE ZE_INSTANCE_PARAMS SET ZE_STATUS = :3, ZE_ISDEFAULT = :4, ZE_VALUE = :5, "
        "ZE_VALUE_RECOM = :6, ZE_COLLECT_DATE = SYSDATE WHERE ZE_INSTANCE = :1 AND ZE_NAME = :2");
    ZEDB_ReadWriteRepositoryTxn txn;
    long rows = 0;
    txn.ExecuteSql(sql, *m_rowBinds, &rows);
    // No row updated means the parameter is new to this instance.
    if (rows == 0)
        Insert_stored();
    txn.Commit();
}

// Expects the instance and the type to be set. This object is the fetch buffer, and each row is
// appended as a copy that takes those two from it. Afterwards its other fetched fields hold the
// last row.
void ZEOB_InstanceParams::GetByInstanceType(ZELI_List* list)
{
    static const std::string sql = "SELECT " + DateOut() +
        ", ZE_NAME, ZE_STATUS, ZE_ISDEFAULT, ZE_VALUE, ZE_VALUE_RECOM FROM ZE_INSTANCE_PARAMS "
        "WHERE ZE_INSTANCE = :1 AND ZE_TYPE = :2";
    ZEDB_Values binds{AddrInstance(), AddrType()};
    ZEDB_Values results{AddrCollectDate(), AddrName(), AddrStatus(), AddrIsDefault(), AddrValue(), AddrValueRecom()};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        list->Append(new ZEOB_InstanceParams(*this), ZELI_REFERENCE);
    txn.CloseStream();
    txn.Commit();
}

void ZEOB_InstanceParams::Convert_isdefault()
{
    // Only the exact text TRUE counts as default; an empty or differently written text gives 0.
    Isdefault(m_isdefaultText.View() == "TRUE" ? 1 : 0);
}

// Reads the target's parameters one by one into this object and stores each before the next fetch
// overwrites it. The instance has to be set beforehand, as it is part of the key of every row.
void ZEOB_InstanceParams::CollectByInstance()
{
    // Has to live through the whole loop: the kind lookup of new parameters uses its texts.
    const Kind_texts kinds;
    ZEDB_ReadWriteRepositoryTxn repository;
    ZEDB_ReadOnlyTargetTxn target;
    const ZEST_String sql(
        ("SELECT NAME, VALUE, ISDEFAULT FROM " + ZECO_TargetSession::TargetView("V$PARAMETER")).c_str());
    ZEDB_Values results{AddrName(), AddrValue(), &m_isdefaultText};
    target.OpenStream(sql, nullptr, results);
    // Set once before the loop, because the fetch fills only the name, the value and the default
    // text.
    Status(ZEOB_K_STATUS_COMMITTED | ZEOB_K_STATUS_DATABASE);
    // The update writes this column as well, so collecting a parameter again replaces the
    // recommendation stored for it.
    m_valueRecom = "-999";
    while (true) {
        zeut_refresh();
        if (target.Select() != ZEDB_K_ROW)
            break;
        // Has to precede the store, which binds the number and not the fetched text.
        Convert_isdefault();
        // The fetch writes straight into the member and so bypasses the length check of the
        // setter.
        if (m_name.CharCount() > kNameLength) {
            // The column cannot hold it: the parameter is left out, the
            // others are collected.
            zemm_signal(ZESS_MSG_PARAM_NAME_SKIPPED, m_name, static_cast<long>(kNameLength));
            continue;
        }
        Load_ip_into_repos();
    }
    target.CloseStream();
    target.Commit();
    // The repository transaction spans the whole collection and is committed only after the
    // target's stream and transaction have ended.
    repository.Commit();
}
