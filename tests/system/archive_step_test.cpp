// The search, the archive step and the cleanups, through whole runs.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "faulty_files.h"
#include "run/archive_step.h"
#include "run/list_year.h"
#include "run_fixture.h"

namespace orb {
namespace {

using Texts = std::vector<std::string>;

class Archive : public testing::RunFixture {
 protected:
  // A run on the given day of 1995 (BCD month and day).
  void OnDay(std::uint8_t month, std::uint8_t day) {
    fake.clock.rtc_date = {0x19, 0x95, month, day};
  }
  std::string LogLines() {
    std::string lines;
    const std::string log = Log();
    for (std::size_t at = 0; (at = log.find("06:30:00 ", at)) != std::string::npos; at += 9) {
      lines += log.substr(at + 9, log.find("\r\n", at) - at - 9) + "|";
    }
    return lines;
  }
};

TEST_F(Archive, TheSearchCountsBackAndRewritesOneLine) {
  struct Case {
    std::uint8_t month, day;
    Texts present;
    std::string line;
    bool compressed;
  };
  const Case cases[] = {
      {0x05, 0x03, {"NODELIST.116"}, "Looking For: NODELIST.116 \xFE File Found!          ", true},
      {0x01, 0x05, {"NODELIST.003"}, "Looking For: NODELIST.003 \xFE File Found!          ", true},
      {0x01, 0x01, {"NODELIST.365"}, "Looking For: NODELIST.001 \xFE File Not Found!", false},
      {0x03, 0x01, {"nodelist.060"}, "Looking For: NODELIST.060 \xFE File Found!", true},
  };
  for (const auto& c : cases) {
    Reset();
    std::filesystem::remove_all(fake.folder.path() / "NL");
    fake.folder.PutDirectory("NL");
    for (const auto& name : c.present) fake.folder.Put("NL/" + name);
    WriteSettings();
    OnDay(c.month, c.day);
    Start("");
    const Texts lines = Lines();
    const auto search = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("Looking For:", 0) == 0;
    });
    ASSERT_NE(search, lines.end()) << Dump();
    // The row keeps its trailing blanks on screen; the line text drops them.
    EXPECT_EQ(*search, c.line.substr(0, c.line.find_last_not_of(' ') + 1)) << Dump();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Looking For:", 0) == 0; }),
              1);
    EXPECT_EQ(fake.runner.commands.size(), c.compressed ? 1u : 0u);
  }
}

TEST_F(Archive, ASearchOnTheLastRowStillRewritesItsLine) {
  WriteSettings();
  fake.folder.Put("NL/NODELIST.120");
  fake.video.cursors[0].row = 24;  // the banner starts on the last row and scrolls
  Start("");
  const Texts lines = Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Looking For:", 0) == 0; }),
            1)
      << Dump();
}

TEST_F(Archive, ArcUsesItsDefaultOptionsOnlyWhenNoneAreSet) {
  fake.folder.Put("NL/NODELIST.005");
  OnDay(0x01, 0x05);
  WriteSettings("D:\\NL\\", "D:\\ARC\\", "NODELIST", "arc", "");
  Start("");
  std::filesystem::remove(fake.folder.path() / "ARC/NODELIST.A05");
  WriteSettings("D:\\NL\\", "D:\\ARC\\", "NODELIST", "ARC", "/x");
  Start("");
  WriteSettings("D:\\NL\\", "D:\\ARC\\", "NODELIST", "ZIP", "-ex");
  Start("");
  EXPECT_EQ(fake.runner.commands, (Texts{"PKPAK -OC -A D:\\ARC\\NODELIST.A05 D:\\NL\\NODELIST.005",
                                         "PKPAK /x D:\\ARC\\NODELIST.A05 D:\\NL\\NODELIST.005",
                                         "PKZIP -ex D:\\ARC\\NODELIST.Z05 D:\\NL\\NODELIST.005"}));
  EXPECT_TRUE(Shows("   ARC Name: NODELIST.A05"));
}

