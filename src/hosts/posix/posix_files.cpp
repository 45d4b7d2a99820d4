#include "hosts/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "dos/dos_names.h"
#include "dos/failures.h"
#include "hosts/posix/errno_map.h"
#include "hosts/posix/file_lock.h"
#include "hosts/posix/host_folders.h"
#include "hosts/posix/posix_clock.h"
#include "hosts/posix/posix_process.h"
#include "hosts/shared/file_search.h"
#include "hosts/shared/name_rules.h"
#include "text/cp437.h"

namespace orb::posix {

namespace {

// DOS gives handles 0-4 to its standard devices; a program's own files start at 5.
constexpr host::FileHandle kFirstHandle = 5;

// The entry names of a directory that match an 8.3 pattern, in byte order; only those are kept,
// however large the directory. A host name is matched in its code page 437 form; one that has
// none (not UTF-8, or a character without a symbol) matches no pattern.
host::DosResult<std::vector<std::string>> ListMatching(const std::string& directory,
                                                       std::string_view pattern,
                                                       const FolderDescriptor* held = nullptr) {
  host::DosResult<std::vector<std::string>> result;
  result.error = ForEachEntry(
      directory,
      [&](std::string_view name) {
        const std::optional<std::string> dos_name = text::cp437::TextFromUtf8(name);
        if (dos_name && dos::Matches83(pattern, *dos_name)) result.value.emplace_back(name);
        return true;
      },
      held);
  std::sort(result.value.begin(), result.value.end());
  return result;
}

// The folder part of a host path: "" for a name in the current directory.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The last part of a host path.
std::string LeafOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The file a name stands for at the end of its symbolic links: the place itself when it is no
// link, or a link that leads nowhere.
FilePlace FinalPlace(FilePlace place) {
  const NameAt at = place.At();
  struct stat status {};
  if (fstatat(at.folder, at.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISLNK(status.st_mode)) {
    return place;
  }
  char* final_path = realpath(place.Path().c_str(), nullptr);
  if (final_path == nullptr) return place;
  const std::string path = final_path;
  std::free(final_path);
  return {ParentOf(path), nullptr, LeafOf(path)};
}

// The stamp of a folder now; one that cannot be taken matches no listing.
DirectoryStamp StampOf(const FilePlace& place) {
  struct stat status {};
  if (place.folder ? fstat(place.folder->fd(), &status) != 0
                   : stat(HostDirectoryName(place.directory), &status) != 0) {
    return {};
  }
  return DirectoryStamp::Of(status);
}

// fsync, again when a signal cuts it short; 0 or the errno. EINVAL is a file system that has
// nothing to sync (one kept in memory): what it holds is as durable as it gets.
int SyncDescriptor(int fd) {
  int status;
  do {
    status = fsync(fd);
  } while (status != 0 && errno == EINTR);
  return status == 0 || errno == EINVAL ? 0 : errno;
}

// Makes a rename survive a crash: 0 or the errno. A host that cannot open a directory to sync
// it loses nothing else.
int SyncDirectory(const FilePlace& place) {
  const int fd = OpenFolder(place.directory, place.folder.get());
  if (fd < 0) return 0;
  const int error_number = SyncDescriptor(fd);
  close(fd);
  return error_number;
}

// A disk that fills up takes part of a write before it refuses the rest. That part goes again,
// so a log never keeps half a line; only when nobody has written behind it since, so that the
// line of another program appending to the same log is never cut.
void TakeBack(int fd, off_t start, std::size_t written) {
  struct stat status {};
  if (start < 0 || fstat(fd, &status) != 0) return;
  if (status.st_size != start + static_cast<off_t>(written)) return;
  if (ftruncate(fd, start) == 0) lseek(fd, start, SEEK_SET);
}

// What a search is for: the name as it resolved, the entry it names, and the listing of its
// folder. It refers to `resolved`, which must outlive it.
hosts::SearchTarget SearchTargetOf(const host::DosResult<ResolvedName>& resolved) {
  const ResolvedName& target = resolved.value;
  const auto described = [](const std::string& name, const std::optional<HostEntry>& entry) {
    return entry ? std::optional<hosts::SearchEntry>({text::cp437::TextFromUtf8(name),
                                                      entry->Attributes(name), entry->special,
                                                      entry->regular})
                 : std::nullopt;
  };
  return {
      resolved.error, target.name, described(target.leaf, target.entry),
      hosts::ListingOf<std::string>(
          [&target](std::string_view pattern) { return ListMatching(target.directory, pattern); },
          [&target, described](const std::string& name) {
            return described(name, HostEntry::Of(Join(target.directory, name)));
          })};
}

}  // namespace

PosixFiles::PosixFiles(dos::DriveTable drives) : resolver_(std::move(drives)) {}

PosixFiles::~PosixFiles() {
  for (const auto& [handle, file] : open_files_) close(file.fd);
}

host::DosResult<host::FileHandle> PosixFiles::Open(const NameAt& name, int flags) {
  // Without waiting: what has replaced the file since it was resolved may be a FIFO or a device.
  const int fd = OpenRetrying(name, flags | O_NONBLOCK);
  if (fd < 0) {
    // The directory was found while resolving; when a new file cannot be made, it is gone.
    return {host::kNoHandle, DosErrorFromErrno(errno, (flags & O_CREAT) != 0)};
  }
  const host::DosResult<host::FileHandle> opened = Adopt(fd);
  // Of the flags F_SETFL sets, the file was opened with O_APPEND at most: one call drops
  // O_NONBLOCK and keeps the rest.
  if (opened.ok()) fcntl(fd, F_SETFL, flags & O_APPEND);
  return opened;
}

host::DosResult<host::FileHandle> PosixFiles::Adopt(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error_number = errno;
    close(fd);
    return {host::kNoHandle, DosErrorFromErrno(error_number)};
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return {host::kNoHandle, dos::PATH_FILE_ACCESS_ERROR};
  }
  host::FileHandle handle = kFirstHandle;
  while (open_files_.contains(handle)) ++handle;
  open_files_[handle] = {
      fd, {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}};
  return {handle, host::kOk};
}

bool PosixFiles::IsOpen(const FileId& id) const {
  return std::any_of(open_files_.begin(), open_files_.end(),
                     [&](const auto& open_file) { return open_file.second.id == id; });
}

host::DosResult<host::FileHandle> PosixFiles::OpenRead(std::string_view dos_name) {
  ForgetSystemError();
  const host::DosResult<Resolved> resolved = resolver_.ResolveFile(dos_name, dos::FILE_NOT_FOUND);
  if (!resolved.ok()) return {host::kNoHandle, resolved.error};
  if (!resolved.value.entry) return {host::kNoHandle, dos::FILE_NOT_FOUND};
  if (resolved.value.entry->special) return {host::kNoHandle, dos::PATH_FILE_ACCESS_ERROR};
  return Open(resolved.value.At(), O_RDONLY);
}

host::DosResult<host::FileHandle> PosixFiles::OpenForWriting(std::string_view dos_name, int flags) {
  const host::DosResult<Resolved> resolved = resolver_.ResolveFile(dos_name, dos::BAD_FILE_NAME);
  if (!resolved.ok()) return {host::kNoHandle, resolved.error};
  const std::optional<Entry>& entry = resolved.value.entry;
  if (entry && (entry->directory || entry->read_only || entry->special)) {
    return {host::kNoHandle, dos::PATH_FILE_ACCESS_ERROR};
  }
  const host::DosResult<host::FileHandle> opened = Open(resolved.value.At(), flags | O_CREAT);
  if (!entry || entry->regular) {
    resolver_.Follow(resolved.value.directory, resolved.value.stamp, "", resolved.value.leaf);
  } else {
    resolver_.ForgetListings();  // a dangling link: the file was made where it leads
  }
  return opened;
}

host::DosResult<host::FileHandle> PosixFiles::Create(std::string_view dos_name) {
  return OpenForWriting(dos_name, O_RDWR | O_TRUNC);
}

host::DosResult<host::FileHandle> PosixFiles::OpenAppend(std::string_view dos_name) {
  return OpenForWriting(dos_name, O_WRONLY | O_APPEND);
}

host::DosResult<host::FileHandle> PosixFiles::CreateTemporary(std::string_view dos_target,
                                                              std::string& dos_name) {
  const host::DosResult<Resolved> resolved = resolver_.ResolveFile(dos_target, dos::BAD_FILE_NAME);
  if (!resolved.ok()) return {host::kNoHandle, resolved.error};
  // Beside the file that a symbolic link names, so that the rename replaces that file on its own
  // disk and the link stays a link.
  const FilePlace replaced = FinalPlace(resolved.value.Place());
  if (TemporaryFiles::RemoveStale(replaced.directory, replaced.folder.get())) {
    resolver_.ForgetListings();
  }
  const DirectoryStamp before = StampOf(replaced);
  ending_signals_.Hold();
  FilePlace made{replaced.directory, replaced.folder, {}};
  const int fd = temporaries_.Make(made);
  if (fd < 0) {
    const int error_number = errno;
    ending_signals_.Release();
    // Every name drawn was taken.
    if (error_number == EEXIST) return {host::kNoHandle, dos::PATH_FILE_ACCESS_ERROR};
    return {host::kNoHandle, DosErrorFromErrno(error_number, true)};
  }
  resolver_.Follow(made.directory, before, "", made.leaf);
  host::DosResult<host::FileHandle> opened = Adopt(fd);
  if (!opened.ok()) {
    resolver_.ForgetListings();
    const NameAt at = made.At();
    unlinkat(at.folder, at.c_str(), 0);
    ending_signals_.Release();
    return opened;
  }
  TemporaryFiles::TakeOverModeAndOwner(fd, replaced.At());
  dos_name = TemporaryFiles::DosName(dos_target, made.leaf);
  temporaries_.Add(dos_name, made, open_files_.at(opened.value).id);
  return opened;
}

host::DosResult<std::size_t> PosixFiles::Read(host::FileHandle file, std::span<char> buffer) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return {0, dos::BAD_FILE_NUMBER};
  ssize_t count;
  do {
    count = read(open_file->second.fd, buffer.data(), buffer.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return {0, DosErrorFromErrno(errno)};
  return {static_cast<std::size_t>(count), host::kOk};
}

std::optional<host::DateTime> PosixFiles::ModificationDate(host::FileHandle file) {
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return std::nullopt;
  struct stat status {};
  if (fstat(open_file->second.fd, &status) != 0) return std::nullopt;
  return LocalDateTime(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
}

host::DosError PosixFiles::Write(host::FileHandle file, std::string_view bytes) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return dos::BAD_FILE_NUMBER;
  const int fd = open_file->second.fd;
  std::size_t done = 0;
  off_t start = 0;  // where the first byte went
  while (done < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count > 0) {
      if (done == 0) start = lseek(fd, 0, SEEK_CUR) - count;
      done += static_cast<std::size_t>(count);
      continue;
    }
    // A count of 0 is the host taking nothing and saying nothing: no room.
    const host::DosError error = count < 0 ? DosErrorFromErrno(errno) : dos::DISK_FULL;
    if (done > 0) TakeBack(fd, start, done);
    return error;
  }
  return host::kOk;
}

host::DosError PosixFiles::Commit(host::FileHandle file) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return dos::BAD_FILE_NUMBER;
  int status;
  do {
    status = fsync(open_file->second.fd);
  } while (status != 0 && errno == EINTR);
  return status == 0 ? host::kOk : DosErrorFromErrno(errno);
}

