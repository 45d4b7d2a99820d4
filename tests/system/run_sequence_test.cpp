/*
 * Runs the whole program against fakes of its surroundings and compares what it leaves behind:
 * screen lines, archiver commands, the log, the hand-off batch, bells and the exit status. A test
 * first puts settings, nodelists and typed keys into the shared `fake`, because Start takes the
 * run to its end before it returns; the checks then read the same `fake`. Host files have names
 * such as NL/NODELIST.123 where the program sees D:\NL\NODELIST.123. Reset between two runs leaves
 * the folder's files in place, so leftovers that could satisfy a later check are removed or
 * overwritten by hand.
 */
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include "run/archive_step.h"
#include "run_fixture.h"
#include "screen/banner.h"

namespace orb {
namespace {

using Texts = std::vector<std::string>;

class NodelistRun : public testing::RunFixture {};

// Follows one file from the search to the hand-off. The archive takes the nodelist's name with the
// first digit of the extension replaced by Z, so NODELIST.123 is packed as NODELIST.Z23.
TEST_F(NodelistRun, ACleanZipRunCompressesLogsAndHandsOff) {
  WriteSettings();
  fake.folder.Put("NL/NODELIST.123", "nodes");
  fake.runner.output = "archiver says hello\n";
  EXPECT_EQ(Start("-log"), 0);

  // The whole screen is compared, so an added, lost or reordered line fails here. The archiver's
  // own output comes directly after the echoed command.
  EXPECT_EQ(
      Lines(),
      (Texts{std::string(screen::BANNER_LINE_1), std::string(screen::BANNER_LINE_2),
             "Log File Active", "", "Path To NodeList: D:\\NL\\", "   NodeList Name: NODELIST",
             "Compression Type: ZIP", "Path To Store Compressed NodeList: D:\\ARC\\", "",
             "Looking For: NODELIST.123 \xFE File Found!", "Compressing: NODELIST.123",
             "   Zip Name: NODELIST.Z23", "    Running: PKZIP",
             "PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123", "archiver says hello"}))
      << Dump();
  EXPECT_EQ(AttrOf("Log File Active"), 5);
  EXPECT_EQ(AttrOf("Path To NodeList"), 14);
  EXPECT_EQ(fake.runner.commands, Texts{"PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123"});
  // The expected text comes from the program's own function, so this proves the names and the
  // writing of the file; the wording is pinned by the HandoffBatch test below.
  EXPECT_EQ(fake.folder.Read("ZUZIROD.UDO"), run::HandoffBatch("NODELIST.123", "NODELIST.Z23"));
  // The option typed as -log is logged in capitals. The comparison covers the complete log, from
  // the blank line before the Begin record to the End record.
  EXPECT_EQ(Log(),
            "\r\n==[Begin ORB]== 05-03-1995 06:30:00\r\n"
            "06:30:00 ORB Command Line Options: -LOG\r\n"
            "06:30:00 Searching For: NODELIST\r\n"
            "06:30:00 Running: PKZIP\r\n"
            "06:30:00 PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123\r\n"
            "06:30:00 Creating: ZUZirod.UDO\r\n"
            "==[End ORB]== 05-03-1995 06:30:00\r\n");
  EXPECT_EQ(fake.display.bells, 0);
  EXPECT_EQ(fake.display.events.back(), "finish");
}

// A name beyond ASCII is one byte of code page 437 a character, from the settings or the
// command line; the host file has the name in UTF-8.
TEST_F(NodelistRun, ANameOfCodePage437FindsItsUtf8HostFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x84", "-Log"},  // ä
      {"NODELIST", "-Log -Nodelist:\x84"},
  };
  for (const auto& [setting, command_line] : cases) {
    SCOPED_TRACE(command_line);
    Reset();
    WriteSettings("D:\\NL\\", "D:\\ARC\\", setting);
    fake.folder.Put("NL/\xC3\xA4.123", "nodes");
    EXPECT_EQ(Start(command_line), 0);
    EXPECT_TRUE(Shows("   NodeList Name: \x84")) << Dump();
    EXPECT_TRUE(Shows("Looking For: \x84.123 \xFE File Found!")) << Dump();
    EXPECT_EQ(fake.runner.commands, Texts{"PKZIP D:\\ARC\\\x84.Z23 D:\\NL\\\x84.123"});
    EXPECT_EQ(fake.folder.Read("ZUZIROD.UDO"), run::HandoffBatch("\x84.123", "\x84.Z23"));
    // Both cases produce the same two names. Without the removal, the second case's hand-off check
    // could pass on the batch that the first case wrote.
    std::filesystem::remove(fake.folder.path() / "ZUZIROD.UDO");
    std::filesystem::remove(fake.folder.path() / "ARC" / "\xC3\xA4.Z23");
  }
}

TEST(HandoffBatch, HandsBothNamesToTheOperatorsBatch) {
  const std::string batch = run::HandoffBatch("NODELIST.123", "NODELIST.Z23");
  // A search that may only match at position 0 is a prefix test; the rest of the version line is
  // left open.
  ASSERT_EQ(batch.rfind("@Echo Off\r\nEcho ORB Version 1.05e", 0), 0u) << batch;
  const std::string third = "ORBMaint.BAT  NODELIST.123 NODELIST.Z23\r\n";
  EXPECT_EQ(batch.substr(batch.size() - third.size()), third);
  // Together with the fixed start and end, three line feeds mean that just one more line end lies
  // between the first line and the last.
  EXPECT_EQ(std::count(batch.begin(), batch.end(), '\n'), 3);
}

TEST_F(NodelistRun, WithoutLogNothingTouchesTheLog) {
  WriteSettings();
  fake.folder.Put("NL/NODELIST.123");
  Start("-ZapNL");
  EXPECT_FALSE(Exists("PROG/ORB.LOG"));
  EXPECT_FALSE(Shows("Log File Active"));
}

TEST_F(NodelistRun, HelpAndUsageComeBeforeTheLog) {
  WriteSettings();
  Start("-LOG -HELP");
  EXPECT_FALSE(Exists("PROG/ORB.LOG"));
  EXPECT_TRUE(Shows("Usage: ORB -LOG"));
  // A name with a question mark brings up the options list, unlike MY.CFG in
  // OptionErrorsAreReportedAndEndTheRun, which is answered with error lines and does reach the
  // log.
  Start("-log -config:x?y");
  EXPECT_FALSE(Exists("PROG/ORB.LOG"));
  EXPECT_EQ(testing::RowText(fake.video, 4), "=ORB= Command Line Options List");
  EXPECT_TRUE(fake.runner.commands.empty());
}

TEST_F(NodelistRun, WhatsToComeLeavesABlockWithoutEndRecord) {
  WriteSettings();
  fake.keyboard.Type("x");
  Start("-LOG -WHATSTOCOME");
  EXPECT_EQ(Log(),
            "\r\n==[Begin ORB]== 05-03-1995 06:30:00\r\n"
            "06:30:00 ORB Command Line Options: -LOG -WHATSTOCOME\r\n");
  EXPECT_TRUE(Shows("#8 - Errorlevels for ORB"));
  // The page waits for the key and leaves it for the next program.
  EXPECT_EQ(fake.keyboard.unread_waits, 1);
  // Counted apart from the unread waits: zero here, with one key still queued, shows that the page
  // saw the x without taking it.
  EXPECT_EQ(fake.keyboard.waits, 0);
  EXPECT_EQ(fake.keyboard.keys.size(), 1u);
  // Without a key to come (the end of a pipe) the wait ends the program all the same.
  EXPECT_EQ(Start("-WHATSTOCOME"), 0);
}

TEST_F(NodelistRun, OptionErrorsAreReportedAndEndTheRun) {
  struct Case {
    const char* tail;
    Texts screen;  // the lines after the banner
    const char* log;
  };
  // An option with nothing after its colon takes the next word as its value when there is one. So
  // "-CONFIG: -LOG" looks for D:\PROG\-LOG.CFG, and yet -LOG still opens the log. With no next
  // word, as in "-LOG -CONFIG:", the usage error follows instead.
  const Case cases[] = {
      {"-LOG -CONFIG:",
       {"Log File Active", "", "Invalid Usage Of -Config:<FileName>!",
        "Type ORB -Help -Config For More Help"},
       "06:30:00 \xFE Invalid Usage Of -Config:<FileName>!\r\n"},
      {"-LOG -CONFIG:MY.CFG",
       {"Log File Active", "", "\xFE Invalid Filename Specified!",
        "\xFE Invalid Usage Of -Config:<FileName>!", "\xFE Type ORB -Help -Config For More Help"},
       "06:30:00 Invalid Usage Of -Config:<FileName>!\r\n"},
      {"-CONFIG: -LOG",
       {"Log File Active", "Specified Config File Not Found!", "Config File: D:\\PROG\\-LOG.CFG"},
       "06:30:00 Specified Config File Not Found! Config File: D:\\PROG\\-LOG.CFG\r\n"},
      {"-LOG -NODELIST:",
       {"Log File Active", "", "Invalid Usage Of -Nodelist:<FileName>!",
        "Type ORB -Help -Nodelist For More Help"},
       "06:30:00 Invalid Usage Of -Nodelist:<FileName>!\r\n"},
      {"-LOG -NODELIST:TOOLONGNAME",
       {"Log File Active", "", "\xFE Invalid Filename Specified!",
        "\xFE Invalid Usage Of -Nodelist:<FileName>!",
        "\xFE Type ORB -Help -Nodelist For More Help"},
       "06:30:00 Invalid Usage Of -Nodelist:<FileName>!\r\n"},
  };
  for (const auto& c : cases) {
    testing::FakeHost& host = fake;
    Reset();
    // The log outlives Reset, so it is emptied here; otherwise the records of an earlier case
    // would stand in front of this one's.
    host.folder.Put("PROG/ORB.LOG", "");
    WriteSettings();
    EXPECT_EQ(Start(c.tail), dos::StatusCode(dos::ExitStatus::Configuration));
    Texts lines = Lines();
    // Drops the two banner lines, which the clean run already pins. At least two lines must be on
    // the screen, or the iterator runs past the end.
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, c.screen) << c.tail << "\n" << Dump();
    EXPECT_EQ(host.display.bells, 1) << c.tail;
    const std::string log = Log();
    // Compares only the log's end, time stamp included. A log shorter than the expected text wraps
    // the start position around, and substr then throws, which still fails the test.
    EXPECT_EQ(log.substr(log.size() - std::string(c.log).size()), c.log) << c.tail;
    EXPECT_EQ(log.find("==[End ORB]=="), std::string::npos) << c.tail;
  }
  // Nothing resets the screen after the loop, so these two attributes belong to the last case,
  // -NODELIST:TOOLONGNAME.
  EXPECT_EQ(AttrOf("\xFE Invalid Filename Specified!"), 0x80 | 12);
  EXPECT_EQ(AttrOf("\xFE Type ORB -Help -Nodelist"), 10);
}

