// The Windows host's clock, standard streams and timer.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <tuple>

#include "hosts/win32/win32_clock.h"
#include "hosts/win32/win32_streams.h"
#include "hosts/win32/win32_timer.h"
#include "win32_folder.h"

namespace orb {
namespace {

int FromBcd(std::uint8_t bcd) {
  return (bcd >> 4) * 10 + (bcd & 0x0F);
}

// The battery clock answers in BCD what the local time says; read again when a second went by
// between the readings.
TEST(Win32Clock, TheBatteryClockIsTheLocalTimeInBcd) {
  win32::Win32Clock clock;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const host::DateTime before = clock.Now().value();
    const host::RtcDate date = clock.ReadRtcDate().value();
    const host::RtcTime time = clock.ReadRtcTime().value();
    const host::DateTime after = clock.Now().value();
    if (before.second != after.second || before.minute != after.minute) continue;
    SYSTEMTIME local{};
    GetLocalTime(&local);
    EXPECT_EQ(before.year, local.wYear);
    EXPECT_EQ(FromBcd(date.century) * 100 + FromBcd(date.year), after.year);
    EXPECT_EQ(FromBcd(date.month), after.month);
    EXPECT_EQ(FromBcd(date.day), after.day);
    EXPECT_EQ(FromBcd(time.hour), after.hour);
    EXPECT_EQ(FromBcd(time.minute), after.minute);
    EXPECT_EQ(FromBcd(time.second), after.second);
    EXPECT_FALSE(date.stopped || time.stopped);
    EXPECT_GE(after.hundredths, 0);
    EXPECT_LT(after.hundredths, 100);
    return;
  }
  FAIL() << "the seconds never held still for two readings";
}

// Puts `handle` in place of a standard handle for the test, and the old one back after it.
class StandardHandleSwap {
 public:
  StandardHandleSwap(DWORD which, HANDLE handle) : which_(which), old_(GetStdHandle(which)) {
    SetStdHandle(which, handle);
  }
  ~StandardHandleSwap() { SetStdHandle(which_, old_); }
  StandardHandleSwap(const StandardHandleSwap&) = delete;
  StandardHandleSwap& operator=(const StandardHandleSwap&) = delete;

 private:
  DWORD which_;
  HANDLE old_;
};

// A file, a pipe and NUL (a character device, but no console) are redirections.
TEST(Win32Streams, FilesPipesAndNulAreRedirections) {
  const testing::Win32Folder folder;
  HANDLE file = CreateFileW((folder.path() / "OUT.TXT").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE pipe_read = INVALID_HANDLE_VALUE;
  HANDLE pipe_write = INVALID_HANDLE_VALUE;
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  ASSERT_NE(CreatePipe(&pipe_read, &pipe_write, nullptr, 0), 0);
  win32::Win32Streams streams;
  for (const auto& [what, input, output] :
       {std::tuple{"file", file, file}, std::tuple{"NUL", nul, nul},
        std::tuple{"pipe", pipe_read, pipe_write}}) {
    SCOPED_TRACE(what);
    const StandardHandleSwap in(STD_INPUT_HANDLE, input);
    const StandardHandleSwap out(STD_OUTPUT_HANDLE, output);
    EXPECT_TRUE(streams.InputRedirected());
    EXPECT_TRUE(streams.OutputRedirected());
    EXPECT_FALSE(streams.TerminalSize().has_value());
  }
  for (HANDLE handle : {file, nul, pipe_read, pipe_write}) CloseHandle(handle);
}

// Windows sleeps in whole milliseconds: a wait is never shorter than asked.
TEST(Win32Timer, SleepsAtLeastTheTimeAsked) {
  win32::Win32Timer timer;
  for (const long microseconds : {1L, 1500L, 20000L}) {
    const auto start = std::chrono::steady_clock::now();
    timer.SleepMicroseconds(microseconds);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(microseconds))
        << microseconds;
  }
}

}  // namespace
}  // namespace orb
