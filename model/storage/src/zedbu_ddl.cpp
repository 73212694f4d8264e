// ZEDBU_CvnDbUser: the statement of a database user with its quotas, its
// export into a definition file or the user file, the revalidation and the
// undoing of the analysis's recommendations, and the users' report section.
//
// The initial password of CREATE USER is the setting dbuser_init_pw, and
// only in the user file (Implement): a definition file and an empty setting
// get an empty quoted password, which the server refuses, with a warning
// comment line before the statement. The password is never shown in a
// progress message and the user file is made readable by its owner alone.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zedbu_dbuser.h"
#include "zefm_family.h"
#include "zeob_hierarchy.h"
#include "zeso_msgids.h"
#include "zesm_names.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zest_visible.h"
#include "zewr_report_writer.h"

namespace {

void Line(ZEST_String& text, const std::string& line)
{
    text += ZEST_String("\n");
    text += ZEST_String(line.c_str());
}

std::string SqlName(const ZEST_String& name)
{
    ZEST_String out;
    zesm_build_sql_name(out, name, 0);
    return std::string(out.View());
}

// text as a double-quoted identifier, inner quotes doubled.
std::string Quoted(const ZEST_String& text)
{
    std::string out = "\"";
    for (char c : text.View()) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

bool Missing(const ZEST_String& name)
{
    return name.View().empty() || name.View() == "-999";
}

// A recommended tablespace name as an identifier, or the placeholder 10064
// (which no server takes for a name) when the analysis gave none.
std::string Recommended(const ZEST_String& name)
{
    return Missing(name) ? std::string(zefm_text(ZESO_MSG_TABLESPACE_PLACEHOLDER).View()) : SqlName(name);
}

// A limited quota in the unit the statements and the report give it: the
// repository keeps 2 KB units, the text says kilobytes.
std::string Kilobytes(const ZEDBU_CvnDbUserQuota& quota)
{
    return std::to_string(2LL * quota.Max_Bytes()) + "K";
}

}  // namespace

void ZEDBU_CvnDbUserQuota::Format(ZEST_String& text)
{
    const std::string amount = Max_Bytes() < 0 ? "UNLIMITED" : Kilobytes(*this);
    Line(text, "QUOTA " + amount + " ON " + SqlName(Tablespace_name()));
}

void ZEDBU_CvnDbUser::Password(const ZEST_String& password)
{
    m_password = std::string(password.View());
}

void ZEDBU_CvnDbUser::Format(ZEST_String& text)
{
    const long action = zesm_status(Mod(), Status());
    const bool defaultChange = Changed_flag_is_set(0x2) != 0;
    const bool temporaryChange = Changed_flag_is_set(0x1) != 0;
    if (action == ZESM_NO_ACTION || (action == ZESM_ALTER && !defaultChange && !temporaryChange))
        return;  // nothing to do, or an ALTER with nothing to say
    const std::string name = SqlName(Name());
    text += ZEST_String("\n");
    zefm_progress(ZESO_MSG_USER_FORMAT, Name());
    if (action == ZESM_DROP) {
        text += ZEST_String(("DROP USER " + name + ";").c_str());
        return;
    }
    if (action == ZESM_CREATE) {
        if (m_password.empty()) {
            // The user file says why its setting gave none; a definition
            // file never holds one.
            const long why = m_userFile ? ZESO_MSG_NO_PASSWORD : ZESO_MSG_PASSWORD_NOT_EXPORTED;
            text += ZEST_String(("-- " + std::string(zefm_text(why).View()) + "\n").c_str());
        }
        text += ZEST_String(("CREATE USER " + name).c_str());
        text.IncrLeftMargin(4);
        Line(text, "IDENTIFIED BY " + Quoted(ZEST_String(m_password.c_str())));
        Line(text, "DEFAULT TABLESPACE " + SqlName(Default_ts_name()));
        Line(text, "TEMPORARY TABLESPACE " + SqlName(Temporary_ts_name()));
        for (const ZELI_ListEntry* e = m_quotas.Head(); e != nullptr; e = e->Next()) {
            auto* quota = static_cast<ZEDBU_CvnDbUserQuota*>(e->Element());
            quota->Mod(Mod());
            quota->Format(text);
        }
        text += ZEST_String(";");
        text.DecrLeftMargin(4);
        return;
    }
    text += ZEST_String(("ALTER USER " + name).c_str());
    text.IncrLeftMargin(4);
    if (defaultChange) {
        Line(text, "DEFAULT TABLESPACE " + Recommended(Recom_Default_ts_name()));
        // The user's new objects go there from now on: on a server that
        // enforces quotas its next CREATE would fail without one. A user
        // without a quota there takes the one it has on its present default
        // tablespace (none there: nothing to carry over).
        const ZEDBU_CvnDbUserQuota* present = nullptr;
        bool held = false;
        for (const ZELI_ListEntry* e = m_quotas.Head(); e != nullptr; e = e->Next()) {
            const auto* quota = static_cast<const ZEDBU_CvnDbUserQuota*>(e->Element());
            held = held || quota->Tablespace_name().View() == Recom_Default_ts_name().View();
            if (quota->Tablespace_name().View() == Default_ts_name().View())
                present = quota;
        }
        if (!Missing(Recom_Default_ts_name()) && !held && present != nullptr)
            Line(text,
                 "QUOTA " + std::string(present->Max_Bytes() < 0 ? "UNLIMITED" : Kilobytes(*present)) + " ON " +
                     SqlName(Recom_Default_ts_name()));
    }
    if (temporaryChange)
        Line(text, "TEMPORARY TABLESPACE " + Recommended(Recom_Temporary_ts_name()));
    text += ZEST_String(";");
    text.DecrLeftMargin(4);
}

void ZEDBU_CvnDbUser::Export(ZEWR_Report_writer& writer)
{
    ZEST_String text;
    zefm_work_text(text);
    Format(text);
    zefm_export_text(*this, text, writer);
}

void ZEDBU_CvnDbUser::ExportRepositoryDbUsers(ZEWR_Report_writer& writer)
{
    std::vector<long> ids = zefm_child_ids(Parent(), Type(), ZEFM_BY_NAME, 0);
    std::erase_if(ids, [&](long id) { return m_leftOut.count(id) != 0; });
    // Another class reads its users as its own Select does, one by one.
    if (typeid(*this) != typeid(ZEDBU_CvnDbUser)) {
        for (long id : ids) {
            zeut_refresh();
            Id(id);
            Select();
            Export(writer);
            Purge();
        }
        return;
    }
    // The users' rows and their quotas are read a batch at a time (one
    // statement for the users' rows, one for their quotas); each user is
    // then exported as Select would have left it, but for the values no
    // statement shows: the dates and the quotas' columns but tablespace,
    // limit and order. A user whose row is gone is read alone and fails as
    // Select fails.
    static const ZEDB_Statement quotaColumns(ChildColumnsSql("ZE_NAME,ZE_NUM_ATTR_03").c_str());
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        const std::vector<long> batch(
            ids.begin() + static_cast<std::ptrdiff_t>(first),
            ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), first + ZEOB_IdBatch::kSize)));
        std::vector<ZEDBU_CvnDbUser> rows(batch.size());
        std::vector<ZEOB_Base*> objects;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            rows[i].Id(batch[i]);
            objects.push_back(&rows[i]);
        }
        const std::unordered_set<long> found = SelectRowsById(objects, false);
        std::unordered_map<long, std::vector<std::unique_ptr<ZEDBU_CvnDbUserQuota>>> quotas;
        if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS))
            quotas = zefm_export_children<ZEDBU_CvnDbUserQuota>(batch, quotaColumns, [](ZEDBU_CvnDbUserQuota& q) {
                return std::vector<ZEEL_Element*>{q.AddrTablespace_name(), q.AddrMax_Bytes()};
            });
        for (std::size_t i = 0; i < batch.size(); ++i) {
            zeut_refresh();
            Id(batch[i]);
            if (found.count(batch[i]) == 0) {
                Select();
            } else {
                TakeRow(rows[i]);
                if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
                    Purge();
                    for (std::unique_ptr<ZEDBU_CvnDbUserQuota>& quota : quotas[batch[i]])
                        m_quotas.Append(quota.release(), ZELI_REFERENCE);
                }
            }
            Export(writer);
            Purge();
        }
    }
    txn.Commit();
}

