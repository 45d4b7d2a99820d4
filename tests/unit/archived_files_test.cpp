// The program's own reading of ZIP and ARC archives: what a whole archive records of its
// files, and no answer at all for an archive cut short or damaged.
#include "formats/archived_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archivers/arc_format.h"
#include "archivers/arc_methods.h"
#include "archivers/zip_format.h"
#include "formats/crc.h"

namespace orb {
namespace {

using namespace std::string_literals;

TEST(ArchivedFiles, CrcsAreTheOnesTheFormatsRecord) {
  EXPECT_EQ(formats::Crc32(""), 0u);
  EXPECT_EQ(formats::Crc32("123456789"), 0xCBF43926u);  // the check value of CRC-32
  EXPECT_EQ(formats::Crc32("56789", formats::Crc32("1234")), 0xCBF43926u) << "continued in pieces";
  EXPECT_EQ(formats::ArcCrc16("123456789"), 0xBB3D);  // the check value of CRC-16/ARC
  EXPECT_EQ(formats::ArcCrc16("6789", formats::ArcCrc16("12345")), 0xBB3D);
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

TEST(ArchivedFiles, AWholeArchiveRecordsEachFilesNameSizeAndCrc) {
  const std::string many(5000, 'x');
  const auto zip = formats::ZipFiles(TwoFileZip());
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->size(), 2u);
  EXPECT_EQ((*zip)[0].name, "NODELIST.123");
  EXPECT_EQ((*zip)[0].size, 7u);
  EXPECT_EQ((*zip)[0].crc, formats::Crc32("nodes\r\n"));
  EXPECT_EQ((*zip)[1].name, "NODELIST.116") << "the folder is not part of the name";
  EXPECT_EQ((*zip)[1].size, 5000u);
  EXPECT_EQ((*zip)[1].crc, formats::Crc32(many));

  const auto arc = formats::ArcFiles(TwoFileArc());
  ASSERT_TRUE(arc);
  ASSERT_EQ(arc->size(), 2u);
  EXPECT_EQ((*arc)[0].name, "NODELIST.123");
  EXPECT_EQ((*arc)[0].size, 7u);
  EXPECT_EQ((*arc)[0].crc, formats::ArcCrc16("nodes\r\n"));
  EXPECT_EQ((*arc)[1].size, 5000u) << "the size before packing";
  EXPECT_EQ((*arc)[1].crc, formats::ArcCrc16(many));
}

TEST(ArchivedFiles, AnArchiveCutShortAtAnyByteIsNoArchive) {
  for (const std::string& whole : {TwoFileZip(), TwoFileArc()}) {
    const bool zip = whole.rfind("PK", 0) == 0;
    for (std::size_t size = 0; size < whole.size(); ++size) {
      const std::string cut = whole.substr(0, size);
      EXPECT_FALSE(zip ? formats::ZipFiles(cut) : formats::ArcFiles(cut))
          << (zip ? "ZIP" : "ARC") << " of " << size;
    }
  }
}

TEST(ArchivedFiles, DamagedOrForeignBytesAreNoArchive) {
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
    EXPECT_FALSE(c.zip ? formats::ZipFiles(c.bytes) : formats::ArcFiles(c.bytes)) << c.what;
  }
}

}  // namespace
}  // namespace orb