TEST_F(Archive, AnInvalidTypeCompressesNothingButZapNLStillRuns) {
  WriteSettings("D:\\NL\\", "D:\\ARC\\", "NODELIST", "ZIX");
  fake.folder.Put("NL/NODELIST.123");
  fake.folder.Put("NL/NODELIST.116");
  Start("-ZapNL -Log");
  EXPECT_TRUE(fake.runner.commands.empty());
  EXPECT_FALSE(Exists("NL/NODELIST.116"));
  EXPECT_TRUE(Exists("NL/NODELIST.123"));
  EXPECT_EQ(Lines().back(), "\xFE Invalid Compression Type!!");
  EXPECT_EQ(AttrOf("\xFE Invalid Compression Type!!"), 15);
  EXPECT_FALSE(Exists("ZUZIROD.UDO"));
  EXPECT_EQ(LogLines(),
            "ORB Command Line Options: -ZAPNL -LOG|Searching For: NODELIST|"
            "ZAPNL: Zapping D:\\NL\\NODELIST.116|Invalid Compression Type!|");
}

TEST_F(Archive, AnExistingArchiveIsLeftAsItIs) {
  WriteSettings();
  fake.folder.Put("NL/NODELIST.123");
  PutArchive("ARC/NODELIST.Z23", "NL/NODELIST.123");
  fake.folder.Put("ARC/NODELIST.Z16", "older");
  fake.folder.Put("ZUZIROD.UDO", "first run");
  Start("-ZapOld -Log");
  EXPECT_EQ(Lines().back(), "\xFE D:\\ARC\\NODELIST.Z23 Already Compressed!");
  EXPECT_TRUE(fake.runner.commands.empty());
  EXPECT_TRUE(Exists("ARC/NODELIST.Z16"));
  EXPECT_EQ(fake.folder.Read("ZUZIROD.UDO"), "first run");
  EXPECT_EQ(LogLines(),
            "ORB Command Line Options: -ZAPOLD -LOG|Searching For: NODELIST|"
            "NODELIST.123 Already Compresed!|");
}

TEST_F(Archive, ZapNLRemovesOlderDaysOfThisYearOnly) {
  WriteSettings();
  for (const char* name : {"NODELIST.123", "NODELIST.116", "NODELIST.109", "NODELIST.001",
                           "NODELIST.360", "NODELIST.9", "NODEDIFF.116"}) {
    fake.folder.Put(std::string("NL/") + name);
  }
  Start("-ZapNL -Log");
  EXPECT_EQ(LogLines(),
            "ORB Command Line Options: -ZAPNL -LOG|Searching For: NODELIST|"
            "ZAPNL: Zapping D:\\NL\\NODELIST.116|ZAPNL: Zapping D:\\NL\\NODELIST.109|"
            "ZAPNL: Zapping D:\\NL\\NODELIST.001|"
            "Running: PKZIP|PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123|"
            "Creating: ZUZirod.UDO|");
  for (const char* kept : {"NODELIST.123", "NODELIST.360", "NODELIST.9", "NODEDIFF.116"}) {
    EXPECT_TRUE(Exists(std::string("NL/") + kept)) << kept;
  }
  // The count goes down to day 1 itself.
  for (const char* gone : {"NODELIST.116", "NODELIST.109", "NODELIST.001"}) {
    EXPECT_FALSE(Exists(std::string("NL/") + gone)) << gone;
  }

  Reset();
  OnDay(0x01, 0x01);
  fake.folder.Put("NL/NODELIST.001");
  Start("-ZapNL -Log");
  EXPECT_NE(Log().find("ZAPNL: Nothing To Do!"), std::string::npos);
}

// Sets the time a file was last written to noon of a local date.
void Written(const testing::TempFolder& folder, const std::string& relative, int year, int month,
             int day) {
  std::tm noon{};
  noon.tm_year = year - 1900;
  noon.tm_mon = month - 1;
  noon.tm_mday = day;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&noon));
  std::filesystem::last_write_time(folder.path() / relative,
                                   std::chrono::file_clock::from_sys(when));
}

std::string Header(const std::string& date, const std::string& day_text) {
  return ";A FidoNet Nodelist for Friday, " + date + " -- Day number " + day_text + " : 12345\r\n";
}

