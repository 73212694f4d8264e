// Settings lookup over the settings store and the environment.
#include "zeut_settings.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zereg_store.h"
#include "zest_string.h"
#include "zeut_msgids.h"

namespace {

ZEST_String& ProductSubkey()
{
    // Never destroyed (usable during exit); from the global heap, since the
    // string cache itself reads its size through this lookup.
    static ZEST_String* subkey = ::new ZEST_String();
    return *subkey;
}

// A value of the store, read as a registry query into a 255-byte area.
std::optional<std::string> ReadValue(const std::string& key, std::string_view name)
{
    return zereg::QueryValue(key, name, zereg::kValueArea);
}

std::string WithoutTrailingBlanks(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

[[noreturn]] void Fail(long id, const ZEST_String& text)
{
    zeex_signal_throw<ZEEX_Exception>(id, text);
}

}  // namespace

void zeut_set_product_subkey(const ZEST_String& subkey)
{
    ProductSubkey() = subkey;
}

const ZEST_String& zeut_product_subkey()
{
    return ProductSubkey();
}

ZEST_String& zeut_getenv(const ZEST_String& name, ZEST_String& value)
{
    value = "";
    ZEST_String upper(name);
    upper.UpCase();
    const std::string maker = ZEUT_MAKER_KEY;
    const std::string product = maker + "\\" + std::string(ProductSubkey().View());

    std::optional<std::string> found = ReadValue(product, upper.View());
    if (!found)
        found = ReadValue(maker, upper.View());
    if (found) {
        // Only the first marker is replaced, and only when the maker key
        // has a home value; otherwise the text stays as read.
        std::string text = std::move(*found);
        std::size_t at = text.find(ZEUT_HOME_MARKER);
        if (at != std::string::npos) {
            if (std::optional<std::string> home = ReadValue(maker, "CORVAN_HOME"))
                text.replace(at, sizeof(ZEUT_HOME_MARKER) - 1, *home);
        }
        value = ZEST_String(std::string_view(text));
        return value;
    }
    std::string variable(name.View());
    if (const char* env = std::getenv(variable.c_str()))
        value = env;
    return value;
}

void zeut_getenv(const ZEST_String& name, long* value)
{
    ZEST_String text;
    zeut_getenv(name, text);
    std::string trimmed = WithoutTrailingBlanks(text.View());
    if (trimmed.empty()) {
        *value = 0;
        return;
    }
    int saved = errno;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(trimmed.c_str(), &end, 10);
    // Settings are 32-bit integers whatever the width of long.
    bool range = errno == ERANGE || v < INT32_MIN || v > INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    if (v > INT32_MAX)
        v = INT32_MAX;
    *value = static_cast<long>(v);
    if (end == trimmed.c_str() || range || *end != '\0')
        Fail(ZEUT_SETTING_NOT_INTEGER, text);
    errno = saved;
}

void zeut_getenv_double(const ZEST_String& name, double* value)
{
    ZEST_String text;
    zeut_getenv(name, text);
    std::string trimmed = WithoutTrailingBlanks(text.View());
    if (trimmed.empty()) {
        *value = 0.0;
        return;
    }
    int saved = errno;
    errno = 0;
    char* end = nullptr;
    *value = std::strtod(trimmed.c_str(), &end);
    if (end == trimmed.c_str() || errno == ERANGE || *end != '\0')
        Fail(ZEUT_MSG_NOT_A_FLOAT, text);
    errno = saved;
}

ZEST_String& zeut_getpath(const ZEST_String& name, ZEST_String& value)
{
    zeut_getenv(name, value);
    std::string_view v = value.View();
    if (!v.empty() && v.back() != '/' && v.back() != '\\')
        value += "/";
    return value;
}
