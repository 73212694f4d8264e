// The language catalogue of the object model and its string cache.
#include "om_nls.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <map>
#include <mutex>
#include <optional>

#include "om_message.h"
#include "om_prompt.h"
#include "zereg_store.h"

namespace {

// Ids 1 to 300 have a cache slot at their own index. Slot 0 stays empty, because nlsString()
// answers id 0 before it reaches the cache.
constexpr long kCachedIds = 301;
constexpr std::size_t kLoadBuffer = 256;
// Serves id 0 without the catalogue, so it can be had even when no catalogue loads.
const char kBuiltInZero[] = "Could not get NLS information.";

// The mutex is recursive because nlsString() holds it while calling nlsInitialize(), which locks
// it again on the same thread.
struct NlsState {
    std::recursive_mutex lock;
    bool initialised = false;
    bool loaded = false;
    std::string language;
    std::map<long, std::string> catalogue;
    std::array<std::optional<std::string>, kCachedIds> cache;
    long lookups = 0;
};

NlsState& state()
{
    static NlsState s;
    return s;
}

std::string textDirectory()
{
    if (const char* d = std::getenv("DPK_TEXT_DIR"); d && *d)
        return d;
    Dl_info info{};
    // Finds the loaded module that contains nlsInitialize(), so the catalogue is looked for beside
    // it: /opt/x/lib/libom.so gives /opt/x/lib.
    if (dladdr(reinterpret_cast<void*>(&nlsInitialize), &info) && info.dli_fname) {
        std::string lib = info.dli_fname;
        std::size_t slash = lib.rfind('/');
        if (slash != std::string::npos)
            return lib.substr(0, slash);
    }
    return ".";
}

std::string unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char c = text[++i];
            // Apart from n and t, an escaped character stands for itself, so a doubled backslash
            // gives one. A lone backslash at the end of the text is kept.
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cuts to at most 255 bytes without splitting a UTF-8 character.
std::string cutToBuffer(std::string text)
{
    if (text.size() < kLoadBuffer)
        return text;
    std::size_t n = kLoadBuffer - 1;
    // text[n] is the first byte to be dropped. While it is a continuation byte the cut would fall
    // inside a character, so n moves back to the lead byte. A three-byte character at 253 to 255
    // moves the cut from 255 to 253.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
    return text;
}

// False means that the file could not be opened. A file without a single usable line still counts
// as loaded.
bool loadCatalogue(NlsState& s, const std::string& path)
{
    std::vector<NlsEntry> entries;
    std::vector<long> duplicates;
    if (!nlsReadCatalogue(path, &entries, &duplicates))
        return false;
    for (const NlsEntry& e : entries)
        s.catalogue.emplace(e.id, e.text);  // the first of duplicates counts
    s.loaded = true;
    return true;
}

}  // namespace

// Takes lines of the form id, tab, text and skips others silently. Either output pointer may be
// null. Repeated ids are all put in `entries`; it is loadCatalogue() that drops the later ones.
bool nlsReadCatalogue(const std::string& path, std::vector<NlsEntry>* entries, std::vector<long>* duplicates)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::map<long, int> seen;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        char* end = nullptr;
        long id = std::strtol(line.c_str(), &end, 10);
        // The number must reach right up to the tab, so "12x" or "12 " before it rejects the line.
        if (end != line.c_str() + tab)
            continue;
        // Testing for exactly 2 lists an id once, however often it is repeated.
        if (++seen[id] == 2 && duplicates)
            duplicates->push_back(id);
        if (entries)
            entries->push_back({id, unescape(line.substr(tab + 1))});
    }
    return true;
}

void nlsInitialize()
{
    NlsState& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.initialised)
        return;
    // Set before the work, so a failed start is not repeated: later calls return at once, and
    // nlsString() then raises OM_MSG_NO_TEXT for ids missing from the empty catalogue.
    s.initialised = true;
    try {
        // This changes the locale of the whole process, including how message arguments format
        // numbers.
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        // An unknown user locale leaves the classic one in force.
    }
    // A missing setting means "us", but one that is present and empty is refused below.
    s.language = zereg::QueryValue("SOFTWARE\\CORVAN", "LANGUAGE", kLoadBuffer).value_or("us");
    if (s.language.empty()) {
        omPrompt({"Could not get NLS Information", OMPromptButtons::Ok, OMPromptIcon::Information, OMPromptAnswer::Ok});
        omRaise(OM_MSG_NO_LANGUAGE, __FILE__, __LINE__);
    }
    // The catalogue's file name has the language in lower case, as the
    // task controls' view libraries do, whatever the case of the setting
    // ("US" reads dpkdataus.txt).
    std::string lower = s.language;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string dir = textDirectory();
    std::string first = dir + "/dpkdata" + lower + ".txt";
    if (loadCatalogue(s, first))
        return;
    // For the language "us" this is the same path again, so a failure leads on to the last prompt
    // and the raise.
    if (loadCatalogue(s, dir + "/dpkdataus.txt")) {
        omPrompt({"Could not open NLS resource file '" + first + "'.\nUsing American resource file.",
                  OMPromptButtons::Ok, OMPromptIcon::Information, OMPromptAnswer::Ok});
        return;
    }
    omPrompt({"Could not open NLS resource file '" + first + "'", OMPromptButtons::Ok, OMPromptIcon::Information,
              OMPromptAnswer::Ok});
    omRaise(OM_MSG_NO_LANGUAGE, __FILE__, __LINE__);
}

std::string nlsString(long id)
{
    if (id == 0)
        return kBuiltInZero;
    NlsState& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    nlsInitialize();
    bool cacheable = id > 0 && id < kCachedIds;
    if (cacheable && s.cache[static_cast<std::size_t>(id)])
        return *s.cache[static_cast<std::size_t>(id)];
    // Counts lookups that the cache did not answer, failed ones included.
    ++s.lookups;
    auto it = s.catalogue.find(id);
    if (it == s.catalogue.end()) {
        omRaise(OM_MSG_NO_TEXT, __FILE__, __LINE__, id);
    }
    // The text is cut before it is cached, so a cached answer equals the first one.
    std::string text = cutToBuffer(it->second);
    if (cacheable)
        s.cache[static_cast<std::size_t>(id)] = text;
    return text;
}

std::string nlsLanguage()
{
    nlsInitialize();
    NlsState& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.language;
}

long nlsCatalogueLookups()
{
    NlsState& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.lookups;
}

// The global locale set by nlsInitialize() stays in force; the next lookup reads setting and
// catalogue again.
void nlsReset()
{
    NlsState& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.initialised = false;
    s.loaded = false;
    s.language.clear();
    s.catalogue.clear();
    for (auto& slot : s.cache)
        slot.reset();
    s.lookups = 0;
}
