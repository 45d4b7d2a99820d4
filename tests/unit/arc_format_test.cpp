// The ARC format in memory: CRC-16, the packing of runs, entries read back as they were written,
// and damaged archives refused. The archives' acceptance by arc itself is in
// archivers_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archivers/arc_format.h"
#include "archivers/arc_methods.h"
#include "archivers/arc_runs.h"
#include "formats/crc.h"

namespace orb::archivers {
namespace {

using namespace std::string_literals;

TEST(ArcFormat, Crc16IsArcsCrc) {
  // The sum starts at zero and nothing is folded in at the end, so no bytes at all give 0.
  EXPECT_EQ(formats::ArcCrc16(""), 0);
  EXPECT_EQ(formats::ArcCrc16("123456789"), 0xBB3D);  // the check value of CRC-16/ARC
  EXPECT_EQ(formats::ArcCrc16("hello\n"), 0x5A34);    // as arc 5.21 stores it for that file
}

// A run becomes the byte, the mark 0x90 and the length of the whole run, so "aaaa" is a, 0x90, 4.
// Three bytes would stay three and are left alone. A count of 0 after the mark stands for a
// literal 0x90, which is why five marks in a row grow to ten bytes instead of packing as a run.
TEST(ArcFormat, RunsOfFourOrMoreArePackedAndTheMarkIsStuffed) {
  const struct {
    std::string content;
    // The literals are split after \xFF because a hex escape swallows the hex digits that follow
    // it, and the next character is an a. The s suffix keeps the bytes after a \x00, where a plain
    // C string would end.
    std::string packed;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"aaa", "aaa"},  // no shorter packed
      {"aaaa", "a\x90\x04"s},
      {"xaaaaay", "xa\x90\x05y"s},
      {std::string(255, 'a'), "a\x90\xFF"s},
      {std::string(300, 'a'),
       "a\x90\xFF"
       "a\x90\x2D"s},  // 255 and 45
      {"\x90"s, "\x90\x00"s},
      {"\x90\x90\x90\x90\x90"s, "\x90\x00\x90\x00\x90\x00\x90\x00\x90\x00"s},
      {"aaaa\x90"s
       "aaaa",
       "a\x90\x04\x90\x00"
       "a\x90\x04"s},
      {std::string(5, '\0'), "\0\x90\x05"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackRuns(c.content), c.packed) << testing::PrintToString(c.content);
  }
}

// Packing has to win outright: at equal size the entry stays stored.
TEST(ArcFormat, AnEntryIsPackedOnlyWhenThatIsSmaller) {
  const DosStamp stamp{.date = 0x5D96, .time = 0xB42F};
  const ArcEntry runs = MakeArcEntry("RUNS.BIN", std::string(100, 'z'), stamp);
  EXPECT_EQ(runs.method, kArcPacked);
  EXPECT_EQ(runs.data, "z\x90\x64"s);
  // Size and CRC describe the file before packing, 100 bytes here, while the data is only three.
  EXPECT_EQ(runs.size, 100U);
  EXPECT_EQ(runs.crc, formats::ArcCrc16(std::string(100, 'z')));
  // Nothing, no run, a run that packs to its own length, and two marks that would double to four
  // bytes.
  for (const std::string& content : {""s, "abc"s, "aaa"s, "\x90\x90"s}) {
    const ArcEntry entry = MakeArcEntry("FILE", content, stamp);
    EXPECT_EQ(entry.method, kArcStored) << testing::PrintToString(content);
    EXPECT_EQ(entry.data, content);
  }
}

TEST(ArcFormat, WrittenEntriesReadBackWithTheirHeaders) {
  std::vector<ArcEntry> entries = {
      MakeArcEntry("NODELIST.123", "nodes", {.date = 0x5D96, .time = 0xB42F}),
      MakeArcEntry("RUNS.BIN", std::string(40, '-'), {.date = 0x0021, .time = 0}),
      MakeArcEntry("EMPTY", "", {.date = 0xFF9F, .time = 0xBF7D}),
  };
  // An entry of the oldest method has no size field in its header.
  entries.push_back({.name = "OLD.TXT",
                     .method = kArcOldStored,
                     .stamp = {.date = 0x1234, .time = 0x5678},
                     .crc = formats::ArcCrc16("old"),
                     .size = 3,
                     .data = "old"});
  const std::string bytes = WriteArc(entries);
  // One byte of mark, one of method and a name field of 13, twelve characters and a NUL, make the
  // 15 bytes.
  EXPECT_EQ(bytes.substr(0, 15), "\x1A\x02NODELIST.123\0"s);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x1A\x00"s);
  std::string error;
  const auto read = ReadArc(bytes, error);
  ASSERT_TRUE(read) << error;
  // The loop below indexes both lists by the same position, so a differing count has to stop the
  // test here.
  ASSERT_EQ(read->size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ((*read)[i].name, entries[i].name);
    EXPECT_EQ((*read)[i].method, entries[i].method);
    EXPECT_EQ((*read)[i].stamp, entries[i].stamp);
    EXPECT_EQ((*read)[i].crc, entries[i].crc);
    // For OLD.TXT the header gives no size, so the 3 has to come from the length of its stored
    // data.
    EXPECT_EQ((*read)[i].size, entries[i].size);
    EXPECT_EQ((*read)[i].data, entries[i].data);
  }
  // Writing what was read must give the same bytes, which also covers the header lengths and the
  // end mark that the fields above don't show.
  EXPECT_EQ(WriteArc(*read), bytes);
}

TEST(ArcFormat, DamagedArchivesAreRefused) {
  // Nine bytes of text are too short to gain from packing, so the archive ends in the plain text
  // and the two-byte end mark. Cutting five bytes therefore takes the mark and the last three of
  // the text.
  const std::string good = WriteArc({MakeArcEntry("A.TXT", "some text", {})});
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"", "is no ARC archive"},
      {"PK\x03\x04 a zip file"s, "is no ARC archive"},
      {good.substr(0, 20), "is damaged: a header is cut short"},
      {good.substr(0, good.size() - 5), "is damaged: A.TXT is cut short"},
      {good.substr(0, good.size() - 2), "is damaged after A.TXT"},  // no end mark
      {good.substr(0, good.size() - 2) + "junk", "is damaged after A.TXT"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that a message left by the case before cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(ReadArc(c.bytes, error)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.bytes);
  }
  std::string error;
  // Reading stops at the end mark, so what follows it is ignored; the junk above failed because it
  // stood in the mark's place.
  EXPECT_TRUE(ReadArc(good + "bytes after the end mark", error)) << error;
  EXPECT_TRUE(ReadArc("\x1A\x00"s, error)) << "an empty archive";
}

}  // namespace
}  // namespace orb::archivers
