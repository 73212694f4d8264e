// Packages bound at run time: ADD_PACKAGE loads a package library and finds
// its entry function, ENABLE_PACKAGE calls the entry (which registers the
// package's procedures with Define_linkage), DISABLE_PACKAGE drops them; the
// package listing of SHOW PACKAGES.
//
// Rule text names the package and its library, so both names must be plain
// identifiers (letters, digits, "_") and a library is loaded only from the
// package directory, by absolute path, as lib<name in lower case>.so; the
// system's library search path is never used. Libraries stay loaded for the
// life of the process.
#include "zekb_package.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cctype>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "zefl_file.h"
#include "zekb_exec.h"
#include "zekb_internal.h"
#include "zeli_list.h"
#include "zepr_tree.h"
#include "zest_string.h"
#include "zeut_settings.h"

using zekb::Eval;
using zekb::Held;

namespace {

bool Plain_name(const ZEST_String& name)
{
    if (name.IsEmpty())
        return false;
    for (const char c : name.View())
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

void Check_plain(const ZEST_String& name)
{
    if (!Plain_name(name))
        zekb::Fail(ZEKB_MSG_BAD_PACKAGE_NAME, name);
}

// The directory of this library, ending in "/".
std::string Own_directory()
{
    Dl_info info;
    if (::dladdr(reinterpret_cast<void*>(&Own_directory), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    const std::string path(info.dli_fname);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

ZEKB_Package* Record(ZEEL_Element* e)
{
    return static_cast<ZEKB_Package*>(e);
}

bool Same_library(const ZEST_String& a, const ZEST_String& b)
{
    const std::string_view x = a.View();
    const std::string_view y = b.View();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

// In restricted mode: whether the package from that library is on the
// caller's list.
bool Allowed(const ZEST_String& package, const ZEST_String& library)
{
    for (const ZEKB_Engine::Allowed_package& a : ZEKB_Engine::Restricted_packages())
        if (a.package.View() == package.View() && Same_library(a.library, library))
            return true;
    return false;
}

}  // namespace

std::vector<ZEKB_Engine::Allowed_package> ZEKB_Engine::Restricted_packages(std::vector<Allowed_package> allowed)
{
    zekb::g_state.m_restricted_packages.swap(allowed);
    return allowed;
}

ZEST_String ZEKB_Engine::Package_directory()
{
    ZEST_String setting;
    zeut_getpath(ZEST_String("cvnqel_zelib"), setting);
    std::string dir(setting.View());
    if (dir.empty())
        dir = Own_directory();
    if (!dir.empty() && dir.front() != '/') {
        char resolved[PATH_MAX];
        if (::realpath(dir.c_str(), resolved) != nullptr)
            dir = resolved;
        else
            dir.clear();
    }
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return ZEST_String(dir);
}

bool ZEKB_Engine::Restricted_call_allowed(const ZEST_String& procedure)
{
    const std::string_view name = procedure.View();
    const std::size_t colons = name.find("::");
    if (colons == std::string_view::npos)
        return false;
    const std::string_view package = name.substr(0, colons);
    for (const ZELI_ListEntry* e = zekb::g_state.m_pk_names.Head(); e; e = e->Next()) {
        const ZEKB_Package* record = Record(e->Element());
        if (record->Package().View() == package)
            return Allowed(record->Package(), record->Library());
    }
    return false;
}

void ZEKB_Engine::Setup_package(const ZEST_String& library, const ZEST_String& package, zekb_package_entry entry)
{
    for (const ZELI_ListEntry* e = zekb::g_state.m_pk_names.Head(); e; e = e->Next())
        if (Record(e->Element())->Package().View() == package.View())
            zekb::Fail(ZEKB_MSG_DUP_PACKAGE, package);
    const ZEKB_Package record(package, library, entry);
    zekb::g_state.m_pk_names.Append(const_cast<ZEKB_Package*>(&record), ZELI_CLONE);
}

void ZEKB_Engine::Package_support(zepr_tree* node)
{
    const int32_t op = node->opcode;
    const ZEST_String pattern = zekb::Text_of_child(node, 0);
    const bool every = pattern.View() == "*";
    // A restricted script adds only the listed packages from their listed
    // library, and enables none but those.
    if (zekb::g_state.m_restricted && op == 14 && !Allowed(pattern, zekb::Text_of_child(node, 1)))
        zekb::Fail(ZEKB_MSG_RESTRICTED, "ADD_PACKAGE");
    bool matched = false;
    for (const ZELI_ListEntry* e = zekb::g_state.m_pk_names.Head(); e; e = e->Next()) {
        ZEKB_Package* record = Record(e->Element());
        if (!every && record->Package().View() != pattern.View())
            continue;
        if (zekb::g_state.m_restricted && op != 16 && !Allowed(record->Package(), record->Library())) {
            if (every)
                continue;
            zekb::Fail(ZEKB_MSG_RESTRICTED, op == 14 ? "ADD_PACKAGE" : "ENABLE_PACKAGE");
        }
        matched = true;
        if (op == 15) {
            record->Entry()();
        } else if (op == 16) {
            // Only the package's own procedures and rules ("p::*").
            ZEST_String package_rules(record->Package());
            package_rules += "::*";
            Drop_rules(0, package_rules);
        }
    }
    if (matched)
        return;
    if (op != 14) {
        if (!every)
            zekb::Fail(ZEKB_MSG_NO_PACKAGE, pattern);
        return;
    }
    const ZEST_String library = zekb::Text_of_child(node, 1);
    Check_plain(pattern);
    Check_plain(library);
    const ZEST_String dir = Package_directory();
    std::string file = "lib" + std::string(library.View()) + ".so";
    for (char& c : file)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = std::string(dir.View()) + file;
    void* handle = dir.IsEmpty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        zekb::Fail(ZEKB_MSG_LIBRARY, library);
    auto entry = reinterpret_cast<zekb_package_entry>(::dlsym(handle, pattern.Text()));
    if (!entry)
        zekb::Fail(ZEKB_MSG_NO_ENTRY, pattern);
    Setup_package(library, pattern, entry);
}

void ZEKB_Engine::Dump_packages()
{
    const ZEST_Arg none;
    zefl_printf(ZEKB_MSG_PACKAGE_HEADER, none, none, none, none, none);
    for (const ZELI_ListEntry* e = zekb::g_state.m_pk_names.Head(); e; e = e->Next()) {
        const ZEKB_Package* record = Record(e->Element());
        ZEST_String name(record->Package());
        for (unsigned long n = name.CharCount(); n < 30; ++n)
            name += ' ';
        zefl_printf(ZEKB_MSG_PACKAGE_LINE, ZEST_Arg(name), ZEST_Arg(record->Library()));
    }
    zefl_printf(ZEKB_MSG_LINE_END);
}
