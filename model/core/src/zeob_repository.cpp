// The repository object's operations on its row of ZE_OBJECT: selects,
// existence, insert, updates, delete and the cascade by parent, and the
// status changes made directly in the repository.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zeex_signal.h"
#include "zeob_msgids.h"
#include "zedb_values.h"
#include "zerc_repcontrol.h"
#include "zeut_settings.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zeur_user_rule.h"
#include "zeva_number.h"

namespace {

// The statements run per object are kept prepared on the repository's
// connection (ZEDB_Statement); the cascade's read loop is a stream of its own.

// The columns every select-all reads after its identifying ones: the
// creation and modification dates, the numbers, the date attribute and the
// texts (AppendColumnsFrom's order).
const std::string kObjectCreModDates =
    "TO_CHAR(ZE_CRE_DATE,'MM/DD/YY HH24:MI:SS'),TO_CHAR(ZE_MOD_DATE,'MM/DD/YY HH24:MI:SS'),";
const std::string kObjectNumbers =
    "ZE_POSITION,ZE_STATUS,ZE_HIDDEN,ZE_NUM_ATTR_01,ZE_NUM_ATTR_02,ZE_NUM_ATTR_03,ZE_NUM_ATTR_04,ZE_NUM_ATTR_05,"
    "ZE_NUM_ATTR_06,ZE_NUM_ATTR_07,ZE_NUM_ATTR_08,ZE_NUM_ATTR_09,ZE_NUM_ATTR_10,ZE_NUM_ATTR_11,"
    "ZE_NUM_ATTR_12,ZE_NUM_ATTR_13,ZE_NUM_ATTR_14,ZE_NUM_ATTR_15,";
const std::string kObjectDateAttr = "TO_CHAR(ZE_DATE_ATTR_01,'MM/DD/YY HH24:MI:SS'),";
const std::string kObjectTexts = "ZE_STR_ATTR_01,ZE_STR_ATTR_02,ZE_STR_ATTR_03,ZE_STR_ATTR_04,ZE_STR_ATTR_05,"
                                 "ZE_STR_ATTR_06,ZE_STR_ATTR_07 FROM ZE_OBJECT ";
const std::string kTailColumns = kObjectCreModDates + kObjectNumbers + kObjectDateAttr + kObjectTexts;
// The same without the three dates.
const std::string kTailColumnsWithoutDates = kObjectNumbers + kObjectTexts;

const ZEDB_Statement
    kSelectById((std::string("SELECT ZE_PARENT,ZE_TYPE,ZE_NAME,") + kTailColumns + "WHERE ZE_ID=:1").c_str());

const ZEDB_Statement kSelectByIds((std::string("SELECT ZE_ID,ZE_PARENT,ZE_TYPE,ZE_NAME,") + kTailColumns +
                                   "WHERE ZE_ID IN " + ZEOB_IdBatch::Placeholders())
                                      .c_str());

const ZEDB_Statement kSelectByIdsWithoutDates((std::string("SELECT ZE_ID,ZE_PARENT,ZE_TYPE,ZE_NAME,") +
                                               kTailColumnsWithoutDates + "WHERE ZE_ID IN " +
                                               ZEOB_IdBatch::Placeholders())
                                                  .c_str());

const ZEDB_Statement kSelectChildrenOf((std::string("SELECT ZE_ID,ZE_PARENT,ZE_TYPE,ZE_NAME,") + kTailColumns +
                                        "WHERE ZE_PARENT IN " + ZEOB_IdBatch::Placeholders() +
                                        " AND ZE_TYPE = :" + std::to_string(ZEOB_IdBatch::kSize + 1) +
                                        " ORDER BY ZE_PARENT ASC, ZE_POSITION ASC")
                                           .c_str());

const ZEDB_Statement kSelectChildrenById((std::string("SELECT ZE_ID,ZE_PARENT,ZE_TYPE,ZE_NAME,") +
                                          kTailColumnsWithoutDates +
                                          "WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_ID ASC")
                                             .c_str());

const ZEDB_Statement kSelectChildByType(
    (std::string("SELECT ZE_ID,ZE_NAME,") + kTailColumns + "WHERE ZE_PARENT=:1 AND ZE_TYPE=:2").c_str());

const ZEDB_Statement kSelectChildByName(
    (std::string("SELECT ZE_ID,ZE_TYPE,") + kTailColumns + "WHERE ZE_PARENT=:1 AND ZE_NAME=:2").c_str());

const ZEDB_Statement kSelectName("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID=:1");
const ZEDB_Statement kSelectParent("SELECT ZE_PARENT,ZE_TYPE,ZE_NAME FROM ZE_OBJECT WHERE ZE_ID=:1");
const ZEDB_Statement
    kSelectChildByNameType("SELECT ZE_ID,ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT=:1 AND ZE_TYPE=:2 AND ZE_NAME=:3");
const ZEDB_Statement kExistsById("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_ID = :1");
const ZEDB_Statement kExistsByName("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE=:2 AND ZE_NAME=:3");
const ZEDB_Statement
    kInsert("INSERT INTO ZE_OBJECT(ZE_ID,ZE_PARENT,ZE_TYPE,ZE_NAME,ZE_CRE_DATE,ZE_MOD_DATE,ZE_POSITION,ZE_STATUS,"
            "ZE_HIDDEN,ZE_NEW_OBJECT,ZE_NUM_ATTR_01,ZE_NUM_ATTR_02,ZE_NUM_ATTR_03,ZE_NUM_ATTR_04,ZE_NUM_ATTR_05,"
            "ZE_NUM_ATTR_06,ZE_NUM_ATTR_07,ZE_NUM_ATTR_08,ZE_NUM_ATTR_09,ZE_NUM_ATTR_10,ZE_NUM_ATTR_11,ZE_NUM_ATTR_12,"
            "ZE_NUM_ATTR_13,ZE_NUM_ATTR_14,ZE_NUM_ATTR_15,ZE_DATE_ATTR_01,ZE_STR_ATTR_01,ZE_STR_ATTR_02,ZE_STR_ATTR_03,"
            "ZE_STR_ATTR_04,ZE_STR_ATTR_05,ZE_STR_ATTR_06,ZE_STR_ATTR_07) VALUES (:1,:2,:3,:4,SYSDATE,SYSDATE,:5,:6,:7,"
            ":8,:9,:10,:11,:12,:13,:14,:15,:16,:17,:18,:19,:20,:21,:22,:23,SYSDATE,:24,:25,:26,:27,:28,:29,:30)");
const ZEDB_Statement
    kUpdate("UPDATE ZE_OBJECT SET ZE_PARENT=:1,ZE_TYPE=:2,ZE_NAME=:3,ZE_MOD_DATE=SYSDATE,ZE_POSITION=:4,ZE_STATUS=:5,"
            "ZE_HIDDEN=:6,ZE_NEW_OBJECT=:7,ZE_NUM_ATTR_01=:8,ZE_NUM_ATTR_02=:9,ZE_NUM_ATTR_03=:10,ZE_NUM_ATTR_04=:11,"
            "ZE_NUM_ATTR_05=:12,ZE_NUM_ATTR_06=:13,ZE_NUM_ATTR_07=:14,ZE_NUM_ATTR_08=:15,ZE_NUM_ATTR_09=:16,"
            "ZE_NUM_ATTR_10=:17,ZE_NUM_ATTR_11=:18,ZE_NUM_ATTR_12=:19,ZE_NUM_ATTR_13=:20,ZE_NUM_ATTR_14=:21,"
            "ZE_NUM_ATTR_15=:22,ZE_STR_ATTR_01=:23,ZE_STR_ATTR_02=:24,ZE_STR_ATTR_03=:25,ZE_STR_ATTR_04=:26,"
            "ZE_STR_ATTR_05=:27,ZE_STR_ATTR_06=:28,ZE_STR_ATTR_07=:29 WHERE ZE_ID=:30");
const ZEDB_Statement kUpdateName("UPDATE ZE_OBJECT SET ZE_PARENT=:1, ZE_NAME=:2, ZE_MOD_DATE=SYSDATE WHERE ZE_ID=:3");
const ZEDB_Statement
    kUpdateStatus("UPDATE ZE_OBJECT SET ZE_STATUS=:1, ZE_NEW_OBJECT=:3, ZE_MOD_DATE=SYSDATE WHERE ZE_ID=:2");
const ZEDB_Statement kSelectStatus("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = :1");
const ZEDB_Statement
    kUpdateChildStatus("UPDATE ZE_OBJECT SET ZE_STATUS=:1, ZE_MOD_DATE=SYSDATE WHERE ZE_PARENT=:2 AND ZE_TYPE=:3");
const ZEDB_Statement kUpdateModDate("UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE WHERE ZE_ID=:1");
const ZEST_String kDelete("DELETE FROM ZE_OBJECT WHERE ZE_ID=:1");
const ZEST_String kDeleteByParent("SELECT ZE_ID,ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2");

// One read-only query of the first row.
long SelectOne(const ZEDB_Statement& sql, ZELI_List* binds, ZELI_List* results)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long status = txn.Select(sql, binds, results);
    txn.Commit();
    return status;
}

