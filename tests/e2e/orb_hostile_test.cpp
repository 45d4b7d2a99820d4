// The built program given hostile settings and inputs: archiver options that a shell would take
// for more commands, huge folders, files and command tails, and names no DOS program made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dos/exit_status.h"
#include "orb_folder.h"
#include "spawned.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Every file and folder under the folder, by relative path.
std::set<std::string> Names(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    names.insert(entry.path().lexically_relative(root).string());
  }
  return names;
}

Texts Split(const std::string& text, char separator) {
  Texts parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  return parts;
}

struct Finished {
  int status = -1;
  long peak_kilobytes = 0;
  std::string output;
};

Finished RunToEnd(const testing::OrbFolder& folder, const std::string& arguments,
                  std::chrono::seconds timeout = 60s) {
  testing::Spawned run(folder.Command("exec " + folder.Orb() + " " + arguments));
  Finished finished;
  if (!run.GroupEnded(timeout)) {
    finished.output = "did not end within the time: " + run.Output();
    return finished;
  }
  finished.status = run.status().value_or(-1);
  finished.peak_kilobytes = run.peak_kilobytes();
  finished.output = run.Output();
  return finished;
}

// The program's exit status; -1 when it did not end by itself.
int ExitCode(const Finished& finished) {
  return WIFEXITED(finished.status) ? WEXITSTATUS(finished.status) : -1;
}