// On 30 December 2028, day 365 of a leap year, last year's lists of the days still to come are
// passed over by the search and kept by -ZapNL, whether their first line dates them or, where
// it does not, the time they were written; this year's lists below the one found go.
TEST_F(Archive, AnEarlierYearsListIsPassedOverAndKept) {
  WriteSettings();
  fake.clock.rtc_date = {0x20, 0x28, 0x12, 0x30};
  fake.folder.Put("NL/NODELIST.365", Header("December 31, 2027", "365"));
  fake.folder.Put("NL/NODELIST.364", "nodes of yesterday\r\n");
  Written(fake.folder, "NL/NODELIST.364", 2028, 12, 29);
  fake.folder.Put("NL/NODELIST.363", "nodes of a year ago\r\n");
  Written(fake.folder, "NL/NODELIST.363", 2027, 12, 29);
  fake.folder.Put("NL/NODELIST.358", Header("December 24, 2027", "358"));
  fake.folder.Put("NL/NODELIST.357", Header("December 22, 2028", "357"));
  fake.folder.Put("NL/NODELIST.350", "nodes of two weeks ago\r\n");
  Written(fake.folder, "NL/NODELIST.350", 2028, 12, 15);
  Start("-ZapNL -Log");
  const Texts lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Looking For: NODELIST.364 \xFE File Found!"),
            lines.end())
      << Dump();
  EXPECT_EQ(fake.runner.commands, Texts{"PKZIP D:\\ARC\\NODELIST.Z64 D:\\NL\\NODELIST.364"});
  EXPECT_EQ(LogLines(),
            "ORB Command Line Options: -ZAPNL -LOG|Searching For: NODELIST|"
            "ZAPNL: Zapping D:\\NL\\NODELIST.357|ZAPNL: Zapping D:\\NL\\NODELIST.350|"
            "Running: PKZIP|PKZIP D:\\ARC\\NODELIST.Z64 D:\\NL\\NODELIST.364|"
            "Creating: ZUZirod.UDO|");
  for (const char* kept : {"NODELIST.365", "NODELIST.364", "NODELIST.363", "NODELIST.358"}) {
    EXPECT_TRUE(Exists(std::string("NL/") + kept)) << kept;
  }
  EXPECT_FALSE(Exists("NL/NODELIST.357") || Exists("NL/NODELIST.350"));

  // Only last year's lists left below the day: nothing to do.
  Reset();
  fake.clock.rtc_date = {0x20, 0x28, 0x12, 0x30};
  std::filesystem::remove(fake.folder.path() / "ARC/NODELIST.Z64");
  Start("-ZapNL -Log");
  EXPECT_NE(Log().find("ZAPNL: Nothing To Do!"), std::string::npos);
  EXPECT_TRUE(Exists("NL/NODELIST.363") && Exists("NL/NODELIST.358"));
}

// A try that finds nothing asks the host as before; a list that is there is opened once, and its
// first bytes read, and its time asked only where they give no date.
TEST_F(Archive, OnlyAListThatIsThereIsRead) {
  fake.folder.Put("NL/NODELIST.365", Header("December 31, 2027", "365"));
  fake.folder.Put("NL/NODELIST.364", "nodes of yesterday\r\n");
  Written(fake.folder, "NL/NODELIST.364", 2028, 12, 29);
  testing::FaultyFiles traced(fake.files);
  struct Case {
    const char* name;
    run::ListFound found;
    Texts calls;
  };
  const Case cases[] = {
      {"NODELIST.363", run::ListFound::Missing, {"OpenRead D:\\NL\\NODELIST.363"}},
      {"NODELIST.365",
       run::ListFound::EarlierYears,
       {"OpenRead D:\\NL\\NODELIST.365", "Read 5", "Close 5"}},
      {"NODELIST.364",
       run::ListFound::ThisYears,
       {"OpenRead D:\\NL\\NODELIST.364", "Read 5", "ModificationDate 5", "Close 5"}},
  };
  std::size_t before = 0;
  for (const Case& c : cases) {
    const int day = std::stoi(std::string(c.name).substr(9));
    EXPECT_EQ(run::FindList(traced, std::string("D:\\NL\\") + c.name, day, 2028), c.found)
        << c.name;
    EXPECT_EQ(
        Texts(traced.trace().begin() + static_cast<std::ptrdiff_t>(before), traced.trace().end()),
        c.calls)
        << c.name;
    before = traced.trace().size();
  }
}

