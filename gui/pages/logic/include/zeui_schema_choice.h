// The Schema page's two choice trees, without windows: which schemas of the
// target, and which tables and views within them, the schema collection
// covers.
//
// The nodes are the collection driver's: the schema items of its list
// TargetSchemas (ZECO_CollectItem) and their children, the tables and views
// the driver lists from the target (Type 1 a table, 2 a view until the
// options are applied). The choice is kept on the nodes as the driver reads
// it (status bit 0x4000 and UserFlag, set and cleared together); where a
// node stands, in "Collect", in "Do Not Collect" or in both (a schema of
// which some tables are chosen and others not), is kept here, typed, beside
// the nodes. The views only show what this class tells them
// (ZEUI_SchemaChoiceView) and hand the user's actions back.
//
// Tables are read from the target when a schema is first expanded, or at
// Get Schemas for a schema an earlier collection covered; the repository
// says which of those tables were collected before (one read per schema).
// A name the repository cannot hold (more than 30 characters) is reported
// and left out of both trees, never the end of the program.
//
// The driver's CollSchemaCount is always the number of schemas standing in
// "Collect". Another instance, or Get Schemas again, empties both trees and
// the selections first, so no tree item outlives its node and nothing chosen
// on one instance is collected from another.
//
// The target is logged on to once for the trees' life: the first reading
// (Get Schemas or an expansion) opens the driver's target for the chosen
// instance and leaves it open for the next ones; another instance, a failed
// reading and the end of the trees close it. A collection run on the same
// driver goes on with the open target and closes it when it ends.
//
// A reading pumps the events (zeut_refresh: before it logs on or lists, and
// while the driver lists a large schema), so the window stays drawn. The
// user's actions that arrive meanwhile are not taken: the view holds back
// the input (ZEUI_SchemaChoiceView::Reading), and this class ignores a Get
// Schemas, an expansion, a move or another instance while a reading runs,
// so nothing under the reading changes.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zeres_ids.h"
#include "zeva_basetype.h"

class ZECO_Collect;
class ZECO_CollectItem;
class ZEDM_Directory;

enum class ZEUI_ChoiceTree { Collect, DoNotCollect };

// The items' images: a schema, a table, a view.
inline constexpr int ZEUI_CHOICE_IMAGE_SCHEMA = 0;
inline constexpr int ZEUI_CHOICE_IMAGE_TABLE = 1;
inline constexpr int ZEUI_CHOICE_IMAGE_VIEW = 2;
inline constexpr int ZEUI_CHOICE_BITMAPS[] = {zeres::bmp::kTreeSchema, zeres::bmp::kTreeTable, zeres::bmp::kTreeView};
int zeui_choice_image(const ZEDM_Directory& node);

// The longest name the repository keeps for a schema, table or view.
inline constexpr unsigned long ZEUI_SCHEMA_NAME_LENGTH = 30;

// What the trees are told. Items are sorted by name under their parent.
class ZEUI_SchemaChoiceView {
public:
    virtual ~ZEUI_SchemaChoiceView() = default;
    // A schema's item at the root of the tree (with an expander while the
    // target says it has tables or views).
    virtual void SchemaInserted(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema) = 0;
    // Items for tables, all under schema's item in the tree.
    virtual void TablesInserted(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema,
                                const std::vector<ZEDM_Directory*>& tables) = 0;
    // The node's item left the tree (a schema's with its tables' items).
    virtual void ItemRemoved(ZEUI_ChoiceTree tree, ZEDM_Directory& node) = 0;
    // Both trees are empty.
    virtual void Cleared() = 0;
    // A reading of the target or the repository starts (true) or ends: the
    // events pumped meanwhile must not reach the page's controls.
    virtual void Reading(bool) { }
};

class ZEUI_SchemaChoice {
public:
    // The trees over driver's schema lists (not owned).
    explicit ZEUI_SchemaChoice(ZECO_Collect& driver);
    // Closes the target the trees opened (a failing log-off is not thrown:
    // its messages stay pending).
    ~ZEUI_SchemaChoice();
    ZEUI_SchemaChoice(const ZEUI_SchemaChoice&) = delete;
    ZEUI_SchemaChoice& operator=(const ZEUI_SchemaChoice&) = delete;

    void SetView(ZEUI_SchemaChoiceView* view) { m_view = view; }
    // Told where the page checks its choice again (after Get Schemas and
    // each move).
    void OnChoiceChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // The instance the schemas are read from. Another one than before
    // closes the target the trees opened and empties both trees, the
    // selections and the driver's schema lists: true then (when anything
    // was listed). Ignored (false) while a reading runs.
    bool ChooseInstance(long id);
    long Instance() const { return m_instance; }

    // Get Schemas: both trees emptied, the driver lists the schemas of the
    // instance and of the repository (context 23164), and each target
    // schema is placed: one collected before (its repository status has
    // 0x4000) in "Collect", its tables read and marked by their own
    // repository state (a table not collected before also puts the schema
    // in "Do Not Collect"); every other in "Do Not Collect". Message 23016
    // when neither lists a schema. False when listing the schemas, or the
    // tables of a schema collected before, failed (what was placed stays).
    bool GetSchemas();
    // The names left out because the repository cannot hold them, as the
    // last Get Schemas or expansion found them.
    const std::vector<std::string>& Refused() const { return m_refused; }

