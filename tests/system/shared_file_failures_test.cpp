// The failure numbers that every host gives for the same situations, on the POSIX host.
#include <gtest/gtest.h>

#include "dos/drive_table.h"
#include "file_failure_cases.h"
#include "hosts/posix/posix_files.h"
#include "temp_folder.h"

namespace orb {
namespace {

TEST(SharedFileFailures, PosixGivesTheNumberOfEachSituation) {
  for (const testing::FileFailureCase& c : testing::FileFailureCases()) {
    testing::TempFolder folder;
    testing::PutFailureCaseEntries(folder.path(), c, [](const std::filesystem::path& file) {
      std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    });
    dos::DriveTable drives;
    drives.Map('D', folder.path().string());
    posix::PosixFiles files(drives);
    EXPECT_EQ(testing::RunFailureCase(files, "D:\\", c), c.expected) << c.situation;
  }
}

}  // namespace
}  // namespace orb
