// The national-language context: the language symbol from the settings, its
// name and id, opened on first use.
#include "zenl_context.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "zest_string.h"
#include "zeut_settings.h"

namespace {

// IsSymbol admits at most 31 characters, so a symbol that passes it fits the symbol and name
// buffers whole.
constexpr std::size_t kSymbolSize = 32;  // 31 characters and the terminator

// The process-wide state of the context.
struct State {
    std::recursive_mutex mutex;
    // Set last in Initialize, so a failed attempt leaves it 0 and the next getter tries again.
    int initialized = 0;
    long count = 0;
    long language_id = ZENL_LANGUAGE_OTHER;
    char symbol[kSymbolSize] = {};
    char name[kSymbolSize] = {};
    char version[80] = {};
};

// The state is built on the first call, so the constructor of the_context can use it whatever the
// order in which static objects are set up.
State& TheState()
{
    static State* state = new State();  // never destroyed: usable during exit
    return *state;
}

bool IsSymbol(const char* s)
{
    std::size_t n = std::strlen(s);
    if (n == 0 || n >= kSymbolSize)
        return false;
    // The ranges are spelled out in ASCII, so the locale has no say and a byte of a multibyte
    // character is refused.
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// The library's own context, counted while the library is loaded.
ZENLSContext the_context;

}  // namespace

ZENLXException::ZENLXException(const char* explanation) : m_explanation(std::make_unique<ZEST_String>(explanation)) { }

// The copy gets a string of its own, so either exception can be destroyed without touching the
// other's text.
ZENLXException::ZENLXException(const ZENLXException& other)
    : m_explanation(std::make_unique<ZEST_String>(*other.m_explanation))
{ }

ZENLXException& ZENLXException::operator=(const ZENLXException& other)
{
    if (this != &other)
        *m_explanation = *other.m_explanation;
    return *this;
}

ZENLXException::~ZENLXException() = default;

const ZEST_String& ZENLXException::Explanation() const
{
    return *m_explanation;
}

ZENLSContext::ZENLSContext()
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The check and the increment share one lock, so two threads cannot both find the count at 0.
    // A refused construction leaves the count as it was.
    if (s.count > 0)
        throw ZENLX_NLSError("ZENLSContext: Only one instance allowed", 0);
    ++s.count;
}

ZENLSContext::~ZENLSContext()
{
    Cleanup();
}

// Reads the setting once; a later change of it goes unnoticed until Cleanup or Reset clears the
// flag.
void ZENLSContext::Initialize()
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.initialized)
        return;
    ZEST_String value;
    zeut_getenv(ZEST_String("language"), value);
    std::string symbol(value.View());
    if (symbol.empty())
        symbol = "us";
    // Checked before anything is stored, so a refused symbol leaves the state untouched.
    if (!IsSymbol(symbol.c_str())) {
        std::string why = "ZENLSContext: the setting language holds \"" + symbol +
            "\", which is not a language symbol (1 to 31 letters, digits or '_')";
        throw ZENLX_NLSError(why.c_str(), 1);
    }
    std::snprintf(s.symbol, sizeof s.symbol, "%s", symbol.c_str());
    // Either case counts: "us", "US" and "Us" all give the name AMERICAN, while the symbol keeps
    // its spelling.
    bool us = (symbol.size() == 2 && (symbol[0] == 'u' || symbol[0] == 'U') && (symbol[1] == 's' || symbol[1] == 'S'));
    s.language_id = us ? ZENL_LANGUAGE_US : ZENL_LANGUAGE_OTHER;
    if (us) {
        std::snprintf(s.name, sizeof s.name, "%s", "AMERICAN");
    } else {
        // The bound includes symbol.size(), where std::string yields the terminator: "de_1"
        // becomes "DE_1" plus its zero, at most index 31.
        for (std::size_t i = 0; i <= symbol.size(); ++i) {
            char c = symbol[i];
            s.name[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    std::snprintf(s.version, sizeof s.version, "%s", "Corvan national-language context 1.2.0 (settings)");
    s.initialized = 1;
}

int ZENLSContext::IsInitialized()
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.initialized;
}

void ZENLSContext::Cleanup()
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.initialized)
        return;
    // Cleared in place, so a pointer handed out earlier stays valid but now reads as an empty
    // text.
    std::memset(s.symbol, 0, sizeof s.symbol);
    std::memset(s.name, 0, sizeof s.name);
    std::memset(s.version, 0, sizeof s.version);
    s.language_id = ZENL_LANGUAGE_OTHER;
    s.initialized = 0;
}

// The next getter opens the context again from the setting as it then stands.
void ZENLSContext::Reset()
{
    Cleanup();
}

const void* ZENLSContext::GlobalContext()
{
    Initialize();
    return &TheState();
}

long ZENLSContext::LanguageId()
{
    Initialize();
    return TheState().language_id;
}

// The pointer leads into the shared state, so a caller that needs the text beyond a Reset must
// copy it.
const char* ZENLSContext::LanguageSymbol()
{
    Initialize();
    return TheState().symbol;
}

const char* ZENLSContext::NLSLanguage()
{
    Initialize();
    return TheState().name;
}

const char* ZENLSContext::Version()
{
    Initialize();
    return TheState().version;
}
