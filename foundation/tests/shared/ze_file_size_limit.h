// A disk that fills up, for the tests of writers: while a ZeFileSizeLimit
// lives, no file of the process may grow past the given size (a write past
// it fails with EFBIG, the signal it would raise ignored), as on a disk with
// that much room left; the old limit comes back when it goes.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

class ZeFileSizeLimit {
public:
    explicit ZeFileSizeLimit(std::size_t bytes)
    {
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ZeFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_handler);
    }
    ZeFileSizeLimit(const ZeFileSizeLimit&) = delete;
    ZeFileSizeLimit& operator=(const ZeFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    sighandler_t m_handler = SIG_DFL;
};
