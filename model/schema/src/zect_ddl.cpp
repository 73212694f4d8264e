// ZECT_Constraint and ZECT_CvnConstraint: the constraint clause of a
// table's DDL, validation (the name of an unnamed constraint, the key
// columns bound to the table's column objects), the property-page
// attributes and the analysis set-up of a primary or unique key.
#include <memory>
#include <string>
#include <vector>

#include "zect_constraint.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeid_index.h"
#include "zerc_repcontrol.h"
#include "zesc_list.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zesc_validate.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zeui_attribute.h"
#include "zeut_utility.h"

namespace {

// A plain column row of the table, looked up by name.
class ColumnProbe : public ZEOB_Base {
public:
    ColumnProbe(long table, const ZEST_String& name)
    {
        // Parent, type and name together are the search key for SelectChildByNameType. The length
        // limit is set before the name it applies to.
        Parent(table);
        Type(ZE_K_OBJ_COLUMN);
        NameLength(70);
        Name(name);
    }
};

}  // namespace

// Writes the own or the referenced column names in parentheses. Own columns stay on one line, as
// "(A,B)"; referenced ones get a line each, aligned under the first. Without a single name nothing
// is written, not even the parentheses.
void ZECT_Constraint::Print_columns(ZEST_String& text, long referenced)
{
    const unsigned long margin = text.LeftMargin();
    bool first = true;
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECT_Constraint_column*>(e->Element());
        const ZEST_String& name = referenced != 0 ? column->Ref_column_name() : column->Column_name();
        // An entry may carry just one of its two names: CollectReference adds such entries for
        // surplus referenced columns.
        if (name.IsEmpty())
            continue;
        if (first) {
            text += ZEST_String("(");
            // The margin moves to just behind the parenthesis, so the names after a line break
            // line up with the first. The caller's margin is put back at the end.
            text.LeftMargin(static_cast<long>(text.LineLength()));
        } else {
            text += ZEST_String(referenced != 0 ? ",\n" : ",");
        }
        text += zesc_sql_name(name);
        first = false;
    }
    if (!first)
        text += ZEST_String(")");
    text.LeftMargin(static_cast<long>(margin));
}

// Works on constraints marked invalid and returns at once for others. It names an unnamed
// constraint and binds each key column to the id of the table's column, which Analysis_setup later
// compares.
void ZECT_Constraint::Validate()
{
    if (!Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    zesc_validate(*this, [this] {
        // The name is built from the repository's next id: 42 gives "ZE$CONSTRAINT_42". It is set
        // before the columns are checked, so a message about a missing column can name the
        // constraint.
        if (Name().IsEmpty()) {
            ZERC_RepControl control;
            Name(ZEST_String(("ZE$CONSTRAINT_" + std::to_string(control.GetNextId())).c_str()));
        }
        for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
            auto* key = static_cast<ZECT_Constraint_column*>(e->Element());
            ColumnProbe column(Table(), key->Column_name());
            if (column.SelectChildByNameType(0) != ZEDB_K_ROW) {
                ZEST_String column_path, constraint_path;
                zeut_format_path(column_path, ZE_K_OBJ_COLUMN, key->Column_name(), ZEST_String(""), ZEST_String(""),
                                 ZEST_String(""));
                zeut_format_path(constraint_path, ZE_K_OBJ_CONSTRAINT, Lschema_name(), Table_name(), Name(),
                                 ZEST_String(""));
                zesm_log_sql_not_found(column_path, constraint_path);
            }
            key->Column(column.Id());
        }
    });
}

