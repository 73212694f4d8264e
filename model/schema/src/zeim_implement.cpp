// The implementation file generator: plans the files of an analysed session
// and writes them through the index, parameter, tablespace and user
// writers, confined to the caller's output directory.
#include "zeim_implement.h"

#include <sys/stat.h>

#include <cctype>
#include <set>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zedbu_dbuser.h"
#include "zeex_exception.h"
#include "zefl_beside.h"
#include "zeex_signal.h"
#include "zeid_index.h"
#include "zeim_msgids.h"
#include "zeob_instance.h"
#include "zeob_instanceparams.h"
#include "zeob_tunesession.h"
#include "zesm_names.h"
#include "zete_template.h"
#include "zets_tablespace.h"
#include "zevd_validate.h"
#include "zewr_report_writer.h"

namespace {

struct Child {
    long id;
    ZEST_String name;
    long status;
    ZEST_String system;
};

// The children of parent with type (id, name, status, ZE_STR_ATTR_06) in
// name order, read before anything is done with them.
std::vector<Child> Children(long parent, ze_type_t type)
{
    std::vector<Child> rows;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int parentValue(static_cast<int32_t>(parent)), typeValue(static_cast<int32_t>(type));
    ZEVA_Int id(0), status(0);
    ZEST_String name, system;
    ZEDB_Values binds{&parentValue, &typeValue}, results{&id, &name, &status, &system};
    txn.OpenStream(ZEST_String("SELECT ZE_ID, ZE_NAME, ZE_STATUS, ZE_STR_ATTR_06 FROM ZE_OBJECT WHERE ZE_PARENT = :1 "
                               "AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC, ZE_ID ASC"),
                   binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        rows.push_back({id.Int(), name, status.Int(), system});
    txn.CloseStream();
    txn.Commit();
    return rows;
}

// Whether a child of parent with type has a statement to write (the action
// its status alone gives, as the writers with Mod 0x4000 see it).
bool AnyAction(long parent, ze_type_t type)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int parentValue(static_cast<int32_t>(parent)), typeValue(static_cast<int32_t>(type));
    ZEVA_Int status(0);
    ZEDB_Values binds{&parentValue, &typeValue}, results{&status};
    txn.OpenStream(ZEST_String("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2"), binds,
                   results);
    // The first child with an action answers: the rest are not read.
    bool any = false;
    while (!any && txn.Select() == ZEDB_K_ROW)
        any = zesm_status(ZEOB_K_MOD_DEPENDENTS, status.Int()) != ZESM_NO_ACTION;
    txn.CloseStream();
    txn.Commit();
    return any;
}

// Whether a schema of the database holds an index that is not in the
// target: what the index file writes. The first such index answers: the
// rest are not read.
bool AnyNewIndex(long database)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int db(static_cast<int32_t>(database)), id(0);
    ZEDB_Values binds{&db}, results{&id};
    txn.OpenStream(ZEST_String("SELECT I.ZE_ID FROM ZE_OBJECT I WHERE I.ZE_TYPE = 408 AND (I.ZE_STATUS & 2048) = 0 "
                               "AND I.ZE_PARENT IN (SELECT S.ZE_ID FROM ZE_OBJECT S WHERE S.ZE_PARENT = :1 AND "
                               "S.ZE_TYPE = 400)"),
                   binds, results);
    const bool any = txn.Select() == ZEDB_K_ROW;
    txn.CloseStream();
    txn.Commit();
    return any;
}

// A file-name word for the parameter template: the instance's system name
// when it is a plain word, else "zeinit".
ZEST_String BaseName(const ZEST_String& system)
{
    const std::string_view text = system.View();
    bool word = !text.empty() && text != "-999";
    for (char c : text)
        word = word && (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_');
    return word ? system : ZEST_String("zeinit");
}

ZEST_String Titled(long id, const ZEST_String& argument)
{
    ZEST_String text;
    text.Format(id, ZEST_Arg(argument));
    return text;
}

}  // namespace

ZEIM_ImplFileHeader::ZEIM_ImplFileHeader(const ZEIM_ImplFileHeader& other)
    : ZEEL_Element(other), m_description(other.m_description), m_location(other.m_location), m_name(other.m_name),
      m_status(other.m_status), m_instance(other.m_instance), m_id(other.m_id), m_type(other.m_type)
{
    CopyOptions(other);
}

ZEIM_ImplFileHeader& ZEIM_ImplFileHeader::operator=(const ZEIM_ImplFileHeader& other)
{
    if (this == &other)
        return *this;
    m_description.Copy(other.m_description);
    m_location.Copy(other.m_location);
    m_name.Copy(other.m_name);
    m_status = other.m_status;
    m_instance = other.m_instance;
    m_id = other.m_id;
    m_type = other.m_type;
    ClearOptions();
    CopyOptions(other);
    return *this;
}

