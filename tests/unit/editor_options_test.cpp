/*
 * Checks the defaults of screen::EditorOptions and how SetEditorOptions fills a store from
 * separate values. The fill arrives as text of which the first character counts, and empty text
 * gives '_'.
 */
#include "screen/editor_options.h"

#include <gtest/gtest.h>

namespace orb {
namespace {

TEST(EditorOptions, StartsWithTheUnderscoreFillAndEverythingOff) {
  const screen::EditorOptions options;
  EXPECT_EQ(options.fill, '_');
  EXPECT_FALSE(options.extended_keys_end);
  EXPECT_FALSE(options.beep_on_refusal);
  EXPECT_FALSE(options.beep_when_full);
  EXPECT_FALSE(options.no_wait_video);
}

TEST(EditorOptions, SetKeepsTheFirstFillCharacterAndTheFourValues) {
  const struct {
    const char* fill_text;
    bool extended_keys_end, beep_on_refusal, beep_when_full, no_wait_video;
    char fill;
  } cases[] = {
      {"", true, false, true, true, '_'},  // what the setup form sets
      {"*#", false, true, false, false, '*'},
      {" ", true, true, true, true, ' '},
      {"\xfe", false, false, false, true, '\xfe'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill_text);
    screen::EditorOptions store;
    screen::SetEditorOptions(store, c.fill_text, c.extended_keys_end, c.beep_on_refusal,
                             c.beep_when_full, c.no_wait_video);
    const screen::EditorOptions& options = store;
    // The cast goes through an unsigned byte: where char is signed, '\xfe' is -2 and would not
    // equal a fill of 254.
    EXPECT_EQ(options.fill, static_cast<std::uint8_t>(c.fill));
    EXPECT_EQ(options.extended_keys_end, c.extended_keys_end);
    EXPECT_EQ(options.beep_on_refusal, c.beep_on_refusal);
    EXPECT_EQ(options.beep_when_full, c.beep_when_full);
    EXPECT_EQ(options.no_wait_video, c.no_wait_video);
  }
}

}  // namespace
}  // namespace orb
