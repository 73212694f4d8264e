// ZETS_CvnTablespace: the statement of a tablespace, its export into a
// definition file, the revalidation of a database's tablespaces and the
// undoing of the analysis's recommendations.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zedf_datafile.h"
#include "zefm_family.h"
#include "zeob_hierarchy.h"
#include "zesg_segment.h"
#include "zeso_msgids.h"
#include "zesm_names.h"
#include "zets_tablespace.h"
#include "zeut_workbench.h"
#include "zest_visible.h"
#include "zewr_report_writer.h"

namespace {

// text as an SQL literal: in single quotes, each quote doubled.
ZEST_String Literal(const ZEST_String& text)
{
    // The quote is copied like any other character and then added once more: a'b becomes 'a''b',
    // and an empty text becomes ''.
    std::string out = "'";
    for (char c : text.View()) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += "'";
    return ZEST_String(out.c_str());
}

// The break goes in front of the line and not behind it, so a caller can still append to what was
// written last: Format closes the storage clause that way.
void Line(ZEST_String& text, const std::string& line)
{
    text += ZEST_String("\n");
    text += ZEST_String(line.c_str());
}

}  // namespace

// Appends the statement that zesm_status derives from the mode and the status: DROP, ALTER, or
// CREATE for whatever action is left after those tests. Text already there stays, and the paths
// that widen the left margin take it back before they end, so the caller's margin is unchanged.
void ZETS_CvnTablespace::Format(ZEST_String& text)
{
    const long action = zesm_status(Mod(), Status());
    // The flag alone is not enough. With 0x2 set but neither recommended value valid, the ALTER
    // below would print DEFAULT STORAGE with nothing between its brackets.
    const bool storageChange =
        Changed_flag_is_set(0x2) && (IsValid(Recom_Storage_minextents()) || IsValid(Recom_Storage_pctincrease()));
    const bool contentsChange = Changed_flag_is_set(0x1) != 0;
    // Decided before the message is sent and before the first line break is added, so a skipped
    // tablespace leaves text as it was.
    if (action == ZESM_NO_ACTION || (action == ZESM_ALTER && !storageChange && !contentsChange))
        return;  // nothing to do, or an ALTER with nothing to say
    ZEST_String name;
    zesm_build_sql_name(name, Name(), 0);
    zeut_wip_message(ZESO_MSG_TABLESPACE_FORMAT, name);
    text += ZEST_String("\n");
    const std::string sqlName(name.View());
    if (action == ZESM_DROP) {
        text += ZEST_String(("DROP TABLESPACE " + sqlName + ";").c_str());
        return;
    }
    if (action == ZESM_ALTER) {
        // One statement per change: the server takes one clause per ALTER.
        if (storageChange) {
            text += ZEST_String(("ALTER TABLESPACE " + sqlName).c_str());
            text.IncrLeftMargin(4);
            Line(text, "DEFAULT STORAGE (");
            text.IncrLeftMargin(4);
            // With 2 and 50 recommended the clause holds MINEXTENTS 2 and PCTINCREASE 50; a
            // missing value drops its line. The condition of storageChange guarantees that at
            // least one of the two is printed.
            if (IsValid(Recom_Storage_minextents()))
                Line(text, "MINEXTENTS " + std::to_string(Recom_Storage_minextents()));
            if (IsValid(Recom_Storage_pctincrease()))
                Line(text, "PCTINCREASE " + std::to_string(Recom_Storage_pctincrease()));
            text += ZEST_String(");");
            // Takes back both steps of 4 at once, so that a second ALTER starts at the caller's
            // margin again.
            text.DecrLeftMargin(8);
        }
        if (contentsChange) {
            if (storageChange)
                text += ZEST_String("\n\n");
            text += ZEST_String(("ALTER TABLESPACE " + sqlName).c_str());
            text.IncrLeftMargin(4);
            Line(text, "TEMPORARY;");
            text.DecrLeftMargin(4);
        }
        return;
    }
    text += ZEST_String(("CREATE TABLESPACE " + sqlName).c_str());
    text.IncrLeftMargin(4);
    Line(text, "DATAFILE");
    text.IncrLeftMargin(4);
    text += ZEST_String("\n");
    // 0x800 marks a tablespace collected from a target. Without it the datafiles get a placeholder
    // text for their size; with it a size of 5120 units is printed as 10240K, and a size of zero
    // or less gets no SIZE at all.
    const bool collected = Status_is_set(0x800) != 0;
    bool first = true;
    for (const ZELI_ListEntry* e = m_datafiles.Head(); e != nullptr; e = e->Next()) {
        const auto* file = static_cast<const ZEDF_CvnDatafile*>(e->Element());
        if (!first)
            text += ZEST_String(",\n");
        first = false;
        text += Literal(file->Full_datafile_name());
        if (!collected) {
            text += ZEST_String(" SIZE ");
            text += zefm_text(ZESO_MSG_SIZE_PLACEHOLDER);
        } else if (file->Size() > 0) {
            // The repository keeps 2 KB units: the statement says kilobytes.
            text += ZEST_String((" SIZE " + std::to_string(2LL * file->Size()) + "K").c_str());
        }
    }
    // Still true only if the list of datafiles was empty. The quoted word then stands where a file
    // name is expected, so that DATAFILE is not left without an operand.
    if (first)
        text += ZEST_String("'Unknown'");
    text.DecrLeftMargin(4);
    // A scratch segment that is not stored: it lends its formatter for the storage clause, which
    // works on the values copied here. These are the tablespace's own storage values; the
    // recommended ones are printed by ALTER alone.
    ZESG_CvnSegment storage;
    storage.Storage(Storage());
    storage.Storage_initial(Storage_initial());
    storage.Storage_next(Storage_next());
    storage.Storage_minextents(Storage_minextents());
    storage.Storage_maxextents(Storage_maxextents());
    storage.Storage_pctincrease(Storage_pctincrease());
    storage.Storage_freelists(Storage_freelists());
    storage.Storage_freelist_groups(Storage_freelist_groups());
    storage.Format_storage_clause(text, 1);
    Line(text, Flag_is_set(ZETS_ONLINE) ? "ONLINE" : "OFFLINE");
    if (Flag_is_set(ZETS_READ_ONLY))
        Line(text, "READ ONLY");
    // Changed_flags 0x1 means "made temporary", as ALTER and the reset read
    // it.
    Line(text, contentsChange || !Flag_is_set(ZETS_PERMANENT) ? "TEMPORARY" : "PERMANENT");
    text += ZEST_String(";");
    text.DecrLeftMargin(4);
}

