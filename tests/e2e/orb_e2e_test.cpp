// The built program run as an operator runs it: in a program folder of its own, with libfaketime
// for the date, with the stand-in archivers on PATH and standard output to a pipe.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/exit_status.h"
#include "faked_date.h"
#include "made_archives.h"
#include "program_files.h"
#include "run/archive_step.h"
#include "screen/banner.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

struct Outcome {
  int status = -1;
  std::string output;
  Texts lines;
};

bool HaveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

class Operator : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::FakeDateAvailable()) GTEST_SKIP() << testing::FakeDateMissing();
    root.PutDirectory("PROG");
    root.PutDirectory("NL");
    root.PutDirectory("ARC");
    fs::copy_file(ORB_BINARY, root.path() / "PROG" / "orb");
  }

  void Settings(const std::string& type = "ZIP", const std::string& options = "",
                const std::string& nodelist = "D:\\NL\\",
                const std::string& destination = "D:\\ARC\\", const std::string& file = "ORB.CFG") {
    root.Put("PROG/" + file,
             testing::SettingsFileOf(nodelist, destination, "NODELIST", type, options));
  }

  // Runs orb with the arguments at the given local time; `keys` is standard input.
  Outcome Run(const std::string& arguments, const std::string& when = "1995-05-03 06:30:00",
              const std::string& keys = "", const std::string& path = ORB_BUILD_DIR) {
    root.Put("keys", keys);
    const std::string command = "cd '" + root.Host() + "' && ORB_DRIVE_D='" + root.Host() +
                                "' PATH='" + path + ":/usr/bin:/bin' TZ=UTC " + environment + " " +
                                testing::FakeDate(when) + "./PROG/orb " + arguments + " <keys 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      outcome.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t start = 0;
    for (std::size_t end; (end = outcome.output.find('\n', start)) != std::string::npos;
         start = end + 1) {
      outcome.lines.push_back(outcome.output.substr(start, end - start));
    }
    return outcome;
  }

  // The lines after the two banner lines.
  static Texts AfterBanner(const Outcome& outcome) {
    if (outcome.lines.size() < 2) return outcome.lines;
    return Texts(outcome.lines.begin() + 2, outcome.lines.end());
  }
  static bool Has(const Outcome& outcome, const std::string& line) {
    return std::find(outcome.lines.begin(), outcome.lines.end(), line) != outcome.lines.end();
  }
  bool Exists(const std::string& relative) const { return fs::exists(root.path() / relative); }
  std::string Log() const { return root.Read("PROG/ORB.LOG"); }
  // The names an archive holds, one per line.
  std::string ZipNames(const std::string& relative) const {
    FILE* pipe = popen(("unzip -Z1 '" + root.Host(relative) + "' 2>&1").c_str(), "r");
    std::string names;
    char buffer[512];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) names.append(buffer, n);
    pclose(pipe);
    return names;
  }

  testing::TempFolder root;
  std::string environment;  // variables set for the run, "NAME=value ..."
};

// UTF-8 of the square bullet.
const std::string kBullet = "\xE2\x96\xA0";

TEST_F(Operator, ACleanZipRunWithLog) {
  Settings();
  root.Put("NL/NODELIST.123", "nodes of day 123\r\n");
  const Outcome outcome = Run("-Log");
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.lines[0], screen::BANNER_LINE_1);
  const Texts expected_start{"Log File Active",
                             "",
                             "Path To NodeList: D:\\NL\\",
                             "   NodeList Name: NODELIST",
                             "Compression Type: ZIP",
                             "Path To Store Compressed NodeList: D:\\ARC\\",
                             "",
                             "Looking For: NODELIST.123 " + kBullet + " File Found!",
                             "Compressing: NODELIST.123",
                             "   Zip Name: NODELIST.Z23",
                             "    Running: PKZIP",
                             "PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123"};
  const Texts after = AfterBanner(outcome);
  ASSERT_GE(after.size(), expected_start.size()) << outcome.output;
  Texts first_lines = after;
  first_lines.resize(expected_start.size());
  EXPECT_EQ(first_lines, expected_start) << outcome.output;
  EXPECT_EQ(ZipNames("ARC/NODELIST.Z23"), "NODELIST.123\n");
  EXPECT_EQ(root.Read("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.123", "NODELIST.Z23"));
  EXPECT_EQ(Log(),
            "\r\n==[Begin ORB]== 05-03-1995 06:30:00\r\n"
            "06:30:00 ORB Command Line Options: -LOG\r\n"
            "06:30:00 Searching For: NODELIST\r\n"
            "06:30:00 Running: PKZIP\r\n"
            "06:30:00 PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123\r\n"
            "06:30:00 Creating: ZUZirod.UDO\r\n"
            "==[End ORB]== 05-03-1995 06:30:00\r\n");
}

