// The Database, Instance, Environment and Workload pages (see
// zeui_collect_pages.h).
#include "zeui_collect_pages.h"

#include <algorithm>

#include "zeco_collect.h"
#include "zeli_list.h"
#include "zeob_tunesession.h"
#include "zest_utf8.h"
#include "zeui_collect_msgids.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"

namespace {

// The place of text in a sorted list or combo box (ignoring case, after
// equal texts), as the sorted controls insert.
int InsertSorted(std::vector<std::pair<std::string, long>>& items, std::pair<std::string, long> item)
{
    auto at = items.begin();
    while (at != items.end() && zest_utf8::CompareNoCase(at->first, item.first) <= 0)
        ++at;
    return static_cast<int>(items.insert(at, std::move(item)) - items.begin());
}

std::string MessageText(long id)
{
    return std::string(zeui_message_text(id).View());
}

// The Instance page's durations (minutes) and frequencies (per hour).
constexpr long kDurations[] = {0, 60, 120, 240, 480, 1440};
constexpr long kFrequencies[] = {1, 4, 6, 12};
constexpr int kFrequencyDefault = 3;

}  // namespace

ZEUI_Focus ZEUI_Focus::Of(const ZEOB_Tunesession& s)
{
    ZEUI_Focus f;
    f.sga = s.Focus_SGA() != 0;
    f.pquery = s.Focus_ParallelQuery() != 0;
    f.io = s.Focus_IO() != 0;
    f.sort = s.Focus_Sort() != 0;
    f.sql = s.Focus_SQLTuning() != 0;
    f.access = s.Focus_AccessMethods() != 0;
    f.sizing = s.Focus_Sizing() != 0;
    f.placement = s.Focus_Placement() != 0;
    return f;
}

// ---- Database.

ZEUI_CollectDatabase::ZEUI_CollectDatabase(ZEUI_CollectSheet& sheet)
    : ZEUI_CollectOptionsPage(sheet, ZEUI_TEMPLATE_COLLECT_DATABASE), m_focus(ZEUI_Focus::Of(sheet.Session()))
{
    for (const int id : {kUsers, kNameVersion, kSynonyms, kTablespaces, kOverwrite}) {
        Check(id, true);
        Enable(id, true);
    }
    SetText(ZEUI_CTL_KWF_FILE, "");
    SetText(ZEUI_CTL_SQL_FILE, "");
    std::vector<std::pair<std::string, long>>& items = Ctl(kInstances).items;
    for (auto& instance : SessionInstances())
        InsertSorted(items, std::move(instance));
    if (items.empty()) {
        Enable(kInstanceSource, false);
        EvaluateFileSource();
    } else {
        Ctl(kInstances).selected = {0};
        m_instance = items.front().second;
        EvaluateInstanceSource();
    }
    ApplyFocus();
}

bool ZEUI_CollectDatabase::AnySqlPart() const
{
    return Checked(kUsers) || Checked(kTablespaces) || Checked(kSynonyms);
}

bool ZEUI_CollectDatabase::AnyPart() const
{
    return Checked(kNameVersion) || AnySqlPart();
}

void ZEUI_CollectDatabase::SetSource(bool instance)
{
    m_source = instance ? 1 : 0;
    Check(kInstanceSource, instance);
    Check(kFileSource, !instance);
    Enable(kInstances, instance);
    ApplyFocus();
}

void ZEUI_CollectDatabase::ApplyFocus()
{
    const ZEUI_Focus& f = m_focus;
    const std::pair<int, bool> enabled[] = {
        {kNameVersion, f.Any()},
        {kUsers, f.sql || f.access || f.sizing || f.placement},
        {kTablespaces, f.sql || f.access || f.sizing || f.placement},
        {kSynonyms, f.sql || f.access},
        {kOverwrite, true},
    };
    for (const auto& [id, on] : enabled) {
        Enable(id, on);
        if (!on)
            Check(id, false);
    }
    UpdateKwfGroup();
    UpdateSqlGroup();
}

void ZEUI_CollectDatabase::UpdateKwfGroup()
{
    const bool on = Checked(kNameVersion) && m_source == 0;
    for (const int id : {ZEUI_CTL_KWF_FILE, kKwfLabel, ZEUI_CTL_KWF_SELECT})
        Enable(id, on);
}

