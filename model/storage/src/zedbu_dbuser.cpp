// ZEDBU_CvnDbUser and ZEDBU_CvnDbUserQuota: rows, loading, collection from
// the target's SYS.DBA_USERS and SYS.DBA_TS_QUOTAS, the analysis's
// write-back and counts.
#include "zedbu_dbuser.h"

#include <memory>
#include <string>
#include <vector>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zefm_family.h"
#include "zemm_message.h"
#include "zeso_msgids.h"
#include "zeva_float.h"

namespace {

// The text of message id with one argument (none when arg is null).
std::unique_ptr<ZEST_String> MessageText(long id, const ZEST_String* arg)
{
    std::unique_ptr<ZEMM_Message> message(ZEMM_Message::NewMessage(id));
    if (arg != nullptr)
        message->AddArg(*arg);
    // The text goes into a string of its own because the message object is destroyed on return.
    return std::make_unique<ZEST_String>(message->Message());
}

}  // namespace

// ---- Quotas.

ZEDBU_CvnDbUserQuota::ZEDBU_CvnDbUserQuota()
{
    Type(ZE_K_OBJ_DB_USER_QUOTA);
    Hidden(1);
}

ZEDBU_CvnDbUserQuota::ZEDBU_CvnDbUserQuota(const ZEDBU_CvnDbUserQuota& other)
    : ZEOB_Base(other), ZEEL_Element(other) { }

void ZEDBU_CvnDbUserQuota::Create_Quota_label()
{
    // The label is built from the tablespace name of the moment and does not follow later changes;
    // AttributesOnEdit rebuilds it for each quota it shows.
    m_label = MessageText(ZESO_MSG_QUOTA_LABEL, &Tablespace_name());
}

void ZEDBU_CvnDbUserQuota::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Validate();
    if (Mod_is_set(ZEOB_K_MOD_REPLACE) && Exists(0)) {
        // The old row's removal must not be committed on its own: if the insert below fails, both
        // have to be undone together.
        ZEOB_CommitHold hold;
        Delete(1);
    }
    ZEOB_Base::Insert();
    txn.Commit();
}

void ZEDBU_CvnDbUserQuota::Select()
{
    SelectById();
}

void ZEDBU_CvnDbUserQuota::Delete(long /*flag*/)
{
    ZEOB_Base::Delete(0);
}

void ZEDBU_CvnDbUserQuota::Validate()
{
    zefm_validate(*this, [] {});
}

void ZEDBU_CvnDbUserQuota::LoadRepositoryDbUserQuotas(ZELI_List& list)
{
    zefm_load(*this, list, ZEFM_BY_POSITION, 0);
}