// zefm_work_text prepares the text before Format appends to it. The result is passed on even when
// Format added nothing, so zefm_export_text must cope with a tablespace that has no statement.
void ZETS_CvnTablespace::Export(ZEWR_Report_writer& writer)
{
    ZEST_String text;
    zefm_work_text(text);
    Format(text);
    zefm_export_text(*this, text, writer);
}

// This object serves as the query: its parent and type choose the tablespaces, its mode is handed
// to each of them, and m_leftOut names the ids to skip. The ids come sorted by name, and the
// batches keep that order in the output.
void ZETS_CvnTablespace::ExportRepositoryTablespaces(ZEWR_Report_writer& writer)
{
    std::vector<long> ids = zefm_child_ids(Parent(), Type(), ZEFM_BY_NAME, 0);
    std::erase_if(ids, [&](long id) { return m_leftOut.count(id) != 0; });
    // The tablespaces' object rows, their tablespace rows and their datafiles
    // are read a batch at a time (one statement each); every tablespace is
    // then exported as its Select would have left it, but for the values no
    // statement shows: the dates and the datafiles' columns but file name,
    // size and order. One whose object row is gone is read alone and fails
    // as Select fails.
    static const ZEDB_Statement fileColumns(ChildColumnsSql("ZE_NUM_ATTR_01,ZE_STR_ATTR_07").c_str());
    ZEDB_ReadOnlyRepositoryTxn txn;
    // If kSize were 100, 250 ids would make batches of 100, 100 and 50; the min keeps the end of
    // the last one inside the vector. With no ids the loop does not run.
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        const std::vector<long> batch(
            ids.begin() + static_cast<std::ptrdiff_t>(first),
            ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), first + ZEOB_IdBatch::kSize)));
        // Sized once and not resized afterwards, because objects holds pointers to its elements.
        std::vector<ZETS_CvnTablespace> rows(batch.size());
        std::vector<ZEOB_Base*> objects;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            rows[i].Id(batch[i]);
            objects.push_back(&rows[i]);
        }
        const std::unordered_set<long> found = SelectRowsById(objects, false);
        const std::unordered_map<long, Tablespace_row> details = Tablespace_rows(batch);
        std::unordered_map<long, std::vector<std::unique_ptr<ZEDF_CvnDatafile>>> files;
        // Without the dependents in the mode no datafile is read or attached, and a CREATE then
        // shows 'Unknown' as its file.
        if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS))
            files = zefm_export_children<ZEDF_CvnDatafile>(batch, fileColumns, [](ZEDF_CvnDatafile& f) {
                // The addresses stand in the order of the columns in fileColumns: first the size,
                // then the full file name. A column added there needs its address here.
                return std::vector<ZEEL_Element*>{f.AddrSize(), f.AddrFull_datafile_name()};
            });
        for (std::size_t i = 0; i < batch.size(); ++i) {
            zeut_refresh();
            // A fresh object for each id, so no value of one tablespace reaches the next; its
            // destructor purges the datafiles appended below.
            ZETS_CvnTablespace tablespace;
            tablespace.Mod(Mod());
            tablespace.Include_segments(0);
            tablespace.Id(batch[i]);
            if (found.count(batch[i]) == 0) {
                tablespace.Select();
            } else {
                tablespace.TakeRow(rows[i]);
                const auto detail = details.find(batch[i]);
                // A tablespace without a row in ZE_TABLESPACE is still exported; it just takes
                // over no dedicated type and no recommended values.
                if (detail != details.end()) {
                    tablespace.Dedicated_type(detail->second.dedicated.Int());
                    for (int r = 0; r < 5; ++r)
                        tablespace.m_recom[r] = detail->second.recom[r];
                }
                if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
                    // release() hands the file over to the list, so the unique_ptr no longer
                    // destroys it. For a tablespace without datafiles, files[...] creates an empty
                    // vector and the loop does nothing.
                    for (std::unique_ptr<ZEDF_CvnDatafile>& file : files[batch[i]])
                        tablespace.m_datafiles.Append(file.release(), ZELI_REFERENCE);
                }
            }
            tablespace.Export(writer);
        }
    }
    txn.Commit();
}

