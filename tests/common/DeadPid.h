// The PID of a process that has ended, for tests of what a killed writer leaves behind: no process has it
// until the system hands it out again. Depends on POSIX fork and waitpid.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Engine {

inline pid_t DeadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace Engine
