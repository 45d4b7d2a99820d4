// The Windows program, cross-built and run under wine, against this build's program: the same
// nodelist run leaves the same log, hand-off batch, archive contents and folders, and the same
// setup session the same screens and ORB.CFG. scripts/windows-test runs these with the Windows
// build folder in ORB_WINDOWS_BUILD and its own wine prefix in WINEPREFIX, whose drive D: the
// tests point at their folder (dosdevices/d:); without those, or without wine, they are skipped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "faked_date.h"
#include "made_archives.h"
#include "manual_page.h"
#include "program_equality.h"
#include "spawned.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

using testing::Quoted;

// Wine as every test starts it: without address-space randomization. Debian's wine has no
// preloader, and the kernel puts its loader's heap anywhere in the gigabyte above the loader:
// about one start in a few thousand finds the heap over the page that wine maps for the
// system's shared data, and ends at once with exit code 1 and, under WINEDEBUG=-all, no word.
const std::string kWine = "setarch -R wine ";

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
    if (!testing::FakeDateAvailable()) GTEST_SKIP() << testing::FakeDateMissing();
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
           "NO_FAKE_STAT=1 timeout " + (in_terminal ? "--foreground " : "") + "60 " + kWine +
           "'D:\\PROG\\orb.exe' " + arguments;
  }

  const std::string windows_build = Variable("ORB_WINDOWS_BUILD");
  const std::string prefix = Variable("WINEPREFIX");
  fs::path drive_d;
  testing::TempFolder linux_root;
  testing::TempFolder windows_root;
};

TEST_F(WindowsEquality, ANodelistRunWithLogZapNLAndZapOld) {
  testing::PlantNodelistRun({&linux_root, &windows_root});
  // The archive keeps the nodelist's time. The Linux program's libfaketime shows every file's
  // time as kWhen; wine, which sees the real ones, is given a list of that time.
  using namespace std::chrono;
  fs::last_write_time(windows_root.path() / "NL/NODELIST.123",
                      file_clock::from_sys(time_point_cast<system_clock::duration>(
                          sys_days(1995y / May / 3) + 6h + 30min)));
  const std::string arguments = "-Log -ZapNL -ZapOld </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(LinuxCommand(arguments).c_str()), 0);
  ASSERT_EQ(std::system(WindowsCommand(arguments).c_str()), 0);
  // Both deflate with the same libdeflate: the ZIPs differ only where they name their host.
  testing::ExpectTheSameRun(windows_root, linux_root, testing::ArchiveBytes::kButTheMakersHost);
}

// An archive folder whose name is no ASCII: D:\ and the A with diaeresis (code page 437's 0x8E)
// followed by RC. orb.exe, pkzip.exe and pkpak.exe take the name in the program's own code page
// and write the new archive there, as the Linux programs do.
TEST_F(WindowsEquality, TheArchiversWriteIntoAFolderOfANonAsciiName) {
  // The folder's name on this side: UTF-8, as both hosts make it of code page 437.
  const std::string folder = "\xc3\x84RC";
  fs::copy_file(fs::path(windows_build) / "pkpak.exe", windows_root.path() / "PROG/pkpak.exe");
  PutBoth("NL/NODELIST.123", "nodes of day 123\r\n");
  for (const char* type : {"ZIP", "ARC"}) {
    SCOPED_TRACE(type);
    const bool zip = std::string(type) == "ZIP";
    const std::string archive = folder + (zip ? "/NODELIST.Z23" : "/NODELIST.A23");
    for (testing::TempFolder* root : {&linux_root, &windows_root}) {
      std::error_code ignored;
      fs::remove_all(root->path() / folder, ignored);
      root->PutDirectory(folder);
      root->Put("PROG/ORB.CFG",
                testing::SettingsFileOf("D:\\NL\\", "D:\\\x8eRC\\", "NODELIST", type, ""));
    }
    const std::string quiet = "-Log </dev/null 2>&1";
    const testing::CommandResult on_linux = testing::RunCommand(LinuxCommand(quiet));
    const testing::CommandResult on_windows =
        testing::RunCommand("export LC_ALL=C.UTF-8 && " + WindowsCommand(quiet));
    EXPECT_EQ(on_linux.exit_code, 0) << on_linux.output;
    EXPECT_EQ(on_windows.exit_code, 0) << on_windows.output;
    ASSERT_TRUE(fs::is_regular_file(windows_root.path() / archive)) << on_windows.output;
    const auto held = testing::FilesHeld(zip, windows_root.Read(archive));
    ASSERT_TRUE(held) << on_windows.output;
    ASSERT_EQ(held->size(), 1u);
    EXPECT_EQ(held->at(0).content, "nodes of day 123\r\n");
    const auto linux_held = testing::FilesHeld(zip, linux_root.Read(archive));
    ASSERT_TRUE(linux_held) << on_linux.output;
    ASSERT_EQ(linux_held->size(), 1u);
    EXPECT_EQ(held->at(0).name, linux_held->at(0).name);
  }
}