TEST_F(Operator, ACleanArcRunWithLog) {
  if (!HaveCommand("arc")) GTEST_SKIP() << "arc is not installed";
  Settings("ARC");
  root.Put("NL/NODELIST.005", "nodes of day 5\r\n");
  const Outcome outcome = Run("-Log", "1995-01-05 06:30:00");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(Has(outcome, "PKPAK -OC -A D:\\ARC\\NODELIST.A05 D:\\NL\\NODELIST.005"))
      << outcome.output;
  EXPECT_TRUE(Has(outcome, "   ARC Name: NODELIST.A05"));
  EXPECT_TRUE(Exists("ARC/NODELIST.A05"));
  EXPECT_EQ(root.Read("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.005", "NODELIST.A05"));
  EXPECT_NE(Log().find("06:30:00 PKPAK -OC -A D:\\ARC\\NODELIST.A05 D:\\NL\\NODELIST.005\r\n"),
            std::string::npos);
}

// A clock past the 32-bit range of seconds (19 January 2038): a build with 64-bit time logs and
// searches its date; one whose time type cannot hold it ends with the fatal stop's report. No
// build ever logs or searches a date of 1969, where a reading that fails or wraps would land.
TEST_F(Operator, AClockPast2038IsItsDateOrAFailureNever1969) {
  Settings();
  // Dated by its first line: the disk's time of the file is years before its day.
  root.Put("NL/NODELIST.032",
           ";A FidoNet Nodelist for Monday, February 1, 2038 -- Day number 032 : 00000\r\n");
  const Outcome outcome = Run("-Log", "2038-02-01 06:30:00");
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output.find("1969"), std::string::npos) << outcome.output;
  if constexpr (sizeof(std::time_t) >= 8) {
    EXPECT_TRUE(Has(outcome, "Looking For: NODELIST.032 " + kBullet + " File Found!"))
        << outcome.output;
    EXPECT_NE(Log().find("==[Begin ORB]== 02-01-2038 06:30:00\r\n"), std::string::npos) << Log();
    EXPECT_TRUE(Exists("ARC/NODELIST.Z32"));
  } else {
    EXPECT_NE(outcome.output.find("Device I/O error"), std::string::npos) << outcome.output;
    EXPECT_FALSE(Exists("PROG/ORB.LOG"));
  }
}

TEST_F(Operator, TheSearchByDate) {
  struct Case {
    const char* when;
    std::vector<std::string> present;
    std::string line;  // the one search line, trailing blanks dropped
    const char* archive;
  };
  const Case cases[] = {
      {"1995-05-03 08:00:00",
       {"NODELIST.116"},
       "Looking For: NODELIST.116 " + kBullet + " File Found!",
       "ARC/NODELIST.Z16"},
      {"1995-05-03 08:00:00",
       {},
       "Looking For: NODELIST.001 " + kBullet + " File Not Found!",
       nullptr},
      {"1996-01-01 08:00:00",
       {"NODELIST.365"},
       "Looking For: NODELIST.001 " + kBullet + " File Not Found!",
       nullptr},
      {"1996-02-29 08:00:00",
       {"NODELIST.060"},
       "Looking For: NODELIST.060 " + kBullet + " File Found!",
       "ARC/NODELIST.Z60"},
      {"2026-12-31 23:00:00",
       {"nodelist.365"},
       "Looking For: NODELIST.365 " + kBullet + " File Found!",
       "ARC/NODELIST.Z65"},
  };
  for (const auto& c : cases) {
    fs::remove_all(root.path() / "NL");
    fs::remove_all(root.path() / "ARC");
    root.PutDirectory("NL");
    root.PutDirectory("ARC");
    for (const auto& name : c.present) root.Put("NL/" + name);
    Settings();
    const Outcome outcome = Run("-Log", c.when);
    EXPECT_EQ(outcome.status,
              dos::StatusCode(c.archive ? dos::ExitStatus::Done : dos::ExitStatus::NoNodelist));
    const auto searches =
        std::count_if(outcome.lines.begin(), outcome.lines.end(),
                      [](const std::string& l) { return l.rfind("Looking", 0) == 0; });
    EXPECT_EQ(searches, 1) << outcome.output;
    EXPECT_TRUE(Has(outcome, c.line)) << c.when << "\n" << outcome.output;
    if (c.archive != nullptr) {
      EXPECT_TRUE(Exists(c.archive)) << c.when;
    } else {
      EXPECT_NE(Log().find(" No Nodelist Found!\r\n==[End ORB]=="), std::string::npos) << c.when;
    }
  }
}

