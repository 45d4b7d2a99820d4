// Changes to a few folders, reported by the host as they happen: a folder that changed in the
// last moments, whose times cannot tell one state from the next within a tick, is known
// unchanged by one question to the host instead of a fresh read.
#pragma once

#include <time.h>

#include <vector>

namespace orb::posix {

class FolderWatches {
 public:
  // With `enabled` false no watch is ever made, as where the host has none to give.
  explicit FolderWatches(bool enabled = true) : enabled_(enabled) {}
  ~FolderWatches();
  FolderWatches(const FolderWatches&) = delete;
  FolderWatches& operator=(const FolderWatches&) = delete;

  // A watch on the folder `folder_fd` stands for, reporting the entries made, removed and renamed
  // in it, and the folder itself moved or removed; -1 when none is made: on a file system
  // that another machine may change unseen, or when the host has no watch to give (its limits
  // reached). Made before the folder is looked at, so that nothing after the look goes unseen.
  int Watch(int folder_fd);
  void Release(int watch);
  // Whether anything was reported of the watched folder since its watch was made, up to the
  // moment `checked_at()`, taken as the host was asked.
  bool Changed(int watch);
  const timespec& checked_at() const { return checked_at_; }

 private:
  // Reads what the host reported.
  void Check();

  struct Made {
    int descriptor = -1;  // the host's watch; -1 for a free place
    bool changed = false;
  };
  bool enabled_;
  int fd_ = -1;            // the host's queue of reports, made at the first watch
  timespec checked_at_{};  // taken just before the reports were last read
  std::vector<Made> made_;
};

// A watch held by a listing or a held folder, let go with it.
class HeldWatch {
 public:
  HeldWatch() = default;
  HeldWatch(FolderWatches& watches, int watch) : watches_(&watches), watch_(watch) {
    if (watch_ < 0) watches_ = nullptr;
  }
  ~HeldWatch() { Reset(); }
  HeldWatch(HeldWatch&& other) noexcept : watches_(other.watches_), watch_(other.watch_) {
    other.watches_ = nullptr;
  }
  HeldWatch& operator=(HeldWatch&& other) noexcept {
    if (this != &other) {
      Reset();
      watches_ = other.watches_;
      watch_ = other.watch_;
      other.watches_ = nullptr;
    }
    return *this;
  }
  HeldWatch(const HeldWatch&) = delete;
  HeldWatch& operator=(const HeldWatch&) = delete;

  explicit operator bool() const { return watches_ != nullptr; }
  // Whether the folder may have changed since the watch was made; true when there is none.
  bool Changed() const { return watches_ == nullptr || watches_->Changed(watch_); }
  void Reset() {
    if (watches_ != nullptr) watches_->Release(watch_);
    watches_ = nullptr;
  }

 private:
  FolderWatches* watches_ = nullptr;
  int watch_ = -1;
};

}  // namespace orb::posix
