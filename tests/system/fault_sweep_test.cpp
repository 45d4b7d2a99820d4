// Every host file call of a nodelist run and of a setup save made to fail in turn, once or for
// good, with a full disk, a denied access and a device error. Whatever fails, the program ends
// with its own report, and no file is ever left half written, mixed or lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dos/failures.h"
#include "fake_host.h"
#include "faulty_files.h"
#include "made_archives.h"
#include "program_files.h"
#include "run/archive_step.h"
#include "start/program_start.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr host::DosError kErrors[] = {dos::DISK_FULL, dos::PATH_FILE_ACCESS_ERROR,
                                      dos::DEVICE_IO_ERROR};

constexpr host::Key kEnter{13, 0};
constexpr host::Key kEsc{27, 0};
constexpr host::Key kUp{0, 72};
constexpr host::Key kDown{0, 80};

const std::string kSettings = testing::SettingsFile();
const std::string kOldLog =
    "\r\n==[Begin ORB]== 05-02-1995 06:30:00\r\n06:30:00 ORB Command Line Options: -LOG\r\n"
    "==[End ORB]== 05-02-1995 06:30:00\r\n";
const std::string kOldHandoff = run::HandoffBatch("NODELIST.116", "NODELIST.Z16");

// One program start on a folder of its own, with the file services behind the faulty ones.
class World {
 public:
  explicit World(const std::function<void(World&)>& prepare) : previous_(fs::current_path()) {
    fs::current_path(fake.folder.path());
    fake.process.program_path = "D:\\PROG\\ORB";
    fake.streams.output_redirected = false;  // a terminal, where the form may be shown
    prepare(*this);
  }
  ~World() { fs::current_path(previous_); }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The exit status; an exception that leaves the program is a fault of its own.
  std::optional<int> Start(const std::string& command_line) {
    fake.process.command_line = command_line;
    try {
      status = start::RunProgram(host);
    } catch (...) {
      status.reset();
    }
    return status;
  }
  std::optional<int> status;  // of the last start

