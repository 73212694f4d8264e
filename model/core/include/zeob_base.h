// ZEOB_Base, the repository object: the in-memory image of one row of the
// generic object table ZE_OBJECT (identity, status, generic numeric, date and
// string attributes), with the operations on that row, the object's parent
// object and its attribute descriptors for the property pages. Every
// persistent object class of the tuning tool derives from it.
//
// Every repository operation opens its own transaction on the repository
// connection and commits it before returning; inside a caller's transaction
// that only counts, so the caller's outermost transaction makes a group of
// operations atomic. Exception: DeleteByParent commits the connection
// directly every commit_interval rows (unless a ZEOB_CommitHold exists).
//
// One thread: the GUI's (or a test's main thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "zedb_values.h"
#include "zeli_list.h"
#include "zeob_types.h"
#include "zest_string.h"
#include "zeui_attribute.h"
#include "zeva_int.h"

class ZEDB_Statement;

class ZEVD_Validate;

// Status bits of ZE_STATUS shared by the object classes.
constexpr long ZEOB_K_STATUS_INVALID = 0x1;
constexpr long ZEOB_K_STATUS_NEW = 0x8;
constexpr long ZEOB_K_STATUS_MARKED = 0x20;
constexpr long ZEOB_K_STATUS_INCOMPLETE = 0x100;
// Part of the committed design (a schema's objects); the session, database,
// instance and environment objects start with it.
constexpr long ZEOB_K_STATUS_COMMITTED = 0x800;
// With ZEOB_K_STATUS_COMMITTED, the starting status of the objects that
// describe the target database and its instances.
constexpr long ZEOB_K_STATUS_DATABASE = 0x1000;
constexpr long ZEOB_K_STATUS_COLLECT = 0x4000;
constexpr long ZEOB_K_STATUS_OWN_RULES = 0x8000;

// Bits of the modification mask (Mod) that the object model sets.
constexpr unsigned long ZEOB_K_MOD_REPLACE = 0x1;
constexpr unsigned long ZEOB_K_MOD_ADDED = 0x40;
constexpr unsigned long ZEOB_K_MOD_EXPORT_RULES = 0x80;
constexpr unsigned long ZEOB_K_MOD_CASCADE = 0x100;
constexpr unsigned long ZEOB_K_MOD_DEPENDENTS = 0x4000;

// Generic attribute counts and text limits (characters).
constexpr int ZEOB_NUM_ATTRS = 15;
constexpr int ZEOB_STR_ATTRS = 7;
// The character limit of string attribute n (counted from 1).
constexpr unsigned long zeob_str_limit(int n)
{
    return n <= 5 ? 30 : n == 6 ? 127 : 257;
}

struct ZEOB_AttributeRow;

class ZEOB_Base {
public:
    // Defaults: Mod 0, NameLength 70, Id/Parent/Type missing (-999), Name
    // "-999", dates empty, Position/Status/Hidden/new-object flag 0,
    // NumAttr 0, texts empty, no parent object, no descriptors. Type is
    // marked as an object kind (0x200).
    ZEOB_Base();
    // Copies Mod, NameLength and every column value; the copy has no parent
    // object and no descriptors.
    ZEOB_Base(const ZEOB_Base& other);
    ZEOB_Base& operator=(const ZEOB_Base&) = delete;
    // Deletes the descriptors and the parent object.
    virtual ~ZEOB_Base();

