// What /proc tells of a process or a thread of the tests, for waits on what it is doing, and a
// wait with a deadline for such a condition.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orb::testing {

// A file under /proc, whole; empty once its process is gone. Read with the system's calls: a
// stream throws when a read fails, as one of a process that ends meanwhile does (ESRCH).
inline std::string ProcFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// The fields of `proc`/stat after the program's name ("/proc/<pid>" or a thread's
// "/proc/self/task/<tid>"): state, ppid, pgrp, session, tty_nr, tpgid, ...; none once it is gone.
inline std::vector<std::string> StatFields(const std::string& proc) {
  const std::string stat = ProcFile(proc + "/stat");
  std::vector<std::string> fields;
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return fields;
  std::istringstream rest(stat.substr(name_end + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Asleep until something wakes it: waiting for input, a child, a lock or a timer.
inline bool Asleep(const std::string& proc) {
  const std::vector<std::string> fields = StatFields(proc);
  return !fields.empty() && fields[0] == "S";
}

// The calling thread's folder under /proc.
inline std::string ThisThread() {
  return "/proc/self/task/" + std::to_string(static_cast<long>(syscall(SYS_gettid)));
}

// Polls `condition` every `interval` until it holds or `timeout` passes; true when it holds.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::chrono::milliseconds interval = std::chrono::milliseconds(1)) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

// Polls until the file is there (or `timeout` passes); true when it is.
inline bool WaitForFile(const std::filesystem::path& file, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return std::filesystem::exists(file); }, timeout,
                   std::chrono::milliseconds(5));
}

// The processes whose current directory is `folder` or one below it: what a program started
// there (wine's included, which no process group of the test's holds) still runs.
inline std::vector<pid_t> ProcessesIn(const std::filesystem::path& folder) {
  std::error_code error;
  const std::string top = std::filesystem::weakly_canonical(folder, error).string() + "/";
  std::vector<pid_t> found;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    const std::string cwd = std::filesystem::read_symlink(entry->path() / "cwd", gone).string();
    if (!gone && (cwd + "/").starts_with(top)) found.push_back(std::stoi(name));
  }
  return found;
}

// A shell loop for a stand-in program that waits for `file` (a shell word) to be there, and
// gives up after `deadline`: one whose test went early, its folder with it, ends by itself.
inline std::string ShellWaitForFile(const std::string& file,
                                    std::chrono::seconds deadline = std::chrono::seconds(60)) {
  const std::string tries = std::to_string(deadline.count() * 50);
  return "tries=0; while [ ! -e " + file + " ] && [ $tries -lt " + tries +
         " ]; do sleep 0.02; tries=$((tries + 1)); done";
}

}  // namespace orb::testing
