// The system calls a piece of work makes, counted by tracing it in a child process.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace orb::testing {

// The system calls `work` makes, run in a forked child after `prepare`, which is not counted; -1
// when the child cannot be traced or fails. The start and the end of the count add a few calls
// of their own, the same at every count: compare two counts to take them out.
inline long CountedCalls(const std::function<void()>& prepare, const std::function<void()>& work) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    prepare();
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
    raise(SIGSTOP);
    work();
    _exit(0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  long calls = 0;
  bool entering = true;  // the stops at a call's entry and at its end alternate
  int signal = 0;        // a signal the child got, handed on to it
  for (;;) {
    ptrace(PTRACE_SYSCALL, child, nullptr, signal);
    signal = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? calls : -1;
    if (WIFSIGNALED(status)) return -1;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      if (entering) ++calls;
      entering = !entering;
    } else if (WSTOPSIG(status) != SIGSTOP) {
      signal = WSTOPSIG(status);
    }
  }
}

}  // namespace orb::testing
