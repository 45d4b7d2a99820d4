/*
 * Drives the setup form with scripted keys through a complete program run, then checks the saved
 * ORB.CFG and the cells of the fake screen. Keys and hooks must be in place before Start, which
 * returns only after the run has ended. What the form shows while open can be seen only from the
 * keyboard's on_wait hook, because later output replaces it; the hooks therefore set a flag that
 * the test checks afterwards, so that one which never fired cannot pass. The last test calls the
 * directory field's normalisation directly.
 */
#include "config/setup_form.h"

#include <gtest/gtest.h>

#include "program_files.h"
#include "run_fixture.h"

namespace orb {
namespace {

// A key is a character code followed by a scan code. Keys without a character, such as Up and
// PgUp, have 0 first and are told apart by the second number.
constexpr host::Key kEnter{13, 0};
constexpr host::Key kEsc{27, 0};
constexpr host::Key kUp{0, 72};
constexpr host::Key kPgUp{0, 73};

// Adds to the fixture a Start that hides the inherited one, so the tests below run with their
// output on a terminal, without which the form is not shown.
class Form : public testing::RunFixture {
 protected:
  // The form is shown on a terminal; its keys are the script's.
  int Start(const std::string& command_line) {
    fake.streams.output_redirected = false;
    return RunFixture::Start(command_line);
  }
  void Type(std::string_view text) { fake.keyboard.Type(text); }
  void Press(host::Key key) { fake.keyboard.keys.push_back(key); }
  std::string Saved() { return fake.folder.Read("PROG/ORB.CFG"); }
  static std::string File(const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d, const std::string& e) {
    return testing::SettingsFileOf(a, b, c, d, e);
  }
  // The text of a row between two columns.
  std::string Cells(int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column)
      text += static_cast<char>(fake.video.Char(row, column));
    return text;
  }
};

TEST_F(Form, WithoutAFileEscSavesFiveBlankLinesAndShowsTheOptions) {
  bool drawn_checked = false;
  fake.keyboard.on_wait = [&] {
    // The hook runs at each wait for a key, but only the first wait finds the form freshly drawn.
    if (drawn_checked) return;
    drawn_checked = true;
    EXPECT_EQ(Cells(12, 6, 23), " Path To Nodelist:");
    EXPECT_EQ(fake.video.Attr(12, 6), 0x1E);
    EXPECT_EQ(Cells(18, 6, 24), "    Archiver Type: ");
    EXPECT_EQ(Cells(4, 58, 74), "Press Esc To Save");
    EXPECT_EQ(fake.video.Attr(4, 58), 0x1E);
    EXPECT_EQ(Cells(4, 5, 22), "[ORB Config Setup]");
    EXPECT_EQ(fake.video.Attr(14, 26), 0x38);            // not edited yet: 8 on 3
    EXPECT_EQ(Cells(12, 26, 65), std::string(40, '_'));  // the field being edited
    EXPECT_EQ(fake.video.Attr(12, 26), 48);
    EXPECT_EQ(Cells(22, 6, 38), "Enter Full Path To Nodelist Files");
    EXPECT_EQ(fake.video.Attr(23, 78), 8);  // the shadow
    // The cursor counts from 0 and the cells from 1: row 11, column 25 is cell (12, 26), the start
    // of the field being edited.
    EXPECT_EQ(fake.video.cursors[0].row, 11);
    EXPECT_EQ(fake.video.cursors[0].column, 25);
  };
  Press(kEsc);
  EXPECT_EQ(Start(""), 0);
  EXPECT_TRUE(drawn_checked);
  EXPECT_EQ(Saved(), File("", "", "", "", ""));
  // States the size independently of File(), so a change in that helper cannot go unnoticed.
  EXPECT_EQ(Saved().size(), 131u);
  EXPECT_EQ(testing::RowText(fake.video, 4), "=ORB= Command Line Options List");
  EXPECT_EQ(fake.video.Attr(25, 80), 10);  // dissolved in light green on black
  EXPECT_EQ(fake.keyboard.flushes, 1);
}

TEST_F(Form, DirectoryFieldsAreNormalisedCheckedAndCreated) {
  fake.folder.PutDirectory("nodes");
  Type("d:\\nodes");
  Press(kEnter);
  Type("d:\\new");
  Press(kEnter);  // missing: the form asks
  Type("y");      // made; the field is edited again
  // Making the directory does not leave the field. Without this second Enter, the nodelist name
  // would be typed into the path.
  Press(kEnter);  // found now
  Type("nodelist");
  Press(kEnter);
  Type("zip");
  Press(kEnter);
  Type("-ex");
  Press(kEsc);
  Start("");
  // The paths, the name and the type are stored in capitals, and the paths gain a backslash; the
  // fifth field keeps its case.
  EXPECT_EQ(Saved(), File("D:\\NODES\\", "D:\\NEW\\", "NODELIST", "ZIP", "-ex"));
  EXPECT_TRUE(Exists("NEW"));  // made with the case the operator typed, upper-cased
}

TEST_F(Form, AMissingDirectoryCanBeKeptOrFailToBeMade) {
  Type("d:\\gone\\deeper");
  Press(kEnter);
  // Only the last directory of a path can be made, so the yes fails here and the form stays on the
  // field. The next Enter asks again, and n accepts the path as it is.
  Type("y");  // the parent is missing too
  bool message_seen = false;
  fake.keyboard.on_wait = [&] {
    if (Cells(22, 6, 39) == "Could Not Create Destination Path!") message_seen = true;
  };
  Press(kEnter);
  Type("n");  // keep it
  Press(kEsc);
  Start("");
  EXPECT_TRUE(message_seen);
  EXPECT_EQ(Saved(), File("D:\\GONE\\DEEPER\\", "", "", "", ""));
}

TEST_F(Form, AnInvalidArchiverTypeIsEmptiedAndEditedAgain) {
  Press(kUp);
  Press(kUp);  // field 1 -> 5 -> 4
  Type("ab");
  // Esc checks the field too. As "ab" is emptied, the "arc" typed next stands alone and is saved
  // as ARC.
  Press(kEsc);  // refused: no save
  Type("arc");
  Press(kEsc);
  bool message_seen = false;
  fake.keyboard.on_wait = [&] {
    if (Cells(22, 6, 50) == "!Invalid Compression Type! - Use (ZIP or ARC)") message_seen = true;
  };
  Start("");
  EXPECT_TRUE(message_seen);
  EXPECT_EQ(Saved(), File("", "", "", "ARC", ""));
}

TEST_F(Form, OtherKeysKeepTheFieldAndNothingElseChanges) {
  // Fields 2 to 5 hold values that normalising would change, such as d:\arc without its backslash,
  // so any touch on a field that was not edited would show in the file.
  fake.folder.Put("PROG/ORB.CFG", File("D:\\NL\\", "d:\\arc", "nodelist", "zip", "-Ex"));
  Press(kPgUp);
  Press(kEsc);
  Start("-setup");
  // Field 1 was left twice; fields 2 to 5 are written back as they were read.
  EXPECT_EQ(Saved(), File("D:\\NL\\", "d:\\arc", "nodelist", "zip", "-Ex"));
}

TEST_F(Form, AFortyCharacterPathWithoutBackslashIsRefused) {
  const std::string full(40, 'P');
  // Fills the field completely and leaves no room for the closing backslash. After two Backspaces
  // 38 characters remain, and the backslash makes 39.
  Type(full);
  Press(kEnter);  // refused, edited again
  bool message_seen = false;
  fake.keyboard.on_wait = [&] {
    if (Cells(22, 6, 10) == "Path ") message_seen = true;
  };
  for (int i = 0; i < 2; ++i) Press({8, 0});  // two Backspaces: 38 left
  Press(kEnter);
  Type("n");
  Press(kEsc);
  Start("");
  EXPECT_TRUE(message_seen);
  EXPECT_EQ(Saved(), File(std::string(38, 'P') + "\\", "", "", "", ""));
}

// The form takes rows 1 to 24. A terminal that cannot show them gets a message that fits its
// width, in as few rows that a prompt still fits below it on 20 x 5.
TEST_F(Form, ATerminalThatCannotShowTheFormGetsAMessageThatFitsIt) {
  const std::string old = File("D:\\NL\\", "", "", "", "");
  struct Case {
    int columns;
    int rows;
  };
  // Every size falls short of 80 x 24 in at least one direction: 79 x 24 by a single column, 80 x
  // 23 by a single row, and 120 x 12 in height alone.
  const Case cases[] = {{79, 24}, {80, 23}, {70, 20}, {40, 10}, {20, 5}, {120, 12}};
  fake.folder.Put("PROG/ORB.CFG", old);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    Reset();
    fake.streams.terminal_size = std::pair{c.columns, c.rows};
    fake.keyboard.keys.push_back(kEsc);
    EXPECT_EQ(Start("-setup"), dos::StatusCode(dos::ExitStatus::Configuration));
    EXPECT_EQ(fake.folder.Read("PROG/ORB.CFG"), old);
    EXPECT_TRUE(fake.display.gone.empty()) << Dump();
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    // One row is kept back for the prompt below the message.
    ASSERT_LE(lines.size(), static_cast<std::size_t>(c.rows - 1)) << Dump();
    std::string joined;
    // Undoes the wrapping, so one expected sentence serves all widths. The exact match also rules
    // out a banner above it.
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(c.columns)) << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, "ORB setup needs 80 x 24 or more; this terminal is " +
                          std::to_string(c.columns) + " x " + std::to_string(c.rows) +
                          ". Nothing was changed.");
  }
}

