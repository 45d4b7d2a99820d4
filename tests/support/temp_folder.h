// A real folder for one test, removed with everything in it when the test ends. It is made under
// TMPDIR when that is set, else in memory under /dev/shm when that may be written and run from,
// else under the system's temp directory.
#pragma once

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orb::testing {

// Where the tests' temporary folders go.
inline std::filesystem::path TempBase() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') return std::filesystem::temp_directory_path();
  struct statvfs memory {};
  if (access("/dev/shm", W_OK | X_OK) == 0 && statvfs("/dev/shm", &memory) == 0 &&
      (memory.f_flag & ST_NOEXEC) == 0 && (memory.f_flag & ST_RDONLY) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path();
}

class TempFolder {
 public:
  TempFolder() {
    std::string name = (TempBase() / "orb-test-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + name);
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes a file (parent folders included) at a path relative to the folder. It bears the time
  // of the tests' clock, as a file written at that time would: under scripts/date-sweep's clock
  // the disk would give it the real time, and a nodelist dated long before the day its number
  // names is taken for an earlier year's.
  void Put(const std::string& relative, std::string_view bytes = "x") const {
    PutWithDiskTime(relative, bytes);
    std::error_code ignored;
    std::filesystem::last_write_time(path_ / relative,
                                     std::filesystem::file_time_type::clock::now(), ignored);
  }

  // Writes a file as Put does, but leaves it the time the disk gave it: the real time, also under
  // scripts/date-sweep's clock, as a file that a program makes during the test gets.
  void PutWithDiskTime(const std::string& relative, std::string_view bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::ssize(bytes));
  }

  void PutDirectory(const std::string& relative) const {
    std::filesystem::create_directories(path_ / relative);
  }

  // Clears the owner-write bit: that bit alone is what counts as DOS read-only.
  void MakeReadOnly(const std::string& relative) const {
    std::filesystem::permissions(path_ / relative, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }

  std::string Read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The host path of a name in the folder.
  std::string Host(const std::string& relative = "") const { return (path_ / relative).string(); }

  // Everything in the folder: relative path -> file bytes, or "<dir>" for a folder.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      const std::string relative = entry.path().lexically_relative(path_).string();
      if (entry.is_directory()) {
        entries[relative] = "<dir>";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        entries[relative].assign(std::istreambuf_iterator<char>(in), {});
      }
    }
    return entries;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orb::testing