TEST_F(Archive, ZapOldRemovesEveryArchiveOfTheKind) {
  WriteSettings();
  fake.folder.Put("NL/NODELIST.123");
  for (const char* name : {"NODELIST.Z16", "NODELIST.Z09", "nodelist.zip", "NODELIST.A16"}) {
    fake.folder.Put(std::string("ARC/") + name);
  }
  Start("-ZapOld -Log");
  const auto left = fake.folder.Snapshot();
  EXPECT_TRUE(left.contains("ARC/NODELIST.A16"));
  EXPECT_FALSE(left.contains("ARC/NODELIST.Z16") || left.contains("ARC/NODELIST.Z09") ||
               left.contains("ARC/nodelist.zip"));
  EXPECT_NE(LogLines().find("|ZAPOLD: Zapping D:\\ARC\\NODELIST.Z*|Running: PKZIP|"),
            std::string::npos)
      << LogLines();
  EXPECT_EQ(fake.display.bells, 0);

  // Nothing left to remove: the deletion finds nothing, and the run goes on without a word.
  Reset();
  std::filesystem::remove(fake.folder.path() / "ARC/NODELIST.A16");
  std::filesystem::remove(fake.folder.path() / "ARC/NODELIST.Z23");
  Start("-ZapOld -Log");
  EXPECT_EQ(fake.runner.commands.size(), 1u);
  EXPECT_EQ(fake.display.bells, 0);
  EXPECT_TRUE(Exists("ZUZIROD.UDO"));
}

TEST_F(Archive, AReadOnlyOldArchiveStopsTheRun) {
  WriteSettings();
  fake.folder.Put("NL/NODELIST.123");
  fake.folder.Put("ARC/NODELIST.Z09");
  fake.folder.Put("ARC/NODELIST.Z16");
  fake.folder.MakeReadOnly("ARC/NODELIST.Z16");
  fake.folder.Put("ARC/NODELIST.Z20");
  fake.streams.input_redirected = false;
  fake.streams.output_redirected = false;
  Start("-ZapOld -Log");
  const Texts lines = Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(
      Texts(lines.end() - 5, lines.end() - 1),
      (Texts{"\xFE Unrecoverable error: 75", "\xFE Reference:  0", "", lines[lines.size() - 2]}))
      << Dump();
  EXPECT_EQ(lines[lines.size() - 2].rfind(
                "Path/File access error in line 0 of module ORB5E    at address ", 0),
            0u);
  EXPECT_EQ(lines.back(), "Hit any key to return to system");
  EXPECT_EQ(fake.keyboard.waits, 1);
  EXPECT_EQ(fake.display.bells, 1);
  // Old archives go only once the new one exists: none was removed.
  for (const char* kept : {"ARC/NODELIST.Z09", "ARC/NODELIST.Z16", "ARC/NODELIST.Z20"}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }
  EXPECT_TRUE(fake.runner.commands.empty());
  EXPECT_FALSE(Exists("ZUZIROD.UDO"));
  EXPECT_NE(Log().find("06:30:00 UNRECOVERABLE ERROR:  75  REFERENCE:  0 \r\n"), std::string::npos);
  EXPECT_EQ(Log().find("==[End ORB]=="), std::string::npos);

  // Redirected: the same report, and no wait.
  Reset();
  fake.streams.output_redirected = true;
  Start("-ZapOld");
  EXPECT_TRUE(Shows("\xFE Unrecoverable error: 75"));
  EXPECT_EQ(fake.keyboard.waits, 0);
  EXPECT_FALSE(Shows("Hit any key to return to system"));
}

