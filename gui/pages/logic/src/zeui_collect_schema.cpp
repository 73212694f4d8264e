// The Schema page of the Setup Collection sheet (see zeui_collect_schema.h).
#include "zeui_collect_schema.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "zeco_collect.h"
#include "zedb_txn.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zest_utf8.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_pages.h"
#include "zeui_collect_sheet.h"
#include "zeui_edits.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"
#include "zeui_schema_msgids.h"

namespace {

// The rows of an estimate when it is chosen.
constexpr const char* kDefaultRowLimit = "100";

// A whole number of rows within the limits, else 0.
int RowLimit(const std::string& text)
{
    // The cap of seven characters lets std::stoi run without overflow: the largest text that
    // passes is "9999999", which fits a 32-bit int. Signs, blanks and decimal points fail the
    // digit test, so "-5" and "1 000" give 0, while "0100" passes and is read as 100.
    if (text.empty() || text.size() > 7 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return 0;
    const int n = std::stoi(text);
    return n >= ZEUI_ROW_LIMIT_MIN && n <= ZEUI_ROW_LIMIT_MAX ? n : 0;
}

}  // namespace

// The order matters: the check boxes and the scan choice are set before SelectSource, which
// derives from them what is enabled, and Recheck comes last because it reads the finished state.
ZEUI_CollectSchema::ZEUI_CollectSchema(ZEUI_CollectSheet& sheet)
    : ZEUI_CollectOptionsPage(sheet, zeres::dlg::kCollectSchemaPage), m_choice(sheet.Driver())
{
    // The callback holds this page's address, so the page must stay where it is for as long as
    // m_choice can call back.
    m_choice.OnChoiceChanged([this] { CheckInstanceChoice(); });
    for (const int id :
         {zeres::ctl::kKwfFile, zeres::ctl::kSqlFile, zeres::ctl::kSchemaNameEdit, zeres::ctl::kRowLimit})
        SetText(id, "");
    Overwrite(zeres::ctl::kOverwriteSchema);
    // The instances by name, as the sorted combo box lists them.
    std::vector<std::pair<std::string, long>>& items = Ctl(zeres::ctl::kInstanceCombo).items;
    // The reference makes the fill and the sort work on the combo box's own list, so a row number
    // in the box is also an index into items. Selected relies on that.
    items = SessionInstances();
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return zest_utf8::CompareNoCase(a.first, b.first) < 0; });
    const ZEUI_Focus focus = ZEUI_Focus::Of(sheet.Session());
    // Either focus is enough. Without both, the statistics box is disabled and also cleared, so
    // Choices reports no statistics.
    m_statisticsAllowed = focus.access || focus.sizing;
    Enable(zeres::ctl::kStatistics, m_statisticsAllowed);
    Check(zeres::ctl::kStatistics, m_statisticsAllowed);
    Check(zeres::ctl::kSchemaDefinitions, true);
    Enable(zeres::ctl::kMoveToCollect, false);
    Enable(zeres::ctl::kMoveToDoNotCollect, false);
    // With no instance to read from, schema files are the only source left. Both branches pass
    // true for the change, so that FullScan sets the first scan extent.
    if (items.empty()) {
        Enable(zeres::ctl::kSourceInstance, false);
        SelectSource(false, true);
    } else {
        // This goes before SelectSource, which ends by setting the scan columns from
        // m_tunivarScan.
        TunivarScan();
        Ctl(zeres::ctl::kInstanceCombo).selected = {0};
        m_choice.ChooseInstance(items.front().second);
        SelectSource(true, true);
    }
    UpdateSchemaControls();
    // The status of the choices as they stand, so that the sheet knows it
    // whether or not the tab is opened.
    Recheck();
}

// ---- The source and the status line