// Streams sql, which reads the children of type of a batch of parents (the
// batch's ids, then the type, as its placeholders), once per batch of
// parents into results; each is called for every row.
void SelectByParentBatches(const std::vector<long>& parents, ze_type_t type, const ZEDB_Statement& sql,
                           ZEDB_Values& results, const std::function<void()>& each)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEOB_IdBatch batch;
    ZEVA_Int kind(type);
    ZEDB_Values binds{};
    for (const ZELI_ListEntry* e = batch.Binds()->Head(); e != nullptr; e = e->Next())
        binds.Add(e->Element());
    binds.Add(&kind);
    for (std::size_t first = 0; first < parents.size(); first += ZEOB_IdBatch::kSize) {
        batch.Fill(parents, first);
        txn.OpenStream(sql, binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            each();
        txn.CloseStream();
    }
    txn.Commit();
}

// One write statement.
void Execute(const ZEDB_Statement& sql, ZELI_List* binds)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(sql, binds);
    txn.Commit();
}

}  // namespace

void ZEOB_Base::AppendColumnsFrom(ZELI_List& results, bool dates)
{
    if (dates) {
        results.Append(&m_creDate, ZELI_REFERENCE);
        results.Append(&m_modDate, ZELI_REFERENCE);
    }
    for (ZEEL_Element* e : {static_cast<ZEEL_Element*>(&m_position), static_cast<ZEEL_Element*>(&m_status),
                            static_cast<ZEEL_Element*>(&m_hidden)})
        results.Append(e, ZELI_REFERENCE);
    for (int n = 1; n <= ZEOB_NUM_ATTRS; ++n)
        results.Append(NumColumn(n), ZELI_REFERENCE);
    if (dates)
        results.Append(&m_dateAttr01, ZELI_REFERENCE);
    for (ZEST_String& s : m_str)
        results.Append(&s, ZELI_REFERENCE);
}