// Writes the constraint's clause inside the table statement, for example "CONSTRAINT PK1" and,
// indented by 4 on the next line, "PRIMARY KEY (A,B)". Types other than primary, unique and
// foreign get the head but no body.
void ZECT_CvnConstraint::Format(ZEST_String& text)
{
    ZEST_String head;
    head.Format(ZEST_String("CONSTRAINT %1"), ZEST_Arg(zesc_sql_name(Name())));
    text += head;
    text.IncrLeftMargin(4);
    text += ZEST_String("\n");
    if (Constraint_type() == ZECT_PRIMARY || Constraint_type() == ZECT_UNIQUE) {
        text += ZEST_String(Constraint_type() == ZECT_PRIMARY ? "PRIMARY KEY " : "UNIQUE ");
        Print_columns(text, 0);
        // The USING INDEX clause is for an index the key brings itself; one that was found under
        // another name lacks IMPLICIT. m_index is tested as well, since an id can be set without
        // the index object having been made.
        if (Disable() == 0 && Index_id() != 0 && m_index && m_index->Flag_is_set(ZEID_K_IMPLICIT))
            FormatUsingIndex(text);
    } else if (Constraint_type() == ZECT_FOREIGN) {
        text += ZEST_String("FOREIGN KEY ");
        Print_columns(text, 0);
        ZEST_String table;
        // Without a schema for the referenced table, its name is written unqualified.
        if (Ref_lschema_name().IsNotEmpty())
            zesm_build_sql_name(table, Ref_lschema_name(), Ref_table_name(), 0);
        else
            zesm_build_sql_name(table, Ref_table_name(), 0);
        zesc_line(text, "REFERENCES %1 ", table);
        Print_columns(text, 1);
    }
    if (Disable() != 0)
        text += ZEST_String("\nDISABLE");
    text.DecrLeftMargin(4);
}

// Uses m_index without a test, so it may be called only after Format's check.
void ZECT_CvnConstraint::FormatUsingIndex(ZEST_String& text)
{
    text += ZEST_String(" USING INDEX");
    text.IncrLeftMargin(4);
    zesc_number_line(text, "PCTFREE %1", m_index->Pctfree());
    zesc_number_line(text, "INITRANS %1", m_index->Initrans());
    zesc_number_line(text, "MAXTRANS %1", m_index->Maxtrans());
    ZESG_CvnSegment& segment = m_index->Segment();
    // The segment's tablespace, else the one the index row names (a key
    // index read from a file without STORAGE has no segment).
    const ZEST_String& tablespace = segment.Tablespace_name().IsNotEmpty() && segment.Tablespace_name().View() != "-999"
        ? segment.Tablespace_name()
        : m_index->Tablespace_name();
    // "-999" counts as no name, just like an empty one. It is tested again because the index's own
    // tablespace name can hold it too.
    if (tablespace.IsNotEmpty() && tablespace.View() != "-999")
        zesc_line(text, "TABLESPACE %1", zesc_sql_name(tablespace));
    // The segment's own clause, as the index and table statements write it
    // (unlimited extents as UNLIMITED).
    segment.Format_storage_clause(text, 0);
    if (m_index->Nosort() != 0)
        text += ZEST_String("\nNOSORT");
    text.DecrLeftMargin(4);
}

// A value without a case of its own is shown with the text for no kind.
void ZECT_CvnConstraint::Display_type(ZEVABaseType* value, ZEST_String& text)
{
    long id = ZESC_MSG_KIND_NONE;
    switch (value->Int()) {
    case ZECT_CHECK: id = ZESC_MSG_KIND_CHECK; break;
    case ZECT_PRIMARY: id = ZESC_MSG_KIND_PRIMARY; break;
    case ZECT_UNIQUE: id = ZESC_MSG_KIND_UNIQUE; break;
    case ZECT_FOREIGN: id = ZESC_MSG_KIND_FOREIGN; break;
    case ZECT_VIEW_CHECK: id = ZESC_MSG_KIND_VIEW_CHECK; break;
    default: break;
    }
    text.Format(id);
}

// Fills the choices of the column attribute. Entries without a column name are passed over, as
// there is nothing to choose.
void ZECT_CvnConstraint::LoadColumnList(ZEUI_Attribute* attribute)
{
    if (s_columnList == nullptr)
        return;
    for (const ZELI_ListEntry* e = s_columnList->Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECT_Constraint_column*>(e->Element());
        if (column->Column_name().IsNotEmpty())
            attribute->AddListValue(column->Column_name());
    }
}

