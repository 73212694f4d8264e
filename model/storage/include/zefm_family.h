// The operations every family of repository objects of the storage and
// schema folders repeats: the commit points of long loops, the validation
// frame, the listing of a parent's children, loading them into a list,
// marking them for validation, writing one object's DDL and user rules into
// a definition file, and freeing a list.
//
// A list filled here refers to objects the filler made (copy action 1):
// the holder frees them with zefm_purge_list.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "zeex_exception.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"

class ZEWR_Report_writer;

// Collection flags of a family's objects read from the target (their
// Flags, not stored): new, read from the target and inserted by Collect;
// Collect stores nothing.
constexpr long ZEFM_K_NEW = 0x1;
constexpr long ZEFM_K_NO_STORE = 0x2;

// The order in which a parent's children are listed.
enum zefm_order_t { ZEFM_BY_NAME, ZEFM_BY_POSITION, ZEFM_BY_ID };

// The ids of the children of parent with type, in order; with a non-zero
// mask only those whose status shares a bit with it. The ids are read in one
// read-only transaction before anything is done with them, so a caller may
// change or commit rows while it walks them.
std::vector<long> zefm_child_ids(long parent, ze_type_t type, zefm_order_t order, long mask);

// When a repository validation commits: before each object it revalidates,
// or each time the objects it revalidated reach a multiple of
// commit_interval.
enum zefm_commit_t { ZEFM_COMMIT_EACH, ZEFM_COMMIT_INTERVAL };

// The repository validation walk of a family: the children of parent with
// type in name order (read before anything changes), each shown with the
// progress message and its name as an SQL name, a skipped one too; with a
// non-zero mask only those whose status shares a bit with it are given to
// revalidate (their id), after the commit point commit asks for.
void zefm_revalidate_children(long parent, ze_type_t type, long mask, long message, zefm_commit_t commit,
                              const std::function<void(long)>& revalidate);

// The validation frame: nothing when the object's status bit 0x1 is clear;
// else the bit is cleared in memory and checks runs. A collection abort
// passes unchanged. Any other failure sets bit 0x1 in the object's row and
// in its parent's row and is rethrown, unless Mod has 0x40: then the
// messages stay pending and the frame returns.
template <class Checks>
void zefm_validate(ZEOB_Base& object, Checks checks)
{
    if (!object.Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    object.StatusClear(ZEOB_K_STATUS_INVALID);
    try {
        checks();
    } catch (const ZEEX_CollectionAborted&) {
        throw;
    } catch (const ZEEX_Exception&) {
        const long status = object.Status() | ZEOB_K_STATUS_INVALID;
        object.Set_status(ZEOB_K_STATUS_INVALID);
        object.Status(status);
        if (object.Parent() != -999 && object.Parent() != 0)
            object.Set_status(object.Parent(), ZEOB_K_STATUS_INVALID);
        if (!object.Mod_is_set(ZEOB_K_MOD_ADDED))
            throw;
    }
}

// Loads the children of cursor's parent and type (order, status mask) into
// list: one new T per row, with the cursor's Mod and the row's id, read by
// its Select, appended by reference. progress (a message id, 0: none) is
// shown per object with its name as an SQL name.
template <class T>
void zefm_load(const T& cursor, ZELI_List& list, zefm_order_t order, long mask, long progress = 0);

// The children of type T under parents for an export that writes few of
// their values: one T per row, made as a new T is and holding Id, Parent,
// Position and the columns of sql (made by ZEOB_Base::ChildColumnsSql) read
// into columns(row) (the values of a T that take them, in their order); by
// parent, each parent's in position then id order, the order of its own
// load. Nothing else of a child is read.
template <class T, class Columns>
std::unordered_map<long, std::vector<std::unique_ptr<T>>>
zefm_export_children(const std::vector<long>& parents, const ZEDB_Statement& sql, Columns columns);

// Deletes every object of list that the list does not own and empties it.
template <class T>
void zefm_purge_list(ZELI_List& list)
{
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
        if (!e->Owned())
            delete static_cast<T*>(e->Element());
    }
    list.Purge();
}

// Marks the children of cursor's parent and type (in name order, status
// mask) for validation: each is read by a T's Select, gets status bit 0x1
// and is rewritten by ZEOB_Base::Update; commits after the first row and
// then every commit_interval rows; refresh/cancel (7011) between rows.
template <class T>
void zefm_mark(const T& cursor, long mask);

// Stores one object read from the target (T has Flags, FlagsOr,
// FlagsClear, Flag_is_set, Select, CollectSchema and Insert): new to the
// repository (Flags 0x1 and Mod 0x4000 set), or stored already (an
// existing row without Mod 0x1 is rewritten by rewrite, never inserted
// twice) and then reloaded; CollectSchema; unless Flags 0x2, Insert for a
// new object, else rewrite. In a read-only target transaction.
template <class T, class Rewrite>
void zefm_collect(T& object, Rewrite rewrite);

