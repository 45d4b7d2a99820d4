// File services that hand every call to real ones, except that one chosen call (or every call
// from it on) fails with a chosen DOS failure number and has no effect, as a full disk, a denied
// access or a dying device would make it fail.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace orb::testing {

class FaultyFiles final : public host::FileServices {
 public:
  using DosError = host::DosError;
  using FileHandle = host::FileHandle;

  explicit FaultyFiles(host::FileServices& inner) : inner_(inner) {}

  // Call `call` (counted from 1) fails with `error`; `sticky` makes every later call fail too.
  void FailAt(int call, host::DosError error, bool sticky = false) {
    fail_at_ = call;
    error_ = error;
    sticky_ = sticky;
  }
  int calls() const { return static_cast<int>(trace_.size()); }
  // Sees each call as it is made ("FindFiles D:\\ARC\\NODELIST.Z*"), before it is carried out:
  // for what another program does to the disk in the meantime.
  std::function<void(const std::string& call)> before_call;
  // The longest wait a lock is taken with, for a test of a holder that outlasts the wait.
  std::optional<int> longest_lock_wait;
  // What was written to each temporary file made: the bytes a save meant to put in place.
  const std::vector<std::string>& temporary_bytes() const { return temporary_bytes_; }
  // One entry per call: what was asked, and "-> n" for a call that was made to fail.
  const std::vector<std::string>& trace() const { return trace_; }
  // The entry of call `call` (counted from 1), or "(never reached)".
  std::string CallMade(int call) const {
    if (call < 1 || call > calls()) return "(never reached)";
    return trace_[static_cast<std::size_t>(call) - 1];
  }
  std::string Trace() const {
    std::string text;
    for (std::size_t i = 0; i < trace_.size(); ++i) {
      text += std::to_string(i + 1) + " " + trace_[i] + "\n";
    }
    return text;
  }

  host::DosResult<host::FileHandle> OpenRead(std::string_view name) override {
    if (Fails("OpenRead", name)) return {host::kNoHandle, error_};
    return inner_.OpenRead(name);
  }
  host::DosResult<host::FileHandle> Create(std::string_view name) override {
    if (Fails("Create", name)) return {host::kNoHandle, error_};
    return inner_.Create(name);
  }
  host::DosResult<host::FileHandle> OpenAppend(std::string_view name) override {
    if (Fails("OpenAppend", name)) return {host::kNoHandle, error_};
    return inner_.OpenAppend(name);
  }
  host::DosResult<host::FileHandle> CreateTemporary(std::string_view target,
                                                    std::string& name) override {
    if (Fails("CreateTemporary", target)) return {host::kNoHandle, error_};
    const host::DosResult<host::FileHandle> created = inner_.CreateTemporary(target, name);
    if (created.ok()) {
      temporary_ = created.value;
      temporary_bytes_.emplace_back();
    }
    return created;
  }
  host::DosError RemoveTemporary(std::string_view name) override {
    if (Fails("RemoveTemporary", name)) return error_;
    return inner_.RemoveTemporary(name);
  }
  void RemoveStaleTemporaries(std::string_view directory) override {
    if (Fails("RemoveStaleTemporaries", directory)) return;
    inner_.RemoveStaleTemporaries(directory);
  }
  host::DosResult<std::size_t> Read(host::FileHandle file, std::span<char> buffer) override {
    if (Fails("Read", std::to_string(file))) return {0, error_};
    return inner_.Read(file, buffer);
  }
  // A failing one has no answer, as a host that cannot tell.
  std::optional<host::DateTime> ModificationDate(host::FileHandle file) override {
    if (Fails("ModificationDate", std::to_string(file))) return std::nullopt;
    return inner_.ModificationDate(file);
  }
  host::DosError Write(host::FileHandle file, std::string_view bytes) override {
    if (Fails("Write", std::to_string(file) + " " + std::string(bytes.substr(0, 40)))) {
      return error_;
    }
    const host::DosError error = inner_.Write(file, bytes);
    if (error == host::kOk && file == temporary_) temporary_bytes_.back() += bytes;
    return error;
  }
  host::DosError Commit(host::FileHandle file) override {
    if (Fails("Commit", std::to_string(file))) return error_;
    return inner_.Commit(file);
  }
  host::DosError MakeDurable(std::string_view name) override {
    if (Fails("MakeDurable", name)) return error_;
    return inner_.MakeDurable(name);
  }
  host::DosError MakeFolderDurable(std::string_view directory) override {
    if (Fails("MakeFolderDurable", directory)) return error_;
    return inner_.MakeFolderDurable(directory);
  }
  host::DosError CheckCanCreateIn(std::string_view directory) override {
    if (Fails("CheckCanCreateIn", directory)) return error_;
    return inner_.CheckCanCreateIn(directory);
  }
  host::DosResult<std::optional<host::FileHandle>> TakeLock(std::string_view name,
                                                            int wait_milliseconds) override {
    if (Fails("TakeLock", name)) return {std::nullopt, error_};
    return inner_.TakeLock(
        name, std::min(wait_milliseconds, longest_lock_wait.value_or(wait_milliseconds)));
  }
  // A failing close still lets the handle go, as the host's close does.
  host::DosError Close(host::FileHandle file) override {
    if (file == temporary_) temporary_ = host::kNoHandle;
    const bool fails = Fails("Close", std::to_string(file));
    const host::DosError error = inner_.Close(file);
    return fails ? error_ : error;
  }
  host::DosError Delete(std::string_view pattern) override {
    if (Fails("Delete", pattern)) return error_;
    return inner_.Delete(pattern);
  }
  host::DosError Rename(std::string_view from, std::string_view to) override {
    if (Fails("Rename", std::string(from) + " " + std::string(to))) return error_;
    return inner_.Rename(from, to);
  }
  host::DosError MakeDirectory(std::string_view name) override {
    if (Fails("MakeDirectory", name)) return error_;
    return inner_.MakeDirectory(name);
  }
  host::DosResult<std::uint8_t> FindFirst(std::string_view pattern,
                                          std::uint8_t attributes) override {
    if (Fails("FindFirst", pattern)) return {0, error_};
    return inner_.FindFirst(pattern, attributes);
  }
  host::DosResult<std::vector<host::FoundFile>> FindFiles(std::string_view pattern) override {
    if (Fails("FindFiles", pattern)) return {{}, error_};
    return inner_.FindFiles(pattern);
  }
  // Selecting and asking for the drive cannot fail; they are not counted.
  int CurrentDrive() override { return inner_.CurrentDrive(); }
  void SelectDrive(int drive) override { inner_.SelectDrive(drive); }
  host::DosResult<std::string> HostPath(std::string_view name) override {
    if (Fails("HostPath", name)) return {{}, error_};
    return inner_.HostPath(name);
  }

 private:
  bool Fails(std::string_view what, std::string_view argument) {
    trace_.push_back(std::string(what) + " " + std::string(argument));
    if (before_call) before_call(trace_.back());
    const int call = calls();
    const bool fails = fail_at_ > 0 && (call == fail_at_ || (sticky_ && call > fail_at_));
    if (fails) trace_.back() += " -> " + std::to_string(error_);
    return fails;
  }

  host::FileServices& inner_;
  int fail_at_ = 0;
  host::DosError error_ = host::kOk;
  bool sticky_ = false;
  std::vector<std::string> trace_;
  host::FileHandle temporary_ = host::kNoHandle;
  std::vector<std::string> temporary_bytes_;
};

}  // namespace orb::testing
