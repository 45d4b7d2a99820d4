// A shell command started in a session of its own, with standard output and error in a pipe that
// the test reads. The test process adopts what the command leaves running, so that it can wait
// until every process of the session has ended; and it ends them all when the test is done with
// the command, an assertion that returns early included: those that went to a process group of
// their own too, and those it cannot adopt (qemu-user keeps no subreaper), found by the session.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "process_state.h"

namespace orb::testing {

class Spawned {
 public:
  // `input` is standard input: a file name, "/dev/null" unless told.
  explicit Spawned(const std::string& command, const std::string& input = "/dev/null") {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int ends[2];
    int exec_done[2];  // its end in the child closes at the exec, when the session is made
    if (pipe(ends) != 0 || pipe2(exec_done, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setsid();
      const int in = open(input.c_str(), O_RDONLY);
      if (in >= 0) dup2(in, 0);
      dup2(ends[1], 1);
      dup2(ends[1], 2);
      close(ends[0]);
      close(ends[1]);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    close(exec_done[1]);
    char byte;
    while (read(exec_done[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(exec_done[0]);
    output_fd_ = ends[0];
    fcntl(output_fd_, F_SETFL, O_NONBLOCK);
  }
  ~Spawned() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!GroupEnded(std::chrono::milliseconds(0)) && std::chrono::steady_clock::now() < until) {
      kill(-pid_, SIGKILL);
      for (const auto& [member, parent] : SessionMembers()) kill(member, SIGKILL);
      GroupEnded(std::chrono::milliseconds(20));
    }
    close(output_fd_);
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  pid_t pid() const { return pid_; }

  void Signal(int signal_number, bool whole_group) {
    kill(whole_group ? -pid_ : pid_, signal_number);
  }

  // Reaps every process of the session, the adopted ones included; true when none is left.
  bool GroupEnded(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      Drain();
      if (!status_) peak_kilobytes_ = std::max(peak_kilobytes_, HighWaterMark());
      int status = 0;
      const pid_t ended = waitpid(-pid_, &status, WNOHANG);
      if (ended == pid_) status_ = status;
      if (ended > 0) continue;
      if (ended < 0 && errno == ECHILD && SessionEnded()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Waits until the shell's process has become the program named `file_name` (the shell exec'd
  // it); true when it has.
  bool WaitForExec(const std::string& file_name, std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (Command(std::to_string(pid_)) != file_name.substr(0, kCommandLength)) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // The wait status of the shell's process (the program, when the shell exec'd it).
  std::optional<int> status() const { return status_; }
  // The largest resident size that the process reached, in kilobytes, as last seen while it
  // ran; the wait status's own figure would count the test process it was forked from.
  long peak_kilobytes() const { return peak_kilobytes_; }

  const std::string& Output() {
    Drain();
    return output_;
  }

 private:
  // The name of the program file the process last ran, as the kernel keeps it: under qemu-user
  // too, where the process's exe is the emulator. Empty once the process is gone.
  static constexpr std::size_t kCommandLength = 15;
  static std::string Command(const std::string& process) {
    std::string name = ProcFile("/proc/" + process + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }

  // Before its exec the child is a copy of the test process, and reads as large as that.
  long HighWaterMark() const {
    if (Command(std::to_string(pid_)) == Command("self")) return 0;
    std::istringstream status(ProcFile("/proc/" + std::to_string(pid_) + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
  }

  // The processes of the session, each with its parent, but zombies that another parent has yet
  // to reap: they run no more. The session's id is the shell's pid, which no other process gets
  // while the session has a member.
  std::vector<std::pair<pid_t, pid_t>> SessionMembers() const {
    std::vector<std::pair<pid_t, pid_t>> members;
    DIR* const proc = opendir("/proc");
    if (proc == nullptr) return members;
    while (const dirent* entry = readdir(proc)) {
      const pid_t member = static_cast<pid_t>(std::atol(entry->d_name));
      if (member <= 0) continue;
      // After the program's name: state, parent, group, session.
      const std::string stat = ProcFile("/proc/" + std::string(entry->d_name) + "/stat");
      const std::size_t name_end = stat.rfind(')');
      char state = 0;
      int parent = 0, group = 0, session = 0;
      if (name_end == std::string::npos ||
          std::sscanf(stat.c_str() + name_end + 1, " %c %d %d %d", &state, &parent, &group,
                      &session) != 4 ||
          session != pid_) {
        continue;
      }
      if (state != 'Z' || parent == getpid()) members.emplace_back(member, parent);
    }
    closedir(proc);
    return members;
  }

  // True when no process of the session is left; the ones adopted from groups of their own are
  // reaped here.
  bool SessionEnded() const {
    if (kill(-pid_, 0) == 0) return false;  // its own group has a process left
    bool ended = true;
    for (const auto& [member, parent] : SessionMembers()) {
      if (parent == getpid() && waitpid(member, nullptr, WNOHANG) == member) continue;
      ended = false;
    }
    return ended;
  }

  void Drain() {
    char buffer[4096];
    for (ssize_t n; (n = read(output_fd_, buffer, sizeof buffer)) > 0;) {
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::string output_;
  std::optional<int> status_;
  long peak_kilobytes_ = 0;
};

// A word for the shell, taken as it is.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// How a command that was waited for ended: its exit code (nothing when it did not end within
// the time, or a signal ended it) and what it wrote.
struct CommandResult {
  std::optional<int> exit_code;
  std::string output;
};

// Runs a shell command to its end, every process of its session included, within `timeout`.
inline CommandResult RunCommand(const std::string& command,
                                std::chrono::seconds timeout = std::chrono::seconds(60)) {
  Spawned run(command);
  CommandResult result;
  const bool ended = run.GroupEnded(timeout);
  result.output = run.Output();
  if (ended && run.status() && WIFEXITED(*run.status())) {
    result.exit_code = WEXITSTATUS(*run.status());
  }
  return result;
}

}  // namespace orb::testing
