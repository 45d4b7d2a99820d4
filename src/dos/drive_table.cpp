/*
 * Keeps a host directory for each mapped drive, numbered from 0 for A, and the number of the
 * current drive. C starts out mapped to "/", and FromEnvironment lets ORB_DRIVE_A to ORB_DRIVE_Z
 * replace or add mappings.
 */
#include "dos/drive_table.h"

#include <utility>

namespace orb::dos {

namespace {

constexpr int kDriveC = 2;

int DriveIndex(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return -1;
}

}  // namespace

DriveTable::DriveTable() {
  directories_[kDriveC] = "/";
}

DriveTable DriveTable::FromEnvironment(
    const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  DriveTable table;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> directory = lookup(std::string("ORB_DRIVE_") + letter);
    // An empty value counts as unset, so it cannot remove the default for C.
    if (directory && !directory->empty()) table.Map(letter, std::move(*directory));
  }
  return table;
}

void DriveTable::Map(char letter, std::string host_directory) {
  const int drive = DriveIndex(letter);
  if (drive >= 0) directories_[static_cast<std::size_t>(drive)] = std::move(host_directory);
}

const std::optional<std::string>& DriveTable::HostDirectory(int drive) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::optional<std::string> kNone;
  if (drive < 0 || drive >= static_cast<int>(directories_.size())) return kNone;
  return directories_[static_cast<std::size_t>(drive)];
}

bool DriveTable::Select(int drive) {
  // A drive without a directory is refused and the current one stays selected.
  if (!HostDirectory(drive)) return false;
  current_drive_ = drive;
  return true;
}

}  // namespace orb::dos