// A scheduled task starts orb.exe in some other folder, with nothing on PATH: the archiver
// beside orb.exe is found all the same.
TEST_F(WindowsEquality, AProgramStartedElsewhereFindsTheArchiverBesideIt) {
  windows_root.Put("PROG/ORB.CFG", testing::SettingsFile());
  windows_root.Put("NL/NODELIST.123", "nodes of day 123\r\n");
  windows_root.PutDirectory("ARC");
  windows_root.PutDirectory("ELSEWHERE");
  const std::string output = testing::Capture(
      "cd " + Quoted(windows_root.Host("ELSEWHERE")) +
      " && export TZ=UTC WINEDEBUG=-all WINEPATH= && " + testing::FakeDate(kWhen) +
      "NO_FAKE_STAT=1 timeout 60 " + kWine + "'D:\\PROG\\orb.exe' -Log </dev/null 2>&1");
  EXPECT_EQ(output.find("Bad command or file name"), std::string::npos) << output;
  EXPECT_TRUE(fs::exists(windows_root.path() / "ARC/NODELIST.Z23")) << output;
  EXPECT_TRUE(fs::exists(windows_root.path() / "ELSEWHERE/ZUZIROD.UDO")) << output;

  // Redirected, orb.exe and orbmaint-run.exe end their lines as Windows programs do: CR LF.
  fs::copy_file(fs::path(windows_build) / "orbmaint-run.exe",
                windows_root.path() / "PROG" / "orbmaint-run.exe");
  const std::string runner = testing::RunCommand("cd " + Quoted(windows_root.Host("ELSEWHERE")) +
                                                 " && export TZ=UTC WINEDEBUG=-all WINEPATH= && "
                                                 "timeout 60 wine 'D:\\PROG\\orbmaint-run.exe' "
                                                 "--site 'D:\\PROG' </dev/null 2>&1")
                                 .output;
  for (const std::string& text : {output, runner}) {
    EXPECT_NE(text.find("\r\n"), std::string::npos) << text;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare LF at byte " << at << " of\n" << text;
    }
  }
}

// pkzip.exe and pkpak.exe update an archive that is there: the old one, read a piece at a time
// while the new one is written, is closed before the new one is renamed over it, as Windows
// renames nothing over an open file. The entry it held stays, the new file joins it.
TEST_F(WindowsEquality, TheArchiversUpdateAnArchiveThatIsThere) {
  for (const bool zip : {true, false}) {
    const std::string archive = zip ? "A.ZIP" : "A.ARC";
    SCOPED_TRACE(archive);
    windows_root.Put(archive, testing::ArchiveHolding(zip, "OLD.TXT", "kept as it was"));
    windows_root.Put("NL/NODELIST.124", "nodes of day 124\r\n");
    const std::string program =
        (fs::path(windows_build) / (zip ? "pkzip.exe" : "pkpak.exe")).string();
    const std::string output =
        testing::Capture("cd " + Quoted(windows_root.Host()) +
                         " && WINEDEBUG=-all timeout 60 wine " + Quoted(program) + " D:\\\\" +
                         archive + " 'D:\\NL\\NODELIST.124' </dev/null 2>&1; echo status $?");
    EXPECT_NE(output.find("status 0"), std::string::npos) << output;
    const auto held = testing::FilesHeld(zip, windows_root.Read(archive));
    ASSERT_TRUE(held) << output;
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ(held->at(zip ? 0 : 1).content, "kept as it was");
    EXPECT_EQ(held->at(zip ? 1 : 0).content, "nodes of day 124\r\n");
  }
}