void ZEUI_CollectDatabase::UpdateSqlGroup()
{
    const bool on = AnySqlPart() && m_source == 0;
    for (const int id : {ZEUI_CTL_SQL_FILE, kSqlLabel, ZEUI_CTL_SQL_SELECT})
        Enable(id, on);
}

void ZEUI_CollectDatabase::EvaluateInstanceSource()
{
    if (Control(kInstances).selected.empty() || m_instance == -999)
        SetStatus(false, ZEUI_MSG_DB_NO_INSTANCE, WasShown());
    else if (!AnyPart())
        SetStatus(false, ZEUI_MSG_DB_NO_PART, WasShown());
    else
        SetReady();
    SetSource(true);
}

void ZEUI_CollectDatabase::EvaluateFileSource()
{
    if (Text(ZEUI_CTL_KWF_FILE).empty() && Checked(kNameVersion))
        SetStatus(false, ZEUI_MSG_DB_NO_KWF, WasShown());
    else if (Text(ZEUI_CTL_SQL_FILE).empty() && AnySqlPart())
        SetStatus(false, ZEUI_MSG_DB_NO_SQL, WasShown());
    else if (!AnyPart())
        SetStatus(false, ZEUI_MSG_DB_NO_PART, WasShown());
    else
        SetReady();
    SetSource(false);
}

void ZEUI_CollectDatabase::Clicked(int id)
{
    switch (id) {
    case kInstanceSource: EvaluateInstanceSource(); break;
    case kFileSource: EvaluateFileSource(); break;
    case ZEUI_CTL_KWF_SELECT:
        SelectKwfFile();
        EvaluateFileSource();
        break;
    case ZEUI_CTL_SQL_SELECT:
        SelectSqlFile();
        EvaluateFileSource();
        break;
    case kNameVersion:
    case kUsers:
    case kTablespaces:
    case kSynonyms:
        UpdateKwfGroup();
        UpdateSqlGroup();
        if (m_source != 0)
            EvaluateInstanceSource();
        else
            EvaluateFileSource();
        break;
    default: break;
    }
    Changed();
}

void ZEUI_CollectDatabase::Edited(int id, const std::string& text, ZEUI_EditNotice)
{
    SetText(id, text);
    // Every change of a file name is seen at once (a pasted name gives no
    // notice of a first character).
    if (m_source == 0 && (id == ZEUI_CTL_KWF_FILE || id == ZEUI_CTL_SQL_FILE))
        EvaluateFileSource();
    Changed();
}

void ZEUI_CollectDatabase::Selected(int id, const std::vector<int>& selected)
{
    ZEUI_CollectOptionsPage::Selected(id, selected);
    if (id != kInstances)
        return;
    const auto& items = Control(kInstances).items;
    m_instance =
        selected.empty() || selected.front() >= static_cast<int>(items.size()) ? -999 : items[selected.front()].second;
    EvaluateInstanceSource();
    Changed();
}

bool ZEUI_CollectDatabase::ApplyCollectOptions(ZECO_Collect& driver)
{
    driver.CollectDatabase(0);
    driver.UnsetFlag(ZEUI_F_DB_VIA_INSTANCE | ZECO_F_DB_SQL_FILE | ZECO_F_DB_KWF_FILE | ZECO_F_DB_INFO |
                     ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS | ZECO_F_DB_PUBLIC_SYNONYMS | ZECO_F_DB_REPLACE);
    driver.CollDbInstanceId(-999);
    driver.CollDbSqlFilename(ZEST_String(""));
    driver.CollDbKwfFilename(ZEST_String(""));
    if (m_source != 0) {
        driver.SetFlag(ZEUI_F_DB_VIA_INSTANCE);
        driver.CollDbInstanceId(static_cast<int>(m_instance));
    } else {
        // The SQL file is checked first.
        if (AnySqlPart()) {
            const std::string sql = Text(ZEUI_CTL_SQL_FILE);
            if (!CheckFile(sql, "SQL", ZEUI_CTL_SQL_FILE))
                return false;
            driver.SetFlag(ZECO_F_DB_SQL_FILE);
            driver.CollDbSqlFilename(ZEST_String(sql.c_str()));
        }
        if (Checked(kNameVersion)) {
            const std::string kwf = Text(ZEUI_CTL_KWF_FILE);
            if (!CheckFile(kwf, "KWF", ZEUI_CTL_KWF_FILE)) {
                driver.UnsetFlag(ZECO_F_DB_SQL_FILE);
                driver.CollDbSqlFilename(ZEST_String(""));
                return false;
            }
            driver.SetFlag(ZECO_F_DB_KWF_FILE);
            driver.CollDbKwfFilename(ZEST_String(kwf.c_str()));
        }
    }
    const std::pair<int, long> parts[] = {{kNameVersion, ZECO_F_DB_INFO},
                                          {kTablespaces, ZECO_F_DB_TABLESPACES},
                                          {kUsers, ZECO_F_DB_USERS},
                                          {kSynonyms, ZECO_F_DB_PUBLIC_SYNONYMS},
                                          {kOverwrite, ZECO_F_DB_REPLACE}};
    for (const auto& [id, bit] : parts) {
        if (Checked(id))
            driver.SetFlag(bit);
    }
    driver.CollectDatabase(1);
    return true;
}

