/*
 * Answers what the archivers ask about files on disk: kind, size, time, content and the names a
 * pattern stands for. Names go through HostPath on their way to the C++ library, and those it
 * gives back return through NameOf. A caller learns of a failure from the result, such as an empty
 * optional or a null pointer, in some cases with a reason in `error`.
 */
#include "archivers/archive_files.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include "archivers/host_names.h"
#include "dos/dos_names.h"

namespace orb::archivers {

namespace fs = std::filesystem;

// Links are followed, so a link to a file is a file. A status that cannot be read, other than for
// a missing path, comes out as kOther.
PathKind KindOf(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(HostPath(path), error);
  if (status.type() == fs::file_type::not_found) return PathKind::kMissing;
  if (fs::is_directory(status)) return PathKind::kFolder;
  return fs::is_regular_file(status) ? PathKind::kFile : PathKind::kOther;
}

bool IsReadOnly(const std::string& path) {
  std::error_code error;
  const fs::perms perms = fs::status(HostPath(path), error).permissions();
  // A path whose status cannot be read counts as writable.
  return !error && (perms & fs::perms::owner_write) == fs::perms::none;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(HostPath(path), error);
  if (error) return std::nullopt;
  return size;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
  std::ifstream in(HostPath(path), std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return std::nullopt;
  }
  // Read into a string of the file's size: growing it as it fills would hold twice the file.
  std::string bytes;
  std::error_code size_error;
  const std::uintmax_t size = fs::file_size(HostPath(path), size_error);
  if (!size_error) bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank gives fewer bytes than its size: 60 read of 100 cuts the string to 60. That
  // short read also fails the stream, so the append below is skipped.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // A file that grew since its size was asked is read on to its end.
  if (in) bytes.append(std::istreambuf_iterator<char>(in), {});
  // Only a bad stream is an error, since a short read sets the end and fail bits alone.
  if (in.bad()) {
    error = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

namespace {

// A file read through the C++ library: its size as it was when opened.
class FileSource final : public ByteSource {
 public:
  FileSource(std::ifstream in, std::uint64_t size) : in_(std::move(in)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, std::size_t length, char* out) override {
    // Compared by subtraction, because offset + length could wrap around. With size 100 and offset
    // 90, a length of 20 is more than the 10 left.
    if (offset > size_ || length > size_ - offset) return false;
    // A failed read leaves its state bits set, and they would make every later read fail too.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(out, static_cast<std::streamsize>(length));
    return in_.good() && static_cast<std::size_t>(in_.gcount()) == length;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenForReading(const std::string& path, std::string& error) {
  std::ifstream in(HostPath(path), std::ios::binary);
  std::error_code size_error;
  const std::uintmax_t size = fs::file_size(HostPath(path), size_error);
  // A file without a known size is refused as well, since FileSource checks each read against it.
  if (!in || size_error) {
    error = "cannot be opened";
    return nullptr;
  }
  return std::make_unique<FileSource>(std::move(in), size);
}

std::optional<DosStamp> ModificationStamp(const std::string& path) {
  std::error_code error;
  const fs::file_time_type changed = fs::last_write_time(HostPath(path), error);
  if (error) return std::nullopt;
  // The file clock may have an epoch of its own, so the time is moved to the system clock first.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          fs::file_time_type::clock::to_sys(changed)));
  // The archiver runs one thread: localtime's shared result is read before anything else.
  const std::tm* local = std::localtime(&seconds);
  if (local == nullptr) return std::nullopt;
  // The C library counts years from 1900 and months from 0: 95 and 0 stand for January 1995.
  return PackDosStamp(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour,
                      local->tm_min, local->tm_sec);
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = HostPath(path).parent_path();
  return folder.empty() ? std::string(".") : NameOf(folder);
}

bool RemoveFile(const std::string& path, std::string& error) {
  std::error_code failure;
  if (fs::remove(HostPath(path), failure)) return true;
  // The library's remove gives false without an error code when there was no such file.
  error = failure ? failure.message() : "it is gone";
  return false;
}

std::vector<std::string> MatchingFiles(const std::string& name) {
  const std::string_view folder = dos::DirectoryPart(name);
  const std::string_view pattern = std::string_view(name).substr(folder.size());
  // A plain name is returned without a look at the disk, so the caller has to deal with a missing
  // file.
  if (!dos::HasWildcards(pattern)) return {name};
  std::vector<std::string> matches;
  std::error_code error;
  const fs::path listed = folder.empty() ? fs::path(".") : HostPath(std::string(folder));
  // A folder that cannot be opened gives an empty range, and so no matches.
  for (const fs::directory_entry& entry : fs::directory_iterator(listed, error)) {
    const std::string entry_name = NameOf(entry.path().filename());
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && dos::Matches83(pattern, entry_name)) {
      // The folder is put back as it was typed, so the matches can be opened and reported like
      // plain names.
      matches.push_back(std::string(folder) + entry_name);
    }
  }
  // The library lists a folder in no particular order.
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace orb::archivers