void ZEDBU_CvnDbUser::ValidateRepositoryDbUsers(long mask)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    zefm_revalidate_children(Parent(), Type(), mask, ZESO_MSG_USER_VALIDATE, ZEFM_COMMIT_INTERVAL, [this](long id) {
        ZEDBU_CvnDbUser user;
        user.Mod(Mod());
        user.Id(id);
        user.Select();
        user.StatusOr(ZEOB_K_STATUS_INVALID);
        user.Update();
    });
    txn.Commit();
}

void ZEDBU_CvnDbUser::ResetRepositoryDbUsers()
{
    struct Row {
        long id, status;
    };
    std::vector<Row> rows;
    {
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEVA_Int id(-999), status(0);
        ZEDB_Values binds{AddrParent(), AddrType()}, results{&id, &status};
        txn.OpenStream(
            ZEST_String("SELECT ZE_ID,ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_ID"),
            binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            rows.push_back({id.Int(), status.Int()});
        txn.CloseStream();
        txn.Commit();
    }
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits;
    for (const Row& row : rows) {
        if (zesm_status(Mod(), row.status) == ZESM_NO_ACTION)
            continue;
        const long status = row.status & ~(ZEOB_K_STATUS_INVALID | 0x10);
        ZEVA_Int statusValue(status), newObject((status & 0x8) != 0 ? 1 : 0), id(row.id);
        txn.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_STATUS = :1, ZE_NEW_OBJECT = :2, ZE_NUM_ATTR_15 = 0, "
                               "ZE_STR_ATTR_03 = '-999', ZE_STR_ATTR_04 = '-999' WHERE ZE_ID = :3"),
                   ZEDB_Values{&statusValue, &newObject, &id});
        commits.After();
    }
    txn.Commit();
}

