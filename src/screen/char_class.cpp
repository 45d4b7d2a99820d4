/*
 * Gives every character code exactly one class bit, so that a mask joining several classes can be
 * tested with a single AND per character.
 */
#include "screen/char_class.h"

namespace orb::screen {

int CharClass(std::uint8_t character) {
  if ((character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')) {
    return CLASS_LETTER;
  }
  if (character >= '0' && character <= '9') return CLASS_DIGIT;
  if (character == ' ') return CLASS_BLANK;
  if (character < 32 || character == 127) return CLASS_CONTROL;
  if (character >= 128) return CLASS_HIGH;
  return CLASS_OTHER;
}

int FindCharClass(std::string_view text, int mask) {
  // The cut to the low byte turns -1 into 255, which holds all six class bits.
  const int allowed = mask & 0xFF;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((CharClass(static_cast<std::uint8_t>(text[i])) & allowed) != 0) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

}  // namespace orb::screen