    // ---- Virtual hooks of the object classes (base behaviour in brackets).
    // [Id, Parent -999; Type 0; texts and dates empty; numbers and Mod 0;
    // parent object released; new-object flag, NameLength and descriptors
    // stay.]
    virtual void Reset();
    // [0]
    virtual long Containers() { return 0; }
    // [ClearAttrs, then AddHeaderAttributes(adding).]
    virtual void AttributesOnEdit(long adding);
    // [AttributesOnEdit(1).]
    virtual void AttributesOnAdd() { AttributesOnEdit(1); }
    virtual void Validate() { }
    virtual void Export(const ZEST_String& /*file*/) { }
    virtual void RejectRecom(ZEVD_Validate* /*finding*/) { }
    virtual void UndoRejectRecom(ZEVD_Validate* /*finding*/) { }
    virtual void UpdateFromUI() { }
    virtual void AddFromUI() { }
    // [Deletes the row of Id (none: no error) and the user rules the object
    // owns, in one read-write transaction.] The argument is passed on by
    // DeleteByParent.
    virtual void Delete(long flag);
    // [Deletes every object of this object's parent and type through the
    // most derived Delete, committing the connection directly every
    // commit_interval rows (setting; missing or below 2: 1) and after the
    // last (zeob_checkpoint_commit: not while a ZEOB_CommitHold exists). Mod has bit 0x100 during the cascade and is restored after,
    // also on failure. Afterwards the object holds the id and name of the
    // last row deleted. refresh/cancel (7011) between rows.]
    virtual void DeleteByParent(long flag);

    // ---- Identity and status (reader and writer of the same name; writers
    // return the new value).
    long Id() const { return m_id.Int(); }
    long Id(long id);
    long Parent() const { return m_parent.Int(); }
    long Parent(long parent);
    ze_type_t Type() const { return m_type.Int(); }
    ze_type_t Type(ze_type_t type);
    long Position() const { return m_position.Int(); }
    long Position(long position);
    long Status() const { return m_status.Int(); }
    long Status(long status);
    ze_bool_t Hidden() const { return m_hidden.Int(); }
    ze_bool_t Hidden(ze_bool_t hidden);
    const ZEST_String& Name() const { return m_name; }
    // Refuses a text longer than NameLength characters (7087: the text and
    // the limit), keeping the old name.
    const ZEST_String& Name(const ZEST_String& name);
    const ZEST_String& CreDate() const { return m_creDate; }
    const ZEST_String& ModDate() const { return m_modDate; }
    unsigned long Mod() const { return m_mod; }
    unsigned long Mod(unsigned long mod) { return m_mod = mod; }
    unsigned long ModOr(unsigned long bits) { return m_mod |= bits; }
    long Mod_is_set(unsigned long bits) const { return (m_mod & bits) != 0; }
    long NameLength() const { return m_nameLength; }
    long NameLength(long length) { return m_nameLength = length; }

    // In-memory status changes; return the new word.
    long StatusOr(long bits);
    long StatusSet(long bits) { return StatusOr(bits); }
    long StatusAnd(long bits);
    long StatusClear(long bits);
    long Is_invalid() const { return Status_is_set(ZEOB_K_STATUS_INVALID); }
    long Status_is_set(long bits) const { return (Status() & bits) != 0; }

    ZEVA_Int* AddrId() { return &m_id; }
    ZEVA_Int* AddrParent() { return &m_parent; }
    ZEVA_Int* AddrType() { return &m_type; }
    ZEST_String* AddrName() { return &m_name; }
    ZEST_String* AddrCreDate() { return &m_creDate; }
    ZEST_String* AddrModDate() { return &m_modDate; }
    ZEVA_Int* AddrPosition() { return &m_position; }
    ZEVA_Int* AddrStatus() { return &m_status; }
    ZEVA_Int* AddrHidden() { return &m_hidden; }
    ZELI_List& Attributes() { return m_attributes; }
    // The parent object once loaded (LoadParentObject, AddHeaderAttributes),
    // else null.
    ZEOB_Base* ParentObject() const { return m_parentObject.get(); }

