// The ZIP reader on arbitrary bytes: ReadZip and the unpacking of every entry. An archive that
// reads is written back to the same entries, from their data and copied from their places as an
// update copies them, each checked there on the way; an entry that unpacks gives its CRC, and
// deflated again at each level unpacks to the same file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archivers/zip_format.h"
#include "formats/crc.h"
#include "fuzz_check.h"

namespace {

using orb::archivers::DeflateLevel;
using orb::archivers::ZipEntry;

bool SameEntry(const ZipEntry& a, const ZipEntry& b) {
  return a.name == b.name && a.version_made_by == b.version_made_by &&
         a.version_needed == b.version_needed && a.flags == b.flags && a.method == b.method &&
         a.stamp == b.stamp && a.crc == b.crc && a.size == b.size &&
         a.internal_attributes == b.internal_attributes &&
         a.external_attributes == b.external_attributes && a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto entries = orb::archivers::ReadZip(bytes, error);
  if (!entries) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const auto written = orb::archivers::WriteZip(*entries, error);
  FUZZ_CHECK(written);
  orb::archivers::StringSource source(bytes);
  const auto directory = orb::archivers::ReadZipDirectory(source, error);
  FUZZ_CHECK(directory && directory->entries.size() == entries->size());
  for (const ZipEntry& entry : directory->entries) {
    bool unchecked = false;
    orb::archivers::CheckZipEntry(source, entry, unchecked, error);
  }
  std::string copied;
  FUZZ_CHECK(orb::archivers::WriteZip(
      directory->entries, &source, directory->comment,
      [&](std::string_view piece) {
        copied += piece;
        return true;
      },
      error));
  const auto recopied = orb::archivers::ReadZip(copied, error);
  FUZZ_CHECK(recopied && recopied->size() == entries->size());
  for (std::size_t i = 0; i < entries->size(); ++i) {
    FUZZ_CHECK(SameEntry((*entries)[i], (*recopied)[i]));
  }
  const auto again = orb::archivers::ReadZip(*written, error);
  FUZZ_CHECK(again && again->size() == entries->size());
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const ZipEntry& entry = (*entries)[i];
    FUZZ_CHECK(SameEntry(entry, (*again)[i]));
    // A size beyond what the input could hold is never unpacked (a bomb would need the memory).
    if (entry.size > 64 * size + 1024) continue;
    const auto content = orb::archivers::ExpandZipEntry(entry, error);
    if (!content) continue;
    FUZZ_CHECK(content->size() == entry.size);
    FUZZ_CHECK(orb::formats::Crc32(*content) == entry.crc);
    for (const std::optional<DeflateLevel> level :
         {std::optional<DeflateLevel>(), std::optional(DeflateLevel::kSuperFast),
          std::optional(DeflateLevel::kMaximum)}) {
      const ZipEntry made = orb::archivers::MakeZipEntry("F", *content, {}, level);
      FUZZ_CHECK(made.data.size() <= content->size());
      FUZZ_CHECK(orb::archivers::ExpandZipEntry(made, error) == *content);
    }
  }
  return 0;
}
