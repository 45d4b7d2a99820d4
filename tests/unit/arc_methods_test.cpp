// ARC's methods on their own: the packing of runs, squeezing, and the LZW of crunching and
// squashing each give back what they were given, measure what they would write, and refuse
// damaged bytes; a new entry takes the smallest method. That arc itself reads them is shown in
// archivers_test.cpp.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive_listings.h"
#include "archivers/arc_lzw.h"
#include "archivers/arc_methods.h"
#include "archivers/arc_runs.h"
#include "archivers/arc_squeeze.h"

namespace orb::archivers {
namespace {

using namespace std::string_literals;

std::string Noise(std::size_t size, unsigned seed = 3) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string EveryByte() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

// Inputs that reach each corner: nothing, one byte, each byte value, a run that makes the LZW
// reader meet a code it has not made yet, noise that fills the table and clears it, and a
// nodelist long enough to grow the codes to their widest.
struct Input {
  const char* name;
  std::string bytes;
};

std::vector<Input> Inputs() {
  return {
      {"empty", ""},
      {"one byte", "x"},
      {"every byte", EveryByte() + EveryByte()},
      {"one long run", std::string(100000, 'a')},
      {"runs of the mark", std::string(600, '\x90') + "a\x90\x90" + std::string(300, 'b')},
      {"noise", Noise(300000)},
      {"nodelist", testing::NodelistText(5, 8000)},
  };
}

TEST(ArcMethods, EachMethodGivesBackWhatItWasGiven) {
  for (const Input& input : Inputs()) {
    SCOPED_TRACE(input.name);
    const std::size_t limit = input.bytes.size();
    EXPECT_EQ(UnpackRuns(PackRuns(input.bytes), limit), input.bytes);
    EXPECT_EQ(Unsqueeze(Squeeze(input.bytes), limit), input.bytes);
    for (const int bits : {kCrunchBits, kSquashBits}) {
      SCOPED_TRACE(bits);
      EXPECT_EQ(LzwDecode(LzwEncode(input.bytes, bits), bits, limit), input.bytes);
    }
  }
}

// The choice of a method rests on sizes measured without writing the bytes out.
TEST(ArcMethods, MeasuredSizesAreTheWrittenOnes) {
  for (const Input& input : Inputs()) {
    SCOPED_TRACE(input.name);
    EXPECT_EQ(SqueezedSize(CountPackedBytes(input.bytes)), Squeeze(input.bytes).size());
    for (const int bits : {kCrunchBits, kSquashBits}) {
      for (const LzwClearRule rule : kSquashClearRules) {
        LzwEncoder counter(bits, nullptr, rule);
        for (const char c : input.bytes) counter.Put(static_cast<unsigned char>(c));
        counter.Finish();
        EXPECT_EQ(counter.size(), LzwEncode(input.bytes, bits, rule).size());
      }
    }
  }
}

// A list whose names change halfway fills the table with the first half's strings: the rule
// clears it once the codes fall off, which codes the list smaller than a table kept to the end,
// and the reader follows the clears; a stretch no worse than the best clears nothing.
TEST(ArcMethods, AFullTableIsClearedOnceItsCodesFallOff) {
  std::string list = testing::NodelistText(5, 4000);
  std::string second = testing::NodelistText(6, 4000);
  for (char& c : second) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 7) % 26);
  }
  list += second;
  constexpr LzwClearRule kNever{1U << 30, 0};
  for (const int bits : {kCrunchBits, kSquashBits}) {
    SCOPED_TRACE(bits);
    const std::string kept = LzwEncode(list, bits, kNever);
    for (const LzwClearRule rule : kSquashClearRules) {
      const std::string cleared = LzwEncode(list, bits, rule);
      EXPECT_LT(cleared.size(), kept.size());
      EXPECT_EQ(LzwDecode(std::string_view(cleared), bits, list.size()), list);
    }
  }
  // One text over and over codes better with each stretch: its table stays.
  const std::string same = testing::NodelistText(5, 300);
  std::string repeated;
  for (int i = 0; i < 200; ++i) repeated += same;
  EXPECT_EQ(LzwEncode(repeated, kCrunchBits, kCrunchClearRule),
            LzwEncode(repeated, kCrunchBits, kNever));
}

TEST(ArcMethods, ANewEntryTakesTheSmallestMethodAndUnpacksToItsFile) {
  for (const Input& input : Inputs()) {
    SCOPED_TRACE(input.name);
    const std::size_t crunched = 1 + LzwEncode(PackRuns(input.bytes), kCrunchBits).size();
    const std::size_t squashed =
        std::min(LzwEncode(input.bytes, kSquashBits, kSquashClearRules[0]).size(),
                 LzwEncode(input.bytes, kSquashBits, kSquashClearRules[1]).size());
    const std::size_t others = std::min(
        {input.bytes.size(), PackRuns(input.bytes).size(), Squeeze(input.bytes).size(), crunched});
    for (const ArcChoice choice : {ArcChoice::kUpToCrunching, ArcChoice::kUpToSquashing}) {
      const ArcEntry entry = MakeArcEntry("FILE", input.bytes, {}, choice);
      const bool squash = choice == ArcChoice::kUpToSquashing;
      EXPECT_EQ(entry.data.size(), squash ? std::min(others, squashed) : others);
      if (!squash) {
        EXPECT_NE(entry.method, kArcSquashed);
      }
      std::string error;
      EXPECT_EQ(ExpandArcEntry(entry, error), input.bytes) << error;
    }
  }
  EXPECT_EQ(MakeArcEntry("N", testing::NodelistText(5, 8000), {}).method, kArcCrunched);
  EXPECT_EQ(MakeArcEntry("N", testing::NodelistText(5, 8000), {}, ArcChoice::kUpToSquashing).method,
            kArcSquashed);
  EXPECT_EQ(MakeArcEntry("N", "", {}).method, kArcStored);
}

// Each case is an entry of the text whose stored bytes are replaced.
TEST(ArcMethods, DamagedEntriesAreRefused) {
  const std::string text = testing::NodelistText(9, 300);
  const std::string crunched = MakeArcEntry("F", text, {}).data;
  const struct {
    const char* name;
    std::uint8_t method;
    std::string data;
  } cases[] = {
      {"crunched, cut short", kArcCrunched, crunched.substr(0, crunched.size() / 2)},
      {"crunched, of another width", kArcCrunched, "\x0D" + crunched.substr(1)},
      {"crunched, the wrong file", kArcCrunched, MakeArcEntry("F", text + "x", {}).data},
      {"squashed, a code not made yet", kArcSquashed, "\x41\xFE\x03"s},
      {"squeezed, too many nodes", kArcSqueezed, "\xFF\x7F"s},
      {"squeezed, a child past the nodes", kArcSqueezed, "\x01\x00\x05\x00\xFE\xFF\x00"s},
      {"packed, a run of nothing", kArcPacked, "\x90\x05"s},
      {"stored, cut short", kArcStored, text.substr(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArcEntry entry = MakeArcEntry("F", text, {});
    entry.method = c.method;
    entry.data = c.data;
    std::string error;
    EXPECT_FALSE(ExpandArcEntry(entry, error));
    EXPECT_EQ(error, "is damaged or encrypted: F does not unpack to its size and CRC");
  }
  // ARC 4's crunching is not read here: neither damaged nor unpacked.
  ArcEntry entry = MakeArcEntry("F", text, {});
  entry.method = 6;
  std::string error = "before";
  EXPECT_FALSE(ExpandArcEntry(entry, error));
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace orb::archivers