    // ---- Operations on the object's row (texts below each name the row by
    // this object's fields). "Not found" is the warning 7053 with the
    // object's phrase (kind and quoted name).
    // Name of Id; not found: 7053.
    void SelectName();
    // Parent, Type, Name of Id; not found: 7053.
    void SelectParent();
    // Every column of Id; Id 0 (without a query) or not found: 7053.
    void SelectById();
    // SelectById for many rows: reads the rows of ids (in batches, in no
    // particular order) into this object one after another and calls each
    // after every row; ids without a row are skipped. Without dates the
    // dates (CreDate, ModDate, DateAttr01) are not read and keep their
    // values.
    void SelectByIds(const std::vector<long>& ids, const std::function<void()>& each, bool dates = true);
    // The rows of the children of type under many parents (in batches of
    // parents, one statement each), read into this object one after
    // another in the order of parent id and each parent's position, each
    // called after every row: the listing of the children and their rows
    // in one pass.
    void SelectChildrenOf(const std::vector<long>& parents, ze_type_t type, const std::function<void()>& each);
    // The rows of the children of type under one parent in id order (the
    // order the parent's index keeps, so nothing is sorted), read into this
    // object one after another, each called after every row. The dates
    // (CreDate, ModDate, DateAttr01) are not read and keep their values: a
    // walk that shows no date spares their conversion.
    void SelectChildrenById(long parent, ze_type_t type, const std::function<void()>& each);
    // The statement of SelectChildColumnsOf that reads columns (a list of
    // ZE_OBJECT's columns such as "ZE_NAME,ZE_NUM_ATTR_03").
    static std::string ChildColumnsSql(const std::string& columns);
    // A few columns of the children of type under many parents (in batches
    // of parents, one statement each, in no particular order): ZE_ID,
    // ZE_PARENT and ZE_POSITION into this object and the columns of sql
    // (made by ChildColumnsSql) into values, each called after every row.
    // Nothing else of this object is read: a walk that uses few of its
    // children's values spares the conversion of the rest.
    void SelectChildColumnsOf(const std::vector<long>& parents, ze_type_t type, const ZEDB_Statement& sql,
                              const std::vector<ZEEL_Element*>& values, const std::function<void()>& each);
    // SelectById for many objects held elsewhere (the segments embedded in
    // tables and indexes, a key's index): the row of each object's Id read
    // into that object, in batches (SelectByIds through a copy of the first
    // object, so each value is converted as for that object's class; a
    // number column the class keeps past 32 bits is read and taken whole).
    // Returns the ids that had a row; an object without one keeps its values
    // and nothing is signalled. Without dates each object keeps its dates
    // (they are not read).
    static std::unordered_set<long> SelectRowsById(const std::vector<ZEOB_Base*>& objects, bool dates = true);
    // The values SelectById reads (every column but the id) taken from
    // other, as read into it; without dates this object keeps its dates.
    void TakeRow(const ZEOB_Base& other, bool dates = true);
    // Whether other (an object of this object's class) holds this object's
    // values of the columns SelectById reads, leaving out the status and the
    // creation and modification dates (an object's own status and rule
    // writes move those too): the row's content as both were read, each
    // number column as the class keeps it (NumColumn).
    bool SameValues(ZEOB_Base& other);
    // The first child of Parent with Type / with Name / with Type and Name
    // (only Id and Status read by the last): ZEDB_K_ROW when a row was read;
    // otherwise the warning 7053 when must_exist, else 7053 returned.
    long SelectChildByType(ze_bool_t must_exist);
    long SelectChildByName(ze_bool_t must_exist);
    long SelectChildByNameType(ze_bool_t must_exist);
    // by_id: a row with Id; else a row with Parent, Type and Name, whose id
    // is loaded into Id. 1 when found, else 0.
    long Exists(long by_id);
    // A new row: refuses an existing parent, type and name (7058, the
    // phrase, ZEEX_DatabaseException without return code; Id then holds the
    // existing row's id); draws the id from the repository sequence; the
    // dates are the database's time. A missing StrAttr text ("-999") is
    // stored as NULL, as an empty one is (see StoredText).
    void Insert();
    // Rewrites the row of Id (not the creation date or DateAttr01); no row:
    // no error. Missing StrAttr texts are stored as NULL, as in Insert.
    void Update();
    // Parent and Name of the row of Id (move or rename).
    void UpdateName();
    // Status and the new-object flag of the row of Id.
    void UpdateStatus();
    // Status of Id into Status; no row: Status unchanged.
    void SelectStatus();
    // This object's status on every object of its parent and type.
    void UpdateChildStatus();
    // Touches the modification date of Id.
    void UpdateModDate();

    // Loads the parent object (Id = Parent, SelectById) unless held; a
    // parent that cannot be read (a root object's parent 0 too) raises
    // SelectById's 7053 and nothing is held.
    void LoadParentObject();
    // Copies the values into array up to the first 0 (not written).
    static void LoadObjectList(long* array, std::initializer_list<long> values);

