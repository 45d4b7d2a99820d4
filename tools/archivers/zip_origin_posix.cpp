#include "archivers/zip_origin.h"

namespace orb::archivers {

// Unix (3), to version 2.0 of the format; a regular file of mode 0644 in the high half, as
// unzip restores it, and the DOS archive attribute in the low.
ZipOrigin NewEntryOrigin() {
  constexpr std::uint32_t kRegularFile = 0100644;
  return {.version_made_by = (3 << 8) | 20, .external_attributes = (kRegularFile << 16) | 0x20};
}

}  // namespace orb::archivers