TEST_F(Operator, BothDirectoriesMissing) {
  Settings("ZIP", "", "D:\\NONE\\", "D:\\GONE\\");
  const Outcome outcome = Run("-Log");
  const Texts after = AfterBanner(outcome);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(Texts(after.end() - 2, after.end()),
            (Texts{"Path To NodeList Does Not Exist!",
                   "Path To Store Compressed NodeList Does Not Exist!"}))
      << outcome.output;
  EXPECT_NE(Log().find("Does Not Exist! - D:\\GONE\\\r\n06:30:00 No Nodelist Found!\r\n==[End"),
            std::string::npos);
}

TEST_F(Operator, AnArchiveAlreadyPresent) {
  Settings();
  root.Put("NL/NODELIST.123");
  const std::string first = testing::ArchiveOfFile(root.path() / "NL/NODELIST.123");
  root.Put("ARC/NODELIST.Z23", first);
  root.Put("ZUZIROD.UDO", "first run");
  const Outcome outcome = Run("-Log -ZapOld");
  EXPECT_EQ(outcome.lines.back(), kBullet + " D:\\ARC\\NODELIST.Z23 Already Compressed!");
  EXPECT_EQ(root.Read("ZUZIROD.UDO"), "first run");
  EXPECT_EQ(root.Read("ARC/NODELIST.Z23"), first);
  EXPECT_NE(Log().find("06:30:00 NODELIST.123 Already Compresed!\r\n==[End"), std::string::npos);
}

TEST_F(Operator, AnInvalidTypeWithZapNL) {
  Settings("ZIPX");
  root.Put("NL/NODELIST.123");
  root.Put("NL/NODELIST.116");
  const Outcome outcome = Run("-ZapNL");
  EXPECT_EQ(outcome.lines.back(), kBullet + " Invalid Compression Type!!");
  EXPECT_FALSE(Exists("NL/NODELIST.116"));
  EXPECT_FALSE(Exists("ZUZIROD.UDO"));
  EXPECT_FALSE(Exists("PROG/ORB.LOG"));
}

TEST_F(Operator, ZapNLAndZapOld) {
  Settings();
  for (const char* name : {"NODELIST.123", "NODELIST.116", "NODELIST.109", "NODELIST.360"}) {
    root.Put(std::string("NL/") + name);
  }
  for (const char* name : {"NODELIST.Z16", "NODELIST.Z09", "NODELIST.ZIP", "NODELIST.A16"}) {
    root.Put(std::string("ARC/") + name);
  }
  const Outcome outcome = Run("-Log -ZapNL -ZapOld");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(Exists("NL/NODELIST.116") || Exists("NL/NODELIST.109"));
  EXPECT_TRUE(Exists("NL/NODELIST.123") && Exists("NL/NODELIST.360"));
  EXPECT_FALSE(Exists("ARC/NODELIST.Z16") || Exists("ARC/NODELIST.Z09") ||
               Exists("ARC/NODELIST.ZIP"));
  EXPECT_TRUE(Exists("ARC/NODELIST.A16"));
  EXPECT_EQ(ZipNames("ARC/NODELIST.Z23"), "NODELIST.123\n");
  EXPECT_NE(Log().find("06:30:00 ZAPNL: Zapping D:\\NL\\NODELIST.116\r\n"
                       "06:30:00 ZAPNL: Zapping D:\\NL\\NODELIST.109\r\n"
                       "06:30:00 ZAPOLD: Zapping D:\\ARC\\NODELIST.Z*\r\n"),
            std::string::npos)
      << Log();
}