ZEIM_ImplFileHeader::~ZEIM_ImplFileHeader()
{
    ClearOptions();
}

void ZEIM_ImplFileHeader::CopyOptions(const ZEIM_ImplFileHeader& other)
{
    for (const ZELI_ListEntry* e = other.m_options.Head(); e != nullptr; e = e->Next())
        m_options.Append(e->Element()->Clone());
}

void ZEIM_ImplFileHeader::ClearOptions()
{
    for (const ZELI_ListEntry* e = m_options.Head(); e != nullptr; e = e->Next())
        delete e->Element();
    m_options.Purge();
}

ZEIM_Implement::~ZEIM_Implement()
{
    ClearFileHeaders();
}

void ZEIM_Implement::ClearFileHeaders()
{
    for (const ZELI_ListEntry* e = m_headers.Head(); e != nullptr; e = e->Next())
        delete e->Element();
    m_headers.Purge();
}

std::string zeim_file_word(std::string_view name, long id, std::string_view keep)
{
    std::string word(name);
    bool changed = word.empty();
    for (char& c : word) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            keep.find(c) != std::string_view::npos;
        if (!plain) {
            c = '_';
            changed = true;
        }
    }
    if (changed)
        word += "_" + std::to_string(id);
    return word;
}

std::string ZEIM_Implement::ConfinedPath(const std::string& directory, const ZEST_String& name)
{
    const std::string_view text = name.View();
    if (text.empty() || text.find_first_of("/\\$") != std::string_view::npos ||
        text.find("..") != std::string_view::npos || text == ".") {
        zemm_signal(ZEIM_MSG_BAD_FILE_NAME, ZEST_Arg(name));
        throw ZEEX_Warning(ZEIM_MSG_BAD_FILE_NAME);
    }
    return (directory.empty() ? std::string(".") : directory) + "/" + std::string(text);
}

void ZEIM_Implement::Append(long title, const ZEST_String& argument, const ZEST_String& location, ze_type_t type,
                            long id)
{
    // Two instances of a database expand the parameter template alike:
    // the later file takes a number, never the earlier one's name.
    ZEST_String unique(location);
    std::set<std::string> taken;
    for (const ZELI_ListEntry* e = m_headers.Head(); e != nullptr; e = e->Next())
        taken.insert(std::string(static_cast<const ZEIM_ImplFileHeader*>(e->Element())->Location().View()));
    const std::string_view text = location.View();
    const std::size_t dot = text.rfind('.');
    for (long n = 2; taken.count(std::string(unique.View())) != 0; ++n) {
        const std::string stem(text.substr(0, dot));
        const std::string extension(dot == std::string_view::npos ? std::string_view() : text.substr(dot));
        unique = ZEST_String((stem + "_" + std::to_string(n) + extension).c_str());
    }
    auto* header = new ZEIM_ImplFileHeader;
    header->Description(Titled(title, argument));
    header->Location(unique);
    header->Type(type);
    header->Id(id);
    m_headers.Append(header);
}

void ZEIM_Implement::LoadFileHeaders()
{
    ZEOB_Tunesession session;
    session.Id(m_sessionId);
    session.SelectById();
    if (session.Analysis_status() != ZEOBTS_COMPLETE)
        return;
    const bool initial = session.InitialDesign() != 0;
    const ZEST_String empty("");
    ZEVD_Validate probe;
    probe.TuneSession(m_sessionId);
    auto named = [&](long owner, ze_type_t kind, const ZEST_String& db, const ZEST_String& udn, const char* ext,
                     long count) {
        ZEST_String name;
        if (kind == ZE_K_OBJ_INSTANCE)
            zete_format(name, owner, kind, count, count, db, db, empty, db, udn);
        else
            zete_format(name, owner, kind, 0, 0, empty, empty, empty, db, empty);
        name += ZEST_String(ext);
        return name;
    };
    for (const Child& database : Children(m_sessionId, ZE_K_OBJ_DATABASE)) {
        // The database's name as the target gives it is no file name: the
        // names take its safe form ("$" too, which the output directory's
        // check refuses).
        const ZEST_String word(zeim_file_word(database.name.View(), database.id, "#").c_str());
        if (AnyNewIndex(database.id))
            Append(ZEIM_MSG_INDEX_FILE, database.name, named(database.id, 803, word, empty, ".sql", 0), ZE_K_OBJ_INDEX,
                   database.id);
        long position = 0;
        for (const Child& instance : Children(database.id, ZE_K_OBJ_INSTANCE)) {
            ++position;  // the instance's place among the database's, from 1
            probe.ObjectId(instance.id);
            if (!probe.ExistsForId())
                continue;
            Append(initial ? ZEIM_MSG_PARAM_FILE_INITIAL : ZEIM_MSG_PARAM_FILE, instance.name,
                   named(instance.id, ZE_K_OBJ_INSTANCE, word, BaseName(instance.system), ".ora", position),
                   ZE_K_OBJ_INSTANCE, instance.id);
        }
        if (AnyAction(database.id, ZE_K_OBJ_TABLESPACE))
            Append(ZEIM_MSG_TABLESPACE_FILE, database.name, named(database.id, 804, word, empty, ".sql", 0),
                   ZE_K_OBJ_TABLESPACE, database.id);
        if (AnyAction(database.id, ZE_K_OBJ_DB_USER))
            Append(ZEIM_MSG_USER_FILE, database.name, named(database.id, 805, word, empty, ".sql", 0), ZE_K_OBJ_DB_USER,
                   database.id);
    }
}