void ZEOB_Base::SelectName()
{
    if (SelectOne(kSelectName, ZEDB_Values{&m_id}, ZEDB_Values{&m_name}) != ZEDB_K_ROW)
        NotFound();
}

void ZEOB_Base::SelectParent()
{
    if (SelectOne(kSelectParent, ZEDB_Values{&m_id}, ZEDB_Values{&m_parent, &m_type, &m_name}) != ZEDB_K_ROW)
        NotFound();
}

void ZEOB_Base::SelectById()
{
    if (Id() == 0)
        NotFound();
    ZEDB_Values results{&m_parent, &m_type, &m_name};
    AppendColumnsFrom(results.List());
    if (SelectOne(kSelectById, ZEDB_Values{&m_id}, results) != ZEDB_K_ROW)
        NotFound();
}

void ZEOB_Base::SelectByIds(const std::vector<long>& ids, const std::function<void()>& each, bool dates)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEOB_IdBatch batch;
    ZEDB_Values results{&m_id, &m_parent, &m_type, &m_name};
    AppendColumnsFrom(results.List(), dates);
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        batch.Fill(ids, first);
        txn.OpenStream(dates ? kSelectByIds : kSelectByIdsWithoutDates, batch.Binds(), results);
        while (txn.Select() == ZEDB_K_ROW)
            each();
        txn.CloseStream();
    }
    txn.Commit();
}

void ZEOB_Base::SelectChildrenOf(const std::vector<long>& parents, ze_type_t type, const std::function<void()>& each)
{
    ZEDB_Values results{&m_id, &m_parent, &m_type, &m_name};
    AppendColumnsFrom(results.List());
    SelectByParentBatches(parents, type, kSelectChildrenOf, results, each);
}

