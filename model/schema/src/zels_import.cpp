// The schema definition file read into a schema: the file parsed statement
// by statement from the statement grammar's "goal", each CREATE statement
// turned into an object of the schema's lists, then the schema stored and
// the user-rule file the definition file names run, all in one repository
// transaction. Also the collection driver's SQL-file service.
#include <exception>
#include <memory>
#include <optional>

#include "zeco_services.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zefn_function.h"
#include "zels_import_storage.h"
#include "zels_kinds.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zeob_session_file.h"
#include "zepr_tree.h"
#include "zesc_define.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesm_grammar_tables.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"
#include "zeut_workbench.h"

namespace {

// The savepoint of a definition file's import inside a caller's transaction.
constexpr const char* kImportUnit = "ZELS_IMPORT";

// Thrown through the parser by a store as read: the file is to be read
// again and stored in the order of the kinds.
struct Read_again { };
// Thrown through the parser by a store as read that failed: the failure as
// it was thrown, for Import to pass on.
struct Store_failed {
    std::exception_ptr failure;
};

const ZEST_String& Checked(const ZEST_String& text)
{
    text.CheckCharCount(30);
    return text;
}

ZEST_String Leaf(const zepr_tree* node)
{
    ZEST_String text;
    ZEPR_TreeOps::Get_leaf(node, text);
    return text;
}

// A link name as written: database, ".domain" parts, "@qualifier".
ZEST_String Link_name(const zepr_tree* node)
{
    std::string link;
    ZEST_String part;
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_DATABASE_NAME) {
            zels_get_first_leaf(child, part);
            link = std::string(part.View());
        } else if (child->opcode == ZESM_OP_DB_DOMAIN_LIST) {
            for (unsigned j = 0; j < child->count; ++j) {
                if (child->Child(j)->opcode != ZESM_OP_DB_DOMAIN_NAME)
                    continue;
                zels_get_first_leaf(child->Child(j), part);
                link += "." + std::string(part.View());
            }
        } else if (child->opcode == ZESM_OP_AT_CONNECTION) {
            zels_get_first_leaf(child, part);
            link += "@" + std::string(part.View());
        }
    }
    return ZEST_String(link.c_str());
}

template <class T>
T* Named_object(const zepr_tree* node, int name_opcode, ZELI_List& list)
{
    auto owned = std::make_unique<T>();
    T* object = zesc_append(list, owned.release(), ZELI_REFERENCE);
    object->Status(ZEOB_K_STATUS_COMMITTED);
    for (unsigned i = 0; i < node->count; ++i) {
        if (node->Child(i)->opcode != name_opcode)
            continue;
        ZEST_String name, owner;
        zels_get_two_level_name(node->Child(i), name, owner);
        object->Name(Checked(name));
        object->Lschema_name(Checked(owner));
    }
    return object;
}

}  // namespace

ZESY_CvnSynonym* zels_get_synonym_definition(const zepr_tree* node, bool is_public, ZELI_List& list)
{
    auto owned = std::make_unique<ZESY_CvnSynonym>();
    ZESY_CvnSynonym* synonym = zesc_append(list, owned.release(), ZELI_REFERENCE);
    synonym->Status(ZEOB_K_STATUS_COMMITTED);
    synonym->Public(is_public ? 1 : 0);
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_SYNONYM_NAME) {
            ZEST_String name, owner;
            zels_get_two_level_name(child, name, owner);
            synonym->Name(Checked(name));
            synonym->Parent_name(Checked(owner));
        } else if (child->opcode == ZESM_OP_SYNONYM_OBJECT) {
            // owner.object: the leaf after the first moves the first to the owner.
            unsigned leaves = 0;
            for (unsigned j = 0; j < child->count; ++j) {
                const zepr_tree* part = child->Child(j);
                if (part->IsLeaf()) {
                    if (leaves++ > 0)
                        synonym->Ref_object_owner_name(ZEST_String(synonym->Ref_object_name()));
                    synonym->Ref_object_name(Checked(Leaf(part)));
                } else if (part->opcode == ZESM_OP_DBLINK) {
                    synonym->Db_link(Checked(Link_name(part)));
                }
            }
        }
    }
    return synonym;
}

ZESQ_CvnSequence* zels_get_sequence_definition(const zepr_tree* node, ZELI_List& sequences)
{
    return Named_object<ZESQ_CvnSequence>(node, ZESM_OP_SEQUENCE_NAME, sequences);
}

ZEFN_CvnFunction* zels_get_function_definition(const zepr_tree* node, ZELI_List& functions)
{
    return Named_object<ZEFN_CvnFunction>(node, ZESM_OP_FUNCTION_NAME, functions);
}

void zels_interpret(void* data, zepr_tree* tree)
{
    static_cast<ZELS_Lschema*>(data)->Interpret(tree);
}

void ZELS_Lschema::Interpret(zepr_tree* tree)
{
    if (tree == nullptr)
        return;
    if (zeut_ctrl_c_pressed())
        zeex_signal_throw<ZEEX_Warning>(ZEEX_CANCELLED);
    if (tree->IsLeaf())
        return;
    if (tree->opcode == ZESM_OP_UDR_FILE) {
        UDR_file(tree->count > 0 ? Leaf(tree->Child(0)) : ZEST_String(""));
        return;
    }
    if (tree->opcode != ZESM_OP_CREATE) {
        for (unsigned i = 0; i < tree->count; ++i)
            Interpret(tree->Child(i));
        return;
    }
    bool is_public = false;
    for (unsigned i = 0; i < tree->count; ++i) {
        const zepr_tree* child = tree->Child(i);
        if (child->opcode == ZESM_OP_PUBLIC) {
            is_public = true;
            continue;
        }
        const ZELS_Kind* kind = zels_kind_defining(child);
        if (kind == nullptr)
            continue;
        kind->define(*this, child, is_public);
        if (m_asRead)
            Store_read(*kind);
    }
}