// ---- Instance.

ZEUI_CollectInstance::ZEUI_CollectInstance(ZEUI_CollectSheet& sheet)
    : ZEUI_CollectOptionsPage(sheet, ZEUI_TEMPLATE_COLLECT_INSTANCE)
{
    SetText(ZEUI_CTL_KWF_FILE, "");
    Check(kParameters, false);
    Check(kStatistics, false);
    FillInstanceLists();
    for (int i = 0; i < 6; ++i)
        Ctl(kDuration).items.emplace_back(MessageText(ZEUI_MSG_DURATION_NOW + i), kDurations[i]);
    for (int i = 0; i < 4; ++i)
        Ctl(kFrequency).items.emplace_back(MessageText(ZEUI_MSG_FREQUENCY_FIRST + i), kFrequencies[i]);
    Ctl(kDuration).selected = {0};
    DurationChange();
    Check(kParameters, true);
    Check(kStatistics, true);
    Clicked(kStatistics);
    Clicked(kParameters);
}

ZECO_CollectItem* ZEUI_CollectInstance::Item(long data) const
{
    for (const ZELI_ListEntry* e = Sheet().Driver().Instances()->Head(); e != nullptr; e = e->Next()) {
        auto* item = static_cast<ZECO_CollectItem*>(e->Element());
        if (item->Id() == data)
            return item;
    }
    return nullptr;
}

void ZEUI_CollectInstance::FillInstanceLists()
{
    ZECO_Collect& driver = Sheet().Driver();
    const ZEUI_StepOutcome read = zeui_guarded_step(ZEUI_MSG_CTX_INSTANCES, [&] {
        driver.DatabaseId(Sheet().Session().GetDatabaseId());
        driver.GetCollectInstances();
    });
    SetText(kSingleName, "");
    if (read == ZEUI_StepOutcome::Succeeded) {
        bool first = true;
        for (const ZELI_ListEntry* e = driver.Instances()->Head(); e != nullptr; e = e->Next()) {
            auto* item = static_cast<ZECO_CollectItem*>(e->Element());
            if (first)
                SetText(kSingleName, std::string(item->Name().View()));
            first = false;
            InsertSorted(Ctl(item->CollectFlag() ? kCollected : kNotCollected).items,
                         {std::string(item->Name().View()), item->Id()});
        }
    }
    m_count = driver.Instances()->Count();
    if (m_count == 0) {
        EvaluateFileSource();
        Enable(kInstanceSource, false);
    } else if (m_count == 1) {
        Ctl(kCollected).items.clear();
        Ctl(kNotCollected).items.clear();
        EvaluateInstanceSource();
    } else {
        SetText(kSingleName, "");
        EvaluateInstanceSource();
    }
}

void ZEUI_CollectInstance::SetSource(bool instance)
{
    m_source = instance ? 1 : 0;
    m_several = instance && m_count > 1;
    Check(kInstanceSource, instance);
    Check(kFileSource, !instance);
    for (const int id : {kCollected, kNotCollected, kMoveRight, kMoveLeft, kCollectedLabel, kNotCollectedLabel})
        Enable(id, m_several);
    const bool durations = instance && Checked(kStatistics);
    Enable(kDuration, durations);
    Enable(kDurationLabel, durations);
    if (instance) {
        DurationChange();
    } else {
        for (const int id : {kDuration, kDurationLabel, kFrequency, kFrequencyLabel})
            Enable(id, false);
    }
    Enable(ZEUI_CTL_KWF_SELECT, !instance);
    Enable(ZEUI_CTL_KWF_FILE, !instance);
    Focus(m_several ? kNotCollected : ZEUI_CTL_KWF_FILE);
}

