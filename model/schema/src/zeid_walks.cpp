// The walks over a schema's or a database's stored indexes: repository
// validation, the DDL export in its definition and implementation modes,
// and the index script of the implementation files.
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeid_index.h"
#include "zeob_hierarchy.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zeut_workbench.h"
#include "zest_visible.h"
#include "zewr_report_writer.h"

void ZEID_Index::ValidateRepositoryIndexes(long mask)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits;
    // The list is read whole before any index is stored or committed.
    const std::vector<zesc_listed_t> rows = zesc_list_children(Lschema(), Type());
    for (const zesc_listed_t& row : rows) {
        ZEST_String qualified;
        zesm_build_sql_name(qualified, row.owner, row.name, 0);
        zeut_wip_message(ZESC_MSG_INDEX_VALIDATE, qualified);
        Id(row.id);
        if (mask != 0) {
            SelectStatus();
            if ((Status() & mask) == 0)
                continue;
        }
        commits.Before();
        Select();
        StatusOr(ZEOB_K_STATUS_INVALID);
        ZEID_Index::Update();
        Purge();
    }
    txn.Commit();
}

void ZEID_Index::ExportRepositoryIndexes(ZEWR_Report_writer& writer, long definition)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    std::vector<long> ids;
    {
        ZEVA_Int id(0);
        ZEDB_Values binds{AddrParent(), AddrType()};
        ZEDB_Values results{&id};
        txn.OpenStream(ZEST_String(definition != 0 ? Select_02
                                                   : "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE "
                                                     "= :2 ORDER BY ZE_STR_ATTR_06 ASC"),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            ids.push_back(id.Int());
        txn.CloseStream();
    }
    SelectEach(ids, [&](ZEID_Index& index) {
        const bool committed = index.Status_is_set(0x800) != 0;
        if (definition != 0 && committed) {
            index.Export(writer);
        } else if (definition == 0 && !committed) {
            if (index.Flag_is_set(ZEID_K_RENAME)) {
                index.StatusClear(0x8);
                index.Name(index.Original_name());
            }
            index.Export(writer);
        }
        index.Purge();
    });
    txn.Commit();
}

std::string ZEID_CvnIndex::PendingText(long schema)
{
    ZEWR_Report_writer buffer(ZEST_String(""), 0, 80, 0, 0);
    buffer.WriteBuffer(1);
    buffer.Open();
    Lschema(schema);
    Type(ZE_K_OBJ_INDEX);
    ExportRepositoryIndexes(buffer, 0);
    ZEST_String text;
    buffer.ReportBuffer(text);
    buffer.Close();
    return std::string(text.View());
}

void ZEID_CvnIndex::Implement(ZEWR_Report_writer& writer)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    struct Schema {
        long id;
        ZEST_String name;
    };
    std::vector<Schema> schemas;
    {
        ZEVA_Int id(0);
        ZEST_String name;
        ZEVA_Int database(Database());
        ZEVA_Int type(ZE_K_OBJ_LSCHEMA);
        ZEDB_Values binds{&database, &type};
        ZEDB_Values results{&id, &name};
        txn.OpenStream(ZEST_String(Select_04), binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            schemas.push_back({id.Int(), name});
        txn.CloseStream();
    }
    // Only the schemas with something to write are in the script, each
    // with its text: the header names the hierarchy down to the first of
    // them (the schema of the indexes that follow it), or to the database
    // when none has: a header-only file then.
    std::vector<std::string> texts;
    {
        std::vector<Schema> holding;
        for (const Schema& schema : schemas) {
            std::string text = PendingText(schema.id);
            if (text.empty())
                continue;
            holding.push_back(schema);
            texts.push_back(std::move(text));
        }
        schemas = std::move(holding);
    }
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(schemas.empty() ? Database() : schemas.front().id, &hierarchy);
    auto level = [&](long n) { return n < hierarchy.count ? hierarchy.names[n] : ZEST_String(""); };
    writer.Standard_header(ZESC_MSG_INDEX_FILE_TITLE, 0, ZEST_String("--"), 7125, level(0), 7126, level(1),
                           schemas.empty() ? 0L : static_cast<long>(ZESC_MSG_LABEL_SCHEMA), level(2));
    writer.Open();
    if (schemas.empty())
        writer.Blank_line();  // the header is written with the first line
    ZEST_String label;
    label.Format(ZESC_MSG_LABEL_SCHEMA);
    bool first = true;
    for (std::size_t i = 0; i < schemas.size(); ++i) {
        const Schema& schema = schemas[i];
        if (!first) {
            writer.Blank_line();
            ZEST_String line;
            // The schema's name is shown, never able to end the comment.
            line.Format(ZEST_String("-- %1    %2"), ZEST_Arg(label), ZEST_Arg(zest_visible(schema.name)));
            writer.Write(0, line, 1);
        }
        first = false;
        writer.Write(0, ZEST_String(texts[i].c_str()), 0);
    }
    txn.Commit();
    writer.Close();
}