void ZEUI_CollectSchema::SelectSource(bool instance, bool changed)
{
    m_source = instance ? 1 : 0;
    Check(zeres::ctl::kSourceInstance, instance);
    Check(zeres::ctl::kSourceSchemaFiles, !instance);
    // Only a change of source resets the scan extent (and the row limit).
    if (changed)
        FullScan();
    Enable(zeres::ctl::kInstanceCombo, instance);
    // Once the Do Not Collect tree has entries, the button keeps the state that GetSchemas or
    // Selected gave it. Coming back to the instance source then doesn't offer a second read of the
    // same schemas.
    if (m_choice.ItemCount(ZEUI_ChoiceTree::DoNotCollect) == 0)
        Enable(zeres::ctl::kGetSchemas, instance);
    // This comes last because a reset by FullScan has just cleared m_estimate, which decides
    // whether the row limit is enabled.
    UpdateStatisticsControls();
}

void ZEUI_CollectSchema::Recheck()
{
    if (InstanceSource())
        InstanceSourceCheck();
    else
        FilesSourceCheck();
}

void ZEUI_CollectSchema::InstanceSourceCheck()
{
    if (Control(zeres::ctl::kInstanceCombo).selected.empty())
        SetStatus(false, ZEUI_MSG_DB_NO_INSTANCE, WasShown());
    else
        CheckInstanceChoice();
}

// An empty Collect tree is reported before missing check boxes, so the user gets one message at a
// time. This also runs as the callback of m_choice, not only through Recheck.
void ZEUI_CollectSchema::CheckInstanceChoice()
{
    if (m_choice.ItemCount(ZEUI_ChoiceTree::Collect) == 0) {
        SetStatus(false, ZEUI_MSG_MOVE_A_SCHEMA, WasShown());
        m_choice.EnableMoveToDoNotCollect(false);
    } else if (Checked(zeres::ctl::kSchemaDefinitions) || Checked(zeres::ctl::kStatistics)) {
        SetReady();
    } else {
        SetStatus(false, ZEUI_MSG_CHOOSE_WHAT, WasShown());
    }
}

// Reports the first gap in the order schema name, SQL file, KWF file. Only empty fields are
// noticed here; the files themselves go through CheckFile when ApplyCollectOptions runs.
void ZEUI_CollectSchema::FilesSourceCheck()
{
    long message = 0;
    if (Checked(zeres::ctl::kSchemaDefinitions)) {
        if (zeui_parse_name(Text(zeres::ctl::kSchemaNameEdit), false).empty())
            message = ZEUI_MSG_ENTER_SCHEMA_NAME;
        else if (Text(zeres::ctl::kSqlFile).empty())
            message = ZEUI_MSG_ENTER_SQL_FILE;
    }
    if (message == 0 && Checked(zeres::ctl::kStatistics) && Text(zeres::ctl::kKwfFile).empty())
        message = ZEUI_MSG_ENTER_KWF_FILE;
    // This can't hide an earlier message: with both boxes clear, neither of the tests above has
    // set one.
    if (!Checked(zeres::ctl::kSchemaDefinitions) && !Checked(zeres::ctl::kStatistics))
        message = ZEUI_MSG_CHOOSE_WHAT;
    if (message != 0)
        SetStatus(false, message, WasShown());
    else
        SetReady();
}

// ---- The option controls

void ZEUI_CollectSchema::UpdateSchemaControls()
{
    const bool on = Checked(zeres::ctl::kSchemaDefinitions);
    for (const int id : {zeres::ctl::kSqlFile, zeres::ctl::kSelectSqlFile, zeres::ctl::kSqlFileLabel,
                         zeres::ctl::kSchemaNameEdit, zeres::ctl::kSchemaNameLabel, zeres::ctl::kOverwriteSchema,
                         zeres::ctl::kOverwriteLabel, zeres::ctl::kOverwriteTable, zeres::ctl::kOverwriteNone})
        Enable(id, on);
}