void ZEUI_CollectInstance::EvaluateInstanceSource()
{
    SetSource(true);
    if (!Checked(kParameters) && !Checked(kStatistics))
        SetStatus(false, ZEUI_MSG_INST_NO_OPTION, WasShown());
    else if (m_several && Control(kCollected).items.empty())
        SetStatus(false, ZEUI_MSG_INST_NONE_CHOSEN, WasShown());
    else
        SetReady();
}

void ZEUI_CollectInstance::EvaluateFileSource()
{
    if (!Checked(kParameters) && !Checked(kStatistics))
        SetStatus(false, ZEUI_MSG_INST_NO_OPTION, WasShown());
    else if (Text(ZEUI_CTL_KWF_FILE).empty())
        SetStatus(false, ZEUI_MSG_INST_NO_FILE, WasShown());
    else
        SetReady();
    SetSource(false);
}

void ZEUI_CollectInstance::EvaluateSource()
{
    if (m_source != 0)
        EvaluateInstanceSource();
    else
        EvaluateFileSource();
}

void ZEUI_CollectInstance::DurationChange()
{
    const ZEUI_CollectControl& d = Control(kDuration);
    m_duration = d.selected.empty() ? 0 : d.items[d.selected.front()].second;
    const bool frequencies = m_duration != 0;
    Enable(kFrequency, frequencies);
    Enable(kFrequencyLabel, frequencies);
    Ctl(kFrequency).selected = frequencies ? std::vector<int>{kFrequencyDefault} : std::vector<int>{};
    FrequencyChange();
}

void ZEUI_CollectInstance::FrequencyChange()
{
    const ZEUI_CollectControl& f = Control(kFrequency);
    m_frequency = f.selected.empty() ? 0 : f.items[f.selected.front()].second;
}

void ZEUI_CollectInstance::Move(int from, int to)
{
    std::vector<std::pair<std::string, long>>& source = Ctl(from).items;
    std::vector<int> selected = Control(from).selected;
    std::sort(selected.rbegin(), selected.rend());
    for (const int index : selected) {
        if (index < 0 || index >= static_cast<int>(source.size()))
            continue;
        InsertSorted(Ctl(to).items, source[index]);
        if (ZECO_CollectItem* item = Item(source[index].second))
            item->UserFlag(to == kCollected ? 1 : 0);
        source.erase(source.begin() + index);
    }
    Ctl(from).selected.clear();
    Ctl(to).selected.clear();
    EvaluateInstanceSource();
}

void ZEUI_CollectInstance::Clicked(int id)
{
    switch (id) {
    case kInstanceSource: EvaluateInstanceSource(); break;
    case kFileSource: EvaluateFileSource(); break;
    case ZEUI_CTL_KWF_SELECT:
        SelectKwfFile();
        EvaluateFileSource();
        break;
    case kStatistics: {
        const bool on = Checked(kStatistics);
        Enable(kDuration, on && Checked(kInstanceSource));
        Enable(kDurationLabel, on && Checked(kInstanceSource));
        Ctl(kDuration).selected = on ? std::vector<int>{0} : std::vector<int>{};
        DurationChange();
        EvaluateSource();
        break;
    }
    case kParameters: EvaluateSource(); break;
    case kMoveRight: Move(kNotCollected, kCollected); break;
    case kMoveLeft: Move(kCollected, kNotCollected); break;
    default: break;
    }
    Changed();
}

void ZEUI_CollectInstance::Edited(int id, const std::string& text, ZEUI_EditNotice)
{
    SetText(id, text);
    if (id == ZEUI_CTL_KWF_FILE && m_source == 0)
        EvaluateFileSource();
    Changed();
}

void ZEUI_CollectInstance::Selected(int id, const std::vector<int>& selected)
{
    ZEUI_CollectOptionsPage::Selected(id, selected);
    if (id == kDuration)
        DurationChange();
    else if (id == kFrequency)
        FrequencyChange();
    Changed();
}

