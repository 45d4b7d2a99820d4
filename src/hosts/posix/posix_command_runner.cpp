#include "hosts/posix/posix_command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "dos/dos_names.h"
#include "dos/failures.h"
#include "hosts/posix/child_process.h"
#include "hosts/posix/errno_map.h"
#include "hosts/posix/program_search.h"
#include "text/cp437.h"

namespace orb::posix {

namespace {

constexpr std::size_t kLongestCommandLine = 124;
constexpr std::string_view kBadCommand = "Bad command or file name\r\n";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool HasDrivePrefix(std::string_view word) {
  return !dos::DrivePrefix(word).empty();
}

// A program word with a folder or drive names its file; a bare one is looked for on PATH.
bool NamesItsFile(std::string_view word) {
  return word.find_first_of("\\/") != std::string_view::npos || HasDrivePrefix(word);
}

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The child's 0, 1 and 2 are made with dup2, which keeps the close-on-exec flag of a descriptor
// duplicated onto itself; so none of ours may be one of them when our own standard files are
// closed.
host::DosError AboveStandardFiles(Descriptor& descriptor) {
  if (descriptor.get() > 2) return host::kOk;
  const int moved = fcntl(descriptor.get(), F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return DosErrorFromErrno(errno);
  descriptor = Descriptor(moved);
  return host::kOk;
}

host::DosError MakePipe(Descriptor& read_end, Descriptor& write_end) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) return DosErrorFromErrno(errno);
  read_end = Descriptor(ends[0]);
  write_end = Descriptor(ends[1]);
  const host::DosError moved = AboveStandardFiles(read_end);
  return moved != host::kOk ? moved : AboveStandardFiles(write_end);
}

// The program's output goes to a file in memory that the run reads as it grows, where the host
// can make one, rather than to a pipe: a run killed meanwhile leaves the program writing to a file
// still, so it never dies of a broken pipe mid-write and finishes its work (an archiver renames
// its archive into place or removes its temporary file). The same descriptor is the program's
// output and, read at offsets of our own, ours.
Descriptor MakeOutputFile() {
#if defined(__linux__)
  Descriptor file(memfd_create("orb-output", MFD_CLOEXEC));
  if (file.get() >= 0 && AboveStandardFiles(file) == host::kOk) return file;
#endif
  return {};
}

// A descriptor that becomes readable when the process ends; none where the host has no such
// thing.
Descriptor EndingOf(pid_t pid) {
#if defined(SYS_pidfd_open)
  return Descriptor(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
#else
  static_cast<void>(pid);
  return {};
#endif
}

// Hands on what the program writes to `file` as it comes, until the program has ended and all
// it wrote is read; reaps it then (its pid in `child` becomes -1).
void FollowOutputFile(int file, pid_t& child, const std::function<void(std::string_view)>& output) {
  const Descriptor ending = EndingOf(child);
  std::array<char, 4096> buffer{};
  off_t offset = 0;
  bool ended = false;
  int pause_ms = 1;
  for (;;) {
    const ssize_t count = pread(file, buffer.data(), buffer.size(), offset);
    if (count < 0 && errno == EINTR) continue;
    if (count > 0) {
      offset += count;
      // What is read is given back to memory; the size stays, so the program writes on after it.
      fallocate(file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, offset & ~off_t{4095});
      output(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      pause_ms = 1;
      continue;
    }
    if (count < 0 || ended) return;
    const pid_t reaped = waitpid(child, nullptr, WNOHANG);
    if (reaped == child || (reaped < 0 && errno == ECHILD)) {
      child = -1;
      ended = true;  // one more read for what it wrote last
      continue;
    }
    // Nothing new yet: a wait that its end cuts short, and longer while it stays quiet.
    pollfd wait_for_end{ending.get(), POLLIN, 0};
    if (ending.get() < 0 || poll(&wait_for_end, 1, pause_ms) < 0) {
      timespec pause{0, pause_ms * 1000000L};
      nanosleep(&pause, nullptr);
    }
    pause_ms = std::min(pause_ms * 2, 16);
  }
}

// Waits for the child however Run is left, a throwing `output` included; the pipe is closed
// first (it is declared later), so a child that goes on writing is not left blocked.
struct Reaper {
  pid_t pid = -1;
  ~Reaper() {
    if (pid > 0) WaitForProgram(pid);
  }
};

// The words of a DOS command line: split at blanks, which have no quoting.
std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < command_line.size()) {
    while (i < command_line.size() && IsBlank(command_line[i])) ++i;
    const std::size_t start = i;
    while (i < command_line.size() && !IsBlank(command_line[i])) ++i;
    if (i > start) words.emplace_back(command_line.substr(start, i - start));
  }
  return words;
}

}  // namespace

