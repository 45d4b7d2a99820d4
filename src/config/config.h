// The five settings of a nodelist run, as texts in file order.
#pragma once

#include <cstddef>
#include <string>

namespace orb::config {

struct Config {
  std::string nodelist_path;     // ends in "\"
  std::string destination_path;  // ends in "\"
  std::string nodelist_name;
  std::string archiver_type;  // "ZIP" or "ARC"
  std::string archiver_options;
};

// Field widths in the file and in the setup form.
// Both paths, the nodelist's and the destination.
inline constexpr std::size_t PATH_SETTING_WIDTH = 40;
inline constexpr std::size_t NODELIST_NAME_WIDTH = 8;
inline constexpr std::size_t ARCHIVER_TYPE_WIDTH = 3;
inline constexpr std::size_t ARCHIVER_OPTIONS_WIDTH = 30;

}  // namespace orb::config
