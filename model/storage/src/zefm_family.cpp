// The shared operations of the object families: the listing
// of a parent's children, the export of one object's statement.
#include "zefm_family.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "zedb_values.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zeso_msgids.h"
#include "zesm_names.h"
#include "zeur_user_rule.h"
#include "zeut_settings.h"
#include "zest_utf8.h"
#include "zest_visible.h"
#include "zewr_report_writer.h"

// Gives the storage object families their common steps: finding and revalidating a parent's
// children, writing a statement to a report, laying out report columns, and turning byte counts
// into values the repository can hold. Children are read completely and the read transaction is
// ended before work on them starts, so that work may commit. A value that cannot be stored is
// raised as an exception, and zefm_left_out then tells a collector whether to skip that one object
// or to pass the exception on. The value -999 stands for a missing number throughout.
std::vector<long> zefm_child_ids(long parent, ze_type_t type, zefm_order_t order, long mask)
{
    // Indexed directly by order, so the entries must follow the values of zefm_order_t. The ZE_ID
    // after the position gives children at the same position a fixed order.
    static const char* const kOrder[] = {" ORDER BY ZE_NAME ASC", " ORDER BY ZE_POSITION ASC, ZE_ID ASC",
                                         " ORDER BY ZE_ID ASC"};
    ZEST_String sql("SELECT ZE_ID, ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2");
    sql += ZEST_String(kOrder[order]);
    ZEVA_Int parentValue(parent), typeValue(type), id(-999), status(0);
    std::vector<long> ids;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&parentValue, &typeValue}, results{&id, &status};
    txn.OpenStream(sql, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        // A mask of 0 takes every child; otherwise one common bit is enough. Mask 6 takes a child
        // of status 2 and passes over one of status 8.
        if (mask == 0 || (status.Int() & mask) != 0)
            ids.push_back(id.Int());
    }
    txn.CloseStream();
    txn.Commit();
    return ids;
}

void zefm_revalidate_children(long parent, ze_type_t type, long mask, long message, zefm_commit_t commit,
                              const std::function<void(long)>& revalidate)
{
    struct Child {
        long id;
        ZEST_String name;
        long status;
    };
    // Names and states are copied here because the loop below commits between children, which must
    // not happen under an open stream. The states tested later are therefore those from before the
    // first revalidation.
    std::vector<Child> children;
    {
        ZEVA_Int parentValue(parent), typeValue(type), id(-999), status(0);
        ZEST_String name;
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEDB_Values binds{&parentValue, &typeValue}, results{&id, &name, &status};
        txn.OpenStream(ZEST_String("SELECT ZE_ID, ZE_NAME, ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND "
                                   "ZE_TYPE = :2 ORDER BY ZE_NAME ASC"),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            children.push_back({id.Int(), name, status.Int()});
        txn.CloseStream();
        txn.Commit();
    }
    ZEOB_IntervalCommit commits;
    for (const Child& child : children) {
        // Reported before the mask is tested, so skipped children show progress too.
        zefm_progress(message, child.name);
        if (mask != 0 && (child.status & mask) == 0)
            continue;
        // Both ways commit ahead of the child, which saves the work of earlier children and not
        // that of the child about to be revalidated.
        if (commit == ZEFM_COMMIT_EACH)
            zeob_checkpoint_commit();
        else
            commits.Before();
        revalidate(child.id);
    }
}

// Looks for control characters inside quoted names and literals, where they would become part of
// the value. Line breaks between clauses are allowed. A refusal is signalled with the object's
// name, and the caller must then write nothing.
bool zefm_statement_writable(const ZEST_String& text, const ZEST_String& object)
{
    const std::string_view sql = text.View();
    // Most statements quote nothing: nothing to check then.
    if (std::memchr(sql.data(), '"', sql.size()) == nullptr && std::memchr(sql.data(), '\'', sql.size()) == nullptr)
        return true;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // An apostrophe in a comment must not open a literal. When no line break follows, find
            // returns npos and min turns it into the text's length, which ends the loop.
            i = std::min(sql.find('\n', i), sql.size());  // a comment runs to the line's end
            continue;
        }
        if (c != '"' && c != '\'')
            continue;
        const std::size_t end = zest_utf8::QuoteEnd(sql.data(), sql.size(), i);
        if (zest_has_control(sql.substr(i, end - i))) {
            zemm_signal(ZESO_MSG_STATEMENT_LEFT_OUT, zest_visible(object));
            return false;
        }
        i = end;
    }
    return true;
}