// Reads the rows in batches and returns them by id. An id without a row is simply absent from the
// map, so callers have to use find and test the result.
std::unordered_map<long, ZETS_CvnTablespace::Tablespace_row>
ZETS_CvnTablespace::Tablespace_rows(const std::vector<long>& ids)
{
    static const ZEDB_Statement sql(
        ("SELECT ZE_TABLESPACE,ZE_DEDICATED_TYPE,ZE_RECOM_STORAGE_INITIAL,ZE_RECOM_STORAGE_NEXT,"
         "ZE_RECOM_STORAGE_PCTINCREASE,ZE_RECOM_STORAGE_MINEXTENTS,ZE_RECOM_STORAGE_MAXEXTENTS FROM ZE_TABLESPACE "
         "WHERE ZE_TABLESPACE IN " +
         ZEOB_IdBatch::Placeholders())
            .c_str());
    std::unordered_map<long, Tablespace_row> rows;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEOB_IdBatch batch;
    ZEVA_Int id(0);
    Tablespace_row row;
    // The order is that of the columns in the SELECT, with PCTINCREASE before MINEXTENTS: recom[2]
    // is the percentage, recom[3] and recom[4] the extent limits. m_recom uses the same indexes,
    // and the export copies one to the other by position.
    ZEDB_Values results{&id, &row.dedicated, &row.recom[0], &row.recom[1], &row.recom[2], &row.recom[3], &row.recom[4]};
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        batch.Fill(ids, first);
        txn.OpenStream(sql, batch.Binds(), results);
        // The fetch reuses id and row as its buffers, so the map has to take a copy of each row
        // before the next fetch.
        while (txn.Select() == ZEDB_K_ROW)
            rows.emplace(id.Int(), row);
        txn.CloseStream();
    }
    txn.Commit();
    return rows;
}

// Every tablespace is loaded, marked and written back through an object of its own. The mode is
// passed on, so the datafiles may be loaded too, but segments are not.
void ZETS_CvnTablespace::ValidateRepositoryTablespaces(long mask)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    zefm_revalidate_children(Parent(), Type(), mask, ZESO_MSG_TABLESPACE_VALIDATE, ZEFM_COMMIT_EACH, [this](long id) {
        ZETS_CvnTablespace tablespace;
        tablespace.Mod(Mod());
        tablespace.Include_segments(0);
        tablespace.Id(id);
        tablespace.Select();
        // Set after Select, which would otherwise replace it with the stored status. Update then
        // runs Validate before it writes the rows.
        tablespace.StatusOr(ZEOB_K_STATUS_INVALID);
        tablespace.Update();
    });
    txn.Commit();
}