// The exit-status table of orb(1) on Windows: the ends that the same input gives on both hosts,
// each as the page names it.
struct StatusRow {
  const char* end;
  testing::PageSituation page;
  std::vector<std::string> files;  // put into both folders beside PROG/ORB.CFG
  std::vector<std::string> gone;   // removed from both
  const char* arguments;
  bool archiver = true;  // pkzip is on PATH
};

const std::vector<StatusRow>& StatusRows() {
  static const std::vector<StatusRow> rows = {
      {"archived", {"the nodelist archived"}, {"NL/NODELIST.123"}, {}, "-Log -ZapNL -ZapOld"},
      {"already compressed",
       {"Already Compressed!"},
       {"NL/NODELIST.123", "ARC/NODELIST.Z23"},
       {},
       "-Log"},
      {"the usage page", {"usage page"}, {}, {}, "?"},
      {"an option's help page", {"a help or"}, {}, {}, "-Help -ZapOld"},
      {"no nodelist", {"No nodelist found"}, {"ARC/NODELIST.Z16"}, {}, "-Log"},
      {"no nodelist folder", {"directory does not exist"}, {"ARC/NODELIST.Z16"}, {"NL"}, "-Log"},
      {"no archive made", {"made no archive"}, {"NL/NODELIST.123"}, {}, "-Log", false},
      {"no settings and no console for the form",
       {"no terminal for the setup form"},
       {},
       {"PROG/ORB.CFG"},
       "-Log"},
      {"a -Config: file that is not there", {"No usable settings"}, {}, {}, "-Config:NONE"},
      {"the fatal stop: the log is a folder",
       {"the fatal stop"},
       {"NL/NODELIST.123", "PROG/ORB.LOG/x"},
       {},
       "-Log"},
  };
  return rows;
}

// Ctrl-C typed into the console while the archiver works (CtrlCEndsTheRunWithThePagesStatus).
const testing::PageSituation kCtrlC{"Ctrl-C and Ctrl-Break end with"};

// The statuses of the page that no run under wine is driven to, and why.
const std::vector<std::pair<std::string, std::string>>& NotUnderWine() {
  static const std::vector<std::pair<std::string, std::string>> left = {
      {"40",
       "a list that Windows cannot open is one that another Windows program holds open without "
       "read sharing; wine does not list a link to itself (that run ends with 10), and the "
       "Windows host's tests (Win32LockedList) hold the list in the program itself"},
      {"60",
       "the wait for the hand-off counts Windows' ticks, which under wine no faked clock "
       "hurries: each run would wait the whole minute"},
  };
  return left;
}

const std::vector<testing::ManualStatus>& PageStatuses() {
  static const std::vector<testing::ManualStatus> statuses =
      testing::ManualExitStatuses(testing::ManualPage("orb.1"));
  return statuses;
}

// Each status of orb(1) is one that a Windows run is driven to, or one said above not to be.
TEST(WindowsExitStatus, EveryStatusOfThePageHasARowOrAReason) {
  std::vector<testing::PageSituation> situations = {kCtrlC};
  for (const StatusRow& row : StatusRows()) situations.push_back(row.page);
  std::vector<std::string> without = testing::StatusesWithoutSituation(PageStatuses(), situations);
  for (const auto& [status, why] : NotUnderWine()) {
    const auto listed = std::find(without.begin(), without.end(), status);
    EXPECT_NE(listed, without.end()) << status << " has a row, or the page lists no " << status;
    if (listed != without.end()) without.erase(listed);
  }
  EXPECT_EQ(without, std::vector<std::string>{});
}

