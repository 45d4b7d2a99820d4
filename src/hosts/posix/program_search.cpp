/*
 * Splits a PATH value into directories and looks for an executable in one directory.
 * FindInDirectory reads the folder's listing only after the exact name has failed.
 */
#include "hosts/posix/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dos/dos_names.h"
#include "hosts/posix/directory_listings.h"
#include "hosts/posix/host_folders.h"

namespace orb::posix {

std::vector<std::string> SearchDirectories(std::string_view search_path) {
  std::vector<std::string> directories;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = search_path.find(':', start);
    // After the last colon the count is huge and substr cuts it to the end. "a::b" gives "a", ".",
    // "b"; an empty value gives ".".
    const std::string directory(search_path.substr(start, colon - start));
    directories.push_back(directory.empty() ? "." : directory);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return directories;
}

bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  // The file type is checked too, because directories also carry execute permission.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindInDirectory(const std::string& directory, std::string_view name) {
  const std::string exact = Join(directory, name);
  if (IsExecutableFile(exact)) return exact;
  // The folder's listing, as the file services read folders; the exact name was tried.
  const std::optional<Listing> listing = Listing::Read(directory);
  if (!listing) return std::nullopt;
  // Several names may differ only in case; those that are not executable are passed over.
  for (const std::string_view match : listing->FindAll(name)) {
    if (IsExecutableFile(Join(directory, match))) return Join(directory, match);
  }
  return std::nullopt;
}

}  // namespace orb::posix
