// The volume file: ZEVL_Volume::Export writes a schema's stored table and
// column cardinalities as VOLUME and TABLE statements; ZEVL_Volume::Import
// reads such a file with ZEVL_VolumeParser and stores what it names, in one
// repository transaction. Also the collection driver's volume-file service.
#include <exception>
#include <string>

#include "zecn_column.h"
#include "zeco_services.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zefm_family.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zesc_msgids.h"
#include "zesm_names.h"
#include "zetb_table.h"
#include "zeut_settings.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zevl_volume.h"
#include "zevl_volume_grammar.h"
#include "zewr_report_writer.h"

namespace {

// Node kinds of the volume grammar.
enum : int32_t {
    kVolume = 2,
    kSchemaName = 3,
    kTable = 4,
    kTableName = 5,
    kTableCardinality = 6,
    kColumn = 7,
    kColumnName = 8,
    kColumnCardinality = 9,
    kCardinalityTable = 10,
};

// Names of tables and columns and of the schema: at most 30 characters.
constexpr unsigned long kNameLimit = 30;

// The savepoint of a volume file's import inside a caller's transaction.
constexpr const char* kVolumeUnit = "ZEVL_IMPORT";

ZEST_String Setting_default_kwf()
{
    ZEST_String setting;
    zeut_getenv(ZEST_String("default_kwf"), setting);
    return setting;
}

}  // namespace

struct zevl_volume_reader {
    explicit zevl_volume_reader(ZEVL_Volume& v) : volume(v)
    {
        schema.Id(0);
        schema.Parent(v.Database());
        schema.Type(ZE_K_OBJ_LSCHEMA);
        v.Name().CheckCharCount(kNameLimit);
        schema.Name(v.Name());
        column.Type(ZE_K_OBJ_COLUMN);
    }

    ZEVL_Volume& volume;
    ZELS_Lschema schema;
    ZETB_Table table;
    ZECN_Column column;
    ZEST_String name;  // the name the last string leaf gave
    double value = 0;  // the number the last number leaf gave (or -1 for TABLE)
    std::exception_ptr failure;  // the first statement's failure, as thrown
};

ZEVL_VolumeParser::ZEVL_VolumeParser(zepr_src_enum source) : ZEPR_Parser(source)
{
    Grammar(zevl_volume_grammar);
    Set_noabbreviations();
    Set_release_tree();
    Set_nosingle_line();
    Set_quoted_idents();
    Set_upcase_data();
    Set_nocompound_opers();
    Set_noremarks();
    Set_nohints();
    Set_noxlate_controls();
    // A name that went on on the next line would be read without its break,
    // as another name: the file is refused at its line instead.
    Set_one_line_names();
    Start_comment(ZEST_String("--"));
    End_comment(ZEST_String(""));
    Terminators(ZEST_String("(),[]{}\\`;?@."));
    Operators(ZEST_String("!%&*+-/<=>~^|:"));
    Prompt(ZEST_String("kwf> "));
    Continuation_prompt(ZEST_String("kwf> "));
    Goal(ZEST_String("goal"));
}

void zevl_volume_callback(void* data, zepr_tree* tree)
{
    auto* reader = static_cast<zevl_volume_reader*>(data);
    try {
        zevl_volume_action(tree, data);
    } catch (...) {
        // The parser reports a failed statement as a warning of its status:
        // Import throws the failure as it was thrown.
        if (!reader->failure)
            reader->failure = std::current_exception();
        throw;
    }
}

void zevl_volume_action(zepr_tree* node, void* data)
{
    if (node == nullptr)
        return;
    auto& r = *static_cast<zevl_volume_reader*>(data);
    if (node->IsLeaf()) {
        switch (node->count) {
        case ZEPR_LEAF_INT: ZEPR_TreeOps::Get_count_leaf(node, &r.value); break;
        case ZEPR_LEAF_FLOAT: r.value = node->float_value < 0 ? 0.0 : node->float_value; break;
        case ZEPR_LEAF_STRING:
            r.name.Copy(*node->string_value);
            r.value = 0;
            break;
        default: break;
        }
        return;
    }
    auto children = [&] {
        for (unsigned i = 0; i < node->count; ++i)
            zevl_volume_action(node->Child(i), data);
    };
    children();
    switch (node->opcode) {
    case kSchemaName:
        if (r.schema.Name().IsNotEmpty() && r.schema.Name().View() != r.name.View())
            zeex_signal_throw<ZEEX_CollectionAborted>(ZESC_MSG_OWNER_MISMATCH, ZEST_Arg(r.schema.Name()),
                                                      ZEST_Arg(r.name));
        r.name.CheckCharCount(kNameLimit);
        r.schema.Name(r.name);
        r.volume.Name(r.name);
        r.schema.SelectChildByNameType(1);
        break;
    case kTableName: {
        r.name.CheckCharCount(kNameLimit);
        r.table.Name(r.name);
        ZEST_String qualified;
        zesm_build_sql_name(qualified, r.schema.Name(), r.table.Name(), 0);
        zeut_wip_message(ZESC_MSG_VOLUME_TABLE, qualified);
        zevl_lookup_object(data, 1, static_cast<long>(node->line));
        break;
    }
    case kTableCardinality: r.table.Cardinality(r.value); break;
    case kColumnName:
        r.name.CheckCharCount(kNameLimit);
        r.column.Name(r.name);
        zevl_lookup_object(data, 0, static_cast<long>(node->line));
        break;
    case kColumnCardinality: r.column.Cardinality(r.value); break;
    case kCardinalityTable: r.value = -1; break;
    case kColumn:
        if (r.column.Cardinality() > r.table.Cardinality())
            r.column.Cardinality(r.table.Cardinality());
        r.column.Update_cardinality();
        break;
    case kTable: r.table.Update_cardinality(); break;
    default: break;
    }
}