host::DosError PosixFiles::MakeDurable(std::string_view dos_name) {
  ForgetSystemError();
  const host::DosResult<Resolved> resolved = resolver_.ResolveFile(dos_name, dos::FILE_NOT_FOUND);
  if (!resolved.ok()) return resolved.error;
  if (!resolved.value.entry) return dos::FILE_NOT_FOUND;
  if (!resolved.value.entry->regular) return dos::PATH_FILE_ACCESS_ERROR;
  // Read-only is enough for fsync; the file may be one this process may not write.
  const FilePlace place = resolved.value.Place();
  const int fd = OpenRetrying(place.At(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return DosErrorFromErrno(errno);
  int error_number = SyncDescriptor(fd);
  close(fd);
  // The file's entry is in its own folder, which a symbolic link may name elsewhere.
  const FilePlace final_place = FinalPlace(place);
  if (error_number == 0 && final_place.Path() != place.Path()) {
    error_number = SyncDirectory(final_place);
  }
  if (error_number == 0) error_number = SyncDirectory(place);
  if (error_number != 0) return DosErrorFromErrno(error_number);
  return host::kOk;
}

host::DosError PosixFiles::MakeFolderDurable(std::string_view dos_directory) {
  ForgetSystemError();
  // A name in the folder resolves the folder itself; the name need not exist.
  const host::DosResult<Resolved> resolved =
      resolver_.ResolveFile(std::string(dos_directory) + "X", dos::BAD_FILE_NAME);
  if (!resolved.ok()) return resolved.error;
  if (const int error_number = SyncDirectory(resolved.value.Place()); error_number != 0) {
    return DosErrorFromErrno(error_number);
  }
  return host::kOk;
}

namespace {

// The folders that hold the system's programs: a site's files never belong there, and a program
// started from one without a link has no site folder of its own.
bool HoldsTheSystemsPrograms(const std::string& directory) {
  char* real = realpath(directory.c_str(), nullptr);
  if (real == nullptr) return false;
  const std::string path = real;
  std::free(real);
  for (const char* system : {"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/local/bin",
                             "/usr/local/sbin", "/usr/games", "/usr/local/games"}) {
    if (path == system) return true;
  }
  return false;
}

}  // namespace

host::DosError PosixFiles::CheckCanCreateIn(std::string_view dos_directory) {
  ForgetSystemError();
  const host::DosResult<Resolved> resolved =
      resolver_.ResolveFile(std::string(dos_directory) + "X", dos::BAD_FILE_NAME);
  if (!resolved.ok()) return resolved.error;
  const std::string directory =
      resolved.value.directory.empty() ? std::string(".") : resolved.value.directory;
  if (HoldsTheSystemsPrograms(directory)) return dos::PATH_FILE_ACCESS_ERROR;
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return DosErrorFromErrno(errno, errno == ENOENT);
  }
  return host::kOk;
}

host::DosResult<std::optional<host::FileHandle>> PosixFiles::TakeLock(std::string_view dos_name,
                                                                      int wait_milliseconds) {
  ForgetSystemError();
  const host::DosResult<host::FileHandle> opened = OpenForWriting(dos_name, O_RDWR);
  if (!opened.ok()) return {std::nullopt, opened.error};
  switch (LockExclusively(open_files_.at(opened.value).fd, wait_milliseconds)) {
    case LockWait::Taken:
      return {opened.value, host::kOk};
    case LockWait::Busy:
      Close(opened.value);
      return {std::nullopt, host::kOk};
    case LockWait::Failed:
      break;
  }
  const host::DosError error = DosErrorFromErrno(errno);
  Close(opened.value);
  return {std::nullopt, error};
}

host::DosError PosixFiles::Close(host::FileHandle file) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return dos::BAD_FILE_NUMBER;
  const int fd = open_file->second.fd;
  open_files_.erase(open_file);
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  if (close(fd) != 0 && errno != EINTR) return DosErrorFromErrno(errno);
  return host::kOk;
}