  std::optional<std::string> File(const std::string& relative) const {
    if (!fs::exists(fake.folder.path() / relative)) return std::nullopt;
    return fake.folder.Read(relative);
  }
  Texts Temporaries() const { return testing::TemporariesUnder(fake.folder.path()); }
  bool Shows(const std::string& text) const {
    for (const std::string& line : fake.Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Dump() const {
    std::string dump;
    for (const std::string& line : fake.Lines()) dump += "|" + line + "\n";
    return dump;
  }

  testing::FakeHost fake;
  testing::FaultyFiles faulty{fake.files};
  host::Host host{faulty,       fake.clock,    fake.process, fake.streams, fake.video,
                  fake.display, fake.keyboard, fake.runner,  fake.timer};

 private:
  fs::path previous_;
};

// The line the fatal stop leaves for a failure in the system's own steps.
bool IsFatalStopLine(const std::string& line, host::DosError error) {
  static const std::regex address(
      " in line 0 of module ORB5E    at address [0-9A-F]{4}:[0-9A-F]{4}");
  const std::string text(dos::FailureText(error));
  return line.rfind(text, 0) == 0 && std::regex_match(line.substr(text.size()), address);
}

bool ShowsFatalStop(const World& world, host::DosError error) {
  for (const std::string& line : world.fake.Lines()) {
    if (IsFatalStopLine(line, error)) return true;
  }
  return false;
}

// ORB.CFG could not be opened for a reason other than its absence: the program says so, with the
// failure's text (the fake disk gives no system answer), and neither edits nor runs with it.
bool ShowsUnreadableSettings(const World& world, host::DosError error) {
  const Texts lines = world.fake.Lines();
  const Texts report = {"\xFE Config File Exists But Cannot Be Read!",
                        "\xFE " + std::string(dos::FailureText(error)), "D:\\PROG\\ORB.CFG"};
  return lines.size() >= report.size() &&
         Texts(lines.end() - static_cast<std::ptrdiff_t>(report.size()), lines.end()) == report &&
         !world.Shows("[ORB Config Setup]");
}

Texts WithoutZapNL(Texts lines) {
  std::erase_if(lines, [](const std::string& l) { return l.find(" ZAPNL: ") != l.npos; });
  return lines;
}

// A failure number, and whether the failing call is the only one or the first of all the rest.
using Fault = std::tuple<host::DosError, bool>;

class FaultSweep : public ::testing::TestWithParam<Fault> {
 protected:
  // Starts the program once without a fault, then once for every call of that clean start
  // failing; `check` judges each outcome against the clean one.
  template <class Check>
  void Sweep(const std::function<void(World&)>& prepare, const std::string& command_line,
             Check check) {
    World clean(prepare);
    ASSERT_EQ(clean.Start(command_line), 0);
    const int calls = clean.faulty.calls();
    ASSERT_GT(calls, 10) << clean.faulty.Trace();
    RecordProperty("calls", calls);
    const auto [error, sticky] = GetParam();
    for (int call = 1; call <= calls; ++call) {
      World world(prepare);
      world.faulty.FailAt(call, error, sticky);
      const std::optional<int> status = world.Start(command_line);
      const std::string failed = world.faulty.CallMade(call);
      SCOPED_TRACE("call " + std::to_string(call) + (sticky ? " and on" : "") + ": " + failed);
      ASSERT_TRUE(status) << "an exception left the program";
      // Every end is one of the table's; a reported failure is never a good end.
      static const std::set<int> kStatuses = {dos::StatusCode(dos::ExitStatus::Done),
                                              dos::StatusCode(dos::ExitStatus::NoNodelist),
                                              dos::StatusCode(dos::ExitStatus::NoArchive),
                                              dos::StatusCode(dos::ExitStatus::Configuration),
                                              dos::StatusCode(dos::ExitStatus::UnreadableNodelist),
                                              dos::StatusCode(dos::ExitStatus::Failure)};
      EXPECT_EQ(kStatuses.count(*status), 1u) << *status;
      if (world.Dump().find("Unrecoverable error:") != std::string::npos) {
        EXPECT_EQ(*status, dos::StatusCode(dos::ExitStatus::Failure)) << world.Dump();
      }
      EXPECT_FALSE(world.fake.display.events.empty());
      if (!world.fake.display.events.empty()) {
        EXPECT_EQ(world.fake.display.events.back(), "finish");
      }
      // Only a disk that refuses to remove it may keep a temporary file.
      const bool removal_failed = std::any_of(
          world.faulty.trace().begin(), world.faulty.trace().end(), [](const std::string& c) {
            return c.rfind("RemoveTemporary", 0) == 0 && c.find(" -> ") != c.npos;
          });
      if (!removal_failed) {
        EXPECT_EQ(world.Temporaries(), Texts{}) << "a temporary file was left";
      }
      check(clean, world, error, failed);
      if (HasFailure()) {
        ADD_FAILURE() << world.Dump() << world.faulty.Trace();
        return;
      }
    }
  }
};

void PrepareRun(World& world) {
  const testing::TempFolder& folder = world.fake.folder;
  folder.Put("PROG/ORB.CFG", kSettings);
  folder.Put("PROG/ORB.LOG", kOldLog);
  folder.Put("NL/NODELIST.123", "nodes of day 123\r\n");
  folder.Put("NL/NODELIST.116", "nodes of day 116\r\n");
  folder.Put("NL/NODELIST.109", "nodes of day 109\r\n");
  // Last week's archives are whole: a failed probe of today's list that lets the search go on
  // to last week's finds it compressed.
  folder.Put("ARC/NODELIST.Z16", testing::ArchiveOfFile(folder.path() / "NL/NODELIST.116"));
  folder.Put("ARC/NODELIST.Z09", testing::ArchiveOfFile(folder.path() / "NL/NODELIST.109"));
  folder.Put("ZUZIROD.UDO", kOldHandoff);
  // The archiver makes its archive straight on the disk, past the program's file services.
  world.fake.runner.action = [&folder](std::string_view) {
    folder.Put("ARC/NODELIST.Z23", testing::ArchiveOfFile(folder.path() / "NL/NODELIST.123"));
  };
}

TEST_P(FaultSweep, ANodelistRunEndsWithItsReportAndLeavesEveryFileWhole) {
  const std::string new_handoff = run::HandoffBatch("NODELIST.123", "NODELIST.Z23");
  std::optional<Texts> clean_log;
  Sweep(
      PrepareRun, "-Log -ZapNL -ZapOld",
      [&](const World& clean, World& world, host::DosError error, const std::string&) {
        if (!clean_log) {
          clean_log = testing::LogLinesAfter(*clean.File("PROG/ORB.LOG"), kOldLog);
          ASSERT_TRUE(clean_log);
          ASSERT_EQ(clean.File("ZUZIROD.UDO"), new_handoff);
        }
        // The lines a run may write: those of the clean run, and those that failures and
        // failed probes give.
        const std::set<std::string> known(clean_log->begin(), clean_log->end());
        const std::string time = "06:30:00";
        const std::set<std::string> failure_lines = {
            time + " UNRECOVERABLE ERROR:  " + std::to_string(error) + "  REFERENCE:  0 ",
            time + " No Nodelist Found!",
            time + " NODELIST.123 Exists But Cannot Be Read! Nothing Archived Or Removed.",
            time + " ZAPNL: Nothing To Do!",
            time + " Path To Nodelist Does Not Exist! - D:\\NL\\",
            time + " Path To Store Compressed NodeList Does Not Exist! - D:\\ARC\\",
            time + " No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written."};
        // A failed probe of today's nodelist lets the search go on to an older one.
        static const std::regex day_line(
            R"(06:30:00 (ZAPNL: Zapping D:\\NL\\NODELIST\.\d{3}|NODELIST\.\d{3} Already Compresed!))");

        const std::optional<std::string> log = world.File("PROG/ORB.LOG");
        ASSERT_TRUE(log) << "the log is gone";
        const std::optional<Texts> lines = testing::LogLinesAfter(*log, kOldLog);
        ASSERT_TRUE(lines) << "the old log was changed or a line was cut:\n" << *log;
        for (const std::string& line : *lines) {
          EXPECT_TRUE(known.contains(line) || failure_lines.contains(line) ||
                      std::regex_match(line, day_line))
              << "a line of no known form: " << line;
        }
        EXPECT_EQ(world.File("PROG/ORB.CFG"), kSettings) << "a run never writes ORB.CFG";
        // The destination holds the old archives or the new one, and a batch names files that
        // are there: the last run's while nothing it names was removed, or this run's.
        const bool old_archives = world.File("ARC/NODELIST.Z16") && world.File("ARC/NODELIST.Z09");
        EXPECT_TRUE(old_archives || world.File("ARC/NODELIST.Z23")) << "no archive is left";
        const std::optional<std::string> handoff = world.File("ZUZIROD.UDO");
        if (handoff == kOldHandoff) {
          EXPECT_TRUE(world.File("NL/NODELIST.116") && world.File("ARC/NODELIST.Z16"))
              << "the last batch names a file that is gone";
        } else if (handoff) {
          EXPECT_EQ(handoff, new_handoff);
          EXPECT_TRUE(world.File("NL/NODELIST.123") && world.File("ARC/NODELIST.Z23"));
        }

        // The report: a fatal stop for this failure, the configuration recovery, ORB.CFG that
        // cannot be read (its probe failed), a run that stopped at a check or found no nodelist,
        // or the clean run itself.
        const Texts screen = world.fake.Lines();
        const std::string last = screen.empty() ? std::string() : screen.back();
        const bool fatal = ShowsFatalStop(world, error);
        const bool recovery = world.Shows("\xFE Invalid Config File!") &&
                              world.Shows("\xFE Delete Config File & Run Setup (Y/N)?") &&
                              last == "D:\\PROG\\ORB.CFG";
        const bool form = world.Shows("[ORB Config Setup]");
        const bool unreadable = ShowsUnreadableSettings(world, error);
        static const std::regex compressed(R"(\xFE D:\\ARC\\NODELIST\.Z\d\d Already Compressed!)");
        const bool stopped = last == "Path To Store Compressed NodeList Does Not Exist!" ||
                             last == "Path To NodeList Does Not Exist!" ||
                             last == "Looking For: NODELIST.001 \xFE File Not Found!" ||
                             last ==
                                 "\xFE NODELIST.123 Exists But Cannot Be Read! Nothing "
                                 "Archived Or Removed." ||
                             std::regex_match(last, compressed);
        // A failed probe of the new archive takes it for not made.
        const bool no_archive =
            last == "\xFE No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written.";
        const bool as_clean = screen == clean.fake.Lines();
        EXPECT_TRUE(fatal || recovery || form || unreadable || stopped || no_archive || as_clean)
            << "no report";
        // The exit status says which: the recovery finds no key to answer it, and the form
        // none to save it.
        const auto ends_with = [&](dos::ExitStatus expected) {
          EXPECT_EQ(world.status, dos::StatusCode(expected)) << screen.back();
        };
        if (fatal) {
          ends_with(dos::ExitStatus::Failure);
        } else if (recovery || form || unreadable) {
          ends_with(dos::ExitStatus::Configuration);
        } else if (no_archive) {
          ends_with(dos::ExitStatus::NoArchive);
        } else if (last.ends_with("Exists But Cannot Be Read! Nothing Archived Or Removed.")) {
          ends_with(dos::ExitStatus::UnreadableNodelist);
        } else if (stopped && !std::regex_match(last, compressed)) {
          ends_with(dos::ExitStatus::NoNodelist);
        } else if (stopped || as_clean) {
          ends_with(dos::ExitStatus::Done);
        }
        if (as_clean) {
          // Nothing was reported, so nothing may be missing: only a probe may have failed.
          EXPECT_EQ(handoff, new_handoff);
          EXPECT_EQ(WithoutZapNL(*lines), WithoutZapNL(*clean_log));
        }
        // A pending batch is whole, and this run's.
        if (const std::optional<std::string> pending = world.File("ZUZIROD.NEW")) {
          EXPECT_EQ(pending, new_handoff) << "a pending batch of no known form";
        }

        // The hand-off runner takes the batch there; then a later run on the sound disk hands
        // the new archive on, unless this one did: once in all.
        int handed_on = handoff == new_handoff ? 1 : 0;
        fs::remove(world.fake.folder.path() / "ZUZIROD.UDO");
        world.faulty.FailAt(0, error);
        EXPECT_EQ(world.Start("-Log -ZapNL -ZapOld"), 0);
        handed_on += world.File("ZUZIROD.UDO") == new_handoff ? 1 : 0;
        EXPECT_EQ(handed_on, 1) << "the new archive was handed on " << handed_on << " times";
        EXPECT_EQ(world.File("ARC/NODELIST.Z16"), std::nullopt);
      });
}

// A pending batch whose temporary file vanished before its rename fails with "File not found"
// on the host; the run must not take that for the failure its trap passes over.
TEST(HandoffBatch, ARenameThatFindsNoFileEndsTheRunWithItsReport) {
  World clean(PrepareRun);
  ASSERT_EQ(clean.Start("-Log"), 0);
  const Texts& calls = clean.faulty.trace();
  const auto rename = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.rfind("Rename ", 0) == 0 && call.ends_with(" ZUZIROD.NEW");
  });
  ASSERT_NE(rename, calls.end()) << clean.faulty.Trace();

