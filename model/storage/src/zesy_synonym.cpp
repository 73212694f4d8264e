// ZESY_CvnSynonym: rows, loading, collection from the target's
// SYS.DBA_SYNONYMS, the statement, validation, resolution of the named
// object and of synonym chains, the property page and the report section.
#include "zesy_synonym.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefm_family.h"
#include "zeob_hierarchy.h"
#include "zeso_msgids.h"
#include "zesm_names.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zest_visible.h"
#include "zewr_report_writer.h"

namespace {

// An empty text, or a NULL column read back as missing.
bool Blank(const ZEST_String& text)
{
    return text.IsEmpty() || text.View() == "-999";
}

void Unmissing(ZEST_String* text)
{
    if (text->View() == "-999")
        *text = ZEST_String("");
}

const char* const kPublic = "PUBLIC";

// The id of parent's child of type and name, 0 when none.
long ChildId(long parent, ze_type_t type, const ZEST_String& name)
{
    ZEOB_Base probe;
    probe.Parent(parent);
    probe.Type(type);
    probe.Name(name);
    return probe.SelectChildByNameType(0) == ZEDB_K_ROW ? probe.Id() : 0;
}

}  // namespace

ZESY_CvnSynonym::ZESY_CvnSynonym()
{
    Type(ZE_K_OBJ_SYNONYM);
    NameLength(30);
    NumAttrIs(1, 0x80);
    m_refTypeShown.DataType(0x200);
}

// m_referenceRead and the two property page values are not carried over; a copy starts with their
// defaults, so CollectTargetSynonyms sets the flag on its copies itself.
ZESY_CvnSynonym::ZESY_CvnSynonym(const ZESY_CvnSynonym& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_flags(other.m_flags), m_lschema(other.m_lschema),
      m_refOwner(other.m_refOwner), m_refObject(other.m_refObject), m_refType(other.m_refType)
{ }

// Type and attribute 1 change together, because rows are searched by type while the methods ask
// Public(); setting one alone would let them disagree.
long ZESY_CvnSynonym::Public(long v)
{
    Type(v != 0 ? ZE_K_OBJ_PUBLIC_SYNONYM : ZE_K_OBJ_SYNONYM);
    return NumAttr(1, v);
}

ZEST_String ZESY_CvnSynonym::Sql_name() const
{
    ZEST_String name;
    // A public synonym has no owner in its name. For a private one a missing owner becomes an
    // empty text, so the marker -999 stays out of the SQL.
    if (Public() != 0)
        zesm_build_sql_name(name, Name(), 0);
    else
        zesm_build_sql_name(name, Blank(Parent_name()) ? ZEST_String("") : Parent_name(), Name(), 0);
    return name;
}

void ZESY_CvnSynonym::Progress(long privateMessage, long publicMessage) const
{
    zeut_wip_message(Public() != 0 ? publicMessage : privateMessage, Sql_name());
}

// No link counts as valid, since the object is then local. A nonzero signal reports the bad name
// but still returns 0, which lets CollectTargetSynonyms skip one synonym and go on; Check_link
// throws instead.
long ZESY_CvnSynonym::Link_is_valid(long signal) const
{
    if (Blank(Db_link()) || ZECO_TargetSession::IsLinkName(Db_link()))
        return 1;
    if (signal != 0)
        zemm_signal(ZESO_MSG_BAD_LINK, Db_link(), Sql_name());
    return 0;
}

void ZESY_CvnSynonym::Check_link() const
{
    if (!Link_is_valid(0))
        zeex_signal_throw<ZEEX_Error>(ZESO_MSG_BAD_LINK, ZEST_Arg(Db_link()), ZEST_Arg(Sql_name()));
}

// ---- Rows.

void ZESY_CvnSynonym::Insert()
{
    // Comes before the transaction, so a bad link ends the insert with no row touched.
    Check_link();
    ZEDB_ReadWriteRepositoryTxn txn;
    // Has to run before the replace step: it can change type and parent, which are part of the key
    // by which the stored row is found.
    Validate();
    if (Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        ZESY_CvnSynonym stored;
        stored.Parent(Parent());
        stored.Type(Type());
        stored.Name(Name());
        if (stored.Exists(0)) {
            // Part of this insert: the caller's transaction decides.
            ZEOB_CommitHold hold;
            stored.Delete(Public() != 0 ? 0 : 1);
        }
    }
    ZEOB_Base::Insert();
    txn.Commit();
}

void ZESY_CvnSynonym::Update()
{
    Check_link();
    Validate();
    ZEOB_Base::Update();
}

void ZESY_CvnSynonym::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Loads the row first, because the caller may have set just the id, and the message needs the
    // name and whether the synonym is public.
    Select();
    if (flag != 0)
        Progress(ZESO_MSG_SYNONYM_DELETE, ZESO_MSG_PUBLIC_DELETE);
    ZEOB_Base::Delete(flag);
    txn.Commit();
}