    // A schema's item is expanded (or collapsed) in the tree: a first
    // expansion reads its tables and puts all of them on that side (chosen
    // in "Collect"); a schema collected before distributes its tables by
    // their repository state on its first expansion in either tree. After a
    // double click on an unexpanded schema nothing is read.
    void Expanding(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema);
    // A double click on an item; expanded: whether the item was expanded.
    // Only an unexpanded schema's double click skips the next expansion.
    void DoubleClicked(ZEDM_Directory& node, bool expanded);
    // The selection of a tree changed (null: none).
    void Selected(ZEUI_ChoiceTree tree, ZEDM_Directory* node);
    // A tree got the focus with that current item (null: none).
    void Focused(ZEUI_ChoiceTree tree, ZEDM_Directory* current);
    // ">": the selection of "Do Not Collect" moves to "Collect" (a table
    // alone, a schema with all its tables); "<": the other way.
    void MoveToCollect();
    void MoveToDoNotCollect();

    // Both trees and the selections emptied; the driver's schema lists
    // purged, its schema count 0.
    void Clear();

    // ---- State.
    bool InTree(ZEUI_ChoiceTree tree, const ZEDM_Directory& node) const;
    // The items (schemas and tables) a tree holds.
    long ItemCount(ZEUI_ChoiceTree tree) const { return m_items[Index(tree)]; }
    ZEDM_Directory* Selection(ZEUI_ChoiceTree tree) const { return m_selection[Index(tree)]; }
    // Whether ">" and "<" may be pressed.
    bool MoveToCollectEnabled() const { return m_toCollect; }
    bool MoveToDoNotCollectEnabled() const { return m_toDoNotCollect; }
    void EnableMoveToDoNotCollect(bool on) { m_toDoNotCollect = on; }
    bool DoubleClickPending() const { return m_doubleClick; }
    // A reading (Get Schemas, a schema's tables) runs.
    bool Reading() const { return m_reading > 0; }
    // The schemas standing in "Collect" (the driver's CollSchemaCount).
    long CollectSchemaCount() const;
    // The tables of schema on the Collect side whose status has 0x4000, and
    // those without it.
    static long CountMarkedTables(ZECO_CollectItem& schema);
    static long CountUnmarkedTables(ZECO_CollectItem& schema);

private:
    struct Where {
        bool collect = false;
        bool doNotCollect = false;
    };
    static int Index(ZEUI_ChoiceTree tree) { return tree == ZEUI_ChoiceTree::Collect ? 0 : 1; }
    bool& At(ZEUI_ChoiceTree tree, const ZEDM_Directory& node);
    void Insert(ZEUI_ChoiceTree tree, ZEDM_Directory& node);
    void Remove(ZEUI_ChoiceTree tree, ZEDM_Directory& node);
    void Changed();
    // Marks a reading for its scope (the view told at the outermost).
    class ReadingScope;

    // The driver's target for the chosen instance, opened unless it is open
    // for it already; CloseTarget closes what the trees opened.
    void OpenTarget();
    void CloseTarget();
    // The same, a failing log-off not thrown (its messages stay pending).
    void CloseTargetQuietly();

    bool LookupRepositorySchema(ZECO_CollectItem& schema);
    // The schema's tables the repository holds, name to status, read at
    // once (empty when the schema has no row or the read failed); MarkStored
    // gives a table the status stored for it and answers whether it was
    // collected before.
    using StoredTables = std::unordered_map<std::string, long>;
    static StoredTables RepositoryTables(const ZECO_CollectItem& schema);
    static bool MarkStored(ZEDM_Directory& table, const StoredTables& stored);
    bool LoadSchemaTables(ZECO_CollectItem& schema);
    void PlaceSchema(ZECO_CollectItem& schema, bool& stop);
    void AddSchemaToCollect(ZECO_CollectItem& schema);
    void RemoveSchemaFromCollect(ZECO_CollectItem& schema);
    void AddSchemaToDoNotCollect(ZECO_CollectItem& schema);
    // The tables go under their schema's item on that side (the schema's
    // item made first when needed), marked chosen in "Collect" and not in
    // "Do Not Collect"; the view gets them in one call.
    void AddTables(ZEUI_ChoiceTree tree, ZECO_CollectItem& schema, const std::vector<ZEDM_Directory*>& tables);
    void Distribute(ZECO_CollectItem& schema);
    void ReportRefused();
    static void SetCollectMark(ZEDM_Directory& node, bool on);
    static std::vector<ZEDM_Directory*> Tables(ZECO_CollectItem& schema);

    ZECO_Collect& m_driver;
    ZEUI_SchemaChoiceView* m_view = nullptr;
    std::function<void()> m_changed;
    long m_instance = ZEVA_MISSING;
    std::unordered_map<const ZEDM_Directory*, Where> m_where;
    long m_items[2] = {0, 0};
    ZEDM_Directory* m_selection[2] = {nullptr, nullptr};
    bool m_toCollect = false;
    bool m_toDoNotCollect = false;
    bool m_doubleClick = false;
    // The trees opened the driver's target (it may since have been closed
    // by a collection run).
    bool m_openedTarget = false;
    int m_reading = 0;
    std::vector<std::string> m_refused;
    std::vector<std::string> m_unreported;
};