// The lookup by parent, type and name (SelectChildByNameType with the
// not-found warning 7053); any other status than a row is thrown as
// ZEEX_Error with that status. The row's id is then the object's.
void zefm_select_id_by_name(ZEOB_Base& object);

// The first half of the property pages' add: status bit 0x1, Mod 0x40, the
// object's Validate, then 7042 when it left messages pending. The caller
// inserts after it.
void zefm_validate_added(ZEOB_Base& object);

// The work text of a definition file's statement: margins 0 and 76,
// formatted appending on without reflowing.
void zefm_work_text(ZEST_String& text);

// Writes text into writer (indent 0, a line end) unless it is empty or
// not writable (zefm_statement_writable, the object named by its name);
// then, when object's Mod has 0x80, the object's user rules, hidden ones
// included, into the open user-rule file.
void zefm_export_text(const ZEOB_Base& object, const ZEST_String& text, ZEWR_Report_writer& writer);

// A size the dictionary gives in bytes as the repository keeps it: in 2 KB
// units, rounded down (round_up: up, for a limit such as a quota, which a
// part unit must not turn into none), computed in 64 bits. Missing stays
// missing (-999); a negative byte count (unlimited) is -1. A size of 2^31
// units or more does not fit the repository's numbers: message 7088 with
// name and the bytes, thrown as ZEEX_Error.
long zefm_size_units(double bytes, const ZEST_String& name, bool round_up = false);

// INITIAL and NEXT of a storage clause as the dictionary gives them: bytes
// of any size, fetched as numbers (a fetch straight into the repository's
// integers would stop the whole collection on one value past them). Store
// keeps them in the object's values when they fit the repository (at most
// 2147483647 bytes; missing stays missing); a larger one refuses the object
// by name: message 7841 with the clause, the object as shown and the bytes,
// ZEEX_Error 7841, which a collection walk takes as that object left out.
struct ZEFM_ExtentSizes {
    ZEVAFloat initial{-999.0};
    ZEVAFloat next{-999.0};
    void Store(ZEVA_Int* initial_value, ZEVA_Int* next_value, const ZEST_String& object) const;
};

// true when e refuses one object of a collection for a size the repository
// cannot hold (7088, 7841) or for a text cut at a zero byte (10256): its
// message stays pending, the walk goes on with the next object and the
// collection ends with its warning.
bool zefm_left_out(const ZEEX_Exception& e);
// The same for the walk over objects of kind (a word: "table", "index")
// that collects the object shown (its name as the message shows it, owner
// and name): a name in the object's definition that is longer than the
// repository keeps (7087: a column's name, a name it refers to) leaves the
// object out too, its 7087 giving way to warning 10270 naming the object
// and that name (pending).
bool zefm_left_out(const ZEEX_Exception& e, const char* kind, const ZEST_String& shown);

// Whether an object's own name fits the repository (at most longest
// characters): one of kind (a word: "table") named name of owner that does
// not is left out by name, warning 10271 with its characters and longest
// pending, before anything of it is read.
bool zefm_name_fits(const char* kind, const ZEST_String& owner, const ZEST_String& name, unsigned long longest);

// Whether the statement text (one family's CREATE, ALTER or DROP for a
// script or a definition file) may be written: not when one of its quoted
// names or literals holds a control character. The server takes no such
// name, a script would stop at it with what follows unapplied, and a line
// break would put the rest of the name on a line of its own. Then message
// 7047 names the object (as shown, control characters made visible) and
// its statement is left out; the file goes on with the next object.
bool zefm_statement_writable(const ZEST_String& text, const ZEST_String& object);

// The progress message id with the name as an SQL name (no keyword check).
void zefm_progress(long message, const ZEST_String& name);

// The text of message id without arguments.
ZEST_String zefm_text(long id);

// One column of a report section: its start column, width and heading
// (a message id).
struct ZEFM_ReportColumn {
    long column, width, heading;
};

// Opens a report section: title (a message id) as field 4 of the page
// headers 17 and 18, a new page, the section heading (style 7); style 1
// (column headings, underscored) and style 2 (detail lines) with one text
// field per column, left-justified; style 1 written. The caller sets the
// fields of style 2 and writes it per line, then calls zefm_report_close.
void zefm_report_open(ZEWR_Report_writer& writer, long title, const std::vector<ZEFM_ReportColumn>& columns);
// The same with the title's text ready (one that names its owner, say).
void zefm_report_open(ZEWR_Report_writer& writer, const ZEST_String& title,
                      const std::vector<ZEFM_ReportColumn>& columns);
// Deletes the fields 1..count of styles 1 and 2, then the two styles.
void zefm_report_close(ZEWR_Report_writer& writer, long count);

#include "zefm_family_impl.h"