void ZESY_CvnSynonym::Select()
{
    SelectById();
    // NULL texts read back as "-999": kept empty, as they were stored.
    for (int n = 1; n <= ZEOB_STR_ATTRS; ++n)
        Unmissing(AddrStrAttr(n));
    // A private synonym's parent is its schema, and Ids searches private synonyms by Lschema.
    if (Public() == 0)
        Lschema(Parent());
}

void ZESY_CvnSynonym::SelectByName()
{
    zefm_select_id_by_name(*this);
    Select();
}

// ---- Collection.

void ZESY_CvnSynonym::Collect()
{
    // The target's dictionary lists public synonyms under the owner PUBLIC; the repository keeps
    // them under the database with no owner. The conversion precedes zefm_collect so that it works
    // with the final type and parent.
    if (Parent_name().View() == kPublic) {
        Public(1);
        Parent(Database());
        Parent_name(ZEST_String(""));
    }
    zefm_collect(*this, [this] { Update(); });
}

void ZESY_CvnSynonym::CollectSchema()
{
    // A synonym from CollectTargetSynonyms already carries its reference, so the dictionary is not
    // asked a second time for it.
    if (!Flag_is_set(ZEFM_K_NEW) || m_referenceRead)
        return;
    ZEDB_ReadOnlyTargetTxn txn;
    // Collect has emptied Parent_name for a public synonym by now, so the owner to search for is
    // supplied here.
    ZEST_String owner(Public() != 0 ? ZEST_String(kPublic) : Parent_name());
    const ZEST_String sql(("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM " +
                           ZECO_TargetSession::TargetView("SYS.DBA_SYNONYMS") + " WHERE SYNONYM_NAME=:1 AND OWNER=:2")
                              .c_str());
    zeob_require_row(txn.Select(sql, ZEDB_Values{AddrName(), &owner},
                                ZEDB_Values{AddrRef_object_owner_name(), AddrRef_object_name(), AddrDb_link()}));
    txn.Commit();
    Unmissing(AddrDb_link());
    if (Parent_name().View() == kPublic) {
        Public(1);
        Parent_name(ZEST_String(""));
    }
}

// Returns ids rather than rows, so that the stream is closed before a caller loads, updates or
// exports the synonyms one by one.
std::vector<long> ZESY_CvnSynonym::Ids(long privates, long publics) const
{
    std::vector<long> ids;
    // Without this the statement would have an empty WHERE.
    if (privates == 0 && publics == 0)
        return ids;
    std::string sql = "SELECT ZE_ID FROM ZE_OBJECT WHERE ";
    ZEVA_Int privateType(ZE_K_OBJ_SYNONYM), publicType(ZE_K_OBJ_PUBLIC_SYNONYM), schema(Lschema()),
        database(Database()), id(-999);
    ZEDB_Values binds(std::initializer_list<ZEEL_Element*>{});
    if (privates != 0) {
        sql += "(ZE_TYPE = :1 AND ZE_PARENT = :2)";
        binds.Add(&privateType);
        binds.Add(&schema);
    }
    if (publics != 0) {
        // The placeholders depend on the first part: both kinds together use :1 to :4, publics
        // alone use :1 and :2. The binds are added in the same order.
        sql += privates != 0 ? " OR (ZE_TYPE = :3 AND ZE_PARENT = :4)" : "(ZE_TYPE = :1 AND ZE_PARENT = :2)";
        binds.Add(&publicType);
        binds.Add(&database);
    }
    sql += " ORDER BY ZE_NAME ASC, ZE_ID ASC";
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values results{&id};
    txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        ids.push_back(id.Int());
    txn.CloseStream();
    txn.Commit();
    return ids;
}

