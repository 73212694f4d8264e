// The files of a product's directory that an edit replaces, kept under a
// second name (a hard link, else a copy) until the edit is complete: the
// edit's files are each written beside their old one and renamed into place,
// so the kept name still holds the old content and a failed edit renames it
// back.
#pragma once

#include <string>
#include <vector>

namespace gant {

class KeptFiles {
public:
    // Keeps `names` (those that exist) of `directory` as NAME.kept; a kept
    // name left by an earlier run is replaced.
    KeptFiles(std::string directory, const std::vector<std::string>& names);
    // Drops the kept names unless restore ran (the edit is complete).
    ~KeptFiles();
    KeptFiles(const KeptFiles&) = delete;
    KeptFiles& operator=(const KeptFiles&) = delete;

    // Whether every file was kept; else the file that could not be.
    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Puts the kept files back under their names.
    void restore();
    // The edit is complete: the kept names go.
    void drop();

private:
    std::string directory_;
    std::vector<std::string> kept_;
    std::string failure_;
};

}  // namespace gant
