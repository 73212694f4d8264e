// ZESG_CvnSegment: defaults, the qualified name, the row operations, the
// lookup of a schema object's segment, the STORAGE clause, and the unlink
// hooks through which a deleted segment's owner forgets it.
#include "zesg_segment.h"

#include <array>
#include <string>

#include "zedb_txn.h"
#include "zedbu_dbuser.h"
#include "zefm_family.h"
#include "zeut_utility.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zesm_sql.h"

namespace {

// The unlink hooks by segment kind (index 1..3).
zesg_unlink_t g_unlink[4] = {nullptr, nullptr, nullptr, nullptr};

// A plain row of another kind, looked up by parent, type and name.
class Probe : public ZEOB_Base {
public:
    // Parent, type and name are the whole search key; the lookup then supplies the id that callers
    // read back. It serves for tablespaces, for segments and for the owner's schema.
    Probe(long parent, ze_type_t type, const ZEST_String& name)
    {
        Parent(parent);
        Type(type);
        NameLength(70);
        Name(name);
    }
};

}  // namespace

// Kinds outside the cluster-to-table range are dropped without notice, which keeps the index
// inside g_unlink; the result is 1 either way. A second call for the same kind replaces the hook,
// and a null one switches it off, since Delete tests the entry before calling it.
long zesg_install_unlink(long segment_type, zesg_unlink_t unlink)
{
    if (segment_type >= ZESG_CLUSTER && segment_type <= ZESG_TABLE)
        g_unlink[segment_type] = unlink;
    return 1;
}

// The row order is shared: StorageColumnList and AddStorageValues both walk it by index, so the
// nth column meets the nth value. The free list rows must stay last, because a rollback segment's
// clause skips the rows from kStorageWithoutFreelists on. A non-null extent member sends the value
// to ZEFM_ExtentSizes instead of the segment's own attribute.
const std::array<ZESG_CvnSegment::StorageColumn, 7> ZESG_CvnSegment::kStorageColumns{{
    {"INITIAL_EXTENT", &ZESG_CvnSegment::AddrStorage_initial, &ZEFM_ExtentSizes::initial, "INITIAL"},
    {"NEXT_EXTENT", &ZESG_CvnSegment::AddrStorage_next, &ZEFM_ExtentSizes::next, "NEXT"},
    {"MIN_EXTENTS", &ZESG_CvnSegment::AddrStorage_minextents, nullptr, "MINEXTENTS"},
    {"MAX_EXTENTS", &ZESG_CvnSegment::AddrStorage_maxextents, nullptr, "MAXEXTENTS"},
    {"PCT_INCREASE", &ZESG_CvnSegment::AddrStorage_pctincrease, nullptr, "PCTINCREASE"},
    {"FREELISTS", &ZESG_CvnSegment::AddrStorage_freelists, nullptr, "FREELISTS"},
    {"FREELIST_GROUPS", &ZESG_CvnSegment::AddrStorage_freelist_groups, nullptr, "FREELIST GROUPS"},
}};

std::string ZESG_CvnSegment::StorageColumnList(std::size_t n)
{
    std::string list;
    for (std::size_t i = 0; i < n && i < kStorageColumns.size(); ++i)
        list += (i ? ", " : "") + std::string(kStorageColumns[i].column);
    return list;
}

// Call it with the same n as StorageColumnList, or values and columns no longer match. The two
// extent sizes go through the caller's extents, which has to live as long as results is used;
// nothing here copies them into the segment.
void ZESG_CvnSegment::AddStorageValues(ZEDB_Values& results, ZEFM_ExtentSizes& extents, std::size_t n)
{
    for (std::size_t i = 0; i < n && i < kStorageColumns.size(); ++i) {
        const StorageColumn& c = kStorageColumns[i];
        if (c.extent != nullptr)
            results.Add(&(extents.*c.extent));
        else
            results.Add((this->*c.value)());
    }
}

