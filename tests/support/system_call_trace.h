// A built program's system calls as strace records them, one line each, for the tests that check
// the order in which its work reaches the disk or kill it at each of its calls.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orb::testing {

// Why strace cannot show a run here, or nothing when it can.
inline std::string WhyNoTrace() {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    return "strace is not installed (scripts/install-deps installs it)";
  }
  if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) {
    return "strace cannot trace here (no ptrace for this process)";
  }
  return {};
}

// The lines of a trace file, one system call each.
inline std::vector<std::string> TraceLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the line (of a trace taken with -f, each line led by a process id) is a call of
// `call`.
inline bool IsCall(const std::string& line, const std::string& call) {
  const std::size_t blank = line.find_first_of(' ');
  if (blank == std::string::npos) return false;
  const std::size_t name = line.find_first_not_of(' ', blank);
  return name != std::string::npos && line.compare(name, call.size() + 1, call + "(") == 0;
}

// The first line at or after `from` that the test takes; lines.size() when none does.
template <class Test>
std::size_t FirstFrom(const std::vector<std::string>& lines, std::size_t from, Test test) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (test(lines[i])) return i;
  }
  return lines.size();
}

// The sanitized build's leak check cannot work under ptrace.
inline constexpr const char* kTracedSanitizer =
    "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";

}  // namespace orb::testing
