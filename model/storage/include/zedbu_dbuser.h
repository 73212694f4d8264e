// ZEDBU_CvnDbUser: a user account of the target database, a ZE_OBJECT row of
// type 506 under the database, with its tablespace quotas
// (ZEDBU_CvnDbUserQuota, hidden rows of type 507 under the user).
//
// User columns: ZE_NAME the user name (30), ZE_POSITION the order of
// collection, ZE_NUM_ATTR_01 Default_ts, 02 Temporary_ts (numbers nothing
// reads), 15 Changed_flags (0x2 default, 0x1 temporary tablespace to
// change); ZE_STR_ATTR_01 Default_ts_name, 02 Temporary_ts_name (as
// collected), 03 Recom_Default_ts_name, 04 Recom_Temporary_ts_name (as
// recommended by the analysis; "-999" when none).
//
// Quota columns: ZE_NAME the tablespace, ZE_HIDDEN 1, ZE_STR_ATTR_01
// User_name, ZE_NUM_ATTR_01 Database, 02 Bytes_Used and 03 Max_Bytes in
// 2 KB units (Max_Bytes -1: unlimited).
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zeso_msgids.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEWR_Report_writer;

class ZEDBU_CvnDbUserQuota : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 507, hidden, no label.
    ZEDBU_CvnDbUserQuota();
    // The ZEOB_Base part; the label is not shared.
    ZEDBU_CvnDbUserQuota(const ZEDBU_CvnDbUserQuota& other);
    ~ZEDBU_CvnDbUserQuota() override = default;
    ZEEL_Element* Clone() const override { return new ZEDBU_CvnDbUserQuota(*this); }

    const ZEST_String& Tablespace_name() const { return Name(); }
    const ZEST_String& Tablespace_name(const ZEST_String& t) { return Name(t); }
    ZEOB_STR_ATTRIBUTE(User_name, 1, 30, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Database, 1, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Bytes_Used, 2, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Max_Bytes, 3, ZEOB_ANY, 0, 0);
    ZEST_String* AddrTablespace_name() { return AddrName(); }
    // 1 when the quota is unlimited (Max_Bytes negative, not missing).
    long Is_unlimited() const { return Max_Bytes() < 0 && Max_Bytes() != -999 ? 1 : 0; }

    // Message 10075 with the tablespace, kept as the label (replacing any).
    void Create_Quota_label();
    const ZEST_String* Quota_label() const { return m_label.get(); }

    // In a read-write transaction: Validate; with Mod 0x1 an existing row of
    // the parent and name is deleted first; ZEOB_Base::Insert (7058).
    void Insert();
    // The row by id (7053).
    void Select();
    // The row and its user rules; the argument is not used.
    void Delete(long flag) override;
    // The validation frame; a quota makes no checks of its own.
    void Validate() override;
    // Appends the stored quotas of the user (Parent) in position order.
    void LoadRepositoryDbUserQuotas(ZELI_List& list);
    // Appends the target's quotas of User_name (SYS.DBA_TS_QUOTAS) as copies
    // of this template, by reference; sizes in 2 KB units (7088 when too
    // large), an unlimited quota -1. Writes nothing.
    void CollectTargetDbUserQuotas(ZELI_List& list);
    static void Purge_list(ZELI_List& list);
    // Appends a line end and "QUOTA nK ON ts" (the stored 2 KB units as
    // kilobytes; UNLIMITED when Max_Bytes is negative), the tablespace as an
    // SQL name.
    void Format(ZEST_String& text);

    static long HasContainers() { return 0; }
    static void Containers(long* array) { LoadObjectList(array, {0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {507, 0}); }

private:
    std::unique_ptr<ZEST_String> m_label;
};