    // ---- Status in the repository and validation.
    // SelectStatus, OR / remove bits, UpdateStatus, in one read-write
    // transaction; the in-memory status then equals the row. The forms with
    // an id work on a scratch object and leave this one unchanged. An id
    // without a row: nothing changes, no error.
    void Set_status(long bits);
    void Set_status(long id, long bits);
    void Clear_status(long bits);
    void Clear_status(long id, long bits);
    // Messages pending: signals 7042 with the display name of the object's
    // kind and throws ZEEX_Warning 7042.
    void ThrowWarningIfNotValid();

    // ---- Attribute descriptors (owned by the object).
    void ClearAttrs();
    ZEUI_Attribute* AddAttribute(ZEVABaseType* value, long label, long flags, zeui_loader_t loader,
                                 zeui_convert_t validator, zeui_convert_t displayer);
    ZEUI_Attribute* AddAttribute(ZEVABaseType* value, const ZEST_String& label, long flags, zeui_loader_t loader,
                                 zeui_convert_t validator, zeui_convert_t displayer);
    ZEUI_Attribute* AddAttribute(ZEVABaseType* value, long label, long flags, long min, long max);
    ZEUI_Attribute* AddAttribute(ZEVABaseType* value, const ZEST_String& label, long flags, long min, long max);
    ZEUI_Attribute* AddAttribute(ZEVABaseType* value, const ZEST_String& label, long flags, zeui_loader_t loader,
                                 zeui_convert_t validator, zeui_convert_t displayer, long min, long max);
    // The descriptor of a generic attribute from its row (zeob_attributes.h):
    // its value, label and flags, and for a number the range the page
    // accepts. The caller may add a loader, validator or displayer.
    ZEUI_Attribute* AddAttribute(const ZEOB_AttributeRow& row);
    // Name (adding: emptied and editable, else read-only), Type, the parent's
    // name and type, the creation and modification dates. A root object
    // (Parent 0) has no parent descriptors; a missing parent row: 7053 after
    // the name and type descriptors.
    void AddHeaderAttributes(long adding);

    // Query texts for the object families (binds: parent :1, type :2;
    // Select_07: id :1).
    static const char* const Select_01;
    static const char* const Select_02;
    static const char* const Select_03;
    static const char* const Select_04;
    static const char* const Select_05;
    static const char* const Select_06;
    static const char* const Select_07;
    // Select_0n (n 1 .. 7) as a statement each connection keeps prepared,
    // for listings run again and again (ZEDB_Txn::OpenStream).
    static const ZEDB_Statement& KeptSelect(int n);

protected:
    // Generic attributes, n counted from 1 (NumAttr(1) is ZE_NUM_ATTR_01).
    long NumAttr(int n) const { return m_num[n - 1].Int(); }
    long NumAttr(int n, long value);
    // ORs data-type marks into the value's flag word; returns the new word.
    long NumAttrIs(int n, long marks) { return m_num[n - 1].DataType(marks); }
    long StrAttrIs(int n, long marks) { return m_str[n - 1].DataType(marks); }
    long DateAttr01Is(long marks) { return m_dateAttr01.DataType(marks); }
    const ZEST_String& StrAttr(int n) const { return m_str[n - 1]; }
    // Refuses a text longer than the attribute's limit (30 for 1-5, 127 for
    // 6, 257 for 7; 7087), keeping the old text.
    const ZEST_String& StrAttr(int n, const ZEST_String& text);
    // The same with a limit of the attribute's own (at most the slot's).
    const ZEST_String& StrAttr(int n, const ZEST_String& text, unsigned long limit);
    const ZEST_String& DateAttr01() const { return m_dateAttr01; }
    const ZEST_String& DateAttr01(const ZEST_String& text) { return m_dateAttr01.Copy(text); }
    ZEVA_Int* AddrNumAttr(int n) { return &m_num[n - 1]; }
    // The value the row's statements bind and read for ZE_NUM_ATTR_n (the
    // column is a decimal NUMBER): the 32-bit attribute n, or where a class
    // keeps a count past 32 bits in that column, its own wider value
    // (read, inserted, updated and shown on the property page in place of
    // the 32-bit one, which then stays unused).
    virtual ZEVABaseType* NumColumn(int n) { return &m_num[n - 1]; }
    ZEST_String* AddrStrAttr(int n) { return &m_str[n - 1]; }
    ZEST_String* AddrDateAttr01() { return &m_dateAttr01; }
    ZEVA_Int* AddrNewObjectFlag() { return &m_newObject; }

