// The Database, Instance, Environment and Workload pages (see
// zeui_collect_pages.h).
#include "zeui_collect_pages.h"

#include <algorithm>

#include "zeco_collect.h"
#include "zeli_list.h"
#include "zeob_tunesession.h"
#include "zest_utf8.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_sheet.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"

namespace {

// The place of text in a sorted list or combo box (ignoring case, after
// equal texts), as the sorted controls insert.
int InsertSorted(std::vector<std::pair<std::string, long>>& items, std::pair<std::string, long> item)
{
    // Expects items to be sorted already and returns the new entry's index: "b" put between "A"
    // and "C" gives 1.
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
// Must stay in step with the four frequency messages that the Instance page adds by index.
constexpr long kFrequencies[] = {1, 4, 6, 12};
// An index, not a frequency: position 3 is 12 samples per hour.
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
    : ZEUI_CollectOptionsPage(sheet, zeres::dlg::kCollectDatabasePage), m_focus(ZEUI_Focus::Of(sheet.Session()))
{
    // Ticks every part first; ApplyFocus later takes away those that the scope does not need.
    for (const int id : {zeres::ctl::kDatabaseUsers, zeres::ctl::kNameVersion, zeres::ctl::kPublicSynonyms,
                         zeres::ctl::kTablespaces, zeres::ctl::kOverwrite}) {
        Check(id, true);
        Enable(id, true);
    }
    SetText(zeres::ctl::kKwfFile, "");
    SetText(zeres::ctl::kSqlFile, "");
    std::vector<std::pair<std::string, long>>& items = Ctl(zeres::ctl::kInstanceCombo).items;
    for (auto& instance : SessionInstances())
        InsertSorted(items, std::move(instance));
    // Without an instance the files are the one source left, so the other choice is disabled.
    if (items.empty()) {
        Enable(zeres::ctl::kSourceInstance, false);
        EvaluateFileSource();
    } else {
        // Selects the first instance in sorted order. m_instance must be set before the
        // evaluation, which reports a missing one as not ready.
        Ctl(zeres::ctl::kInstanceCombo).selected = {0};
        m_instance = items.front().second;
        EvaluateInstanceSource();
    }
    ApplyFocus();
}

// The parts that come from the SQL file when files are the source. Name and version come from the
// KWF file instead.
bool ZEUI_CollectDatabase::AnySqlPart() const
{
    return Checked(zeres::ctl::kDatabaseUsers) || Checked(zeres::ctl::kTablespaces) ||
        Checked(zeres::ctl::kPublicSynonyms);
}

bool ZEUI_CollectDatabase::AnyPart() const
{
    return Checked(zeres::ctl::kNameVersion) || AnySqlPart();
}

// m_source is 1 for an instance and 0 for files. It has to be set before ApplyFocus, because the
// file fields are enabled by it.
void ZEUI_CollectDatabase::SetSource(bool instance)
{
    m_source = instance ? 1 : 0;
    Check(zeres::ctl::kSourceInstance, instance);
    Check(zeres::ctl::kSourceFiles, !instance);
    Enable(zeres::ctl::kInstanceCombo, instance);
    ApplyFocus();
}

// Disables and unticks the parts outside the scope. It does not tick anything, so a part that the
// user took out stays out when the source changes.
void ZEUI_CollectDatabase::ApplyFocus()
{
    const ZEUI_Focus& f = m_focus;
    const std::pair<int, bool> enabled[] = {
        {zeres::ctl::kNameVersion, f.Any()},
        {zeres::ctl::kDatabaseUsers, f.sql || f.access || f.sizing || f.placement},
        {zeres::ctl::kTablespaces, f.sql || f.access || f.sizing || f.placement},
        {zeres::ctl::kPublicSynonyms, f.sql || f.access},
        {zeres::ctl::kOverwrite, true},
    };
    for (const auto& [id, on] : enabled) {
        Enable(id, on);
        if (!on)
            Check(id, false);
    }
    // Last, since both groups depend on the check marks that the loop may have cleared.
    UpdateKwfGroup();
    UpdateSqlGroup();
}

// The KWF file is needed for name and version alone, and just with files as the source.
void ZEUI_CollectDatabase::UpdateKwfGroup()
{
    const bool on = Checked(zeres::ctl::kNameVersion) && m_source == 0;
    for (const int id : {zeres::ctl::kKwfFile, zeres::ctl::kKwfFileLabel, zeres::ctl::kSelectKwfFile})
        Enable(id, on);
}

void ZEUI_CollectDatabase::UpdateSqlGroup()
{
    const bool on = AnySqlPart() && m_source == 0;
    for (const int id : {zeres::ctl::kSqlFile, zeres::ctl::kSqlFileLabel, zeres::ctl::kSelectSqlFile})
        Enable(id, on);
}

// The first condition that fails gives the message, so a missing instance is told before a missing
// part. WasShown() holds the pictures back until the page has a window.
void ZEUI_CollectDatabase::EvaluateInstanceSource()
{
    if (Control(zeres::ctl::kInstanceCombo).selected.empty() || m_instance == ZEVA_MISSING)
        SetStatus(false, ZEUI_MSG_DB_NO_INSTANCE, WasShown());
    else if (!AnyPart())
        SetStatus(false, ZEUI_MSG_DB_NO_PART, WasShown());
    else
        SetReady();
    SetSource(true);
}

// With both names empty and all parts ticked, the user is asked for the KWF file first and for the
// SQL file once that is given.
void ZEUI_CollectDatabase::EvaluateFileSource()
{
    if (Text(zeres::ctl::kKwfFile).empty() && Checked(zeres::ctl::kNameVersion))
        SetStatus(false, ZEUI_MSG_DB_NO_KWF, WasShown());
    else if (Text(zeres::ctl::kSqlFile).empty() && AnySqlPart())
        SetStatus(false, ZEUI_MSG_DB_NO_SQL, WasShown());
    else if (!AnyPart())
        SetStatus(false, ZEUI_MSG_DB_NO_PART, WasShown());
    else
        SetReady();
    SetSource(false);
}

// Reads the check marks but does not flip them: the caller must have set a part's new mark before
// it reports the click.
void ZEUI_CollectDatabase::Clicked(int id)
{
    switch (id) {
    case zeres::ctl::kSourceInstance: EvaluateInstanceSource(); break;
    case zeres::ctl::kSourceFiles: EvaluateFileSource(); break;
    case zeres::ctl::kSelectKwfFile:
        // The result is not needed: if no file was chosen the old name stays, and the evaluation
        // judges what is in the field.
        SelectKwfFile();
        EvaluateFileSource();
        break;
    case zeres::ctl::kSelectSqlFile:
        SelectSqlFile();
        EvaluateFileSource();
        break;
    case zeres::ctl::kNameVersion:
    case zeres::ctl::kDatabaseUsers:
    case zeres::ctl::kTablespaces:
    case zeres::ctl::kPublicSynonyms:
        // The parts decide which file fields can be used, so both groups follow before the status
        // is worked out.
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
    if (m_source == 0 && (id == zeres::ctl::kKwfFile || id == zeres::ctl::kSqlFile))
        EvaluateFileSource();
    Changed();
}

// The base class stores the selection first, because the evaluation reads it back from the
// control.
void ZEUI_CollectDatabase::Selected(int id, const std::vector<int>& selected)
{
    ZEUI_CollectOptionsPage::Selected(id, selected);
    if (id != zeres::ctl::kInstanceCombo)
        return;
    const auto& items = Control(zeres::ctl::kInstanceCombo).items;
    // Of three items, selection {1} takes the second one's id. An empty selection, or {3}, gives
    // ZEVA_MISSING, which the evaluation shows as not ready.
    m_instance = selected.empty() || selected.front() >= static_cast<int>(items.size())
        ? ZEVA_MISSING
        : items[selected.front()].second;
    EvaluateInstanceSource();
    Changed();
}

// Clears what this page can set in the driver before it sets anything, so that applying the page
// again after a change leaves no old flag or file name. False means the page was refused and the
// database class stays switched off.
bool ZEUI_CollectDatabase::ApplyCollectOptions(ZECO_Collect& driver)
{
    driver.CollectDatabase(0);
    driver.UnsetFlag(ZECO_F_DB_VIA_INSTANCE | ZECO_F_DB_SQL_FILE | ZECO_F_DB_KWF_FILE | ZECO_F_DB_INFO |
                     ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS | ZECO_F_DB_PUBLIC_SYNONYMS | ZECO_F_DB_REPLACE);
    driver.CollDbInstanceId(ZEVA_MISSING);
    driver.CollDbSqlFilename(ZEST_String(""));
    driver.CollDbKwfFilename(ZEST_String(""));
    if (m_source != 0) {
        driver.SetFlag(ZECO_F_DB_VIA_INSTANCE);
        driver.CollDbInstanceId(static_cast<int>(m_instance));
    } else {
        // The SQL file is checked first.
        if (AnySqlPart()) {
            const std::string sql = Text(zeres::ctl::kSqlFile);
            if (!CheckFile(sql, "SQL", zeres::ctl::kSqlFile))
                return false;
            driver.SetFlag(ZECO_F_DB_SQL_FILE);
            driver.CollDbSqlFilename(ZEST_String(sql.c_str()));
        }
        if (Checked(zeres::ctl::kNameVersion)) {
            const std::string kwf = Text(zeres::ctl::kKwfFile);
            if (!CheckFile(kwf, "KWF", zeres::ctl::kKwfFile)) {
                // The SQL file was accepted just before; it is taken back so that a refused page
                // leaves no file set.
                driver.UnsetFlag(ZECO_F_DB_SQL_FILE);
                driver.CollDbSqlFilename(ZEST_String(""));
                return false;
            }
            driver.SetFlag(ZECO_F_DB_KWF_FILE);
            driver.CollDbKwfFilename(ZEST_String(kwf.c_str()));
        }
    }
    const std::pair<int, ZECO_CollectFlags> parts[] = {{zeres::ctl::kNameVersion, ZECO_F_DB_INFO},
                                                       {zeres::ctl::kTablespaces, ZECO_F_DB_TABLESPACES},
                                                       {zeres::ctl::kDatabaseUsers, ZECO_F_DB_USERS},
                                                       {zeres::ctl::kPublicSynonyms, ZECO_F_DB_PUBLIC_SYNONYMS},
                                                       {zeres::ctl::kOverwrite, ZECO_F_DB_REPLACE}};
    // Shared by both sources: the flags above say where the data comes from, these say which parts
    // to take.
    for (const auto& [id, bit] : parts) {
        if (Checked(id))
            driver.SetFlag(bit);
    }
    // Switched on at the end, when no check can refuse the page any more.
    driver.CollectDatabase(1);
    return true;
}

// ---- Instance.

ZEUI_CollectInstance::ZEUI_CollectInstance(ZEUI_CollectSheet& sheet)
    : ZEUI_CollectOptionsPage(sheet, zeres::dlg::kCollectInstancePage)
{
    SetText(zeres::ctl::kKwfFile, "");
    // Both marks stay off while the lists are filled and go on below, when the duration list has
    // entries to select from.
    Check(zeres::ctl::kInstanceParameters, false);
    Check(zeres::ctl::kInstanceStatistics, false);
    FillInstanceLists();
    // Messages and values are paired by index: ZEUI_MSG_DURATION_NOW + 2 belongs to kDurations[2],
    // 120 minutes. The six message ids must therefore stay consecutive and in this order.
    for (int i = 0; i < 6; ++i)
        Ctl(zeres::ctl::kDuration).items.emplace_back(MessageText(ZEUI_MSG_DURATION_NOW + i), kDurations[i]);
    for (int i = 0; i < 4; ++i)
        Ctl(zeres::ctl::kSampleFrequency)
            .items.emplace_back(MessageText(ZEUI_MSG_FREQUENCY_FIRST + i), kFrequencies[i]);
    Ctl(zeres::ctl::kDuration).selected = {0};
    DurationChange();
    Check(zeres::ctl::kInstanceParameters, true);
    Check(zeres::ctl::kInstanceStatistics, true);
    // Does what a user's click would do: selects the first duration and evaluates the source, now
    // that both marks are on.
    Clicked(zeres::ctl::kInstanceStatistics);
    Clicked(zeres::ctl::kInstanceParameters);
}

// The list controls hold ids, so the driver's item is searched for by id. An id that is not in the
// driver's list gives nullptr, which callers test.
ZECO_CollectItem* ZEUI_CollectInstance::Item(long data) const
{
    for (const ZELI_ListEntry* e = Sheet().Driver().Instances()->Head(); e != nullptr; e = e->Next()) {
        auto* item = static_cast<ZECO_CollectItem*>(e->Element());
        if (item->Id() == data)
            return item;
    }
    return nullptr;
}

// Reads the instances into the driver, sorts them into the two lists by their collect flag and
// then arranges the page for none, one or several. After a failed read the lists stay empty, but
// the count is still taken from the driver.
void ZEUI_CollectInstance::FillInstanceLists()
{
    ZECO_Collect& driver = Sheet().Driver();
    const ZEUI_StepOutcome read = zeui_guarded_step(ZEUI_MSG_CTX_INSTANCES, [&] {
        driver.DatabaseId(Sheet().Session().GetDatabaseId());
        driver.GetCollectInstances();
    });
    SetText(zeres::ctl::kInstanceStatus, "");
    if (read == ZEUI_StepOutcome::Succeeded) {
        bool first = true;
        for (const ZELI_ListEntry* e = driver.Instances()->Head(); e != nullptr; e = e->Next()) {
            auto* item = static_cast<ZECO_CollectItem*>(e->Element());
            // Remembers the first name for the case of a single instance; with several it is
            // cleared again below.
            if (first)
                SetText(zeres::ctl::kInstanceStatus, std::string(item->Name().View()));
            first = false;
            InsertSorted(
                Ctl(item->CollectFlag() ? zeres::ctl::kInstancesCollected : zeres::ctl::kInstancesNotCollected).items,
                {std::string(item->Name().View()), item->Id()});
        }
    }
    m_count = driver.Instances()->Count();
    if (m_count == 0) {
        EvaluateFileSource();
        // Comes after the evaluation, and leaves files as the one source that can be chosen.
        Enable(zeres::ctl::kSourceInstance, false);
    } else if (m_count == 1) {
        // With one instance there is nothing to choose: the lists are emptied and its name stands
        // in the status text.
        Ctl(zeres::ctl::kInstancesCollected).items.clear();
        Ctl(zeres::ctl::kInstancesNotCollected).items.clear();
        EvaluateInstanceSource();
    } else {
        SetText(zeres::ctl::kInstanceStatus, "");
        EvaluateInstanceSource();
    }
}

// Sets the source and everything that depends on it. m_several is true for more than one instance
// with the instance source, and it decides whether the two lists and their buttons can be used.
void ZEUI_CollectInstance::SetSource(bool instance)
{
    m_source = instance ? 1 : 0;
    m_several = instance && m_count > 1;
    Check(zeres::ctl::kSourceInstance, instance);
    Check(zeres::ctl::kSourceFiles, !instance);
    for (const int id :
         {zeres::ctl::kInstancesCollected, zeres::ctl::kInstancesNotCollected, zeres::ctl::kMoveToCollect,
          zeres::ctl::kMoveToDoNotCollect, zeres::ctl::kCollectLabel, zeres::ctl::kDoNotCollectLabel})
        Enable(id, m_several);
    // A duration makes sense for statistics read from an instance; a file has none to wait for.
    const bool durations = instance && Checked(zeres::ctl::kInstanceStatistics);
    Enable(zeres::ctl::kDuration, durations);
    Enable(zeres::ctl::kDurationLabel, durations);
    if (instance) {
        // Brings the frequency controls in line with the selected duration.
        DurationChange();
    } else {
        for (const int id : {zeres::ctl::kDuration, zeres::ctl::kDurationLabel, zeres::ctl::kSampleFrequency,
                             zeres::ctl::kSampleFrequencyLabel})
            Enable(id, false);
    }
    Enable(zeres::ctl::kSelectKwfFile, !instance);
    Enable(zeres::ctl::kKwfFile, !instance);
    Focus(m_several ? zeres::ctl::kInstancesNotCollected : zeres::ctl::kKwfFile);
}

// SetSource goes first here because the second test reads m_several, which it sets. The file
// evaluation does not need that and calls it at the end.
void ZEUI_CollectInstance::EvaluateInstanceSource()
{
    SetSource(true);
    if (!Checked(zeres::ctl::kInstanceParameters) && !Checked(zeres::ctl::kInstanceStatistics))
        SetStatus(false, ZEUI_MSG_INST_NO_OPTION, WasShown());
    else if (m_several && Control(zeres::ctl::kInstancesCollected).items.empty())
        SetStatus(false, ZEUI_MSG_INST_NONE_CHOSEN, WasShown());
    else
        SetReady();
}

void ZEUI_CollectInstance::EvaluateFileSource()
{
    if (!Checked(zeres::ctl::kInstanceParameters) && !Checked(zeres::ctl::kInstanceStatistics))
        SetStatus(false, ZEUI_MSG_INST_NO_OPTION, WasShown());
    else if (Text(zeres::ctl::kKwfFile).empty())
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

// The selected entry's value is the duration in minutes; 0 means statistics are read at once and
// there is no frequency. Entry 2 gives 120 minutes, enables the frequencies and selects entry 3,
// 12 per hour.
void ZEUI_CollectInstance::DurationChange()
{
    const ZEUI_CollectControl& d = Control(zeres::ctl::kDuration);
    m_duration = d.selected.empty() ? 0 : d.items[d.selected.front()].second;
    const bool frequencies = m_duration != 0;
    Enable(zeres::ctl::kSampleFrequency, frequencies);
    Enable(zeres::ctl::kSampleFrequencyLabel, frequencies);
    Ctl(zeres::ctl::kSampleFrequency).selected = frequencies ? std::vector<int>{kFrequencyDefault} : std::vector<int>{};
    FrequencyChange();
}

// Without a selection the frequency is 0, which goes with a duration of 0.
void ZEUI_CollectInstance::FrequencyChange()
{
    const ZEUI_CollectControl& f = Control(zeres::ctl::kSampleFrequency);
    m_frequency = f.selected.empty() ? 0 : f.items[f.selected.front()].second;
}

// Moves the selected instances between the two lists and keeps the driver's item flags in step
// with them.
void ZEUI_CollectInstance::Move(int from, int to)
{
    std::vector<std::pair<std::string, long>>& source = Ctl(from).items;
    std::vector<int> selected = Control(from).selected;
    // Goes from the highest index down, so that an erase does not shift entries still to be moved:
    // for {0, 2} entry 2 goes first and 0 still means the same instance.
    std::sort(selected.rbegin(), selected.rend());
    for (const int index : selected) {
        if (index < 0 || index >= static_cast<int>(source.size()))
            continue;
        // Copies the entry before the erase below, which would leave index pointing at the next
        // one.
        InsertSorted(Ctl(to).items, source[index]);
        if (ZECO_CollectItem* item = Item(source[index].second))
            item->UserFlag(to == zeres::ctl::kInstancesCollected ? 1 : 0);
        source.erase(source.begin() + index);
    }
    // The stored indexes no longer fit either list.
    Ctl(from).selected.clear();
    Ctl(to).selected.clear();
    // The page is not ready while the Collect list is empty, so a move can change the status.
    EvaluateInstanceSource();
}

void ZEUI_CollectInstance::Clicked(int id)
{
    switch (id) {
    case zeres::ctl::kSourceInstance: EvaluateInstanceSource(); break;
    case zeres::ctl::kSourceFiles: EvaluateFileSource(); break;
    case zeres::ctl::kSelectKwfFile:
        SelectKwfFile();
        EvaluateFileSource();
        break;
    // Ticking statistics starts again with the first duration, no waiting; unticking clears the
    // selection, and DurationChange then clears the frequency too.
    case zeres::ctl::kInstanceStatistics: {
        const bool on = Checked(zeres::ctl::kInstanceStatistics);
        Enable(zeres::ctl::kDuration, on && Checked(zeres::ctl::kSourceInstance));
        Enable(zeres::ctl::kDurationLabel, on && Checked(zeres::ctl::kSourceInstance));
        Ctl(zeres::ctl::kDuration).selected = on ? std::vector<int>{0} : std::vector<int>{};
        DurationChange();
        EvaluateSource();
        break;
    }
    case zeres::ctl::kInstanceParameters: EvaluateSource(); break;
    case zeres::ctl::kMoveToCollect: Move(zeres::ctl::kInstancesNotCollected, zeres::ctl::kInstancesCollected); break;
    case zeres::ctl::kMoveToDoNotCollect:
        Move(zeres::ctl::kInstancesCollected, zeres::ctl::kInstancesNotCollected);
        break;
    default: break;
    }
    Changed();
}

void ZEUI_CollectInstance::Edited(int id, const std::string& text, ZEUI_EditNotice)
{
    SetText(id, text);
    if (id == zeres::ctl::kKwfFile && m_source == 0)
        EvaluateFileSource();
    Changed();
}

// The base class must store the selection first, since both handlers read it from the control.
void ZEUI_CollectInstance::Selected(int id, const std::vector<int>& selected)
{
    ZEUI_CollectOptionsPage::Selected(id, selected);
    if (id == zeres::ctl::kDuration)
        DurationChange();
    else if (id == zeres::ctl::kSampleFrequency)
        FrequencyChange();
    Changed();
}

// Sets the driver from the page after clearing its earlier instance options. The interval, the
// flag and the class switch depend on the duration, as the branches below show. A missing file
// refuses the page and leaves the class off.
bool ZEUI_CollectInstance::ApplyCollectOptions(ZECO_Collect& driver)
{
    driver.CollectInstance(0);
    driver.UnsetFlag(ZECO_F_INST_VIA_INSTANCE | ZECO_F_INST_FILE | ZECO_F_INST_PARAMS | ZECO_F_INST_STATS |
                     ZECO_F_DURATION);
    driver.CollInstKwfFilename(ZEST_String(""));
    driver.CollInstStatDuration(0);
    driver.CollInstStatFrequency(0);
    driver.CollInstStatInterval(0);
    // Takes back flags from Move or from an earlier call, so that the choice below starts from
    // nothing.
    for (const ZELI_ListEntry* e = driver.Instances()->Head(); e != nullptr; e = e->Next())
        static_cast<ZECO_CollectItem*>(e->Element())->UserFlag(0);
    if (m_source != 0) {
        driver.SetFlag(ZECO_F_INST_VIA_INSTANCE);
        // What stands in Collect is chosen, what stands in Do Not Collect
        // is not; a single instance is chosen.
        if (m_count == 1) {
            static_cast<ZECO_CollectItem*>(driver.Instances()->Head()->Element())->UserFlag(1);
        } else {
            // The Collect list decides; an id without an item in the driver is passed over.
            for (const auto& [name, id] : Control(zeres::ctl::kInstancesCollected).items) {
                if (ZECO_CollectItem* item = Item(id))
                    item->UserFlag(1);
            }
        }
    } else {
        const std::string file = Text(zeres::ctl::kKwfFile);
        if (!CheckFile(file, "KWF", zeres::ctl::kKwfFile))
            return false;
        driver.SetFlag(ZECO_F_INST_FILE);
        driver.CollInstKwfFilename(ZEST_String(file.c_str()));
    }
    const bool parameters = Checked(zeres::ctl::kInstanceParameters);
    const bool statistics = Checked(zeres::ctl::kInstanceStatistics);
    if (parameters)
        driver.SetFlag(ZECO_F_INST_PARAMS);
    if (statistics) {
        // Duration 0 asks for one reading: the statistics flag is set and the interval is missing.
        if (m_duration == 0) {
            driver.SetFlag(ZECO_F_INST_STATS);
            driver.CollInstStatInterval(ZEVA_MISSING);
        } else {
            // Sampling over time has its own flag and an interval in whole minutes: 12 per hour
            // gives 60 / 12 = 5.
            driver.SetFlag(ZECO_F_DURATION);
            driver.CollInstStatInterval(static_cast<int>(60 / m_frequency));
        }
        driver.CollInstStatDuration(static_cast<int>(m_duration));
        driver.CollInstStatFrequency(static_cast<int>(m_frequency));
    }
    // Statistics with a duration do not count as the instance step. With 120 minutes and no
    // parameters only ZECO_F_DURATION stands, and Run expects one end of the class; with
    // parameters as well it expects two.
    if (parameters || (statistics && m_duration == 0))
        driver.CollectInstance(1);
    return true;
}

// ---- Environment.

ZEUI_CollectEnvironment::ZEUI_CollectEnvironment(ZEUI_CollectSheet& sheet)
    : ZEUI_CollectOptionsPage(sheet, zeres::dlg::kCollectEnvironmentPage)
{
    const ZEUI_Focus f = ZEUI_Focus::Of(sheet.Session());
    // Together the two conditions are the ones for which zeui_collect_classes enables the
    // environment, so a page opened for that class starts with at least one kind of data ticked.
    const bool systems = f.sga || f.pquery || f.io || f.sort;
    const bool devices = f.placement;
    SetText(zeres::ctl::kKwfFile, "");
    Check(zeres::ctl::kOverwrite, true);
    Check(zeres::ctl::kSystemData, systems);
    Check(zeres::ctl::kDeviceData, devices);
    // A data kind the scope does not ask for stays off for the page's life.
    Enable(zeres::ctl::kOverwrite, true);
    Enable(zeres::ctl::kSystemData, systems);
    Enable(zeres::ctl::kDeviceData, devices);
    UpdateStatus();
}

// A file is the one source this page has. The constructor comes through here, so m_source is 1
// when the options are applied.
void ZEUI_CollectEnvironment::SelectFileSource()
{
    m_source = 1;
    Check(zeres::ctl::kUserInput, false);
    Check(zeres::ctl::kSourceFiles, true);
    Enable(zeres::ctl::kSelectKwfFile, true);
    Enable(zeres::ctl::kKwfFile, true);
    Focus(zeres::ctl::kKwfFile);
}

// Selects the file source again on each call, and then names the first thing missing: a kind of
// data before the file.
void ZEUI_CollectEnvironment::UpdateStatus()
{
    SelectFileSource();
    if (!Checked(zeres::ctl::kDeviceData) && !Checked(zeres::ctl::kSystemData))
        SetStatus(false, ZEUI_MSG_ENV_NO_DATA, WasShown());
    else if (Text(zeres::ctl::kKwfFile).empty())
        SetStatus(false, ZEUI_MSG_ENV_NO_FILE, WasShown());
    else
        SetReady();
}

void ZEUI_CollectEnvironment::Clicked(int id)
{
    switch (id) {
    case zeres::ctl::kSelectKwfFile:
        SelectKwfFile();
        UpdateStatus();
        break;
    // User input is a dialog of its own and not a source. It opens if one is set, and UpdateStatus
    // then moves the mark back to files.
    case zeres::ctl::kUserInput:
        if (const std::function<void()>& show = Sheet().Dialogs().userInput)
            show();
        UpdateStatus();
        break;
    case zeres::ctl::kSourceFiles:
    case zeres::ctl::kSystemData:
    case zeres::ctl::kDeviceData: UpdateStatus(); break;
    default: break;
    }
    Changed();
}

void ZEUI_CollectEnvironment::Edited(int id, const std::string& text, ZEUI_EditNotice)
{
    SetText(id, text);
    if (id == zeres::ctl::kKwfFile)
        UpdateStatus();
    Changed();
}

// Clears the driver's environment options and sets them anew. The class is switched on after the
// file was found, so a refused page leaves it off.
bool ZEUI_CollectEnvironment::ApplyCollectOptions(ZECO_Collect& driver)
{
    driver.CollectEnvironment(0);
    driver.UnsetFlag(ZECO_F_ENV_FROM_FILE | ZECO_F_ENV_REPLACE | ZECO_F_ENV_SYSTEMS | ZECO_F_ENV_DISKS);
    driver.CollEnvKwfFilename(ZEST_String(""));
    if (m_source != 0) {
        const std::string file = Text(zeres::ctl::kKwfFile);
        if (!CheckFile(file, "KWF", zeres::ctl::kKwfFile))
            return false;
        driver.CollectEnvironment(1);
        driver.SetFlag(ZECO_F_ENV_FROM_FILE);
        driver.CollEnvKwfFilename(ZEST_String(file.c_str()));
    }
    if (Checked(zeres::ctl::kOverwrite))
        driver.SetFlag(ZECO_F_ENV_REPLACE);
    if (Checked(zeres::ctl::kDeviceData))
        driver.SetFlag(ZECO_F_ENV_DISKS);
    if (Checked(zeres::ctl::kSystemData))
        driver.SetFlag(ZECO_F_ENV_SYSTEMS);
    return true;
}

// ---- Workload.

std::optional<std::string> zeui_trace_logon(const std::string& user, const std::string& password,
                                            const std::string& service)
{
    // A user alone is enough, and so is a user with a password. A service without a password, or
    // no user at all, gives no logon.
    if (user.empty() || (password.empty() && !service.empty()))
        return std::nullopt;
    // Both characters separate the parts of the connect string. Inside a user or a password they
    // would move the border: password "a@b" with service "s" would read "u/a@b@s".
    if (user.find_first_of("/@") != std::string::npos || password.find_first_of("/@") != std::string::npos)
        return std::nullopt;
    // User "u", password "p" and service "s" give "u/p@s"; without a service it is "u/p".
    std::string logon = user;
    if (!password.empty())
        logon += "/" + password;
    if (!service.empty())
        logon += "@" + service;
    return logon;
}

ZEUI_CollectWorkload::ZEUI_CollectWorkload(ZEUI_CollectSheet& sheet)
    : ZEUI_CollectOptionsPage(sheet, zeres::dlg::kCollectWorkloadPage)
{
    for (const int id :
         {zeres::ctl::kTraceUser, zeres::ctl::kTracePassword, zeres::ctl::kTraceService, zeres::ctl::kKwfFile})
        SetText(id, "");
    // Append and overwrite exclude each other; this pair and the one in Clicked have to be kept
    // opposite.
    Check(zeres::ctl::kAppend, true);
    Check(zeres::ctl::kOverwrite, false);
    Check(zeres::ctl::kCollapse, true);
    Check(zeres::ctl::kSaveInvalidRequests, false);
    Check(zeres::ctl::kTraceStatistics, true);
    // The shared SQL area needs an instance to read it from. Without one that source is disabled
    // and the page starts with a file.
    if (!SessionInstances().empty()) {
        SharedSqlClick();
    } else {
        Enable(zeres::ctl::kSqlCache, false);
        FileClick();
    }
}

// Uses the same function as ApplyCollectOptions, so the status shown and the check on applying
// follow one rule.
bool ZEUI_CollectWorkload::LogonValid() const
{
    return zeui_trace_logon(Text(zeres::ctl::kTraceUser), Text(zeres::ctl::kTracePassword),
                            Text(zeres::ctl::kTraceService))
        .has_value();
}

// Shows the state of m_current, so that has to be set first. It also resets the collapse and
// statistics options to the source's defaults, which is why an edit must not come through here.
void ZEUI_CollectWorkload::SetSourceControls()
{
    const bool trace = m_current == Source::Trace;
    const bool file = m_current == Source::File;
    Check(zeres::ctl::kTrace, trace);
    Check(zeres::ctl::kSourceFiles, file);
    Check(zeres::ctl::kSqlCache, m_current == Source::SharedSql);
    for (const int id : {zeres::ctl::kTraceUserLabel, zeres::ctl::kTraceUser, zeres::ctl::kTracePassword,
                         zeres::ctl::kTracePasswordLabel, zeres::ctl::kTraceServiceLabel, zeres::ctl::kTraceService})
        Enable(id, trace);
    Enable(zeres::ctl::kSelectKwfFile, file);
    Enable(zeres::ctl::kKwfFile, file);
    // Collapsing applies to a trace or a file. For the shared SQL area it is disabled and
    // unticked.
    const bool collapse = m_current != Source::SharedSql;
    Enable(zeres::ctl::kCollapse, collapse);
    Check(zeres::ctl::kCollapse, collapse);
    Enable(zeres::ctl::kTraceStatistics, trace);
    Check(zeres::ctl::kTraceStatistics, trace);
    if (file)
        Focus(zeres::ctl::kKwfFile);
    else if (trace)
        Focus(zeres::ctl::kTraceUser);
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

// Ready without further input. SetStatus is used in place of SetReady because the page shows its
// own text here.
void ZEUI_CollectWorkload::SharedSqlClick()
{
    m_current = Source::SharedSql;
    SetSourceControls();
    // The page says what appending means for the area: an instance's area
    // read again replaces its earlier import (its counts run on since the
    // instance started), the other applications stay.
    SetStatus(true, ZEUI_MSG_WKLD_AREA_REPLACES, true);
}

void ZEUI_CollectWorkload::FileClick()
{
    m_current = Source::File;
    SetSourceControls();
    if (Text(zeres::ctl::kKwfFile).empty())
        SetStatus(false, ZEUI_MSG_WKLD_NO_FILE, WasShown());
    else
        SetReady();
}

// Repeats the checks of TraceClick and FileClick without SetSourceControls, which would tick the
// collapse option again after the user had cleared it. The shared SQL area depends on no text and
// needs no check.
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
        if (Text(zeres::ctl::kKwfFile).empty())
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
    case zeres::ctl::kTrace: TraceClick(); break;
    case zeres::ctl::kSqlCache: SharedSqlClick(); break;
    case zeres::ctl::kSourceFiles: FileClick(); break;
    // Choosing a file also selects the file source. If the choice is given up, the name already
    // there is judged.
    case zeres::ctl::kSelectKwfFile:
        SelectKwfFile();
        FileClick();
        break;
    // The clicked one of the two is set and the other cleared, so a second click on the same one
    // changes nothing.
    case zeres::ctl::kAppend:
        Check(zeres::ctl::kAppend, true);
        Check(zeres::ctl::kOverwrite, false);
        break;
    case zeres::ctl::kOverwrite:
        Check(zeres::ctl::kOverwrite, true);
        Check(zeres::ctl::kAppend, false);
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

// Clears the driver's workload options, sets those of the current source and switches the class on
// at the end. A bad logon or a missing file returns false before that, with the class off.
bool ZEUI_CollectWorkload::ApplyCollectOptions(ZECO_Collect& driver)
{
    driver.CollectWorkload(0);
    driver.UnsetWorkloadFlag(ZECO_W_TRACE | ZECO_W_KWF_FILE | ZECO_W_SHARED_SQL | ZECO_W_APPEND | ZECO_W_COLLAPSE |
                             ZECO_W_DISCARD_INVALID | ZECO_W_TRACE_STATISTICS);
    driver.CollWkldKwfFilename(ZEST_String(""));
    driver.CollWkldTraceConnect(ZEST_String(""));
    switch (m_current) {
    case Source::Trace: {
        std::optional<std::string> logon = zeui_trace_logon(
            Text(zeres::ctl::kTraceUser), Text(zeres::ctl::kTracePassword), Text(zeres::ctl::kTraceService));
        // Checked again because the status on the page only informs; the logon itself is built
        // here.
        if (!logon) {
            zeui_message(ZEUI_MSG_WKLD_BAD_LOGON, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
            RefusedAt(zeres::ctl::kTraceUser);
            Changed();
            return false;
        }
        driver.SetWorkloadFlag(ZECO_W_TRACE);
        driver.CollWkldTraceConnect(ZEST_String(logon->c_str()));
        logon->assign(logon->size(), ' ');
        break;
    }
    case Source::File: {
        const std::string file = Text(zeres::ctl::kKwfFile);
        if (!CheckFile(file, "KWF", zeres::ctl::kKwfFile))
            return false;
        driver.SetWorkloadFlag(ZECO_W_KWF_FILE);
        driver.CollWkldKwfFilename(ZEST_String(file.c_str()));
        break;
    }
    case Source::SharedSql: driver.SetWorkloadFlag(ZECO_W_SHARED_SQL); break;
    // Without a source the page is accepted, but the workload class stays off.
    case Source::None: return true;
    }
    // The sense is turned round: the box asks to save invalid requests, the driver's flag is for
    // discarding them. Left unticked, as the page starts, the flag is set.
    if (!Checked(zeres::ctl::kSaveInvalidRequests))
        driver.SetWorkloadFlag(ZECO_W_DISCARD_INVALID);
    if (Checked(zeres::ctl::kAppend))
        driver.SetWorkloadFlag(ZECO_W_APPEND);
    if (Checked(zeres::ctl::kCollapse))
        driver.SetWorkloadFlag(ZECO_W_COLLAPSE);
    if (Checked(zeres::ctl::kTraceStatistics))
        driver.SetWorkloadFlag(ZECO_W_TRACE_STATISTICS);
    driver.CollectWorkload(1);
    return true;
}