void zefm_work_text(ZEST_String& text)
{
    text.LeftMargin(0);
    text.RightMargin(76);
    text.EnableFormatting(0);
}

void zefm_export_text(const ZEOB_Base& object, const ZEST_String& text, ZEWR_Report_writer& writer)
{
    if (!text.View().empty() && zefm_statement_writable(text, object.Name()))
        writer.Write(0, text, 1);
    // Independent of the statement above: the rules are exported even when the text was empty or
    // was left out.
    if (object.Mod_is_set(ZEOB_K_MOD_EXPORT_RULES))
        ZEUR_User_rule::Export_object(object.Id(), 2);
}

void zefm_progress(long message, const ZEST_String& name)
{
    ZEST_String sqlName;
    zesm_build_sql_name(sqlName, name, 0);
    zeut_wip_message(message, sqlName);
}

ZEST_String zefm_text(long id)
{
    ZEST_String text;
    text.Format(id);
    return text;
}

void zefm_report_open(ZEWR_Report_writer& writer, long title, const std::vector<ZEFM_ReportColumn>& columns)
{
    zefm_report_open(writer, zefm_text(title), columns);
}

void zefm_report_open(ZEWR_Report_writer& writer, const ZEST_String& heading,
                      const std::vector<ZEFM_ReportColumn>& columns)
{
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 4, heading);
    writer.Set(ZEWR_STYLE_NEXT_HEADER, 4, heading);
    writer.New_page();
    writer.Set(7, 1, 0L);
    writer.Set(7, 1, heading);
    writer.Write(7);
    // Subsections of this section count from 1 again.
    writer.Reset_level(1);
    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    long field = 0;
    // Heading style 1 and data style 2 get the same field numbers, columns and widths, so the data
    // lines up under its headings. Numbers start at 1 and follow the order of columns.
    for (const ZEFM_ReportColumn& c : columns) {
        ++field;
        writer.Define_field(1, field, ZEWR_FT_STRING, -1, c.column, c.width, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE,
                            ZEWR_ATTR_UNDERSCORE);
        writer.Define_field(2, field, ZEWR_FT_STRING, -1, c.column, c.width, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE,
                            ZEWR_ATTR_NONE);
        writer.Set(1, field, zefm_text(c.heading));
    }
    writer.Write(1);
}

// The count must be the number of columns given to zefm_report_open, since the fields are found
// again by their numbers 1 to count.
void zefm_report_close(ZEWR_Report_writer& writer, long count)
{
    for (long style : {1L, 2L}) {
        for (long f = 1; f <= count; ++f)
            writer.Delete_field(style, f);
        writer.Delete_style(style);
    }
}

long zefm_size_units(double bytes, const ZEST_String& name, bool round_up)
{
    // Must come before the test for negative sizes, which would turn a missing size into -1.
    if (static_cast<long>(bytes) == -999)
        return -999;
    if (bytes < 0)
        return -1;
    // 5000 bytes are 2.44 units: 3 when rounded up, 2 otherwise.
    const double units = round_up ? std::ceil(bytes / 2048.0) : std::floor(bytes / 2048.0);
    // Tested while still a double, since the result has to fit 32 bits. The largest size is
    // 2147483647 units, or 4398046509056 bytes; the message gives the bytes, not the units.
    if (units > static_cast<double>(INT32_MAX)) {
        char text[40];
        std::snprintf(text, sizeof text, "%.0f", bytes);
        zeex_signal_throw<ZEEX_Error>(ZESO_MSG_SIZE_TOO_BIG, name, ZEST_String(text));
    }
    return static_cast<long>(static_cast<std::int64_t>(units));
}

