// orbmaint-run: does on Linux what the DOS command interpreter did with ZUZIROD.UDO. It reads
// the hand-off batch, finds the nodelist and the archive it names in the folders of the site's
// ORB.CFG, and runs the operator's maintenance program (ORBMaint.BAT's counterpart) with their
// host paths. A batch is handed on once: after the program succeeds it becomes ZUZIROD.UDO.done.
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
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "dos/dos_files.h"
#include "dos/dos_names.h"
#include "dos/drive_table.h"
#include "dos/failures.h"
#include "dos/traps.h"
#include "hosts/posix/posix_files.h"
#include "hosts/posix/posix_process.h"
#include "hosts/posix/program_search.h"
#include "run/archive_step.h"
#include "text/cp437.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orb::platform::EqualsIgnoringCase;

// The exit statuses, as the manual page lists them.
enum Status {
  kDone = 0,           // handed on, or no batch: nothing to do
  kMaintFailed = 1,    // the maintenance program failed; the batch stays
  kUsage = 2,          // a wrong command line
  kBadBatch = 3,       // the batch cannot be read or is no hand-off batch
  kBadSettings = 4,    // the settings file cannot be read
  kFilesNotReady = 5,  // a named file is missing, or the archive is older than the nodelist
  kNoMaint = 6,        // the maintenance program is not found or cannot be started
  kNotMarked = 7,      // the program succeeded, but the batch could not be marked done
};

constexpr std::string_view kMe = "orbmaint-run";
constexpr std::string_view kDoneSuffix = ".done";
// A hand-off batch is three short lines; anything much larger is not one.
constexpr std::size_t kLargestBatch = 4096;
// The maintenance program's names when --maint names none: the DOS batch file first.
constexpr std::array<std::string_view, 2> kMaintNames = {"ORBMaint.BAT", "ORBMaint"};

constexpr std::string_view kUsageText =
    "usage: orbmaint-run [--site DIR] [--config FILE] [--batch FILE] [--maint PROGRAM]\n"
    "  --site DIR       the site folder, whose ORB.CFG names the folders (default: .)\n"
    "  --config FILE    the settings file (default: ORB.CFG in the site folder)\n"
    "  --batch FILE     the hand-off batch (default: ZUZIROD.UDO in the current directory)\n"
    "  --maint PROGRAM  the maintenance program (default: ORBMaint.BAT or ORBMaint,\n"
    "                   in the current directory or on PATH, ignoring case)\n";

struct Options {
  std::optional<std::string> site;
  std::optional<std::string> config;
  std::optional<std::string> batch;
  std::optional<std::string> maint;
};

struct Handoff {
  std::string nodelist;  // DOS names, as the batch gives them
  std::string archive;
};

// A failure of a file operation while the settings are read.
struct SettingsFailure {
  int number = 0;
};

void Say(std::string_view text) {
  std::fprintf(stdout, "%.*s: %.*s\n", static_cast<int>(kMe.size()), kMe.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

int Refuse(Status status, std::string_view text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kMe.size()), kMe.data(),
               static_cast<int>(text.size()), text.data());
  return status;
}

// Host text of a DOS name, for messages.
std::string Shown(std::string_view dos_text) {
  return orb::platform::cp437::TextToUtf8(dos_text);
}

std::optional<Options> ParseArguments(int argc, char** argv, std::string& error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    std::optional<std::string> value;
    if (const std::size_t equals = word.find('='); word.starts_with("--") && equals != word.npos) {
      value = word.substr(equals + 1);
      word.resize(equals);
    }
    std::optional<std::string>* target = nullptr;
    if (word == "--site") {
      target = &options.site;
    } else if (word == "--config") {
      target = &options.config;
    } else if (word == "--batch") {
      target = &options.batch;
    } else if (word == "--maint") {
      target = &options.maint;
    } else {
      error = "unknown argument: " + word;
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 == argc) {
        error = word + " needs a value";
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (value->empty()) {
      error = word + " needs a value";
      return std::nullopt;
    }
    *target = std::move(value);
  }
  return options;
}

