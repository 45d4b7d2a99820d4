#include "hosts/posix/folder_watches.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "temp_folder.h"

namespace orb {
namespace {

using orb::testing::TempFolder;

// A watch on `folder`; -1 where the host reports no changes there.
int WatchOf(posix::FolderWatches& watches, const TempFolder& folder) {
  const int fd = open(folder.Host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int watch = watches.Watch(fd);
  close(fd);
  return watch;
}

// Creates `count` empty files in `folder`, one call each.
void MakeFiles(const TempFolder& folder, int count) {
  const int fd = open(folder.Host().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < count; ++i) {
    const std::string name = "F" + std::to_string(i);
    ASSERT_EQ(mknodat(fd, name.c_str(), S_IFREG | 0644, 0), 0) << name;
  }
  close(fd);
}

// The same folder watched for two listings (two paths to it): letting one go leaves the other
// hearing of the next change.
TEST(FolderWatches, AFolderWatchedTwiceStillReportsOnceOneIsLetGo) {
  TempFolder folder;
  posix::FolderWatches watches;
  const int first = WatchOf(watches, folder);
  if (first < 0) GTEST_SKIP() << "the host reports no changes here";
  const int second = WatchOf(watches, folder);
  ASSERT_GE(second, 0);
  EXPECT_FALSE(watches.Changed(second));
  watches.Release(first);
  folder.Put("ARRIVED.1");
  EXPECT_TRUE(watches.Changed(second));
}

// Reports lost to a full queue may have been of any folder: a change whose report the queue had
// no room for is taken as made.
TEST(FolderWatches, AReportLostToAFullQueueCountsAsAChange) {
  int queue = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue;
  if (queue <= 0 || queue > 100'000) GTEST_SKIP() << "the queue's size is not known or too large";
  TempFolder busy;
  TempFolder quiet;
  posix::FolderWatches watches;
  const int busy_watch = WatchOf(watches, busy);
  const int quiet_watch = WatchOf(watches, quiet);
  if (busy_watch < 0 || quiet_watch < 0) GTEST_SKIP() << "the host reports no changes here";
  MakeFiles(busy, queue + 1);
  quiet.Put("ARRIVED.1");
  EXPECT_TRUE(watches.Changed(quiet_watch));
  EXPECT_TRUE(watches.Changed(busy_watch));
}

}  // namespace
}  // namespace orb
