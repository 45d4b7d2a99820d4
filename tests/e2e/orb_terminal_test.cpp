// The built program in a real terminal, as an operator sees and types it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "faked_date.h"
#include "process_state.h"
#include "program_files.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    root.PutDirectory("PROG");
    root.PutDirectory("NL");
    fs::copy_file(ORB_BINARY, root.path() / "PROG" / "orb");
  }
  std::string Start(const std::string& arguments, const std::string& before = "") {
    return "cd '" + root.Host() + "' && export ORB_DRIVE_D='" + root.Host() + "' PATH='" +
           ORB_BUILD_DIR +
           ":/usr/bin:/bin' LC_ALL=C.UTF-8 ASAN_OPTIONS=verify_asan_link_order=0 && " + before +
           "./PROG/orb " + arguments;
  }
  testing::TempFolder root;
};

// `command` in a window of another size: started once the window has it.
std::string AtSize(const std::string& command, int columns, int rows) {
  return "until stty size | grep -qx '" + std::to_string(rows) + " " + std::to_string(columns) +
         "'; do sleep 0.05; done; " + command;
}

TEST_F(Terminal, TheSetupFormIsDrawnEditedAndSaved) {
  testing::TmuxSession tmux(Start(""));
  ASSERT_TRUE(tmux.WaitFor("[ORB Config Setup]")) << tmux.Dump();
  ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files")) << tmux.Dump();
  std::vector<std::string> rows = tmux.Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[3].find("\xE2\x94\x8C[ORB Config Setup]"), 3u) << tmux.Dump();
  EXPECT_NE(rows[11].find(" Path To Nodelist:  ________________________________________"),
            std::string::npos)
      << tmux.Dump();
  EXPECT_NE(rows[3].find("Press Esc To Save"), std::string::npos);
  EXPECT_EQ(tmux.Cursor(), (std::pair{25, 11}));
  // Black on blue with the title in yellow, the field being edited on cyan, a grey shadow.
  const std::string styled = tmux.Styled();
  EXPECT_NE(styled.find("\x1b[30m\x1b[44m\xE2\x94\x8C[\x1b[93mORB Config Setup\x1b[30m]"),
            std::string::npos)
      << styled;
  EXPECT_NE(styled.find("\x1b[46m" + std::string(40, '_')), std::string::npos);
  EXPECT_NE(styled.find("\x1b[90m\x1b[40m"), std::string::npos);

  // Up from field 1 reaches field 5.
  tmux.Keys("Up");
  ASSERT_TRUE(tmux.WaitFor("Archiver Options / Switches (May Leave Blank)")) << tmux.Dump();
  EXPECT_EQ(tmux.Cursor(), (std::pair{25, 19}));
  tmux.Keys("-ex", true);
  tmux.Keys("Down");
  ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files"));

  // A directory field: upper-cased, a "\" added, the missing directory made after Y.
  tmux.Keys("d:\\nl", true);
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter Destination Path For Compressed Nodelist Files")) << tmux.Dump();
  EXPECT_NE(tmux.Rows()[11].find("D:\\NL\\"), std::string::npos) << tmux.Dump();
  tmux.Keys("d:\\arc", true);
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Invalid Destination Path! Create it? (Y/N)")) << tmux.Dump();
  tmux.Keys("y", true);
  ASSERT_TRUE(tmux.WaitFor("Enter Destination Path For Compressed Nodelist Files")) << tmux.Dump();
  EXPECT_TRUE(fs::is_directory(root.path() / "ARC"));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter Name Of Nodelist Or NodeDiff")) << tmux.Dump();
  tmux.Keys("nodelist", true);
  tmux.Keys("Enter");

  // An invalid archiver type gets its message and another edit.
  ASSERT_TRUE(tmux.WaitFor("Compression Type To Use (ZIP or ARC)"));
  tmux.Keys("abc", true);
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("!Invalid Compression Type! - Use (ZIP or ARC)")) << tmux.Dump();
  ASSERT_TRUE(tmux.WaitFor("Compression Type To Use (ZIP or ARC)"));
  tmux.Keys("zip", true);
  tmux.Keys("Escape");

  ASSERT_TRUE(tmux.WaitFor("=ORB= Command Line Options List")) << tmux.Dump();
  ASSERT_TRUE(tmux.WaitFor("Options May Be In Any Order On The Command Line"));
  EXPECT_EQ(root.Read("PROG/ORB.CFG"),
            testing::SettingsFileOf("D:\\NL\\", "D:\\ARC\\", "NODELIST", "ZIP", "-ex"));

  // A run afterwards uses the saved file, on day 123.
  if (!testing::FakeDateAvailable())
    GTEST_SKIP() << testing::FakeDateMissing() << ": the run after the form is not made";
  root.Put("NL/NODELIST.123", "nodes\r\n");
  const std::string output =
      testing::Capture(Start("-Log", testing::FakeDate("1995-05-03 06:30:00")) + " </dev/null");
  EXPECT_NE(output.find("PKZIP -ex D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123"), std::string::npos)
      << output;
  EXPECT_TRUE(fs::exists(root.path() / "ARC" / "NODELIST.Z23"));
}