bool ZEUI_CollectInstance::ApplyCollectOptions(ZECO_Collect& driver)
{
    driver.CollectInstance(0);
    driver.UnsetFlag(ZEUI_F_INST_VIA_INSTANCE | ZECO_F_INST_FILE | ZECO_F_INST_PARAMS | ZECO_F_INST_STATS |
                     ZECO_F_DURATION);
    driver.CollInstKwfFilename(ZEST_String(""));
    driver.CollInstStatDuration(0);
    driver.CollInstStatFrequency(0);
    driver.CollInstStatInterval(0);
    for (const ZELI_ListEntry* e = driver.Instances()->Head(); e != nullptr; e = e->Next())
        static_cast<ZECO_CollectItem*>(e->Element())->UserFlag(0);
    if (m_source != 0) {
        driver.SetFlag(ZEUI_F_INST_VIA_INSTANCE);
        // What stands in Collect is chosen, what stands in Do Not Collect
        // is not; a single instance is chosen.
        if (m_count == 1) {
            static_cast<ZECO_CollectItem*>(driver.Instances()->Head()->Element())->UserFlag(1);
        } else {
            for (const auto& [name, id] : Control(kCollected).items) {
                if (ZECO_CollectItem* item = Item(id))
                    item->UserFlag(1);
            }
        }
    } else {
        const std::string file = Text(ZEUI_CTL_KWF_FILE);
        if (!CheckFile(file, "KWF", ZEUI_CTL_KWF_FILE))
            return false;
        driver.SetFlag(ZECO_F_INST_FILE);
        driver.CollInstKwfFilename(ZEST_String(file.c_str()));
    }
    const bool parameters = Checked(kParameters);
    const bool statistics = Checked(kStatistics);
    if (parameters)
        driver.SetFlag(ZECO_F_INST_PARAMS);
    if (statistics) {
        if (m_duration == 0) {
            driver.SetFlag(ZECO_F_INST_STATS);
            driver.CollInstStatInterval(-999);
        } else {
            driver.SetFlag(ZECO_F_DURATION);
            driver.CollInstStatInterval(static_cast<int>(60 / m_frequency));
        }
        driver.CollInstStatDuration(static_cast<int>(m_duration));
        driver.CollInstStatFrequency(static_cast<int>(m_frequency));
    }
    if (parameters || (statistics && m_duration == 0))
        driver.CollectInstance(1);
    return true;
}

// ---- Environment.

namespace {

std::function<void()>& UserInputDialog()
{
    static std::function<void()>* show = new std::function<void()>();
    return *show;
}

}  // namespace

void ZEUI_CollectEnvironment::SetUserInputDialog(std::function<void()> show)
{
    UserInputDialog() = std::move(show);
}

ZEUI_CollectEnvironment::ZEUI_CollectEnvironment(ZEUI_CollectSheet& sheet)
    : ZEUI_CollectOptionsPage(sheet, ZEUI_TEMPLATE_COLLECT_ENVIRONMENT)
{
    const ZEUI_Focus f = ZEUI_Focus::Of(sheet.Session());
    const bool systems = f.sga || f.pquery || f.io || f.sort;
    const bool devices = f.placement;
    SetText(ZEUI_CTL_KWF_FILE, "");
    Check(kOverwrite, true);
    Check(kSystems, systems);
    Check(kDevices, devices);
    // A data kind the scope does not ask for stays off for the page's life.
    Enable(kOverwrite, true);
    Enable(kSystems, systems);
    Enable(kDevices, devices);
    UpdateStatus();
}

void ZEUI_CollectEnvironment::SelectFileSource()
{
    m_source = 1;
    Check(kUserInput, false);
    Check(kFileSource, true);
    Enable(ZEUI_CTL_KWF_SELECT, true);
    Enable(ZEUI_CTL_KWF_FILE, true);
    Focus(ZEUI_CTL_KWF_FILE);
}

void ZEUI_CollectEnvironment::UpdateStatus()
{
    SelectFileSource();
    if (!Checked(kDevices) && !Checked(kSystems))
        SetStatus(false, ZEUI_MSG_ENV_NO_DATA, WasShown());
    else if (Text(ZEUI_CTL_KWF_FILE).empty())
        SetStatus(false, ZEUI_MSG_ENV_NO_FILE, WasShown());
    else
        SetReady();
}