TEST_F(NodelistRun, ConfigAndNodelistValuesAreUsed) {
  WriteSettings("D:\\NONE\\");
  WriteSettings("D:\\NL\\", "D:\\ARC\\", "NODELIST", "zip", "", "NET2.CFG");
  fake.folder.Put("NL/NODEDIFF.120");
  Start("-config:net2 -nodelist:nodediff");
  EXPECT_TRUE(Shows("   NodeList Name: NODEDIFF")) << Dump();
  EXPECT_TRUE(Shows("Compression Type: ZIP"));
  EXPECT_EQ(fake.runner.commands, Texts{"PKZIP D:\\ARC\\NODEDIFF.Z20 D:\\NL\\NODEDIFF.120"});
}

TEST_F(NodelistRun, MissingDirectoriesAreBothReported) {
  WriteSettings("D:\\NONE\\", "D:\\GONE\\");
  Start("-Log");
  Texts lines = Lines();
  // The first missing directory does not end the checks: both messages appear, with one bell for
  // each.
  EXPECT_EQ(Texts(lines.end() - 2, lines.end()),
            (Texts{"Path To NodeList Does Not Exist!",
                   "Path To Store Compressed NodeList Does Not Exist!"}))
      << Dump();
  EXPECT_EQ(fake.display.bells, 2);
  const std::string log = Log();
  // The log spells the first message "Nodelist" where the screen has "NodeList", and adds the
  // path. The run then goes on to its normal End record, unlike the option errors.
  EXPECT_NE(log.find("06:30:00 Path To Nodelist Does Not Exist! - D:\\NONE\\\r\n"
                     "06:30:00 Path To Store Compressed NodeList Does Not Exist! - D:\\GONE\\\r\n"
                     "06:30:00 No Nodelist Found!\r\n==[End ORB]=="),
            std::string::npos)
      << log;
}

