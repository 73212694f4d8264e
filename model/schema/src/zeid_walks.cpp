// The walks over a schema's or a database's stored indexes: repository
// validation, the DDL export in its definition and implementation modes,
// and the index script of the implementation files.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zeut_workbench.h"
#include "zest_visible.h"
#include "zewr_report_writer.h"

namespace {

[[noreturn]] void FileFailed(const ZEST_String& name, int error)
{
    throw ZEEX_FileError(zemm_signal_errno(error, name));
}

// Whether the text of the file (up to its first NUL byte, as a C string
// ends) is not empty; writes that text to writer when writer is not null.
bool CopyText(const ZEST_String& name, ZEWR_Report_writer* writer)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(name.Text(), "rb"), &std::fclose);
    if (!in)
        FileFailed(name, errno);
    std::vector<char> chunk(writer != nullptr ? std::size_t{1} << 16 : 1);
    bool any = false;
    for (;;) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in.get());
        if (std::ferror(in.get()))
            FileFailed(name, errno != 0 ? errno : EIO);
        const std::string_view read(chunk.data(), n);
        const std::string_view text = read.substr(0, read.find('\0'));
        any = any || !text.empty();
        if (writer == nullptr || text.empty())
            return any;
        writer->Write_bytes(text);
        if (text.size() < chunk.size())
            return any;
    }
}

// A temporary file and the name its writer completed it to (the same
// unless the work directory's name holds setting references); both go.
struct TextFile {
    ZEFL_TempFile file{ZEST_String(".tmp")};
    ZEST_String written;
    ~TextFile()
    {
        if (written.IsNotEmpty() && written.View() != file.Name().View())
            std::remove(written.Text());
    }
};

}  // namespace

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
    SelectEachToExport(ids, [&](ZEID_Index& index) {
        const bool committed = index.Status_is_set(ZEOB_K_STATUS_COMMITTED) != 0;
        if (definition != 0 && committed) {
            index.Export(writer);
        } else if (definition == 0 && !committed && m_leftOut.count(index.Id()) == 0) {
            if (index.Flag_is_set(ZEID_K_RENAME)) {
                index.StatusClear(ZEOB_K_STATUS_NEW);
                index.Name(index.Original_name());
            }
            index.Export(writer);
        }
        index.Purge();
    });
    txn.Commit();
}