void ZELS_Lschema::Store_read(const ZELS_Kind& kind)
{
    ZELI_List& list = (this->*kind.list)();
    if (list.Count() == 0)
        return;  // not a kind the flags read
    if (!Flag_is_set(kind.storeBits)) {
        kind.purge(*this);  // read, never stored
        return;
    }
    if ((m_storedAfter & kind.bit) != 0 || ((m_storedKinds & kind.clashesWith) != 0 && kind.clashes(*this)))
        throw Read_again();
    if (kind.heldToEnd)
        return;
    // A failure to store is the import's, not the statement's: it goes
    // through the parser as it was thrown, not as the parser's own errors.
    try {
        if ((kind.bit & ZELS_K_SEGMENT_KINDS) != 0 && !m_system) {
            m_system = true;
            Insert_tablespace("SYSTEM");
        }
        kind.store(*this, Mod() | ZEOB_K_MOD_ADDED);
    } catch (...) {
        throw Store_failed{std::current_exception()};
    }
    m_storedKinds |= kind.bit;
    m_storedAfter |= kind.storedAfter;
}

void ZELS_Lschema::Import(const ZEST_String& file)
{
    // A failed import leaves the schema object as it found it, as it leaves
    // the repository (its id and marks were those of rows taken back).
    const long id = Id();
    const long status = Status();
    const long messages = ZEMM_Message::Count();
    ZEST_String full;
    zefl_construct_filename(full, file, ZEST_String("*.sql"), 0);
    if (Flags() & ZELS_K_DATABASE_WIDE) {
        zeut_wip_message(ZESC_MSG_DATABASE_IMPORT, full);
    } else {
        ZEST_String name;
        zesm_build_sql_name(name, Name(), 0);
        zeut_wip_message(ZESC_MSG_SCHEMA_IMPORT, name, full);
    }
    bool stored = false;
    auto restore = [&] {
        m_importing = false;
        m_asRead = false;
        Purge();
        if (!stored) {
            Id(id);
            Status(status);
        }
    };
    try {
        std::optional<ZEEX_Warning> invalid;
        try {
            invalid = Import_file(full, true);
        } catch (const Read_again&) {
            // Everything the reading stored was taken back with its
            // messages: the file is read whole, then stored in the order
            // of the kinds.
            restore();
            while (ZEMM_Message::Count() > messages)
                ZEMM_Message::DeleteLast();
            invalid = Import_file(full, false);
        } catch (const Store_failed& failed) {
            std::rethrow_exception(failed.failure);
        }
        stored = true;
        if (invalid)
            throw *invalid;
    } catch (...) {
        restore();
        throw;
    }
}

std::optional<ZEEX_Warning> ZELS_Lschema::Import_file(const ZEST_String& full, bool as_read)
{
    // Insert's interval commits wait for this transaction: a failing rule
    // file leaves nothing of the definition file stored, also in a caller's
    // transaction (a collection run that keeps what it collected before):
    // neither the objects stored before the failure nor the marks (invalid,
    // incomplete) set on them, their schema and its session.
    ZEOB_CommitHold hold;
    ZEDB_RepositoryUnit unit(kImportUnit);
    ZEDB_ReadWriteRepositoryTxn txn;
    m_importing = true;
    // An object that fails its validation is stored marked invalid, with
    // its message pending, and the rest of the file with it: the warning
    // that says so (7042, 7043) is passed on once it is stored.
    std::optional<ZEEX_Warning> invalid;
    ZEST_String rules;
    try {
        if (as_read) {
            Insert_row();
            m_asRead = true;
            m_storedKinds = 0;
            m_storedAfter = 0;
            m_system = false;
        }
        ZESM_Sql sql;
        sql.Callback(&zels_interpret);
        sql.Data(this);
        sql.Parse(ZEST_String("goal"), full);
        m_asRead = false;
        // The rule file is found (only in the definition file's directory)
        // before the schema is complete.
        if (UDR_file().IsNotEmpty())
            rules = zess_rule_file_in(full, UDR_file());
        if (as_read) {
            if (!Is_database_wide() && UDR_file().IsNotEmpty())
                ZEOB_Base::Update();  // the row went in before the file named it
            Insert_lists(Mod() | ZEOB_K_MOD_ADDED);
            Insert_done();
        } else {
            Insert();
        }
    } catch (const ZEEX_Warning& warning) {
        if (warning.Status() != ZESC_MSG_NOT_VALID && warning.Status() != ZESC_MSG_DATABASE_NOT_VALID)
            throw;
        invalid = warning;
    }
    m_importing = false;
    if (rules.IsNotEmpty())
        zess_import_rules(rules, Id());
    txn.Commit();
    unit.Keep();
    return invalid;
}

namespace {

// The collection driver's SQL-file step: the schema (or the database-wide
// group) of the request read from file.
void SchemaImport(ZECO_SchemaRequest& request, const ZEST_String& file)
{
    ZELS_Lschema schema;
    schema.Name(request.Name);
    schema.Database(request.Database);
    schema.Flags(request.Flags);
    schema.Mod(request.Mod);
    try {
        schema.Import(file);
    } catch (const ZEEX_Warning& e) {
        if (e.Status() != ZEEX_CANCELLED)
            throw;
        throw ZEEX_CollectionAborted(ZEEX_CANCELLED);
    }
    request.Lschema = schema.Id();
}

[[maybe_unused]] const bool g_installed = [] {
    ZECO_Services services;
    services.SchemaImport = &SchemaImport;
    zeco_install_services(services);
    return true;
}();

}  // namespace
