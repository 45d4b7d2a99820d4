#include "hosts/win32/ending_events.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace orb::win32 {

namespace {

// How many guards hold the events; the control handler runs on a thread of its own.
std::atomic<int> g_holders{0};

}  // namespace

EndingEventGuard::~EndingEventGuard() {
  Release();
}

void EndingEventGuard::Hold() {
  if (held_) return;
  held_ = true;
  ++g_holders;
}

void EndingEventGuard::Release() {
  if (!held_) return;
  held_ = false;
  --g_holders;
}

bool EndingEventGuard::WaitUntilReleased(int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (g_holders.load() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace orb::win32
