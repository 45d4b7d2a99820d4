#include "hosts/posix/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace orb::posix {

int WaitForProgram(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

StartedProgram StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                            int input, int output) {
  // Everything the child needs is ready before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string shell = "/bin/sh";
  std::string script = program;
  std::vector<char*> shell_argv{shell.data(), script.data()};
  shell_argv.insert(shell_argv.end(), argv.begin() + (words.empty() ? 0 : 1), argv.end());

  // Carries errno from a failed exec; closed by a successful one. Above the standard files, so
  // that the child's dup2 onto 0, 1 and 2 cannot meet it.
  std::array<int, 2> status_pipe{};
  using Failed = StartedProgram::Failed;
  if (pipe2(status_pipe.data(), O_CLOEXEC) != 0) return {-1, Failed::kPipe, errno};
  for (int& end : status_pipe) {
    if (end > 2) continue;
    const int moved = fcntl(end, F_DUPFD_CLOEXEC, 3);
    close(end);
    end = moved;
  }
  if (status_pipe[0] < 0 || status_pipe[1] < 0) {
    const int error = errno;
    for (const int end : status_pipe) {
      if (end >= 0) close(end);
    }
    return {-1, Failed::kPipe, error};
  }

  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(status_pipe[0]);
    close(status_pipe[1]);
    return {-1, Failed::kFork, error};
  }
  if (pid == 0) {
    if (input >= 0) dup2(input, 0);
    if (output >= 0) {
      dup2(output, 1);
      dup2(output, 2);
    }
    // An ignored signal stays ignored across exec, and a blocked one stays blocked.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGPIPE, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program.c_str(), argv.data(), environ);
    if (errno == ENOEXEC) execve(shell.c_str(), shell_argv.data(), environ);
    const int exec_error = errno;
    [[maybe_unused]] const ssize_t ignored = write(status_pipe[1], &exec_error, sizeof exec_error);
    _exit(127);
  }
  close(status_pipe[1]);
  int exec_error = 0;
  ssize_t count;
  do {
    count = read(status_pipe[0], &exec_error, sizeof exec_error);
  } while (count < 0 && errno == EINTR);
  close(status_pipe[0]);
  if (count == static_cast<ssize_t>(sizeof exec_error)) {
    WaitForProgram(pid);
    return {-1, Failed::kExec, exec_error};
  }
  return {pid, Failed::kNothing, 0};
}

}  // namespace orb::posix