  World world(PrepareRun);
  world.faulty.FailAt(static_cast<int>(rename - calls.begin()) + 1, dos::FILE_NOT_FOUND);
  EXPECT_EQ(world.Start("-Log"), dos::StatusCode(dos::ExitStatus::Failure));
  EXPECT_TRUE(world.Shows("\xFE Unrecoverable error: 75")) << world.Dump();
  EXPECT_TRUE(ShowsFatalStop(world, dos::PATH_FILE_ACCESS_ERROR));
  EXPECT_EQ(world.File("ZUZIROD.UDO"), kOldHandoff) << "nothing it names was removed";
  EXPECT_EQ(world.File("ZUZIROD.NEW"), std::nullopt);
  EXPECT_EQ(world.File("ARC/NODELIST.Z23"), std::nullopt) << "the archiver ran";
  EXPECT_EQ(world.File("PROG/ORB.LOG")->find("==[End ORB]==", kOldLog.size()), std::string::npos);
  EXPECT_EQ(world.Temporaries(), Texts{});
}

// A hand-off in progress (orbmaint-run holding the lock) is waited for; one that outlasts the
// wait ends the run with its own status and report, having removed and replaced nothing; the
// next run, the lock let go, does the day's work.
TEST(HandoffLock, ARunGivesUpOnAHandOffThatOutlastsTheWaitHavingRemovedNothing) {
  World world(PrepareRun);
  const std::map<std::string, std::string> before = world.fake.folder.Snapshot();
  const int holder = open("ZUZIROD.LCK", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  world.faulty.longest_lock_wait = 100;
  EXPECT_EQ(world.Start("-Log -ZapNL -ZapOld"), dos::StatusCode(dos::ExitStatus::HandoffBusy));
  EXPECT_TRUE(world.Shows("Waiting For The Hand-Off In Progress To End...")) << world.Dump();
  EXPECT_EQ(world.fake.Lines().back(), "\xFE Hand-Off In Progress! Nothing Removed Or Replaced.")
      << world.Dump();
  EXPECT_TRUE(world.fake.runner.commands.empty()) << "the archiver ran";
  std::map<std::string, std::string> after = world.fake.folder.Snapshot();
  EXPECT_NE(after["PROG/ORB.LOG"].find(" Hand-Off In Progress! Nothing Removed Or Replaced.\r\n"),
            std::string::npos);
  after.erase("PROG/ORB.LOG");
  after.erase("ZUZIROD.LCK");
  std::map<std::string, std::string> expected = before;
  expected.erase("PROG/ORB.LOG");
  EXPECT_EQ(after, expected) << "a file was removed or replaced";

  close(holder);
  EXPECT_EQ(world.Start("-Log -ZapNL -ZapOld"), 0) << world.Dump();
  EXPECT_EQ(world.File("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.123", "NODELIST.Z23"));
}

// A pending batch taken away between its writing and its rename (by an overlapping run of the
// same archive) is written again, whole; one still there that cannot be renamed is a failure.
TEST(HandoffBatch, APendingBatchGoneIsWrittenAgainWhole) {
  const std::string batch = run::HandoffBatch("NODELIST.123", "NODELIST.Z23");
  for (const bool gone : {true, false}) {
    SCOPED_TRACE(gone ? "gone" : "still there");
    World world(PrepareRun);
    world.faulty.before_call = [&](const std::string& call) {
      if (call == "Rename ZUZIROD.NEW ZUZIROD.UDO") {
        if (gone) fs::remove(world.fake.folder.path() / "ZUZIROD.NEW");
        world.faulty.FailAt(world.faulty.calls(), gone ? dos::FILE_NOT_FOUND : dos::DISK_FULL);
      }
    };
    EXPECT_EQ(world.Start("-Log"),
              dos::StatusCode(gone ? dos::ExitStatus::Done : dos::ExitStatus::Failure));
    if (gone) {
      EXPECT_EQ(world.File("ZUZIROD.UDO"), batch) << world.Dump();
      EXPECT_EQ(world.File("PROG/ORB.LOG")->find("UNRECOVERABLE"), std::string::npos);
    } else {
      EXPECT_TRUE(ShowsFatalStop(world, dos::DISK_FULL)) << world.Dump();
      EXPECT_EQ(world.File("ZUZIROD.UDO"), std::nullopt) << "superseded before its archive went";
      EXPECT_EQ(world.File("ZUZIROD.NEW"), batch) << "left for the next run";
    }
    EXPECT_EQ(world.Temporaries(), Texts{});
  }
}

// A run that overlaps with another may find the other's new archive appear just after it looked
// for it: that archive is this day's, never an old one to remove.
TEST(OverlappingArchive, TheNewArchiveMadeMeanwhileIsNotAnOldOne) {
  World world(PrepareRun);
  const std::string made = testing::ArchiveOfFile(world.fake.folder.path() / "NL/NODELIST.123");
  world.faulty.before_call = [&](const std::string& call) {
    if (call == "FindFiles D:\\ARC\\NODELIST.Z*") {
      world.fake.folder.Put("ARC/NODELIST.Z23", made);
    }
  };
  EXPECT_EQ(world.Start("-ZapOld"), 0);
  EXPECT_EQ(world.File("ARC/NODELIST.Z23"), made) << world.Dump();
  EXPECT_EQ(world.File("ARC/NODELIST.Z16"), std::nullopt);
  EXPECT_EQ(world.File("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.123", "NODELIST.Z23"));
}

// Today's list is there but may not be opened (held by a program still writing it, or not
// readable by the run's user): the run says so and archives, hands on and removes nothing,
// rather than taking last week's list for the newest.
TEST(UnreadableList, IsReportedAndNothingIsArchivedOrRemoved) {
  for (const host::DosError refusal :
       {dos::PATH_FILE_ACCESS_ERROR, dos::PERMISSION_DENIED, dos::FILE_ALREADY_OPEN}) {
    SCOPED_TRACE(std::to_string(refusal));
    World world(PrepareRun);
    world.faulty.before_call = [&](const std::string& call) {
      if (call == "OpenRead D:\\NL\\NODELIST.123") {
        world.faulty.FailAt(world.faulty.calls(), refusal);
      }
    };
    EXPECT_EQ(world.Start("-Log -ZapNL -ZapOld"),
              dos::StatusCode(dos::ExitStatus::UnreadableNodelist));
    const std::string line = "NODELIST.123 Exists But Cannot Be Read! Nothing Archived Or Removed.";
    EXPECT_TRUE(world.Shows("\xFE " + line)) << world.Dump();
    const std::string log = world.File("PROG/ORB.LOG").value_or("");
    EXPECT_NE(log.find("06:30:00 " + line + "\r\n==[End ORB]=="), std::string::npos) << log;
    EXPECT_EQ(log.find("No Nodelist Found!"), std::string::npos) << log;
    EXPECT_TRUE(world.fake.runner.commands.empty()) << "nothing is archived";
    EXPECT_EQ(world.File("ZUZIROD.UDO"), kOldHandoff);
    EXPECT_EQ(world.File("ZUZIROD.NEW"), std::nullopt);
    for (const char* kept :
         {"NL/NODELIST.116", "NL/NODELIST.109", "ARC/NODELIST.Z16", "ARC/NODELIST.Z09"}) {
      EXPECT_TRUE(world.File(kept)) << kept << " was removed";
    }
  }
}

// Keys of a setup that the sweep repeats; each edits and saves.
struct KeyScript {
  const char* name;
  std::function<void(testing::FakeKeyboard&)> type;
};

const KeyScript kKeyScripts[] = {
    // Up to the options, "-ex", Down to the first field (its directory is checked), Esc.
    {"an option",
     [](testing::FakeKeyboard& keys) {
       keys.keys.push_back(kUp);
       keys.Type("-ex");
       keys.keys.push_back(kDown);
       keys.keys.push_back(kEsc);
     }},
    // A destination that is missing, made after Y, then Esc.
    {"a new folder",
     [](testing::FakeKeyboard& keys) {
       keys.keys.push_back(kDown);
       keys.Type("NEW");
       keys.keys.push_back(kEnter);
       keys.Type("y");
       keys.keys.push_back(kEsc);
     }},
};

// Which file a name is, so that a file replaced by the same bytes still counts as replaced.
std::optional<ino_t> Inode(const fs::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return std::nullopt;
  return status.st_ino;
}

// The keys are typed blind: a question that a failure brings up takes some of them as its
// answer, so the form may end up saving other values than a clean start does. Whatever it
// saves, the file holds exactly that, or stays the old one.
TEST_P(FaultSweep, ASetupSaveLeavesTheOldFileOrTheNewOneWhole) {
  for (const KeyScript& script : kKeyScripts) {
    SCOPED_TRACE(script.name);
    std::optional<ino_t> old_inode;
    const auto prepare = [&](World& world) {
      world.fake.folder.Put("PROG/ORB.CFG", kSettings);
      world.fake.folder.PutDirectory("NL");
      world.fake.folder.PutDirectory("ARC");
      script.type(world.fake.keyboard);
      old_inode = Inode(world.fake.folder.path() / "PROG" / "ORB.CFG");
    };
    Sweep(prepare, "-Setup",
          [&](const World& clean, const World& world, host::DosError error, const std::string&) {
            const std::optional<std::string> saved_clean = clean.File("PROG/ORB.CFG");
            ASSERT_NE(saved_clean, kSettings) << "the keys changed nothing";
            const fs::path file = world.fake.folder.path() / "PROG" / "ORB.CFG";
            const std::optional<std::string> saved = world.File("PROG/ORB.CFG");
            const std::vector<std::string>& attempts = world.faulty.temporary_bytes();
            for (const std::string& attempt : attempts) {
              // Empty when its write failed.
              EXPECT_TRUE(attempt.empty() || testing::IsSettingsFile(attempt))
                  << "a save of no settings: " << attempt;
            }
            const bool saved_report = world.Shows("=ORB= Command Line Options List");
            const bool fatal = ShowsFatalStop(world, error);
            const bool recovery = world.Shows("\xFE Invalid Config File!");
            const bool form = world.Shows("[ORB Config Setup]");
            const bool unreadable = ShowsUnreadableSettings(world, error);
            // The folder's check before the form failed: nothing was typed into a form.
            const bool unsaveable = world.Shows("\xFE Config File Cannot Be Saved In This Folder!");
            EXPECT_TRUE(saved_report || fatal || recovery || form || unreadable || unsaveable)
                << "no report";
            if (saved_report) {
              // The options list says the save is done: the file was replaced by what was saved.
              ASSERT_FALSE(attempts.empty());
              EXPECT_EQ(saved, attempts.back()) << "the file is not the one saved";
              EXPECT_NE(Inode(file), old_inode) << "the file was never replaced";
            } else if (recovery && !saved) {
              // Only the answer Y to the recovery's question deletes the file.
              EXPECT_TRUE(std::any_of(
                  world.faulty.trace().begin(), world.faulty.trace().end(),
                  [](const std::string& call) { return call == "Delete D:\\PROG\\ORB.CFG"; }));
            } else {
              EXPECT_EQ(saved, kSettings) << "nothing was saved, yet the file changed";
              EXPECT_EQ(Inode(file), old_inode) << "nothing was saved, yet the file was replaced";
            }
          });
    if (HasFailure()) return;
  }
}

std::string FaultName(const ::testing::TestParamInfo<Fault>& info) {
  const auto [error, sticky] = info.param;
  return "Error" + std::to_string(error) + (sticky ? "FromThereOn" : "Once");
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultSweep,
                         ::testing::Combine(::testing::ValuesIn(kErrors), ::testing::Bool()),
                         FaultName);

}  // namespace
}  // namespace orb