TEST_F(Terminal, TheRunsColoursAndItsOneSearchLineReachTheScreen) {
  if (!testing::FakeDateAvailable()) GTEST_SKIP() << testing::FakeDateMissing();
  root.PutDirectory("ARC");
  root.Put("NL/NODELIST.116", "nodes\r\n");
  root.Put("PROG/ORB.CFG", testing::SettingsFile());
  testing::TmuxSession tmux(Start("-Log", testing::FakeDate("1995-05-03 06:30:00")));
  ASSERT_TRUE(tmux.WaitFor("    Running: PKZIP")) << tmux.Dump();
  const auto rows = tmux.Rows();
  int searches = 0;
  for (const auto& row : rows) searches += row.rfind("Looking For:", 0) == 0 ? 1 : 0;
  EXPECT_EQ(searches, 1) << tmux.Dump();
  const std::string styled = tmux.Styled();
  // Yellow label, light cyan name, light green outcome.
  EXPECT_NE(styled.find("Looking For: \x1b[96mNODELIST.116\x1b[92m \xE2\x96\xA0 File Found!"),
            std::string::npos)
      << styled;
  EXPECT_NE(styled.find("\x1b[93mPath To NodeList: D:\\NL\\"), std::string::npos) << styled;
}

// A settings file that is there but cannot be read opens no form on a terminal either, with
// -Setup or without: a save could not replace it. The screen says so and why, nothing asks to
// delete it, and the status is that of unusable settings.
TEST_F(Terminal, ASettingsFileThatCannotBeReadOpensNoForm) {
  root.Put("PROG/ORB.CFG/kept", "");  // a folder: the host reads it for no user
  for (const char* arguments : {"", "-Setup"}) {
    SCOPED_TRACE(arguments);
    fs::remove(root.path() / "status");
    // The status is written whole once the program has ended; the pane stays for its screen.
    testing::TmuxSession tmux(testing::RecordingStatus(Start(arguments), root.path() / "status") +
                              "; sleep 60");
    ASSERT_TRUE(testing::WaitForFile(root.path() / "status", std::chrono::seconds(30)))
        << tmux.Dump();
    EXPECT_EQ(root.Read("status"), "30\n");
    ASSERT_TRUE(tmux.WaitFor("\xE2\x96\xA0 Config File Exists But Cannot Be Read!")) << tmux.Dump();
    EXPECT_TRUE(tmux.WaitFor("\xE2\x96\xA0 Path/File access error")) << tmux.Dump();
    const std::string shown = tmux.Dump();
    EXPECT_EQ(shown.find("[ORB Config Setup]"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("(Y/N)"), std::string::npos) << shown;
    EXPECT_TRUE(fs::exists(root.path() / "PROG" / "ORB.CFG" / "kept"));
  }
}

// A program folder where no settings file can be saved (here read-only) is said before the form
// is drawn, with the settings file there or not: why, and what to do instead; status 30.
TEST_F(Terminal, AFolderWhereTheSettingsCannotBeSavedIsSaidBeforeTheForm) {
  // Modes bind no root: as root the folder is made read-only by a mount of the run's own.
  const bool as_root = geteuid() == 0;
  if (as_root && std::system("unshare --mount --propagation private true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no mount namespace can be made here";
  }
  root.Put("read-only.sh",
           "mount --bind PROG PROG && mount -o remount,bind,ro PROG && exec \"$@\"\n");
  const std::string before =
      as_root ? "unshare --mount --propagation private sh read-only.sh " : "";
  for (const bool with_settings : {false, true}) {
    SCOPED_TRACE(with_settings ? "with ORB.CFG" : "without ORB.CFG");
    if (with_settings) root.Put("PROG/ORB.CFG", testing::SettingsFile());
    if (!as_root)
      fs::permissions(root.path() / "PROG", fs::perms::owner_read | fs::perms::owner_exec);
    fs::remove(root.path() / "status");
    testing::TmuxSession tmux(
        testing::RecordingStatus(Start("-Setup", before), root.path() / "status") + "; sleep 60");
    ASSERT_TRUE(testing::WaitForFile(root.path() / "status", std::chrono::seconds(30)))
        << tmux.Dump();
    fs::permissions(root.path() / "PROG", fs::perms::owner_all);
    EXPECT_EQ(root.Read("status"), "30\n");
    ASSERT_TRUE(tmux.WaitFor("\xE2\x96\xA0 Config File Cannot Be Saved In This Folder!"))
        << tmux.Dump();
    EXPECT_TRUE(tmux.WaitFor("Make A Site Folder Of Your Own And Run ORB -Setup There"))
        << tmux.Dump();
    EXPECT_EQ(tmux.Dump().find("[ORB Config Setup]"), std::string::npos) << tmux.Dump();
  }
}

// A terminal too small for the form: the message fits its width and nothing scrolls it away.
TEST_F(Terminal, ATerminalTooSmallForTheFormShowsAMessageThatFits) {
  const std::pair<int, int> sizes[] = {{70, 20}, {20, 5}, {80, 23}};
  for (const auto& [columns, rows] : sizes) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    testing::TmuxSession tmux(AtSize(Start("") + "; sleep 60", columns, rows));
    tmux.Resize(columns, rows);
    ASSERT_TRUE(tmux.WaitFor("Nothing was")) << tmux.Dump();
    std::string shown;
    for (const std::string& row : tmux.Rows()) {
      EXPECT_LE(row.size(), static_cast<std::size_t>(columns));
      if (!row.empty()) shown += (shown.empty() ? "" : " ") + row;
    }
    EXPECT_EQ(shown, "ORB setup needs 80 x 24 or more; this terminal is " +
                         std::to_string(columns) + " x " + std::to_string(rows) +
                         ". Nothing was changed.")
        << tmux.Dump();
    EXPECT_FALSE(fs::exists(root.path() / "PROG" / "ORB.CFG"));
  }
}

// The common 80 x 24 terminal holds the form's rows 1 to 24.
TEST_F(Terminal, TheFormRunsOnAnEightyByTwentyFourTerminal) {
  testing::TmuxSession tmux(AtSize(Start(""), 80, 24));
  tmux.Resize(80, 24);
  ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files")) << tmux.Dump();
  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0].rfind("=ORB5E=", 0), 0u) << tmux.Dump();
  EXPECT_EQ(rows[3].find("\xE2\x94\x8C[ORB Config Setup]"), 3u) << tmux.Dump();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("=ORB= Command Line Options List")) << tmux.Dump();
  EXPECT_EQ(root.Read("PROG/ORB.CFG"), testing::SettingsFileOf("", "", "", "", ""));
}