void ZESY_CvnSynonym::LoadRepositorySynonyms(ZELI_List& list, long privates, long publics, long mask)
{
    Purge_list(list);
    list.SetDefaultCopyAction(ZELI_REFERENCE);
    for (long id : Ids(privates, publics)) {
        auto synonym = std::make_unique<ZESY_CvnSynonym>();
        synonym->Mod(Mod());
        synonym->Id(id);
        synonym->Select();
        // A mask of 0 takes every synonym. Otherwise one shared bit is enough: with mask 6, status
        // 4 is loaded, while status 1 is passed over and its object freed.
        if (mask != 0 && (synonym->Status() & mask) == 0)
            continue;
        synonym->Progress(ZESO_MSG_SYNONYM_LOAD, ZESO_MSG_PUBLIC_LOAD);
        // From here the list refers to an object that nobody else holds, so Purge_list has to free
        // it.
        list.Append(synonym.release(), ZELI_REFERENCE);
    }
}

// Reads all rows of the target first and stores them afterwards, so the stream is closed before
// the first Collect. With owner set, Parent_name must hold the schema's name; publics adds those
// of PUBLIC to the same query.
void ZESY_CvnSynonym::CollectTargetSynonyms(long owner, long publics)
{
    if (owner == 0 && publics == 0)
        return;
    struct Row {
        ZEST_String owner, name, refOwner, refName, link;
    };
    std::vector<Row> rows;
    ZEDB_ReadOnlyTargetTxn target;
    ZEDB_ReadWriteRepositoryTxn txn;
    {
        // The owner is copied first: each fetch overwrites the row values.
        ZEST_String ownerName(Parent_name());
        ZESY_CvnSynonym row;
        std::string sql = "SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM " +
            ZECO_TargetSession::TargetView("SYS.DBA_SYNONYMS") + " WHERE ( ";
        if (owner != 0)
            sql += " OWNER=:1 ";
        if (owner != 0 && publics != 0)
            sql += " OR ";
        if (publics != 0)
            sql += " OWNER='PUBLIC' ";
        sql += " )  ORDER BY SYNONYM_NAME, OWNER";
        ZEDB_Values binds(std::initializer_list<ZEEL_Element*>{});
        if (owner != 0)
            binds.Add(&ownerName);
        ZEDB_Values results{row.AddrParent_name(), row.AddrName(), row.AddrRef_object_owner_name(),
                            row.AddrRef_object_name(), row.AddrDb_link()};
        target.OpenStream(ZEST_String(sql.c_str()), binds, results);
        while (target.Select() == ZEDB_K_ROW) {
            Unmissing(row.AddrDb_link());
            rows.push_back(
                {row.Parent_name(), row.Name(), row.Ref_object_owner_name(), row.Ref_object_name(), row.Db_link()});
        }
        target.CloseStream();
    }
    ZEOB_IntervalCommit commits;
    long position = 0;
    for (const Row& r : rows) {
        // A synonym whose name, or the name of what it stands for, is
        // longer than the repository keeps is left out by name; the others
        // are collected.
        const char* const kind = r.owner.View() == kPublic ? "public synonym" : "synonym";
        if (!zefm_name_fits(kind, r.owner, r.name, static_cast<unsigned long>(NameLength())))
            continue;
        try {
            ZESY_CvnSynonym synonym(*this);
            synonym.Name(r.name);
            synonym.Parent_name(r.owner);
            synonym.Ref_object_owner_name(r.refOwner);
            synonym.Ref_object_name(r.refName);
            synonym.Db_link(r.link);
            if (r.owner.View() == kPublic) {
                synonym.Public(1);
                synonym.Parent(Database());
                synonym.Parent_name(ZEST_String(""));
                zeut_wip_message(ZESO_MSG_PUBLIC_COLLECT, synonym.Sql_name());
            } else {
                zeut_wip_message(ZESO_MSG_SYNONYM_COLLECT, synonym.Sql_name());
            }
            if (!synonym.Link_is_valid(1))
                continue;
            // Tells CollectSchema that the owner, name and link of the reference are already here.
            synonym.m_referenceRead = true;
            // Counts the rows that reach this step: if the second of three has a bad link, the
            // first and third get 0 and 1.
            synonym.Position(position++);
            synonym.Collect();
        } catch (const ZEEX_Error& e) {
            ZEST_String shown;
            zesm_build_sql_name(shown, r.owner, r.name, 0);
            // zefm_left_out decides whether the error costs just this synonym; otherwise it is
            // thrown on and ends the whole collection.
            if (!zefm_left_out(e, kind, shown))
                throw;
            continue;
        }
        commits.After();
    }
    target.Commit();
    zeob_checkpoint_commit();
    txn.Commit();
}

