// The five settings of a nodelist run, as texts in file order.
#pragma once

#include <cstddef>
#include <string>

namespace orb {

struct Config {
  std::string NodelistPath;     // ends in "\"
  std::string DestinationPath;  // ends in "\"
  std::string NodelistName;
  std::string ArchiverType;  // "ZIP" or "ARC"
  std::string ArchiverOptions;
};

// Field widths in the file and in the setup form.
// Both paths, the nodelist's and the destination.
inline constexpr std::size_t PATH_SETTING_WIDTH = 40;
inline constexpr std::size_t NODELIST_NAME_WIDTH = 8;
inline constexpr std::size_t ARCHIVER_TYPE_WIDTH = 3;
inline constexpr std::size_t ARCHIVER_OPTIONS_WIDTH = 30;

}  // namespace orb
