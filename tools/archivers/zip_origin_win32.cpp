#include "archivers/zip_origin.h"

namespace orb::archivers {

// MS-DOS (0), to version 2.0 of the format, with the DOS archive attribute: the file was changed
// since its last backup, as a new file is.
ZipOrigin NewEntryOrigin() {
  return {.version_made_by = 20, .external_attributes = 0x20};
}

}  // namespace orb::archivers