void ZEDBU_CvnDbUserQuota::CollectTargetDbUserQuotas(ZELI_List& list)
{
    ZEDB_ReadOnlyTargetTxn txn;
    // The byte counts are read as they are and turned into 2 KB units here:
    // rounded down, and an unlimited quota (negative) stays unlimited.
    const ZEST_String sql(("SELECT TABLESPACE_NAME, BYTES, MAX_BYTES FROM " +
                           ZECO_TargetSession::TargetView("SYS.DBA_TS_QUOTAS") + " WHERE USERNAME = :1")
                              .c_str());
    ZEVAFloat bytes(-999), maxBytes(-999);
    list.SetDefaultCopyAction(ZELI_REFERENCE);
    struct Row {
        ZEST_String tablespace;
        double bytes, maxBytes;
    };
    // The statement writes each row into this object's own tablespace name and the two scratch
    // floats, so the values are copied out before the next Select overwrites them.
    std::vector<Row> rows;
    ZEDB_Values binds{AddrUser_name()}, results{AddrTablespace_name(), &bytes, &maxBytes};
    txn.OpenStream(sql, binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        rows.push_back({Tablespace_name(), bytes, maxBytes});
    txn.CloseStream();
    txn.Commit();
    for (const Row& row : rows) {
        // Each quota starts as a copy of this object, which carries the user name over; only the
        // tablespace and the two sizes differ per row.
        auto quota = std::make_unique<ZEDBU_CvnDbUserQuota>(*this);
        quota->Tablespace_name(row.tablespace);
        ZEST_String what(User_name());
        what += ZEST_String(".");
        what += row.tablespace;
        // 5000 bytes used, for example, are 2.44 units of 2048 bytes and are kept as 2. Format
        // later doubles the limit to get kilobytes: a MAX_BYTES of 1048576 is kept as 512 and
        // written as 1024K.
        quota->Bytes_Used(zefm_size_units(row.bytes, what));
        // A quota of a part unit stays a quota (0 would remove it).
        quota->Max_Bytes(zefm_size_units(row.maxBytes, what, true));
        // Until this point the unique_ptr frees the quota if a conversion throws; from here the
        // list entry is its only holder, and Purge_list is the way to get rid of it.
        list.Append(quota.release(), ZELI_REFERENCE);
    }
}

void ZEDBU_CvnDbUserQuota::Purge_list(ZELI_List& list)
{
    zefm_purge_list<ZEDBU_CvnDbUserQuota>(list);
}

// ---- Users.

ZEDBU_CvnDbUser::ZEDBU_CvnDbUser()
{
    Type(ZE_K_OBJ_DB_USER);
    NameLength(30);
    Default_ts_name(ZEST_String("SYSTEM"));
    Temporary_ts_name(ZEST_String("SYSTEM"));
    // "-999" marks a recommendation not made. The DDL code tests for it and writes a placeholder
    // instead of a tablespace name.
    Recom_Default_ts_name(ZEST_String("-999"));
    Recom_Temporary_ts_name(ZEST_String("-999"));
}

// The quotas are not copied: the new user starts with an empty list, which Collect or Select
// fills. The unlimited text is duplicated because each user owns its own.
ZEDBU_CvnDbUser::ZEDBU_CvnDbUser(const ZEDBU_CvnDbUser& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_isSystem(other.m_isSystem)
{
    if (other.m_unlimited)
        m_unlimited = std::make_unique<ZEST_String>(*other.m_unlimited);
}

ZEDBU_CvnDbUser::~ZEDBU_CvnDbUser()
{
    Purge();
}

void ZEDBU_CvnDbUser::Create_Unlimited_String()
{
    // Made on demand: AttributesOnEdit calls this at the first unlimited quota, when there is no
    // text yet.
    m_unlimited = MessageText(ZESO_MSG_UNLIMITED_QUOTA, nullptr);
}

void ZEDBU_CvnDbUser::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Validate();
    if (Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        // A separate object looks up and deletes the stored user, so the values about to be
        // inserted are not disturbed.
        ZEDBU_CvnDbUser stored;
        stored.Parent(Parent());
        stored.Name(Name());
        if (stored.Exists(0)) {
            // Part of this insert: the caller's transaction decides.
            ZEOB_CommitHold hold;
            stored.Delete(0);
        }
    }
    // The user's row goes in before the quotas, since each quota takes Id() as its parent.
    ZEOB_Base::Insert();
    for (const ZELI_ListEntry* e = m_quotas.Head(); e != nullptr; e = e->Next()) {
        auto* quota = static_cast<ZEDBU_CvnDbUserQuota*>(e->Element());
        quota->Parent(Id());
        quota->User_name(Name());
        quota->Insert();
    }
    txn.Commit();
}

void ZEDBU_CvnDbUser::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEDBU_CvnDbUserQuota quotas;
    // This quota object stands for no row; it only carries the parent id by which all of the
    // user's quotas are deleted, ahead of the user's own row.
    quotas.Parent(Id());
    // Insert passes 0 when it replaces a user, so no delete message appears in that case.
    if (flag != 0)
        zefm_progress(ZESO_MSG_USER_DELETE, Name());
    quotas.DeleteByParent(flag);
    ZEOB_Base::Delete(flag);
    txn.Commit();
}

void ZEDBU_CvnDbUser::SelectIdByName()
{
    zefm_select_id_by_name(*this);
}

void ZEDBU_CvnDbUser::SelectByName()
{
    // Select reads by id, so the id has to be found from the name first.
    SelectIdByName();
    Select();
}

void ZEDBU_CvnDbUser::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    SelectById();
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
        // Quotas from an earlier Select or Collect are dropped first; otherwise they would stay in
        // the list beside the ones loaded now.
        Purge();
        ZEDBU_CvnDbUserQuota quotas;
        quotas.Parent(Id());
        quotas.LoadRepositoryDbUserQuotas(m_quotas);
    }
    txn.Commit();
}

void ZEDBU_CvnDbUser::Update()
{
    Validate();
    ZEOB_Base::Update();
}

void ZEDBU_CvnDbUser::Update_recommendations()
{
    // Unlike Update, this writes only the status, the new-object flag, the change flags and the
    // two recommended tablespaces. ResetRepositoryDbUsers puts the last three back to 0 and
    // "-999".
    ZEDB_ReadWriteRepositoryTxn txn;
    // Has to come before the statement, which binds the flag's address.
    SetNewObjectFlag();
    ZEVA_Int status(Status());
    // A recommendation not made is NULL, as the object row stores it.
    ZEOB_StoredTexts stored;
    txn.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_STATUS = :1, ZE_NEW_OBJECT = :2, ZE_NUM_ATTR_15 = :3, "
                           "ZE_STR_ATTR_03 = :4, ZE_STR_ATTR_04 = :5 WHERE ZE_ID = :6"),
               ZEDB_Values{&status, AddrNewObjectFlag(), AddrChanged_flags(), stored(Recom_Default_ts_name()),
                           stored(Recom_Temporary_ts_name()), AddrId()});
    txn.Commit();
}

void ZEDBU_CvnDbUser::LoadRepositoryDbUsers(ZELI_List& list, long mask)
{
    zefm_load(*this, list, ZEFM_BY_NAME, mask, ZESO_MSG_USER_LOAD);
}

