/*
 * Checks text::KeyDecoder, which turns timed terminal bytes into DOS keys: characters in code page
 * 437, or extended keys with a BIOS scan code. Feed hands over bytes with their arrival time, and
 * Next gives one key at a time as far as the given moment allows. An Esc may be a key of its own
 * or begin a sequence, so it is held until more bytes or its timeout settle it. Most tests are
 * tables run through Check and Decode, while the later ones drive a decoder step by step.
 */
#include "text/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "key_printing.h"

namespace orb {
namespace {

using testing::Char;
using testing::Extended;
using Ms = text::KeyDecoder::Time;

struct Chunk {
  std::string bytes;
  // Counted from the start of the case, not from the previous chunk.
  int at_ms = 0;
};

struct Case {
  std::vector<Chunk> input;
  std::vector<host::Key> keys;
};

// Every key the decoder gives by `now_ms`.
std::vector<host::Key> Drain(text::KeyDecoder& decoder, int now_ms) {
  // An empty result from Next means that no key is ready by now_ms; the decoder may still hold
  // bytes that become a key later.
  std::vector<host::Key> keys;
  while (const auto key = decoder.Next(Ms(now_ms))) keys.push_back(*key);
  return keys;
}

// Feeds the chunks and takes the keys well after the last one arrived.
std::vector<host::Key> Decode(const std::vector<Chunk>& input) {
  text::KeyDecoder decoder;
  // No keys are taken between chunks, so Feed has to settle a held Esc by the new chunk's time.
  // Otherwise an Esc at 0 and an "x" at 50 would merge into Alt-X.
  for (const Chunk& chunk : input) decoder.Feed(chunk.bytes, Ms(chunk.at_ms));
  // The extra 1000 ms lie far past the default timeout of 50 ms, so a trailing Esc comes out as a
  // key.
  return Drain(decoder, input.empty() ? 0 : input.back().at_ms + 1000);
}

// Makes the input readable in a failure message; the arrival times are included because the same
// bytes can give other keys after another gap.
std::string Name(const std::vector<Chunk>& input) {
  std::string name;
  for (const Chunk& chunk : input) {
    for (const char c : chunk.bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == 0x1B) {
        name += "\\e";
      } else if (byte < 0x20 || byte >= 0x7F) {
        name += "\\x" + std::to_string(byte);
      } else {
        name += c;
      }
    }
    name += " @" + std::to_string(chunk.at_ms) + "ms  ";
  }
  return name;
}

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Decode(c.input), c.keys) << Name(c.input);
}

// CR and LF each give Enter, so a pair gives two. The NUL byte needs std::string(1, '\0'), since a
// plain literal would end before it.
TEST(KeyDecoder, TypedBytesAreKeysAsTheyAre) {
  Check({
      {{{"aZ9 ~"}}, {Char('a'), Char('Z'), Char('9'), Char(' '), Char('~')}},
      {{{"\x7f\x08"}}, {Char(8), Char(8)}},  // Backspace either way
      {{{"\r\n"}}, {Char(13), Char(13)}},
      {{{"\t"}}, {Char(9)}},
      {{{"\x01\x03\x11\x13\x16\x1a"}}, {Char(1), Char(3), Char(17), Char(19), Char(22), Char(26)}},
      {{{std::string(1, '\0')}}, {Extended(3)}},  // Ctrl-@
  });
}

// Bytes are joined to a code point first: C3 A9 is U+00E9, which code page 437 has at 0x82. What
// is malformed or has no code gives no key, and must not swallow the valid character after it.
// Literals are split where a letter such as "b" would otherwise be read as part of the hex escape.
TEST(KeyDecoder, TypedUtf8BecomesCodePage437) {
  Check({
      {{{"\xC3\xA9\xC3\xA4\xC2\xA3"}}, {Char(0x82), Char(0x84), Char(0x9C)}},  // é ä £
      {{{"\xE2\x94\x80\xCF\x80"}}, {Char(0xC4), Char(0xE3)}},                  // ─ π
      {{{"\xC3", 0}, {"\xA9", 2}}, {Char(0x82)}},                              // split
      {{{"a\xE2\x82\xAC"
         "b"}},
       {Char('a'), Char('b')}},  // € has no code
      {{{"a\xE2\x98\xBA"
         "b"}},
       {Char('a'), Char('b')}},                                // ☺ would be Ctrl-A
      {{{"\xF0\x9F\x98\x80!"}}, {Char('!')}},                  // emoji
      {{{"x\xA9y\xFFz"}}, {Char('x'), Char('y'), Char('z')}},  // no UTF-8
      {{{"\xC3"
         "A"}},
       {Char('A')}},                               // cut short
      {{{"\xC0\xAF\xE0\x80\xAF."}}, {Char('.')}},  // overlong
      {{{"\xED\xA0\x80."}}, {Char('.')}},          // surrogate
      {{{"\xC3", 0}, {"\xA9", 60}}, {}},           // too slow to be one
  });
}