void ZEFM_ExtentSizes::Store(ZEVA_Int* initial_value, ZEVA_Int* next_value, const ZEST_String& object) const
{
    const struct {
        const ZEVAFloat& bytes;
        ZEVA_Int* value;
        const char* clause;
    } sizes[] = {{initial, initial_value, "INITIAL"}, {next, next_value, "NEXT"}};
    // Both are checked before either is kept: a refused object keeps nothing.
    for (const auto& size : sizes) {
        const double bytes = size.bytes;
        // Extents are kept in bytes, not in units of 2048, so 2147483647 is the largest and
        // 2147483648 is refused. A missing -999 passes and is stored as it is.
        if (static_cast<long>(bytes) != -999 && !(bytes >= -2147483648.0 && bytes <= 2147483647.0)) {
            char text[40];
            std::snprintf(text, sizeof text, "%.0f", bytes);
            zeex_signal_throw<ZEEX_Error>(ZESO_MSG_EXTENT_TOO_BIG, ZEST_String(size.clause), zest_visible(object),
                                          ZEST_String(text));
        }
    }
    for (const auto& size : sizes)
        *size.value = ZEVA_Int(static_cast<int32_t>(static_cast<double>(size.bytes)));
}

// These refusals concern a single object, so a collector may go on with the next one. For other
// states the collectors rethrow.
bool zefm_left_out(const ZEEX_Exception& e)
{
    return e.Status() == ZESO_MSG_SIZE_TOO_BIG || e.Status() == ZESO_MSG_EXTENT_TOO_BIG ||
        e.Status() == ZESO_MSG_TEXT_ZERO_BYTE;
}

bool zefm_left_out(const ZEEX_Exception& e, const char* kind, const ZEST_String& shown)
{
    if (zefm_left_out(e))
        return true;
    // A text that is too long is handled apart because its message has to be replaced by one that
    // names the object.
    if (e.Status() != ZESO_MSG_TOO_LONG)
        return false;
    // The text and the limit of the refusal, which names neither the object
    // nor that the object is left out.
    ZEST_String text, limit;
    // Searched from the highest index down and stopped at the first match, so one refusal is
    // removed even if others with the same id are pending.
    for (long i = ZEMM_Message::Count() - 1; i >= 0; --i) {
        ZEMM_Message* refusal = ZEMM_Message::Pending(i);
        if (refusal->Id() != ZESO_MSG_TOO_LONG)
            continue;
        // Both arguments are copied before the message that holds them is deleted. If no such
        // message is pending they stay empty, and the replacement is signalled all the same.
        text = refusal->Arg(0);
        limit = refusal->Arg(1);
        refusal->RemoveFromList();
        delete refusal;
        break;
    }
    zemm_signal(ZESO_MSG_DEFINITION_NAME_TOO_LONG, ZEST_String(kind), zest_visible(shown), zest_visible(text), limit);
    return true;
}

bool zefm_name_fits(const char* kind, const ZEST_String& owner, const ZEST_String& name, unsigned long longest)
{
    const unsigned long length = name.CharCount();
    // A name of exactly the longest length fits.
    if (length <= longest)
        return true;
    ZEST_String shown;
    zesm_build_sql_name(shown, owner, name, 0);
    zemm_signal(ZESO_MSG_NAME_TOO_LONG, ZEST_String(kind), zest_visible(shown), static_cast<long>(length),
                static_cast<long>(longest));
    return false;
}

void zefm_select_id_by_name(ZEOB_Base& object)
{
    zeob_require_row(object.SelectChildByNameType(1));
}

void zefm_validate_added(ZEOB_Base& object)
{
    // Marked invalid first, so that the object counts as valid only if Validate makes it so.
    object.StatusOr(ZEOB_K_STATUS_INVALID);
    object.ModOr(ZEOB_K_MOD_ADDED);
    object.Validate();
    object.ThrowWarningIfNotValid();
}