// Each end gives the same status on Windows as on Linux, and the one orb(1) gives it.
TEST_F(WindowsEquality, EachEndHasTheSameExitStatus) {
  for (const StatusRow& row : StatusRows()) {
    SCOPED_TRACE(row.end);
    const std::optional<int> status = testing::PageStatusOf(PageStatuses(), row.page);
    if (!status) continue;
    // Each row starts from the program and its settings alone.
    for (testing::TempFolder* root : {&linux_root, &windows_root}) {
      std::error_code ignored;
      for (const char* made : {"NL", "ARC", "ZUZIROD.UDO", "PROG/ORB.LOG"}) {
        fs::remove_all(root->path() / made, ignored);
      }
      root->PutDirectory("NL");
      // An archive planted is one of today's list, which the run reads back as made.
      for (const std::string& file : row.files) {
        root->Put(file, file.starts_with("ARC/")
                            ? testing::ArchiveOfFile(root->path() / "NL" / "NODELIST.123")
                            : "nodes\r\n");
      }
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
    EXPECT_EQ(WEXITSTATUS(on_linux), *status);
    EXPECT_EQ(WEXITSTATUS(on_windows), *status);
  }
}

// Ctrl-C typed into the console (here a terminal, which wine's console reads) while the
// archiver works ends the run with the page's status for it. The stand-in archiver, a batch
// file found before pkzip.exe, says it has started and works until it is let go, or for about a
// minute; it starts no program, since wine may leave one that a Ctrl-C met in a wait hanging.
TEST_F(WindowsEquality, CtrlCEndsTheRunWithThePagesStatus) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::optional<int> status = testing::PageStatusOf(PageStatuses(), kCtrlC);
  ASSERT_TRUE(status);
  windows_root.Put("PROG/ORB.CFG", testing::SettingsFile());
  windows_root.Put("NL/NODELIST.123", "nodes\r\n");
  fs::remove(windows_root.path() / "PROG/pkzip.exe");
  windows_root.Put("PROG/PKZIP.BAT",
                   "@Echo Off\r\nEcho started>D:\\STARTED\r\n"
                   "For /L %%i In (1,1,240000) Do If Exist D:\\GO GoTo :EOF\r\n");
  // A program whose streams are all redirected still belongs to the console it was started in.
  for (const std::string streams : {"", " </dev/null >OUT 2>&1"}) {
    SCOPED_TRACE(streams.empty() ? "the streams are the console" : "the streams redirected");
    for (const char* made : {"ARC", "STARTED", "GO", "STATUS", "ZUZIROD.UDO", "ZUZIROD.NEW"}) {
      fs::remove_all(windows_root.path() / made);
    }
    windows_root.PutDirectory("ARC");
    const fs::path ended = windows_root.path() / "STATUS";
    testing::TmuxSession session(
        testing::RecordingStatus(WindowsCommand("-Log" + streams, true), ended));
    const bool started =
        testing::WaitForFile(windows_root.path() / "STARTED", std::chrono::seconds(30));
    if (started) session.Keys("C-c");
    const bool ended_in_time = started && testing::WaitForFile(ended, std::chrono::seconds(30));
    windows_root.Put("GO");
    // The stand-in ends too, by the Ctrl-C or the file, while its console is still there; what
    // a run leaves in the folder is ended here, and fails the test.
    const bool stand_in_ended =
        testing::WaitUntil([&] { return testing::ProcessesIn(windows_root.path()).empty(); },
                           std::chrono::seconds(30));
    std::string left_running;
    for (const pid_t left : testing::ProcessesIn(windows_root.path())) {
      left_running += testing::ProcFile("/proc/" + std::to_string(left) + "/cmdline") + "\n";
      kill(left, SIGKILL);
    }
    EXPECT_TRUE(stand_in_ended) << left_running << session.Dump();
    ASSERT_TRUE(started) << session.Dump();
    ASSERT_TRUE(ended_in_time) << session.Dump();
    EXPECT_EQ(windows_root.Read("STATUS"), std::to_string(*status) + "\n") << session.Dump();
    EXPECT_FALSE(fs::exists(windows_root.path() / "ZUZIROD.UDO")) << session.Dump();
  }
}

// A shipped batch file of contrib/windows/, with the CR LF line ends of the release zip.
std::string ShippedBatch(const std::string& name) {
  std::ifstream in(fs::path(ORB_SOURCE_DIR) / "contrib" / "windows" / name, std::ios::binary);
  return std::regex_replace(std::string(std::istreambuf_iterator<char>(in), {}), std::regex("\n"),
                            "\r\n");
}

