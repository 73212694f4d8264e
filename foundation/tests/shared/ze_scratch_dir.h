// A private directory for one test's files under the system's temporary
// directory, removed with everything in it when the object goes: tests never
// share a file name with another test run (another build tree, or the same
// tests started twice) and leave nothing behind.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

class ZeScratchDir {
public:
    ZeScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ze_scratch_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch directory from " + pattern);
        m_dir = pattern;
    }
    ~ZeScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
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
};
