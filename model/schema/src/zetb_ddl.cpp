// ZETB_CvnTable as text: the CREATE, ALTER or DROP TABLE statement, the
// CREATE or DROP VIEW statement, the volume statement of a table with its
// columns' cardinalities, and the walks that write a schema's tables and
// views to a definition file or a volume file.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zedb_txn.h"
#include "zefm_family.h"
#include "zemm_message.h"
#include "zeex_signal.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zels_export_tables.h"
#include "zetb_table.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zest_visible.h"
#include "zewr_report_writer.h"

namespace {

// A text with room for 2048 bytes, the given left margin, right margin 76,
// formatting on.
ZEST_String Statement_text(long left)
{
    ZEST_String text(ZEST_BufferSize(2048));
    text.LeftMargin(left);
    text.RightMargin(76);
    text.EnableFormatting(0);
    return text;
}

// The items of a list, one per line: before the first the margin goes up by
// first (and opening is appended after a line break), then by then; before
// every further item "," and a line break. Returns whether there was one.
template <class Item, class F>
bool Items(ZEST_String& text, ZELI_List& list, const char* opening, unsigned long first, unsigned long then, F&& each)
{
    bool any = false;
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
        if (!any) {
            text.IncrLeftMargin(first);
            text += ZEST_String("\n");
            text += ZEST_String(opening);
            text.IncrLeftMargin(then);
        } else {
            text += ZEST_String(",\n");
        }
        each(*static_cast<Item*>(e->Element()));
        any = true;
    }
    return any;
}

// A view's stored query rebuilt from its parse tree within 60 columns, lines
// ending in "\n": the text the target's dictionary gave and the text a
// definition file gave come out alike, and no line outgrows what a reader
// of the file takes in one piece. False, with nothing left pending and the
// view unchanged, when the statement grammar cannot read the query.
bool Rebuild_query(ZETB_Table& view)
{
    ZESM_Sql sql;
    sql.Id(view.View_id());
    ZEMM_OptionalScope scope;
    try {
        sql.Select();
        sql.Parse(ZEST_String("view_goal"));
        sql.Format(0, 60, 0);
    } catch (const ZEEX_Exception& e) {
        scope.DropFailure(e);
        return false;
    }
    view.View(sql.Statement());
    return true;
}

// A name read back from the repository: empty or missing ("-999") is none.
bool Named(const ZEST_String& name)
{
    return name.IsNotEmpty() && name.View() != "-999";
}

}  // namespace

bool ZETB_CvnTable::Clustered() const
{
    return Named(Cluster_name());
}

bool ZETB_CvnTable::Cluster_clause(ZEST_String& clause)
{
    clause += ZEST_String("\n");
    ZEST_String head;
    const ZEST_String owner = Named(Cluster_schema_name()) ? Cluster_schema_name() : ZEST_String("");
    head.Format(ZEST_String("CLUSTER %1"), ZEST_Arg(zesc_sql_name(owner, Cluster_name())));
    clause += head;
    if (Cluster_column_count() <= 0) {
        zemm_signal(ZESC_MSG_CLUSTER_CLAUSE, ZEST_Arg(zesc_sql_name(Lschema_name(), Name())), ZEST_Arg(1L));
        return false;
    }
    for (long i = 1; i <= Cluster_column_count(); ++i) {
        const ZECN_CvnColumn* key = nullptr;
        for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr && key == nullptr; e = e->Next()) {
            auto* column = static_cast<ZECN_CvnColumn*>(e->Element());
            if (column->Cluster_position() == i)
                key = column;
        }
        if (key == nullptr) {
            zemm_signal(ZESC_MSG_CLUSTER_CLAUSE, ZEST_Arg(zesc_sql_name(Lschema_name(), Name())), ZEST_Arg(i));
            return false;
        }
        clause += ZEST_String(i == 1 ? "(" : ", ");
        clause += zesc_sql_name(key->Name());
    }
    clause += ZEST_String(")");
    return true;
}

bool ZETB_CvnTable::Has_physical_attributes()
{
    if (Clustered())
        return false;
    return Pctfree() != -999 || Pctused() != -999 || Initrans() != -999 || Maxtrans() != -999 ||
        Named(Tablespace_name()) || Segment().Storage() != 0;
}