void ZEUI_CollectSchema::UpdateStatisticsControls()
{
    const bool statistics = Checked(zeres::ctl::kStatistics);
    // The scan controls need an instance to work on, while the KWF controls below follow the
    // statistics box alone. With schema files and statistics checked, live is false and the KWF
    // field is still enabled.
    const bool live = statistics && InstanceSource();
    for (const int id :
         {zeres::ctl::kTunivarScan, zeres::ctl::kSqlAnalyze, zeres::ctl::kEstimated, zeres::ctl::kFullScan})
        Enable(id, live);
    Enable(zeres::ctl::kRowLimit, live && m_estimate);
    SetScanColumns(live && m_tunivarScan);
    for (const int id : {zeres::ctl::kKwfFile, zeres::ctl::kSelectKwfFile, zeres::ctl::kKwfFileLabel})
        Enable(id, statistics);
}

void ZEUI_CollectSchema::SetScanColumns(bool on)
{
    // The box is enabled and checked together, so disabling it also makes Choices report
    // scanColumns as false. A call with true checks it again even if the user had cleared it.
    Enable(zeres::ctl::kScanColumns, on);
    Check(zeres::ctl::kScanColumns, on);
}

void ZEUI_CollectSchema::TunivarScan()
{
    // The two flags are kept opposite, here and in SqlAnalyze, and change together with their
    // buttons. Choices passes on only m_sqlAnalyze.
    m_tunivarScan = true;
    m_sqlAnalyze = false;
    SetScanColumns(true);
    Check(zeres::ctl::kSqlAnalyze, false);
    Check(zeres::ctl::kTunivarScan, true);
}

void ZEUI_CollectSchema::SqlAnalyze()
{
    m_sqlAnalyze = true;
    m_tunivarScan = false;
    SetScanColumns(false);
    Check(zeres::ctl::kSqlAnalyze, true);
    Check(zeres::ctl::kTunivarScan, false);
    // The choice is taken first and then undone if the instance can't be analyzed, which puts back
    // the scan and its columns.
    if (ThroughLink())
        TunivarScan();
}

