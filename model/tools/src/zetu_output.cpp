// The report files of one zetune run: staged privately, published without
// replacing anything (see zetu_output.h).
#include "zetu_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "zeex_signal.h"
#include "zetu_msgids.h"
#include "zetu_scratch.h"

namespace {

[[noreturn]] void OutputFailed(const std::string& path, int error)
{
    zeex_signal_throw(ZETU_MSG_OUTPUT_FAILED, path.c_str(), std::strerror(error));
}

// Makes the staged file at from owner-only and renames it to to, replacing
// nothing (RENAME_NOREPLACE: whatever stands at to, a link included, stays
// as it is). Returns 0, or the errno of the failure (EEXIST: something is
// in the way) with *failed the path it concerns.
int PublishOne(const std::string& from, const std::string& to, std::string* failed)
{
    if (::chmod(from.c_str(), 0600) != 0) {
        *failed = from;
        return errno;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        *failed = to;
        return errno;
    }
    return 0;
}

// The session a staging directory names: its id and name; false without
// one (or with a file that does not hold them).
bool StagedSession(const std::string& staging, long* id, std::string* name)
{
    std::ifstream in(staging + "/" + ZETU_OUTPUT_SESSION);
    return static_cast<bool>(in >> *id >> *name);
}

}  // namespace

ZETU_Output::ZETU_Output(std::string dir) : m_dir(std::move(dir))
{
    m_staging = zetu_make_scratch(m_dir, ZETU_OUTPUT_SCRATCH, &m_lock);
}

ZETU_Output::~ZETU_Output()
{
    if (!m_keep) {
        for (const std::string& path : m_published)
            ::unlink(path.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(m_staging, ec);
    ::close(m_lock);
}

void ZETU_Output::CheckFree(const std::string& name) const
{
    const std::string path = m_dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0)
        zeex_signal_throw(ZETU_MSG_IN_THE_WAY, path.c_str());
    if (errno != ENOENT)
        OutputFailed(path, errno);
}

void ZETU_Output::CheckStagedFree() const
{
    for (const std::string& name : m_names)
        CheckFree(name);
}

std::string ZETU_Output::Staged(const std::string& name)
{
    m_names.push_back(name);
    return m_staging + "/" + name;
}

void ZETU_Output::Adopt(const std::string& path, const std::string& name)
{
    const std::string to = Staged(name);
    if (::rename(path.c_str(), to.c_str()) != 0)
        OutputFailed(to, errno);
}

std::string ZETU_Output::Scratch()
{
    const std::string path = m_staging + "/.scratch";
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        OutputFailed(path, errno);
    return path;
}

std::vector<std::string> ZETU_Output::Publish()
{
    for (const std::string& name : m_names) {
        const std::string to = m_dir + "/" + name;
        std::string failed;
        if (const int error = PublishOne(m_staging + "/" + name, to, &failed)) {
            if (error == EEXIST)
                zeex_signal_throw(ZETU_MSG_IN_THE_WAY, to.c_str());
            OutputFailed(failed, error);
        }
        m_published.push_back(to);
    }
    return m_published;
}

void ZETU_Output::ForSession(long id, const std::string& name)
{
    // Written under a temporary name and renamed, so that a run killed
    // while writing it leaves no half name behind.
    const std::string path = m_staging + "/" + ZETU_OUTPUT_SESSION;
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << ' ' << name << '\n';
        out.close();
        if (!out)
            OutputFailed(temporary, errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        OutputFailed(path, errno);
}

std::vector<ZETU_Leftover> zetu_finish_publications(const std::string& dir,
                                                    const std::function<bool(long, const std::string&)>& committed)
{
    std::vector<ZETU_Leftover> taken;
    const auto staging = [](std::string_view name) { return name.starts_with(ZETU_OUTPUT_SCRATCH); };
    zetu_take_leftovers(dir, staging, [&](const std::string& path) {
        ZETU_Leftover leftover;
        leftover.staging = path;
        long id = 0;
        if (!StagedSession(path, &id, &leftover.session) || !committed(id, leftover.session)) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
            leftover.removed = !ec;
            taken.push_back(std::move(leftover));
            return;
        }
        // The staged files, by name; the session file and the writers'
        // private directory begin with ".".
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path, ec))
            if (!e.path().filename().string().starts_with("."))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (!leftover.blocked.empty()) {
                ++leftover.waiting;
                continue;
            }
            std::string failed;
            if (const int error = PublishOne(path + "/" + name, dir + "/" + name, &failed)) {
                leftover.blocked = failed;
                leftover.reason = error == EEXIST ? "" : std::strerror(error);
                ++leftover.waiting;
                continue;
            }
            leftover.published.push_back(dir + "/" + name);
        }
        if (leftover.blocked.empty())
            std::filesystem::remove_all(path, ec);
        taken.push_back(std::move(leftover));
    });
    return taken;
}
