// The console's ending events wait while a save is in progress: the guards that hold them, and
// the files' saves that take a guard from the temporary file's creation until its rename or
// removal.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/win32/ending_events.h"
#include "host/win32/win32_files.h"
#include "win32_folder.h"

namespace orb::platform {
namespace {

TEST(Win32EndingEvents, WaitWhileAnyGuardHoldsThem) {
  EXPECT_TRUE(EndingEventGuard::WaitUntilReleased(0));
  EndingEventGuard first;
  first.Hold();
  first.Hold();  // a second hold is the same hold
  EXPECT_FALSE(EndingEventGuard::WaitUntilReleased(0));
  {
    EndingEventGuard second;
    second.Hold();
    first.Release();
    EXPECT_FALSE(EndingEventGuard::WaitUntilReleased(0));
  }  // a guard that ends lets go
  EXPECT_TRUE(EndingEventGuard::WaitUntilReleased(0));
  first.Release();  // not held: nothing changes
  EXPECT_TRUE(EndingEventGuard::WaitUntilReleased(0));

  // The console's handler runs on a thread of its own, and waits there until the save is over.
  EndingEventGuard save;
  save.Hold();
  std::atomic<bool> released{false};
  std::atomic<bool> waiting{false};
  std::thread saver([&] {
    while (!waiting.load()) std::this_thread::yield();
    released = true;
    save.Release();
  });
  waiting = true;
  EXPECT_TRUE(EndingEventGuard::WaitUntilReleased(60000));
  EXPECT_TRUE(released.load());
  saver.join();
}

TEST(Win32EndingEvents, ASaveHoldsThemUntilItsFileIsRenamedOrRemoved) {
  for (const bool rename : {true, false}) {
    SCOPED_TRACE(rename ? "renamed" : "removed");
    const testing::Win32Folder folder;
    folder.Put("ORB.CFG", "old");
    Win32Files files;
    std::string temporary;
    const DosResult<FileHandle> made = files.CreateTemporary(folder.Dos() + "ORB.CFG", temporary);
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_FALSE(EndingEventGuard::WaitUntilReleased(0));
    EXPECT_EQ(files.Write(made.value, "new"), kOk);
    EXPECT_EQ(files.Close(made.value), kOk);
    EXPECT_FALSE(EndingEventGuard::WaitUntilReleased(0)) << "closed is not yet saved";
    if (rename) {
      EXPECT_EQ(files.Rename(temporary, folder.Dos() + "ORB.CFG"), kOk);
    } else {
      EXPECT_EQ(files.RemoveTemporary(temporary), kOk);
    }
    EXPECT_TRUE(EndingEventGuard::WaitUntilReleased(0));
    EXPECT_EQ(folder.Read("ORB.CFG"), rename ? "new" : "old");
  }
}

}  // namespace
}  // namespace orb::platform