void ZEUI_CollectEnvironment::Clicked(int id)
{
    switch (id) {
    case ZEUI_CTL_KWF_SELECT:
        SelectKwfFile();
        UpdateStatus();
        break;
    case kUserInput:
        if (UserInputDialog())
            UserInputDialog()();
        UpdateStatus();
        break;
    case kFileSource:
    case kSystems:
    case kDevices: UpdateStatus(); break;
    default: break;
    }
    Changed();
}

void ZEUI_CollectEnvironment::Edited(int id, const std::string& text, ZEUI_EditNotice)
{
    SetText(id, text);
    if (id == ZEUI_CTL_KWF_FILE)
        UpdateStatus();
    Changed();
}

bool ZEUI_CollectEnvironment::ApplyCollectOptions(ZECO_Collect& driver)
{
    driver.CollectEnvironment(0);
    driver.UnsetFlag(ZEUI_F_ENV_FROM_FILE | ZECO_F_ENV_REPLACE | ZECO_F_ENV_SYSTEMS | ZECO_F_ENV_DISKS);
    driver.CollEnvKwfFilename(ZEST_String(""));
    if (m_source != 0) {
        const std::string file = Text(ZEUI_CTL_KWF_FILE);
        if (!CheckFile(file, "KWF", ZEUI_CTL_KWF_FILE))
            return false;
        driver.CollectEnvironment(1);
        driver.SetFlag(ZEUI_F_ENV_FROM_FILE);
        driver.CollEnvKwfFilename(ZEST_String(file.c_str()));
    }
    if (Checked(kOverwrite))
        driver.SetFlag(ZECO_F_ENV_REPLACE);
    if (Checked(kDevices))
        driver.SetFlag(ZECO_F_ENV_DISKS);
    if (Checked(kSystems))
        driver.SetFlag(ZECO_F_ENV_SYSTEMS);
    return true;
}

// ---- Workload.

std::optional<std::string> zeui_trace_logon(const std::string& user, const std::string& password,
                                            const std::string& service)
{
    if (user.empty() || (password.empty() && !service.empty()))
        return std::nullopt;
    if (user.find_first_of("/@") != std::string::npos || password.find_first_of("/@") != std::string::npos)
        return std::nullopt;
    std::string logon = user;
    if (!password.empty())
        logon += "/" + password;
    if (!service.empty())
        logon += "@" + service;
    return logon;
}

ZEUI_CollectWorkload::ZEUI_CollectWorkload(ZEUI_CollectSheet& sheet)
    : ZEUI_CollectOptionsPage(sheet, ZEUI_TEMPLATE_COLLECT_WORKLOAD)
{
    for (const int id : {kUser, kPassword, kService, ZEUI_CTL_KWF_FILE})
        SetText(id, "");
    Check(kAppend, true);
    Check(kOverwrite, false);
    Check(kCollapse, true);
    Check(kSaveInvalid, false);
    Check(kTraceStatistics, true);
    if (!SessionInstances().empty()) {
        SharedSqlClick();
    } else {
        Enable(kSharedSqlSource, false);
        FileClick();
    }
}

bool ZEUI_CollectWorkload::LogonValid() const
{
    return zeui_trace_logon(Text(kUser), Text(kPassword), Text(kService)).has_value();
}

void ZEUI_CollectWorkload::SetSourceControls()
{
    const bool trace = m_current == Source::Trace;
    const bool file = m_current == Source::File;
    Check(kTraceSource, trace);
    Check(kFileSource, file);
    Check(kSharedSqlSource, m_current == Source::SharedSql);
    for (const int id : {kUserLabel, kUser, kPassword, kPasswordLabel, kServiceLabel, kService})
        Enable(id, trace);
    Enable(ZEUI_CTL_KWF_SELECT, file);
    Enable(ZEUI_CTL_KWF_FILE, file);
    const bool collapse = m_current != Source::SharedSql;
    Enable(kCollapse, collapse);
    Check(kCollapse, collapse);
    Enable(kTraceStatistics, trace);
    Check(kTraceStatistics, trace);
    if (file)
        Focus(ZEUI_CTL_KWF_FILE);
    else if (trace)
        Focus(kUser);
}