class ZEDBU_CvnDbUser : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 506, name limit 30, tablespaces "SYSTEM", recommendations "-999",
    // counts and Is_system 0, no quotas, no unlimited text.
    ZEDBU_CvnDbUser();
    // The ZEOB_Base part and Is_system; counts 0, no quotas, the unlimited
    // text copied (not shared).
    ZEDBU_CvnDbUser(const ZEDBU_CvnDbUser& other);
    // Purges the quotas.
    ~ZEDBU_CvnDbUser() override;
    ZEEL_Element* Clone() const override { return new ZEDBU_CvnDbUser(*this); }

    ZEOB_STR_ATTRIBUTE(Default_ts_name, 1, 30, ZESO_MSG_LABEL_DEFAULT_TS, ZEUI_K_READONLY);
    ZEOB_STR_ATTRIBUTE(Temporary_ts_name, 2, 30, ZESO_MSG_LABEL_TEMPORARY_TS, ZEUI_K_READONLY);
    ZEOB_STR_ATTRIBUTE(Recom_Default_ts_name, 3, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Recom_Temporary_ts_name, 4, 30, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Default_ts, 1, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Temporary_ts, 2, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Changed_flags, 15, ZEOB_ANY, 0, 0);
    long Default_ts_count() const { return m_defaultCount.Int(); }
    long Temporary_ts_count() const { return m_temporaryCount.Int(); }
    long Is_system() const { return m_isSystem; }
    long Is_system(long v) { return m_isSystem = v; }
    ZELI_List* Quotas() { return &m_quotas; }
    long Quota_count() const { return m_quotas.Count(); }
    ZEST_String* AddrUnlimited() { return m_unlimited.get(); }

    ZEVA_Int* AddrDefault_ts_count() { return &m_defaultCount; }
    ZEVA_Int* AddrTemporary_ts_count() { return &m_temporaryCount; }

    // Changed_flags |= bits, &= ~bits, & bits; in memory only.
    long ChangedFlagsSet(long bits) { return Changed_flags(Changed_flags() | bits); }
    long ChangedFlagsClear(long bits) { return Changed_flags(Changed_flags() & ~bits); }
    long Changed_flag_is_set(long bits) const { return Changed_flags() & bits; }
    // Message 10074, kept as the unlimited text (replacing any).
    void Create_Unlimited_String();

    // In one read-write transaction: Validate; with Mod 0x1 a stored user of
    // the same name is deleted with its quotas first; ZEOB_Base::Insert
    // (7058); then each quota under the new id with the user's name.
    void Insert();
    // In one read-write transaction: the quotas (DeleteByParent, progress
    // 10059 when flag is non-zero), then the row and its user rules.
    void Delete(long flag) override;
    // By parent and name (7053; any other status thrown), then Select.
    void SelectByName();
    void SelectIdByName();
    // The row by id; with Mod 0x4000 the quota list is emptied and loaded.
    void Select();
    // Validate, then ZEOB_Base::Update; quotas are not written.
    void Update();
    // Writes the analysis's results: status, new-object flag (from 0x8),
    // Changed_flags and the two recommended names.
    void Update_recommendations();
    // On a template (Parent, Type): appends the stored users in name order
    // with the template's Mod (status mask as zefm_load); progress 10057.
    void LoadRepositoryDbUsers(ZELI_List& list, long mask);
    // from_target: the tablespaces from SYS.DBA_USERS (a user the target
    // does not list: the fetch status thrown). With Mod 0x4000 the quotas
    // are collected into the list (emptied first). Writes nothing.
    void Collect(ze_bool_t from_target);
    // On a template (Parent, Status, Mod): every user of the target in name
    // order, positions from 0, collected and inserted; commits every
    // commit_interval users; progress 10058.
    void CollectTargetDbUsers();
    // For the analysis: the number of users of the database on this user's
    // default and temporary tablespace; Is_system when it is the only one
    // on its default tablespace (1 for "SYSTEM", else 0). Name is kept.
    void GetDbUserInfo();
    // Frees the quotas and empties the list.
    void Purge();
    static void Purge_list(ZELI_List& list);
    // The validation frame; a user makes no checks of its own.
    void Validate() override;
    // The edit page's attributes: the header ones (the name editable only
    // while adding), then read-only the default and temporary tablespaces
    // and, per quota in list order, its Max_Bytes labelled 10075 with the
    // quota's tablespace (an unlimited quota shows the Unlimited text).
    void AttributesOnEdit(long adding) override;
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, Insert.
    void AddFromUI() override;

    // ---- Statements, reset, report and the user file (zedbu_ddl.cpp).
    // The initial password CREATE USER writes (as a quoted identifier);
    // empty (the default): an empty password the server refuses, after a
    // warning comment line (10250 in the user file, 10253 in a definition
    // file, which never holds a password). Kept in memory only.
    void Password(const ZEST_String& password);
    // Appends the statement (progress 10060, the name only): nothing for
    // action 64; "DROP USER name;"; CREATE USER with IDENTIFIED BY, the
    // collected DEFAULT and TEMPORARY TABLESPACE and the quotas' lines;
    // ALTER USER with the recommended DEFAULT (Changed_flags 0x2) and
    // TEMPORARY (0x1) TABLESPACE, a missing name as the placeholder 10064;
    // nothing at all for an ALTER without a change. Names are SQL names.
    void Format(ZEST_String& text);
    // The statement into a definition file; the user rules too with Mod
    // 0x80.
    void Export(ZEWR_Report_writer& writer);
    // On a template (Parent, Type, Mod): every user of the database in name
    // order read into the template (quotas with Mod 0x4000) and exported.
    void ExportRepositoryDbUsers(ZEWR_Report_writer& writer);
    // The users ExportRepositoryDbUsers leaves out: those whose
    // recommendation the analyst rejected.
    void LeaveOut(std::unordered_set<long> ids) { m_leftOut = std::move(ids); }
    // On a template: every user (mask as zefm_load; progress 10061) marked,
    // validated and rewritten, each committed.
    void ValidateRepositoryDbUsers(long mask);
    // On a template (Parent, Type, Mod): every user with a DDL action gets
    // status bits 0x1 and 0x10 cleared, the new-object flag from 0x8,
    // Changed_flags 0 and both recommended names "-999"; commits every
    // commit_interval users.
    void ResetRepositoryDbUsers();
    // On a template (Parent): the users' section of a report (title 10065;
    // user, default and temporary tablespace, one quota per line).
    void WriteDbUsers(ZEWR_Report_writer& writer);
    // The lines of this user in the section: the first with its name and
    // tablespaces, one per quota (10070 with the amount in kilobytes,
    // "1024K"; 10071 when unlimited).
    void DbUsers_Summary(ZEWR_Report_writer& writer);
    // On a template (Parent the database, Mod): the user file on a writer
    // not yet open: the standard header (title 10063, session, database),
    // the statements of ExportRepositoryDbUsers with the password of the
    // setting dbuser_init_pw; the file is made readable by its owner only.
    // Closes the writer.
    void Implement(ZEWR_Report_writer& writer);

    static long HasContainers() { return 0; }
    static void Containers(long* array) { LoadObjectList(array, {0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {9998, 506, 507, 0}); }

private:
    ZEVA_Int m_defaultCount{0};
    ZEVA_Int m_temporaryCount{0};
    long m_isSystem = 0;
    ZELI_List m_quotas{ZELI_REFERENCE};
    std::unique_ptr<ZEST_String> m_unlimited;
    std::string m_password;
    bool m_userFile = false;  // Implement is writing the user file
    std::unordered_set<long> m_leftOut;
};
