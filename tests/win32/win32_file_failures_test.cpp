// The failure numbers that every host gives for the same situations, on the Windows host.
#include <gtest/gtest.h>
#include <windows.h>

#include "file_failure_cases.h"
#include "hosts/win32/win32_files.h"
#include "win32_folder.h"

namespace orb {
namespace {

TEST(SharedFileFailures, WindowsGivesTheNumberOfEachSituation) {
  for (const testing::FileFailureCase& c : testing::FileFailureCases()) {
    testing::Win32Folder folder;
    testing::PutFailureCaseEntries(folder.path(), c, [](const std::filesystem::path& file) {
      ASSERT_NE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    });
    win32::Win32Files files;
    EXPECT_EQ(testing::RunFailureCase(files, folder.Dos(), c), c.expected) << c.situation;
  }
}

}  // namespace
}  // namespace orb
