// A nodelist held open by another program without read sharing (a tosser still writing it): the
// search on the Windows host reports it rather than counting back to last week's list. ORB.CFG
// held so is reported at the start.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "hosts/win32/win32_files.h"
#include "run/nodelist_locator.h"
#include "start/program_start.h"
#include "win32_folder.h"

namespace orb {
namespace {

class NoDisplay final : public host::Display {
 public:
  void Flush(const host::VideoMemory&) override {}
  void RowsLeaving(const host::VideoMemory&, int) override {}
  void Bell() override {}
  void Finish(const host::VideoMemory&) override {}
};

// 3 May 1995, day 123.
class MayClock final : public host::Clock {
 public:
  std::optional<host::RtcDate> ReadRtcDate() override {
    return host::RtcDate{0x19, 0x95, 0x05, 0x03, false};
  }
  std::optional<host::RtcTime> ReadRtcTime() override {
    return host::RtcTime{0x06, 0x30, 0x00, false};
  }
  std::optional<host::DateTime> Now() override { return host::DateTime{1995, 5, 3, 6, 30, 0, 0}; }
};

TEST(Win32LockedList, IsReportedAndNoOlderListIsTaken) {
  testing::Win32Folder folder;
  folder.Put("NODELIST.123", "nodes being written");
  folder.Put("NODELIST.116", "last week's nodes");
  win32::Win32Files files;
  host::VideoMemory video;
  NoDisplay display;
  text::Console console(video, display);
  MayClock clock;
  dos::TrapDispatcher traps{[](const dos::Failure&) {}};
  const config::Config config{folder.Dos(), folder.Dos(), "NODELIST", "ZIP", ""};

  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held without read sharing" : "free");
    HANDLE writer = INVALID_HANDLE_VALUE;
    if (held) {
      writer = CreateFileW((folder.path() / L"NODELIST.123").c_str(), GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
    }
    run::RunState run;
    const bool found = run::LocateNodelist(console, clock, traps, files, config, run);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_EQ(found, !held);
    EXPECT_EQ(run.nodelist_unreadable, held);
    EXPECT_EQ(run.nodelist_file_name, "NODELIST.123") << "last week's list taken for today's";
  }
}

// ORB.CFG held the same way is there but cannot be read: the start neither shows the form, which
// could not save over it, nor runs with it, and has the system's words for why. Let go, it is
// the form's again.
TEST(Win32LockedSettings, AreNeitherEditedNorRunWith) {
  testing::Win32Folder folder;
  folder.Put("ORB.CFG", "A\\\r\nB\\\r\nN\r\nZIP\r\n\r\n");
  win32::Win32Files files;
  host::VideoMemory video;
  NoDisplay display;
  text::Console console(video, display);
  program::StartValues start;
  start.command_tail = "-SETUP";
  start.config_path = folder.Dos() + "ORB.CFG";

  HANDLE writer = CreateFileW((folder.path() / L"ORB.CFG").c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
  dos::UnopenedFile why;
  const start::StartChoice held = start::ProgramStart(console, files, start, why);
  CloseHandle(writer);
  EXPECT_EQ(held, start::StartChoice::UnreadableConfig);
  EXPECT_FALSE(dos::IsMissing(why.error)) << why.error;
  EXPECT_FALSE(why.failed.answer.empty());
  EXPECT_NE(why.failed.host_path.find("ORB.CFG"), std::string::npos) << why.failed.host_path;

  EXPECT_EQ(start::ProgramStart(console, files, start, why), start::StartChoice::SetupForm);
}

}  // namespace
}  // namespace orb
