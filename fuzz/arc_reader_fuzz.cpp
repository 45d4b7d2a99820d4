// The ARC reader on arbitrary bytes: ReadArc and the unpacking of every entry. An archive that
// reads is written back to the same entries, and copied from its places, each entry checked
// there on the way, to its own bytes up to its end mark; an entry that unpacks gives its size and
// CRC, and packed again by the smallest method unpacks to the same file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "archivers/arc_format.h"
#include "archivers/arc_methods.h"
#include "formats/crc.h"
#include "fuzz_check.h"

namespace {

using orb::archivers::ArcChoice;
using orb::archivers::ArcEntry;

bool SameEntry(const ArcEntry& a, const ArcEntry& b) {
  return a.name == b.name && a.method == b.method && a.stamp == b.stamp && a.crc == b.crc &&
         a.size == b.size && a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto entries = orb::archivers::ReadArc(bytes, error);
  if (!entries) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const std::string written = orb::archivers::WriteArc(*entries);
  orb::archivers::StringSource source(bytes);
  const auto directory = orb::archivers::ReadArcDirectory(source, error);
  FUZZ_CHECK(directory && directory->size() == entries->size());
  for (const ArcEntry& entry : *directory) {
    bool unchecked = false;
    orb::archivers::CheckArcEntry(source, entry, unchecked, error);
  }
  std::string copied;
  FUZZ_CHECK(orb::archivers::WriteArc(*directory, &source, [&](std::string_view piece) {
    copied += piece;
    return true;
  }));
  FUZZ_CHECK(bytes.substr(0, copied.size()) == copied);
  const auto again = orb::archivers::ReadArc(written, error);
  FUZZ_CHECK(again && again->size() == entries->size());
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const ArcEntry& entry = (*entries)[i];
    // Names longer than a header holds, or holding a NUL, are read back as the header keeps them.
    if (entry.name.size() <= orb::archivers::kArcLongestName) {
      FUZZ_CHECK(SameEntry(entry, (*again)[i]));
    }
    // A size beyond what the input could sensibly hold is never unpacked: runs of runs can
    // claim gigabytes.
    if (entry.size > 64 * size + 1024) continue;
    const auto content = orb::archivers::ExpandArcEntry(entry, error);
    if (!content) continue;
    FUZZ_CHECK(content->size() == entry.size);
    FUZZ_CHECK(orb::formats::ArcCrc16(*content) == entry.crc);
    for (const ArcChoice choice : {ArcChoice::kUpToCrunching, ArcChoice::kUpToSquashing}) {
      const ArcEntry made = orb::archivers::MakeArcEntry("F", *content, {}, choice);
      FUZZ_CHECK(made.data.size() <= content->size());
      FUZZ_CHECK(orb::archivers::ExpandArcEntry(made, error) == *content);
    }
  }
  return 0;
}