TEST_F(NodelistRun, NoNodelistLeavesOneSearchLine) {
  WriteSettings();
  Start("-Log");
  const Texts lines = Lines();
  EXPECT_EQ(lines.back(), "Looking For: NODELIST.001 \xFE File Not Found!") << Dump();
  // The names tried share one screen line, which ends up showing the last of them, NODELIST.001. A
  // search that printed a new line for each name would give a higher count.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Looking For", 0) == 0; }),
            1);
  EXPECT_NE(Log().find(" No Nodelist Found!\r\n==[End ORB]=="), std::string::npos);
  EXPECT_TRUE(fake.runner.commands.empty());
}

TEST_F(NodelistRun, AnUnreadableConfigurationOffersTheSetupForm) {
  // Four lines where the program expects five, so the file counts as invalid although the values
  // in it are good.
  fake.folder.Put("PROG/ORB.CFG", "D:\\NL\\\r\nD:\\ARC\\\r\nNODELIST\r\nZIP\r\n");
  // The x is no answer to the question and must be passed over; the n after it then keeps the
  // file.
  fake.keyboard.Type("xn");
  Start("-Log");
  Texts lines = Lines();
  EXPECT_EQ(Texts(lines.end() - 3, lines.end()),
            (Texts{"\xFE Invalid Config File!", "\xFE Delete Config File & Run Setup (Y/N)?",
                   "D:\\PROG\\ORB.CFG"}))
      << Dump();
  EXPECT_EQ(AttrOf("\xFE Invalid Config File!"), 12);
  EXPECT_TRUE(Exists("PROG/ORB.CFG"));
  EXPECT_EQ(Log().find("==[End ORB]=="), std::string::npos);

  fake.keyboard.Type("Y");
  fake.streams.output_redirected = false;  // the form is shown on a terminal
  // No Esc is queued after the Y, so nothing saves the form and the deletion stays visible.
  Start("");
  EXPECT_FALSE(Exists("PROG/ORB.CFG"));
  // Position 3 is column 4, the frame's corner; the 18 characters of the title fill columns 5 to
  // 22.
  EXPECT_EQ(testing::RowText(fake.video, 4).substr(3, 19), "\xDA[ORB Config Setup]") << Dump();
}

