/*
 * Checks text::LastLine, which takes a program's output in pieces through Add and gives from Text
 * the last line with something visible in it. A carriage return ends a line as a line feed does,
 * so a rewritten progress line leaves its latest state. Blanks and control characters around the
 * text are dropped, and an overlong line is cut to kLongest.
 */
#include "text/last_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orb {
namespace {

// Every case is given whole, and again a byte at a time: where the pieces of the output end
// must not matter.
TEST(LastLine, IsTheLastLineWithTextWhereverThePiecesEnd) {
  const std::string long_line =
      "zip I/O error: writing /srv/fido/ARC/NODELIST.Z23 failed: No space left on device";
  struct Case {
    const char* name;
    std::string output;
    std::string last;
  };
  const std::vector<Case> cases = {
      {"nothing", "", ""},
      {"only blank lines", "\r\n  \n\t\r\n", ""},
      {"a long line, whole", "  adding: NODELIST.123\n" + long_line + "\n", long_line},
      {"blank lines after it", long_line + "\r\n\r\n   \r\n", long_line},
      {"no line end at the end", "first\nlast without an end", "last without an end"},
      {"a progress line rewritten", "deflating  10%\rdeflating 100%\r\n", "deflating 100%"},
      {"rewritten to blanks", "done\nworking\r       \r\n", "done"},
      {"blanks and controls go",
       "\t \x07"
       "a bell\x07  \x7f\n",
       "a bell"},
      {"a runaway line keeps its start", std::string(5000, 'x'),
       std::string(text::LastLine::kLongest, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text::LastLine whole;
    whole.Add(c.output);
    EXPECT_EQ(whole.Text(), c.last);
    text::LastLine bytes;
    // The view points at the loop variable, so Add must take over what it needs before it returns.
    for (const char byte : c.output) bytes.Add(std::string_view(&byte, 1));
    EXPECT_EQ(bytes.Text(), c.last);
  }
}

}  // namespace
}  // namespace orb
