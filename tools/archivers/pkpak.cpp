// pkpak: takes the PKPAK command lines that ORB writes and makes the archive with arc.
//   pkpak [options] archive file...
// Options come first: words starting with "-" or "/", in any case. arc stores every file under
// its base name. An option that arc cannot do is reported and skipped.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "front_end.h"

namespace {

constexpr const char* kMe = "pkpak";
// An ARC entry holds at most this many characters of name; for a longer one arc asks whether to
// cut it.
constexpr std::size_t kArcNameMax = 12;

std::string BaseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Runs arc with every question it asks answered "n", rather than left to loop on the end of
// standard input; its exit status, or 1 when it could not be run.
int RunArc(const std::vector<std::string>& arguments) {
  int answers[2];
  if (pipe(answers) != 0) {
    orb::archivers::Report(kMe, std::string("pipe: ") + std::strerror(errno));
    return 1;
  }
  const pid_t child = fork();
  if (child < 0) {
    orb::archivers::Report(kMe, std::string("fork: ") + std::strerror(errno));
    return 1;
  }
  if (child == 0) {
    dup2(answers[0], STDIN_FILENO);
    close(answers[0]);
    close(answers[1]);
    _exit(orb::archivers::Exec(kMe, arguments));
  }
  close(answers[0]);
  // The answers go until arc is gone and the pipe with it.
  signal(SIGPIPE, SIG_IGN);
  static constexpr char kNo[] = "n\nn\nn\nn\nn\nn\nn\nn\n";
  for (;;) {
    const ssize_t written = write(answers[1], kNo, sizeof kNo - 1);
    if (written < 0 && errno != EINTR) break;
  }
  close(answers[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orb::archivers;
  const CommandLine line = Split(argc, argv);
  std::string command = "a";
  for (std::size_t i = 0; i < line.options.size(); ++i) {
    const std::string& word = line.options[i];
    if (word == "a" || word == "u" || word == "f" || word == "m") {
      command = word;
    } else if (word != "oc") {
      // Crunching, the method every ARC reads, instead of PKPAK's squashing: arc's own default.
      Skipped(kMe, line.original[i]);
    }
  }
  if (line.operands.size() < 2) {
    Report("usage", std::string(kMe) + " [-oc] [-a|-u|-f|-m] archive file...");
    return 2;
  }
  const std::string archive = AsPath(line.operands.front());
  if (IsThereButNoFile(kMe, archive)) return 1;

  std::vector<std::string> arc = {"arc", command, archive};
  for (std::size_t i = 1; i < line.operands.size(); ++i) {
    const std::string name = BaseName(line.operands[i]);
    if (name.size() > kArcNameMax) {
      Report(kMe, name + " is longer than the 12 characters an ARC entry holds; skipped");
      continue;
    }
    arc.push_back(AsPath(line.operands[i]));
  }
  if (arc.size() == 3) {
    Report(kMe, "no file left to add");
    return 1;
  }

  // arc adds ".arc" to an archive name without an extension, and writes the archive with mode
  // 0600 whatever the umask. Like zip, a new archive gets 0666 less the umask and an archive that
  // was there keeps its mode.
  const std::string written =
      BaseName(archive).find('.') == std::string::npos ? archive + ".arc" : archive;
  struct stat status {};
  const bool was_there = stat(written.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  const mode_t umask_now = umask(0);
  umask(umask_now);
  const mode_t mode = was_there ? (status.st_mode & 07777) : (0666 & ~umask_now);

  int exit_status = RunArc(arc);
  if (stat(written.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    if (chmod(written.c_str(), mode) != 0) {
      Report(kMe, "chmod " + written + ": " + std::strerror(errno));
      exit_status = 1;
    }
  }
  return exit_status;
}