// The three CR LF lines that orb writes: "@Echo Off", an Echo line, and "ORBMaint.BAT" with the
// nodelist's and the archive's names, each a DOS 8.3 name without a folder.
std::optional<Handoff> ParseBatch(std::string_view bytes, std::string& why) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == bytes.npos) {
      why = "a line does not end in CR LF";
      return std::nullopt;
    }
    const std::string_view line = bytes.substr(0, end);
    if (line.find_first_of("\r\n") != line.npos) {
      why = "a line holds a lone CR or LF";
      return std::nullopt;
    }
    lines.push_back(line);
    bytes.remove_prefix(end + 2);
  }
  if (lines.size() != 3) {
    why = "it holds " + std::to_string(lines.size()) + " lines, not 3";
    return std::nullopt;
  }
  if (!EqualsIgnoringCase(lines[0], "@Echo Off") || lines[1].size() < 5 ||
      !EqualsIgnoringCase(lines[1].substr(0, 5), "Echo ")) {
    why = "it does not begin with \"@Echo Off\" and an Echo line";
    return std::nullopt;
  }
  std::vector<std::string> words;
  for (std::size_t at = 0; at < lines[2].size();) {
    const std::size_t start = lines[2].find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(lines[2].find(' ', start), lines[2].size());
    words.emplace_back(lines[2].substr(start, end - start));
    at = end;
  }
  if (words.size() != 3 || !EqualsIgnoringCase(words[0], kMaintNames[0])) {
    why = "its third line is not \"ORBMaint.BAT\" with two names";
    return std::nullopt;
  }
  for (const std::string& name : {words[1], words[2]}) {
    if (!orb::platform::IsValid83Name(name)) {
      why = "\"" + Shown(name) + "\" is not a file name without a folder";
      return std::nullopt;
    }
  }
  return Handoff{words[1], words[2]};
}

// The whole batch file, or nothing with the reason in `why`.
std::optional<std::string> ReadBatch(const std::string& path, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  struct stat status {};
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
      if (bytes.size() > kLargestBatch) {
        why = "larger than a hand-off batch can be";
        break;
      }
    }
  }
  close(fd);
  if (!why.empty()) return std::nullopt;
  return bytes;
}

// The settings file's five items, read as orb reads them; a failure's text in `why`.
std::optional<orb::Config> ReadSettings(orb::platform::PosixFiles& files,
                                        const std::string& host_path, std::string& why) {
  orb::TrapDispatcher traps(
      [](const orb::Failure& failure) { throw SettingsFailure{failure.number}; });
  orb::DosFiles dos_files(files, traps);
  orb::platform::FileHandle open_file = orb::platform::kNoHandle;
  try {
    return orb::ReadConfig(dos_files, orb::platform::HostPathToDos(host_path), open_file);
  } catch (const SettingsFailure& failure) {
    why = std::string(orb::FailureText(failure.number));
    return std::nullopt;
  }
}

// The maintenance program: `wanted` (a path when it holds "/"), or else the first of kMaintNames,
// looked for in the current directory and then on PATH, as the command interpreter looked.
std::optional<std::string> FindMaint(const std::optional<std::string>& wanted) {
  if (wanted && wanted->find('/') != std::string::npos) {
    if (orb::platform::IsExecutableFile(*wanted)) return *wanted;
    return std::nullopt;
  }
  std::vector<std::string> directories{"."};
  if (const char* path = std::getenv("PATH")) {
    for (std::string& directory : orb::platform::SearchDirectories(path)) {
      directories.push_back(std::move(directory));
    }
  }
  for (const std::string& directory : directories) {
    if (wanted) {
      if (auto found = orb::platform::FindInDirectory(directory, *wanted)) return found;
      continue;
    }
    for (const std::string_view name : kMaintNames) {
      if (auto found = orb::platform::FindInDirectory(directory, name)) return found;
    }
  }
  return std::nullopt;
}

