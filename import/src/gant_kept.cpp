// Files kept under a second name while an edit replaces them.
#include "gant_kept.h"

#include "gant_paths.h"

#include <unistd.h>

#include <cstdio>

namespace gant {

KeptFiles::KeptFiles(std::string directory, const std::vector<std::string>& names) : directory_(std::move(directory))
{
    for (const std::string& name : names) {
        const std::string path = directory_ + "/" + name;
        if (::access(path.c_str(), F_OK) != 0) {
            continue;
        }
        const std::string keep = path + ".kept";
        ::unlink(keep.c_str());
        if (::link(path.c_str(), keep.c_str()) != 0 && !copyFile(path, keep, false)) {
            failure_ = path;
            drop();
            return;
        }
        kept_.push_back(name);
    }
}

KeptFiles::~KeptFiles()
{
    drop();
}

void KeptFiles::restore()
{
    for (const std::string& name : kept_) {
        const std::string path = directory_ + "/" + name;
        // When the file was not replaced the two names are one file, and
        // the rename leaves both: the kept name goes then.
        std::rename((path + ".kept").c_str(), path.c_str());
        ::unlink((path + ".kept").c_str());
    }
    kept_.clear();
}

void KeptFiles::drop()
{
    for (const std::string& name : kept_) {
        ::unlink((directory_ + "/" + name + ".kept").c_str());
    }
    kept_.clear();
}

}  // namespace gant
