// The lock of a release: a run that changes a release (a product import, a
// properties edit) holds it from before it reads the release until it has
// written what it changed, so that two runs never write one package from two
// readings of it. It is an advisory lock (flock) on the release directory
// itself: nothing is written into the release for it, and the system drops
// it when the process ends, however it ends.
#pragma once

#include <string>
#include <vector>

namespace catlib {

class ReleaseLock {
public:
    ReleaseLock() = default;
    // Drops the lock; the directories Take made go again when they are
    // empty (a run that kept nothing leaves no release directory behind).
    ~ReleaseLock();
    ReleaseLock(const ReleaseLock&) = delete;
    ReleaseLock& operator=(const ReleaseLock&) = delete;

    // Takes the lock of the release directory `directory` without waiting;
    // with `create`, makes the directory (and its missing parents) first.
    // kOk; kReleaseBusy when another process holds it (Holder names it when
    // the system tells); kUnreadable when the directory cannot be opened.
    int Take(const std::string& directory, bool create);
    // The process id of the holder found by a refused Take, or 0.
    long Holder() const { return holder_; }

private:
    int fd_ = -1;
    long holder_ = 0;
    std::vector<std::string> made_;  // innermost first
};

}  // namespace catlib