void ZEOB_Base::SelectChildrenById(long parent, ze_type_t type, const std::function<void()>& each)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int key(static_cast<int32_t>(parent));
    ZEVA_Int kind(type);
    ZEDB_Values binds{&key, &kind};
    ZEDB_Values results{&m_id, &m_parent, &m_type, &m_name};
    AppendColumnsFrom(results.List(), false);
    txn.OpenStream(kSelectChildrenById, binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        each();
    txn.CloseStream();
    txn.Commit();
}

std::string ZEOB_Base::ChildColumnsSql(const std::string& columns)
{
    return "SELECT ZE_ID,ZE_PARENT,ZE_POSITION," + columns + " FROM ZE_OBJECT WHERE ZE_PARENT IN " +
        ZEOB_IdBatch::Placeholders() + " AND ZE_TYPE = :" + std::to_string(ZEOB_IdBatch::kSize + 1);
}

void ZEOB_Base::SelectChildColumnsOf(const std::vector<long>& parents, ze_type_t type, const ZEDB_Statement& sql,
                                     const std::vector<ZEEL_Element*>& values, const std::function<void()>& each)
{
    ZEDB_Values results{&m_id, &m_parent, &m_position};
    for (ZEEL_Element* value : values)
        results.Add(value);
    SelectByParentBatches(parents, type, sql, results, each);
}

// The cursor of SelectRowsById: a copy of the first object's row whose
// number columns are read as that object's class reads them: a column the
// class keeps past 32 bits (NumColumn) into a decimal of the cursor's own,
// so a count of any size reads without overflow and is handed on whole.
class ZEOB_Base::RowCursor : public ZEOB_Base {
public:
    explicit RowCursor(ZEOB_Base& first) : ZEOB_Base(first)
    {
        for (int n = 1; n <= ZEOB_NUM_ATTRS; ++n)
            if (first.NumColumn(n) != first.AddrNumAttr(n))
                m_wide[n - 1] = std::make_unique<ZEVANumber>();
    }
    // Gives object the decimals read for the columns it keeps past 32 bits.
    void TakeWide(ZEOB_Base& object) const
    {
        for (int n = 1; n <= ZEOB_NUM_ATTRS; ++n)
            if (m_wide[n - 1] != nullptr)
                if (auto* wide = dynamic_cast<ZEVANumber*>(object.NumColumn(n)))
                    *wide = *m_wide[n - 1];
    }

protected:
    ZEVABaseType* NumColumn(int n) override
    {
        return m_wide[n - 1] != nullptr ? m_wide[n - 1].get() : ZEOB_Base::NumColumn(n);
    }

private:
    std::unique_ptr<ZEVANumber> m_wide[ZEOB_NUM_ATTRS];
};

std::unordered_set<long> ZEOB_Base::SelectRowsById(const std::vector<ZEOB_Base*>& objects, bool dates)
{
    std::unordered_set<long> found;
    if (objects.empty())
        return found;
    // Several objects may name one row (two keys sharing an index).
    std::unordered_map<long, std::vector<ZEOB_Base*>> by_id;
    std::vector<long> ids;
    ids.reserve(objects.size());
    for (ZEOB_Base* object : objects) {
        std::vector<ZEOB_Base*>& same = by_id[object->Id()];
        if (same.empty())
            ids.push_back(object->Id());
        same.push_back(object);
    }
    RowCursor cursor(*objects.front());
    cursor.SelectByIds(
        ids,
        [&] {
            auto each = by_id.find(cursor.Id());
            if (each == by_id.end() || !found.insert(cursor.Id()).second)
                return;
            for (ZEOB_Base* object : each->second) {
                object->TakeRow(cursor, dates);
                cursor.TakeWide(*object);
            }
        },
        dates);
    return found;
}

long ZEOB_Base::SelectChildByType(ze_bool_t must_exist)
{
    ZEDB_Values results{&m_id, &m_name};
    AppendColumnsFrom(results.List());
    if (SelectOne(kSelectChildByType, ZEDB_Values{&m_parent, &m_type}, results) == ZEDB_K_ROW)
        return ZEDB_K_ROW;
    if (must_exist)
        NotFound();
    return ZEOB_MSG_NOT_FOUND;
}