host::DosError PosixFiles::DeleteEntry(const FilePlace& place, const Entry& entry,
                                       DirectoryStamp& stamp) {
  if (entry.directory || entry.read_only || entry.special) return dos::PATH_FILE_ACCESS_ERROR;
  if (IsOpen(entry.id)) return dos::FILE_ALREADY_OPEN;
  const NameAt at = place.At();
  if (unlinkat(at.folder, at.c_str(), 0) != 0) return DosErrorFromErrno(errno);
  stamp = resolver_.Follow(place.directory, stamp, place.leaf, "");
  if (temporaries_.Forget(entry.id)) ending_signals_.Release();
  return host::kOk;
}

host::DosError PosixFiles::Delete(std::string_view dos_pattern) {
  const host::DosResult<Resolved> resolved = resolver_.Resolve(dos_pattern);
  const Resolved& target = resolved.value;
  const hosts::Deletion deletion =
      hosts::DeletionOf(resolved.error, target.name, target.leaf.empty(), target.entry.has_value());
  if (deletion.refused != host::kOk) return deletion.refused;
  if (!deletion.pattern) {
    if (IsHiddenHostName(target.leaf) && !temporaries_.Contains(target.entry->id)) {
      return dos::FILE_NOT_FOUND;
    }
    DirectoryStamp stamp = target.stamp;
    return DeleteEntry(target.Place(), *target.entry, stamp);
  }
  const host::DosResult<std::vector<std::string>> names =
      ListMatching(target.directory, target.name.components.back(), target.folder.get());
  if (!names.ok()) return names.error == dos::PATH_NOT_FOUND ? dos::FILE_NOT_FOUND : names.error;
  bool matched = false;
  DirectoryStamp stamp = target.stamp;
  // Matches83 takes valid 8.3 names only, so dot files never take part.
  for (const std::string& name : names.value) {
    const FilePlace place{target.directory, target.folder, name};
    const NameAt at = place.At();
    const std::optional<Entry> entry = Entry::At(at.folder, at.c_str());
    if (!entry || !entry->regular) continue;
    matched = true;
    // DOS stops at the first file it may not delete; the ones before it are gone already.
    if (const host::DosError error = DeleteEntry(place, *entry, stamp); error != host::kOk)
      return error;
  }
  return matched ? host::kOk : dos::FILE_NOT_FOUND;
}