void zevl_lookup_object(void* data, long kind, long line)
{
    auto& r = *static_cast<zevl_volume_reader*>(data);
    ZEOB_Base& object = kind == 1 ? static_cast<ZEOB_Base&>(r.table) : static_cast<ZEOB_Base&>(r.column);
    const long parent = kind == 1 ? r.schema.Id() : r.table.Id();
    ZEVA_Int type(kind == 1 ? ZE_K_OBJ_TABLE : ZE_K_OBJ_COLUMN);
    ZEVA_Int owner(parent);
    ZEST_String name(object.Name());
    zesm_edit(name);
    ZEVA_Int id(0);
    ZEDB_ReadWriteRepositoryTxn txn;
    const long status = txn.Select(ZEST_String("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE=:1 AND ZE_PARENT=:2 AND "
                                               "ZE_NAME=:3"),
                                   ZEDB_Values{&type, &owner, &name}, ZEDB_Values{&id});
    if (status != ZEDB_K_ROW) {
        ZEST_String phrase, where;
        zeut_get_name(static_cast<ze_type_t>(type.Int()), name, phrase);
        where.Format(ZESC_MSG_VOLUME_LINE, ZEST_Arg(line));
        zeex_signal_throw<ZEEX_Warning>(ZESC_MSG_VOLUME_UNKNOWN, ZEST_Arg(phrase), ZEST_Arg(where));
    }
    object.Id(id.Int());
    txn.Commit();
}

void ZEVL_Volume::Import(const ZEST_String& file)
{
    zevl_volume_reader reader(*this);
    // One unit also inside a caller's transaction: a failing line leaves
    // none of the cardinalities stored before it.
    ZEDB_RepositoryUnit unit(kVolumeUnit);
    ZEDB_ReadWriteRepositoryTxn txn;
    const ZEST_String setting = Setting_default_kwf();
    ZEST_String full;
    zefl_construct_filename(full, file, setting, 0);
    if (Name().IsNotEmpty()) {
        ZEST_String schema;
        zesm_build_sql_name(schema, Name(), 0);
        zeut_wip_message(ZESC_MSG_VOLUME_READ_SCHEMA, schema, full);
    } else {
        zeut_wip_message(ZESC_MSG_VOLUME_READ, full);
    }
    ZEVL_VolumeParser parser(ZEPR_SRC_FILE);
    parser.Default_file(setting);
    parser.Input_file(full);
    parser.Data(&reader);
    parser.Interp_cb(zevl_volume_callback);
    try {
        parser.Parse();
    } catch (const ZEEX_Warning& e) {
        if (reader.failure)
            std::rethrow_exception(reader.failure);
        throw;
    }
    txn.Commit();
    unit.Keep();
}

void ZEVL_Volume::Export(const ZEST_String& file)
{
    ZELS_Lschema schema;
    schema.Id(Lschema());
    schema.Select();
    schema.Test_incomplete(0);
    ZEST_String full;
    zefl_construct_filename(full, file, Setting_default_kwf(), 1);
    ZEST_String schema_name;
    zesm_build_sql_name(schema_name, schema.Name(), 0);
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Lschema(), &hierarchy);
    zeut_wip_message(ZESC_MSG_VOLUME_WRITE, schema_name, full);

    ZEWR_Report_writer writer(full, 0, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
    writer.Standard_header(ZESC_MSG_VOLUME_FILE_TITLE, 0, ZEST_String("--"), 7125, hierarchy.names[0], 7126,
                           hierarchy.names[1], ZESC_MSG_LABEL_SCHEMA, hierarchy.names[2]);
    writer.Open();
    // The line end that separates the header is written as text: a blank
    // line that starts the page would be dropped.
    writer.Write(0, ZEST_String(""), 1);
    ZEST_String line;
    line.Format(ZEST_String("VOLUME FOR SCHEMA %1;"), ZEST_Arg(schema_name));
    // A schema name the file could not read back: no statement at all, the
    // tables' would stand under no schema.
    if (!zefm_statement_writable(line, schema_name)) {
        writer.Close();
        return;
    }
    writer.Write(0, line, 1);
    ZETB_CvnTable tables;
    tables.Mod(Mod() | ZEOB_K_MOD_DEPENDENTS);
    tables.Pctfree(-999);
    tables.Pctused(-999);
    tables.Lschema(Lschema());
    tables.ExportRepositoryTableStats(writer);
    writer.Close();
}

namespace {

// The collection driver's volume file step: the file read into the
// collection's schema; a cancel ends the collection as an abort.
void Import_volumes(long database, const ZEST_String& schema, const ZEST_String& file)
{
    ZEVL_Volume volume;
    volume.Database(database);
    volume.Name(schema);
    try {
        volume.Import(file);
    } catch (const ZEEX_Warning& e) {
        if (e.Status() != ZEEX_CANCELLED)
            throw;
        throw ZEEX_CollectionAborted(ZEEX_CANCELLED);
    }
}

[[maybe_unused]] const bool g_installed = [] {
    ZECO_Services services;
    services.VolumeImport = &Import_volumes;
    zeco_install_services(services);
    return true;
}();

}  // namespace