// Last year's lists of day numbers above the one found stay all year; on 30 December 2028 (day
// 365 of a leap year) last year's NODELIST.365 of 31 December 2027 is no list of this year's day
// 365. It is passed over, and so is last year's NODELIST.358 by -ZapNL, which removes this year's
// NODELIST.357 all the same; this year's NODELIST.364, archived yesterday, is found.
TEST_F(Operator, LastYearsListOfADayStillToComeIsPassedOverAndKept) {
  Settings();
  const auto plant = [&](const std::string& name, int year, int day) {
    root.Put("NL/" + name,
             testing::Capture("sh '" + std::string(ORB_SOURCE_DIR) + "/scripts/make-nodelist' " +
                              std::to_string(year) + " " + std::to_string(day) + " 30"));
  };
  plant("NODELIST.365", 2027, 365);  // Friday, December 31, 2027
  plant("NODELIST.364", 2028, 364);  // Friday, December 29, 2028
  plant("NODELIST.358", 2027, 358);  // Friday, December 24, 2027
  plant("NODELIST.357", 2028, 357);  // Friday, December 22, 2028
  const std::string archive = testing::ArchiveOfFile(root.path() / "NL/NODELIST.364");
  root.Put("ARC/NODELIST.Z64", archive);
  root.Put("ARC/NODELIST.Z57", testing::ArchiveOfFile(root.path() / "NL/NODELIST.357"));

  const Outcome outcome = Run("-Log -ZapNL -ZapOld", "2028-12-30 06:30:00");
  EXPECT_EQ(outcome.status, dos::StatusCode(dos::ExitStatus::Done));
  EXPECT_TRUE(Has(outcome, "Looking For: NODELIST.364 " + kBullet + " File Found!"))
      << outcome.output;
  EXPECT_EQ(outcome.lines.back(), kBullet + " D:\\ARC\\NODELIST.Z64 Already Compressed!");
  EXPECT_TRUE(Exists("NL/NODELIST.365") && Exists("NL/NODELIST.364") && Exists("NL/NODELIST.358"));
  EXPECT_FALSE(Exists("NL/NODELIST.357"));
  EXPECT_TRUE(root.Read("ARC/NODELIST.Z64") == archive) << "the archive was changed";
  EXPECT_TRUE(Exists("ARC/NODELIST.Z57"));
  EXPECT_FALSE(Exists("ARC/NODELIST.Z65"));
  EXPECT_NE(Log().find("06:30:00 Searching For: NODELIST\r\n"
                       "06:30:00 ZAPNL: Zapping D:\\NL\\NODELIST.357\r\n"
                       "06:30:00 NODELIST.364 Already Compresed!\r\n==[End ORB]=="),
            std::string::npos)
      << Log();
}

TEST_F(Operator, AReadOnlyOldArchive) {
  Settings();
  root.Put("NL/NODELIST.123");
  root.Put("ARC/NODELIST.Z16");
  root.MakeReadOnly("ARC/NODELIST.Z16");
  const Outcome outcome = Run("-Log -ZapOld");
  EXPECT_EQ(outcome.status, dos::StatusCode(dos::ExitStatus::Failure));
  EXPECT_TRUE(Has(outcome, kBullet + " Unrecoverable error: 75")) << outcome.output;
  EXPECT_TRUE(Has(outcome, kBullet + " Reference:  0"));
  // Standard error is the same pipe here: the line of our own follows the screen's last line.
  ASSERT_GE(outcome.lines.size(), 2u) << outcome.output;
  EXPECT_EQ(outcome.lines[outcome.lines.size() - 2].rfind(
                "Path/File access error in line 0 of module ORB5E", 0),
            0u);
  EXPECT_EQ(outcome.lines.back(),
            "orb: " + root.Host("ARC/NODELIST.Z16") + ": Path/File access error (failure 75)");
  EXPECT_TRUE(Exists("ARC/NODELIST.Z16"));
  EXPECT_FALSE(Exists("ZUZIROD.UDO"));
  EXPECT_NE(Log().find("UNRECOVERABLE ERROR:  75  REFERENCE:  0 \r\n"), std::string::npos);
}

