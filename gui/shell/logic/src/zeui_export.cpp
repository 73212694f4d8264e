// The navigator's exports (see zeui_export.h).
#include "zeui_export.h"

#include <sys/stat.h>

#include <filesystem>

#include "zedm_directory.h"
#include "zedt_date.h"
#include "zeev_environment.h"
#include "zefl_file.h"
#include "zels_lschema.h"
#include "zeob_base.h"
#include "zeob_database.h"
#include "zeob_tunesession.h"
#include "zeex_signal.h"
#include "zeres_ids.h"
#include "zeui_command.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_navigator.h"
#include "zeui_process.h"
#include "zeut_workbench.h"
#include "zevl_volume.h"
#include "zewk_objects.h"

namespace {

// Writes the navigator's selected object, or the session's environment or workload, to files the
// user chooses. Choose repeats the dialog until the files are free or may be replaced; then the
// object exports itself and the results are limited to their owner. For a selected object,
// zeui_export_files plans the files from its type and the ticked boxes, and the same plan serves
// the question about existing files and the writing. The work runs inside a ZEUI_Command, and the
// entry points return true only when the writing came to its end.
constexpr int kSqlBox = zeres::ctl::kExportSql;
constexpr int kKwfBox = zeres::ctl::kExportKwf;

// Writing a schema's or a database's files widens their exports to the
// objects as they stand in the target.
constexpr unsigned long kModDataExport = 0x40000;

std::string Part(const ZEST_String& path, const char* part)
{
    ZEST_String result;
    zefl_extract_filename(result, path, ZEST_String(part));
    return std::string(result.View());
}

// The rules file beside a file: the same name with ".kr".
std::string RulesFile(const std::string& file)
{
    ZEST_String result;
    zefl_copy_filespec(result, ZEST_String(file.c_str()), ZEST_String(".kr"));
    return std::string(result.View());
}

// The first file of files (or the rules file beside one) that exists.
std::optional<std::string> Existing(const std::vector<std::string>& files, bool rules)
{
    // With an error code the lookup does not throw; a path that cannot be examined counts as not
    // existing.
    std::error_code error;
    for (const std::string& file : files) {
        if (std::filesystem::exists(file, error))
            return file;
        // A rules file matters only when rules were asked for, and it is then the name shown in
        // the question about replacing.
        if (rules && std::filesystem::exists(RulesFile(file), error))
            return RulesFile(file);
    }
    return std::nullopt;
}

// The dialog until its files may be written: an existing file is replaced
// only when the user says so (23258), else the dialog shows again.
std::optional<ZEUI_ExportChoice> Choose(const ZEUI_ExportDialog& dialog, const ZEST_String& title, bool dataOptions,
                                        const std::function<std::vector<std::string>(const ZEUI_ExportChoice&)>& files)
{
    for (;;) {
        std::optional<ZEUI_ExportChoice> choice = dialog(title, dataOptions);
        if (!choice)
            return std::nullopt;
        // Only the first existing file is named, and one yes covers the whole plan.
        const std::optional<std::string> existing = Existing(files(*choice), choice->rules);
        if (!existing ||
            zeui_message(ZEUI_MSG_REPLACE_FILE, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS,
                         ZEST_String(existing->c_str())) == ZEUI_ID_YES)
            return choice;
    }
}

void ExportDatabaseSchemas(ZEOB_Database& database, const std::string& file)
{
    // No schema id is set, only the database. Flags and mod are taken over from the database
    // object, where zeui_export_object set them before calling Write.
    ZELS_Lschema group;
    group.Database(database.Id());
    group.Flags(database.Flags());
    group.Mod(database.Mod());
    group.Export(ZEST_String(file.c_str()));
}

// The schema's stored table and column cardinalities as a volume file, the
// model's own export (a collection's SQL-file step reads it back).
void ExportSchemaVolumes(ZELS_Lschema& schema, const std::string& file)
{
    // Mod and flags are 0, so what was set on the schema for its own export does not carry over to
    // the volume.
    ZEVL_Volume volume;
    volume.Mod(0);
    volume.Flags(0);
    volume.Database(schema.Database());
    volume.Lschema(schema.Id());
    volume.Export(ZEST_String(file.c_str()));
}

// A written file (and its rules file, when one was written) for its owner
// alone, as every file the program writes.
void OwnerOnly(const std::string& file, bool rules)
{
    ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    // If no rules file was written, chmod merely fails, and its result is not used.
    if (rules)
        ::chmod(RulesFile(file).c_str(), S_IRUSR | S_IWUSR);
}

// Writes the files of the plan with the loaded object.
void Write(ZEOB_Base& object, const std::vector<ZEUI_ExportFile>& files, bool rules)
{
    // The casts below are to references and would throw std::bad_cast for another type. The plan
    // prevents that, because zeui_export_files asks for DatabaseSchemas only for a database and
    // for SchemaVolumes only for a schema.
    for (const ZEUI_ExportFile& f : files) {
        switch (f.write) {
        case ZEUI_ExportWrite::Definition: object.Export(ZEST_String(f.file.c_str())); break;
        case ZEUI_ExportWrite::DatabaseSchemas:
            ExportDatabaseSchemas(dynamic_cast<ZEOB_Database&>(object), f.file);
            break;
        case ZEUI_ExportWrite::SchemaVolumes: ExportSchemaVolumes(dynamic_cast<ZELS_Lschema&>(object), f.file); break;
        }
        OwnerOnly(f.file, rules);
    }
}

// The session's environment or workload into the file chosen.
bool ExportSession(long title, const ZEUI_ExportDialog& dialog,
                   const std::function<void(const std::string& file, bool rules)>& write)
{
    // Tested before the dialog opens, so the user does not choose a file for an export that cannot
    // start.
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    // Set as the last step of the command, so a cancelled dialog or a failed step leaves it false.
    bool written = false;
    ZEUI_Command(ZEUI_MSG_CTX_EXPORT).Run([&] {
        // The path is used exactly as chosen here, unlike the names that zeui_export_files builds
        // for a selected object.
        const std::optional<ZEUI_ExportChoice> choice =
            Choose(dialog, zeui_message_text(title), false,
                   [](const ZEUI_ExportChoice& c) { return std::vector<std::string>{c.path}; });
        if (!choice)
            return;
        // Made after the dialog has closed, so the running process covers the writing and not the
        // wait for the user.
        ZEUI_RunningProcess process(ZEUI_PROCESS_EXPORT);
        write(choice->path, choice->rules);
        OwnerOnly(choice->path, choice->rules);
        zeut_wip_message(ZEUI_MSG_DONE);
        written = true;
    });
    return written;
}

}  // namespace