void ZECT_CvnConstraint::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(AddrConstraint_type(), ZESC_MSG_LABEL_KIND, 0x81, nullptr, nullptr, Display_type);
    // The first key column's name; a constraint without columns shows an
    // empty one.
    if (Columns().Count() == 0)
        zesc_append(Columns(), new ZECT_Constraint_column, ZELI_REFERENCE);
    // Positions count from 1, and the append above makes sure there is a first one. The attribute
    // points into this column object, so the column must stay in the list while the page is in
    // use.
    auto* first = static_cast<ZECT_Constraint_column*>(Columns().Select(1));
    AddAttribute(first->AddrColumn_name(), ZESC_MSG_LABEL_COLUMN, 0x9, LoadColumnList, nullptr, nullptr);
    if (Use_index()) {
        auto shown = std::make_unique<ZEST_String>();
        if (Index_id() != 0)
            shown->Copy(Get_cindex()->Name());
        else
            shown->Format(ZESC_MSG_NO_INDEX);
        // Owned by the constraint, because the attribute is given a plain pointer to it.
        m_indexText = std::move(shown);
        AddAttribute(m_indexText.get(), ZESC_MSG_LABEL_INDEX, 0x1, nullptr, nullptr, nullptr);
    }
}

void ZECT_CvnConstraint::AddFromUI()
{
    // The mark is needed for Validate to do anything: without it the method returns at once and
    // the key columns stay unbound.
    StatusOr(ZEOB_K_STATUS_INVALID);
    ModOr(ZEOB_K_MOD_ADDED);
    Validate();
    ThrowWarningIfNotValid();
    Insert();
}

// Links a primary or unique key without an index to one the table already has, or makes one. A key
// that uses no index or is already linked is left alone.
void ZECT_CvnConstraint::Analysis_setup()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (!Use_index() || Index_id() != 0) {
        txn.Commit();
        return;
    }
    std::vector<long> candidates;
    {
        ZEVA_Int id(0);
        ZEDB_Values binds{AddrTable()};
        ZEDB_Values results{&id};
        txn.OpenStream(ZEST_String("SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_TABLE = :1"), binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            candidates.push_back(id.Int());
        txn.CloseStream();
    }
    bool matched = false;
    for (long candidate : candidates) {
        ZEID_CvnIndex index;
        // Set before Select, so that the index's columns are read with it for the comparison.
        index.Mod(ZEOB_K_MOD_DEPENDENTS);
        index.Id(candidate);
        index.Select();
        // Equal counts are also what allows the loop below to step through the key's list without
        // testing for its end.
        if (index.Column_count() != Column_count())
            continue;
        bool same = true;
        const ZELI_ListEntry* key = Columns().Head();
        for (const ZELI_ListEntry* e = index.Columns().Head(); e != nullptr && same; e = e->Next()) {
            // Compares column ids in order: a key on columns 7 and 9 matches an index on 7 and 9,
            // not one on 9 and 7.
            same = static_cast<ZEID_Index_column*>(e->Element())->Column() ==
                static_cast<ZECT_Constraint_column*>(key->Element())->Column();
            key = key->Next();
        }
        if (!same)
            continue;
        Index_id(index.Id());
        index.FlagsOr(ZEID_K_KEY | ZEID_K_CONSTRAINT);
        index.StatusOr(ZEOB_K_STATUS_INVALID);
        index.ModOr(ZEID_K_MOD_KEEP_COLUMNS);
        // The qualified name calls the base class's Update directly, without virtual dispatch.
        index.ZEID_Index::Update();
        matched = true;
        break;
    }
    if (!matched) {
        // The index the key lacks, made now, is set up as the table's own
        // were before: stored with its table, its key columns bound to the
        // table's columns, its size.
        Get_cindex()->Table(Table());
        // Sets Index_id as well, so this branch and a match above both leave a link to be stored.
        Create_implicit_index();
        Get_cindex()->Analysis_setup();
    }
    // Either way the link has so far been set in memory alone; this writes it to the constraint's
    // row.
    Update_index();
    txn.Commit();
}