// Works by the action of each row: a tablespace to be created exists only as a recommendation and
// is deleted, one to be altered is set back in place, and one to be dropped keeps its rows as they
// are.
void ZETS_CvnTablespace::ResetRepositoryTablespaces()
{
    struct Row {
        long id, status, flags, changed;
    };
    // The rows are read completely and the stream is closed before the first change, so the
    // updates and deletes below do not run against an open query on the same table.
    std::vector<Row> rows;
    {
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEVA_Int id(-999), status(0), flags(0), changed(0);
        ZEDB_Values binds{AddrParent(), AddrType()}, results{&id, &status, &flags, &changed};
        txn.OpenStream(ZEST_String("SELECT ZE_ID,ZE_STATUS,ZE_NUM_ATTR_01,ZE_NUM_ATTR_15 FROM ZE_OBJECT WHERE "
                                   "ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_ID"),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            rows.push_back({id.Int(), status.Int(), flags.Int(), changed.Int()});
        txn.CloseStream();
        txn.Commit();
    }
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits;
    for (const Row& row : rows) {
        const long action = zesm_status(Mod(), row.status);
        if (action == ZESM_NO_ACTION)
            continue;
        if (action == ZESM_CREATE) {
            ZETS_CvnTablespace recommended;
            // The id is enough here: Delete finds the datafiles, the segments and the tablespace
            // row by it, and needs the name only for the progress message that 0 turns off.
            recommended.Id(row.id);
            recommended.Delete(0);
        } else if (action == ZESM_ALTER) {
            // A change to temporary has taken the permanent bit away, so undoing it puts the bit
            // back: flags of 0x1 become 0x5. Other flags stay.
            const long flags = (row.changed & 0x1) != 0 ? row.flags | ZETS_PERMANENT : row.flags;
            // Removes the invalid bit and 0x10 and sets the collected mark; a status of 0x10
            // becomes 0x800. ZE_NEW_OBJECT is then derived from bit 0x8 of this new status, so
            // that the column and the status agree.
            const long status = (row.status & ~(ZEOB_K_STATUS_INVALID | 0x10)) | 0x800;
            ZEVA_Int statusValue(status), newObject((status & 0x8) != 0 ? 1 : 0), flagsValue(flags), id(row.id);
            // ZE_NUM_ATTR_15 holds the changed flags read above. Once they are zero, Format finds
            // neither a storage nor a contents change to write as an ALTER. The two attributes set
            // to -999 become missing numbers.
            txn.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_STATUS = :1, ZE_NEW_OBJECT = :2, ZE_NUM_ATTR_01 = :3, "
                                   "ZE_NUM_ATTR_15 = 0, ZE_NUM_ATTR_10 = -999, ZE_NUM_ATTR_11 = -999 WHERE ZE_ID = :4"),
                       ZEDB_Values{&statusValue, &newObject, &flagsValue, &id});
        }
        commits.After();
    }
    txn.Commit();
}

namespace {

// A number of the report, or the text 7130 when it is missing.
ZEST_String ReportNumber(long value)
{
    // Only -999 counts as missing; 0 is printed as a number.
    return value == -999 ? zefm_text(7130) : ZEST_String(std::to_string(value).c_str());
}

}  // namespace

