/*
 * Drives a text::Console attached to a text::Transcript and compares what reaches the transcript's
 * sink with the bytes expected. Rows go to the sink when they scroll off, when the screen is
 * cleared, when RowsAboveDone is called, or at the latest from Finish, which reads what still
 * stands in video memory. The table tests look at the output before and after Finish, so a row
 * that comes too early, too late or twice shows as a difference. Finish has to be given the same
 * video memory the console wrote to.
 */
#include "text/transcript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "text/console.h"

namespace orb {
namespace {

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "Line " + std::to_string(i) + "\n";
  return text;
}

// Member order matters: console is built from video and transcript, so both are declared before
// it. The sink captures this to reach out, and that pointer would not follow a copy or a move, so
// the object has to stay where it was built.
struct ConsoleOnTranscript {
  host::VideoMemory video;
  std::string out;
  text::Transcript transcript{[this](std::string_view text) { out += text; }};
  text::Console console{video, transcript};
};

TEST(Transcript, WritesEachRowInItsFinalForm) {
  struct Case {
    std::string name;
    std::function<void(text::Console&)> script;
    // What scrolling and clearing alone have sent to the sink when the script ends; "" means that
    // the rows are still only on the screen.
    std::string before_finish;
    std::string after_finish;
  };
  // A row counts if it holds text, has the cursor below it, or has the cursor inside it.
  // Print("Hello") leaves the cursor at the start of row 2 and gives one line, while Locate(3, 5)
  // gives three line ends without any text.
  const std::vector<Case> cases = {
      {"nothing printed", [](text::Console&) {}, "", ""},
      {"one line", [](text::Console& c) { c.Print("Hello"); }, "", "Hello\n"},
      {"a line without its end", [](text::Console& c) { c.PrintText("Hello"); }, "", "Hello\n"},
      {"empty lines count",
       [](text::Console& c) {
         c.Print("A");
         c.Print("");
         c.Print("B");
         c.Print("");
       },
       "", "A\n\nB\n\n"},
      {"trailing blanks go", [](text::Console& c) { c.Print("Hi   "); }, "", "Hi\n"},
      {"a line rewritten in place appears once",
       [](text::Console& c) {
         c.Print("Looking For: NODELIST.123");
         c.Locate(1, 1);
         c.Print("Looking For: NODELIST.122");
         c.Print("Found");
       },
       "", "Looking For: NODELIST.122\nFound\n"},
      {"a shorter rewrite keeps the old tail, as the screen does",
       [](text::Console& c) {
         c.PrintText("ABCDEF");
         c.Locate(1, 1);
         c.PrintText("XY");
       },
       "", "XYCDEF\n"},
      {"code page 437 becomes UTF-8",
       [](text::Console& c) { c.Print("\xC9\xCD\xBB \xFE \x10 \x84"); }, "",
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\xA0 \xE2\x96\xBA \xC3\xA4\n"},
      {"the cursor standing in a row makes it count", [](text::Console& c) { c.Locate(3, 5); }, "",
       "\n\n\n"},
      {"a full row wraps into the next",
       [](text::Console& c) {
         c.PrintText(std::string(80, 'x'));
         c.Print("y");
       },
       "", std::string(80, 'x') + "\ny\n"},
      {"a program's own output",
       [](text::Console& c) { c.WriteTty("adding: NODELIST.123\r\n\tdone\n"); }, "",
       "adding: NODELIST.123\n        done\n"},
      {"rows that scroll away are written at once",
       [](text::Console& c) {
         for (int i = 1; i <= 30; ++i) c.Print("Line " + std::to_string(i));
       },
       Lines(1, 6), Lines(1, 30)},
      {"a row rewritten after a scroll",
       [](text::Console& c) {
         for (int i = 1; i <= 26; ++i) c.Print("Line " + std::to_string(i));
         c.Locate(24, 1);
         c.Print("Line 26 again");
       },
       Lines(1, 2), Lines(1, 25) + "Line 26 again\n"},
      {"a clear writes what was shown",
       [](text::Console& c) {
         c.Print("One");
         c.Print("Two");
         c.Clear();
         c.Print("Three");
       },
       "One\nTwo\n", "One\nTwo\nThree\n"},
      {"a clear keeps empty lines above the cursor",
       [](text::Console& c) {
         c.Print("One");
         c.Print("");
         c.Clear();
       },
       "One\n\n", "One\n\n"},
      {"a clear of an empty screen writes nothing",
       [](text::Console& c) {
         c.Clear();
         c.Clear();
       },
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleOnTranscript run;
    c.script(run.console);
    EXPECT_EQ(run.out, c.before_finish);
    run.transcript.Finish(run.video);
    EXPECT_EQ(run.out, c.after_finish);
  }
}

// Windows ends a redirected program's lines with CR LF, empty ones and the last too.
TEST(Transcript, EndsEachRowWithTheHostsLineEnd) {
  host::VideoMemory video;
  std::string out;
  text::Transcript transcript{[&out](std::string_view text) { out += text; }, "\r\n"};
  text::Console console{video, transcript};
  console.Print("A");
  console.Print("");
  console.PrintText("B");
  transcript.Finish(video);
  EXPECT_EQ(out, "A\r\n\r\nB\r\n");
}

// The cells are set behind the console's back, so its cursor has not moved and row 10 counts by
// its content alone: nine empty rows, then four blanks for columns 1 to 4 before the X.
TEST(Transcript, DirectVideoWritesCountAsText) {
  ConsoleOnTranscript run;
  run.video.SetCell(10, 5, 'X', 0x1E);
  run.video.SetCell(10, 6, 0, 0x1E);  // code 0 shows as a blank
  run.transcript.Finish(run.video);
  EXPECT_EQ(run.out, std::string(9, '\n') + "    X\n");
}

// Rows that the program says are done are out at once, so that a run killed later leaves them,
// and the whole stays the same bytes.
TEST(Transcript, RowsDoneAreWrittenAtOnceAndOnlyOnce) {
  struct Case {
    std::string name;
    std::function<void(text::Console&)> script;
    std::string after_done;
    std::string after_finish;
  };
  const std::vector<Case> cases = {
      {"the lines above the cursor",
       [](text::Console& c) {
         c.Print("One");
         c.Print("");
         c.PrintText("Three");
       },
       "One\n\n", "One\n\nThree\n"},
      {"rows done twice are written once",
       [](text::Console& c) {
         c.Print("One");
         c.RowsAboveDone();
         c.Print("Two");
       },
       "One\nTwo\n", "One\nTwo\n"},
      {"rows below the cursor wait for the end",
       [](text::Console& c) {
         c.Locate(10, 1);
         c.PrintText("Frame");
         // Moving the cursor up to row 3 makes only rows 1 and 2 done. Finish then adds rows 3 to
         // 10, Frame being the last.
         c.Locate(3, 1);
       },
       "\n\n", "\n\n\n\n\n\n\n\n\nFrame\n"},
      {"rows written, then scrolled away, are not written twice",
       [](text::Console& c) {
         c.Print("Line 1");
         c.Print("Line 2");
         c.RowsAboveDone();
         for (int i = 3; i <= 30; ++i) c.Print("Line " + std::to_string(i));
       },
       Lines(1, 30), Lines(1, 30)},
      {"rows written, then cleared, are not written twice",
       [](text::Console& c) {
         c.Print("One");
         c.RowsAboveDone();
         c.Print("Two");
         // One is already out, so Clear adds only Two; Three follows from the RowsAboveDone call
         // in the loop below.
         c.Clear();
         c.Print("Three");
       },
       "One\nTwo\nThree\n", "One\nTwo\nThree\n"},
      {"an archiver's output line by line",
       [](text::Console& c) {
         c.Print("Running: PKZIP");
         c.RowsAboveDone();
         c.WriteTty("  adding: NODELIST.123\r\n");
       },
       "Running: PKZIP\n  adding: NODELIST.123\n", "Running: PKZIP\n  adding: NODELIST.123\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleOnTranscript run;
    c.script(run.console);
    run.console.RowsAboveDone();
    EXPECT_EQ(run.out, c.after_done);
    run.transcript.Finish(run.video);
    EXPECT_EQ(run.out, c.after_finish);
  }
}

TEST(Transcript, HasNoEscapeCodesBellsOrFlushOutput) {
  ConsoleOnTranscript run;
  run.console.Color(28, 1);
  run.console.Print("Warning");
  run.console.Beep();
  run.console.Flush();
  EXPECT_EQ(run.out, "");
  run.transcript.Finish(run.video);
  // The second Finish and the RowsLeaving after it must add nothing, although the row is still in
  // video memory.
  run.transcript.Finish(run.video);
  run.transcript.RowsLeaving(run.video, 1);
  EXPECT_EQ(run.out, "Warning\n");
}

}  // namespace
}  // namespace orb
