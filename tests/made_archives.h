// Archives as an archiver makes them, for tests whose archiver is a stand-in of their own: the
// run reads every new archive back and counts only one that holds the nodelist whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "archivers/arc_format.h"
#include "archivers/arc_methods.h"
#include "archivers/zip_format.h"

namespace orb::testing {

// A ZIP archive (or an ARC one) holding `content` as the file `name`.
inline std::string ArchiveHolding(bool zip, const std::string& name, const std::string& content) {
  if (!zip) return archivers::WriteArc({archivers::MakeArcEntry(name, content, {})});
  std::string error;
  return archivers::WriteZip({archivers::MakeZipEntry(name, content, {}, std::nullopt)}, error)
      .value_or("");
}

// The archive of the host file, under its own name; ZIP unless `zip` is false.
inline std::string ArchiveOfFile(const std::filesystem::path& file, bool zip = true) {
  std::ifstream in(file, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), {}};
  return ArchiveHolding(zip, file.filename().string(), content);
}

}  // namespace orb::testing