host::DosError PosixFiles::Rename(std::string_view from, std::string_view to) {
  // A temporary file of ours is where it was made, which is beside the file it replaces.
  FilePlace source_place;
  DirectoryStamp source_stamp;
  FileId source_id;
  if (const TemporaryFiles::Temporary* temporary = temporaries_.Find(from)) {
    source_place = temporary->place;
    source_stamp = StampOf(source_place);
    source_id = temporary->id;
  } else {
    const host::DosResult<Resolved> source = resolver_.ResolveFile(from, dos::FILE_NOT_FOUND);
    if (!source.ok()) return source.error;
    if (!source.value.entry) return dos::FILE_NOT_FOUND;
    // A folder renamed takes the names under it along: none is held where it stood.
    if (source.value.entry->directory) resolver_.ReleaseHeld();
    source_place = source.value.Place();
    source_stamp = source.value.stamp;
    source_id = source.value.entry->id;
  }
  const host::DosResult<Resolved> target = resolver_.ResolveFile(to, dos::BAD_FILE_NAME);
  if (!target.ok()) return target.error;
  const std::optional<Entry>& replaced = target.value.entry;
  if (replaced && (replaced->directory || replaced->read_only || replaced->special)) {
    return dos::PATH_FILE_ACCESS_ERROR;
  }
  // Through a symbolic link the file it names is replaced; the link stays.
  const FilePlace target_place = FinalPlace(target.value.Place());
  const bool through_link = target_place.Path() != target.value.Path();
  const DirectoryStamp target_stamp = through_link ? StampOf(target_place) : target.value.stamp;
  const NameAt source_at = source_place.At();
  const NameAt target_at = target_place.At();
  if (renameat(source_at.folder, source_at.c_str(), target_at.folder, target_at.c_str()) != 0) {
    return DosErrorFromErrno(errno);
  }
  if (source_stamp.device == target_stamp.device && source_stamp.inode == target_stamp.inode) {
    resolver_.Follow(target_place.directory, target_stamp, source_place.leaf, target_place.leaf);
  } else {
    resolver_.Follow(source_place.directory, source_stamp, source_place.leaf, "");
    resolver_.Follow(target_place.directory, target_stamp, "", target_place.leaf);
  }
  // Under its new name the file is an ordinary one.
  const bool was_temporary = temporaries_.Forget(source_id);
  SyncDirectory(target_place);
  if (was_temporary) ending_signals_.Release();
  return host::kOk;
}

