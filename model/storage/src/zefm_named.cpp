// ZEFM_NamedObject: rows, collection by owner, the bare statement and
// validation shared by stored functions and sequences.
#include "zefm_named.h"

#include <cctype>
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeso_msgids.h"
#include "zesm_names.h"
#include "zest_visible.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

ZEFM_NamedObject::ZEFM_NamedObject(ze_type_t type, const char* keyword, bool rules) : m_keyword(keyword), m_rules(rules)
{
    Type(type);
    NameLength(30);
    Hidden(1);
}

ZEFM_NamedObject::ZEFM_NamedObject(const ZEFM_NamedObject& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_keyword(other.m_keyword), m_rules(other.m_rules), m_flags(other.m_flags)
{ }

std::unique_ptr<ZEFM_NamedObject> ZEFM_NamedObject::Copy() const
{
    return std::unique_ptr<ZEFM_NamedObject>(static_cast<ZEFM_NamedObject*>(Clone()));
}

void ZEFM_NamedObject::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Validate();
    if (Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        ZEOB_Base stored;
        stored.Parent(Parent());
        stored.Type(Type());
        stored.Name(Name());
        if (stored.Exists(0)) {
            // Part of this insert: the caller's transaction decides.
            ZEOB_CommitHold hold;
            stored.Delete(1);
        }
    }
    ZEOB_Base::Insert();
    txn.Commit();
}

void ZEFM_NamedObject::Select()
{
    SelectById();
    // NULL texts read back as "-999": kept empty, as they were stored.
    for (int n = 1; n <= ZEOB_STR_ATTRS; ++n) {
        if (AddrStrAttr(n)->View() == "-999")
            *AddrStrAttr(n) = ZEST_String("");
    }
}

void ZEFM_NamedObject::SelectByName()
{
    zefm_select_id_by_name(*this);
    Select();
}

void ZEFM_NamedObject::Update()
{
    Validate();
    ZEOB_Base::Update();
}

void ZEFM_NamedObject::Collect()
{
    zefm_collect(*this, [this] { ZEOB_Base::Update(); });
}

void ZEFM_NamedObject::Format(ZEST_String& text)
{
    const long action = zesm_status(Mod(), Status());
    if (action != ZESM_CREATE && action != ZESM_DROP)
        return;  // nothing to do, or nothing an ALTER could say
    ZEST_String name;
    zesm_build_sql_name(name, Lschema_name(), Name(), 0);
    text += ZEST_String(action == ZESM_CREATE ? "\nCREATE " : "\nDROP ");
    text += ZEST_String(m_keyword);
    text += name;
    text += ZEST_String(";");
}

void ZEFM_NamedObject::Export(ZEWR_Report_writer& writer)
{
    ZEST_String text;
    zefm_work_text(text);
    Format(text);
    // A statement whose quoted name (its owner's, say) holds a line break
    // or another control character would not read back: it is left out by
    // name, as every other statement of the file is.
    if (m_rules) {
        zefm_export_text(*this, text, writer);
    } else if (!text.View().empty()) {
        ZEST_String shown;
        zesm_build_sql_name(shown, Lschema_name(), Name(), 0);
        if (zefm_statement_writable(text, shown))
            writer.Write(0, text, 1);
    }
}

void ZEFM_NamedObject::Validate()
{
    zefm_validate(*this, [this] {
        if (Lschema_name().IsEmpty())
            Lschema_name(Default_lschema_name());
        else if (Default_lschema_name().IsNotEmpty() && Lschema_name().View() != Default_lschema_name().View())
            zeex_signal_throw<ZEEX_CollectionAborted>(ZESO_MSG_OWNER_MISMATCH, ZEST_Arg(Lschema_name()),
                                                      ZEST_Arg(Default_lschema_name()));
    });
}

void ZEFM_NamedObject::Load(ZELI_List& list, long mask, zefm_order_t order)
{
    Purge(list);
    list.SetDefaultCopyAction(ZELI_REFERENCE);
    for (long id : zefm_child_ids(Parent(), Type(), order, mask)) {
        std::unique_ptr<ZEFM_NamedObject> object = Copy();
        object->Id(id);
        object->Select();
        list.Append(object.release(), ZELI_REFERENCE);
    }
}

void ZEFM_NamedObject::CollectTarget(const std::string& sql)
{
    ZEDB_ReadOnlyTargetTxn target;
    ZEDB_ReadWriteRepositoryTxn txn;
    // The kind as a message names it: the keyword's first word.
    std::string kind;
    for (const char* k = m_keyword; *k != '\0' && *k != ' '; ++k)
        kind += static_cast<char>(std::tolower(static_cast<unsigned char>(*k)));
    std::vector<ZEST_String> names;
    {
        ZEST_String owner(Lschema_name()), name;
        ZEDB_Values binds{&owner}, results{&name};
        target.OpenStream(ZEST_String(sql.c_str()), binds, results);
        while (target.Select() == ZEDB_K_ROW) {
            // A name that holds a zero byte ends there for this tool: what
            // came before it would stand for another object (two of them
            // for one), so it is left out by name.
            if (target.TextCut()) {
                zemm_signal(ZESO_MSG_NAME_ZERO_BYTE, ZEST_String(kind.c_str()), zest_visible(owner), zest_visible(name),
                            zest_visible(std::string_view(target.CutText())).c_str());
                continue;
            }
            // So is a name longer than the repository keeps.
            if (zefm_name_fits(kind.c_str(), owner, name, static_cast<unsigned long>(NameLength())))
                names.push_back(name);
        }
        target.CloseStream();
    }
    ZEOB_IntervalCommit commits;
    long position = 0;
    for (const ZEST_String& name : names) {
        zeut_refresh();
        std::unique_ptr<ZEFM_NamedObject> object = Copy();
        object->Name(name);
        object->Position(position++);
        // An object with a name in its definition the repository cannot
        // hold is left out by name; the others are collected.
        try {
            object->Collect();
        } catch (const ZEEX_Error& e) {
            ZEST_String shown;
            zesm_build_sql_name(shown, Lschema_name(), name, 0);
            if (!zefm_left_out(e, kind.c_str(), shown))
                throw;
            continue;
        }
        commits.After();
    }
    target.Commit();
    zeob_checkpoint_commit();
    txn.Commit();
}

void ZEFM_NamedObject::ExportRepository(ZEWR_Report_writer& writer)
{
    for (long id : zefm_child_ids(Parent(), Type(), ZEFM_BY_NAME, 0)) {
        zeut_refresh();
        std::unique_ptr<ZEFM_NamedObject> object = Copy();
        object->Id(id);
        object->Select();
        object->Export(writer);
    }
}

void ZEFM_NamedObject::ValidateRepository(long mask)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_IntervalCommit commits(ZEOB_IntervalCommit::kFirstThenEveryNth);
    for (long id : zefm_child_ids(Parent(), Type(), ZEFM_BY_NAME, mask)) {
        zeut_refresh();
        std::unique_ptr<ZEFM_NamedObject> object = Copy();
        object->Id(id);
        object->Select();
        object->StatusOr(ZEOB_K_STATUS_INVALID);
        object->Update();
        commits.After();
    }
    txn.Commit();
}

void ZEFM_NamedObject::Purge(ZELI_List& list)
{
    zefm_purge_list<ZEFM_NamedObject>(list);
}