TEST_F(NodelistRun, TheSetupFormAfterTheRecoveryWritesTheFileThatFailed) {
  WriteSettings();
  // Kept for comparison at the end: the recovery must replace NET2.CFG, the file that failed, and
  // leave the default one byte for byte as it was.
  const std::string default_file = fake.folder.Read("PROG/ORB.CFG");
  fake.folder.Put("PROG/NET2.CFG", "D:\\NL\\\r\n");
  fake.keyboard.Type("y");
  fake.keyboard.keys.push_back(host::Key{27, 0});  // Esc saves the blank form
  fake.streams.output_redirected = false;          // the form is shown on a terminal
  Start("-Config:net2");
  EXPECT_TRUE(Shows("D:\\PROG\\NET2.CFG")) << Dump();
  EXPECT_EQ(fake.folder.Read("PROG/NET2.CFG"), testing::SettingsFileOf("", "", "", "", ""));
  EXPECT_EQ(fake.folder.Read("PROG/ORB.CFG"), default_file);
}

// Wherever the settings fail, the run ends at the recovery's question, asked once: nothing of
// the run follows it on the screen or in the log, and the answer decides the end.
TEST_F(NodelistRun, TheRunEndsAtTheRecoveryWhereverTheSettingsFail) {
  // Two of the five lines, so reading fails before the search is logged. The other two cases have
  // all five lines and fail later, on an empty path.
  const std::string short_file = "D:\\NL\\\r\nD:\\ARC\\\r\n";
  const struct {
    const char* what;
    std::string settings;  // the file's bytes
    bool searched;         // the search was logged before the failure
  } cases[] = {
      {"a file too short", short_file, false},
      {"no nodelist path", testing::SettingsFileOf("", "D:\\ARC\\", "NODELIST", "ZIP", ""), true},
      {"no destination", testing::SettingsFileOf("D:\\NL\\", "", "NODELIST", "ZIP", ""), true},
  };
  const Texts question{"\xFE Invalid Config File!", "\xFE Delete Config File & Run Setup (Y/N)?",
                       "D:\\PROG\\ORB.CFG"};
  for (const auto& c : cases) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? ", yes" : ", no"));
      Reset();
      // The check for the search record looks through the whole log, so a record from an earlier
      // pass would falsify the cases that expect none.
      std::filesystem::remove(fake.folder.path() / "PROG" / "ORB.LOG");
      fake.folder.Put("PROG/ORB.CFG", c.settings);
      // With a nodelist in place there is something to archive, so an empty command list shows
      // that the run really stopped.
      fake.folder.Put("NL/NODELIST.123", "nodes");
      fake.keyboard.Type(yes ? "y" : "n");
      fake.keyboard.keys.push_back(host::Key{27, 0});  // Esc saves the blank form
      fake.streams.output_redirected = false;          // the form is shown on a terminal
      const int status = Start("-Log");
      if (!yes) {
        EXPECT_EQ(status, dos::StatusCode(dos::ExitStatus::Configuration));
        const Texts lines = Lines();
        // Guards the iterator arithmetic below, which needs three lines. Being an ASSERT, it ends
        // the whole test and not just this pass.
        ASSERT_GE(lines.size(), 3u) << Dump();
        EXPECT_EQ(Texts(lines.end() - 3, lines.end()), question) << Dump();
        EXPECT_TRUE(Exists("PROG/ORB.CFG"));
      } else {
        EXPECT_EQ(status, dos::StatusCode(dos::ExitStatus::Done));
        EXPECT_EQ(fake.folder.Read("PROG/ORB.CFG"), testing::SettingsFileOf("", "", "", "", ""));
      }
      EXPECT_EQ(fake.display.bells, 1) << Dump();  // the question's, and no report's
      const std::string screen = Dump();
      EXPECT_EQ(screen.find("Does Not Exist!"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("Looking For:"), std::string::npos) << screen;
      EXPECT_TRUE(fake.runner.commands.empty());
      const std::string log = Log();
      EXPECT_EQ(log.find(" Searching For:") != std::string::npos, c.searched) << log;
      EXPECT_EQ(log.find("Does Not Exist!"), std::string::npos) << log;
      EXPECT_EQ(log.find("==[End ORB]=="), std::string::npos) << log;
    }
  }
}