PosixCommandRunner::PosixCommandRunner(host::FileServices& files, const std::string& search_path)
    : files_(files),
      search_path_(search_path),
      search_directories_(SearchDirectories(search_path)) {}

std::optional<std::string> PosixCommandRunner::FindProgram(const std::string& word) {
  if (NamesItsFile(word)) {
    const host::DosResult<std::string> path = files_.HostPath(word);
    if (path.ok() && IsExecutableFile(path.value)) return path.value;
    return std::nullopt;
  }
  const std::string host_name = text::cp437::TextToUtf8(word);
  for (const std::string& directory : search_directories_) {
    if (std::optional<std::string> found = FindInDirectory(directory, host_name)) return found;
  }
  return std::nullopt;
}

std::string PosixCommandRunner::Searched(const std::string& word) {
  if (NamesItsFile(word)) {
    const host::DosResult<std::string> path = files_.HostPath(word);
    return path.ok() ? path.value : text::cp437::TextToUtf8(word);
  }
  return "PATH " + search_path_;
}

// A word that names no DOS file still reaches the program as host text, in UTF-8.
std::string PosixCommandRunner::HostArgument(const std::string& word) {
  if (word.find('\\') == std::string::npos && !HasDrivePrefix(word)) {
    return text::cp437::TextToUtf8(word);
  }
  const host::DosResult<std::string> path = files_.HostPath(word);
  return path.ok() ? path.value : text::cp437::TextToUtf8(word);
}

host::DosError PosixCommandRunner::Run(std::string_view command_line,
                                       const std::function<void(std::string_view)>& output) {
  not_found_.reset();
  if (command_line.size() > kLongestCommandLine) return dos::ILLEGAL_FUNCTION_CALL;
  std::vector<std::string> words = SplitCommandLine(command_line);
  if (words.empty()) return host::kOk;
  const std::optional<std::string> program = FindProgram(words.front());
  if (!program) {
    not_found_ =
        host::ProgramNotFound{text::cp437::TextToUtf8(words.front()), Searched(words.front())};
    output(kBadCommand);
    return host::kOk;
  }
  for (std::size_t i = 1; i < words.size(); ++i) words[i] = HostArgument(words[i]);

  Reaper child;
  Descriptor null_input(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (null_input.get() < 0) return DosErrorFromErrno(errno);
  if (const host::DosError moved = AboveStandardFiles(null_input); moved != host::kOk) return moved;
  Descriptor output_read, output_write;
  const Descriptor output_file = MakeOutputFile();
  if (output_file.get() < 0) {
    if (const host::DosError made = MakePipe(output_read, output_write); made != host::kOk)
      return made;
  }
  const int child_output = output_file.get() >= 0 ? output_file.get() : output_write.get();

  const StartedProgram started = StartProgram(*program, words, null_input.get(), child_output);
  using Failed = StartedProgram::Failed;
  if (started.failed == Failed::kPipe) return DosErrorFromErrno(started.error);
  if (started.failed == Failed::kFork) return dos::OUT_OF_MEMORY;
  child.pid = started.pid;
  null_input.Reset();
  output_write.Reset();

  if (output_file.get() >= 0) {
    FollowOutputFile(output_file.get(), child.pid, output);
  } else {
    std::array<char, 4096> buffer{};
    for (;;) {
      const ssize_t count = read(output_read.get(), buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      output(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
  }
  // A program that is there but cannot be started (its interpreter missing, no right to run it)
  // is reported as the command interpreter reports a command it cannot run, and the run goes on.
  if (started.failed == Failed::kExec) {
    output(words.front() + ": cannot execute: " + std::strerror(started.error) + "\r\n");
  }
  return host::kOk;
}

}  // namespace orb::posix
