// The program's own reading of ZIP and ARC archives: what a whole archive records of its
// files, and no answer at all for an archive cut short or damaged.
#include "dos/archive_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archivers/arc_format.h"
#include "archivers/arc_methods.h"
#include "archivers/zip_format.h"

namespace orb {
namespace {

using namespace std::string_literals;

TEST(ArchiveFormats, CrcsAreTheOnesTheFormatsRecord) {
  EXPECT_EQ(dos::ZipCrc32(0, ""), 0u);
  EXPECT_EQ(dos::ZipCrc32(0, "123456789"), 0xCBF43926u);  // the check value of CRC-32
  EXPECT_EQ(dos::ZipCrc32(dos::ZipCrc32(0, "1234"), "56789"), 0xCBF43926u) << "continued in pieces";
  EXPECT_EQ(dos::ArcCrc16(0, "123456789"), 0xBB3D);  // the check value of CRC-16/ARC
  EXPECT_EQ(dos::ArcCrc16(dos::ArcCrc16(0, "12345"), "6789"), 0xBB3D);
}

// Two files, the second with a folder in its name, one stored and one packed or deflated.
std::string TwoFileZip() {
  std::string error;
  return *archivers::WriteZip(
      {archivers::MakeZipEntry("NODELIST.123", "nodes\r\n", {}, std::nullopt),
       archivers::MakeZipEntry("nl/NODELIST.116", std::string(5000, 'x'), {},
                               archivers::DeflateLevel::kMaximum)},
      error);
}
std::string TwoFileArc() {
  return archivers::WriteArc({archivers::MakeArcEntry("NODELIST.123", "nodes\r\n", {}),
                              archivers::MakeArcEntry("NODELIST.116", std::string(5000, 'x'), {})});
}

TEST(ArchiveFormats, AWholeArchiveRecordsEachFilesNameSizeAndCrc) {
  const std::string many(5000, 'x');
  const auto zip = dos::ZipFiles(TwoFileZip());
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->size(), 2u);
  EXPECT_EQ((*zip)[0].name, "NODELIST.123");
  EXPECT_EQ((*zip)[0].size, 7u);
  EXPECT_EQ((*zip)[0].crc, dos::ZipCrc32(0, "nodes\r\n"));
  EXPECT_EQ((*zip)[1].name, "NODELIST.116") << "the folder is not part of the name";
  EXPECT_EQ((*zip)[1].size, 5000u);
  EXPECT_EQ((*zip)[1].crc, dos::ZipCrc32(0, many));

  const auto arc = dos::ArcFiles(TwoFileArc());
  ASSERT_TRUE(arc);
  ASSERT_EQ(arc->size(), 2u);
  EXPECT_EQ((*arc)[0].name, "NODELIST.123");
  EXPECT_EQ((*arc)[0].size, 7u);
  EXPECT_EQ((*arc)[0].crc, dos::ArcCrc16(0, "nodes\r\n"));
  EXPECT_EQ((*arc)[1].size, 5000u) << "the size before packing";
  EXPECT_EQ((*arc)[1].crc, dos::ArcCrc16(0, many));
}

TEST(ArchiveFormats, AnArchiveCutShortAtAnyByteIsNoArchive) {
  for (const std::string& whole : {TwoFileZip(), TwoFileArc()}) {
    const bool zip = whole.rfind("PK", 0) == 0;
    for (std::size_t size = 0; size < whole.size(); ++size) {
      const std::string cut = whole.substr(0, size);
      EXPECT_FALSE(zip ? dos::ZipFiles(cut) : dos::ArcFiles(cut))
          << (zip ? "ZIP" : "ARC") << " of " << size;
    }
  }
}

TEST(ArchiveFormats, DamagedOrForeignBytesAreNoArchive) {
  const std::string zip = TwoFileZip();
  const std::string arc = TwoFileArc();
  std::string zip_bad_local = zip;
  zip_bad_local[0] = 'X';  // the first local header is not where the directory says
  std::string arc_no_end = arc;
  arc_no_end.back() = 'X';  // the end mark
  const struct {
    const char* what;
    bool zip;  // read as ZIP, else as ARC
    std::string bytes;
  } cases[] = {
      {"an empty file as ZIP", true, ""},
      {"an empty file as ARC", false, ""},
      {"text as ZIP", true, "archive of day 116"},
      {"text as ARC", false, "archive of day 116"},
      {"a ZIP archive read as ARC", false, zip},
      {"an ARC archive read as ZIP", true, arc},
      {"a ZIP archive without its first local header", true, zip_bad_local},
      {"an ARC archive without its end mark", false, arc_no_end},
      {"a ZIP archive with bytes after its end", true, zip + "x"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.zip ? dos::ZipFiles(c.bytes) : dos::ArcFiles(c.bytes)) << c.what;
  }
}

}  // namespace
}  // namespace orb