// Defines style 1 for the headings, style 2 for a name with its numbers and style 3 for a pair of
// datafiles, writes the headings once and lets Tablespaces_Summary fill styles 2 and 3 for each
// tablespace. The styles are deleted at the end, so the summary can be called only from within
// this method's loop.
void ZETS_CvnTablespace::WriteTablespaces(ZEWR_Report_writer& writer)
{
    const ZEST_String heading = zefm_text(ZESO_MSG_TITLE_TABLESPACES);
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 4, heading);
    writer.Set(ZEWR_STYLE_NEXT_HEADER, 4, heading);
    writer.New_page();
    writer.Set(7, 1, 0L);
    writer.Set(7, 1, heading);
    writer.Write(7);
    writer.Reset_level(1);
    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    writer.Define_style(3, ZEWR_DATA);
    struct Field {
        long line, column, width;
        zewr_field_just_t just;
        long heading;
    };
    // Style 1's first line names the tablespace above its numbers; its
    // second line heads the datafiles and the numbers.
    const Field headings[] = {
        {-1, 5, 30, ZEWR_JUST_LEFT, ZESO_MSG_HEAD_TABLESPACE},
        {-2, 1, 34, ZEWR_JUST_LEFT, ZESO_MSG_HEAD_DATAFILES},
        {-2, 36, 12, ZEWR_JUST_CENTRE, ZESO_MSG_HEAD_INITIAL},
        {-2, 49, 12, ZEWR_JUST_CENTRE, ZESO_MSG_HEAD_NEXT},
        {-2, 62, 10, ZEWR_JUST_CENTRE, ZESO_MSG_HEAD_MINEXTENTS},
        {-2, 73, 10, ZEWR_JUST_CENTRE, ZESO_MSG_HEAD_MAXEXTENTS},
        {-2, 84, 11, ZEWR_JUST_CENTRE, ZESO_MSG_HEAD_PCTINCREASE},
        {-2, 96, 9, ZEWR_JUST_CENTRE, ZESO_MSG_HEAD_FREELISTS},
        {-2, 106, 12, ZEWR_JUST_LEFT, ZESO_MSG_HEAD_FREELIST_GROUPS},
    };
    // Fields are numbered from 1 in the order of the array, so moving an entry changes its field
    // number.
    long field = 0;
    for (const Field& f : headings) {
        ++field;
        writer.Define_field(1, field, ZEWR_FT_STRING, f.line, f.column, f.width, 0, 0, f.just, ZEWR_JUST_NONE,
                            f.line == -1 ? ZEWR_ATTR_NONE : ZEWR_ATTR_UNDERSCORE);
        writer.Set(1, field, zefm_text(f.heading));
    }
    // The columns repeat those of the headings so that numbers stand under their titles. Field 1
    // is the name and fields 2 to 8 are the numbers, in the order in which Tablespaces_Summary
    // sets them.
    const Field values[] = {
        {-1, 5, 30, ZEWR_JUST_LEFT, 0},   {-1, 36, 12, ZEWR_JUST_RIGHT, 0}, {-1, 49, 12, ZEWR_JUST_RIGHT, 0},
        {-1, 62, 10, ZEWR_JUST_RIGHT, 0}, {-1, 73, 10, ZEWR_JUST_RIGHT, 0}, {-1, 84, 11, ZEWR_JUST_RIGHT, 0},
        {-1, 96, 9, ZEWR_JUST_RIGHT, 0},  {-1, 106, 12, ZEWR_JUST_LEFT, 0},
    };
    field = 0;
    for (const Field& f : values) {
        ++field;
        writer.Define_field(2, field, ZEWR_FT_STRING, f.line, f.column, f.width, 0, 0, f.just, ZEWR_JUST_NONE,
                            ZEWR_ATTR_NONE);
    }
    writer.Define_field(3, 1, ZEWR_FT_STRING, -1, 1, 125, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    writer.Define_field(3, 2, ZEWR_FT_STRING, -2, 1, 125, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    writer.Write(1);
    for (long id : zefm_child_ids(Parent(), Type(), ZEFM_BY_NAME, 0)) {
        ZETS_CvnTablespace tablespace;
        // The dependents are added whatever the caller's mode is, because the summary lists the
        // datafiles.
        tablespace.Mod(Mod() | ZEOB_K_MOD_DEPENDENTS);
        tablespace.Include_segments(0);
        tablespace.Id(id);
        tablespace.Select();
        // A tablespace the analysis only recommends is not in the target.
        if (zesm_status(tablespace.Mod(), tablespace.Status()) == ZESM_CREATE)
            continue;
        zefm_progress(ZESO_MSG_TABLESPACE_REPORT, tablespace.Name());
        tablespace.Tablespaces_Summary(writer);
    }
    for (long style : {1L, 2L, 3L}) {
        // The counts are those of the fields defined above: nine headings, eight values and two
        // file names. A field added to one of the arrays has to be counted here too.
        const long count = style == 1 ? 9 : style == 2 ? 8 : 2;
        for (long f = 1; f <= count; ++f)
            writer.Delete_field(style, f);
        writer.Delete_style(style);
    }
}

void ZETS_CvnTablespace::Tablespaces_Summary(ZEWR_Report_writer& writer)
{
    ZEST_String name;
    zesm_build_sql_name(name, Name(), 0);
    writer.Set(2, 1, zest_visible(name));
    // The order has to match fields 2 to 8 of style 2.
    const long numbers[] = {Storage_initial(),     Storage_next(),      Storage_minextents(),     Storage_maxextents(),
                            Storage_pctincrease(), Storage_freelists(), Storage_freelist_groups()};
    long field = 1;
    for (long value : numbers) {
        ++field;
        // Field 5 is the maximum of extents, as the name is field 1 and the numbers start at 2.
        // There -1 prints the text for unlimited, -999 the text for a missing number, and 121
        // prints as 121.
        const bool unlimited = field == 5 && value != -999 && value < 0;
        writer.Set(2, field, unlimited ? zefm_text(ZESO_MSG_REPORT_UNLIMITED) : ReportNumber(value));
    }
    writer.Write(2);
    // The datafiles two to an entry of style 3.
    const ZELI_ListEntry* e = m_datafiles.Head();
    // Goes forward two files at a time. Three files give two entries, the second with an empty
    // lower line, which is set explicitly so that no name of the previous pair stays in it.
    while (e != nullptr) {
        const ZELI_ListEntry* second = e->Next();
        writer.Set(3, 1, zest_visible(static_cast<const ZEDF_CvnDatafile*>(e->Element())->Full_datafile_name()));
        writer.Set(3, 2,
                   second != nullptr
                       ? zest_visible(static_cast<const ZEDF_CvnDatafile*>(second->Element())->Full_datafile_name())
                       : ZEST_String(""));
        writer.Write(3);
        e = second != nullptr ? second->Next() : nullptr;
    }
    writer.Blank_line();
}

// Writes a complete definition file: the header with the first two names of the hierarchy above
// the tablespaces, then the statements, then the close.
void ZETS_CvnTablespace::Implement(ZEWR_Report_writer& writer)
{
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Parent(), &hierarchy);
    // A hierarchy with fewer levels than asked for gives an empty name instead of a read past its
    // count.
    auto level = [&](long n) { return n < hierarchy.count ? hierarchy.names[n] : ZEST_String(""); };
    writer.Standard_header(ZESO_MSG_TABLESPACE_FILE_TITLE, 0, ZEST_String("--"), 7125, level(0), 7126, level(1), 0,
                           ZEST_String(""));
    writer.Open();
    ExportRepositoryTablespaces(writer);
    // The header goes out with the first line: a file without statements
    // holds it too.
    writer.Blank_line();
    writer.Close();
}