// Keeps at least one box ticked. With only the SQL box ticked, clearing it gives sql false and kwf
// true, and the same holds the other way round. Since one box is on beforehand, a box can be
// clicked while the other is off only to clear it.
void zeui_export_box_clicked(ZEUI_ExportChoice& choice, int box, bool checked)
{
    if (box == kSqlBox) {
        choice.sql = checked;
        if (!choice.kwf)
            choice.kwf = true;
    } else if (box == kKwfBox) {
        choice.kwf = checked;
        if (!choice.sql)
            choice.sql = true;
    }
}

bool zeui_export_data_options(long type, long id)
{
    // An id of 0 gives no data options even for these two types, and the export is then a single
    // definition file.
    return (type == ZE_K_OBJ_LSCHEMA || type == ZE_K_OBJ_DATABASE) && id != 0;
}

std::vector<ZEUI_ExportFile> zeui_export_files(long type, long id, const ZEUI_ExportChoice& choice)
{
    const ZEST_String path(choice.path.c_str());
    // The path is taken apart because the two messages below put the file names together from
    // these pieces.
    const std::string device = Part(path, "DEVICE"), directory = Part(path, "DIRECTORY"), name = Part(path, "NAME");
    const auto named = [&](long message) {
        return std::string(zeui_message_text(message, ZEST_String(device.c_str()), ZEST_String(directory.c_str()),
                                             ZEST_String(name.c_str()))
                               .View());
    };
    const std::string sql = named(ZEUI_MSG_EXPORT_SQL_FILE), kwf = named(ZEUI_MSG_EXPORT_KWF_FILE);
    std::vector<ZEUI_ExportFile> files;
    // The two names change roles with the type. For a database the kwf file holds the definition
    // and the sql file its schemas; for a schema the sql file holds the definition and the kwf
    // file the volumes. With both boxes ticked the definition comes first in either case.
    if (!zeui_export_data_options(type, id)) {
        files.push_back({ZEUI_ExportWrite::Definition, kwf});
    } else if (type == ZE_K_OBJ_DATABASE) {
        if (choice.kwf)
            files.push_back({ZEUI_ExportWrite::Definition, kwf});
        if (choice.sql)
            files.push_back({ZEUI_ExportWrite::DatabaseSchemas, sql});
    } else {
        if (choice.sql)
            files.push_back({ZEUI_ExportWrite::Definition, sql});
        if (choice.kwf)
            files.push_back({ZEUI_ExportWrite::SchemaVolumes, kwf});
    }
    return files;
}