TEST_F(Operator, ACommandLineOf125Characters) {
  const std::string n(28, 'N');
  const std::string a(28, 'A');
  root.Put(n + "/NODELIST.123");
  root.PutDirectory(a);
  Settings("ZIP", std::string(29, 'o'), "D:\\" + n + "\\", "D:\\" + a + "\\");
  const Outcome outcome = Run("-Log");
  const std::string command =
      "PKZIP " + std::string(29, 'o') + " D:\\" + a + "\\NODELIST.Z23 D:\\" + n + "\\NODELIST.123";
  ASSERT_EQ(command.size(), 125u);
  // On the screen the command takes two rows; the log has it whole.
  EXPECT_NE(Log().find(" " + command + "\r\n"), std::string::npos) << Log();
  EXPECT_TRUE(Has(outcome, kBullet + " Unrecoverable error: 5")) << outcome.output;
  ASSERT_GE(outcome.lines.size(), 2u) << outcome.output;
  EXPECT_EQ(outcome.lines[outcome.lines.size() - 2].rfind("Illegal function call", 0), 0u);
  // No file failed: the line names the failure alone.
  EXPECT_EQ(outcome.lines.back(), "orb: Illegal function call (failure 5)");
  EXPECT_FALSE(Exists("ARC/NODELIST.Z23"));
  EXPECT_FALSE(Exists("ZUZIROD.UDO"));
}