void ZETB_CvnTable::FormatTable(ZEST_String& text)
{
    const long action = zesm_status(Mod(), Status());
    if (action == ZESM_NO_ACTION)
        return;
    const ZEST_String table = zesc_sql_name(Lschema_name(), Name());
    // An ALTER with nothing to change is no statement.
    if (action == ZESM_ALTER && Column_count() == 0 && Constraint_count() == 0 && !Has_physical_attributes())
        return;
    // A clustered table whose key positions do not all have a column cannot
    // be written as the table it is: left out with its message.
    ZEST_String cluster;
    if (action == ZESM_CREATE && Clustered() && !Cluster_clause(cluster))
        return;
    text += ZEST_String("\n");
    zeut_wip_message(ZESC_MSG_TABLE_FORMAT, table);
    if (action == ZESM_DROP) {
        ZEST_String drop;
        drop.Format(ZEST_String("DROP TABLE %1;"), ZEST_Arg(table));
        text += drop;
        return;
    }
    // Every child is written under the table's status and flag word.
    auto child = [this](ZEOB_Base& c) {
        c.Status(Status());
        c.Mod(Mod());
    };
    ZEST_String head;
    if (action == ZESM_CREATE) {
        head.Format(ZEST_String("CREATE TABLE %1"), ZEST_Arg(table));
        text += head;
        bool any = Items<ZECN_CvnColumn>(text, Columns(), "(", 3, 1, [&](ZECN_CvnColumn& c) {
            child(c);
            c.Format(text);
        });
        for (const ZELI_ListEntry* e = Constraints().Head(); e != nullptr; e = e->Next()) {
            if (!any) {
                text.IncrLeftMargin(3);
                text += ZEST_String("\n(");
                text.IncrLeftMargin(1);
            } else {
                text += ZEST_String(",\n");
            }
            auto& c = *static_cast<ZECT_CvnConstraint*>(e->Element());
            child(c);
            c.Format(text);
            any = true;
        }
        if (any)
            text += ZEST_String(")");
        else
            text.IncrLeftMargin(4);
        if (Clustered())
            text += cluster;
        text.DecrLeftMargin(4);
    } else {
        head.Format(ZEST_String("ALTER TABLE %1"), ZEST_Arg(table));
        text += head;
        if (Items<ZECN_CvnColumn>(text, Columns(), "MODIFY (", 3, 8, [&](ZECN_CvnColumn& c) {
                child(c);
                c.Format(text);
            })) {
            text += ZEST_String(")");
            text.DecrLeftMargin(11);
        }
        if (Items<ZECT_CvnConstraint>(text, Constraints(), "ADD (", 3, 5, [&](ZECT_CvnConstraint& c) {
                child(c);
                c.Format(text);
            })) {
            text += ZEST_String(")");
            text.DecrLeftMargin(8);
        }
    }
    text.IncrLeftMargin(4);
    if (!Clustered()) {
        zesc_number_line(text, "PCTFREE %1", Pctfree());
        zesc_number_line(text, "PCTUSED %1", Pctused());
        zesc_number_line(text, "INITRANS %1", Initrans());
        zesc_number_line(text, "MAXTRANS %1", Maxtrans());
        if (Named(Tablespace_name()))
            zesc_line(text, "TABLESPACE %1", zesc_sql_name(Tablespace_name()));
        Segment().Format_storage_clause(text, 0);
    }
    text += ZEST_String(";");
    text.DecrLeftMargin(4);
}

void ZETB_CvnTable::FormatView(ZEST_String& text)
{
    const long action = zesm_status(Mod(), Status());
    // A view has no ALTER form: nothing to say.
    if (action == ZESM_NO_ACTION || action == ZESM_ALTER)
        return;
    const ZEST_String view = zesc_sql_name(Lschema_name(), Name());
    text += ZEST_String("\n");
    zeut_wip_message(ZESC_MSG_VIEW_FORMAT, view);
    if (action == ZESM_DROP) {
        text += ZEST_String("DROP VIEW ");
        text += view;
        text += ZEST_String(";");
        return;
    }
    text += ZEST_String("CREATE VIEW ");
    text += view;
    text.IncrLeftMargin(4);
    bool any = false;
    for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
        text += ZEST_String(any ? "," : "\n(");
        text += zesc_sql_name(static_cast<ZECN_Column*>(e->Element())->Name());
        any = true;
    }
    if (any)
        text += ZEST_String(")");
    text += ZEST_String("\nAS ");
    // The query stands as it was defined, not reflowed.
    text.DisableFormatting();
    text += View();
    text += ZEST_String(";");
    text.EnableFormatting(0);
    text.DecrLeftMargin(4);
}