    // The new-object flag from status bit 0x8.
    void SetNewObjectFlag();
    // 1 when the value is not missing (ZEVA_MISSING, a double truncated
    // first; a text that IsMissing).
    static long IsValid(long value) { return value != ZEVA_MISSING; }
    static long IsValid(ze_type_t value) { return value != ZEVA_MISSING; }
    static long IsValid(double value) { return static_cast<long>(value) != ZEVA_MISSING; }
    static long IsValid(const ZEST_String& text) { return !text.IsMissing(); }
    // bound := text as a row write binds it (zeob_stored_text).
    static void StoredText(ZEST_String& bound, const ZEST_String& text);
    // Signals the not-found warning 7053 for this object and throws it.
    [[noreturn]] void NotFound() const;

private:
    // Appends d to the descriptor list (which then owns it); returns it.
    ZEUI_Attribute* Append(std::unique_ptr<ZEUI_Attribute> d);
    // Reads the shared tail of the select-alls (dates, position, status,
    // hidden, generic attributes) into a result list; without dates, the
    // creation, modification and date attribute are left out.
    void AppendColumnsFrom(ZELI_List& results, bool dates = true);

    unsigned long m_mod = 0;
    long m_nameLength = 70;
    ZEVA_Int m_id{ZEVA_MISSING};
    ZEVA_Int m_parent{ZEVA_MISSING};
    ZEVA_Int m_type{ZE_K_OBJ_NONE};
    ZEST_String m_name{"-999"};
    ZEST_String m_creDate;
    ZEST_String m_modDate;
    ZEVA_Int m_position{0};
    ZEVA_Int m_status{0};
    ZEVA_Int m_hidden{0};
    ZEVA_Int m_newObject{0};
    ZEVA_Int m_num[ZEOB_NUM_ATTRS];
    ZEST_String m_dateAttr01;
    ZEST_String m_str[ZEOB_STR_ATTRS];
    std::unique_ptr<ZEOB_Base> m_parentObject;
    ZELI_List m_attributes{ZELI_REFERENCE};
    // The bind and result lists of Insert and of Exists by name, naming the
    // members of the object at this address (kept for the objects used last,
    // see zeob_repository.cpp).
    struct InsertLists;
    InsertLists& Lists();
    // The cursor of SelectRowsById (zeob_repository.cpp).
    class RowCursor;
};

// The intermediate commit of a long deletion (DeleteByParent every
// commit_interval rows, the audit's batches): commits the repository
// connection now, whatever transactions are open, unless a ZEOB_CommitHold
// exists; then the outermost transaction's end decides.
void zeob_checkpoint_commit();

// The status of a select that must find its row (a one-row Select, a
// lookup such as SelectChildByNameType): a row passes; any other status
// (ZEDB_K_NO_ROW: nothing found) is thrown as ZEEX_Error(status), with no
// message signalled. The one form of "select one row or throw":
//
//     zeob_require_row(txn.Select(sql, binds, results));
void zeob_require_row(long status);

// A setting read as an interval (rows between two commits or two progress
// messages): missing, empty or below 2 gives 1.
long zeob_interval_setting(const char* name);

// The setting commit_interval: the rows between two intermediate commits of
// a long walk; missing, empty or below 2 gives 1. The one reader of it.
long zeob_commit_interval();

// The setting work_in_progress_interval: the rows between two progress
// messages of a long walk (an import, an export, an extraction); missing,
// empty or below 2 gives 1. The one reader of it.
long zeob_progress_interval();