ZESG_CvnSegment::ZESG_CvnSegment()
{
    Type(ZE_K_OBJ_SEGMENT);
    NameLength(65);
    Name(ZEST_String(""));
    for (int n : {1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 15})
        NumAttr(n, -999);
    for (int n = 6; n <= 12; ++n)
        NumAttrIs(n, ZEVA_K_USE_DEFAULTED);
    NumAttrIs(15, ZEVA_K_USE_DEFAULTED);
    NumAttrIs(14, ZEVA_K_TRUE_FALSE);
}

// A member added to the class has to be listed here too, otherwise copies get its default in place
// of the value.
ZESG_CvnSegment::ZESG_CvnSegment(const ZESG_CvnSegment& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_collectedType(other.m_collectedType),
      m_collectedRbsStatus(other.m_collectedRbsStatus)
{ }

long ZESG_CvnSegment::Is_schema_object_segment() const
{
    const long kind = Segment_type();
    return kind == ZESG_CLUSTER || kind == ZESG_INDEX || kind == ZESG_TABLE ? 1 : 0;
}

void ZESG_CvnSegment::Set_qualified_name()
{
    // Indexed by the segment kind, so the array must keep the order of the kind constants. Owner A
    // and table T give A.T_TBL, while an index of the same name gives A.T_IDX, so the two names
    // stay apart within one tablespace.
    static const char* const kSuffix[] = {"", "CLU", "IDX", "TBL"};
    ZEST_String name;
    if (Is_schema_object_segment()) {
        name += Owner_name();
        name += ".";
        name += Segment_name();
        name += "_";
        name += kSuffix[Segment_type()];
    } else {
        name += Segment_name();
    }
    Name(name);
}

void ZESG_CvnSegment::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    SelectById();
    txn.Commit();
}

void ZESG_CvnSegment::Insert()
{
    Validate();
    // Validate returns early for a segment that is not marked invalid, so the name is built here
    // as well.
    Set_qualified_name();
    ZEDB_ReadWriteRepositoryTxn txn;
    // The stored segment is removed through this class's Delete, not by a bare row delete, so that
    // its owner's link to it is undone before the new row goes in.
    if (Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        ZESG_CvnSegment old;
        old.Parent(Parent());
        old.Name(Name());
        if (old.Exists(0))
            old.Delete(0);
    }
    ZEOB_Base::Insert();
    txn.Commit();
}

// A tablespace name already given wins, and no lookup takes place. Otherwise the owner is searched
// as a user of the database; when that fails, its status is returned and the name stays unset.
long ZESG_CvnSegment::Default_tablespace_of_owner()
{
    if (!Tablespace_name().View().empty() && Tablespace_name().View() != "-999")
        return ZEDB_K_ROW;
    ZEDBU_CvnDbUser owner;
    owner.Parent(Database());
    owner.Name(Owner_name());
    const long status = owner.SelectChildByNameType(0);
    if (status != ZEDB_K_ROW)
        return status;
    owner.Select();
    Tablespace_name(owner.Default_ts_name());
    return status;
}

// Goes from owner to tablespace to segment and stops with the status of the first lookup that
// finds no row. Parent is already set when the segment itself is missing; Id changes only on
// success.
long ZESG_CvnSegment::SelectIdBySchemaObject()
{
    Set_qualified_name();
    long status = Default_tablespace_of_owner();
    if (status != ZEDB_K_ROW)
        return status;
    Probe tablespace(Database(), ZE_K_OBJ_TABLESPACE, Tablespace_name());
    status = tablespace.SelectChildByNameType(0);
    if (status != ZEDB_K_ROW)
        return status;
    Parent(tablespace.Id());
    Probe segment(tablespace.Id(), ZE_K_OBJ_SEGMENT, Name());
    status = segment.SelectChildByNameType(0);
    if (status == ZEDB_K_ROW)
        Id(segment.Id());
    return status;
}