// The page sits at the top left of a terminal of 80 x 25 or larger, whole, and the rest of a
// larger one is left alone.
TEST_F(Terminal, ThePageSitsWholeAtTheTopLeftOfALargerTerminal) {
  std::vector<std::string> at_80_by_25;
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    fs::remove(root.path() / "PROG" / "ORB.CFG");
    testing::TmuxSession tmux(AtSize(Start(""), columns, rows));
    tmux.Resize(columns, rows);
    ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files")) << tmux.Dump();
    const std::vector<std::string> shown = tmux.Rows();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(rows));
    for (std::size_t row = 0; row < shown.size(); ++row) {
      // Characters, not bytes: the frame's are three bytes of UTF-8 each.
      const auto characters = std::count_if(shown[row].begin(), shown[row].end(),
                                            [](char c) { return (c & 0xC0) != 0x80; });
      EXPECT_LE(characters, 80) << "row " << row + 1 << " goes past the page";
      if (row >= 25) {
        EXPECT_EQ(shown[row], "") << "row " << row + 1;
      }
    }
    const std::vector<std::string> page(shown.begin(), shown.begin() + 25);
    if (at_80_by_25.empty()) {
      at_80_by_25 = page;
    } else {
      EXPECT_EQ(page, at_80_by_25) << tmux.Dump();
    }
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitFor("=ORB= Command Line Options List")) << tmux.Dump();
  }
}