// ---- Statements.

void ZESY_CvnSynonym::Format(ZEST_String& text)
{
    // The action follows from mod and status. No action leaves the text untouched, on which Export
    // relies to write nothing.
    const long action = zesm_status(Mod(), Status());
    if (action == ZESM_NO_ACTION)
        return;
    const ZEST_String name = Sql_name();
    Progress(ZESO_MSG_SYNONYM_FORMAT, ZESO_MSG_PUBLIC_FORMAT);
    text += ZEST_String("\n");
    const bool isPublic = Public() != 0;
    if (action == ZESM_DROP) {
        text += ZEST_String(isPublic ? "DROP PUBLIC SYNONYM " : "DROP SYNONYM ");
        text += name;
        text += ZEST_String(";");
    } else if (action == ZESM_CREATE) {
        // Required here because the link is appended below as plain text, while the owner and the
        // names go through zesm_build_sql_name.
        Check_link();
        text += ZEST_String(isPublic ? "CREATE PUBLIC SYNONYM " : "CREATE SYNONYM ");
        text += name;
        text.IncrLeftMargin(4);
        text += ZEST_String("\n");
        ZEST_String object;
        // Owner A, object T and link L come out as FOR A.T@L; apart from any quoting of the names.
        // With no owner the object's name stands alone.
        zesm_build_sql_name(object, Blank(Ref_object_owner_name()) ? ZEST_String("") : Ref_object_owner_name(),
                            Ref_object_name(), 0);
        text += ZEST_String("FOR ");
        text += object;
        if (!Blank(Db_link())) {
            // A link name is plain identifiers joined by "." (checked).
            text += ZEST_String("@");
            text += Db_link();
        }
        text += ZEST_String(";");
        text.DecrLeftMargin(4);
    }
    // A synonym has no ALTER form: the line break stays alone.
}

void ZESY_CvnSynonym::Export(ZEWR_Report_writer& writer)
{
    ZEST_String text;
    zefm_work_text(text);
    Format(text);
    if (!text.View().empty() && zefm_statement_writable(text, Sql_name()))
        writer.Write(0, text, 1);
}

void ZESY_CvnSynonym::ExportRepositorySynonyms(ZEWR_Report_writer& writer, long privates, long publics)
{
    for (long id : Ids(privates, publics)) {
        zeut_refresh();
        ZESY_CvnSynonym synonym;
        synonym.Mod(Mod());
        synonym.Id(id);
        synonym.Select();
        synonym.Export(writer);
    }
}

void ZESY_CvnSynonym::Purge_list(ZELI_List& list)
{
    zefm_purge_list<ZESY_CvnSynonym>(list);
}

// ---- Validation.

void ZESY_CvnSynonym::Validate()
{
    zefm_validate(*this, [this] {
        // A public synonym belongs to the database, so the owner checks below do not concern it.
        // An unknown database leaves the parent as it was.
        if (Public() != 0) {
            Type(ZE_K_OBJ_PUBLIC_SYNONYM);
            if (Database() > 0)
                Parent(Database());
            return;
        }
        Type(ZE_K_OBJ_SYNONYM);
        // An unset owner takes the default schema. If both are set they must be equal: owner A
        // under default schema B throws ZEEX_CollectionAborted, while a blank default accepts any
        // owner.
        if (Blank(Parent_name()))
            Parent_name(Blank(Default_lschema_name()) ? ZEST_String("") : Default_lschema_name());
        else if (!Blank(Default_lschema_name()) && Parent_name().View() != Default_lschema_name().View())
            zeex_signal_throw<ZEEX_CollectionAborted>(ZESO_MSG_OWNER_MISMATCH, ZEST_Arg(Parent_name()),
                                                      ZEST_Arg(Default_lschema_name()));
        // A local object without an owner is the schema's own; a remote one
        // keeps what it names, no owner (whoever the link logs on as).
        if (Blank(Ref_object_owner_name())) {
            // Turns a possible -999 into an empty text. No schema is filled in, since the default
            // one belongs to this database and not to the one behind the link.
            if (!Blank(Db_link()))
                Ref_object_owner_name(ZEST_String(""));
            else if (!Blank(Default_lschema_name()))
                Ref_object_owner_name(Default_lschema_name());
        }
    });
}