// Returns true also when the instance can't be read, so an unknown instance is treated like a
// linked one. The message about the link appears only when a link name was really found.
bool ZEUI_CollectSchema::ThroughLink() const
{
    ZEOB_Instance instance;
    instance.Id(SelectedInstance());
    ZEDB_ReadOnlyRepositoryTxn txn;
    const ZEUI_StepOutcome read = zeui_guarded_step(ZEUI_MSG_CTX_INSTANCE_LOOKUP, [&] { instance.SelectById(); });
    // The transaction is ended whatever the outcome of the read, and before the message box can
    // wait for the user.
    txn.Commit();
    if (read != ZEUI_StepOutcome::Succeeded)
        return true;
    if (instance.LinkName().IsMissing() || instance.LinkName().IsEmpty())
        return false;
    zeui_message(ZEUI_MSG_ANALYZE_THROUGH_LINK, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
    return true;
}

void ZEUI_CollectSchema::FullScan()
{
    Check(zeres::ctl::kEstimated, false);
    Check(zeres::ctl::kFullScan, true);
    m_estimate = false;
    m_fullScan = true;
    Enable(zeres::ctl::kRowLimit, false);
    SetText(zeres::ctl::kRowLimit, "");
}

void ZEUI_CollectSchema::Estimated()
{
    Check(zeres::ctl::kEstimated, true);
    Check(zeres::ctl::kFullScan, false);
    m_estimate = true;
    m_fullScan = false;
    Enable(zeres::ctl::kRowLimit, true);
    // Each call starts again from the default, so choosing the estimate anew replaces a number
    // typed before.
    SetText(zeres::ctl::kRowLimit, kDefaultRowLimit);
}

void ZEUI_CollectSchema::Overwrite(int id)
{
    // Passing one of the three ids checks that one and clears the others. Choices reads just the
    // first two, so "none" is the case where both are false.
    for (const int each : {zeres::ctl::kOverwriteSchema, zeres::ctl::kOverwriteTable, zeres::ctl::kOverwriteNone})
        Check(each, each == id);
}

// ---- The user's actions

void ZEUI_CollectSchema::Clicked(int id)
{
    switch (id) {
    case zeres::ctl::kSourceInstance:
        // The second argument is worked out before SelectSource changes the source. A click on the
        // source already chosen passes false and so keeps the scan extent and the row limit.
        SelectSource(true, !InstanceSource());
        Recheck();
        break;
    case zeres::ctl::kSourceSchemaFiles:
        SelectSource(false, InstanceSource());
        Recheck();
        break;
    // The cases that return here have already reported the change through TreesChanged, so they
    // skip the Changed call at the end.
    case zeres::ctl::kGetSchemas: GetSchemas(); return;
    case zeres::ctl::kMoveToCollect:
        m_choice.MoveToCollect();
        TreesChanged();
        return;
    case zeres::ctl::kMoveToDoNotCollect:
        m_choice.MoveToDoNotCollect();
        TreesChanged();
        return;
    case zeres::ctl::kSelectSqlFile:
        SelectSqlFile();
        Recheck();
        break;
    case zeres::ctl::kSelectKwfFile:
        SelectKwfFile();
        Recheck();
        break;
    case zeres::ctl::kSchemaDefinitions:
        // The box is read, not toggled, here, so its new state must be in place before Clicked is
        // called.
        UpdateSchemaControls();
        Recheck();
        break;
    case zeres::ctl::kStatistics:
        UpdateStatisticsControls();
        Recheck();
        break;
    case zeres::ctl::kOverwriteSchema:
    case zeres::ctl::kOverwriteTable:
    case zeres::ctl::kOverwriteNone: Overwrite(id); break;
    case zeres::ctl::kTunivarScan: TunivarScan(); break;
    case zeres::ctl::kSqlAnalyze: SqlAnalyze(); break;
    case zeres::ctl::kFullScan: FullScan(); break;
    case zeres::ctl::kEstimated: Estimated(); break;
    default: break;
    }
    Changed();
}

void ZEUI_CollectSchema::Edited(int id, const std::string& text, ZEUI_EditNotice)
{
    // The text is stored first because FilesSourceCheck reads the fields, not the argument.
    SetText(id, text);
    if (!InstanceSource() &&
        (id == zeres::ctl::kSchemaNameEdit || id == zeres::ctl::kSqlFile || id == zeres::ctl::kKwfFile))
        FilesSourceCheck();
    Changed();
}

void ZEUI_CollectSchema::Selected(int id, const std::vector<int>& selected)
{
    ZEUI_CollectOptionsPage::Selected(id, selected);
    if (id == zeres::ctl::kInstanceCombo && !selected.empty()) {
        const auto& items = Control(zeres::ctl::kInstanceCombo).items;
        if (selected.front() >= 0 && selected.front() < static_cast<int>(items.size()) &&
            m_choice.ChooseInstance(items[selected.front()].second)) {
            // The trees of the other instance are gone: read this one's.
            Enable(zeres::ctl::kGetSchemas, true);
            TreesChanged();
        }
        // Runs even when ChooseInstance returned false, so the status always fits the current
        // selection.
        InstanceSourceCheck();
    }
    Changed();
}

void ZEUI_CollectSchema::GetSchemas()
{
    // After a successful read the button stays off until another instance is chosen; after a
    // failed one it stays on for another try.
    if (m_choice.GetSchemas())
        Enable(zeres::ctl::kGetSchemas, false);
    // The check may switch off a move button, so TreesChanged follows it and sets both buttons
    // from the final state of the trees.
    CheckInstanceChoice();
    TreesChanged();
}

void ZEUI_CollectSchema::TreesChanged()
{
    Enable(zeres::ctl::kMoveToCollect, m_choice.MoveToCollectEnabled());
    Enable(zeres::ctl::kMoveToDoNotCollect, m_choice.MoveToDoNotCollectEnabled());
    Changed();
}

// ---- What OK writes

ZEUI_SchemaChoices ZEUI_CollectSchema::Choices() const
{
    ZEUI_SchemaChoices c;
    c.instanceSource = InstanceSource();
    c.schema = Checked(zeres::ctl::kSchemaDefinitions);
    c.statistics = Checked(zeres::ctl::kStatistics);
    c.overwriteSchema = Checked(zeres::ctl::kOverwriteSchema);
    c.overwriteTable = Checked(zeres::ctl::kOverwriteTable);
    c.sqlAnalyze = m_sqlAnalyze;
    c.estimate = m_estimate;
    c.fullScan = m_fullScan;
    c.scanColumns = Checked(zeres::ctl::kScanColumns);
    // A full scan gives 0, and so does an invalid text; ApplyCollectOptions rules out the second
    // with RowLimitValid before it calls Choices.
    c.rowLimit = m_estimate ? RowLimit(Text(zeres::ctl::kRowLimit)) : 0;
    return c;
}

bool ZEUI_CollectSchema::RowLimitValid() const
{
    return !m_estimate || RowLimit(Text(zeres::ctl::kRowLimit)) != 0;
}

bool ZEUI_CollectSchema::ApplyCollectOptions(ZECO_Collect& driver)
{
    // What an earlier apply of this page wrote goes first.
    driver.UnsetSchemaFlag(ZEUI_SCHEMA_PAGE_FLAGS);
    // Clearing every field means that an apply with an instance leaves no file names from an
    // earlier apply with schema files, and the other way round. A refusal below returns with these
    // resets already made.
    driver.CollSchemaKwfFilename(ZEST_String(""));
    driver.CollSchemaSqlFilename(ZEST_String(""));
    driver.CollSchemaImportName(ZEST_String(""));
    driver.CollSchemaCardLimit(ZEVA_MISSING);
    driver.CollSchemaInstanceId(ZEVA_MISSING);
    driver.CollectSchemas(1);
    if (!RowLimitValid()) {
        zeui_message(ZEUI_MSG_ROW_LIMIT, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS,
                     static_cast<long>(ZEUI_ROW_LIMIT_MIN), static_cast<long>(ZEUI_ROW_LIMIT_MAX));
        RefusedAt(zeres::ctl::kRowLimit);
        return false;
    }
    const ZEUI_SchemaChoices c = Choices();
    if (c.instanceSource) {
        driver.CollSchemaInstanceId(static_cast<int>(SelectedInstance()));
        zeui_merge_chosen_schemas(driver);
    } else {
        if (c.statistics) {
            const std::string kwf = Text(zeres::ctl::kKwfFile);
            if (!CheckFile(kwf, "KWF", zeres::ctl::kKwfFile))
                return false;
            driver.CollSchemaKwfFilename(ZEST_String(kwf.c_str()));
        }
        if (c.schema) {
            std::string name;
            try {
                // Passing true here can raise ZEUI_QuoteMismatch, which becomes a message and a
                // refusal at the name field.
                name = zeui_parse_name(Text(zeres::ctl::kSchemaNameEdit), true);
            } catch (const ZEUI_QuoteMismatch&) {
                zeui_message(ZEUI_MSG_SCHEMA_NAME_QUOTES, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
                RefusedAt(zeres::ctl::kSchemaNameEdit);
                return false;
            }
            driver.CollSchemaImportName(ZEST_String(name.c_str()));
            const std::string sql = Text(zeres::ctl::kSqlFile);
            if (!CheckFile(sql, "SQL", zeres::ctl::kSqlFile))
                return false;
            driver.CollSchemaSqlFilename(ZEST_String(sql.c_str()));
        }
    }
    // The flags are written only after every check has passed, so a refused apply leaves them
    // unset.
    driver.SetSchemaFlag(zeui_schema_flags(c));
    // In the other cases the limit stays ZEVA_MISSING from the reset above. An estimate left at
    // its default writes 100.
    if (c.statistics && c.estimate)
        driver.CollSchemaCardLimit(c.rowLimit);
    return true;
}