long ZEOB_Base::SelectChildByName(ze_bool_t must_exist)
{
    ZEDB_Values results{&m_id, &m_type};
    AppendColumnsFrom(results.List());
    if (SelectOne(kSelectChildByName, ZEDB_Values{&m_parent, &m_name}, results) == ZEDB_K_ROW)
        return ZEDB_K_ROW;
    if (must_exist)
        NotFound();
    return ZEOB_MSG_NOT_FOUND;
}

long ZEOB_Base::SelectChildByNameType(ze_bool_t must_exist)
{
    if (SelectOne(kSelectChildByNameType, ZEDB_Values{&m_parent, &m_type, &m_name}, ZEDB_Values{&m_id, &m_status}) ==
        ZEDB_K_ROW)
        return ZEDB_K_ROW;
    if (must_exist)
        NotFound();
    return ZEOB_MSG_NOT_FOUND;
}

// The lists name the members of the object at one address. They are kept
// for the few addresses used last, not per object: a collection inserts
// through a handful of cursor objects again and again and finds its lists
// made, while an import that inserts each of thousands of objects once
// would otherwise keep a set of lists (some forty list entries and seven
// texts) alive per object until the whole list of objects is freed, and the
// fresh memory that takes costs more than the statements. An object made
// later at the same address has its members at the same addresses, so the
// lists kept for the address are its lists (but for the number columns a
// class of another kind binds otherwise: checked). An object at a new address
// takes the lists used least recently and aims their entries at its own
// members (a collection inserts each column through a new object).
struct ZEOB_Base::InsertLists {
    explicit InsertLists(ZEOB_Base& object);
    // Aims the lists at object's members, entry by entry.
    void Aim(ZEOB_Base& object);
    // Aims them anew where they are not aimed at object's members: an
    // object of another class made at the address of one whose lists were
    // kept may bind other values for its number columns (NumColumn).
    void Reaim(ZEOB_Base& object)
    {
        if (aimed != InsertMembers(object))
            Aim(object);
    }

    ZEDB_Values existsBinds;
    ZEDB_Values existsResults;
    ZEDB_Values insertBinds;
    // The StrAttr texts as insertBinds binds them (StoredText).
    ZEST_String texts[ZEOB_STR_ATTRS];

    // The lists of the objects used last on this thread (the least recently
    // used replaced first).
    struct Kept;
    static thread_local std::array<Kept, 8> kept;
    static thread_local std::uint64_t uses;

private:
    // The object's members the insert binds, in placeholder order (its
    // texts follow: the lists' own).
    static constexpr std::size_t kMembers = 8 + ZEOB_NUM_ATTRS;
    static std::array<ZEEL_Element*, kMembers> InsertMembers(ZEOB_Base& object);
    // The members the insert's list is aimed at.
    std::array<ZEEL_Element*, kMembers> aimed{};
};

struct ZEOB_Base::InsertLists::Kept {
    const ZEOB_Base* object = nullptr;
    std::unique_ptr<InsertLists> lists;
    std::uint64_t lastUse = 0;
};

thread_local std::array<ZEOB_Base::InsertLists::Kept, 8> ZEOB_Base::InsertLists::kept;
thread_local std::uint64_t ZEOB_Base::InsertLists::uses = 0;

std::array<ZEEL_Element*, ZEOB_Base::InsertLists::kMembers> ZEOB_Base::InsertLists::InsertMembers(ZEOB_Base& o)
{
    std::array<ZEEL_Element*, kMembers> members{&o.m_id,       &o.m_parent, &o.m_type,   &o.m_name,
                                                &o.m_position, &o.m_status, &o.m_hidden, &o.m_newObject};
    for (int i = 0; i < ZEOB_NUM_ATTRS; ++i)
        members[8 + static_cast<std::size_t>(i)] = o.NumColumn(i + 1);
    return members;
}

ZEOB_Base::InsertLists::InsertLists(ZEOB_Base& object)
    : existsBinds{&object.m_parent, &object.m_type, &object.m_name}, existsResults{&object.m_id}, insertBinds{}
{
    aimed = InsertMembers(object);
    for (ZEEL_Element* member : aimed)
        insertBinds.Add(member);
    for (ZEST_String& s : texts)
        insertBinds.Add(&s);
}