// The sample ORBMaint.BAT with its folders set to this site's, as its comment asks.
std::string SampleMaintenance(const std::string& file_area) {
  std::string maint = ShippedBatch("ORBMaint.BAT");
  for (const auto& [name, folder] : {std::pair<std::string, std::string>{"NLDIR", "D:\\NL"},
                                     {"ARCDIR", "D:\\ARC"},
                                     {"FILEAREA", file_area}}) {
    maint = std::regex_replace(maint, std::regex("Set \"" + name + "=.*\r"),
                               "Set \"" + name + "=" + folder + "\"\r");
  }
  return maint;
}

// One scripted setup session: the screens at each step (characters and colours of the cells, as
// tmux keeps them) and the cursor.
struct Session {
  std::vector<std::string> screens;
  std::vector<std::pair<int, int>> cursors;
};

// The shipped daily batch, started by wine's command interpreter from another folder (as a
// scheduled task starts it) with nothing on PATH: it runs orb.exe in its own folder and then
// orbmaint-run.exe, which hands ZUZIROD.UDO on to the sample ORBMaint.BAT once, or keeps it
// while ORBMaint.BAT fails; the batch's status is then the runner's, as the Linux recipe's is.
TEST_F(WindowsEquality, TheDailyBatchFindsTheArchiverAndHandsOffOnce) {
  ASSERT_TRUE(fs::exists(fs::path(windows_build) / "orbmaint-run.exe"));
  fs::copy_file(fs::path(windows_build) / "orbmaint-run.exe",
                windows_root.path() / "PROG" / "orbmaint-run.exe");
  windows_root.Put("PROG/ORB.CFG", testing::SettingsFile());
  windows_root.Put("NL/NODELIST.123", "nodes of day 123\r\n");
  windows_root.PutDirectory("ARC");
  windows_root.PutDirectory("ELSEWHERE");
  windows_root.Put("PROG/ORBDAILY.BAT", ShippedBatch("ORBDAILY.BAT"));
  windows_root.Put("PROG/ORBMaint.BAT", SampleMaintenance("D:\\FILES"));
  const std::string daily = "cd " + Quoted(windows_root.Host("ELSEWHERE")) +
                            " && export TZ=UTC WINEDEBUG=-all WINEPATH= && " +
                            testing::FakeDate(kWhen) + "NO_FAKE_STAT=1 timeout 60 " + kWine +
                            "cmd /c 'D:\\PROG\\ORBDAILY.BAT' "
                            "</dev/null 2>&1";
  const fs::path prog = windows_root.path() / "PROG";

  // No file area yet: ORBMaint.BAT fails, the batch stays and the morning is a failed one.
  const testing::CommandResult failed = testing::RunCommand(daily);
  ASSERT_TRUE(fs::exists(windows_root.path() / "ARC/NODELIST.Z23")) << failed.output;
  EXPECT_EQ(failed.exit_code, 1) << failed.output;
  EXPECT_EQ(failed.output.find("Bad command or file name"), std::string::npos) << failed.output;
  EXPECT_NE(failed.output.find("orbmaint-run: running "), std::string::npos) << failed.output;
  EXPECT_NE(failed.output.find("failed (exit status 1); batch kept"), std::string::npos)
      << failed.output;
  ASSERT_TRUE(fs::exists(prog / "ZUZIROD.UDO")) << failed.output;
  const std::string kept = windows_root.Read("PROG/ZUZIROD.UDO");
  EXPECT_FALSE(fs::exists(prog / "ZUZIROD.UDO.done")) << failed.output;

  // With the file area the next run hands it on and marks it done.
  windows_root.PutDirectory("FILES");
  const testing::CommandResult handed = testing::RunCommand(daily);
  EXPECT_EQ(handed.exit_code, 0) << handed.output;
  EXPECT_TRUE(fs::exists(windows_root.path() / "FILES/NODELIST.Z23")) << handed.output;
  EXPECT_FALSE(fs::exists(prog / "ZUZIROD.UDO")) << handed.output;
  ASSERT_TRUE(fs::exists(prog / "ZUZIROD.UDO.done")) << handed.output;
  EXPECT_EQ(windows_root.Read("PROG/ZUZIROD.UDO.done"), kept) << handed.output;

  // The run after it finds the archive made: nothing is handed on again.
  fs::remove(windows_root.path() / "FILES/NODELIST.Z23");
  const testing::CommandResult again = testing::RunCommand(daily);
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_NE(again.output.find("Already Compressed!"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("no hand-off batch"), std::string::npos) << again.output;
  EXPECT_FALSE(fs::exists(windows_root.path() / "FILES/NODELIST.Z23")) << again.output;
}

// The daily batch as a scheduled task starts it, in a console (here a terminal) that nobody
// types at: a fatal stop, or the setup form or a question when there are no settings, ends the
// batch at once with its status rather than wait for a key.
TEST_F(WindowsEquality, TheDailyBatchNeverWaitsForAKey) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  fs::copy_file(fs::path(windows_build) / "orbmaint-run.exe",
                windows_root.path() / "PROG" / "orbmaint-run.exe");
  windows_root.Put("PROG/ORBDAILY.BAT", ShippedBatch("ORBDAILY.BAT"));
  windows_root.Put("NL/NODELIST.123", "nodes of day 123\r\n");
  windows_root.PutDirectory("ARC");
  windows_root.PutDirectory("ELSEWHERE");
  struct Case {
    const char* end;
    std::function<void()> spoil;
    int status;
  };
  const std::vector<Case> cases = {
      {"the fatal stop: the log is a folder", [&] { windows_root.Put("PROG/ORB.LOG/x"); }, 50},
      {"no ORB.CFG: the setup form", [&] { fs::remove(windows_root.path() / "PROG/ORB.CFG"); }, 30},
      {"a damaged ORB.CFG: the question whether to run the setup",
       [&] { windows_root.Put("PROG/ORB.CFG", "D:\\NL\\\r\n"); }, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    fs::remove_all(windows_root.path() / "PROG/ORB.LOG");
    windows_root.Put("PROG/ORB.CFG", testing::SettingsFile());
    c.spoil();
    const fs::path status = windows_root.path() / "STATUS";
    fs::remove(status);
    testing::TmuxSession session(testing::RecordingStatus(
        "cd " + Quoted(windows_root.Host("ELSEWHERE")) +
            " && export TZ=UTC WINEDEBUG=-all WINEPATH= && " + testing::FakeDate(kWhen) +
            "NO_FAKE_STAT=1 timeout --foreground 60 " + kWine + "cmd /c 'D:\\PROG\\ORBDAILY.BAT'",
        status));
    ASSERT_TRUE(testing::WaitForFile(status, std::chrono::seconds(30))) << session.Dump();
    EXPECT_EQ(windows_root.Read("STATUS"), std::to_string(c.status) + "\n") << session.Dump();
    EXPECT_FALSE(fs::exists(windows_root.path() / "ELSEWHERE/ZUZIROD.UDO")) << session.Dump();
  }
}

// The sample ORBMaint.BAT, run as orbmaint-run.exe runs it, with a file area whose path holds a
// blank: each step that fails (Copy, Del, Ren) ends it with ErrorLevel 1 and a line naming the
// step, leaves no temporary behind, and never stops at a question.
class WindowsEqualityMaintenanceBatch : public WindowsEquality {
 protected:
  void SetUp() override {
    WindowsEquality::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    windows_root.Put("PROG/ORBMaint.BAT", SampleMaintenance("D:\\MY FILES"));
    windows_root.Put("NL/NODELIST.123", "nodes\r\n");
    windows_root.Put("ARC/NODELIST.Z23", "archive");
    windows_root.PutDirectory(kArea);
  }

  // Its output goes to a file: a batch caught in a question repeats it until its time is up.
  testing::CommandResult Run(bool retry = false) const {
    testing::CommandResult run = testing::RunCommand(
        "cd " + Quoted(windows_root.Host()) + " && unset ORB_HANDOFF_RETRY && export TZ=UTC " +
        "WINEDEBUG=-all WINEPATH= " + (retry ? "ORB_HANDOFF_RETRY=1 " : "") +
        "&& NO_FAKE_STAT=1 timeout 30 " + kWine + "cmd /c 'D:\\PROG\\ORBMaint.BAT' " +
        "'D:\\NL\\NODELIST.123' 'D:\\ARC\\NODELIST.Z23' </dev/null >OUT 2>&1");
    const std::string out = windows_root.Read("OUT");
    run.output = out.substr(0, 4000);
    return run;
  }
  std::optional<std::string> InArea(const std::string& name) const {
    const fs::path file = windows_root.path() / kArea / name;
    if (!fs::is_regular_file(file)) return std::nullopt;
    return windows_root.Read(std::string(kArea) + "/" + name);
  }

  static constexpr const char* kArea = "MY FILES";
};

TEST_F(WindowsEqualityMaintenanceBatch, AFailedStepEndsItWithErrorLevel1AndSaysWhich) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* said;
  };
  const std::string area = kArea;
  const std::vector<Case> cases = {
      {"no file area", [&] { fs::remove_all(windows_root.path() / kArea); },
       "copying D:\\ARC\\NODELIST.Z23 to D:\\MY FILES\\ORBMAINT.TMP failed"},
      // Wine refuses to delete a read-only file even for root, as Windows does.
      {"an old archive that cannot be deleted",
       [&] {
         windows_root.Put(area + "/NODELIST.Z23", "old");
         windows_root.MakeReadOnly(area + "/NODELIST.Z23");
       },
       "deleting the old D:\\MY FILES\\NODELIST.Z23 failed"},
      // Del would empty a folder of the archive's name (asking first); it is left to Ren.
      {"a folder of the archive's name", [&] { windows_root.Put(area + "/NODELIST.Z23/kept"); },
       "renaming D:\\MY FILES\\ORBMAINT.TMP to NODELIST.Z23 failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(windows_root.path() / kArea);
    windows_root.PutDirectory(kArea);
    c.spoil();
    const testing::CommandResult run = Run();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("ORBMaint: " + std::string(c.said)), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(windows_root.path() / kArea / "ORBMAINT.TMP")) << run.output;
    EXPECT_FALSE(InArea("ANNOUNCE.TXT")) << run.output;
  }
  EXPECT_TRUE(fs::exists(windows_root.path() / kArea / "NODELIST.Z23/kept"));
}

