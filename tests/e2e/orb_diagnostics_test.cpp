// A run that ends in an unrecoverable error says, beside its screen, which host file failed and
// what the system answered: one line of our own on standard error, for cron's mail, an output
// file or the journal. The screen's transcript stays as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host_channels.h"
#include "orb_folder.h"
#include "spawned.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool RunAsRoot() {
  return geteuid() == 0;
}

TEST(Diagnostics, AnUnrecoverableErrorNamesTheHostFileAndTheSystemsAnswer) {
  // Root is bound by no mode, so a folder it may not write is somebody else's run.
  const bool can_give_up_root = std::system("command -v setpriv >/dev/null 2>&1") == 0;
  struct Case {
    const char* name;
    std::string arguments;
    // Plants the fault in the folder and gives the line expected on standard error.
    std::function<std::string(testing::OrbFolder&)> plant;
  };
  const std::vector<Case> cases = {
      {"the current folder may not be written", "-Log",
       [](testing::OrbFolder& folder) {
         for (const char* open : {"PROG", "NL", "ARC", "BIN"}) {
           fs::permissions(folder.root.path() / open, fs::perms::all);
         }
         fs::permissions(folder.root.path() / "PROG" / "ORB.CFG", fs::perms::all);
         fs::permissions(folder.root.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
         // The first file the run makes there is the hand-off's lock file.
         return "orb: " + folder.root.Host("ZUZIROD.LCK") + ": Permission denied (failure 75)\n";
       }},
      {"the hand-off batch is a folder (the host refuses it itself)", "-Log",
       [](testing::OrbFolder& folder) {
         folder.root.Put("ZUZIROD.UDO/kept", "");
         return "orb: " + folder.root.Host("ZUZIROD.UDO") +
                ": Path/File access error (failure 75)\n";
       }},
      {"an old archive is read-only (the run will not delete it)", "-Log -ZapOld",
       [](testing::OrbFolder& folder) {
         const std::string old = testing::ArchiveOf(testing::OldDay(7).text);
         folder.root.Put("ARC/" + old, "an old archive");
         fs::permissions(folder.root.path() / "ARC" / old,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return "orb: " + folder.root.Host("ARC/" + old) +
                ": Path/File access error (failure 75)\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    const std::string expected = c.plant(folder);
    const bool refused_by_mode =
        (fs::status(folder.root.path()).permissions() & fs::perms::owner_write) == fs::perms::none;
    if (refused_by_mode && RunAsRoot() && !can_give_up_root) {
      fs::permissions(folder.root.path(), fs::perms::owner_all);
      continue;
    }
    const std::string as_user =
        refused_by_mode && RunAsRoot() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // The screen and the line go to files of a folder the run may write.
    testing::Spawned run(folder.Command(as_user + "./PROG/orb " + c.arguments +
                                        " >BIN/orb.out 2>BIN/orb.err </dev/null"));
    ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
    fs::permissions(folder.root.path(), fs::perms::owner_all);
    EXPECT_EQ(folder.File("BIN/orb.err"), expected);
    // The screen ends with the fatal stop's report, as ever, and the line is not on it.
    const std::string screen = folder.File("BIN/orb.out").value_or("");
    const std::size_t last_line = screen.rfind('\n', screen.size() - 2);
    EXPECT_TRUE(screen.substr(last_line + 1)
                    .starts_with("Path/File access error in line 0 of module ORB5E    at address "))
        << screen;
    EXPECT_EQ(screen.find("orb: "), std::string::npos) << screen;
  }
}

constexpr const char* kFatalStop = "Path/File access error in line 0";

// The raw bytes a run sends to the terminal of its standard output, read from the master side
// of a pseudo-terminal of 80 x 25 until the run ends; its standard error goes to the same
// terminal, or to `error_file` when one is named.
std::optional<std::string> TerminalBytes(const testing::OrbFolder& folder,
                                         const std::string& arguments,
                                         const std::string& error_file = "") {
  testing::Pty pty;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (ioctl(pty.slave, TIOCSWINSZ, &size) != 0) return std::nullopt;
  const int master = pty.master;
  // A terminal that draws, whatever the test was started with (cron and env -i give none).
  const std::string command = folder.Command("export TERM=xterm && exec ./PROG/orb " + arguments +
                                             (error_file.empty() ? "" : " 2>" + error_file));
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(pty.slave, fd);
    close(pty.master);
    close(pty.slave);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  testing::CloseFd(pty.slave);
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // The run's bytes until it has ended and the master holds no more.
  bool ended = false;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t count = read(master, buffer, sizeof buffer);
      if (count > 0) {
        bytes.append(buffer, static_cast<std::size_t>(count));
        continue;
      }
    }
    // The fatal stop's report waits for a key on a terminal, and may clear what came before:
    // a key at each pause until the run has ended.
    if (bytes.find("Hit any key") != std::string::npos) {
      [[maybe_unused]] const ssize_t typed = write(master, "\r", 1);
    }
    if (ended) break;
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    kill(-pid, SIGKILL);  // the run's session and group, its archiver too
    waitpid(pid, &status, 0);
    return std::nullopt;
  }
  return bytes;
}

// The line is left out when standard error is the screen's own terminal, where the screen is
// drawn over it; with standard error elsewhere it is there, and the screen's bytes never hold it.
TEST(Diagnostics, TheLineIsLeftOutOnTheScreensTerminal) {
  testing::OrbFolder folder;
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  // The host refuses a folder for the hand-off batch itself: a fatal stop for any user.
  folder.root.Put("ZUZIROD.UDO/kept", "");
  const std::string line =
      "orb: " + folder.root.Host("ZUZIROD.UDO") + ": Path/File access error (failure 75)";

  const std::optional<std::string> shared = TerminalBytes(folder, "-Log");
  ASSERT_TRUE(shared);
  // The run reached its fatal stop on the terminal.
  EXPECT_NE(shared->find(kFatalStop), std::string::npos) << *shared;
  EXPECT_EQ(shared->find("orb: "), std::string::npos) << *shared;

  const std::optional<std::string> apart = TerminalBytes(folder, "-Log", "BIN/orb.err");
  ASSERT_TRUE(apart);
  EXPECT_NE(apart->find(kFatalStop), std::string::npos) << *apart;
  EXPECT_EQ(apart->find("orb: "), std::string::npos) << *apart;
  EXPECT_EQ(folder.File("BIN/orb.err"), line + "\n");
}

}  // namespace
}  // namespace orb