void ZEDBU_CvnDbUser::WriteDbUsers(ZEWR_Report_writer& writer)
{
    zefm_report_open(writer, ZESO_MSG_TITLE_USERS,
                     {{1, 31, ZESO_MSG_HEAD_USER},
                      {33, 31, ZESO_MSG_HEAD_DEFAULT_TS},
                      {66, 31, ZESO_MSG_HEAD_TEMPORARY_TS},
                      {99, 45, ZESO_MSG_HEAD_QUOTA}});
    const long mod = Mod();
    for (long id : zefm_child_ids(Parent(), Type(), ZEFM_BY_NAME, 0)) {
        ZEDBU_CvnDbUser user;
        user.Mod(mod | ZEOB_K_MOD_DEPENDENTS);
        user.Id(id);
        user.Select();
        zefm_progress(ZESO_MSG_USER_REPORT, user.Name());
        user.DbUsers_Summary(writer);
    }
    zefm_report_close(writer, 4);
}

void ZEDBU_CvnDbUser::DbUsers_Summary(ZEWR_Report_writer& writer)
{
    // Names as a person reads them: control characters shown.
    writer.Set(2, 1, ZEST_String(zest_visible(SqlName(Name())).c_str()));
    writer.Set(2, 2, ZEST_String(zest_visible(SqlName(Default_ts_name())).c_str()));
    writer.Set(2, 3, ZEST_String(zest_visible(SqlName(Temporary_ts_name())).c_str()));
    writer.Set(2, 4, ZEST_String(""));
    if (m_quotas.Count() == 0) {
        writer.Write(2);
        return;
    }
    for (const ZELI_ListEntry* e = m_quotas.Head(); e != nullptr; e = e->Next()) {
        const auto* quota = static_cast<const ZEDBU_CvnDbUserQuota*>(e->Element());
        const ZEST_String amount =
            quota->Max_Bytes() < 0 ? zefm_text(ZESO_MSG_QUOTA_UNLIMITED) : ZEST_String(Kilobytes(*quota).c_str());
        ZEST_String tablespace, line;
        zesm_build_sql_name(tablespace, quota->Tablespace_name(), 0);
        line.Format(ZESO_MSG_QUOTA_LINE, ZEST_Arg(amount), ZEST_Arg(zest_visible(tablespace)));
        writer.Set(2, 4, line);
        writer.Write(2);
        for (long f : {1L, 2L, 3L})
            writer.Set(2, f, ZEST_String(""));
    }
}

void ZEDBU_CvnDbUser::Implement(ZEWR_Report_writer& writer)
{
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Parent(), &hierarchy);
    auto level = [&](long n) { return n < hierarchy.count ? hierarchy.names[n] : ZEST_String(""); };
    writer.Standard_header(ZESO_MSG_USER_FILE_TITLE, 0, ZEST_String("--"), 7125, level(0), 7126, level(1), 0,
                           ZEST_String(""));
    writer.Open();
    // The file may carry the initial password: its owner alone reads it.
    // Nothing is written before the first line, so it is empty now (a
    // writer into a buffer has no file: nothing to change).
    if (writer.WriteBuffer() == 0)
        (void)chmod(writer.File_name().Text(), S_IRUSR | S_IWUSR);
    ZEST_String password;
    zeut_getenv(ZEST_String("dbuser_init_pw"), password);
    Password(password);
    m_userFile = true;
    try {
        ExportRepositoryDbUsers(writer);
    } catch (...) {
        m_userFile = false;
        Password(ZEST_String(""));
        throw;
    }
    m_userFile = false;
    Password(ZEST_String(""));
    // The header goes out with the first line: a file without statements
    // holds it too.
    writer.Blank_line();
    writer.Close();
}

void ZEDBU_CvnDbUser::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(RowDefault_ts_name);
    AddAttribute(RowTemporary_ts_name);
    for (const ZELI_ListEntry* e = m_quotas.Head(); e != nullptr; e = e->Next()) {
        auto* quota = static_cast<ZEDBU_CvnDbUserQuota*>(e->Element());
        quota->Create_Quota_label();
        ZEVABaseType* value = quota->AddrMax_Bytes();
        if (quota->Is_unlimited()) {
            if (AddrUnlimited() == nullptr)
                Create_Unlimited_String();
            value = AddrUnlimited();
        }
        AddAttribute(value, *quota->Quota_label(), 1, nullptr, nullptr, nullptr);
    }
}