void ZEOB_Base::InsertLists::Aim(ZEOB_Base& object)
{
    const auto aim = [](ZEDB_Values& values, const auto& members) {
        const ZELI_ListEntry* entry = values.List().Head();
        for (ZEEL_Element* member : members) {
            values.List().Replace(entry, member);
            entry = entry->Next();
        }
    };
    aim(existsBinds, std::array<ZEEL_Element*, 3>{&object.m_parent, &object.m_type, &object.m_name});
    aim(existsResults, std::array<ZEEL_Element*, 1>{&object.m_id});
    aimed = InsertMembers(object);
    aim(insertBinds, aimed);
}

ZEOB_Base::InsertLists& ZEOB_Base::Lists()
{
    InsertLists::Kept* slot = &InsertLists::kept[0];
    for (InsertLists::Kept& kept : InsertLists::kept) {
        if (kept.object == this) {
            kept.lastUse = ++InsertLists::uses;
            kept.lists->Reaim(*this);
            return *kept.lists;
        }
        if (kept.lastUse < slot->lastUse)
            slot = &kept;
    }
    if (slot->lists)
        slot->lists->Aim(*this);
    else
        slot->lists = std::make_unique<InsertLists>(*this);
    slot->object = this;
    slot->lastUse = ++InsertLists::uses;
    return *slot->lists;
}

long ZEOB_Base::Exists(long by_id)
{
    if (by_id)
        return SelectOne(kExistsById, ZEDB_Values{&m_id}, ZEDB_Values{&m_id}) == ZEDB_K_ROW ? 1 : 0;
    InsertLists& lists = Lists();
    return SelectOne(kExistsByName, lists.existsBinds, lists.existsResults) == ZEDB_K_ROW ? 1 : 0;
}

void ZEOB_Base::Insert()
{
    if (Exists(0)) {
        ZEST_String phrase;
        zeut_get_name(Type(), m_name, phrase);
        zeex_signal_throw<ZEEX_DatabaseException>(ZEOB_MSG_DUPLICATE, phrase);
    }
    ZEDB_ReadWriteRepositoryTxn txn;
    Id(ZERC_RepControl().GetNextId());
    SetNewObjectFlag();
    InsertLists& lists = Lists();
    for (int i = 0; i < ZEOB_STR_ATTRS; ++i)
        StoredText(lists.texts[i], m_str[i]);
    txn.ExecuteSql(kInsert, lists.insertBinds);
    txn.Commit();
}

void ZEOB_Base::Update()
{
    SetNewObjectFlag();
    ZEDB_Values binds{&m_parent, &m_type, &m_name, &m_position, &m_status, &m_hidden, &m_newObject};
    for (int n = 1; n <= ZEOB_NUM_ATTRS; ++n)
        binds.Add(NumColumn(n));
    ZEST_String texts[ZEOB_STR_ATTRS];
    for (int i = 0; i < ZEOB_STR_ATTRS; ++i) {
        StoredText(texts[i], m_str[i]);
        binds.Add(&texts[i]);
    }
    binds.Add(&m_id);
    Execute(kUpdate, binds);
}

void ZEOB_Base::UpdateName()
{
    Execute(kUpdateName, ZEDB_Values{&m_parent, &m_name, &m_id});
}

void ZEOB_Base::UpdateStatus()
{
    SetNewObjectFlag();
    Execute(kUpdateStatus, ZEDB_Values{&m_status, &m_id, &m_newObject});
}

void ZEOB_Base::SelectStatus()
{
    SelectOne(kSelectStatus, ZEDB_Values{&m_id}, ZEDB_Values{&m_status});
}

void ZEOB_Base::UpdateChildStatus()
{
    Execute(kUpdateChildStatus, ZEDB_Values{&m_status, &m_parent, &m_type});
}

void ZEOB_Base::UpdateModDate()
{
    Execute(kUpdateModDate, ZEDB_Values{&m_id});
}

ZEOB_IdBatch::ZEOB_IdBatch() : m_values(kSize)
{
    for (ZEVA_Int& v : m_values)
        m_binds.Append(&v, ZELI_REFERENCE);
}

const std::string& ZEOB_IdBatch::Placeholders()
{
    static const std::string text = [] {
        std::string t = "(";
        for (std::size_t i = 1; i <= kSize; ++i)
            t += (i == 1 ? ":" : ",:") + std::to_string(i);
        return t + ")";
    }();
    return text;
}