TEST_F(Form, RunsOnATerminalOf80By24) {
  // The smallest size accepted, the counterpart of 79 x 24 and 80 x 23 in the test above.
  fake.streams.terminal_size = std::pair{80, 24};
  Press(kEsc);
  EXPECT_EQ(Start(""), 0);
  EXPECT_EQ(Saved(), File("", "", "", "", ""));
  EXPECT_EQ(testing::RowText(fake.video, 4), "=ORB= Command Line Options List");
}

// The report of a failed save takes the rows below the window: the form does not scroll, its
// banner stays on row 1, with or without the key prompt.
TEST_F(Form, AFailedSaveIsReportedBelowTheWindowWithoutScrolling) {
  const std::string old = File("D:\\NL\\", "", "", "", "");
  fake.folder.Put("PROG/ORB.CFG", old);
  fake.folder.MakeReadOnly("PROG/ORB.CFG");
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console ? "on the console" : "redirected");
    Reset();
    fake.streams.input_redirected = !console;
    fake.streams.output_redirected = !console;
    fake.keyboard.Type("\b\b\b\b\b\bd:\\nl");
    fake.keyboard.keys.push_back(kEsc);
    std::string banner;
    fake.keyboard.on_wait = [&] {
      // Takes row 1 as it was at the first wait. Finding the same text there after the report
      // shows that the form did not move up.
      if (banner.empty()) banner = testing::RowText(fake.video, 1);
    };
    fake.keyboard.keys.push_back({'x', 0});  // for the prompt
    EXPECT_EQ(Start("-setup"), dos::StatusCode(dos::ExitStatus::Failure));
    EXPECT_EQ(fake.folder.Read("PROG/ORB.CFG"), old);
    EXPECT_EQ(fake.display.gone, std::vector<std::string>{}) << Dump();
    EXPECT_FALSE(banner.empty());
    EXPECT_EQ(testing::RowText(fake.video, 1), banner);
    EXPECT_EQ(testing::RowText(fake.video, 23)
                  .rfind("Path/File access error in line 0 of module ORB5E    at address ", 0),
              0u)
        << Dump();
    EXPECT_EQ(testing::RowText(fake.video, 24), console ? "Hit any key to return to system" : "");
    EXPECT_EQ(testing::RowText(fake.video, 25), "");
  }
}

TEST(NormalizeDirField, UpperCasesAndEndsInABackslash) {
  struct Case {
    std::string in;
    std::string out;
    bool ok;
  };
  // The field is always 40 wide: "c:\fido" with 33 blanks becomes "C:\FIDO\" with 32. A blank
  // field stays blank and is accepted. With 39 characters the backslash takes the last place; with
  // 40 it has none, so the call fails and leaves even the case unchanged.
  const Case cases[] = {
      {std::string(40, ' '), std::string(40, ' '), true},
      {"c:\\fido" + std::string(33, ' '), "C:\\FIDO\\" + std::string(32, ' '), true},
      {"c:\\fido\\" + std::string(32, ' '), "C:\\FIDO\\" + std::string(32, ' '), true},
      {std::string(39, 'a') + " ", std::string(39, 'A') + "\\", true},
      {std::string(40, 'a'), std::string(40, 'a'), false},
  };
  for (const auto& c : cases) {
    std::string field = c.in;
    EXPECT_EQ(config::NormalizeDirField(field), c.ok) << c.in;
    EXPECT_EQ(field, c.out);
  }
}

}  // namespace
}  // namespace orb