void ZEIM_Implement::GenerateFiles()
{
    m_written.clear();
    m_kept.clear();
    m_refused.clear();
    ZEOB_Tunesession session;
    session.Id(m_sessionId);
    session.SelectById();
    if (session.Analysis_status() != ZEOBTS_COMPLETE)
        return;
    const long mode = session.InitialDesign() == 0 ? 1 : 0;
    // A refused name or location, or a file that could not be made: that
    // file is refused (its message stays pending) and the others are
    // written all the same; the first refusal's status ends the run once
    // they are. Anything else ends it at once.
    long refused = 0;
    std::string place;
    const auto refuse = [&](const ZEEX_Exception& refusal) {
        if (refused == 0)
            refused = refusal.Status();
        m_refused.push_back(place);
    };
    for (const ZELI_ListEntry* e = m_headers.Head(); e != nullptr; e = e->Next()) {
        const auto* header = static_cast<const ZEIM_ImplFileHeader*>(e->Element());
        const ze_type_t type = header->Type();
        if (type != ZE_K_OBJ_INSTANCE && type != ZE_K_OBJ_INDEX && type != ZE_K_OBJ_TABLESPACE &&
            type != ZE_K_OBJ_DB_USER)
            continue;
        place = std::string(header->Location().View());
        try {
            (WriteFile(*header, mode) ? m_written : m_kept).push_back(place);
        } catch (const ZEEX_Warning& refusal) {
            refuse(refusal);
        } catch (const ZEEX_FileError& refusal) {
            refuse(refusal);
        }
    }
    if (refused != 0)
        throw ZEEX_Warning(refused);
}

bool ZEIM_Implement::WriteFile(const ZEIM_ImplFileHeader& header, long mode)
{
    const std::string path = ConfinedPath(m_directory, header.Location());
    struct stat st { };
    const bool exists = lstat(path.c_str(), &st) == 0;
    // A link would lead the file elsewhere, a directory or a device is no
    // file to replace: refused before anybody is asked.
    if (exists && !S_ISREG(st.st_mode)) {
        zemm_signal(ZEIM_MSG_NOT_A_FILE, ZEST_Arg(ZEST_String(path.c_str())));
        throw ZEEX_Warning(ZEIM_MSG_NOT_A_FILE);
    }
    if (exists && !(m_overwrite && m_overwrite(path))) {
        zemm_signal(ZEIM_MSG_FILE_KEPT, ZEST_Arg(ZEST_String(path.c_str())));
        return false;
    }
    ZEFL_BesideFile file(path);
    file.Write([&](const std::string& temp) {
        ZEWR_Report_writer writer(ZEST_String(temp.c_str()), 0, 80, 0, 2);
        switch (header.Type()) {
        case ZE_K_OBJ_INSTANCE: {
            ZEOB_InstanceParams params;
            params.Instance(header.Id());
            params.Implement(writer, mode);
            break;
        }
        case ZE_K_OBJ_INDEX: {
            ZEID_CvnIndex index;
            index.Database(header.Id());
            index.Mod(ZEOB_K_MOD_DEPENDENTS);
            index.Implement(writer);
            break;
        }
        case ZE_K_OBJ_TABLESPACE: {
            ZETS_CvnTablespace tablespace;
            tablespace.Parent(header.Id());
            tablespace.Mod(ZEOB_K_MOD_DEPENDENTS);
            tablespace.Implement(writer);
            break;
        }
        default: {
            ZEDBU_CvnDbUser user;
            user.Parent(header.Id());
            user.Mod(ZEOB_K_MOD_DEPENDENTS);
            user.Implement(writer);
            break;
        }
        }
        writer.Close();
    });
    file.Publish(exists);
    return true;
}
