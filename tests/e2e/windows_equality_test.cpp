// The Windows program, cross-built and run under wine, against this build's program: the same
// nodelist run leaves the same log, hand-off batch, archive contents and folders, and the same
// setup session the same screens and ORB.CFG. scripts/windows-test runs these with the Windows
// build folder in ORB_WINDOWS_BUILD and its own wine prefix in WINEPREFIX, whose drive D: the
// tests point at their folder (dosdevices/d:); without those, or without wine, they are skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "faked_date.h"
#include "program_files.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The time every run of these tests sees: day 123.
const std::string kWhen = "1995-05-03 06:30:00";

class WindowsEquality : public ::testing::Test {
 protected:
  void SetUp() override {
    if (windows_build.empty())
      GTEST_SKIP() << "ORB_WINDOWS_BUILD is not set (scripts/windows-test sets it)";
    if (prefix.empty()) GTEST_SKIP() << "WINEPREFIX is not set (scripts/windows-test sets it)";
    if (std::system("command -v wine >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "wine is not installed";
    if (!testing::FakeDateAvailable()) GTEST_SKIP() << "libfaketime is not installed";
    // With the Windows build named, a missing program is a fault, not a reason to skip.
    for (const char* program : {"orb.exe", "pkzip.exe"}) {
      ASSERT_TRUE(fs::exists(fs::path(windows_build) / program))
          << program << " in " << windows_build;
    }
    for (testing::TempFolder* root : {&linux_root, &windows_root}) {
      root->PutDirectory("PROG");
      root->PutDirectory("NL");
    }
    fs::copy_file(ORB_BINARY, linux_root.path() / "PROG" / "orb");
    for (const char* program : {"orb.exe", "pkzip.exe"}) {
      fs::copy_file(fs::path(windows_build) / program, windows_root.path() / "PROG" / program);
    }
    drive_d = fs::path(prefix) / "dosdevices" / "d:";
    fs::remove(drive_d);
    fs::create_directory_symlink(windows_root.path(), drive_d);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!drive_d.empty()) fs::remove(drive_d, ignored);
  }

  // Puts the same file into both folders.
  void PutBoth(const std::string& relative, const std::string& bytes = "x") const {
    linux_root.Put(relative, bytes);
    windows_root.Put(relative, bytes);
  }

  // The command line that starts the Linux program in its folder at kWhen; `path` is PATH.
  std::string LinuxCommand(const std::string& arguments,
                           const std::string& path = std::string(ORB_BUILD_DIR) +
                                                     ":/usr/bin:/bin") const {
    return "cd " + Quoted(linux_root.Host()) +
           " && export ORB_DRIVE_D=" + Quoted(linux_root.Host()) + " PATH=" + Quoted(path) +
           " TZ=UTC && " + testing::FakeDate(kWhen) + "./PROG/orb " + arguments;
  }
  // The same for the Windows program, started from D:\ as D:\PROG\orb.exe, with D:\PROG (and
  // its pkzip.exe) first on PATH. libfaketime reaches wine's clock too; with NO_FAKE_STAT wine
  // sees the prefix's real file times, or it would take every start for a changed prefix and
  // update it. In a terminal the time limit stays in the terminal's foreground group, which
  // alone may read keys.
  std::string WindowsCommand(const std::string& arguments, bool in_terminal = false) const {
    return "cd " + Quoted(windows_root.Host()) +
           " && export TZ=UTC WINEDEBUG=-all WINEPATH='D:\\PROG' && " + testing::FakeDate(kWhen) +
           "NO_FAKE_STAT=1 timeout " + (in_terminal ? "--foreground " : "") +
           "60 wine 'D:\\PROG\\orb.exe' " + arguments;
  }

  const std::string windows_build = Variable("ORB_WINDOWS_BUILD");
  const std::string prefix = Variable("WINEPREFIX");
  fs::path drive_d;
  testing::TempFolder linux_root;
  testing::TempFolder windows_root;
};

// What unzip says of an archive: its names, then each file's bytes.
std::map<std::string, std::string> ArchiveContents(const std::string& archive) {
  std::map<std::string, std::string> contents;
  const std::string names = testing::Capture("unzip -Z1 " + Quoted(archive));
  std::size_t start = 0;
  for (std::size_t end; (end = names.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string name = names.substr(start, end - start);
    contents[name] = testing::Capture("unzip -p " + Quoted(archive) + " " + Quoted(name));
  }
  return contents;
}

// Every name under the folder but the programs, with the bytes of the plain files.
std::map<std::string, std::string> FilesBesideThePrograms(const testing::TempFolder& root,
                                                          const std::string& archive) {
  std::map<std::string, std::string> files = root.Snapshot();
  for (const char* program : {"PROG/orb", "PROG/orb.exe", "PROG/pkzip.exe"}) files.erase(program);
  files.erase(archive);  // compared by its contents, as its times and packing may differ
  return files;
}

TEST_F(WindowsEquality, ANodelistRunWithLogZapNLAndZapOld) {
  const std::string settings = testing::SettingsFile();
  PutBoth("PROG/ORB.CFG", settings);
  PutBoth("ARC/NODELIST.Z16");
  PutBoth("ARC/NODELIST.Z09");
  PutBoth("ARC/NODELIST.A16");
  const std::string nodelist = testing::Capture(
      "sh " + Quoted(std::string(ORB_SOURCE_DIR) + "/scripts/make-nodelist") + " 1995 123 300");
  ASSERT_GT(nodelist.size(), 10000u);
  PutBoth("NL/NODELIST.123", nodelist);
  PutBoth("NL/NODELIST.116", "an older list\r\n");
  PutBoth("NL/NODELIST.109", "an older list\r\n");
  PutBoth("NL/NODELIST.360", "last year's list\r\n");

  const std::string arguments = "-Log -ZapNL -ZapOld </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(LinuxCommand(arguments).c_str()), 0);
  ASSERT_EQ(std::system(WindowsCommand(arguments).c_str()), 0);

  const std::string archive = "ARC/NODELIST.Z23";
  ASSERT_TRUE(fs::exists(linux_root.path() / archive));
  ASSERT_TRUE(fs::exists(windows_root.path() / archive)) << "no archive from the Windows run";
  const auto archived = ArchiveContents(windows_root.Host(archive));
  EXPECT_EQ(archived, ArchiveContents(linux_root.Host(archive)));
  EXPECT_EQ(archived.size(), 1u);
  EXPECT_EQ(testing::Capture("unzip -tqq " + Quoted(windows_root.Host(archive)) + " && echo OK"),
            "OK\n");
  // The log, the hand-off batch, the settings and what the cleanups left, byte for byte.
  const auto windows_files = FilesBesideThePrograms(windows_root, archive);
  EXPECT_EQ(windows_files, FilesBesideThePrograms(linux_root, archive));
  ASSERT_TRUE(windows_files.contains("PROG/ORB.LOG"));
  EXPECT_NE(
      windows_files.at("PROG/ORB.LOG").find("06:30:00 ZAPNL: Zapping D:\\NL\\NODELIST.116\r\n"),
      std::string::npos)
      << windows_files.at("PROG/ORB.LOG");
  ASSERT_TRUE(windows_files.contains("ZUZIROD.UDO"));
  EXPECT_NE(windows_files.at("ZUZIROD.UDO").find("ORBMaint.BAT  NODELIST.123 NODELIST.Z23\r\n"),
            std::string::npos);
}

// The exit-status table on both hosts: each end gives the same status on Windows as on Linux,
// and the one orb(1) gives it. The Windows console's ending events (Ctrl-C, Ctrl-Break, a closed
// window) cannot be sent to a program under wine; tests/win32 calls their handler instead.
TEST_F(WindowsEquality, EachEndHasTheSameExitStatus) {
  struct Row {
    const char* end;
    std::vector<std::string> files;  // put into both folders beside PROG/ORB.CFG
    std::vector<std::string> gone;   // removed from both
    const char* arguments;
    int status;
    bool archiver = true;  // pkzip is on PATH
  };
  const std::vector<Row> rows = {
      {"archived", {"NL/NODELIST.123"}, {}, "-Log -ZapNL -ZapOld", 0},
      {"already compressed", {"NL/NODELIST.123", "ARC/NODELIST.Z23"}, {}, "-Log", 0},
      {"the usage page", {}, {}, "?", 0},
      {"no nodelist", {"ARC/NODELIST.Z16"}, {}, "-Log", 10},
      {"no nodelist folder", {"ARC/NODELIST.Z16"}, {"NL"}, "-Log", 10},
      {"no archive made", {"NL/NODELIST.123"}, {}, "-Log", 20, false},
      {"no settings and no console for the form", {}, {"PROG/ORB.CFG"}, "-Log", 30},
      {"a -Config: file that is not there", {}, {}, "-Config:NONE", 30},
      {"the fatal stop: the log is a folder",
       {"NL/NODELIST.123", "PROG/ORB.LOG/x"},
       {},
       "-Log",
       50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.end);
    // Each row starts from the program and its settings alone.
    for (testing::TempFolder* root : {&linux_root, &windows_root}) {
      std::error_code ignored;
      for (const char* made : {"NL", "ARC", "ZUZIROD.UDO", "PROG/ORB.LOG"}) {
        fs::remove_all(root->path() / made, ignored);
      }
      root->PutDirectory("NL");
      for (const std::string& file : row.files) root->Put(file, "nodes\r\n");
      root->PutDirectory("ARC");
    }
    PutBoth("PROG/ORB.CFG", testing::SettingsFile());
    for (const std::string& file : row.gone) {
      fs::remove_all(linux_root.path() / file);
      fs::remove_all(windows_root.path() / file);
    }
    const fs::path windows_pkzip = windows_root.path() / "PROG/pkzip.exe";
    if (!row.archiver) fs::remove(windows_pkzip);
    const std::string quiet = std::string(row.arguments) + " </dev/null >/dev/null 2>&1";
    const int on_linux = std::system(
        (row.archiver ? LinuxCommand(quiet) : LinuxCommand(quiet, "/usr/bin:/bin")).c_str());
    const int on_windows = std::system(WindowsCommand(quiet).c_str());
    if (!row.archiver) fs::copy_file(fs::path(windows_build) / "pkzip.exe", windows_pkzip);
    ASSERT_TRUE(WIFEXITED(on_linux) && WIFEXITED(on_windows)) << on_linux << " " << on_windows;
    EXPECT_EQ(WEXITSTATUS(on_linux), row.status);
    EXPECT_EQ(WEXITSTATUS(on_windows), row.status);
  }
}

// One scripted setup session: the screens at each step (characters and colours of the cells, as
// tmux keeps them) and the cursor.
struct Session {
  std::vector<std::string> screens;
  std::vector<std::pair<int, int>> cursors;
};

// The cells of a screen as tmux captured it with its colours (capture-pane -e): a row a line,
// each run of cells of one colour pair after "{foreground;background}". The capture names only
// what changes from cell to cell, so its text differs with the order a terminal was drawn in;
// these cells do not. Wine's console draws a black background as the terminal's default one,
// the Linux program names black: both are black here. Blanks on black at a row's end are
// dropped, as tmux drops those it never saw written. The time at which tmux saw the program end
// is no part of the screen.
std::string Cells(const std::string& styled) {
  std::string foreground = "39";
  std::string background = "40";
  std::string cells;
  std::string row;
  std::string row_colours;  // the colours of the row's last cell written
  std::size_t kept = 0;     // the row's length up to its last cell that is no blank on black
  const auto end_row = [&] {
    cells += row.substr(0, kept) + "\n";
    row.clear();
    row_colours.clear();
    kept = 0;
  };
  for (std::size_t i = 0; i < styled.size();) {
    if (styled[i] == '\x1B' && i + 1 < styled.size() && styled[i + 1] == '[') {
      const std::size_t end = styled.find('m', i);
      if (end == std::string::npos) break;
      std::string parameters = styled.substr(i + 2, end - i - 2);
      i = end + 1;
      std::size_t start = 0;
      while (start <= parameters.size()) {
        std::size_t next = parameters.find(';', start);
        if (next == std::string::npos) next = parameters.size();
        const std::string number = parameters.substr(start, next - start);
        const int value = number.empty() ? 0 : std::stoi(number);
        if (value == 0) {
          foreground = "39";
          background = "40";
        } else if ((value >= 30 && value <= 39) || (value >= 90 && value <= 97)) {
          foreground = number;
        } else if (value == 49) {
          background = "40";
        } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
          background = number;
        } else {
          foreground += "+" + number;  // an attribute the program never sets: shown, kept
        }
        start = next + 1;
      }
      continue;
    }
    if (styled[i] == '\n') {
      end_row();
      ++i;
      continue;
    }
    const std::string colours = "{" + foreground + ";" + background + "}";
    if (colours != row_colours) {
      row += colours;
      row_colours = colours;
    }
    row += styled[i];
    if (styled[i] != ' ' || background != "40") kept = row.size();
    ++i;
  }
  if (!row.empty()) end_row();
  static const std::regex kDeadPane("Pane is dead \\(status ([0-9]+), [^)]*\\)");
  return std::regex_replace(cells, kDeadPane, "Pane is dead (status $1)");
}

// Two captures of the same cells read the same, however their colours were named; other cells
// or colours never do.
TEST(WindowsEqualityCells, AreTheCellsWhateverTheCaptureSaysTwice) {
  const std::string drawn =
      "\x1B[35m\x1B[40mAB  \n\x1B[30m\x1B[44m| |\x1B[40m  \nPane is dead (status 0, Tue Dec 22 "
      "23:11:07 2026)\n";
  EXPECT_EQ(Cells(drawn), "{35;40}AB\n{30;44}| |\n{30;40}Pane is dead (status 0)\n");
  for (const std::string& same :
       {std::string("\x1B[35mAB\n\x1B[30;44m| |\x1B[49m\nPane is dead (status 0, Wed Dec 23 "
                    "00:01:02 2026)\n"),
        std::string("\x1B[35m\x1B[49mAB\x1B[40m  \n\x1B[0m\x1B[30m\x1B[44m| |\x1B[0m\x1B[30m\nPane "
                    "is dead (status 0, x)\n")}) {
    EXPECT_EQ(Cells(same), Cells(drawn)) << same;
  }
  for (const std::string& other :
       {std::string("\x1B[35mAb  \n\x1B[30m\x1B[44m| |\n"),
        std::string("\x1B[95mAB  \n\x1B[30m\x1B[44m| |\n"),
        std::string("\x1B[35mAB  \n\x1B[30m\x1B[44m| | \n"),
        std::string("\x1B[35mA\x1B[44mB  \n\x1B[30m\x1B[44m| |\n"),
        std::string("\x1B[35mAB  \n\x1B[30m\x1B[44m| |\nPane is dead (status 1, x)\n")}) {
    EXPECT_NE(Cells(other), Cells(drawn)) << other;
  }
}

// The screen once it has held still for a moment after showing `text`, or what it shows when
// that does not come within the time.
std::string SettledScreen(testing::TmuxSession& tmux, const std::string& text) {
  if (!tmux.WaitFor(text, std::chrono::seconds(20))) return Cells(tmux.Styled());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string screen = Cells(tmux.Styled());
  int still = 0;
  while (still < 4 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string now = Cells(tmux.Styled());
    still = now == screen ? still + 1 : 0;
    screen = now;
  }
  return screen;
}

// Waits until no row holds `text` (or the time is up).
void WaitUntilGone(testing::TmuxSession& tmux, const std::string& text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const auto shown = [&] {
    for (const auto& row : tmux.Rows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  };
  while (shown() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The screen once it equals `expected`, or as it is when that does not come within the time.
std::string ScreenLike(testing::TmuxSession& tmux, const std::string& expected) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string screen = Cells(tmux.Styled());
  while (screen != expected && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen = Cells(tmux.Styled());
  }
  return screen;
}

// The form edited as an operator does: a field given, a missing folder made, an invalid type
// refused, then Esc saves and the options list follows. Each step waits for the screen that
// `expected` holds (the Linux session's), or for its text when there is none yet.
Session SetupSession(const std::string& command, const Session* expected) {
  testing::TmuxSession tmux(command);
  Session session;
  const auto step = [&](const std::string& text) {
    const std::size_t index = session.screens.size();
    session.screens.push_back(expected == nullptr ? SettledScreen(tmux, text)
                                                  : ScreenLike(tmux, expected->screens[index]));
    session.cursors.push_back(tmux.Cursor());
  };
  step("Enter Full Path To Nodelist Files");
  tmux.Keys("d:\\nl", true);
  tmux.Keys("Enter");
  step("Enter Destination Path For Compressed Nodelist Files");
  tmux.Keys("d:\\arc", true);
  tmux.Keys("Enter");
  step("Invalid Destination Path! Create it? (Y/N)");
  tmux.Keys("y", true);
  tmux.Keys("Enter");
  step("Enter Name Of Nodelist Or NodeDiff");
  tmux.Keys("nodelist", true);
  tmux.Keys("Enter");
  step("Compression Type To Use (ZIP or ARC)");
  // The message of an invalid type stands for a while: the step is the edit that follows it.
  tmux.Keys("abc", true);
  tmux.Keys("Enter");
  tmux.WaitFor("!Invalid Compression Type! - Use (ZIP or ARC)", std::chrono::seconds(20));
  WaitUntilGone(tmux, "!Invalid Compression Type!");
  step("Compression Type To Use (ZIP or ARC)");
  tmux.Keys("zip", true);
  tmux.Keys("Escape");
  step("Options May Be In Any Order On The Command Line");
  return session;
}

TEST_F(WindowsEquality, ASetupSessionShowsTheSameScreensAndSavesTheSameFile) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const Session on_linux = SetupSession(LinuxCommand("-Setup"), nullptr);
  const Session on_windows = SetupSession(WindowsCommand("-Setup", true), &on_linux);
  ASSERT_EQ(on_windows.screens.size(), on_linux.screens.size());
  for (std::size_t index = 0; index < on_linux.screens.size(); ++index) {
    EXPECT_EQ(on_windows.screens[index], on_linux.screens[index]) << "screen " << index;
    EXPECT_EQ(on_windows.cursors[index], on_linux.cursors[index]) << "cursor " << index;
  }
  EXPECT_NE(on_linux.screens.back().find("Options May Be In Any Order"), std::string::npos);
  const std::string saved = linux_root.Read("PROG/ORB.CFG");
  EXPECT_TRUE(testing::IsSettingsFile(saved)) << saved;
  EXPECT_EQ(windows_root.Read("PROG/ORB.CFG"), saved);
  EXPECT_TRUE(fs::is_directory(windows_root.path() / "ARC"));
}

}  // namespace
}  // namespace orb
