// Runs a piece of the test in a child process: one that may block for good, or that changes the
// process in a way the test process must not keep. The child's answer is its exit status.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

namespace orb::testing {

// The exit status of `body` run in a child; nothing when the child did not end by itself within
// `deadline` (it is then killed) or ended by a signal.
inline std::optional<int> ExitStatusOf(const std::function<int()>& body,
                                       std::chrono::milliseconds deadline) {
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) _exit(body());
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 || std::chrono::steady_clock::now() >= until) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// A child process of the test that is killed and reaped when the scope ends, however it ends: an
// assertion that returns early leaves no child behind.
class ReapedChild {
 public:
  explicit ReapedChild(pid_t pid) : pid_(pid) {}
  ~ReapedChild() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ReapedChild(const ReapedChild&) = delete;
  ReapedChild& operator=(const ReapedChild&) = delete;

 private:
  pid_t pid_;
};

}  // namespace orb::testing