bool Shows(const Finished& finished, const std::string& line) {
  const Texts lines = Split(finished.output, '\n');
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// What a shell would take for a second command, a substitution or a redirection, in the options:
// the archiver is started once, without a shell, and gets the words split at blanks as they are.
TEST(HostileOptions, StartNoSecondCommandAndMakeNoFile) {
  struct Case {
    const char* name;
    std::string line;    // the fifth line of the settings file, without its CR LF
    Texts option_words;  // the words the archiver must get before the archive and the nodelist
  };
  const std::vector<Case> cases = {
      {"semicolon", "-a;touch PWNED", {"-a;touch", "PWNED"}},
      {"pipe", "-a|touch PWNED", {"-a|touch", "PWNED"}},
      {"ampersand", "-a&touch PWNED &", {"-a&touch", "PWNED", "&"}},
      {"substitution", "-a$(touch PWNED)", {"-a$(touch", "PWNED)"}},
      {"backquotes", "-a`touch PWNED`", {"-a`touch", "PWNED`"}},
      {"redirection", "-a >PWNED 2>>PWNED", {"-a", ">PWNED", "2>>PWNED"}},
      {"tab", "-a\ttouch PWNED", {"-a", "touch", "PWNED"}},
      // A line feed inside a plain value is dropped; quotes keep a whole line end.
      {"line feed", "-a\ntouch PWNED", {"-atouch", "PWNED"}},
      {"quoted line end", "\"-a\r\ntouch PWNED\"", {"-a\r\ntouch", "PWNED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    folder.root.Put("PROG/ORB.CFG", testing::PaddedLine("D:\\NL\\", 40) +
                                        testing::PaddedLine("D:\\ARC\\", 40) +
                                        testing::PaddedLine("NODELIST", 8) +
                                        testing::PaddedLine("ZIP", 3) + c.line + "\r\n");
    folder.PutTool("pkzip",
                   "#!/bin/sh\n# Records the call and its words, and makes nothing.\n"
                   "echo call >>'" +
                       folder.root.Host("calls") + "'\nprintf '%s\\0' \"$@\" >>'" +
                       folder.root.Host("words") + "'\n");
    const std::set<std::string> before = Names(folder.root.path());
    const Finished finished = RunToEnd(folder, "-Log");
    EXPECT_EQ(ExitCode(finished), dos::StatusCode(dos::ExitStatus::NoArchive))
        << finished.status << finished.output;
    EXPECT_EQ(folder.File("calls"), "call\n") << finished.output;
    Texts expected = c.option_words;
    expected.push_back(folder.root.Host("ARC/" + folder.Archive()));
    expected.push_back(folder.root.Host("NL/" + folder.Nodelist()));
    EXPECT_EQ(Split(folder.File("words").value_or(""), '\0'), expected);
    std::set<std::string> made;
    for (const std::string& name : Names(folder.root.path())) {
      if (!before.contains(name)) made.insert(name);
    }
    // The recorder makes no archive, so no batch names one; the hand-off's lock file stays.
    EXPECT_EQ(made, (std::set<std::string>{"PROG/ORB.LOG", "ZUZIROD.LCK", "calls", "words"}));
  }
}

// The same through the stand-in archiver, itself a shell script: one word each, so that it
// takes them for options, and ${IFS} where a shell that evaluated them would find a blank.
TEST(HostileOptions, TheStandInArchiverEvaluatesNone) {
  for (const char* option : {"-e;touch${IFS}PWNED", "-e|touch${IFS}PWNED", "-e&touch${IFS}PWNED",
                             "-e$(touch${IFS}PWNED)", "-e`touch${IFS}PWNED`", "-e>PWNED"}) {
    SCOPED_TRACE(option);
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    folder.root.Put("PROG/ORB.CFG", testing::SettingsFile("D:\\NL\\", "D:\\ARC\\", option));
    const Finished finished = RunToEnd(folder, "");
    EXPECT_EQ(ExitCode(finished), dos::StatusCode(dos::ExitStatus::Done)) << finished.output;
    EXPECT_EQ(testing::ArchiveCheck(folder.root.Host("ARC/" + folder.Archive())), "OK")
        << finished.output;
    for (const std::string& name : Names(folder.root.path())) {
      EXPECT_EQ(name.find("PWNED"), std::string::npos) << name;
    }
  }
}

// Names that no DOS program made: blanks and bytes beyond ASCII in the folders, and files of such
// names beside the nodelists (one not UTF-8, one without a code page 437 form). A name with a
// blank cannot reach the archiver whole, since a DOS command line has no quoting: the archiver
// then finds nothing, and the run goes on as always.
TEST(OddNames, BlanksAndBytesBeyondAscii) {
  struct Case {
    const char* name;
    std::string program;      // the program folder
    std::string nodelist;     // the host folder of the nodelists
    std::string destination;  // the host folder of the archives
    // The settings name the folders in code page 437.
    std::string nodelist_setting;
    std::string destination_setting;
    bool archived;
  };
  const std::vector<Case> cases = {
      {"a program folder with a blank and an umlaut", "MY PR\xC3\x96G", "NL", "ARC", "NL", "ARC",
       true},
      {"folders beyond ASCII", "PROG",
       "N\xC3\x96"
       "DES",
       "ARC\xC2\xA3",
       "N\x99"
       "DES",
       "ARC\x9C", true},
      {"a nodelist folder with a blank", "PROG", "NL X", "ARC", "NL X", "ARC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder folder(c.program);
    folder.root.PutDirectory(c.nodelist);
    folder.root.PutDirectory(c.destination);
    folder.root.Put(c.program + "/ORB.CFG",
                    testing::SettingsFile("D:\\" + c.nodelist_setting + "\\",
                                          "D:\\" + c.destination_setting + "\\"));
    folder.root.Put(c.nodelist + "/" + folder.Nodelist(), "nodes\r\n");
    // Neighbours that no 8.3 pattern takes and no day's name is.
    for (const char* odd : {"NODELIST 116", "NODELIST.1\xC3\xA4", "\xFF\xFE", "nodelist .z16",
                            "NODELIST.Z\xFF", "NODELIST.Z\xE2\x82\xAC"}) {
      folder.root.Put(c.nodelist + "/" + odd);
      folder.root.Put(c.destination + "/" + odd);
    }
    const Finished finished = RunToEnd(folder, "-Log -ZapNL -ZapOld");
    EXPECT_EQ(ExitCode(finished),
              dos::StatusCode(c.archived ? dos::ExitStatus::Done : dos::ExitStatus::NoArchive))
        << finished.output;
    const fs::path archive = folder.root.path() / c.destination / folder.Archive();
    EXPECT_EQ(fs::exists(archive), c.archived) << finished.output;
    if (c.archived) {
      EXPECT_EQ(testing::ArchiveCheck(archive.string()), "OK");
    }
    EXPECT_EQ(folder.File("ZUZIROD.UDO"),
              c.archived ? std::optional<std::string>(folder.Handoff()) : std::nullopt);
    const std::optional<std::string> log = folder.File(c.program + "/ORB.LOG");
    ASSERT_TRUE(log);
    EXPECT_TRUE(testing::LogLinesAfter(*log)) << *log;
    EXPECT_NE(log->find("==[End ORB]=="), std::string::npos) << *log;
    for (const char* odd : {"NODELIST 116", "NODELIST.1\xC3\xA4", "\xFF\xFE", "nodelist .z16",
                            "NODELIST.Z\xFF", "NODELIST.Z\xE2\x82\xAC"}) {
      EXPECT_TRUE(fs::exists(folder.root.path() / c.nodelist / odd)) << odd;
      EXPECT_TRUE(fs::exists(folder.root.path() / c.destination / odd)) << odd;
    }
  }
}

// Far beyond what a nodelist folder, a settings file or a command line holds: the program ends
// with its reports, and its memory stays within a margin of a plain run's.
constexpr long kMemoryMarginKilobytes = 64 * 1024;

class LargeInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.root.Put("PROG/ORB.LOG", "");
    const Finished plain = RunToEnd(folder, "-Log");
    ASSERT_EQ(ExitCode(plain), dos::StatusCode(dos::ExitStatus::NoNodelist)) << plain.output;
    baseline_kilobytes = plain.peak_kilobytes;
  }
  void ExpectBoundedMemory(const Finished& finished) {
    EXPECT_LT(finished.peak_kilobytes, baseline_kilobytes + kMemoryMarginKilobytes)
        << "a plain run peaks at " << baseline_kilobytes << " KB";
    RecordProperty("peak_kilobytes", std::to_string(finished.peak_kilobytes));
    RecordProperty("baseline_kilobytes", std::to_string(baseline_kilobytes));
  }
  // The log's lines after the plain run's, each whole and of a known form.
  void ExpectWholeLogLines() {
    const auto lines = testing::LogLinesAfter(folder.File("PROG/ORB.LOG").value_or("-"));
    ASSERT_TRUE(lines) << "a log line was cut";
    for (const std::string& line : *lines) {
      EXPECT_TRUE(testing::IsRunLogLine(line)) << line.substr(0, 200);
    }
  }

  testing::OrbFolder folder;
  long baseline_kilobytes = 0;
};

// 100,000 entries, none of them the nodelist: every day back to 1 January is looked for.
TEST_F(LargeInputs, ANodelistFolderOf100000Files) {
  const std::string directory = folder.root.Host("NL") + "/";
  for (int i = 0; i < 100000; ++i) {
    const std::string name = directory + "N" + std::to_string(1000000 + i) + ".DAT";
    const int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  const auto started = std::chrono::steady_clock::now();
  const Finished finished = RunToEnd(folder, "-Log -ZapNL -ZapOld");
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
  RecordProperty("seconds", std::to_string(seconds.count()));
  EXPECT_EQ(ExitCode(finished), dos::StatusCode(dos::ExitStatus::NoNodelist))
      << finished.output.substr(0, 2000);
  EXPECT_TRUE(Shows(finished, "Looking For: NODELIST.001 \xE2\x96\xA0 File Not Found!"))
      << finished.output.substr(0, 2000);
  ExpectBoundedMemory(finished);
  ExpectWholeLogLines();
}

// One hundred megabytes: one line without an end, and a first value that long before four good
// lines. No value is kept longer than the reader's limit.
TEST_F(LargeInputs, ASettingsFileOf100Megabytes) {
  struct Case {
    const char* name;
    std::string tail;  // what follows the 100 MB
    const char* report;
    dos::ExitStatus status;
  };
  const Case cases[] = {
      {"one line", "", "\xE2\x96\xA0 Invalid Config File!", dos::ExitStatus::Configuration},
      {"a long first value", "\r\nD:\\ARC\\\r\nNODELIST\r\nZIP\r\n\r\n",
       "Path To NodeList Does Not Exist!", dos::ExitStatus::NoNodelist},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const std::string chunk(1 << 20, 'D');
      std::ofstream file(folder.root.path() / "PROG" / "ORB.CFG", std::ios::binary);
      for (int i = 0; i < 100; ++i) file.write(chunk.data(), std::ssize(chunk));
      file << c.tail;
    }
    const Finished finished = RunToEnd(folder, "-Log");
    EXPECT_EQ(ExitCode(finished), dos::StatusCode(c.status)) << finished.output.substr(0, 2000);
    EXPECT_TRUE(Shows(finished, c.report)) << finished.output.substr(finished.output.size() - 500);
    ExpectBoundedMemory(finished);
    const auto lines = testing::LogLinesAfter(folder.File("PROG/ORB.LOG").value_or("-"));
    EXPECT_TRUE(lines) << "a log line was cut";
  }
}

// A command tail of 100 KB: the run goes on as for the options in it, and the log's record of
// the command line is one whole line.
TEST_F(LargeInputs, ACommandTailOf100Kilobytes) {
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  const Finished finished = RunToEnd(folder, "-Log " + std::string(100 * 1024, 'x'));
  EXPECT_EQ(ExitCode(finished), dos::StatusCode(dos::ExitStatus::Done))
      << finished.output.substr(0, 2000);
  EXPECT_EQ(testing::ArchiveCheck(folder.root.Host("ARC/" + folder.Archive())), "OK");
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff());
  ExpectBoundedMemory(finished);
  ExpectWholeLogLines();
}

}  // namespace
}  // namespace orb