// Runs the program with the two paths, without a shell, and gives its wait status; nothing when
// it could not be started, with the reason in `why`. A file without "#!" is run by /bin/sh, as
// a shell runs one.
std::optional<int> RunMaint(const std::string& program, const std::string& nodelist,
                            const std::string& archive, std::string& why) {
  std::string shell = "/bin/sh";
  std::string file = program, first = nodelist, second = archive;
  std::array<char*, 4> arguments{file.data(), first.data(), second.data(), nullptr};
  std::array<char*, 5> shell_arguments{shell.data(), file.data(), first.data(), second.data(),
                                       nullptr};
  // Carries errno from a failed exec; closed by a successful one.
  std::array<int, 2> status_pipe{};
  if (pipe2(status_pipe.data(), O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    why = std::strerror(errno);
    close(status_pipe[0]);
    close(status_pipe[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    execve(file.c_str(), arguments.data(), environ);
    if (errno == ENOEXEC) execve(shell.c_str(), shell_arguments.data(), environ);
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
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (count == static_cast<ssize_t>(sizeof exec_error)) {
    why = std::strerror(exec_error);
    return std::nullopt;
  }
  return status;
}

int Main(int argc, char** argv) {
  std::string error;
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsageText.data(), stdout);
    return kDone;
  }
  const std::optional<Options> options = ParseArguments(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "%s: %s\n%s", kMe.data(), error.c_str(), kUsageText.data());
    return kUsage;
  }

  orb::platform::PosixFiles files(
      orb::platform::DriveTable::FromEnvironment([](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
      }));

  // The batch: the name given, or ZUZIROD.UDO in the current directory, ignoring case.
  std::string batch_path;
  if (options->batch) {
    batch_path = *options->batch;
  } else {
    const auto found = files.HostPath(orb::HANDOFF_BATCH_NAME);
    batch_path = found.ok() ? found.value : std::string(orb::HANDOFF_BATCH_NAME);
  }
  struct stat batch_status {};
  if (lstat(batch_path.c_str(), &batch_status) != 0 && errno == ENOENT) {
    Say("no hand-off batch " + batch_path + ": nothing to do");
    return kDone;
  }
  std::optional<std::string> bytes = ReadBatch(batch_path, error);
  if (!bytes)
    return Refuse(kBadBatch, "cannot read the hand-off batch " + batch_path + ": " + error);
  const std::optional<Handoff> handoff = ParseBatch(*bytes, error);
  if (!handoff) return Refuse(kBadBatch, batch_path + " is no hand-off batch: " + error);

  // The settings: the folder of the settings file is taken as it is spelt, as orb takes its
  // program folder.
  const std::string config_path =
      fs::absolute(options->config ? fs::path(*options->config)
                                   : fs::path(options->site.value_or(".")) / "ORB.CFG")
          .lexically_normal()
          .string();
  files.PinProgramFolder(fs::path(config_path).parent_path().string());
  const std::optional<orb::Config> config = ReadSettings(files, config_path, error);
  if (!config) {
    return Refuse(kBadSettings, "cannot read the settings file " + config_path + ": " + error);
  }

  // Each name in its folder, found as orb finds it; both must be there, the archive no older.
  struct Named {
    std::string dos;
    std::string host;
    struct stat status {};
  };
  std::array<Named, 2> named;
  named[0].dos = config->nodelist_path + handoff->nodelist;
  named[1].dos = config->destination_path + handoff->archive;
  for (Named& file : named) {
    const auto host = files.HostPath(file.dos);
    if (!host.ok() || stat(host.value.c_str(), &file.status) != 0 ||
        !S_ISREG(file.status.st_mode)) {
      return Refuse(kFilesNotReady,
                    batch_path + " names " + Shown(file.dos) + ", which is not there (" +
                        (host.ok() ? host.value : std::string(orb::FailureText(host.error))) +
                        "); batch kept");
    }
    file.host = host.value;
  }
  const timespec& nodelist_time = named[0].status.st_mtim;
  const timespec& archive_time = named[1].status.st_mtim;
  if (archive_time.tv_sec < nodelist_time.tv_sec ||
      (archive_time.tv_sec == nodelist_time.tv_sec &&
       archive_time.tv_nsec < nodelist_time.tv_nsec)) {
    return Refuse(kFilesNotReady, "the archive " + named[1].host + " is older than the nodelist " +
                                      named[0].host + "; batch kept");
  }

  const std::optional<std::string> maint = FindMaint(options->maint);
  if (!maint) {
    return Refuse(kNoMaint,
                  "no maintenance program " +
                      (options->maint ? *options->maint : std::string("ORBMaint.BAT or ORBMaint")) +
                      " in the current directory or on PATH; batch kept");
  }
  Say("running " + *maint + " " + named[0].host + " " + named[1].host);
  const std::optional<int> status = RunMaint(*maint, named[0].host, named[1].host, error);
  if (!status) return Refuse(kNoMaint, "cannot execute " + *maint + ": " + error + "; batch kept");
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    const std::string how = WIFEXITED(*status)
                                ? "exit status " + std::to_string(WEXITSTATUS(*status))
                                : std::string("signal ") + strsignal(WTERMSIG(*status));
    return Refuse(kMaintFailed, *maint + " failed (" + how + "); batch kept");
  }
  const std::string done_path = batch_path + std::string(kDoneSuffix);
  if (rename(batch_path.c_str(), done_path.c_str()) != 0) {
    return Refuse(kNotMarked, "cannot rename " + batch_path + " to " + done_path + ": " +
                                  std::strerror(errno) + "; it would be handed on again");
  }
  Say("done; the batch is now " + done_path);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  return Main(argc, argv);
}
