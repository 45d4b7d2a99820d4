// The ZIP format in memory: the method chosen for a file, entries read back as they were
// written, and damaged archives refused. The archives' acceptance by unzip is in
// archivers_test.cpp.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "archivers/zip_format.h"

namespace orb::archivers {
namespace {

using namespace std::string_literals;

// Archives are built with MakeZipEntry and WriteZip, then read whole by ReadZip or through a
// StringSource by ReadZipDirectory and CheckZipEntry. Damage is made by patching single bytes at
// fixed offsets in ZIP's records, so those offsets depend on the entry's name and on the end
// record having no comment. zlib is the outside judge of the results: crc32 recomputes the
// checksum, and Inflate unpacks an entry's data without the archiver's own reader. Inflate must be
// given at least the unpacked size, because it makes one Z_FINISH call that has to reach the
// stream's end.
std::string Inflate(const std::string& deflated, std::size_t size) {
  z_stream stream{};
  // Negative window bits select raw deflate, without zlib's header and trailer, which is how ZIP
  // keeps it.
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  std::string out(size, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  // Trimmed to what was really produced, so data that unpacks short shows as a mismatch and not as
  // trailing zeros.
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// The fixed seed gives the same bytes on every run. Random bytes have no repeats worth coding, so
// deflate cannot shorten them and the entry falls back to being stored.
std::string Noise(std::size_t size) {
  std::mt19937 random(5);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

const DosStamp kStamp{.date = 0x5D96, .time = 0xB42F};

TEST(ZipFormat, TextIsDeflatedAtItsLevelAndTheRestStored) {
  std::string text;
  // Lines that differ only in their number repeat enough for every level to make the text smaller,
  // which the size check below relies on.
  for (int line = 0; line < 500; ++line) text += ",1" + std::to_string(line) + ",Node,Zurich\r\n";
  // The last two rows ask for a level and still expect storing, since deflate gains nothing on
  // empty content or noise. The level's bits must then stay 0 as well.
  const struct {
    std::string content;
    std::optional<DeflateLevel> level;
    std::uint16_t method;
    std::uint16_t flags;  // the level's two bits
  } cases[] = {
      {text, DeflateLevel::kMaximum, kZipDeflated, 0x0002},
      {text, DeflateLevel::kNormal, kZipDeflated, 0},
      {text, DeflateLevel::kFast, kZipDeflated, 0x0004},
      {text, DeflateLevel::kSuperFast, kZipDeflated, 0x0006},
      {text, std::nullopt, kZipStored, 0},
      {"", DeflateLevel::kMaximum, kZipStored, 0},
      {Noise(4096), DeflateLevel::kMaximum, kZipStored, 0},  // deflating would make it larger
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + (c.level ? std::to_string(static_cast<int>(*c.level)) : "none") + ", " +
                 std::to_string(c.content.size()) + " bytes");
    const ZipEntry entry = MakeZipEntry("NODELIST.123", c.content, kStamp, c.level);
    EXPECT_EQ(entry.method, c.method);
    EXPECT_EQ(entry.flags, c.flags);
    EXPECT_EQ(entry.size, c.content.size());
    EXPECT_EQ(entry.crc, crc32(0, reinterpret_cast<const Bytef*>(c.content.data()),
                               static_cast<uInt>(c.content.size())));
    // The field holds ten times the ZIP version: deflate needs 2.0, a stored file only 1.0.
    EXPECT_EQ(entry.version_needed, c.method == kZipDeflated ? 20 : 10);
    if (c.method == kZipDeflated) {
      EXPECT_LT(entry.data.size(), c.content.size());
      EXPECT_EQ(Inflate(entry.data, c.content.size()), c.content);
    } else {
      EXPECT_EQ(entry.data, c.content);
    }
  }
}

TEST(ZipFormat, WrittenEntriesReadBackAsTheyWere) {
  // One entry each of deflated, empty and stored data, so an empty entry also sits between two
  // others when offsets are worked out.
  std::vector<ZipEntry> entries = {
      MakeZipEntry("NODELIST.123", std::string(5000, 'n'), kStamp, DeflateLevel::kMaximum),
      MakeZipEntry("EMPTY.TXT", "", {.date = 0x0021, .time = 0}, DeflateLevel::kNormal),
      MakeZipEntry("NOISE.BIN", Noise(300), kStamp, DeflateLevel::kNormal),
  };
  entries[1].external_attributes = 0x21;  // read-only and archive, kept as they are
  std::string error;
  const auto bytes = WriteZip(entries, error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(bytes->substr(0, 4), "PK\x03\x04");
  const auto read = ReadZip(*bytes, error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    const ZipEntry& got = (*read)[i];
    EXPECT_EQ(got.name, entries[i].name);
    EXPECT_EQ(got.version_made_by, entries[i].version_made_by);
    EXPECT_EQ(got.version_needed, entries[i].version_needed);
    EXPECT_EQ(got.flags, entries[i].flags);
    EXPECT_EQ(got.method, entries[i].method);
    EXPECT_EQ(got.stamp, entries[i].stamp);
    EXPECT_EQ(got.crc, entries[i].crc);
    EXPECT_EQ(got.size, entries[i].size);
    EXPECT_EQ(got.external_attributes, entries[i].external_attributes);
    EXPECT_EQ(got.data, entries[i].data);
  }
  // Writing what was read must give the same bytes, which also covers header fields the loop does
  // not compare.
  EXPECT_EQ(WriteZip(*read, error), bytes);
  // A comment after the end record is allowed, and the entries are found all the same.
  std::string commented = *bytes;
  // The end record's last two bytes are the comment's length, low byte first; 7 is the length of
  // the text appended below.
  commented[commented.size() - 2] = 7;
  EXPECT_EQ(ReadZip(commented + "comment", error)->size(), entries.size()) << error;
}

TEST(ZipFormat, DamagedArchivesAreRefused) {
  std::string error;
  const std::string good =
      *WriteZip({MakeZipEntry("A.TXT", "some text", kStamp, DeflateLevel::kNormal)}, error);
  // Without a comment the end record is exactly 22 bytes, so it starts here. The disk number is at
  // +4 and the directory's offset at +16.
  const std::size_t end = good.size() - 22;
  std::string split = good;
  split[end + 4] = 1;  // this is disk 1
  std::string beyond = good;
  // Nine bytes of text are stored, so the directory starts at 30 + 5 + 9 = 44. Changing the low
  // byte makes that 240, beyond the whole archive.
  beyond[end + 16] = static_cast<char>(0xF0);  // the directory's offset past its end
  std::string bad_local = good;
  // Only the local header's signature is broken. The directory stays readable, so the error can
  // still name the entry.
  bad_local[0] = 'X';
  std::string zip64 = good;
  // An offset of all ones is ZIP's mark that the real value is in a ZIP64 record, so it must be
  // told apart from an offset that is merely too large.
  for (std::size_t i = 0; i < 4; ++i) zip64[end + 16 + i] = static_cast<char>(0xFF);
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"", "is too short for a ZIP archive"},
      {"\x1A\x02 an arc file with enough bytes"s,
       "is no ZIP archive (no end of central directory)"},
      {good.substr(0, good.size() - 1), "is no ZIP archive (no end of central directory)"},
      {split, "is one part of a split ZIP archive"},
      {beyond, "has a damaged central directory"},
      {bad_local, "has a damaged entry A.TXT"},
      {zip64, "is a ZIP64 archive"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ReadZip(c.bytes, error)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.bytes);
  }
}

// An entry is checked a piece at a time from the archive: a changed byte or CRC, a size that
// deflate cannot give or that the data does not reach, and two records of one entry are found.
TEST(ZipFormat, EntriesAreCheckedInTheArchive) {
  std::string text;
  for (int line = 0; line < 3000; ++line) text += ",1" + std::to_string(line) + ",Node\r\n";
  std::string error;
  const std::string deflated =
      *WriteZip({MakeZipEntry("A.TXT", text, kStamp, DeflateLevel::kNormal)}, error);
  const std::string stored = *WriteZip({MakeZipEntry("A.TXT", text, kStamp, std::nullopt)}, error);
  const auto patched = [](std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
  };
  // Searching from the back finds the directory's record even if the packed data happened to hold
  // the same four bytes. In it the CRC starts at +16 and the unpacked size at +24, low byte first.
  // The text is 37890 bytes, 0x9402, so 0x40 at +27 claims over a gigabyte, and adding one to the
  // low byte 0x02 carries nothing.
  const std::size_t central = deflated.rfind("PK\x01\x02");
  const struct {
    const char* what;
    std::string bytes;
    bool sound;
  } cases[] = {
      {"deflated", deflated, true},
      {"stored", stored, true},
      {"a stored byte changed", patched(stored, 30 + 5 + 70, 'X'), false},
      {"the CRC changed", patched(deflated, central + 16, 0), false},
      {"a size past deflate's limit", patched(deflated, central + 27, 0x40), false},
      {"a size one byte larger",
       patched(deflated, central + 24, static_cast<char>(deflated[central + 24] + 1)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StringSource source(c.bytes);
    const std::optional<ZipDirectory> read = ReadZipDirectory(source, error);
    ASSERT_TRUE(read) << error;
    // Starts as the opposite of what is expected, so the check itself has to set it.
    bool unchecked = true;
    EXPECT_EQ(CheckZipEntry(source, read->entries.at(0), unchecked, error), c.sound);
    EXPECT_FALSE(unchecked);
    if (!c.sound) {
      EXPECT_EQ(error, "has a damaged entry A.TXT");
    }
  }
  // Encrypted entries and other methods are not unpacked.
  for (const auto& [flags, method] : {std::pair{1, 8}, std::pair{0, 12}}) {
    // Flag bit 0 marks encryption, here with method 8, deflate; the other pair is a plain entry of
    // method 12. The data is no valid stream and the size and CRC remain those of empty content,
    // so true together with unchecked shows that unpacking was not tried.
    ZipEntry entry = MakeZipEntry("A.TXT", "", kStamp, std::nullopt);
    entry.flags = static_cast<std::uint16_t>(flags);
    entry.method = static_cast<std::uint16_t>(method);
    entry.data = "not a stream";
    const std::string bytes = *WriteZip({entry}, error);
    StringSource source(bytes);
    const std::optional<ZipDirectory> read = ReadZipDirectory(source, error);
    ASSERT_TRUE(read) << error;
    bool unchecked = false;
    EXPECT_TRUE(CheckZipEntry(source, read->entries.at(0), unchecked, error));
    EXPECT_TRUE(unchecked);
  }
}

}  // namespace
}  // namespace orb::archivers