void ZETB_CvnTable::Export(ZEWR_Report_writer& writer)
{
    ZEST_String text = Statement_text(0);
    if (Table_type() == ZETB_TABLE)
        FormatTable(text);
    else
        FormatView(text);
    if (text.IsNotEmpty() && zefm_statement_writable(text, zesc_sql_name(Lschema_name(), Name())))
        writer.Write(0, text, 1);
    if (Mod_is_set(ZEOB_K_MOD_EXPORT_RULES)) {
        ZEUR_User_rule::Export_object(Id(), 2);
        for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next())
            ZEUR_User_rule::Export_object(static_cast<ZECN_Column*>(e->Element())->Id(), 2);
    }
}

void ZETB_CvnTable::Export_commented(ZEWR_Report_writer& writer)
{
    // The file must read back: the statement goes in as comment lines, with
    // the reason, and is named in a message left pending.
    ZEST_String text = Statement_text(0);
    FormatView(text);
    if (text.IsEmpty())
        return;
    // Comment lines: the name shown, every control character of the text
    // but its line breaks made visible, so nothing leaves the comment.
    const ZEST_String view = zest_visible(zesc_sql_name(Lschema_name(), Name()));
    ZEST_String reason;
    reason.Format(ZESC_MSG_VIEW_NOT_READABLE, ZEST_Arg(view));
    zemm_signal(ZESC_MSG_VIEW_NOT_READABLE, ZEST_Arg(view));
    std::string commented = "\n-- " + std::string(reason.View());
    const std::string statement = zest_visible(text.View(), true);
    std::size_t from = statement.front() == '\n' ? 1 : 0;
    while (from <= statement.size()) {
        const std::size_t end = std::min(statement.find('\n', from), statement.size());
        commented += "\n-- " + statement.substr(from, end - from);
        from = end + 1;
    }
    writer.Write(0, ZEST_String(commented.c_str()), 1);
}

void ZETB_CvnTable::ExportStats(ZEWR_Report_writer& writer)
{
    ZEST_String text = Statement_text(4);
    text += ZEST_String("\n");
    zeut_wip_message(ZESC_MSG_TABLE_VOLUME, zesc_sql_name(Lschema_name(), Name()));
    char cardinality[64];
    std::snprintf(cardinality, sizeof cardinality, "%.0f", Cardinality());
    text += ZEST_String("TABLE ");
    zesc_append_padded(text, zesc_sql_name(Name()), 40);
    text += ZEST_String(" CARDINALITY (");
    text += ZEST_String(cardinality);
    text += ZEST_String(")");
    if (Items<ZECN_CvnColumn>(text, Columns(), "(", 3, 1, [&](ZECN_CvnColumn& c) { c.ExportStats(text); })) {
        text.DecrLeftMargin(4);
        text += ZEST_String(")");
    }
    text += ZEST_String(";");
    // A name the file could not read back leaves the statement out by name.
    if (zefm_statement_writable(text, zesc_sql_name(Lschema_name(), Name())))
        writer.Write(0, text, 1);
}

void ZETB_Table::ExportRepositoryTables(ZEWR_Report_writer& writer)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // The ids are listed first; the tables are read in batches as the walk
    // goes on, each written before the next batch is read.
    std::vector<long> ids;
    for (const zesc_listed_t& row : zesc_list_children(Lschema(), Type()))
        ids.push_back(row.id);
    zels_select_tables(*this, ids, [&](ZETB_Table& table) {
        if (table.Table_type() == ZETB_VIEW && !Rebuild_query(table))
            table.Export_commented(writer);
        else
            table.Export(writer);
        table.Purge();
    });
    txn.Commit();
}