// Terminals send the same key in several forms, with "[" or with "O" after the Esc, and Home also
// as 1~ or 7~. They must all end in one scan code, such as 72 for cursor up.
TEST(KeyDecoder, CursorAndEditingKeys) {
  Check({
      {{{"\x1b[A\x1b[B\x1b[C\x1b[D"}}, {Extended(72), Extended(80), Extended(77), Extended(75)}},
      {{{"\x1bOA\x1bOB\x1bOC\x1bOD"}}, {Extended(72), Extended(80), Extended(77), Extended(75)}},
      {{{"\x1b[H\x1b[F\x1bOH\x1bOF"}}, {Extended(71), Extended(79), Extended(71), Extended(79)}},
      {{{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
       {Extended(71), Extended(79), Extended(71), Extended(79)}},
      {{{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
       {Extended(82), Extended(83), Extended(73), Extended(81)}},
      {{{"\x1b[Z"}}, {Extended(15)}},  // Shift-Tab
      {{{"\x1bOM"}}, {Char(13)}},      // Enter on the keypad
  });
}

// The second parameter is 1 plus the sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5 is Ctrl, and 6
// is Ctrl with Shift, which gives the Ctrl code. Shift alone (2) keeps the plain code of these
// keys, and 9, Meta, counts as Alt.
TEST(KeyDecoder, ModifiersGiveTheirOwnScanCodes) {
  Check({
      {{{"\x1b[1;5D\x1b[1;5C"}}, {Extended(115), Extended(116)}},
      {{{"\x1b[1;5H\x1b[1;5F"}}, {Extended(119), Extended(117)}},
      {{{"\x1b[5;5~\x1b[6;5~"}}, {Extended(132), Extended(118)}},
      {{{"\x1b[1;5A\x1b[1;5B\x1b[2;5~\x1b[3;5~"}},
       {Extended(141), Extended(145), Extended(146), Extended(147)}},
      {{{"\x1b[5D\x1bO5C"}}, {Extended(115), Extended(116)}},  // older forms
      {{{"\x1b[1;6D"}}, {Extended(115)}},                      // Ctrl-Shift
      {{{"\x1b[1;2A\x1b[1;2D\x1b[2;2~"}}, {Extended(72), Extended(75), Extended(82)}},
      {{{"\x1b[1;3A\x1b[1;3D\x1b[1;9D\x1b[3;3~"}},
       {Extended(152), Extended(155), Extended(155), Extended(163)}},
      // rxvt
      {{{"\x1bOd\x1bOc\x1bOa"}}, {Extended(115), Extended(116), Extended(141)}},
      {{{"\x1b[a\x1b[d"}}, {Extended(72), Extended(75)}},
      {{{"\x1b[5^\x1b[6^\x1b[7^\x1b[8^"}},
       {Extended(132), Extended(118), Extended(119), Extended(117)}},
      {{{"\x1b[2$"}}, {Extended(82)}},
  });
}

// F1 to F10 run from 59 to 68, but F11 and F12 are 133 and 134. With modifiers the ten keys start
// at 84 for Shift, 94 for Ctrl and 104 for Alt, so Ctrl-F5 is 94 + 4 = 98 and Alt-F10 is 104 + 9 =
// 113.
TEST(KeyDecoder, FunctionKeys) {
  Check({
      {{{"\x1bOP\x1bOQ\x1bOR\x1bOS"}}, {Extended(59), Extended(60), Extended(61), Extended(62)}},
      {{{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}},
       {Extended(59), Extended(60), Extended(61), Extended(62), Extended(63)}},
      {{{"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}},
       {Extended(64), Extended(65), Extended(66), Extended(67), Extended(68)}},
      {{{"\x1b[23~\x1b[24~"}}, {Extended(133), Extended(134)}},
      // the Linux console
      {{{"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}},
       {Extended(59), Extended(60), Extended(61), Extended(62), Extended(63)}},
      {{{"\x1b[25~\x1b[34~"}}, {Extended(84), Extended(91)}},
      // with Shift, Ctrl and Alt
      {{{"\x1b[1;2P\x1bO2Q\x1b[1;5P\x1b[15;5~\x1b[21;3~"}},
       {Extended(84), Extended(85), Extended(94), Extended(98), Extended(113)}},
  });
}

// The "x" after a sequence shows where the decoder stopped: a stray character before it would mean
// that it stopped too early, a missing "x" that it ran on too far.
TEST(KeyDecoder, UnknownSequencesVanishWhole) {
  Check({
      {{{"\x1b[99~x"}}, {Char('x')}},
      {{{"\x1b[?1;2cx"}}, {Char('x')}},
      {{{"\x1b[200~x"}}, {Char('x')}},
      {{{"\x1b[1;5Xx"}}, {Char('x')}},
      {{{"\x1b[[Zx"}}, {Char('x')}},
      {{{"\x1bOzx"}}, {Char('x')}},
      {{{"\x1b[<0;12;3Mx"}}, {Char('x')}},
      {{{"\x1b[12:3~x"}}, {Char('x')}},
      {{{"\x1b[1 Ax"}}, {Char('x')}},
      {{{"\x1b[1;2;3;4Ax"}}, {Char('x')}},
      {{{"\x1b[" + std::string(40, '1') + "~x"}}, {Char('x')}},
      {{{"\x1b[I\x1b[O"}}, {}},
      // broken off by a control byte, which still counts
      {{{"\x1b[1;\r"}}, {Char(13)}},
      {{{"\x1b[1\x1b[A"}}, {Extended(72)}},
  });
}

// The limit itself counts as too late: a gap of 49 ms still joins, one of 50 ms does not. When Esc
// follows Esc, the first is a key and the second may still begin a sequence, as in "\x1b\x1b[A".
TEST(KeyDecoder, EscAloneIsToldApartByTime) {
  Check({
      {{{"\x1b", 0}, {"[A", 10}}, {Extended(72)}},
      {{{"\x1b", 0}, {"[A", 49}}, {Extended(72)}},
      {{{"\x1b", 0}, {"[A", 50}}, {Char(27), Char('['), Char('A')}},
      {{{"\x1b[", 0}, {"A", 60}}, {Char('A')}},  // the half sequence is dropped, never typed
      {{{"\x1b[1;", 0}, {"5D", 20}}, {Extended(115)}},
      {{{"\x1b", 0}, {"x", 49}}, {Extended(45)}},  // Alt-X
      {{{"\x1b", 0}, {"x", 50}}, {Char(27), Char('x')}},
      {{{"\x1b\x1b"}}, {Char(27), Char(27)}},
      {{{"\x1b\x1b[A"}}, {Char(27), Extended(72)}},
      {{{"\x1b", 0}, {"\x1b", 100}}, {Char(27), Char(27)}},
  });
}

// Esc and a typed key at once is the key held down with Alt: its BIOS scan code, Shift or not.
TEST(KeyDecoder, AltKeysGiveTheirScanCodes) {
  struct AltCase {
    std::string typed;
    int scan;
  };
  const AltCase cases[] = {
      {"x", 45},  {"X", 45},  {"a", 30},    {"q", 16},  {"p", 25},   {"z", 44},
      {"m", 50},  {"l", 38},  {"1", 120},   {"!", 120}, {"9", 128},  {"0", 129},
      {")", 129}, {"-", 130}, {"_", 130},   {"=", 131}, {"+", 131},  {"]", 27},
      {";", 39},  {"'", 40},  {"`", 41},    {"\\", 43}, {",", 51},   {".", 52},
      {"/", 53},  {"?", 53},  {"\x7f", 14}, {"\r", 28}, {"\t", 165},
  };
  for (const AltCase& c : cases) {
    // Esc and the character arrive in one chunk, so no time passes between them. "1" and "!" share
    // scan code 120 because they sit on one key.
    EXPECT_EQ(Decode({{"\x1b" + c.typed}}), std::vector<host::Key>{Extended(c.scan)})
        << "Alt " << Name({{c.typed}});
  }
  // Keys that have no Alt scan code stay Esc and the key; Alt-[ and Alt-O begin sequences.
  Check({
      {{{"\x1b\x01"}}, {Char(27), Char(1)}},
      {{{"\x1b "}}, {Char(27), Char(' ')}},
      {{{"\x1b\xC3\xA9"}}, {Char(27), Char(0x82)}},
      {{{"\x1bxy"}}, {Extended(45), Char('y')}},
      {{{"\x1bx\x1bx"}}, {Extended(45), Extended(45)}},
  });
}

TEST(KeyDecoder, EscWaitsForItsTimeout) {
  struct Wait {
    int now_ms;
    std::vector<host::Key> keys;
  };
  const Wait waits[] = {{0, {}}, {49, {}}, {50, {Char(27)}}, {500, {Char(27)}}};
  for (const Wait& wait : waits) {
    text::KeyDecoder decoder;
    decoder.Feed("ab\x1b", Ms(0));
    std::vector<host::Key> keys = Drain(decoder, 0);
    // Keys typed before the Esc must not wait with it.
    ASSERT_EQ(keys, (std::vector<host::Key>{Char('a'), Char('b')}));
    // The deadline is the arrival time plus the timeout, 0 + 50, and at that very moment the Esc
    // is due.
    EXPECT_EQ(decoder.Deadline(), Ms(50));
    EXPECT_EQ(Drain(decoder, wait.now_ms), wait.keys) << "at " << wait.now_ms << " ms";
  }
}

TEST(KeyDecoder, TheEscTimeoutIsASetting) {
  text::KeyDecoder decoder(Ms(200));
  decoder.Feed("\x1b", Ms(0));
  // 150 ms would be too late by default, but is within the 200 set here.
  decoder.Feed("[A", Ms(150));
  EXPECT_EQ(Drain(decoder, 150), std::vector<host::Key>{Extended(72)});
  // The timeout runs from the arrival of this Esc, so it is due at 1000 + 200 = 1200 and not yet
  // at 1199.
  decoder.Feed("\x1b", Ms(1000));
  EXPECT_EQ(Drain(decoder, 1199), std::vector<host::Key>{});
  EXPECT_EQ(Drain(decoder, 1200), std::vector<host::Key>{Char(27)});
}

// No byte can follow any more, so a lone Esc becomes a key without its timeout, while a half
// sequence or half a UTF-8 character is dropped.
TEST(KeyDecoder, EndOfInputDecidesWhatIsHeld) {
  struct EndCase {
    std::string bytes;
    std::vector<host::Key> keys;
  };
  const EndCase cases[] = {
      {"a\x1b", {Char('a'), Char(27)}},
      {"a\x1b[1;", {Char('a')}},
      {"a\xC3", {Char('a')}},
  };
  for (const EndCase& c : cases) {
    text::KeyDecoder decoder;
    decoder.Feed(c.bytes, Ms(0));
    decoder.EndOfInput();
    EXPECT_EQ(Drain(decoder, 0), c.keys) << Name({{c.bytes}});
    EXPECT_FALSE(decoder.holds_bytes());
  }
}

TEST(KeyDecoder, ClearDropsWhatIsHeld) {
  text::KeyDecoder decoder;
  decoder.Feed("xy\x1b[1;", Ms(0));
  // Clear also discards "x" and "y", which were complete but not yet taken.
  decoder.Clear();
  EXPECT_FALSE(decoder.Deadline().has_value());
  // Had the half sequence survived, "5D" would complete it as Ctrl-Left; now it is plain text.
  decoder.Feed("5Da", Ms(1));
  EXPECT_EQ(Drain(decoder, 1), (std::vector<host::Key>{Char('5'), Char('D'), Char('a')}));
}

// Whether keys are taken after every chunk, at any moment in between, or all at the end, the
// same bytes at the same times give the same keys.
TEST(KeyDecoder, KeysDoNotDependOnWhenTheyAreTaken) {
  const std::string pieces[] = {"a",    "\x1b",   "[",        "A",    "\x1b[A",   "\x1b[1;5D",
                                "\xC3", "\xA9",   "\x1bO",    "~",    "5",        ";",
                                "\r",   "\x1b[[", "\x1b[15~", "\x7f", "\xE2\x94", "\x80"};
  for (unsigned seed = 1; seed <= 300; ++seed) {
    // The seed fixes the input, so a failing seed gives the same chunks again.
    std::mt19937 random(seed);
    std::vector<Chunk> input;
    int at = 0;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      // Gaps run from 0 to 89 ms and so fall on both sides of the 50 ms limit.
      at += static_cast<int>(random() % 90);
      input.push_back({pieces[random() % std::size(pieces)], at});
    }
    const std::vector<host::Key> at_the_end = Decode(input);

    text::KeyDecoder decoder;
    std::vector<host::Key> on_the_way;
    for (std::size_t i = 0; i < input.size(); ++i) {
      decoder.Feed(input[i].bytes, Ms(input[i].at_ms));
      const int next = i + 1 < input.size() ? input[i + 1].at_ms : input[i].at_ms + 1000;
      // The moment may equal the next chunk's arrival, so Next at that time and the coming Feed
      // have to agree on whether a held Esc has expired.
      const int moment = std::uniform_int_distribution<int>(input[i].at_ms, next)(random);
      for (const int now : {input[i].at_ms, moment}) {
        for (const host::Key& key : Drain(decoder, now)) on_the_way.push_back(key);
      }
    }
    // Takes what the last chunk left held, at the same late moment that Decode uses.
    for (const host::Key& key : Drain(decoder, at + 1000)) on_the_way.push_back(key);
    EXPECT_EQ(on_the_way, at_the_end) << Name(input);
  }
}

}  // namespace
}  // namespace orb