bool zeui_export_object(ZEUI_Navigator& navigator, const ZEUI_ExportDialog& dialog)
{
    ZEDM_Directory* node = navigator.Selected();
    if (node == nullptr || node->IsContainer() || !node->IsExportable())
        return false;
    if (ZEUI_Document::IsProcessRunning(true))
        return false;
    const long type = node->Type(), id = node->Id();
    const bool dataOptions = zeui_export_data_options(type, id);
    const ZEST_String title = zeui_message_text(ZEUI_MSG_EXPORT_TITLE, node->Name());
    bool written = false;
    ZEUI_Command(ZEUI_MSG_CTX_EXPORT).Run([&] {
        std::vector<ZEUI_ExportFile> files;
        const std::optional<ZEUI_ExportChoice> choice =
            Choose(dialog, title, dataOptions, [&](const ZEUI_ExportChoice& c) {
                // Choose calls this once for each answer of the dialog, so when it returns, files
                // holds the plan of the accepted choice and the names checked are the names
                // written.
                files = zeui_export_files(type, id, c);
                std::vector<std::string> names;
                for (const ZEUI_ExportFile& f : files)
                    names.push_back(f.file);
                return names;
            });
        if (!choice)
            return;
        ZEUI_RunningProcess process(ZEUI_PROCESS_EXPORT);
        ZEOB_Base* object = node->LoadObject(0);
        if (object == nullptr)
            return;
        // The rules request goes in before ModOr adds the data export bit to it.
        if (choice->rules)
            object->Mod(ZEOB_K_MOD_EXPORT_RULES);
        if (dataOptions && type == ZE_K_OBJ_LSCHEMA) {
            object->ModOr(kModDataExport);
            dynamic_cast<ZELS_Lschema&>(*object).Flags(ZELS_K_KINDS);
        } else if (dataOptions) {
            object->ModOr(kModDataExport);
            // Data options exist only for a schema or a database, and the schema was handled
            // above, so the object is a database here.
            dynamic_cast<ZEOB_Database&>(*object).Flags(ZELS_K_DATABASE_WIDE);
        }
        Write(*object, files, choice->rules);
        node->UnloadObject();
        zeut_wip_message(ZEUI_MSG_DONE);
        written = true;
    });
    // Also reached when the command ended early, for example on a failed write, so that the loaded
    // object does not stay behind. After a success this is a second call.
    node->UnloadObject();
    return written;
}

bool zeui_export_environment(ZEUI_Document& document, const ZEUI_ExportDialog& dialog)
{
    const long session = document.Session().Id();
    const ZEST_String& collected = document.Session().EnvironmentCollDate();
    // Two forms count as no date: a missing string and the text that stands for a missing date.
    // The export then goes on only if the user answers OK.
    if ((collected.IsMissing() || collected.View() == ZEDT_Date::MissingDateText().View()) &&
        zeui_message(ZEUI_MSG_NO_ENVIRONMENT, ZEUI_MB_OK | ZEUI_MB_CANCEL | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS,
                     document.SessionName().c_str()) != ZEUI_ID_OK)
        return false;
    return ExportSession(ZEUI_MSG_EXPORT_ENVIRONMENT_TITLE, dialog, [&](const std::string& file, bool rules) {
        ZEEV_Environment environment;
        environment.Id(session);
        // Select runs with just the id set and comes before Export, so the object is filled when
        // it is written.
        environment.Select();
        if (rules)
            environment.Mod(ZEOB_K_MOD_EXPORT_RULES);
        environment.Export(ZEST_String(file.c_str()));
    });
}

bool zeui_export_workload(ZEUI_Document& document, const ZEUI_ExportDialog& dialog)
{
    const long session = document.Session().Id();
    return ExportSession(ZEUI_MSG_EXPORT_WORKLOAD_TITLE, dialog, [&](const std::string& file, bool rules) {
        ZEWK_Workload workload;
        // The workload takes the session's id both as its own and as its parent.
        workload.Id(session);
        workload.Parent(session);
        if (rules)
            workload.Mod(ZEOB_K_MOD_EXPORT_RULES);
        workload.Export(ZEST_String(file.c_str()));
    });
}