// An archiver that is missing, fails or finds the disk full leaves no archive: the old ones
// stay, the run says so, and no batch names an archive that is not there.
TEST_F(Archive, WithoutANewArchiveTheOldOnesStayAndNoBatchIsWritten) {
  struct Case {
    const char* what;
    std::function<void(std::string_view)> archiver;
  };
  const std::vector<Case> cases = {
      {"no archive", nullptr},
      // A killed archiver may leave its archive's name with nothing in it.
      {"an empty archive", [&](std::string_view) { fake.folder.Put("ARC/NODELIST.Z23", ""); }},
      // A full disk may leave the archive cut short under its final name.
      {"a truncated archive",
       [&](std::string_view) {
         const std::string whole = testing::ArchiveOfFile(fake.folder.path() / "NL/NODELIST.123");
         fake.folder.Put("ARC/NODELIST.Z23", whole.substr(0, whole.size() - 1));
       }},
      {"an archive of other bytes",
       [&](std::string_view) {
         fake.folder.Put("ARC/NODELIST.Z23",
                         testing::ArchiveHolding(true, "NODELIST.123", "nodes of day 122\r\n"));
       }},
      {"an archive of another file",
       [&](std::string_view) {
         fake.folder.Put("ARC/NODELIST.Z23",
                         testing::ArchiveHolding(true, "NODELIST.122", "nodes of day 123\r\n"));
       }},
      {"an ARC archive under a ZIP name",
       [&](std::string_view) {
         fake.folder.Put("ARC/NODELIST.Z23",
                         testing::ArchiveOfFile(fake.folder.path() / "NL/NODELIST.123", false));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    std::filesystem::remove(fake.folder.path() / "PROG/ORB.LOG");
    std::filesystem::remove(fake.folder.path() / "ARC/NODELIST.Z23");
    WriteSettings();
    fake.folder.Put("NL/NODELIST.123", "nodes of day 123\r\n");
    fake.folder.Put("ARC/NODELIST.Z16", "older");
    fake.folder.Put("ARC/NODELIST.Z09", "oldest");
    // Last week's batch, not yet handed on: it stays to be handed on, with what it names.
    fake.folder.Put("ZUZIROD.UDO", run::HandoffBatch("NODELIST.116", "NODELIST.Z16"));
    fake.runner.action = c.archiver;
    fake.runner.output = "Bad command or file name\r\n";
    Start("-ZapOld -Log");
    EXPECT_EQ(fake.folder.Read("ARC/NODELIST.Z16"), "older");
    EXPECT_EQ(fake.folder.Read("ARC/NODELIST.Z09"), "oldest");
    EXPECT_EQ(fake.folder.Read("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.116", "NODELIST.Z16"));
    EXPECT_EQ(Lines().back(), "\xFE No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written.")
        << Dump();
    EXPECT_EQ(AttrOf("\xFE No Archive Made!"), 14);
    EXPECT_EQ(fake.display.bells, 1);
    EXPECT_EQ(LogLines(),
              "ORB Command Line Options: -ZAPOLD -LOG|Searching For: NODELIST|"
              "ZAPOLD: Zapping D:\\ARC\\NODELIST.Z*|Running: PKZIP|"
              "PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123|"
              "No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written.|");
  }

  // The next morning's archiver works: the old archives go, and only after it made the new one.
  Reset();
  std::filesystem::remove(fake.folder.path() / "ARC/NODELIST.Z23");
  bool old_kept_while_archiving = false;
  fake.runner.action = [&](std::string_view) {
    old_kept_while_archiving = Exists("ARC/NODELIST.Z16") && Exists("ARC/NODELIST.Z09");
    PutArchive("ARC/NODELIST.Z23", "NL/NODELIST.123");
  };
  Start("-ZapOld -Log");
  EXPECT_TRUE(old_kept_while_archiving);
  EXPECT_FALSE(Exists("ARC/NODELIST.Z16") || Exists("ARC/NODELIST.Z09"));
  EXPECT_EQ(fake.folder.Read("ARC/NODELIST.Z23"),
            testing::ArchiveOfFile(fake.folder.path() / "NL/NODELIST.123"));
  EXPECT_EQ(fake.folder.Read("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.123", "NODELIST.Z23"));
}

// An archive of today's name that records the list's name twice counts only when both entries
// hold the list: an unpacker may leave either one, and a stale one is made again.
TEST_F(Archive, AnArchiveOfTheNameTwiceCountsOnlyWhenEveryEntryHoldsTheList) {
  const std::string list = "nodes of day 123\r\n";
  const std::string stale = "nodes of day 122\r\n";
  struct Case {
    const char* what;
    std::string first, second;
    bool counted;
  };
  const Case cases[] = {
      {"the second stale", list, stale, false},
      {"the first stale", stale, list, false},
      {"both whole", list, list, true},
  };
  for (const bool zip : {true, false}) {
    const std::string archive = zip ? "ARC/NODELIST.Z23" : "ARC/NODELIST.A23";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(zip ? "ZIP, " : "ARC, ") + c.what);
      Reset();
      WriteSettings("D:\\NL\\", "D:\\ARC\\", "NODELIST", zip ? "ZIP" : "ARC");
      fake.folder.Put("NL/NODELIST.123", list);
      // The second in another case, which names the list as well.
      const std::string planted = testing::ArchiveHoldingFiles(
          zip, {{"NODELIST.123", c.first}, {"nodelist.123", c.second}});
      fake.folder.Put(archive, planted);
      Start("");
      EXPECT_EQ(Shows("\xFE D:\\" + std::string(zip ? "ARC\\NODELIST.Z23" : "ARC\\NODELIST.A23") +
                      " Already Compressed!"),
                c.counted)
          << Dump();
      EXPECT_EQ(fake.runner.commands.size(), c.counted ? 0u : 1u);
      EXPECT_EQ(fake.folder.Read(archive),
                c.counted ? planted : testing::ArchiveHolding(zip, "NODELIST.123", list));
    }
  }
}