// A retry copies the archive again but does not announce it twice; another archive of the same
// name is announced, as a first hand-off always is.
TEST_F(WindowsEqualityMaintenanceBatch, ARetryCopiesAgainButAnnouncesOnce) {
  const testing::CommandResult first = Run();
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_NE(first.output.find("ORBMaint: NODELIST.Z23 copied to D:\\MY FILES"), std::string::npos)
      << first.output;
  EXPECT_EQ(InArea("NODELIST.Z23"), "archive");
  EXPECT_NE(InArea("ANNOUNCE.TXT").value_or("").find("as NODELIST.Z23."), std::string::npos);

  // The announcement stands for a post made: what is there now must stay.
  const std::string area = kArea;
  windows_root.Put(area + "/ANNOUNCE.TXT", "posted");
  fs::remove(windows_root.path() / kArea / "NODELIST.Z23");
  const testing::CommandResult retry = Run(true);
  ASSERT_EQ(retry.exit_code, 0) << retry.output;
  EXPECT_EQ(InArea("NODELIST.Z23"), "archive");
  EXPECT_EQ(InArea("ANNOUNCE.TXT"), "posted") << retry.output;
  EXPECT_NE(retry.output.find("not announced again"), std::string::npos) << retry.output;

  windows_root.Put("ARC/NODELIST.Z23", "next year's archive");
  const testing::CommandResult other = Run(true);
  ASSERT_EQ(other.exit_code, 0) << other.output;
  EXPECT_EQ(InArea("NODELIST.Z23"), "next year's archive");
  EXPECT_NE(InArea("ANNOUNCE.TXT").value_or("").find("as NODELIST.Z23."), std::string::npos)
      << other.output;
}

