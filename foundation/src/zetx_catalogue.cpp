// Reading the message catalogue file that lies beside the library.
#include "zetx_catalogue.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "zest_string.h"

namespace {

// What identifies the file a catalogue was read from: the same file, not
// changed since (a rewrite changes the change time even when it keeps the
// size and the modification time).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
            modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
            changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// The identity of the file at path; false when it cannot be examined.
bool IdentityOf(const std::string& path, FileIdentity& identity)
{
    struct stat st { };
    if (stat(path.c_str(), &st) != 0)
        return false;
    identity = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

struct Catalogue {
    bool loaded = false;
    // Set when the texts are those of the file at path, read whole and
    // unchanged since it was examined before the reading (file).
    bool read = false;
    FileIdentity file;
    std::string language;
    std::string path;
    std::unordered_map<long, std::string> texts;
};

std::string CataloguePath(const std::string& language)
{
    return std::string(ZETX_Catalogue::LibraryDirectory()) + "/zetxt_" + language + ".txt";
}

Catalogue& TheCatalogue()
{
    static Catalogue catalogue;
    return catalogue;
}

// Splits one line; false when it is not "id<TAB>text" with a positive id.
bool ParseLine(const std::string& line, long& id, std::string& text)
{
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0)
        return false;
    id = 0;
    for (std::size_t i = 0; i < tab; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9' || id > 100000000L)
            return false;
        id = id * 10 + (c - '0');
    }
    if (id <= 0)
        return false;
    text.clear();
    std::size_t end = line.size();
    if (end > tab + 1 && line[end - 1] == '\r')
        --end;
    for (std::size_t i = tab + 1; i < end; ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < end) {
            const char e = line[i + 1];
            if (e == 'n' || e == 't' || e == '\\') {
                text += e == 'n' ? '\n' : e == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        text += c;
    }
    return true;
}

bool Ignored(const std::string& line)
{
    return line.empty() || line == "\r" || line[0] == '#';
}

}  // namespace

long ZETX_Catalogue::LoadFile(const char* path)
{
    Catalogue& cat = TheCatalogue();
    cat.loaded = true;
    cat.read = false;
    cat.texts.clear();
    cat.path = path ? path : "";
    // Examined before it is read: a change made while it is read leaves an
    // identity that no longer matches, so the file is read again.
    FileIdentity identity;
    const bool known = IdentityOf(cat.path, identity);
    std::ifstream in(cat.path);
    if (!in)
        return -1;
    std::string line, text;
    long id = 0;
    while (std::getline(in, line)) {
        if (Ignored(line) || !ParseLine(line, id, text))
            continue;
        cat.texts.emplace(id, text);  // the first text of an id wins
    }
    if (known && in.eof()) {
        cat.read = true;
        cat.file = identity;
    }
    return static_cast<long>(cat.texts.size());
}

long ZETX_Catalogue::Load(const char* language)
{
    const std::string lang = language && *language ? language : "us";
    const long n = LoadFile(CataloguePath(lang).c_str());
    TheCatalogue().language = lang;
    return n;
}

const char* ZETX_Catalogue::Text(long id)
{
    Catalogue& cat = TheCatalogue();
    if (!cat.loaded) {
        const int saved = errno;
        Load("us");
        errno = saved;
    }
    const auto it = cat.texts.find(id);
    return it == cat.texts.end() ? nullptr : it->second.c_str();
}

long ZETX_Catalogue::LoadForLanguage(const char* language)
{
    std::string lang = language && *language ? language : "us";
    for (char& c : lang)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The start-up asks for the language whose catalogue the first message
    // may have loaded already: the same file, unchanged, is not read again.
    // Load and LoadFile always read.
    const Catalogue& cat = TheCatalogue();
    FileIdentity identity;
    const std::string path = CataloguePath(lang);
    const bool current =
        cat.read && cat.language == lang && cat.path == path && IdentityOf(path, identity) && identity == cat.file;
    const long n = current ? static_cast<long>(cat.texts.size()) : Load(lang.c_str());
    // A language without a catalogue of its own falls back to the shipped one.
    if (n <= 0 && lang != "us")
        return Load("us");
    return n;
}

const char* ZETX_Catalogue::Language()
{
    return TheCatalogue().language.c_str();
}

const char* ZETX_Catalogue::Path()
{
    return TheCatalogue().path.c_str();
}

const char* ZETX_Catalogue::LibraryDirectory()
{
    static const std::string dir = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&ZETX_Catalogue::LibraryDirectory), &info) && info.dli_fname) {
            std::string file = info.dli_fname;
            char* real = realpath(file.c_str(), nullptr);
            if (real) {
                file = real;
                std::free(real);
            }
            const std::size_t slash = file.rfind('/');
            if (slash != std::string::npos)
                return slash == 0 ? std::string("/") : file.substr(0, slash);
        }
        return std::string(".");
    }();
    return dir.c_str();
}

long ZETX_Catalogue::Check(const char* path, ZEST_String& report)
{
    report.Copy("");
    std::ifstream in(path ? path : "");
    if (!in)
        return -1;
    std::unordered_set<long> seen;
    std::string line, text;
    long id = 0, number = 0, problems = 0;
    while (std::getline(in, line)) {
        ++number;
        if (Ignored(line))
            continue;
        std::string problem;
        if (!ParseLine(line, id, text))
            problem = "line " + std::to_string(number) + ": not an id, a tab and a text";
        else if (!seen.insert(id).second)
            problem = "line " + std::to_string(number) + ": id " + std::to_string(id) + " given twice";
        if (!problem.empty()) {
            ++problems;
            report.Concatenate(problem.c_str());
            report.Concatenate("\n");
        }
    }
    return problems;
}
