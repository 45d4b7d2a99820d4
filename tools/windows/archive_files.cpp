/*
 * Wraps the file system calls the archivers need and reports trouble through an empty optional, a
 * kind, or false with a reason. Looking up, reading and listing leave the disk as it is; only
 * ReplaceWholeFile and RemoveFile change it. No function keeps state between calls, so each one
 * asks the disk afresh.
 */
#include "windows/archive_files.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dos/dos_names.h"

namespace orb::archivers {

namespace fs = std::filesystem;

// Links are followed, so a link to a missing file is kMissing; a path whose status cannot be read
// falls under kOther.
PathKind KindOf(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return PathKind::kMissing;
  return fs::is_regular_file(status) ? PathKind::kFile : PathKind::kOther;
}

bool IsReadOnly(const std::string& path) {
  std::error_code error;
  const fs::perms perms = fs::status(path, error).permissions();
  // A status that cannot be read counts as writable.
  return !error && (perms & fs::perms::owner_write) == fs::perms::none;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
  // In text mode Windows would fold CR LF into LF and stop at a 0x1A, the byte that opens every
  // ARC header.
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return std::nullopt;
  }
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    error = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

std::optional<DosStamp> ModificationStamp(const std::string& path) {
  std::error_code error;
  const fs::file_time_type changed = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  // The file clock may have its own epoch and tick, so the time goes through to_sys and a cast to
  // the duration that to_time_t takes.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          fs::file_time_type::clock::to_sys(changed)));
  // The archiver runs one thread: localtime's shared result is read before anything else.
  const std::tm* local = std::localtime(&seconds);
  if (local == nullptr) return std::nullopt;
  // tm counts years from 1900 and months from 0: 90 and 0 stand for January 1990.
  return PackDosStamp(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour,
                      local->tm_min, local->tm_sec);
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  const fs::path target(path);
  // A name of the archive's own folder that nothing else uses; left over only by a crash.
  fs::path temporary;
  for (int attempt = 0;; ++attempt) {
    temporary = target;
    // Adding 100000 and dropping the first digit pads the number to five digits: attempt 7 gives
    // PK00007.TMP. After 99999 the names would repeat.
    temporary.replace_filename("PK" + std::to_string(100000 + attempt).substr(1) + ".TMP");
    std::error_code ignored;
    // symlink_status looks at a link itself, so even one that leads nowhere counts as taken.
    if (!fs::exists(fs::symlink_status(temporary, ignored))) break;
    if (attempt == 99999) {
      error = "no temporary file name is free beside it";
      return false;
    }
  }
  {
    std::ofstream out(temporary, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, so the one test below catches a failed open, write or flush.
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      error = "cannot be written (" + temporary.filename().string() + " failed)";
      return false;
    }
  }
  std::error_code failure;
  std::error_code missing;
  const fs::file_status old = fs::status(target, missing);
  // Set before the rename, so that a failure here skips the rename and leaves the old file in
  // place.
  if (fs::exists(old)) fs::permissions(temporary, old.permissions(), failure);
  if (!failure) fs::rename(temporary, target, failure);
  if (failure) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    error = "cannot be replaced: " + failure.message();
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path, std::string& error) {
  std::error_code failure;
  // remove returns false without an error when there was nothing to remove.
  if (fs::remove(path, failure)) return true;
  error = failure ? failure.message() : "it is gone";
  return false;
}

std::vector<std::string> MatchingFiles(const std::string& name) {
  const std::string_view folder = platform::DirectoryPart(name);
  const std::string_view pattern = std::string_view(name).substr(folder.size());
  // A plain name is passed on without a look at the disk; the caller finds out whether it exists.
  if (!platform::HasWildcards(pattern)) return {name};
  std::vector<std::string> matches;
  std::error_code error;
  const fs::path listed = folder.empty() ? fs::path(".") : fs::path(std::string(folder));
  // A folder that cannot be opened gives an end iterator, and so no matches.
  for (const fs::directory_entry& entry : fs::directory_iterator(listed, error)) {
    const std::string entry_name = entry.path().filename().string();
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && platform::Matches83(pattern, entry_name)) {
      matches.push_back(std::string(folder) + entry_name);
    }
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace orb::archivers