void ZESG_CvnSegment::Format_storage_clause(ZEST_String& text, long default_form)
{
    if (Storage() == 0)
        return;
    // The storage values, then a rollback segment's OPTIMAL. A rollback
    // segment takes no free lists (the server refuses them), though the
    // segments' dictionary gives it some.
    struct Value {
        long value;
        const char* clause;
        bool unlimited;  // MAXEXTENTS: negative for no limit
    };
    // One slot more than the table has rows, for OPTIMAL, so add cannot run past the end.
    std::array<Value, kStorageColumns.size() + 1> values;
    std::size_t count = 0;
    // The -999 test comes first: a MAXEXTENTS of -999 is left out, while -1 is written as
    // UNLIMITED.
    const auto add = [&](long value, const char* clause, bool unlimited) {
        if (value != -999)
            values[count++] = {value, clause, unlimited};
    };
    for (std::size_t i = 0; i < kStorageColumns.size(); ++i) {
        if (Segment_type() == ZESG_ROLLBACK && i >= kStorageWithoutFreelists)
            continue;
        const StorageColumn& c = kStorageColumns[i];
        add((this->*c.value)()->Int(), c.clause, c.value == &ZESG_CvnSegment::AddrStorage_maxextents);
    }
    add(RBS_Optimal(), "OPTIMAL", false);
    if (count == 0)
        return;  // an empty clause is no clause the server reads
    text += ZEST_String(default_form != 0 ? "\nDEFAULT STORAGE (" : "\nSTORAGE (");
    text.IncrLeftMargin(4);
    for (std::size_t i = 0; i < count; ++i) {
        const Value& v = values[i];
        std::string line = std::string("\n") + v.clause + " ";
        line += v.unlimited && v.value < 0 ? std::string("UNLIMITED") : std::to_string(v.value);
        text += ZEST_String(line.c_str());
    }
    text += ZEST_String(")");
    text.DecrLeftMargin(4);
}

void ZESG_CvnSegment::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The caller may hold just an id, so the row is read afresh: its owner, kind and name are
    // needed to undo the owner's link, and they must be read before the row goes.
    ZESG_CvnSegment stored;
    stored.Id(Id());
    stored.ModOr(ZEOB_K_MOD_ADDED);
    stored.Select();
    if (stored.Is_schema_object_segment()) {
        Probe schema(stored.Database(), ZE_K_OBJ_LSCHEMA, stored.Owner_name());
        if (schema.Exists(0)) {
            schema.Set_status(ZEOB_K_STATUS_INVALID);
            if (zesg_unlink_t unlink = g_unlink[stored.Segment_type()])
                unlink(schema.Id(), stored.Segment_name());
        }
    }
    // Naming the base class is required, since stored.Delete would enter this method again.
    stored.ZEOB_Base::Delete(flag);
    txn.Commit();
}

void ZESG_CvnSegment::Validate()
{
    if (!Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    Set_qualified_name();
    zefm_validate(*this, [this] {
        // A known parent settles the tablespace; -999 and 0 both count as unknown.
        if (Parent() != -999 && Parent() != 0)
            return;
        if (Default_tablespace_of_owner() != ZEDB_K_ROW) {
            ZEST_String user, segment;
            zeut_format_path(user, ZE_K_OBJ_DB_USER, Owner_name(), ZEST_String(""), ZEST_String(""), ZEST_String(""));
            zeut_format_path(segment, ZE_K_OBJ_SEGMENT, Name(), ZEST_String(""), ZEST_String(""), ZEST_String(""));
            zesm_log_sql_not_found(user, segment);
        }
        Probe tablespace(Database(), ZE_K_OBJ_TABLESPACE, Tablespace_name());
        if (tablespace.SelectChildByNameType(0) != ZEDB_K_ROW) {
            ZEST_String where, segment;
            zeut_format_path(where, ZE_K_OBJ_TABLESPACE, Tablespace_name(), ZEST_String(""), ZEST_String(""),
                             ZEST_String(""));
            zeut_format_path(segment, ZE_K_OBJ_SEGMENT, Name(), ZEST_String(""), ZEST_String(""), ZEST_String(""));
            zesm_log_sql_not_found(where, segment);
        }
        Parent(tablespace.Id());
    });
}

void ZESG_CvnSegment::Purge_list(ZELI_List& list)
{
    // Elements the list does not own are freed here, and the owned ones are left to the list. The
    // cast requires that the list hold nothing but segments.
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next()) {
        if (!e->Owned())
            delete static_cast<ZESG_CvnSegment*>(e->Element());
    }
    list.Purge();
}
