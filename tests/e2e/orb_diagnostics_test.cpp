// A run that ends in an unrecoverable error says, beside its screen, which host file failed and
// what the system answered: one line of our own on standard error, for cron's mail, an output
// file or the journal. The screen's transcript stays as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "dos/exit_status.h"
#include "faked_date.h"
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

// The screen's "\xFE" in its transcript.
const std::string kBullet = "\xE2\x96\xA0";

// The lines of a transcript, without their ends.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Whatever keeps a run from its work, the line on standard error says why in words the operator
// can act on: a settings file there but unreadable (the system's answer, and no form, with -Setup
// too), a clock outside the years a DOS clock holds (its date), an archiver not on PATH (the
// PATH searched), an archiver that failed (its last line, which the screen cut at column 80).
// The screen keeps its own texts, and the status says which end it was.
TEST(Diagnostics, EachCauseIsSaidOnStandardErrorBesideTheScreensOwnText) {
  const bool can_give_up_root = std::system("command -v setpriv >/dev/null 2>&1") == 0;
  const std::string long_line =
      "zip I/O error: writing D:/ARC/NODELIST.Z23 (the destination): No space left on device";
  ASSERT_GT(long_line.size(), 80u);
  struct Case {
    const char* name;
    std::string before;  // settings put before the program
    std::string arguments;
    dos::ExitStatus status;
    // Plants the cause in the folder and gives the line expected on standard error.
    std::function<std::string(testing::OrbFolder&)> plant;
    std::vector<std::string> screen;  // lines the screen holds one after another
    bool as_nobody = false;           // the cause needs a user that is bound by modes
  };
  const std::string config_report = kBullet + " Config File Exists But Cannot Be Read!";
  const auto settings_folder = [](testing::OrbFolder& folder) {
    fs::remove(folder.root.path() / "PROG" / "ORB.CFG");
    folder.root.Put("PROG/ORB.CFG/kept", "");
    return "orb: the settings cannot be read: " + folder.root.Host("PROG/ORB.CFG") +
           ": Path/File access error (failure 75)\n";
  };
  const auto settings_closed = [](testing::OrbFolder& folder) {
    fs::permissions(folder.root.path() / "PROG" / "ORB.CFG", fs::perms::none);
    return "orb: the settings cannot be read: " + folder.root.Host("PROG/ORB.CFG") +
           ": Permission denied (failure 75)\n";
  };
  const std::string faked = testing::FakeDateAvailable() ? "" : testing::FakeDateMissing();
  const std::vector<Case> cases = {
      {"ORB.CFG is a folder",
       "",
       "",
       dos::ExitStatus::Configuration,
       settings_folder,
       {config_report, kBullet + " Path/File access error"}},
      {"ORB.CFG is a folder, -Setup",
       "",
       "-Setup",
       dos::ExitStatus::Configuration,
       settings_folder,
       {config_report, kBullet + " Path/File access error"}},
      {"ORB.CFG may not be read",
       "",
       "-Log",
       dos::ExitStatus::Configuration,
       settings_closed,
       {config_report, kBullet + " Permission denied"},
       true},
      {"ORB.CFG may not be read, -Setup",
       "",
       "-Setup",
       dos::ExitStatus::Configuration,
       settings_closed,
       {config_report, kBullet + " Permission denied"},
       true},
      {"a clock that lost its battery",
       testing::FakeDate("1970-01-01 00:00:05"),
       "",
       dos::ExitStatus::Failure,
       [](testing::OrbFolder&) {
         return std::string(
             "orb: the system clock reads 1970-01-01, outside the years 1980-2099 (failure 57)\n");
       },
       {"", "Device I/O error in line 0 "}},
      {"a clock that lost its battery, the log's time",
       testing::FakeDate("1970-01-01 00:00:05"),
       "-Log",
       dos::ExitStatus::Failure,
       [](testing::OrbFolder&) {
         return std::string(
             "orb: the system clock reads 1970-01-01 00:00:05, outside the years 1980-2099 "
             "(failure 57)\n");
       },
       {"", "Device I/O error in line 0 "}},
      {"a clock past the DOS clock's years",
       testing::FakeDate("2100-03-01 12:00:00"),
       "",
       dos::ExitStatus::Failure,
       [](testing::OrbFolder&) {
         // A time type of 32 bits holds no such date: the clock cannot be read at all.
         return std::string(sizeof(std::time_t) >= 8
                                ? "orb: the system clock reads 2100-03-01 12:00:00, outside the "
                                  "years 1980-2099 (failure 57)\n"
                                : "orb: the system clock could not be read (failure 57)\n");
       },
       {"", "Device I/O error in line 0 "}},
      {"the archiver is not on PATH",
       "",
       "-Log",
       dos::ExitStatus::NoArchive,
       [](testing::OrbFolder& folder) {
         return "orb: no archive made; PKZIP was not found in PATH " + folder.root.Host("BIN") +
                ":/usr/bin:/bin\n";
       },
       {"Bad command or file name",
        kBullet + " No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written."}},
      {"the archiver fails with a long line",
       "",
       "-Log",
       dos::ExitStatus::NoArchive,
       [&long_line](testing::OrbFolder& folder) {
         folder.PutTool("pkzip", "#!/bin/sh\necho 'adding: NODELIST'\necho '" + long_line +
                                     "'\necho\nexit 15\n");
         return "orb: no archive made; PKZIP's last line: " + long_line + "\n";
       },
       {long_line.substr(0, 80), long_line.substr(80), "",
        kBullet + " No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before.find("FAKETIME") != std::string::npos && !faked.empty()) {
      std::cout << "left out (" << faked << "): " << c.name << "\n";
      continue;
    }
    if (c.as_nobody && RunAsRoot() && !can_give_up_root) continue;
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    const std::optional<std::string> settings = folder.File("PROG/ORB.CFG");
    const std::string expected = c.plant(folder);
    std::string as_user;
    if (c.as_nobody && RunAsRoot()) {
      // Nobody may go into the folders and run the program; the shell opens the outputs.
      for (const fs::path& open : {folder.root.path(), folder.root.path() / "PROG"}) {
        fs::permissions(open, fs::perms::others_exec, fs::perm_options::add);
      }
      as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // Without the archivers beside orb: the archiver is the test's own, or none.
    const std::string path = "PATH='" + folder.root.Host("BIN") + ":/usr/bin:/bin' ";
    testing::Spawned run(folder.Command(path + c.before + as_user + "./PROG/orb " + c.arguments +
                                        " >BIN/orb.out 2>BIN/orb.err </dev/null"));
    ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
    ASSERT_TRUE(run.status() && WIFEXITED(*run.status())) << run.Output();
    EXPECT_EQ(WEXITSTATUS(*run.status()), dos::StatusCode(c.status));
    EXPECT_EQ(folder.File("BIN/orb.err"), expected);

    const std::string screen = folder.File("BIN/orb.out").value_or("");
    EXPECT_EQ(screen.find("orb: "), std::string::npos) << screen;
    const std::vector<std::string> lines = LinesOf(screen);
    // The fatal stop's line goes on with its place in the program.
    const auto shows = [](const std::string& shown, const std::string& wanted) {
      return shown == wanted || (wanted.ends_with(" in line 0 ") && shown.starts_with(wanted));
    };
    EXPECT_NE(std::search(lines.begin(), lines.end(), c.screen.begin(), c.screen.end(), shows),
              lines.end())
        << screen;
    if (c.status == dos::ExitStatus::Configuration) {
      // No form, no question, and the file as it was.
      EXPECT_EQ(screen.find("[ORB Config Setup]"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("(Y/N)"), std::string::npos) << screen;
      // The file's DOS name, as the program names its own folder.
      std::string dos_name = fs::canonical(folder.root.path() / "PROG").string() + "/ORB.CFG";
      std::replace(dos_name.begin(), dos_name.end(), '/', '\\');
      EXPECT_EQ(lines.empty() ? "" : lines.back(), dos::UpperCase(dos_name)) << screen;
      fs::permissions(folder.root.path() / "PROG" / "ORB.CFG", fs::perms::owner_all);
      if (fs::is_directory(folder.root.path() / "PROG" / "ORB.CFG")) {
        EXPECT_TRUE(folder.File("PROG/ORB.CFG/kept"));
      } else {
        EXPECT_EQ(folder.File("PROG/ORB.CFG"), settings);
      }
      EXPECT_FALSE(folder.File("PROG/ORB.LOG"));
    }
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
