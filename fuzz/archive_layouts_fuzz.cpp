// The layouts of ZIP and ARC on arbitrary bytes, as the archivers and the run's read-back share
// them: ZipFiles and ArcFiles answer without reading past the bytes; an end record found is a
// signature whose comment reaches the end or the Ctrl-Z padding behind it; a central record
// found lies within the directory; an ARC header read and written again gives its bytes back
// when its name field holds a name and NULs alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/arc_layout.h"
#include "formats/archived_files.h"
#include "formats/little_endian.h"
#include "formats/zip_layout.h"
#include "fuzz_check.h"

namespace {

using namespace orb::formats;

void CheckZip(std::string_view bytes) {
  const auto end = FindZipEndRecord(bytes);
  if (end) {
    FUZZ_CHECK(GetLittle32(bytes, *end) == kZipEndSignature);
    const std::size_t comment_end = *end + kZipEndRecordSize + GetLittle16(bytes, *end + 20);
    FUZZ_CHECK(comment_end <= bytes.size());
    for (std::size_t at = comment_end; at < bytes.size(); ++at) FUZZ_CHECK(bytes[at] == 0x1A);
  }
  const auto files = ZipFiles(bytes);
  FUZZ_CHECK(!files || end);
  // Every record that the bytes hold from the start is read whole or not at all.
  for (std::size_t at = 0; at < bytes.size();) {
    const auto record = ParseZipCentralRecord(bytes, at);
    if (!record) break;
    FUZZ_CHECK(record->length >= kZipCentralHeaderSize && record->length <= bytes.size() - at);
    at += record->length;
  }
}

void CheckArc(std::string_view bytes) {
  ArcFiles(bytes);
  const auto method = ArcHeaderMethod(bytes);
  if (!method || *method == kArcEnd || bytes.size() < ArcHeaderSize(*method)) return;
  const std::string_view header = bytes.substr(0, ArcHeaderSize(*method));
  const ArcHeader read = ParseArcHeader(header);
  const std::string_view field = header.substr(kArcHeaderStart, kArcNameField);
  const bool plain_name = read.name.size() < kArcNameField &&
                          field.find_first_not_of('\0', read.name.size()) == std::string::npos;
  if (plain_name) FUZZ_CHECK(ArcHeaderBytes(read) == header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckZip(bytes);
  CheckArc(bytes);
  return 0;
}