void ZESY_CvnSynonym::ValidateRepositorySynonyms(long privates, long publics, long mask)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits;
    for (long id : Ids(privates, publics)) {
        ZESY_CvnSynonym synonym;
        synonym.Mod(Mod());
        synonym.Id(id);
        synonym.Select();
        if (mask != 0 && (synonym.Status() & mask) == 0)
            continue;
        synonym.Progress(ZESO_MSG_SYNONYM_VALIDATE, ZESO_MSG_PUBLIC_VALIDATE);
        synonym.StatusOr(ZEOB_K_STATUS_INVALID);
        synonym.Update();
        commits.After();
    }
    txn.Commit();
}

// ---- Resolution.

void ZESY_CvnSynonym::GetRefObjectInfo()
{
    // Cleared first, so that no result of an earlier call survives: type -999 and object 0 mean
    // nothing was found. m_refOwner alone can be set, when the schema exists but the object does
    // not.
    m_refType = -999;
    m_refOwner = 0;
    m_refObject = 0;
    if (!Blank(Db_link()))
        return;  // a remote object is not in the repository
    if (Ref_object_owner_name().View() == kPublic) {
        const long id = ChildId(Database(), ZE_K_OBJ_PUBLIC_SYNONYM, Ref_object_name());
        if (id != 0) {
            m_refOwner = Database();
            m_refObject = id;
            m_refType = ZE_K_OBJ_PUBLIC_SYNONYM;
        }
        return;
    }
    ZEOB_Base probe;
    probe.Parent(Database());
    probe.Type(ZE_K_OBJ_LSCHEMA);
    probe.Name(Ref_object_owner_name());
    if (probe.SelectChildByNameType(0) != ZEDB_K_ROW)
        return;
    m_refOwner = probe.Id();
    // The probe is used again for the second step. This search goes by name without the type, so
    // that Type() afterwards tells what kind of object was found.
    probe.Parent(m_refOwner);
    probe.Name(Ref_object_name());
    if (probe.SelectChildByName(0) != ZEDB_K_ROW)
        return;
    m_refObject = probe.Id();
    m_refType = probe.Type();
}

ze_type_t ZESY_CvnSynonym::Shown_ref_type()
{
    GetRefObjectInfo();
    if (m_refType != ZE_K_OBJ_TABLE)
        return m_refType;
    ZEDB_ReadOnlyRepositoryTxn txn;
    // tableType starts as 1, so a table whose row gives no answer still shows as a table; the
    // value 2 shows as a view. The distinction is for display, and m_refType keeps saying table.
    ZEVA_Int id(m_refObject), tableType(1);
    txn.Select(ZEST_String("SELECT ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_ID = :1"), ZEDB_Values{&id},
               ZEDB_Values{&tableType});
    txn.Commit();
    return tableType.Int() == 2 ? ZE_K_OBJ_VIEW : ZE_K_OBJ_TABLE;
}

long ZESY_CvnSynonym::Follow(long schema, long database, const ZEST_String& name, ze_type_t* type)
{
    *type = -999;
    // With no database given, it is taken from the schema's parent; an unknown schema ends with 0.
    if (database <= 0) {
        ZEOB_Base owner;
        owner.Id(schema);
        if (!owner.Exists(1))
            return 0;
        owner.SelectParent();
        database = owner.Parent();
    }
    // A private synonym of the schema hides a public one of the same name, as in Oracle's own name
    // resolution.
    long id = ChildId(schema, ZE_K_OBJ_SYNONYM, name);
    if (id == 0)
        id = ChildId(database, ZE_K_OBJ_PUBLIC_SYNONYM, name);
    std::set<long> visited;
    // Two guards end a chain, the hop limit and the visited set. For A to B and back to A, the
    // third pass finds A already in the set and returns 0 with type -999.
    for (int hop = 0; id != 0 && hop < ZESY_MAX_HOPS; ++hop) {
        if (!visited.insert(id).second)
            return 0;  // the chain comes back to a synonym it passed
        ZESY_CvnSynonym synonym;
        synonym.Id(id);
        synonym.Select();
        synonym.Database(database);
        synonym.GetRefObjectInfo();
        const ze_type_t found = synonym.Ref_object_type();
        // The reference is another synonym, private or public, so the walk goes on from its id. A
        // type of -999 means a remote object or one not found, and ends it.
        if (found == ZE_K_OBJ_SYNONYM || found == ZE_K_OBJ_PUBLIC_SYNONYM) {
            id = synonym.Ref_object();
            continue;
        }
        if (found == -999)
            return 0;
        *type = found;
        return synonym.Ref_object();
    }
    return 0;
}

