// A private directory for one test's files under the system's temporary
// directory, removed with everything in it when the object goes: tests never
// share a file name with another test run (another build tree, or the same
// tests started twice) and leave nothing behind. The one scratch directory
// of every folder's tests (ze_add_gtest puts this folder on their include
// path; a test library links ze_scratch):
//
//     ZeScratchDir scratch;             // /tmp/ze_scratch_XXXXXX
//     ZeScratchDir spaced("catlib ");   // /tmp/catlib XXXXXX (a blank in the path)
//     scratch.Write("a.txt", "text");   // its path
//
// The directory is made 0700 (mkdtemp), as a private runtime directory must
// be. Only the process that made it removes it: a death test's child that
// ends with exit() runs the destructors of statics (a directory kept for the
// whole test program) and must leave them to its parent.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

class ZeScratchDir {
public:
    explicit ZeScratchDir(const std::string& prefix = "ze_scratch_")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch directory from " + pattern);
        m_dir = pattern;
    }
    // A folder a test left without write permission is opened up first.
    ~ZeScratchDir()
    {
        namespace fs = std::filesystem;
        if (getpid() != m_owner)
            return;
        std::error_code ignored;
        if (fs::remove_all(m_dir, ignored) != static_cast<std::uintmax_t>(-1))
            return;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (fs::recursive_directory_iterator it(m_dir, fs::directory_options::skip_permission_denied, ignored), end;
             !ignored && it != end; it.increment(ignored))
            if (it->is_directory(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_dir, ignored);
    }
    ZeScratchDir(const ZeScratchDir&) = delete;
    ZeScratchDir& operator=(const ZeScratchDir&) = delete;

    const std::string& Path() const { return m_dir; }
    // The path of `name` inside the directory.
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // Writes text into the file name of this directory; returns its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = Path(name);
        std::ofstream out(path, std::ios::binary);
        out << text;
        return path;
    }

private:
    std::string m_dir;
    pid_t m_owner = getpid();
};
