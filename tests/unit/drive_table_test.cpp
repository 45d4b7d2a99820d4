/*
 * Checks how dos::DriveTable gives DOS drives a host directory and tracks the current drive. A
 * default table maps C to "/" and makes it current. FromEnvironment builds a table through a
 * lookup by variable name, and Map adds a drive by its letter. Select then moves the current
 * drive, but refuses a number that has no mapping.
 */
#include "dos/drive_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace orb {
namespace {

// Drives are numbered from 0, so Z is 25 and the -1 and 26 tried below lie just outside the range.
constexpr int kA = 0, kC = 2, kD = 3, kE = 4, kF = 5, kZ = 25;

TEST(DriveTable, StartsWithCAsHostRoot) {
  const dos::DriveTable table;
  EXPECT_EQ(table.current_drive(), kC);
  EXPECT_EQ(table.HostDirectory(kC), std::optional<std::string>("/"));
  for (int drive : {kA, kD, kZ, -1, 26}) EXPECT_FALSE(table.HostDirectory(drive)) << drive;
}

TEST(DriveTable, FromEnvironmentMapsOrbDriveVariables) {
  const std::map<std::string, std::string> environment = {
      {"ORB_DRIVE_C", "/c-root"},    {"ORB_DRIVE_D", "/data"},
      {"ORB_DRIVE_Z", "relative/z"}, {"ORB_DRIVE_E", ""},  // empty: ignored
      {"ORB_DRIVE_f", "/f"},                               // the letter in the name is upper-case
      {"ORB_DRIVE_AA", "/aa"},
  };
  const dos::DriveTable table =
      dos::DriveTable::FromEnvironment([&](const std::string& name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        // An unset variable gives nullopt while ORB_DRIVE_E gives an empty string, so both kinds
        // of absence reach the table.
        if (found == environment.end()) return std::nullopt;
        return found->second;
      });
  EXPECT_EQ(table.HostDirectory(kC), std::optional<std::string>("/c-root"));
  EXPECT_EQ(table.HostDirectory(kD), std::optional<std::string>("/data"));
  EXPECT_EQ(table.HostDirectory(kZ), std::optional<std::string>("relative/z"));
  EXPECT_FALSE(table.HostDirectory(kE));
  EXPECT_FALSE(table.HostDirectory(kF));
  EXPECT_FALSE(table.HostDirectory(kA));
  EXPECT_EQ(table.current_drive(), kC);
}

TEST(DriveTable, CKeepsTheRootWhenItsVariableIsEmptyOrMissing) {
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    const dos::DriveTable table =
        dos::DriveTable::FromEnvironment([&](const std::string&) { return value; });
    EXPECT_EQ(table.HostDirectory(kC), std::optional<std::string>("/"));
  }
}

TEST(DriveTable, SelectTakesMappedDrivesOnly) {
  dos::DriveTable table;
  table.Map('d', "/data");
  EXPECT_TRUE(table.Select(kD));
  EXPECT_EQ(table.current_drive(), kD);
  for (int drive : {kE, kA, -1, 26}) {
    EXPECT_FALSE(table.Select(drive)) << drive;
    // A refused number must leave D current, not fall back to C.
    EXPECT_EQ(table.current_drive(), kD);
  }
  EXPECT_TRUE(table.Select(kC));
  EXPECT_EQ(table.current_drive(), kC);
}

}  // namespace
}  // namespace orb