// The intermediate commits of a long loop over rows: every commit_interval
// rows (read once, when the counter is made, or at its first count outside
// a ZEOB_CommitHold when it was made inside one) the repository connection is
// committed through zeob_checkpoint_commit, so nothing is committed while a
// caller holds a ZEOB_CommitHold. Every loop that commits on the interval
// uses one, at the position its operation fixes:
//
//     ZEOB_IntervalCommit commits;
//     for (...) { work(row); commits.After(); }   // after rows N, 2N, ...
//     for (...) { commits.Before(); work(row); }  // before rows N, 2N, ...
//
// The mark walks count the rows handled before the current one instead
// (ZEOB_IntervalCommit commits(ZEOB_IntervalCommit::kFirstThenEveryNth),
// After(): after rows 1, N + 1, 2N + 1, ...). A row skipped before it is
// counted does not count.
class ZEOB_IntervalCommit {
public:
    // The rows that end with (After) or start with (Before) a commit.
    enum Rows {
        kEveryNth,  // the N-th, 2N-th, ... row
        kFirstThenEveryNth,  // the first and then every N-th further row
    };

    explicit ZEOB_IntervalCommit(Rows rows = kEveryNth);

    // Counts the row about to be worked on and commits when it is one of
    // the rows: the work of the rows before it becomes durable.
    void Before() { Count(); }
    // Counts the row just worked on and commits when it is one of the rows.
    void After() { Count(); }

    // The rows counted so far.
    long Counted() const { return m_count; }
    long Interval() const;

private:
    void Count();

    mutable long m_interval;  // 0 until read
    Rows m_rows;
    long m_count = 0;
};

// While one exists, zeob_checkpoint_commit does nothing: an operation that
// runs inside a caller's transaction and must not commit part of its work
// (a session deleted for a replace) holds the commits of the deletions it
// calls. Holds nest.
class ZEOB_CommitHold {
public:
    ZEOB_CommitHold();
    ~ZEOB_CommitHold();
    ZEOB_CommitHold(const ZEOB_CommitHold&) = delete;
    ZEOB_CommitHold& operator=(const ZEOB_CommitHold&) = delete;
    static bool Held();
};

// Ids handed to a statement in batches: the statement's text ends with
// Placeholders() ("(:1,...,:N)") and is the same for every batch, so that it
// is translated and prepared once; a short batch is padded with its first id
// (an id twice in an IN list changes nothing).
class ZEOB_IdBatch {
public:
    static constexpr std::size_t kSize = 250;

    ZEOB_IdBatch();
    ZEOB_IdBatch(const ZEOB_IdBatch&) = delete;
    ZEOB_IdBatch& operator=(const ZEOB_IdBatch&) = delete;

    static const std::string& Placeholders();
    // Binds ids[first, first + kSize), padded with ids[first] (first below
    // the size of ids).
    void Fill(const std::vector<long>& ids, std::size_t first);
    ZELI_List* Binds() { return &m_binds; }

private:
    std::vector<ZEVA_Int> m_values;
    ZELI_List m_binds{ZELI_REFERENCE};
};

// text as a row write binds it: a missing text ("-999") as an empty one,
// which binds as NULL. A NULL text column fetches as the missing text, so a
// row read and written back keeps its NULLs (writing the fetched "-999"
// would store a value the row never had), and a row holding "-999" still
// reads as missing. Every write of a text column that takes the value from
// an object member binds it this way; keys and names are bound as they are.
ZEST_String zeob_stored_text(const ZEST_String& text);

// Texts as a row write binds them (zeob_stored_text), kept as long as the
// statement needs them:
//     ZEOB_StoredTexts stored;
//     txn.Update(sql, ZEDB_Values{stored(Value()), AddrId()});
class ZEOB_StoredTexts {
public:
    ZEST_String* operator()(const ZEST_String& text)
    {
        m_texts.push_back(zeob_stored_text(text));
        return &m_texts.back();
    }

private:
    std::deque<ZEST_String> m_texts;  // stable addresses
};

// Deletes every user rule the owner owns (ZE_USER_RULE rows of the owner;
// for owner 0 also every description row), in a read-write transaction.
void zeob_purge_user_rules(long owner);