TEST_F(NodelistRun, AnEmptyPathIsABrokenConfiguration) {
  WriteSettings("", "D:\\ARC\\");
  fake.keyboard.Type("n");
  Start("");
  // The settings display has already begun when the empty path is noticed, so its label stands on
  // the screen before the question.
  EXPECT_TRUE(Shows("Path To NodeList:"));
  EXPECT_TRUE(Shows("\xFE Invalid Config File!")) << Dump();
}

TEST_F(NodelistRun, ARecoveryThatCannotDeleteTheFileIsAFatalStop) {
  fake.folder.Put("PROG/ORB.CFG", "short\r\n");
  // Makes the deletion fail after the operator's yes. The file must survive, and the run ends with
  // the fatal report as its last line.
  fake.folder.MakeReadOnly("PROG/ORB.CFG");
  fake.keyboard.Type("y");
  Start("");
  EXPECT_TRUE(Exists("PROG/ORB.CFG"));
  // Only the start of the line is compared; the address that follows it is left open.
  EXPECT_EQ(
      Lines().back().rfind("Path/File access error in line 0 of module ORB5E    at address ", 0),
      0u)
      << Dump();
}

// A clock that cannot be read ends the run with the fatal stop's report before anything is
// logged, searched or archived, with or without the log; no date is made up for it.
TEST_F(NodelistRun, AClockThatCannotBeReadEndsTheRunWithNoDate) {
  // The first set of options would log, delete and archive, the second does without the log. In
  // both the stop has to come before the first of these effects.
  for (const char* options : {"-Log -ZapNL -ZapOld", "-ZapNL"}) {
    SCOPED_TRACE(options);
    WriteSettings();
    fake.folder.Put("NL/NODELIST.123", "nodes");
    // An older nodelist beside the current one gives -ZapOld something to delete; its survival is
    // checked below.
    fake.folder.Put("NL/NODELIST.122", "old nodes");
    fake.clock.failing = true;
    EXPECT_EQ(Start(options), dos::StatusCode(dos::ExitStatus::Failure));
    EXPECT_EQ(Lines().back().rfind("Device I/O error in line 0 of module ORB5E    at address ", 0),
              0u)
        << Dump();
    EXPECT_FALSE(Shows("Looking For:")) << Dump();
    EXPECT_TRUE(fake.runner.commands.empty());
    EXPECT_TRUE(Exists("NL/NODELIST.122"));
    EXPECT_FALSE(Exists("ZUZIROD.UDO"));
    EXPECT_FALSE(Exists("PROG/ORB.LOG"));
  }
}

}  // namespace
}  // namespace orb
