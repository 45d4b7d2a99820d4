// Reading and writing the five-line configuration file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/config.h"
#include "dos/dos_files.h"

namespace orb::config {

// Reads the five items in file order. While it reads, `open_file` holds the file's handle, so
// that the configuration recovery can close a file that a failed read left open.
Config ReadConfig(dos::DosFiles& files, std::string_view path, host::FileHandle& open_file);

// Writes the five fields as they stand, each followed by CR LF. The new file replaces the old one
// in one step; a failed save leaves the old file as it was.
bool WriteConfig(dos::DosFiles& files, std::string_view path, const Config& config);

// The text followed by `width` blanks, cut to `width` characters.
std::string PadToWidth(std::string_view text, std::size_t width);

// True when the text holds blanks only, or nothing.
bool IsAllBlank(std::string_view text);

}  // namespace orb::config
