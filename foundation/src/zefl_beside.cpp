// A file written beside its final name (see zefl_beside.h).
#include "zefl_beside.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "zeex_exception.h"
#include "zefl_file.h"
#include "zeex_signal.h"
#include "zemm_message.h"

namespace {

[[noreturn]] void BesideRefused(int errnum, const std::string& name)
{
    throw ZEEX_FileError(zemm_signal_errno(errnum, ZEST_String(name.c_str())));
}

// The text with every occurrence of from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

ZEFL_BesideFile::ZEFL_BesideFile(const std::string& final_name)
{
    ZEST_String completed;
    zefl_construct_filename(completed, ZEST_String(final_name.c_str()), ZEST_String("report.lis"), 1);
    m_final = std::string(completed.View());
    const std::size_t slash = m_final.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_final.substr(0, slash + 1);
    std::string pattern = dir + ".zefl-XXXXXX.tmp";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemps(buffer.data(), 4);
    if (fd < 0)
        BesideRefused(errno, m_final);
    ::close(fd);
    m_temp = buffer.data();
}

ZEFL_BesideFile::~ZEFL_BesideFile()
{
    if (!m_published)
        ::unlink(m_temp.c_str());
}

void ZEFL_BesideFile::Write(const std::function<void(const std::string& temp)>& writer)
{
    try {
        writer(m_temp);
    } catch (...) {
        for (long i = 0; i < ZEMM_Message::Count(); ++i) {
            ZEMM_Message* message = ZEMM_Message::Pending(i);
            std::vector<std::string> args;
            bool named = false;
            for (int a = 0; a < message->ArgCount(); ++a) {
                args.emplace_back(message->Arg(a).View());
                named = named || args.back().find(m_temp) != std::string::npos;
            }
            if (!named)
                continue;
            message->ClearArgs();
            for (const std::string& arg : args)
                message->AddArg(Replaced(arg, m_temp, m_final).c_str());
        }
        throw;
    }
}

void ZEFL_BesideFile::Publish(bool replace)
{
    if (::chmod(m_temp.c_str(), S_IRUSR | S_IWUSR) != 0)
        BesideRefused(errno, m_final);
    if (replace) {
        // Only a regular file is replaced: a link, a directory or a device
        // of that name stays.
        struct stat st { };
        if (::lstat(m_final.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            BesideRefused(EEXIST, m_final);
        if (::rename(m_temp.c_str(), m_final.c_str()) != 0)
            BesideRefused(errno, m_final);
    } else if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_final.c_str(), RENAME_NOREPLACE) != 0) {
        BesideRefused(errno, m_final);
    }
    m_published = true;
}
