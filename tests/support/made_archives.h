// Archives as an archiver makes them, for tests whose archiver is a stand-in of their own: the
// run reads every new archive back and counts only one that holds the nodelist whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archivers/arc_format.h"
#include "archivers/arc_methods.h"
#include "archivers/zip_format.h"

namespace orb::testing {

// A file an archive holds: its name, its bytes and its DOS time.
struct HeldFile {
  std::string name;
  std::string content;
  archivers::DosStamp stamp = {};
};

// A ZIP archive (or an ARC one) holding the files in that order, names twice included.
inline std::string ArchiveHoldingFiles(bool zip, const std::vector<HeldFile>& files) {
  if (!zip) {
    std::vector<archivers::ArcEntry> entries;
    for (const HeldFile& file : files) {
      entries.push_back(archivers::MakeArcEntry(file.name, file.content, file.stamp));
    }
    return archivers::WriteArc(entries);
  }
  std::vector<archivers::ZipEntry> entries;
  for (const HeldFile& file : files) {
    entries.push_back(archivers::MakeZipEntry(file.name, file.content, file.stamp, std::nullopt));
  }
  std::string error;
  return archivers::WriteZip(entries, error).value_or("");
}

// A ZIP archive (or an ARC one) holding `content` as the file `name`.
inline std::string ArchiveHolding(bool zip, const std::string& name, const std::string& content) {
  return ArchiveHoldingFiles(zip, {{name, content}});
}

// The files a ZIP archive (or an ARC one) holds, in archive order, each unpacked and checked
// by the archivers' own readers; none for bytes that are no whole archive.
inline std::optional<std::vector<HeldFile>> FilesHeld(bool zip, const std::string& bytes) {
  std::string error;
  std::vector<HeldFile> files;
  const auto take = [&](const auto& entry, std::optional<std::string> content) {
    if (!content) return false;
    files.push_back({entry.name, std::move(*content), entry.stamp});
    return true;
  };
  if (zip) {
    const auto entries = archivers::ReadZip(bytes, error);
    if (!entries) return std::nullopt;
    for (const auto& entry : *entries) {
      if (!take(entry, archivers::ExpandZipEntry(entry, error))) return std::nullopt;
    }
  } else {
    const auto entries = archivers::ReadArc(bytes, error);
    if (!entries) return std::nullopt;
    for (const auto& entry : *entries) {
      if (!take(entry, archivers::ExpandArcEntry(entry, error))) return std::nullopt;
    }
  }
  return files;
}

// The archive of the host file, under its own name; ZIP unless `zip` is false.
inline std::string ArchiveOfFile(const std::filesystem::path& file, bool zip = true) {
  std::ifstream in(file, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), {}};
  return ArchiveHolding(zip, file.filename().string(), content);
}

}  // namespace orb::testing
