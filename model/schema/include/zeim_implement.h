// ZEIM_Implement: turns an analysed tuning session into the implementation
// files an administrator runs on the target: per database (in name order)
// its index file, the parameter file of each instance with recommendations,
// its tablespace file and its user file, each only when the database has
// recommendations of that kind. LoadFileHeaders plans the files (one
// ZEIM_ImplFileHeader each), GenerateFiles writes them through the writers
// of their families.
//
// The files go only into the output directory the caller names. The
// database's name enters the default names in its safe form
// (zeim_file_word). A file name (the name templates, which imported user
// rules can set, may still give one) with a path separator, "..", "$" or
// nothing in it is refused with 10251; a link, a directory or a device at
// a file's place with 10254; an existing file is replaced only when the
// caller's overwrite hook agrees (else it stays, with warning 10252). A
// refused file is that file's failure alone: the others are written. Each
// file is written beside its place and moved there once complete,
// owner-only. Nothing is planned or written unless the session's analysis
// is complete (status 2).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_types.h"
#include "zest_string.h"
#include "zeva_int.h"

// A word of a file name made from a name the target or a user chose (a
// database's, a schema's owner): every character but a letter, a digit,
// "_" and those of keep becomes "_", and such a name (or an empty one) gets
// "_<id>" as well, so that no name reaches outside its directory or breaks
// a line, and no two objects share one.
std::string zeim_file_word(std::string_view name, long id, std::string_view keep);

// One option of a planned file.
class ZEIM_ImplOption {
public:
    long OptionId() const { return m_optionId; }
    long OptionId(long v) { return m_optionId = v; }
    const ZEST_String& Text() const { return m_text; }
    const ZEST_String& Text(const ZEST_String& t) { return m_text.Copy(t); }

private:
    long m_optionId = 0;
    ZEST_String m_text;
};

// One planned file: its title, its file name within the output directory,
// its kind (408 index, 200 parameter, 500 tablespace, 506 user file) and
// the database's (or for a parameter file the instance's) id.
class ZEIM_ImplFileHeader : public ZEEL_Element {
public:
    ZEIM_ImplFileHeader() = default;
    // Copies the values and texts; the options are copied, never shared.
    ZEIM_ImplFileHeader(const ZEIM_ImplFileHeader& other);
    ZEIM_ImplFileHeader& operator=(const ZEIM_ImplFileHeader& other);
    // ClearOptions.
    ~ZEIM_ImplFileHeader() override;
    ZEEL_Element* Clone() const override { return new ZEIM_ImplFileHeader(*this); }

    const ZEST_String& Description() const { return m_description; }
    const ZEST_String& Description(const ZEST_String& t) { return m_description.Copy(t); }
    ZEST_String* AddrDescription() { return &m_description; }
    const ZEST_String& Location() const { return m_location; }
    const ZEST_String& Location(const ZEST_String& t) { return m_location.Copy(t); }
    ZEST_String* AddrName() { return &m_name; }
    long Status() const { return m_status.Int(); }
    long Status(long v) { return Store(m_status, v); }
    ZEVA_Int* AddrStatus() { return &m_status; }
    long Instance() const { return m_instance.Int(); }
    long Instance(long v) { return Store(m_instance, v); }
    ZEVA_Int* AddrInstance() { return &m_instance; }
    long Id() const { return m_id.Int(); }
    long Id(long v) { return Store(m_id, v); }
    ZEVA_Int* AddrId() { return &m_id; }
    ze_type_t Type() const { return m_type.Int(); }
    ze_type_t Type(ze_type_t v) { return Store(m_type, v); }
    ZEVA_Int* AddrType() { return &m_type; }
    // The options; the header owns them.
    ZELI_List* Options() { return &m_options; }
    // Deletes every option and empties the list.
    void ClearOptions();

private:
    static long Store(ZEVA_Int& field, long v)
    {
        field.Set(static_cast<int32_t>(v));
        return v;
    }
    void CopyOptions(const ZEIM_ImplFileHeader& other);

    ZEST_String m_description;
    ZEST_String m_location;
    ZEST_String m_name;
    ZEVA_Int m_status{-999};
    ZEVA_Int m_instance{0};
    ZEVA_Int m_id{0};
    ZEVA_Int m_type{0};
    ZELI_List m_options{ZELI_REFERENCE};
};

class ZEIM_Implement {
public:
    // Asked before an existing file is replaced, with its full path: true
    // replaces it.
    using overwrite_t = std::function<bool(const std::string& path)>;

    // No headers, SessionId -999, no output directory, no overwrite hook.
    ZEIM_Implement() = default;
    ZEIM_Implement(const ZEIM_Implement&) = delete;
    ZEIM_Implement& operator=(const ZEIM_Implement&) = delete;
    // ClearFileHeaders.
    ~ZEIM_Implement();

    long SessionId() const { return m_sessionId; }
    long SessionId(long v) { return m_sessionId = v; }
    ZELI_List* Headers() { return &m_headers; }
    // The directory the files are written into (it must exist).
    const std::string& OutputDirectory() const { return m_directory; }
    void OutputDirectory(const std::string& directory) { m_directory = directory; }
    void Overwrite(overwrite_t hook) { m_overwrite = std::move(hook); }

    ze_bool_t IsValid(long value) const { return value != -999; }
    ze_bool_t IsValid(const ZEST_String& text) const { return text.View() != "-999"; }

    // Appends the headers of the session's files, per database in name
    // order: the index file (23075, template 803, ".sql") when a schema of
    // the database holds an index not in the target; the parameter file of
    // each instance the analysis made recommendations for (23076 for an
    // initial design, else 23077; its type's template; ".ora"); the
    // tablespace (23078, 804) and user (23079, 805) files (".sql") when a
    // tablespace or user of the database has a statement to write. Nothing
    // unless the analysis status is 2. A name is planned even when the
    // output directory's check would refuse it: GenerateFiles refuses that
    // file alone.
    void LoadFileHeaders();
    // Writes every planned file into the output directory (60 x 80, flag
    // 2): the parameter file in mode 1 (0 for an initial design), the
    // others with Mod 0x4000. Nothing unless the analysis status is 2. A
    // file refused (10251, 10254, or a file error of its own) leaves its
    // message pending and the others are written; then the first refusal's
    // status is thrown as ZEEX_Warning. Written, Kept and Refused then say
    // what became of each file.
    void GenerateFiles();
    // The locations (file names in the output directory) of the last
    // GenerateFiles' files in plan order: those written, those left as they
    // were because the overwrite hook said no, those refused.
    const std::vector<std::string>& Written() const { return m_written; }
    const std::vector<std::string>& Kept() const { return m_kept; }
    const std::vector<std::string>& Refused() const { return m_refused; }
    // Deletes every header and empties the list.
    void ClearFileHeaders();

    // The full path of a planned file name within directory; a name that
    // could leave it (empty, a path separator, "..", "$"): 10251 with the
    // name, thrown as ZEEX_Warning.
    static std::string ConfinedPath(const std::string& directory, const ZEST_String& name);

private:
    // Writes one planned file (see GenerateFiles) and says whether it did
    // (false: the overwrite hook kept the file there); a refusal is thrown.
    bool WriteFile(const ZEIM_ImplFileHeader& header, long mode);
    void Append(long title, const ZEST_String& argument, const ZEST_String& location, ze_type_t type, long id);

    ZELI_List m_headers{ZELI_REFERENCE};
    long m_sessionId = -999;
    std::string m_directory;
    overwrite_t m_overwrite;
    std::vector<std::string> m_written;
    std::vector<std::string> m_kept;
    std::vector<std::string> m_refused;
};
