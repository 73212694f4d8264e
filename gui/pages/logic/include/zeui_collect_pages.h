// The Database, Instance, Environment and Workload pages of the Setup
// Collection sheet (their windows: zeui_collect_view.h): each page's
// choices, the rules that enable its controls from the session's tuning
// focus and its source, its status line, and what its OK writes into the
// collection driver (the bits below, the switch of its class, its file
// names). Every apply first clears what the page owns in the driver.
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zeui_collect_options.h"

class ZECO_CollectItem;

// The session's eight focus areas in the order of its focus fields (SGA,
// parallel query, I/O, sort, SQL tuning, access methods, sizing,
// placement).
struct ZEUI_Focus {
    bool sga = false, pquery = false, io = false, sort = false, sql = false, access = false, sizing = false,
         placement = false;
    static ZEUI_Focus Of(const ZEOB_Tunesession& session);
    bool Any() const { return sga || pquery || io || sort || sql || access || sizing || placement; }
};

// ---- Database (template 280).
class ZEUI_CollectDatabase : public ZEUI_CollectOptionsPage {
public:
    explicit ZEUI_CollectDatabase(ZEUI_CollectSheet& sheet);
    bool ApplyCollectOptions(ZECO_Collect& driver) override;
    void Clicked(int id) override;
    void Edited(int id, const std::string& text, ZEUI_EditNotice notice) override;
    void Selected(int id, const std::vector<int>& selected) override;

    long SelectedInstance() const { return m_instance; }

private:
    void SetSource(bool instance);
    void ApplyFocus();
    void UpdateKwfGroup();
    void UpdateSqlGroup();
    void EvaluateInstanceSource();
    void EvaluateFileSource();
    bool AnyPart() const;
    bool AnySqlPart() const;

    ZEUI_Focus m_focus;
    long m_instance = ZEVA_MISSING;
};

// ---- Instance (template 281).
class ZEUI_CollectInstance : public ZEUI_CollectOptionsPage {
public:
    explicit ZEUI_CollectInstance(ZEUI_CollectSheet& sheet);
    bool ApplyCollectOptions(ZECO_Collect& driver) override;
    void Clicked(int id) override;
    void Edited(int id, const std::string& text, ZEUI_EditNotice notice) override;
    void Selected(int id, const std::vector<int>& selected) override;

    long InstanceCount() const { return m_count; }
    long Duration() const { return m_duration; }
    long Frequency() const { return m_frequency; }

private:
    void FillInstanceLists();
    void SetSource(bool instance);
    void EvaluateInstanceSource();
    void EvaluateFileSource();
    void EvaluateSource();
    void DurationChange();
    void FrequencyChange();
    void Move(int from, int to);
    // The driver's item an entry of a list box stands for.
    ZECO_CollectItem* Item(long data) const;

    long m_count = 0;
    bool m_several = false;
    long m_duration = 0;
    long m_frequency = 0;
};

// ---- Environment (template 284).
class ZEUI_CollectEnvironment : public ZEUI_CollectOptionsPage {
public:
    // The User Input choice opens the sheet's manual input dialog (the page
    // goes back to its file source afterwards).
    explicit ZEUI_CollectEnvironment(ZEUI_CollectSheet& sheet);
    bool ApplyCollectOptions(ZECO_Collect& driver) override;
    void Clicked(int id) override;
    void Edited(int id, const std::string& text, ZEUI_EditNotice notice) override;

private:
    void SelectFileSource();
    void UpdateStatus();
};

// ---- Workload (template 283).
class ZEUI_CollectWorkload : public ZEUI_CollectOptionsPage {
public:
    enum class Source { None, Trace, SharedSql, File };

    explicit ZEUI_CollectWorkload(ZEUI_CollectSheet& sheet);
    bool ApplyCollectOptions(ZECO_Collect& driver) override;
    void Clicked(int id) override;
    void Edited(int id, const std::string& text, ZEUI_EditNotice notice) override;

    Source CurrentSource() const { return m_current; }

private:
    void SetSourceControls();
    void TraceClick();
    void SharedSqlClick();
    void FileClick();
    void RepeatSourceClick();
    bool LogonValid() const;

    Source m_current = Source::None;
};

// The trace database's log-on the driver takes, from its three parts: the
// user, then "/" and the password when there is one, then "@" and the
// service when there is one. Refused (nullopt) without a user, with a
// service and no password, or with a "/" or "@" inside the user or the
// password (they would move part of one into the next).
std::optional<std::string> zeui_trace_logon(const std::string& user, const std::string& password,
                                            const std::string& service);
