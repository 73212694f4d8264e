// Test helpers of the product import: a temporary directory removed at the
// end of the test, file writing and reading, and the entries of a ZIP archive.
#pragma once

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ze_scratch_dir.h"

namespace gant::test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, whose name holds
// a blank; removed with everything in it when the object goes.
class TempDir {
public:
    const fs::path& path() const { return path_; }
    std::string str(const std::string& relative = {}) const
    {
        return relative.empty() ? path_.string() : (path_ / relative).string();
    }

private:
    ZeScratchDir scratch_{"gant test "};
    fs::path path_ = scratch_.Path();
};

// Writes `content` to `path`, creating its directories.
inline void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The entries of an archive, name -> content ("/" ending names map to "").
inline std::map<std::string, std::string> zipEntries(const std::string& archivePath)
{
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot open archive " + archivePath);
    }
    std::map<std::string, std::string> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        std::string content;
        if (name.back() != '/') {
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            char buffer[8192];
            zip_int64_t n;
            while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
                content.append(buffer, static_cast<std::size_t>(n));
            }
            zip_fclose(file);
        }
        entries[name] = content;
    }
    zip_discard(archive);
    return entries;
}

// The names of the entries of an archive, in name order.
inline std::vector<std::string> zipNames(const std::string& archivePath)
{
    std::vector<std::string> names;
    for (const auto& [name, content] : zipEntries(archivePath)) {
        names.push_back(name);
    }
    return names;
}

// An absolute path as its entry name (without the leading "/").
inline std::string entryName(const fs::path& path)
{
    return path.string().substr(1);
}

// The names in a directory, sorted (to see that nothing was left behind).
inline std::vector<std::string> listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace gant::test