// What a killed or failed run left under the archive's name, met by an archiver that, as zip
// does, refuses to add to a file that is no archive: an empty file goes and the list is archived
// and handed on; a cut-short archive is left for the operator and nothing is handed on.
TEST_F(Archive, WhatAKilledRunLeftUnderTheArchivesName) {
  const struct {
    const char* what;
    bool empty;
  } cases[] = {{"an empty file", true}, {"an archive cut short", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    WriteSettings();
    fake.folder.Put("NL/NODELIST.123", "nodes of day 123\r\n");
    const std::string whole = testing::ArchiveOfFile(fake.folder.path() / "NL/NODELIST.123");
    const std::string left = c.empty ? "" : whole.substr(0, whole.size() / 2);
    fake.folder.Put("ARC/NODELIST.Z23", left);
    fake.runner.action = [&](std::string_view) {
      if (!Exists("ARC/NODELIST.Z23")) PutArchive("ARC/NODELIST.Z23", "NL/NODELIST.123");
    };
    Start("-Log");
    if (c.empty) {
      EXPECT_EQ(fake.folder.Read("ARC/NODELIST.Z23"), whole);
      EXPECT_EQ(fake.folder.Read("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.123", "NODELIST.Z23"));
    } else {
      EXPECT_EQ(fake.folder.Read("ARC/NODELIST.Z23"), left);
      EXPECT_FALSE(Exists("ZUZIROD.UDO"));
      EXPECT_EQ(Lines().back(), "\xFE No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written.");
    }
    std::filesystem::remove(fake.folder.path() / "ZUZIROD.UDO");
    std::filesystem::remove(fake.folder.path() / "ZUZIROD.NEW");
  }
}

// A batch still to be handed on keeps the list it names, and stays itself, until a new batch
// takes its place: the cleanup spares the list, an archiver run leaves the batch in place while
// it runs, and only the new batch replaces it.
TEST_F(Archive, ABatchStillToBeHandedOnKeepsItsListUntilANewBatchTakesItsPlace) {
  const std::string old_batch = run::HandoffBatch("NODELIST.116", "NODELIST.Z16");
  struct Case {
    const char* name;
    std::string type;
    std::string command_line;
  };
  const Case cases[] = {
      {"an invalid type after zapping nodelists", "ZIX", "-ZapNL -Log"},
      {"an invalid type without zapping", "ZIX", ""},
      {"an archiver run after zapping nodelists", "ZIP", "-ZapNL -Log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    std::filesystem::remove(fake.folder.path() / "PROG/ORB.LOG");
    WriteSettings("D:\\NL\\", "D:\\ARC\\", "NODELIST", c.type);
    fake.folder.Put("NL/NODELIST.123");
    fake.folder.Put("NL/NODELIST.116");
    fake.folder.Put("NL/NODELIST.109");
    fake.folder.Put("ZUZIROD.UDO", old_batch);
    bool batch_while_archiving = false;
    fake.runner.action = [&](std::string_view) {
      batch_while_archiving = fake.folder.Read("ZUZIROD.UDO") == old_batch;
      PutArchive("ARC/NODELIST.Z23", "NL/NODELIST.123");
    };
    Start(c.command_line);
    EXPECT_TRUE(Exists("NL/NODELIST.116"));
    EXPECT_EQ(Exists("NL/NODELIST.109"), c.command_line.empty());
    if (c.type == "ZIP") {
      EXPECT_TRUE(batch_while_archiving);
      EXPECT_EQ(fake.folder.Read("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.123", "NODELIST.Z23"));
    } else {
      EXPECT_EQ(fake.folder.Read("ZUZIROD.UDO"), old_batch);
    }
    if (!c.command_line.empty()) {
      EXPECT_NE(LogLines().find("ZAPNL: Keeping D:\\NL\\NODELIST.116 For Its Hand-Off|ZAPNL: "
                                "Zapping D:\\NL\\NODELIST.109|"),
                std::string::npos)
          << LogLines();
    }
  }
}

TEST_F(Archive, ACommandLineOver124CharactersIsNotRun) {
  const std::string path = "D:\\" + std::string(36, 'N') + "\\";
  const std::string dest = "D:\\" + std::string(36, 'A') + "\\";
  fake.folder.Put(std::string(36, 'N') + "/NODELIST.123");
  fake.folder.PutDirectory(std::string(36, 'A'));
  WriteSettings(path, dest, "NODELIST", "ZIP", std::string(30, 'o'));
  Start("");
  EXPECT_TRUE(fake.runner.commands.empty());
  EXPECT_TRUE(Shows("\xFE Unrecoverable error: 5")) << Dump();
  EXPECT_EQ(Lines().back().rfind("Illegal function call in line 0 of module ORB5E", 0), 0u);
  EXPECT_FALSE(Exists("ZUZIROD.UDO"));
}

// Paths of 40 characters leave 12 characters of options for a command line of 124, which runs;
// one more character and it does not.
TEST_F(Archive, ACommandLineOfExactly124CharactersStillRuns) {
  struct Case {
    std::size_t options, length;
    bool runs;
  };
  const Case cases[] = {{12, 124, true}, {13, 125, false}};
  const std::string path = "D:\\" + std::string(36, 'N') + "\\";
  const std::string dest = "D:\\" + std::string(36, 'A') + "\\";
  fake.folder.Put(std::string(36, 'N') + "/NODELIST.123");
  fake.folder.PutDirectory(std::string(36, 'A'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Reset();
    std::filesystem::remove(fake.folder.path() / "ZUZIROD.UDO");
    std::filesystem::remove(fake.folder.path() / std::string(36, 'A') / "NODELIST.Z23");
    WriteSettings(path, dest, "NODELIST", "ZIP", std::string(c.options, 'o'));
    Start("-Log");
    const std::string command = "PKZIP " + std::string(c.options, 'o') + " " + dest +
                                "NODELIST.Z23 " + path + "NODELIST.123";
    ASSERT_EQ(command.size(), c.length);
    EXPECT_NE(Log().find("06:30:00 " + command + "\r\n"), std::string::npos) << Log();
    EXPECT_EQ(fake.runner.commands, c.runs ? Texts{command} : Texts{});
    EXPECT_EQ(Exists("ZUZIROD.UDO"), c.runs);
    EXPECT_EQ(Shows("\xFE Unrecoverable error: 5"), !c.runs) << Dump();
  }
}

TEST_F(Archive, TheHandOffBatchGoesToTheCurrentDirectoryWhole) {
  WriteSettings();
  fake.folder.Put("NL/NODELIST.123");
  Start("");
  const auto files = fake.folder.Snapshot();
  EXPECT_TRUE(files.contains("ZUZIROD.UDO"));
  EXPECT_FALSE(files.contains("PROG/ZUZIROD.UDO"));
  for (const auto& [name, bytes] : files) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
}  // namespace orb