host::DosError PosixFiles::MakeDirectory(std::string_view dos_name) {
  const host::DosResult<Resolved> resolved = resolver_.ResolveFile(dos_name, dos::BAD_FILE_NAME);
  if (!resolved.ok()) return resolved.error;
  if (resolved.value.entry) return dos::PATH_FILE_ACCESS_ERROR;
  const NameAt at = resolved.value.At();
  if (mkdirat(at.folder, at.c_str(), 0777) != 0) return DosErrorFromErrno(errno, true);
  // The new folder may spell a name exactly that a held folder was found for ignoring case.
  resolver_.ReleaseHeld();
  resolver_.Follow(resolved.value.directory, resolved.value.stamp, "", resolved.value.leaf);
  return host::kOk;
}

host::DosResult<std::uint8_t> PosixFiles::FindFirst(std::string_view dos_pattern,
                                                    std::uint8_t attributes) {
  const host::DosResult<Resolved> resolved = resolver_.ResolveToSearch(dos_pattern);
  return hosts::FindFirstIn(SearchTargetOf(resolved), attributes);
}

host::DosResult<std::vector<host::FoundFile>> PosixFiles::FindFiles(std::string_view dos_pattern) {
  const host::DosResult<Resolved> resolved = resolver_.ResolveToSearch(dos_pattern);
  return hosts::FindFilesIn(SearchTargetOf(resolved));
}

