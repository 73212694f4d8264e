// The report files of one zetune run: staged privately, published without
// replacing anything (see zetu_output.h).
#include "zetu_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "zeex_signal.h"
#include "zetu_msgids.h"
#include "zetu_scratch.h"

namespace {

[[noreturn]] void OutputFailed(const std::string& path, int error)
{
    zeex_signal_throw(ZETU_MSG_OUTPUT_FAILED, path.c_str(), std::strerror(error));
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
        const std::string from = m_staging + "/" + name;
        const std::string to = m_dir + "/" + name;
        if (::chmod(from.c_str(), 0600) != 0)
            OutputFailed(from, errno);
        // RENAME_NOREPLACE: whatever stands at the final name (a link
        // included) stays as it is and the rename fails.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                zeex_signal_throw(ZETU_MSG_IN_THE_WAY, to.c_str());
            OutputFailed(to, errno);
        }
        m_published.push_back(to);
    }
    return m_published;
}