// Whatever keeps the archiver from making its archive, the run goes on to its end, the old
// archives stay and no batch names an archive that is not there; last week's batch, not yet
// handed on, stays with the list and the archive it names.
TEST_F(Operator, AnArchiverThatMakesNoArchiveLosesNothing) {
  struct Case {
    const char* name;
    std::string pkzip;  // the stand-in archiver's script; none: no archiver on PATH
    std::string says;   // a line the run shows
  };
  const Case cases[] = {
      {"missing", "", "Bad command or file name"},
      {"exits without writing", "#!/bin/sh\nexit 0\n", ""},
      {"finds the disk full", "#!/bin/sh\necho 'zip I/O error: No space left on device'\nexit 15\n",
       "zip I/O error: No space left on device"},
      {"cannot be executed", "#!/nonexistent/interpreter\n",
       "PKZIP: cannot execute: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings();
    root.Put("NL/NODELIST.123");
    root.Put("NL/NODELIST.116", "nodes of day 116");
    root.Put("ARC/NODELIST.Z16", "archive of day 116");
    root.Put("ZUZIROD.UDO", run::HandoffBatch("NODELIST.116", "NODELIST.Z16"));
    root.PutDirectory("BIN");
    fs::remove(root.path() / "BIN" / "pkzip");
    if (!c.pkzip.empty()) {
      root.Put("BIN/pkzip", c.pkzip);
      fs::permissions(root.path() / "BIN" / "pkzip", fs::perms::owner_all);
    }
    const Outcome outcome = Run("-Log -ZapNL -ZapOld", "1995-05-03 06:30:00", "", root.Host("BIN"));
    EXPECT_EQ(outcome.status, dos::StatusCode(dos::ExitStatus::NoArchive));
    if (!c.says.empty()) {
      EXPECT_TRUE(Has(outcome, c.says)) << outcome.output;
    }
    EXPECT_EQ(outcome.lines.back(),
              kBullet + " No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written.")
        << outcome.output;
    EXPECT_EQ(root.Read("ARC/NODELIST.Z16"), "archive of day 116");
    EXPECT_FALSE(Exists("ARC/NODELIST.Z23"));
    // Last week's batch, not handed on yet, stays to be handed on with what it names.
    EXPECT_EQ(root.Read("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.116", "NODELIST.Z16"));
    EXPECT_EQ(root.Read("NL/NODELIST.116"), "nodes of day 116") << "spared for its hand-off";
    EXPECT_FALSE(Exists("ZUZIROD.NEW"));
    EXPECT_NE(Log().find(" No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written.\r\n"),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("==[End ORB]=="), std::string::npos);
    fs::remove(root.path() / "PROG" / "ORB.LOG");
  }
}

TEST_F(Operator, OptionReports) {
  Settings();
  struct Case {
    const char* arguments;
    const char* last_line;
  };
  const Case cases[] = {
      {"-Config:", "Type ORB -Help -Config For More Help"},
      {"-Config:my.cfg", "\xE2\x96\xA0 Type ORB -Help -Config For More Help"},
      {"-Config:other", "Config File: \\"},
      {"-Nodelist:", "Type ORB -Help -Nodelist For More Help"},
      {"-Nodelist:TOOLONGNAME", "\xE2\x96\xA0 Type ORB -Help -Nodelist For More Help"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, dos::StatusCode(dos::ExitStatus::Configuration));
    ASSERT_FALSE(outcome.lines.empty());
    EXPECT_EQ(outcome.lines.back().rfind(c.last_line, 0), 0u) << c.arguments << "\n"
                                                              << outcome.output;
  }
  EXPECT_FALSE(Exists("ZUZIROD.UDO"));
  EXPECT_FALSE(Exists("PROG/ORB.LOG"));
}

// A nodelist name beyond ASCII, from the settings or from an argument: the screen shows code
// page 437 (the transcript in UTF-8 again), the host file has the UTF-8 name.
TEST_F(Operator, NodelistNamesBeyondAscii) {
  struct Case {
    const char* why;
    std::string setting;    // the nodelist name in ORB.CFG
    std::string arguments;  // after -Log
    std::string environment;
    std::string shown;  // the name on the transcript
    bool found;
    std::string logged;  // the command line in ORB.LOG, code page 437
  };
  const std::string a_umlaut = "\xC3\xA4";  // ä in UTF-8; 0x84 in code page 437
  const Case cases[] = {
      {"0x84 in the settings", "\x84", "", "LC_ALL=C", a_umlaut, true, "-LOG"},
      {"an argument in a UTF-8 locale", "NODELIST", "-Nodelist:" + a_umlaut, "LC_ALL=C.UTF-8",
       a_umlaut, true, "-LOG -NODELIST:\x84"},
      {"an argument in a UTF-8 locale named by LANG", "NODELIST", "-Nodelist:" + a_umlaut,
       "LC_ALL= LC_CTYPE= LANG=de_DE.utf8", a_umlaut, true, "-LOG -NODELIST:\x84"},
      {"the byte 0x84 in the C locale", "NODELIST", "-Nodelist:\x84", "LC_ALL=C", a_umlaut, true,
       "-LOG -NODELIST:\x84"},
      // Two bytes, two characters: "\xC3\xA4" of code page 437, a name of no host file here.
      {"UTF-8 in the C locale", "NODELIST", "-Nodelist:" + a_umlaut, "LC_ALL=C",
       "\xE2\x94\x9C\xC3\xB1", false, "-LOG -NODELIST:\xC3\xA4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    root.Put("PROG/ORB.CFG",
             testing::SettingsFileOf("D:\\NL\\", "D:\\ARC\\", c.setting, "ZIP", ""));
    root.Put("NL/" + a_umlaut + ".123", "nodes of day 123\r\n");
    std::filesystem::remove(root.path() / "PROG" / "ORB.LOG");
    environment = c.environment;
    const Outcome outcome = Run("-Log " + c.arguments);
    EXPECT_EQ(outcome.status,
              dos::StatusCode(c.found ? dos::ExitStatus::Done : dos::ExitStatus::NoNodelist));
    EXPECT_TRUE(Has(outcome, "   NodeList Name: " + c.shown)) << outcome.output;
    if (c.found) {
      EXPECT_TRUE(Has(outcome, "Looking For: " + c.shown + ".123 " + kBullet + " File Found!"))
          << outcome.output;
      EXPECT_TRUE(Has(outcome, "PKZIP D:\\ARC\\" + c.shown + ".Z23 D:\\NL\\" + c.shown + ".123"))
          << outcome.output;
      EXPECT_EQ(ZipNames("ARC/" + a_umlaut + ".Z23"), a_umlaut + ".123\n");
    } else {
      EXPECT_TRUE(Has(outcome, "Looking For: " + c.shown + ".001 " + kBullet + " File Not Found!"))
          << outcome.output;
    }
    EXPECT_NE(Log().find("ORB Command Line Options: " + c.logged + "\r\n"), std::string::npos)
        << Log();
    std::filesystem::remove(root.path() / "ARC" / (a_umlaut + ".Z23"));
    std::filesystem::remove(root.path() / "ZUZIROD.UDO");
  }
}

// A name with "*" or "?" is no file's name: the lists it would match by pattern, and a host
// file spelt with the very characters, are not found, and the search counts back to day 1.
TEST_F(Operator, NodelistNamesWithWildcardsMatchNoFile) {
  struct Case {
    const char* setting;    // the nodelist name in ORB.CFG
    const char* arguments;  // quoted for the shell
    const char* shown;      // the name searched for
  };
  const Case cases[] = {
      {"NODELIST", "'-Nodelist:node*'", "NODE*"},
      // A "?" on the command line asks for the usage page: it comes from the settings only.
      {"NODELIST", "'-Nodelist:*'", "*"},
      {"NODE*", "", "NODE*"},
      {"N?DELIST", "", "N?DELIST"},
      {"NODELIS?", "", "NODELIS?"},
  };
  root.Put("NL/NODELIST.123", "nodes of day 123\r\n");
  root.Put("NL/NODELIST.122", "nodes of day 122\r\n");
  root.Put("NL/NODE*.123", "a host file spelt with the wildcard\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    root.Put("PROG/ORB.CFG",
             testing::SettingsFileOf("D:\\NL\\", "D:\\ARC\\", c.setting, "ZIP", ""));
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, dos::StatusCode(dos::ExitStatus::NoNodelist)) << outcome.output;
    EXPECT_TRUE(Has(
        outcome, std::string("Looking For: ") + c.shown + ".001 " + kBullet + " File Not Found!"))
        << outcome.output;
    EXPECT_EQ(outcome.output.find("Cannot Be Read"), std::string::npos) << outcome.output;
    EXPECT_FALSE(Exists("ZUZIROD.UDO"));
    EXPECT_TRUE(fs::is_empty(root.path() / "ARC"));
  }
}

