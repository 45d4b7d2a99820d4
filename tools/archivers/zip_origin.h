// Where a new ZIP entry was made, as its central directory record tells it: the host in
// "version made by" and the file's attributes in that host's form. unzip reads names of an
// entry made on MS-DOS as code page 437, and of one made on Unix as they are: the host's own
// names (zip_origin_posix.cpp, zip_origin_win32.cpp).
#pragma once

#include <cstdint>

namespace orb::archivers {

struct ZipOrigin {
  std::uint16_t version_made_by = 0;
  std::uint32_t external_attributes = 0;
};

ZipOrigin NewEntryOrigin();

}  // namespace orb::archivers
