// orbmaint-run on a POSIX host: the hand-off runner of handoff_run.h with this host's files and
// its way of starting a program.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/drive_table.h"
#include "handoff_run.h"
#include "hosts/posix/child_process.h"
#include "hosts/posix/posix_files.h"
#include "hosts/posix/posix_process.h"
#include "hosts/posix/program_search.h"

namespace {

namespace fs = std::filesystem;
using orb::handoff::MaintEnd;
using orb::handoff::WriteTime;

constexpr const char* kRetryVariable = "ORB_HANDOFF_RETRY";

// Answers the runner's requests with POSIX calls. The methods share files_: SettingsName pins the
// program folder in it, so a lookup through Files() can depend on that call having come first.
// Failed system calls come back as values, such as an empty optional or the words of strerror,
// which the runner puts into its refusals.
class PosixRunnerHost final : public orb::handoff::RunnerHost {
 public:
  orb::host::FileServices& Files() override { return files_; }

  std::string AbsolutePath(const std::string& host_path) override {
    // Works on the text alone, so the file need not exist and links are not resolved: from
    // /srv/bbs, "./ORB.CFG" gives "/srv/bbs/ORB.CFG".
    return fs::absolute(host_path).lexically_normal().string();
  }

  std::string SettingsName(const std::string& host_path) override {
    // The path must already be absolute: a bare "ORB.CFG" has an empty parent_path(), and no real
    // folder would be pinned.
    files_.PinProgramFolder(fs::path(host_path).parent_path().string());
    return DosName(host_path);
  }

  std::string DosName(const std::string& host_path) override {
    return orb::posix::HostPathToDos(host_path);
  }

  bool Missing(const std::string& host_path) override {
    struct stat status {};
    // lstat does not follow a link, so a dangling one counts as present. So does a name that
    // cannot be examined, for example with EACCES; otherwise Run could report that there is no
    // batch or take a claim's name as free.
    return lstat(host_path.c_str(), &status) != 0 && errno == ENOENT;
  }

  std::optional<std::string> ReadSmallFile(const std::string& host_path, std::size_t largest,
                                           std::string& why) override {
    const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      why = std::strerror(errno);
      return std::nullopt;
    }
    std::string bytes;
    struct stat status {};
    // Asked of the open descriptor, so the answer is about the file being read even if the path is
    // renamed meanwhile.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      why = "not a regular file";
    } else {
      std::array<char, 1024> buffer{};
      for (;;) {
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
          why = std::strerror(errno);
          break;
        }
        if (count == 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        // Exactly `largest` bytes pass. With a limit of 2000, reads of 1024 and 976 are accepted
        // and one more byte refuses the file, so no more than one buffer beyond the limit is held.
        if (bytes.size() > largest) {
          why = "larger than a hand-off batch can be";
          break;
        }
      }
    }
    close(fd);
    // `why` doubles as the failure flag, so the caller must pass it in empty; bytes read before a
    // failure are dropped.
    if (!why.empty()) return std::nullopt;
    return bytes;
  }

  std::optional<WriteTime> RegularFileTime(const std::string& host_path) override {
    struct stat status {};
    // Unlike Missing, this follows a link: the time compared is that of the file it leads to.
    if (stat(host_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return WriteTime{status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  }

  // `wanted` (a path when it holds "/"), or else the first of `names`, looked for in the current
  // directory and then on PATH, as the command interpreter looked.
  std::optional<std::string> FindProgram(const std::optional<std::string>& wanted,
                                         std::span<const std::string_view> names) override {
    if (wanted && wanted->find('/') != std::string::npos) {
      if (orb::posix::IsExecutableFile(*wanted)) return *wanted;
      return std::nullopt;
    }
    std::vector<std::string> directories{"."};
    if (const char* path = std::getenv("PATH")) {
      for (std::string& directory : orb::posix::SearchDirectories(path)) {
        directories.push_back(std::move(directory));
      }
    }
    // The folder counts before the name: the second of `names` in the current directory wins over
    // the first of them on PATH.
    for (const std::string& directory : directories) {
      if (wanted) {
        if (auto found = orb::posix::FindInDirectory(directory, *wanted)) return found;
        continue;
      }
      for (const std::string_view name : names) {
        if (auto found = orb::posix::FindInDirectory(directory, name)) return found;
      }
    }
    return std::nullopt;
  }

  MaintEnd RunProgram(const std::string& program, const std::string& first,
                      const std::string& second, bool retry) override {
    // The child takes our environment; the runner starts nothing else meanwhile.
    if (retry) {
      setenv(kRetryVariable, "1", 1);
    } else {
      // Run can hand on a dead runner's claim and then today's batch in one process, so the flag
      // of the first call must not reach the second program.
      unsetenv(kRetryVariable);
    }
    const orb::posix::StartedProgram started =
        orb::posix::StartProgram(program, {program, first, second});
    // A negative pid means that nothing ran, which the runner reports as kNoMaint instead of
    // kMaintFailed.
    if (started.pid < 0) return {false, false, std::strerror(started.error)};
    const int status = orb::posix::WaitForProgram(started.pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, true, ""};
    return {true, false,
            WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : std::string("signal ") + strsignal(WTERMSIG(status))};
  }

  std::string Rename(const std::string& from, const std::string& to) override {
    if (rename(from.c_str(), to.c_str()) == 0) return "";
    return std::strerror(errno);
  }

  std::string_view SearchedPlaces() override { return "the current directory or on PATH"; }

 private:
  // An unset variable gives nothing and an empty one an empty string, so the drive table can tell
  // them apart.
  orb::posix::PosixFiles files_{orb::dos::DriveTable::FromEnvironment([](const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  })};
};

}  // namespace

int main(int argc, char** argv) {
  // Must outlive Run, whose lock is held through this host's file services until Run returns.
  PosixRunnerHost host;
  return orb::handoff::Run(argc, argv, host);
}
