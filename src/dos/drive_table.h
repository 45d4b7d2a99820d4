// Which host directory each DOS drive letter stands for.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace orb::dos {

class DriveTable {
 public:
  // C: is the host root; nothing else is mapped; C: is current.
  DriveTable();

  // C: from ORB_DRIVE_C (else "/"), any other letter from ORB_DRIVE_<letter>.
  static DriveTable FromEnvironment(
      const std::function<std::optional<std::string>(const std::string&)>& lookup);

  void Map(char letter, std::string host_directory);
  // The host directory of a drive (0 = A), if it is mapped.
  const std::optional<std::string>& HostDirectory(int drive) const;
  int current_drive() const { return current_drive_; }
  // Returns false and changes nothing for a drive that is not mapped.
  bool Select(int drive);

 private:
  std::array<std::optional<std::string>, 26> directories_;
  int current_drive_ = 2;
};

}  // namespace orb::dos