// A program folder whose Windows path holds a character that DOS refuses in a name, or is long
// enough to take ORB.CFG's name past 80 characters, still holds the program's own files: its
// ORB.CFG, its ORB.LOG and a -Config: file, with the archiver beside orb.exe.
TEST_F(WindowsEquality, AnyProgramFolderHoldsItsOwnFiles) {
  std::vector<std::string> names;
  for (const char odd : std::string(";,=+[]")) names.push_back(std::string("SITE") + odd);
  names.push_back("SITE-" + std::string(72, 'L'));
  windows_root.Put("NL/NODELIST.123", "nodes\r\n");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    windows_root.PutDirectory(name);
    for (const char* program : {"orb.exe", "pkzip.exe"}) {
      fs::copy_file(fs::path(windows_build) / program, windows_root.path() / name / program);
    }
    windows_root.Put(name + "/ORB.CFG", testing::SettingsFile());
    windows_root.Put(name + "/OTHER.CFG", testing::SettingsFile("D:\\NL\\", "D:\\ARC2\\"));
    for (const char* made : {"ARC", "ARC2"}) {
      fs::remove_all(windows_root.path() / made);
      windows_root.PutDirectory(made);
    }
    const auto run = [&](const std::string& arguments) {
      return testing::RunCommand(
          "cd " + Quoted(windows_root.Host()) + " && export TZ=UTC WINEDEBUG=-all WINEPATH= && " +
          testing::FakeDate(kWhen) + "NO_FAKE_STAT=1 timeout 60 " + kWine +
          Quoted("D:\\" + name + "\\orb.exe") + " " + arguments + " </dev/null 2>&1");
    };
    const testing::CommandResult by_default = run("-Log");
    EXPECT_EQ(by_default.exit_code, 0) << by_default.output;
    EXPECT_TRUE(fs::exists(windows_root.path() / "ARC/NODELIST.Z23")) << by_default.output;
    const testing::CommandResult other = run("-Log -Config:OTHER");
    EXPECT_EQ(other.exit_code, 0) << other.output;
    EXPECT_TRUE(fs::exists(windows_root.path() / "ARC2/NODELIST.Z23")) << other.output;
    ASSERT_TRUE(fs::exists(windows_root.path() / name / "ORB.LOG")) << other.output;

    // A -Config: file that is not there is named by the folder's DOS form in the log.
    const testing::CommandResult gone = run("-Log -Config:GONE");
    EXPECT_EQ(gone.exit_code, 30) << gone.output;
    EXPECT_NE(windows_root.Read(name + "/ORB.LOG")
                  .find(" Specified Config File Not Found! Config File: D:\\" +
                        dos::UpperCase(name) + "\\GONE.CFG\r\n"),
              std::string::npos)
        << windows_root.Read(name + "/ORB.LOG");
  }
}

