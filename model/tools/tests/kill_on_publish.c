/* Loaded into zetune by its tests (LD_PRELOAD) to stop a run at a chosen
 * point of its publication: renameat2 renames as usual, then, on the n-th
 * rename into a name beginning with "ROAD_" (n from the environment variable
 * ZETUNE_TEST_KILL_AT_RENAME), the process is killed with SIGKILL, as a user
 * or the system would kill it there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags)
{
    static int (*real)(int, const char*, int, const char*, unsigned int);
    static int renamed;
    if (real == NULL)
        real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    const int result = real(olddirfd, oldpath, newdirfd, newpath, flags);
    const char* base = strrchr(newpath, '/');
    base = base != NULL ? base + 1 : newpath;
    const char* at = getenv("ZETUNE_TEST_KILL_AT_RENAME");
    if (result == 0 && at != NULL && strncmp(base, "ROAD_", 5) == 0 && ++renamed == atoi(at))
        kill(getpid(), SIGKILL);
    return result;
}