// A run longer than a short terminal: its last lines are on it, as in the transcript.
TEST_F(Terminal, ARunOnAShortTerminalShowsItsLastLines) {
  if (!testing::FakeDateAvailable()) GTEST_SKIP() << testing::FakeDateMissing();
  root.PutDirectory("ARC");
  root.PutDirectory("BIN");
  root.Put("NL/NODELIST.123", "nodes\r\n");
  root.Put("PROG/ORB.CFG", testing::SettingsFile());
  root.Put("BIN/pkzip",
           "#!/bin/sh\nfor i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do\n"
           "  echo Adding part $i\ndone\n");
  fs::permissions(root.path() / "BIN" / "pkzip", fs::perms::owner_all);
  const std::string run =
      Start("-Log", "PATH='" + root.Host() + "/BIN:" + ORB_BUILD_DIR + ":/usr/bin:/bin' " +
                        testing::FakeDate("1995-05-03 06:30:00"));
  std::vector<std::string> transcript;
  {
    const std::string text = testing::Capture(run + " </dev/null");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      transcript.push_back(text.substr(start, end - start));
    }
  }
  ASSERT_GT(transcript.size(), 30u);
  testing::TmuxSession tmux(AtSize(run + "; sleep 60", 80, 24));
  tmux.Resize(80, 24);
  ASSERT_TRUE(tmux.WaitFor(transcript.back())) << tmux.Dump();
  std::vector<std::string> rows = tmux.Rows();
  ASSERT_EQ(rows.size(), 24u);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  ASSERT_GE(rows.size(), 22u) << tmux.Dump();
  const std::vector<std::string> last(transcript.end() - static_cast<long>(rows.size()),
                                      transcript.end());
  EXPECT_EQ(rows, last) << tmux.Dump();
}

// TERM=dumb is a terminal without escape codes: it gets the transcript. A locale without UTF-8
// gets no UTF-8: the form's frame in ASCII.
TEST_F(Terminal, TermAndTheLocaleDecideWhatIsSent) {
  {
    root.Put("PROG/ORB.CFG", testing::SettingsFile());
    testing::TmuxSession tmux(Start("?", "TERM=dumb ") + "; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("Options May Be In Any Order On The Command Line")) << tmux.Dump();
    EXPECT_EQ(tmux.Styled().find("\x1b["), std::string::npos) << tmux.Styled();
    EXPECT_EQ(tmux.Rows()[0].rfind("=ORB5E=", 0), 0u) << tmux.Dump();
  }
  {
    fs::remove(root.path() / "PROG" / "ORB.CFG");
    testing::TmuxSession tmux(Start("", "LC_ALL=C "));
    ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files")) << tmux.Dump();
    const std::vector<std::string> rows = tmux.Rows();
    EXPECT_EQ(rows[3].find("+[ORB Config Setup]-"), 3u) << tmux.Dump();
    for (const std::string& row : rows) {
      for (const char c : row) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << row;
    }
  }
}

}  // namespace
}  // namespace orb