void ZEOB_IdBatch::Fill(const std::vector<long>& ids, std::size_t first)
{
    for (std::size_t i = 0; i < kSize; ++i) {
        const std::size_t at = first + i < ids.size() ? first + i : first;
        m_values[i].Set(static_cast<int32_t>(ids[at]));
    }
}

void ZEOB_Base::Delete(long)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.DeleteIfExists(kDelete, ZEDB_Values{&m_id});
    zeob_purge_user_rules(Id());
    txn.Commit();
}

namespace {
int g_commitHolds = 0;
}  // namespace

ZEOB_CommitHold::ZEOB_CommitHold()
{
    ++g_commitHolds;
}

ZEOB_CommitHold::~ZEOB_CommitHold()
{
    --g_commitHolds;
}

bool ZEOB_CommitHold::Held()
{
    return g_commitHolds > 0;
}

void zeob_checkpoint_commit()
{
    if (!ZEOB_CommitHold::Held())
        ZEDB_ConnectionMgr::Repository().Commit();
}

void zeob_require_row(long status)
{
    if (status != ZEDB_K_ROW)
        throw ZEEX_Error(status);
}

long zeob_interval_setting(const char* name)
{
    long interval = 0;
    zeut_getenv(ZEST_String(name), &interval);
    return interval < 2 ? 1 : interval;
}

long zeob_commit_interval()
{
    return zeob_interval_setting("commit_interval");
}

long zeob_progress_interval()
{
    return zeob_interval_setting("work_in_progress_interval");
}

// A counter made while commits are held reads the setting at its first
// count that could commit: a walk inside a held operation (the indexes of a
// table being stored) commits nothing and need not look the setting up.
ZEOB_IntervalCommit::ZEOB_IntervalCommit(Rows rows)
    : m_interval(ZEOB_CommitHold::Held() ? 0 : zeob_commit_interval()), m_rows(rows)
{ }

long ZEOB_IntervalCommit::Interval() const
{
    if (m_interval == 0)
        m_interval = zeob_commit_interval();
    return m_interval;
}

void ZEOB_IntervalCommit::Count()
{
    const long before = m_count++;
    if (m_interval == 0 && ZEOB_CommitHold::Held())
        return;
    if ((m_rows == kEveryNth ? m_count : before) % Interval() == 0)
        zeob_checkpoint_commit();
}

void ZEOB_Base::DeleteByParent(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits;
    // The mask comes back whatever happens.
    struct Restore {
        ZEOB_Base& object;
        unsigned long saved;
        ~Restore() { object.Mod(saved); }
    } restore{*this, m_mod};
    ModOr(ZEOB_K_MOD_CASCADE);
    ZEDB_Values binds{&m_parent, &m_type};
    ZEDB_Values results{&m_id, &m_name};
    txn.OpenStream(kDeleteByParent, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        zeut_refresh();
        Delete(flag);
        commits.After();
    }
    zeob_checkpoint_commit();
    txn.CloseStream();
    txn.Commit();
}

// ---------------------------------------------------------------------------
// Status in the repository

namespace {

using StatusChange = long (ZEOB_Base::*)(long bits);

// Reads the status of object's row, applies change with bits in memory and
// writes the status back, in one read-write transaction.
void RewriteStatus(ZEOB_Base& object, StatusChange change, long bits)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    object.SelectStatus();
    (object.*change)(bits);
    object.UpdateStatus();
    txn.Commit();
}

// The same on a scratch object with the given id.
void RewriteStatus(long id, StatusChange change, long bits)
{
    ZEOB_Base scratch;
    scratch.Id(id);
    RewriteStatus(scratch, change, bits);
}

}  // namespace

void ZEOB_Base::Set_status(long bits)
{
    RewriteStatus(*this, &ZEOB_Base::StatusOr, bits);
}

void ZEOB_Base::Set_status(long id, long bits)
{
    RewriteStatus(id, &ZEOB_Base::StatusOr, bits);
}

void ZEOB_Base::Clear_status(long bits)
{
    RewriteStatus(*this, &ZEOB_Base::StatusClear, bits);
}

void ZEOB_Base::Clear_status(long id, long bits)
{
    RewriteStatus(id, &ZEOB_Base::StatusClear, bits);
}

void zeob_purge_user_rules(long owner)
{
    ZEUR_User_rule::Purge(owner);
}
