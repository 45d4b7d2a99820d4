/*
 * Carries the five settings between their file and a Config: reading runs from an opened handle
 * through two byte layers into ReadConfigItems, while writing joins the whole text before the file
 * is replaced.
 */
#include "config/config_file.h"

#include "config/file_byte_source.h"
#include "config/item_reader.h"

namespace orb::config {

Config ReadConfig(dos::DosFiles& files, std::string_view path, host::FileHandle& open_file) {
  open_file = files.OpenRead(path);
  // A recovery that the failed open ended wants nothing read.
  if (files.traps().ending()) return {};
  FileByteSource bytes(files, open_file);
  ItemSource source(bytes);
  Config config = ReadConfigItems(source, files.traps());
  files.Close(open_file);
  // Cleared once closed, so the caller does not keep a handle that has already been given back.
  open_file = host::kNoHandle;
  return config;
}

bool WriteConfig(dos::DosFiles& files, std::string_view path, const Config& config) {
  std::string bytes;
  for (const std::string* field :
       {&config.nodelist_path, &config.destination_path, &config.nodelist_name,
        &config.archiver_type, &config.archiver_options}) {
    bytes += *field;
    bytes += "\r\n";
  }
  return files.ReplaceFile(path, bytes);
}

std::string PadToWidth(std::string_view text, std::size_t width) {
  std::string padded(text);
  // Padding first means the cut can't come up short: "ZIP" at width 8 grows to 11 characters, then
  // shrinks to 8.
  padded.append(width, ' ');
  padded.resize(width);
  return padded;
}

bool IsAllBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace orb::config