int PosixFiles::CurrentDrive() {
  return resolver_.drives().current_drive();
}

void PosixFiles::SelectDrive(int drive) {
  resolver_.drives().Select(drive);
}

host::DosResult<std::string> PosixFiles::HostPath(std::string_view dos_name) {
  const host::DosResult<Resolved> resolved = resolver_.Resolve(dos_name);
  if (!resolved.ok()) return {{}, resolved.error};
  std::string path = resolved.value.Path();
  if (resolved.value.name.trailing_separator && path.back() != '/') path += '/';
  return {path, host::kOk};
}

host::FailedFile PosixFiles::DescribeFailure(std::string_view dos_name) {
  host::FailedFile failed;
  // The answer first: resolving the name is a call of its own.
  if (const int error_number = LastSystemError(); error_number != 0) {
    failed.answer = std::strerror(error_number);
  }
  const host::DosResult<std::string> path = HostPath(dos_name);
  if (!path.ok()) return failed;
  failed.host_path =
      path.value.starts_with('/') ? path.value : Join(CurrentHostDirectory(), path.value);
  return failed;
}

void PosixFiles::PinProgramFolder(const std::string& host_directory) {
  resolver_.PinProgramFolder(host_directory);
}

bool PosixFiles::InProgramFolder(std::string_view dos_name) {
  return resolver_.InProgramFolder(dos_name);
}

// Delete knows the temporaries this object made, hidden as they are; one made beside the file
// that a link names is found where it was made.
void PosixFiles::RemoveStaleTemporaries(std::string_view dos_directory) {
  // Any name in the folder resolves its folder parts; the wildcard keeps it from being a file.
  const host::DosResult<Resolved> resolved = resolver_.Resolve(std::string(dos_directory) + "*");
  if (!resolved.ok()) return;
  const ResolvedName& folder = resolved.value;
  if (TemporaryFiles::RemoveStale(folder.directory, folder.folder.get())) {
    resolver_.ForgetListings();
  }
}

host::DosError PosixFiles::RemoveTemporary(std::string_view dos_name) {
  host::DosError error = dos::FILE_NOT_FOUND;
  if (const TemporaryFiles::Temporary* temporary = temporaries_.Find(dos_name)) {
    const FilePlace place = temporary->place;
    const FileId id = temporary->id;
    const NameAt at = place.At();
    const std::optional<Entry> entry = Entry::At(at.folder, at.c_str());
    DirectoryStamp stamp = StampOf(place);
    if (entry && entry->id == id) error = DeleteEntry(place, *entry, stamp);
  } else {
    error = Delete(dos_name);
  }
  // Removed or not, the save is over; the program must not stay deaf to signals.
  ending_signals_.Release();
  return error;
}

}  // namespace orb::posix
