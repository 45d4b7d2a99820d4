// The layouts of ZIP and ARC that the archivers and the run's read-back share: where a ZIP's end
// record is, what a central record and a local header say, and an ARC header both ways.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "archivers/zip_format.h"
#include "formats/arc_layout.h"
#include "formats/archived_files.h"
#include "formats/crc.h"
#include "formats/zip_layout.h"

namespace orb {
namespace {

using namespace std::string_literals;

// The end record is the last whose comment reaches the end of the bytes, or the Ctrl-Z padding
// an XMODEM transfer leaves there; other bytes after it hide it.
TEST(ZipLayout, TheEndRecordIsFoundBeforeItsCommentAndCtrlZPadding) {
  std::string error;
  const std::string good = *archivers::WriteZip(
      {archivers::MakeZipEntry("A.TXT", "some text", {}, archivers::DeflateLevel::kNormal)}, error);
  const std::size_t end = good.size() - 22;
  std::string commented = good;
  commented[commented.size() - 2] = 7;
  commented += "comment";
  // A comment that holds a signature of its own, reaching the end as the real one's does not.
  std::string decoy = good;
  decoy[decoy.size() - 2] = 22;
  decoy += "PK\x05\x06" + std::string(18, '\0');
  const struct {
    std::string bytes;
    std::optional<std::size_t> end;
  } cases[] = {
      {good, end},
      {commented, end},
      {good + std::string(127, '\x1A'), end},
      {commented + std::string(1, '\x1A'), end},
      {good + "\x1A\x1Ax", std::nullopt},
      {good + "x", std::nullopt},
      {decoy, good.size()},
      {good.substr(0, 21), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formats::FindZipEndRecord(c.bytes), c.end) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(archivers::ReadZip(good + std::string(100, '\x1A'), error)->size(), 1u) << error;
  EXPECT_EQ(formats::ZipFiles(good + std::string(100, '\x1A'))->size(), 1u) << "the read-back too";
}

// A central record is read only whole and from its signature; a local header says where its data
// starts.
TEST(ZipLayout, RecordsAreReadOnlyWhole) {
  std::string error;
  const std::string archive = *archivers::WriteZip(
      {archivers::MakeZipEntry("NODELIST.123", "nodes", {}, std::nullopt)}, error);
  const std::size_t at = archive.rfind("PK\x01\x02");
  const std::string directory = archive.substr(at, archive.size() - 22 - at);
  const std::optional<formats::ZipCentralRecord> record =
      formats::ParseZipCentralRecord(directory, 0);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->name, "NODELIST.123");
  EXPECT_EQ(record->length, directory.size());
  EXPECT_EQ(record->size, 5u);
  EXPECT_EQ(record->crc, formats::Crc32("nodes"));
  EXPECT_EQ(record->local_offset, 0u);
  for (std::size_t cut = 0; cut < directory.size(); ++cut) {
    EXPECT_FALSE(formats::ParseZipCentralRecord(directory.substr(0, cut), 0)) << cut;
  }
  EXPECT_FALSE(formats::ParseZipCentralRecord(directory, 1));
  EXPECT_FALSE(formats::ParseZipCentralRecord(directory, directory.size() + 1));
  EXPECT_EQ(formats::ZipLocalDataOffset(archive.substr(0, 30)), 30u + 12u);
  EXPECT_FALSE(formats::ZipLocalDataOffset(archive.substr(1, 30)));
  EXPECT_FALSE(formats::ZipLocalDataOffset(archive.substr(0, 29)));
}

TEST(ArcLayout, AHeaderReadsBackAsItWasWritten) {
  const formats::ArcHeader headers[] = {
      {.method = 8,
       .name = "NODELIST.123",
       .stored = 70000,
       .date = 0x5D96,
       .time = 0xB42F,
       .crc = 0xBB3D,
       .size = 250000},
      {.method = formats::kArcOldStored,
       .name = "OLD.TXT",
       .stored = 3,
       .date = 1,
       .time = 2,
       .crc = 3,
       .size = 3},
  };
  for (const formats::ArcHeader& header : headers) {
    SCOPED_TRACE(header.name);
    const std::string bytes = formats::ArcHeaderBytes(header);
    EXPECT_EQ(bytes.size(), formats::ArcHeaderSize(header.method));
    EXPECT_EQ(formats::ArcHeaderMethod(bytes), header.method);
    const formats::ArcHeader read = formats::ParseArcHeader(bytes);
    EXPECT_EQ(read.method, header.method);
    EXPECT_EQ(read.name, header.name);
    EXPECT_EQ(read.stored, header.stored);
    EXPECT_EQ(read.date, header.date);
    EXPECT_EQ(read.time, header.time);
    EXPECT_EQ(read.crc, header.crc);
    EXPECT_EQ(read.size, header.size);
  }
  // A name longer than the field holds is cut to 12 characters; no mark, no header.
  EXPECT_EQ(
      formats::ParseArcHeader(formats::ArcHeaderBytes({.method = 2, .name = "NODELIST.12345"}))
          .name,
      "NODELIST.123");
  EXPECT_FALSE(formats::ArcHeaderMethod("PK"));
  EXPECT_FALSE(formats::ArcHeaderMethod("\x1A"));
  EXPECT_EQ(formats::ArcHeaderMethod("\x1A\x00"s), formats::kArcEnd);
}

}  // namespace
}  // namespace orb
