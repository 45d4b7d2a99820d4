/*
 * Checks, row by row, which DOS error number posix::DosErrorFromErrno gives for a host errno and a
 * flag that says whether the directory is missing.
 */
#include "hosts/posix/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orb {
namespace {

TEST(DosErrorFromErrno, MapsEachHostFailureToItsDosNumber) {
  struct Case {
    int error_number;
    bool directory_missing;
    host::DosError dos;
  };
  // The flag splits ENOENT into 53 and 76. The EINVAL row sets it too and still expects 57, so the
  // flag alone must not force 76.
  const Case cases[] = {
      {ENOENT, false, 53},  {ENOENT, true, 76},  {ENOTDIR, false, 76}, {ELOOP, false, 76},
      {EACCES, false, 75},  {EPERM, false, 75},  {EROFS, false, 75},   {EISDIR, false, 75},
      {EEXIST, false, 75},  {ENOSPC, false, 61}, {EDQUOT, false, 61},  {EFBIG, false, 61},
      {EIO, false, 57},     {EMFILE, false, 67}, {ENFILE, false, 67},  {EBADF, false, 52},
      {ETXTBSY, false, 70}, {EBUSY, false, 70},  {ENOMEM, false, 7},   {ENAMETOOLONG, false, 64},
      {EXDEV, false, 57},   {EINVAL, true, 57},  {ENXIO, false, 75},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::DosErrorFromErrno(c.error_number, c.directory_missing), c.dos)
        << "errno " << c.error_number << (c.directory_missing ? " (directory missing)" : "");
  }
}

}  // namespace
}  // namespace orb
