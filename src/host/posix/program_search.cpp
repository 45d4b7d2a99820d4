#include "host/posix/program_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dos/dos_names.h"

namespace orb::platform {

namespace {

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

std::vector<std::string> SearchDirectories(std::string_view search_path) {
  std::vector<std::string> directories;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = search_path.find(':', start);
    // Without a further colon the length is huge and substr clips it to the end. "/bin::/usr"
    // gives "/bin", "." and "/usr"; an empty value gives one ".".
    const std::string directory(search_path.substr(start, colon - start));
    directories.push_back(directory.empty() ? "." : directory);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return directories;
}

bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  // Directories often carry execute permission too, so the file type is checked as well.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindInDirectory(const std::string& directory, std::string_view name) {
  const std::string exact = Join(directory, name);
  if (IsExecutableFile(exact)) return exact;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(stream)) {
    if (EqualsIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  closedir(stream);
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    if (IsExecutableFile(Join(directory, match))) return Join(directory, match);
  }
  return std::nullopt;
}

}  // namespace orb::platform
