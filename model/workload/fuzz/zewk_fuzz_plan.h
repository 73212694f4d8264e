// What the target fuzz targets share: an input is a plan, one row a line
// ("KIND field field ... [text]"), which they plant into a database of the
// target's side (a trace database, a shared SQL area) through the engine
// directly, so that planting adds nothing of its own there (a log-on of the
// layer would record its own statements). Fields are taken as the engine
// would hold them: "-" is null, a whole number an integer, a decimal a real
// number, anything else a text. A text field (the rest of its line) writes
// "\n" for a line break and "\\" for a backslash.
#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "zess_fuzz_repository.h"
#include "zewk_objects.h"

namespace zewk_fuzz {

// One line of a plan: its kind, its fields (split at blanks) and the line
// after its kind as written (a text field is read from it).
struct Line {
    std::string kind;
    std::vector<std::string> fields;
    std::string rest;
};

// The lines of input, at most limit (a longer plan is cut there); "#"
// starts a comment line. A zero byte reads as a blank: a target's text
// holding one is left out by name (the imports' own tests show it), which
// the targets' expectations do not foresee.
inline std::vector<Line> Lines(std::string input, std::size_t limit)
{
    std::replace(input.begin(), input.end(), '\0', ' ');
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < input.size() && lines.size() < limit) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        const std::string text = input.substr(at, end - at);
        at = end + 1;
        if (text.empty() || text[0] == '#')
            continue;
        Line line;
        std::size_t i = 0;
        const auto word = [&] {
            while (i < text.size() && text[i] == ' ')
                ++i;
            const std::size_t start = i;
            while (i < text.size() && text[i] != ' ')
                ++i;
            return text.substr(start, i - start);
        };
        line.kind = word();
        line.rest = text.substr(i);
        for (std::string w = word(); !w.empty(); w = word())
            line.fields.push_back(w);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The text of the fields from the n-th on, as written, with its escapes
// read.
inline std::string Text_from(const Line& line, std::size_t n)
{
    // The rest of the line after n fields, their blanks and one blank.
    std::size_t i = 0;
    const std::string& rest = line.rest;
    for (std::size_t k = 0; k < n && i < rest.size(); ++k) {
        while (i < rest.size() && rest[i] == ' ')
            ++i;
        while (i < rest.size() && rest[i] != ' ')
            ++i;
    }
    if (i < rest.size() && rest[i] == ' ')
        ++i;
    std::string text;
    for (; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == 'n' || rest[i + 1] == '\\')) {
            text += rest[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            text += rest[i];
        }
    }
    return text;
}

inline std::string Field(const Line& line, std::size_t n, const char* absent = "-")
{
    return n < line.fields.size() ? line.fields[n] : absent;
}

// A value as the engine holds it.
struct Value {
    enum Kind { kNull, kInteger, kReal, kText } kind = kNull;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

inline Value Read_value(const std::string& field)
{
    Value v;
    if (field == "-")
        return v;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(field.c_str(), &end, 10);
    if (!field.empty() && *end == '\0' && errno == 0) {
        v.kind = Value::kInteger;
        v.integer = n;
        return v;
    }
    errno = 0;
    const double d = std::strtod(field.c_str(), &end);
    if (!field.empty() && *end == '\0' && field.find_first_of("xXnN") == std::string::npos) {
        v.kind = Value::kReal;
        v.real = d;
        return v;
    }
    v.kind = Value::kText;
    v.text = field;
    return v;
}

inline Value Text_value(const std::string& text)
{
    Value v;
    v.kind = Value::kText;
    v.text = text;
    return v;
}

// A database file opened by the engine alone, for planting rows.
class Engine {
public:
    explicit Engine(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            zess_fuzz::Fail("cannot open " + path);
        Run("BEGIN");
    }
    ~Engine()
    {
        Run("COMMIT");
        sqlite3_close(m_db);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Run(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            zess_fuzz::Fail(sql + ": " + (error ? error : "?"));
    }

    // Inserts one row; false when the engine refuses it (a key taken, a
    // value a constraint refuses), which leaves the row out of the plan.
    bool Insert(const std::string& sql, const std::vector<Value>& values)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            zess_fuzz::Fail(sql + ": " + sqlite3_errmsg(m_db));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Value& v = values[i];
            const int n = static_cast<int>(i + 1);
            switch (v.kind) {
            case Value::kNull: sqlite3_bind_null(statement, n); break;
            case Value::kInteger: sqlite3_bind_int64(statement, n, v.integer); break;
            case Value::kReal: sqlite3_bind_double(statement, n, v.real); break;
            case Value::kText:
                sqlite3_bind_text(statement, n, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        return done;
    }

private:
    sqlite3* m_db = nullptr;
};

// The file as it was made: copied over path, its journal files removed.
inline void Put_back(const std::string& pristine, const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path + "-wal", ec);
    std::filesystem::remove(path + "-shm", ec);
    std::filesystem::remove(path + "-journal", ec);
    std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
}

// The ids of the messages pending now.
inline std::vector<long> Pending_ids()
{
    std::vector<long> ids;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        ids.push_back(ZEMM_Message::Pending(i)->Id());
    return ids;
}

// The name templates of imported workload objects (APP_1, PRG_1, TRN_1,
// REQ_1), as the default rule file gives them.
inline void Name_templates()
{
    const char* const templates[][2] = {{"application_template", "APP[_][COUNT]"},
                                        {"program_template", "PRG[_][COUNT]"},
                                        {"transaction_template", "TRN[_][COUNT]"},
                                        {"request_template", "REQ[_][COUNT]"}};
    for (const auto& t : templates) {
        ZEUR_User_rule r;
        r.Owner_id(0);
        r.Rule_type(ZE_K_OBJ_WORKLOAD);
        r.Rule_name(ZEST_String(t[0]));
        r.Datatype(ZEUR_K_DT_STRING);
        r.String(ZEST_String(t[1]));
        r.Insert();
    }
}

// How an import ended: the status of what it threw (0 when nothing, -1 for
// an exception without a number, which an import must not throw) and
// whether that was a warning.
struct Ended {
    long status = 0;
    bool warning = false;
    bool Failed() const { return status != 0 && !warning; }
    // Whether it stored anything: a read that warns has stored what it
    // could (requests or objects kept marked invalid: 7092, 7042), but for
    // a file cut inside a statement (7066) and a cancel (7011), which store
    // nothing, as a read that fails.
    bool Stored() const { return status == 0 || (warning && status != 7066 && status != 7011); }
};

template <class Body>
Ended Status(Body body)
{
    try {
        body();
    } catch (const ZEEX_Warning& e) {
        return {e.Status() != 0 ? e.Status() : -1, true};
    } catch (const ZEEX_Exception& e) {
        return {e.Status() != 0 ? e.Status() : -1, false};
    }
    return {};
}

// Reads a KWF file into the fuzz session as the workload page does (an
// application of the same name replaced): how the read ended.
inline Ended Import_kwf(const std::string& path)
{
    return Status([&] {
        ZEWK_Workload w;
        w.Id(zess_fuzz::g_session);
        w.Parent(zess_fuzz::g_session);
        w.Mod(ZEOB_K_MOD_REPLACE);
        w.Work_import_kwf(ZEST_String(path.c_str()), 1);
    });
}

}  // namespace zewk_fuzz
