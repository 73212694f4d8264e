// The Schema page of the Setup Collection sheet (template 282; its window:
// zeui_collect_schema_view.h): where the schemas come from (an instance of
// the session's database, with the two choice trees of
// zeui_schema_choice.h, or a SQL definition file and a KWF statistics
// file), what is collected (definitions, statistics), how existing schemas
// are treated and how statistics are gathered; its status line; and what
// its OK writes into the collection driver.
//
// Decisions:
// - The choices are computed when the sheet adds the page, so a page whose
//   tab was never opened applies its defaults (the instance source with
//   definitions and, with the focus for them, statistics), never nothing.
// - The scan extent and the row limit change only when the analyst changes
//   them or the source changes, not with every status check.
// - Another instance empties both trees, the selections and the driver's
//   schema lists, and Get Schemas may be pressed again.
// - Each apply first clears what the page owns in the driver (the switch,
//   its schema flag bits, the file names, the row limit).
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "zeui_collect_options.h"
#include "zeui_schema_choice.h"
#include "zeui_schema_options.h"

class ZEUI_CollectSchema : public ZEUI_CollectOptionsPage {
public:
    explicit ZEUI_CollectSchema(ZEUI_CollectSheet& sheet);
    bool ApplyCollectOptions(ZECO_Collect& driver) override;
    void Clicked(int id) override;
    void Edited(int id, const std::string& text, ZEUI_EditNotice notice) override;
    void Selected(int id, const std::vector<int>& selected) override;

    // The trees (their actions go to it; the page checks its choice after
    // each move and Get Schemas).
    ZEUI_SchemaChoice& Choice() { return m_choice; }
    // Whether the source is an instance (the trees and Get Schemas show) or
    // the files (the file edits and the schema name show).
    bool InstanceSource() const { return m_source != 0; }
    long SelectedInstance() const { return m_choice.Instance(); }
    // The choices as the controls hold them.
    ZEUI_SchemaChoices Choices() const;
    // The row limit typed (the edit's text) is a whole number 1..1,000,000.
    bool RowLimitValid() const;
    // Runs Get Schemas and the page's check.
    void GetSchemas();
    // After the user moved or expanded in a tree: the buttons follow.
    void TreesChanged();

private:
    void SelectSource(bool instance, bool changed);
    void InstanceSourceCheck();
    void FilesSourceCheck();
    void CheckInstanceChoice();
    void UpdateSchemaControls();
    void UpdateStatisticsControls();
    void SetScanColumns(bool on);
    void TunivarScan();
    void SqlAnalyze();
    void FullScan();
    void Estimated();
    void Overwrite(int id);
    void Recheck();
    bool ThroughLink() const;

    ZEUI_SchemaChoice m_choice;
    bool m_statisticsAllowed = false;
    bool m_estimate = false;
    bool m_fullScan = false;
    bool m_sqlAnalyze = false;
    bool m_tunivarScan = false;
};