void ZETS_CvnTablespace::AttributesOnEdit(long adding)
{
    // Has to come first: the attributes of an earlier call point to m_unlimitedText and
    // m_flagValues, whose objects are replaced below.
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(RowStorage_initial);
    AddAttribute(RowStorage_next);
    AddAttribute(RowStorage_minextents);
    m_unlimitedText.reset();
    // A negative maximum such as -1 is shown as a text in place of the number, under the label and
    // flags of the usual row. A missing value fails IsValid and takes the ordinary row.
    if (IsValid(Storage_maxextents()) && Storage_maxextents() < 0) {
        m_unlimitedText = std::make_unique<ZEST_String>(zefm_text(ZESO_MSG_TS_UNLIMITED_EXTENTS));
        AddAttribute(m_unlimitedText.get(), RowStorage_maxextents.label, RowStorage_maxextents.flags, nullptr, nullptr,
                     nullptr);
    } else {
        AddAttribute(RowStorage_maxextents);
    }
    AddAttribute(RowStorage_pctincrease);
    AddAttribute(RowStorage_freelists);
    AddAttribute(RowStorage_freelist_groups);
    // Each bit of Flags as a true/false value holding the bit itself.
    const struct {
        long bit;
        long label;
    } bits[] = {
        {0x1, ZESO_MSG_LABEL_TS_ONLINE}, {0x2, ZESO_MSG_LABEL_TS_READ_ONLY}, {0x4, ZESO_MSG_LABEL_TS_PERMANENT}};
    for (std::size_t i = 0; i < std::size(bits); ++i) {
        // Flags of 0x5 give the values 0x1, 0 and 0x4, so a set bit is not always 1. Missing flags
        // give three zeros. The members own the values because the attribute list is given plain
        // pointers.
        m_flagValues[i] =
            std::make_unique<ZEVA_Int>(static_cast<int32_t>(IsValid(Flags()) ? Flags() & bits[i].bit : 0));
        m_flagValues[i]->DataType(ZEVA_K_TRUE_FALSE);
        AddAttribute(m_flagValues[i].get(), bits[i].label, 1, nullptr, nullptr, nullptr);
    }
}