// Two captures of the same cells read the same, however their colours were named; other cells
// or colours never do.
TEST(WindowsEqualityCells, AreTheCellsWhateverTheCaptureSaysTwice) {
  const std::string drawn =
      "\x1B[35m\x1B[40mAB  \n\x1B[30m\x1B[44m| |\x1B[40m  \nPane is dead (status 0, Tue Dec 22 "
      "23:11:07 2026)\n";
  EXPECT_EQ(testing::Cells(drawn), "{35;40}AB\n{30;44}| |\n{30;40}Pane is dead (status 0)\n");
  for (const std::string& same :
       {std::string("\x1B[35mAB\n\x1B[30;44m| |\x1B[49m\nPane is dead (status 0, Wed Dec 23 "
                    "00:01:02 2026)\n"),
        std::string("\x1B[35m\x1B[49mAB\x1B[40m  \n\x1B[0m\x1B[30m\x1B[44m| |\x1B[0m\x1B[30m\nPane "
                    "is dead (status 0, x)\n")}) {
    EXPECT_EQ(testing::Cells(same), testing::Cells(drawn)) << same;
  }
  for (const std::string& other :
       {std::string("\x1B[35mAb  \n\x1B[30m\x1B[44m| |\n"),
        std::string("\x1B[95mAB  \n\x1B[30m\x1B[44m| |\n"),
        std::string("\x1B[35mAB  \n\x1B[30m\x1B[44m| | \n"),
        std::string("\x1B[35mA\x1B[44mB  \n\x1B[30m\x1B[44m| |\n"),
        std::string("\x1B[35mAB  \n\x1B[30m\x1B[44m| |\nPane is dead (status 1, x)\n")}) {
    EXPECT_NE(testing::Cells(other), testing::Cells(drawn)) << other;
  }
}

TEST_F(WindowsEquality, ASetupSessionShowsTheSameScreensAndSavesTheSameFile) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const testing::Session on_linux = testing::SetupSession(LinuxCommand("-Setup"), nullptr);
  const testing::Session on_windows =
      testing::SetupSession(WindowsCommand("-Setup", true), &on_linux);
  testing::ExpectTheSameSession(on_windows, on_linux, windows_root, linux_root);
}

}  // namespace
}  // namespace orb