void ZEID_CvnIndex::SelectEachToExport(const std::vector<long>& ids, const std::function<void(ZEID_Index&)>& take)
{
    if (typeid(*this) != typeid(ZEID_CvnIndex)) {
        SelectEach(ids, take);
        return;
    }
    static const ZEDB_Statement rows(("SELECT O.ZE_ID, O.ZE_NAME, O.ZE_STATUS, O.ZE_NUM_ATTR_02, O.ZE_NUM_ATTR_04, "
                                      "O.ZE_STR_ATTR_01, O.ZE_STR_ATTR_02, O.ZE_STR_ATTR_03, O.ZE_STR_ATTR_05, "
                                      "O.ZE_STR_ATTR_06, I.ZE_DUPLICATES, I.ZE_NUM_01, I.ZE_NUM_02, I.ZE_NUM_03, "
                                      "I.ZE_NUM_04, I.ZE_NUM_05, I.ZE_NUM_06, I.ZE_STR_01, I.ZE_STR_02 FROM "
                                      "ZE_OBJECT O JOIN ZE_INDEX I ON I.ZE_INDEX = O.ZE_ID WHERE O.ZE_ID IN " +
                                      ZEOB_IdBatch::Placeholders())
                                         .c_str());
    static const ZEDB_Statement keys(("SELECT ZE_INDEX, ZE_COLUMN_NAME, ZE_DESCENDING FROM ZE_INDEX_COLUMN WHERE "
                                      "ZE_INDEX IN " +
                                      ZEOB_IdBatch::Placeholders() + " ORDER BY ZE_INDEX ASC, ZE_POSITION ASC")
                                         .c_str());
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long working = Flags() & ZEID_K_WORKING;
    const bool dependents = Mod_is_set(ZEOB_K_MOD_DEPENDENTS) != 0;
    const bool added = Mod_is_set(ZEOB_K_MOD_ADDED) != 0;

    // The row cursor, and one copy of this object that each index of a
    // batch becomes in turn: it takes the index's fields of the row and is
    // handed on as Select would have left it in a copy of this object. Its
    // other fields are this object's throughout; its segment is a default
    // one unless its index has a segment. A batch keeps only the fields its
    // rows deliver, so that its memory stays small.
    std::unique_ptr<ZEID_CvnIndex> row(static_cast<ZEID_CvnIndex*>(Clone()));
    std::unique_ptr<ZEID_CvnIndex> index(static_cast<ZEID_CvnIndex*>(Clone()));
    constexpr int kInts = 11, kTexts = 8;
    const auto ints = [](ZEID_CvnIndex& i) {
        return std::array<ZEVA_Int*, kInts>{i.AddrId(),         i.AddrStatus(), i.AddrFlags(), i.AddrIndex_type(),
                                            i.AddrDuplicates(), i.AddrNum(1),   i.AddrNum(2),  i.AddrNum(3),
                                            i.AddrNum(4),       i.AddrNum(5),   i.AddrNum(6)};
    };
    const auto texts = [](ZEID_CvnIndex& i) {
        return std::array<ZEST_String*, kTexts>{i.AddrName(),
                                                i.AddrLschema_name(),
                                                i.AddrTable_name(),
                                                i.AddrTable_lschema_name(),
                                                i.AddrTablespace_name(),
                                                i.AddrOriginal_name(),
                                                i.AddrStr(1),
                                                i.AddrStr(2)};
    };
    const std::array<ZEVA_Int*, kInts> rowInts = ints(*row);
    const std::array<ZEST_String*, kTexts> rowTexts = texts(*row);
    const std::array<ZEVA_Int*, kInts> indexInts = ints(*index);
    const std::array<ZEST_String*, kTexts> indexTexts = texts(*index);
    ZEDB_Values results{rowInts[0],  rowTexts[0], rowInts[1],  rowInts[2],  rowInts[3], rowTexts[1],
                        rowTexts[2], rowTexts[3], rowTexts[4], rowTexts[5], rowInts[4]};
    for (int n = 5; n < kInts; ++n)
        results.Add(rowInts[n]);
    for (int n = 6; n < kTexts; ++n)
        results.Add(rowTexts[n]);
    ZEID_Index_column key;
    ZEDB_Values keyResults{key.AddrIndex(), key.AddrColumn_name(), key.AddrDescending()};
    struct Key {
        ZEVA_Int index, descending;
        ZEST_String name;
    };
    struct Fields {
        std::array<ZEVA_Int, kInts> ints;
        std::array<ZEST_String, kTexts> texts;
        std::vector<Key> keys;
        std::unique_ptr<ZEOB_Base> segment;  // the segment's row, when the index has one
    };
    const ZESG_CvnSegment none;
    bool segmented = false;  // the copy's segment is not the default one
    std::vector<Fields> batchFields(std::min(ids.size(), ZEOB_IdBatch::kSize));
    ZEOB_IdBatch batch;
    std::unordered_map<long, std::size_t> at;
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        const std::size_t count = std::min(ids.size(), first + ZEOB_IdBatch::kSize) - first;
        at.clear();
        for (std::size_t i = 0; i < count; ++i) {
            at.emplace(ids[first + i], i);
            batchFields[i].keys.clear();
        }
        std::vector<bool> whole(count, false);
        batch.Fill(ids, first);
        txn.OpenStream(rows, batch.Binds(), results);
        while (txn.Select() == ZEDB_K_ROW) {
            const auto found = at.find(row->Id());
            if (found == at.end() || whole[found->second])
                continue;
            Fields& fields = batchFields[found->second];
            for (int n = 0; n < kInts; ++n)
                fields.ints[n] = *rowInts[n];
            for (int n = 0; n < kTexts; ++n)
                fields.texts[n] = *rowTexts[n];
            whole[found->second] = true;
        }
        txn.CloseStream();
        if (dependents) {
            txn.OpenStream(keys, batch.Binds(), keyResults);
            while (txn.Select() == ZEDB_K_ROW) {
                const auto found = at.find(key.Index());
                if (found == at.end() || !whole[found->second])
                    continue;
                batchFields[found->second].keys.push_back(
                    {*key.AddrIndex(), *key.AddrDescending(), *key.AddrColumn_name()});
            }
            txn.CloseStream();
        }
        // The segments' rows, read for the batch as Select_more reads each.
        const auto segmentOf = [&](std::size_t i) { return static_cast<long>(batchFields[i].ints[10]); };
        std::vector<ZEOB_Base*> segments;
        for (std::size_t i = 0; i < count; ++i) {
            if (!whole[i] || segmentOf(i) == 0)
                continue;
            std::unique_ptr<ZEOB_Base>& segment = batchFields[i].segment;
            if (!segment)
                segment = std::make_unique<ZEOB_Base>();
            segment->Id(segmentOf(i));
            segments.push_back(segment.get());
        }
        const std::unordered_set<long> stored = SelectRowsById(segments);
        for (std::size_t i = 0; i < count; ++i) {
            if (!whole[i] || segmentOf(i) == 0 || stored.count(segmentOf(i)) != 0)
                continue;
            if (added)
                batchFields[i].ints[10] = ZEVA_Int(0);
            else
                whole[i] = false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!whole[i]) {
                // As one index was read before (and failing as it failed).
                Id(ids[first + i]);
                Select();
                take(*this);
                continue;
            }
            Fields& fields = batchFields[i];
            for (int n = 0; n < kInts; ++n)
                *indexInts[n] = fields.ints[n];
            for (int n = 0; n < kTexts; ++n)
                *indexTexts[n] = fields.texts[n];
            index->Flags((index->Flags() & ~ZEID_K_WORKING) | working);
            for (const Key& k : fields.keys) {
                auto* column = new ZEID_Index_column;
                *column->AddrIndex() = k.index;
                *column->AddrColumn_name() = k.name;
                *column->AddrDescending() = k.descending;
                zesc_append(index->Columns(), column, ZELI_REFERENCE);
            }
            if (segmented) {
                index->Segment().TakeRow(none);
                segmented = false;
            }
            if (index->Segment_id() != 0) {
                index->Segment().Id(index->Segment_id());
                index->Segment().TakeRow(*fields.segment);
                segmented = true;
            }
            take(*index);
            index->Purge();
        }
    }
    txn.Commit();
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
    // when none has: a header-only file then. Each schema's implementation
    // export goes to a temporary file of its own, so that memory does not
    // grow with the script; the script is written from them once the last
    // schema is exported (a failure before leaves its file as it was).
    Type(ZE_K_OBJ_INDEX);
    std::vector<std::unique_ptr<TextFile>> texts;
    {
        std::vector<Schema> holding;
        for (const Schema& schema : schemas) {
            auto text = std::make_unique<TextFile>();
            {
                ZEWR_Report_writer part(text->file.Name(), 0, 80, 0, ZEWR_FLAG_CONTINUOUS);
                part.Open();
                text->written = part.File_name();
                // The first page starts here: every later blank line is
                // written, as in a text buffer.
                part.Write_bytes(std::string_view());
                Lschema(schema.id);
                ExportRepositoryIndexes(part, 0);
                part.Close();
            }
            if (!CopyText(text->written, nullptr))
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
        CopyText(texts[i]->written, &writer);
    }
    txn.Commit();
    writer.Close();
}