void ZEDBU_CvnDbUser::Collect(ze_bool_t from_target)
{
    // CollectTargetDbUsers passes 0 because its listing already supplied both tablespaces. The
    // quotas below are read from the target in either case, if the modifier asks for them.
    if (from_target) {
        ZEDB_ReadOnlyTargetTxn txn;
        zeob_require_row(
            txn.Select(ZEST_String(("SELECT DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE FROM " +
                                    ZECO_TargetSession::TargetView("SYS.DBA_USERS") + " WHERE USERNAME = :1")
                                       .c_str()),
                       ZEDB_Values{AddrName()}, ZEDB_Values{AddrDefault_ts_name(), AddrTemporary_ts_name()}));
        txn.Commit();
    }
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
        Purge();
        ZEDBU_CvnDbUserQuota quotas;
        // The target knows the owner by name, not by repository id; Insert sets the quotas' parent
        // later.
        quotas.User_name(Name());
        quotas.CollectTargetDbUserQuotas(m_quotas);
    }
}

void ZEDBU_CvnDbUser::CollectTargetDbUsers()
{
    ZEDB_ReadOnlyTargetTxn target;
    ZEDB_ReadWriteRepositoryTxn txn;
    // The users are listed first: each is then collected with statements of
    // its own and committed on the interval.
    struct Row {
        ZEST_String name, defaultTs, temporaryTs;
    };
    std::vector<Row> rows;
    {
        // The listing fills a scratch user, because this object is the template copied for each
        // user below and must keep its values.
        ZEDBU_CvnDbUser row;
        ZEDB_Values results{row.AddrName(), row.AddrDefault_ts_name(), row.AddrTemporary_ts_name()};
        target.OpenStream(ZEST_String(("SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE FROM " +
                                       ZECO_TargetSession::TargetView("SYS.DBA_USERS") + " ORDER BY USERNAME")
                                          .c_str()),
                          nullptr, results);
        while (target.Select() == ZEDB_K_ROW)
            rows.push_back({row.Name(), row.Default_ts_name(), row.Temporary_ts_name()});
        target.CloseStream();
    }
    // Commits happen during the loop, so a failure part way can leave the earlier users stored.
    // Running again with the replace modifier exchanges them instead of adding them twice.
    ZEOB_IntervalCommit commits;
    long position = 0;
    for (const Row& row : rows) {
        zefm_progress(ZESO_MSG_USER_COLLECT, row.name);
        ZEDBU_CvnDbUser user(*this);
        user.Name(row.name);
        user.Default_ts_name(row.defaultTs);
        user.Temporary_ts_name(row.temporaryTs);
        // Positions count from 0 in the USERNAME order of the listing.
        user.Position(position++);
        user.Collect(0);
        user.Insert();
        commits.After();
    }
    target.Commit();
    zeob_checkpoint_commit();
    txn.Commit();
}

void ZEDBU_CvnDbUser::GetDbUserInfo()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int parent(Parent()), type(Type());
    // Counts the users under the same parent that share this default tablespace; this user is
    // among them once it is stored.
    txn.Select(ZEST_String("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT=:1 AND ZE_TYPE=:2 AND ZE_STR_ATTR_01=:3"),
               ZEDB_Values{&parent, &type, AddrDefault_ts_name()}, ZEDB_Values{&m_defaultCount});
    // Only a single user of the tablespace is looked up by name: a count of 1 with the name SYSTEM
    // sets m_isSystem to 1, and a count of 1 with another name sets it to 0.
    if (m_defaultCount.Int() == 1) {
        // Into a scratch value: the user keeps its own name.
        ZEST_String alone;
        txn.Select(ZEST_String("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT=:1 AND ZE_TYPE=:2 AND ZE_STR_ATTR_01=:3"),
                   ZEDB_Values{&parent, &type, AddrDefault_ts_name()}, ZEDB_Values{&alone});
        m_isSystem = alone.View() == "SYSTEM" ? 1 : 0;
    }
    txn.Select(ZEST_String("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT=:1 AND ZE_TYPE=:2 AND ZE_STR_ATTR_02=:3"),
               ZEDB_Values{&parent, &type, AddrTemporary_ts_name()}, ZEDB_Values{&m_temporaryCount});
    txn.Commit();
}

void ZEDBU_CvnDbUser::Purge()
{
    // The entries were appended by reference, so the quotas have to be released here; the
    // destructor relies on this too.
    ZEDBU_CvnDbUserQuota::Purge_list(m_quotas);
}

void ZEDBU_CvnDbUser::Purge_list(ZELI_List& list)
{
    zefm_purge_list<ZEDBU_CvnDbUser>(list);
}

void ZEDBU_CvnDbUser::Validate()
{
    zefm_validate(*this, [] {});
}

void ZEDBU_CvnDbUser::AddFromUI()
{
    // The checks for an added user come before anything is written; Insert then runs the ordinary
    // Validate as well.
    zefm_validate_added(*this);
    Insert();
}