void ZEUI_CollectWorkload::TraceClick()
{
    m_current = Source::Trace;
    SetSourceControls();
    if (LogonValid())
        SetReady();
    else
        SetStatus(false, ZEUI_MSG_WKLD_BAD_LOGON, WasShown());
}

void ZEUI_CollectWorkload::SharedSqlClick()
{
    m_current = Source::SharedSql;
    SetSourceControls();
    SetReady();
}

void ZEUI_CollectWorkload::FileClick()
{
    m_current = Source::File;
    SetSourceControls();
    if (Text(ZEUI_CTL_KWF_FILE).empty())
        SetStatus(false, ZEUI_MSG_WKLD_NO_FILE, WasShown());
    else
        SetReady();
}

void ZEUI_CollectWorkload::RepeatSourceClick()
{
    // Only the status follows an edit: the options keep what the user set.
    switch (m_current) {
    case Source::Trace:
        if (LogonValid())
            SetReady();
        else
            SetStatus(false, ZEUI_MSG_WKLD_BAD_LOGON, WasShown());
        break;
    case Source::File:
        if (Text(ZEUI_CTL_KWF_FILE).empty())
            SetStatus(false, ZEUI_MSG_WKLD_NO_FILE, WasShown());
        else
            SetReady();
        break;
    default: break;
    }
}

void ZEUI_CollectWorkload::Clicked(int id)
{
    switch (id) {
    case kTraceSource: TraceClick(); break;
    case kSharedSqlSource: SharedSqlClick(); break;
    case kFileSource: FileClick(); break;
    case ZEUI_CTL_KWF_SELECT:
        SelectKwfFile();
        FileClick();
        break;
    case kAppend:
        Check(kAppend, true);
        Check(kOverwrite, false);
        break;
    case kOverwrite:
        Check(kOverwrite, true);
        Check(kAppend, false);
        break;
    default: break;
    }
    Changed();
}

void ZEUI_CollectWorkload::Edited(int id, const std::string& text, ZEUI_EditNotice)
{
    SetText(id, text);
    // User, password, service and file name: the status follows every
    // change, so a logon the trace cannot take is never shown as ready.
    RepeatSourceClick();
    Changed();
}

bool ZEUI_CollectWorkload::ApplyCollectOptions(ZECO_Collect& driver)
{
    driver.CollectWorkload(0);
    driver.UnsetWorkloadFlag(ZEUI_W_TRACE | ZEUI_W_KWF_FILE | ZEUI_W_SHARED_SQL | ZEUI_W_APPEND | ZEUI_W_COLLAPSE |
                             ZEUI_W_DISCARD_INVALID | ZEUI_W_TRACE_STATISTICS);
    driver.CollWkldKwfFilename(ZEST_String(""));
    driver.CollWkldTraceConnect(ZEST_String(""));
    switch (m_current) {
    case Source::Trace: {
        std::optional<std::string> logon = zeui_trace_logon(Text(kUser), Text(kPassword), Text(kService));
        if (!logon) {
            zeui_message(ZEUI_MSG_WKLD_BAD_LOGON, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
            RefusedAt(kUser);
            Changed();
            return false;
        }
        driver.SetWorkloadFlag(ZEUI_W_TRACE);
        driver.CollWkldTraceConnect(ZEST_String(logon->c_str()));
        logon->assign(logon->size(), ' ');
        break;
    }
    case Source::File: {
        const std::string file = Text(ZEUI_CTL_KWF_FILE);
        if (!CheckFile(file, "KWF", ZEUI_CTL_KWF_FILE))
            return false;
        driver.SetWorkloadFlag(ZEUI_W_KWF_FILE);
        driver.CollWkldKwfFilename(ZEST_String(file.c_str()));
        break;
    }
    case Source::SharedSql: driver.SetWorkloadFlag(ZEUI_W_SHARED_SQL); break;
    case Source::None: return true;
    }
    if (!Checked(kSaveInvalid))
        driver.SetWorkloadFlag(ZEUI_W_DISCARD_INVALID);
    if (Checked(kAppend))
        driver.SetWorkloadFlag(ZEUI_W_APPEND);
    if (Checked(kCollapse))
        driver.SetWorkloadFlag(ZEUI_W_COLLAPSE);
    if (Checked(kTraceStatistics))
        driver.SetWorkloadFlag(ZEUI_W_TRACE_STATISTICS);
    driver.CollectWorkload(1);
    return true;
}