TEST_F(Operator, ABrokenConfigurationAnsweredN) {
  root.Put("PROG/ORB.CFG", "D:\\NL\\\r\nD:\\ARC\\\r\nNODELIST\r\nZIP\r\n");
  const Outcome outcome = Run("-Log", "1995-05-03 06:30:00", "xn");
  const Texts after = AfterBanner(outcome);
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[after.size() - 3], kBullet + " Invalid Config File!") << outcome.output;
  EXPECT_EQ(after[after.size() - 2], kBullet + " Delete Config File & Run Setup (Y/N)?");
  EXPECT_TRUE(Exists("PROG/ORB.CFG"));
  EXPECT_EQ(Log().find("==[End ORB]=="), std::string::npos);
  EXPECT_EQ(outcome.status, dos::StatusCode(dos::ExitStatus::Configuration));
}

TEST_F(Operator, UsageHelpAndPlans) {
  Settings();
  Outcome outcome = Run("?");
  EXPECT_TRUE(Has(outcome, "=ORB= Command Line Options List"));
  EXPECT_EQ(outcome.lines.back(), "Options May Be In Any Order On The Command Line");
  outcome = Run("-help -zapold");
  EXPECT_TRUE(Has(outcome, "Usage: ORB -ZAPOLD"));
  outcome = Run("-HELP");
  EXPECT_EQ(outcome.lines.back(), "Invalid Help Option Specified!");
  outcome = Run("-WhatsToCome", "1995-05-03 06:30:00", "k");
  EXPECT_EQ(outcome.lines.back(), "#8 - Errorlevels for ORB");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(Exists("PROG/ORB.LOG"));
}

// The planned-features page waits for a key and leaves it, and all after it, to the program that
// runs next, from a file, a pipe or the terminal alike.
TEST_F(Operator, ThePlannedFeaturesPageLeavesItsKeyForTheNextProgram) {
  Settings();
  const std::string typed = "k\nthe next line\n";
  root.Put("keys", typed);
  const std::string next = "; echo '-- next --'; cat";
  for (const std::string& feed : {"(./PROG/orb -WhatsToCome" + next + ") <keys",
                                  "cat keys | (./PROG/orb -WhatsToCome" + next + ")"}) {
    const std::string output = testing::Capture("cd '" + root.Host() + "' && " + feed);
    const std::size_t at = output.find("-- next --\n");
    ASSERT_NE(at, std::string::npos) << feed << "\n" << output;
    EXPECT_EQ(output.substr(at + 11), typed) << feed;
    EXPECT_NE(output.find("#8 - Errorlevels for ORB"), std::string::npos) << feed;
  }

  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  root.Put("next.sh", "./PROG/orb -WhatsToCome\nread -r line\necho \"next got [$line]\"\n");
  testing::TmuxSession tmux("cd '" + root.Host() + "' && sh next.sh");
  ASSERT_TRUE(tmux.WaitFor("#8 - Errorlevels for ORB"));
  // Whether the rest comes while the page still waits or after it: the line holds all three.
  tmux.Keys("x", true);
  tmux.Keys("yz", true);
  tmux.Keys("Enter");
  EXPECT_TRUE(tmux.WaitFor("next got [xyz]"));
}

}  // namespace
}  // namespace orb