// ---- Property page and report.

void ZESY_CvnSynonym::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    // Text and kind are built into members, not locals, because the page is given their addresses.
    zesm_build_sql_name(m_refText, Blank(Ref_object_owner_name()) ? ZEST_String("") : Ref_object_owner_name(),
                        Ref_object_name(), 0);
    m_refTypeShown = ZEVA_Int(Shown_ref_type());
    AddAttribute(&m_refText, ZESO_MSG_LABEL_REF_OBJECT, 1, nullptr, nullptr, nullptr);
    AddAttribute(&m_refTypeShown, ZESO_MSG_LABEL_REF_KIND, 1, nullptr, nullptr, nullptr);
    if (!Blank(Db_link()))
        AddAttribute(RowDb_link);
}

void ZESY_CvnSynonym::AddFromUI()
{
    zefm_validate_added(*this);
    Insert();
}

void ZESY_CvnSynonym::WriteSynonyms(ZEWR_Report_writer& writer)
{
    // The caller sets parent and type beforehand: the schema for private synonyms, the database
    // together with Public(1) for public ones.
    const bool isPublic = Type() == ZE_K_OBJ_PUBLIC_SYNONYM;
    // A schema's synonyms say whose they are: the section stands beside the
    // schema reports, not inside one.
    ZEST_String title = zefm_text(ZESO_MSG_TITLE_PUBLIC_SYNONYMS);
    if (!isPublic) {
        zeob_hier_t owner;
        zeob_load_hierarchy(Parent(), &owner);
        title.Format(ZESO_MSG_TITLE_SYNONYMS,
                     zest_visible(owner.count > 0 ? owner.names[owner.count - 1] : ZEST_String("")));
    }
    // Start and width leave one blank between the columns: 1 + 31 is 32 and the next starts at 33;
    // 33 + 61 is 94 and the next starts at 95.
    zefm_report_open(writer, title,
                     {{1, 31, isPublic ? ZESO_MSG_HEAD_PUBLIC_SYNONYM : ZESO_MSG_HEAD_SYNONYM},
                      {33, 61, ZESO_MSG_HEAD_REF_OBJECT},
                      {95, 22, ZESO_MSG_HEAD_REF_KIND}});
    for (long id : zefm_child_ids(Parent(), Type(), ZEFM_BY_NAME, 0)) {
        ZESY_CvnSynonym synonym;
        synonym.Id(id);
        synonym.Select();
        // Needed by GetRefObjectInfo, which searches below the database; for a public synonym the
        // parent is the database.
        if (synonym.Database() <= 0)
            synonym.Database(isPublic ? Parent() : Database());
        synonym.Progress(ZESO_MSG_SYNONYM_REPORT, ZESO_MSG_PUBLIC_REPORT);
        synonym.Write_Synm_Summary(writer);
    }
    zefm_report_close(writer, 3);
}

// The name goes without its owner, which the title gives for a schema's synonyms. A remote object
// shows its link after an @, and its kind is -999 because GetRefObjectInfo does not look it up.
void ZESY_CvnSynonym::Write_Synm_Summary(ZEWR_Report_writer& writer)
{
    ZEST_String name, object, kind;
    zesm_build_sql_name(name, Name(), 0);
    zesm_build_sql_name(object, Blank(Ref_object_owner_name()) ? ZEST_String("") : Ref_object_owner_name(),
                        Ref_object_name(), 0);
    if (!Blank(Db_link())) {
        object += ZEST_String("@");
        object += Db_link();
    }
    zeut_symbol(Shown_ref_type(), kind);
    writer.Set(2, 1, zest_visible(name));
    writer.Set(2, 2, zest_visible(object));
    writer.Set(2, 3, kind);
    writer.Write(2);
}