void ZETB_Table::ExportRepositoryTableStats(ZEWR_Report_writer& writer)
{
    // A volume statement needs a table's name, owner and cardinality and its
    // columns' names and cardinalities, nothing else: only those are read,
    // the columns a batch of tables at a time, into a copy of this object
    // that writes the table's statement. Views are left out.
    static const ZEDB_Statement tables(
        "SELECT O.ZE_ID, O.ZE_NAME, O.ZE_STR_ATTR_01, CASE WHEN T.ZE_TABLE IS NULL THEN 0 ELSE T.ZE_CARD END FROM "
        "ZE_OBJECT O LEFT JOIN ZE_TABLE T ON T.ZE_TABLE = O.ZE_ID WHERE O.ZE_PARENT = :1 AND O.ZE_TYPE = :2 AND "
        "O.ZE_NUM_ATTR_01 = :3 ORDER BY O.ZE_NAME ASC");
    static const ZEDB_Statement columns(
        ("SELECT C.ZE_PARENT, C.ZE_NAME, CASE WHEN K.ZE_COLUMN IS NULL THEN 0 ELSE K.ZE_CARD END FROM ZE_OBJECT C "
         "LEFT JOIN ZE_COLUMN K ON K.ZE_COLUMN = C.ZE_ID WHERE C.ZE_PARENT IN " +
         ZEOB_IdBatch::Placeholders() + " AND C.ZE_TYPE = " + std::to_string(ZE_K_OBJ_COLUMN) +
         " ORDER BY C.ZE_PARENT ASC, C.ZE_POSITION ASC")
            .c_str());
    struct Listed {
        long id;
        ZEST_String name, owner;
        double cardinality;
    };
    ZEDB_ReadOnlyRepositoryTxn txn;
    std::vector<Listed> listed;
    std::vector<long> ids;
    {
        ZEVA_Int schema(static_cast<int32_t>(Lschema())), type(static_cast<int32_t>(Type())), kind(ZETB_TABLE), id(0);
        ZEST_String name, owner;
        ZEVAFloat cardinality(0.0);
        ZEDB_Values binds{&schema, &type, &kind};
        ZEDB_Values results{&id, &name, &owner, &cardinality};
        txn.OpenStream(tables, binds, results);
        while (txn.Select() == ZEDB_K_ROW) {
            listed.push_back({id.Int(), name, owner, static_cast<double>(cardinality)});
            ids.push_back(id.Int());
        }
        txn.CloseStream();
    }
    ZEOB_IdBatch batch;
    ZEVA_Int parent(0);
    ZEST_String name;
    ZEVAFloat cardinality(0.0);
    ZEDB_Values results{&parent, &name, &cardinality};
    for (std::size_t first = 0; first < listed.size(); first += ZEOB_IdBatch::kSize) {
        const std::size_t end = std::min(listed.size(), first + ZEOB_IdBatch::kSize);
        std::unordered_map<long, std::vector<std::pair<ZEST_String, double>>> of;
        batch.Fill(ids, first);
        txn.OpenStream(columns, batch.Binds(), results);
        while (txn.Select() == ZEDB_K_ROW)
            of[parent.Int()].emplace_back(name, static_cast<double>(cardinality));
        txn.CloseStream();
        for (std::size_t i = first; i < end; ++i) {
            zeut_refresh();
            std::unique_ptr<ZETB_Table> table(static_cast<ZETB_Table*>(Clone()));
            table->Id(listed[i].id);
            table->Name(listed[i].name);
            table->Lschema_name(listed[i].owner);
            table->Cardinality(listed[i].cardinality);
            for (const auto& [column_name, column_cardinality] : of[listed[i].id]) {
                // A column whose name the file could not read back is left
                // out by name; the table's other figures are written.
                ZEST_String shown = zesc_sql_name(listed[i].owner, listed[i].name);
                shown += ZEST_String(".");
                shown += zesc_sql_name(column_name);
                if (!zefm_statement_writable(zesc_sql_name(column_name), shown))
                    continue;
                auto* column = new ZECN_CvnColumn;
                column->Name(column_name);
                column->Cardinality(column_cardinality);
                table->Columns().Append(column, ZELI_REFERENCE);
            }
            table->ExportStats(writer);
            table->Purge();
        }
    }
    txn.Commit();
}
