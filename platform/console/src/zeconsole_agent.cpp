// Runs the stand-in agent (tclsh8.6 on tcl/agent.tcl) in a child process:
// posix_spawn with an argument vector, the child's standard output and
// error read through pipes until both close, and a kill when the run
// outlives its timeout.
#include "zeconsole_agent.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace zeconsole {

namespace {

// Closes the descriptors it holds when it goes out of scope.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe()
    {
        if (pipe2(fd, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("the stand-in agent's pipe cannot be made: ") + std::strerror(errno));
    }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int i)
    {
        if (fd[i] >= 0)
            close(fd[i]);
        fd[i] = -1;
    }
};

// Reads what is there from `fd` into `out`; false at end of file.
bool drain(int fd, std::string& out)
{
    std::array<char, 8192> buffer;
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n > 0) {
        out.append(buffer.data(), static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

std::filesystem::path TclShell()
{
    return ZE_TCLSH;
}

std::filesystem::path StandInAgentScript()
{
    return ZE_STAND_IN_AGENT;
}

std::filesystem::path StandInSqlClient()
{
    return ZE_KVSQL;
}

namespace {

// The console's environment without its repository password: the agent
// never logs on to the repository, and a child's environment is readable by
// every process of its user.
std::vector<std::string> AgentEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "KITVANE_REPOSITORY_PASSWORD=", 28) != 0)
            env.emplace_back(*e);
    }
    return env;
}

}  // namespace

AgentRun RunTclShell(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds timeout)
{
    Pipe out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    std::string shell = TclShell().string();
    std::vector<char*> argv{shell.data()};
    std::vector<std::string> copies(arguments);
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment = AgentEnvironment();
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    int failed = posix_spawn(&pid, shell.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("the stand-in agent cannot be started with " + shell + ": " + std::strerror(failed));
    out.closeEnd(1);
    err.closeEnd(1);

    AgentRun run;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    bool outOpen = true, errOpen = true, timedOut = false;
    while (outOpen || errOpen) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        std::array<pollfd, 2> fds{{{outOpen ? out.fd[0] : -1, POLLIN, 0}, {errOpen ? err.fd[0] : -1, POLLIN, 0}}};
        int ready = poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0)
            outOpen = drain(out.fd[0], run.output);
        if (fds[1].revents != 0)
            errOpen = drain(err.fd[0], run.errors);
    }
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (timedOut) {
        long ms = static_cast<long>(timeout.count());
        std::string limit = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
        throw std::runtime_error("the stand-in agent did not finish within its timeout of " + limit +
                                 " and was killed");
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

AgentRun RunStandInAgent(const std::filesystem::path& directory, const std::filesystem::path& hostDescription,
                         const std::filesystem::path& jobScript, std::chrono::milliseconds timeout)
{
    return RunTclShell(directory, {StandInAgentScript().string(), hostDescription.string(), jobScript.string()},
                       timeout);
}

}  // namespace zeconsole
