// The host seam: everything the system needs from the machine it runs on.
// The system's code includes this header and never a host header of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/video_memory.h"

namespace orb::host {

// A DOS failure number ("53 File not found", "75 Path/File access error", ...); 0 is success.
using DosError = int;
inline constexpr DosError kOk = 0;

using FileHandle = int;
inline constexpr FileHandle kNoHandle = -1;

template <class T>
struct DosResult {
  T value{};
  DosError error = kOk;
  bool ok() const { return error == kOk; }
};

// Attribute bits of a directory entry, as a DOS find record carries them.
namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace attr

// An ordinary file that a wildcard name matched: its name as the directory holds it, and its
// attribute byte.
struct FoundFile {
  std::string name;
  std::uint8_t attributes = 0;
};

// The operating system's date and time of day.
struct DateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// What a diagnostic line says of a file whose call failed.
struct FailedFile {
  std::string host_path;  // whole, from the host's root; empty when the host cannot tell
  // The operating system's own words ("Permission denied"); empty when the host refused the call
  // by a rule of its own.
  std::string answer;
};

// DOS file services. Every name is a DOS name ("C:\NODELIST\NODELIST.123"); the host resolves it.
class FileServices {
 public:
  virtual ~FileServices() = default;

  virtual DosResult<FileHandle> OpenRead(std::string_view dos_name) = 0;
  // Creates the file, or truncates it when it exists.
  virtual DosResult<FileHandle> Create(std::string_view dos_name) = 0;
  // Opens for writing after the last byte; creates the file when it is missing.
  virtual DosResult<FileHandle> OpenAppend(std::string_view dos_name) = 0;
  // Creates a new file with a unique, hidden name that is to replace the file `dos_target` once
  // renamed over it, and gives its DOS name back in `dos_name`. It is made in the folder of
  // `dos_target` (beside the file a symbolic link there names), and takes that file's mode.
  virtual DosResult<FileHandle> CreateTemporary(std::string_view dos_target,
                                                std::string& dos_name) = 0;
  // Removes a file that CreateTemporary made, although it is hidden.
  virtual DosError RemoveTemporary(std::string_view dos_name) = 0;
  // Removes the files that CreateTemporary made in the folder `dos_directory` (as "D:\ARC\", or
  // "" for the current one) for processes that have ended: what a killed save left. Never fails;
  // a folder that cannot be read loses none.
  virtual void RemoveStaleTemporaries(std::string_view dos_directory) = 0;
  // Reads up to buffer.size() bytes; 0 bytes at the end of the file.
  virtual DosResult<std::size_t> Read(FileHandle file, std::span<char> buffer) = 0;
  // When the open file was last written, as the local date and time of the host's clock;
  // nothing when the host cannot tell (a handle not open, a time beyond what a local time
  // holds). Never a failure.
  virtual std::optional<DateTime> ModificationDate(FileHandle file) = 0;
  // Writes all bytes in one call, or fails and leaves none of them behind (unless another
  // program has since written after them).
  virtual DosError Write(FileHandle file, std::string_view bytes) = 0;
  // Makes what was written durable on the disk.
  virtual DosError Commit(FileHandle file) = 0;
  // Makes a file that another program wrote durable on the disk, whether or not that program
  // synced it: its bytes, and its entry in its folder as far as the host can sync a folder.
  virtual DosError MakeDurable(std::string_view dos_name) = 0;
  // Makes the entries of a folder ("D:\\NL\\", or "" for the current one) durable: what was
  // removed from it or renamed in it stays so after a power cut, as far as the host can sync a
  // folder.
  virtual DosError MakeFolderDurable(std::string_view dos_directory) = 0;
  // Whether a new file could be made in a folder ("D:\\SITE\\", or "" for the current one), as
  // a save makes one, asked before anything is typed for it: kOk, or why not. A host may refuse
  // by a rule of its own a folder that holds the system's programs, where nothing of a site
  // belongs, whoever the user is.
  virtual DosError CheckCanCreateIn(std::string_view dos_directory) = 0;
  // Takes the advisory lock of a file (made empty when missing, and left in place), waiting up to
  // `wait_milliseconds` while another process holds it. The lock lasts until the handle is
  // closed or the process ends, however it ends. No handle when another still holds it then.
  virtual DosResult<std::optional<FileHandle>> TakeLock(std::string_view dos_name,
                                                        int wait_milliseconds) = 0;
  virtual DosError Close(FileHandle file) = 0;
  // Deletes every ordinary file that matches the name (8.3 wildcards allowed in the last part).
  virtual DosError Delete(std::string_view dos_pattern) = 0;
  // Renames `from` to `to`, replacing `to` when it exists (unless it is read-only).
  virtual DosError Rename(std::string_view from, std::string_view to) = 0;
  virtual DosError MakeDirectory(std::string_view dos_name) = 0;
  // The attribute byte of the first entry matching the name; directories take part when
  // `attributes` holds attr::kDirectory, hidden entries when it holds attr::kHidden.
  virtual DosResult<std::uint8_t> FindFirst(std::string_view dos_pattern,
                                            std::uint8_t attributes) = 0;
  // The ordinary files (neither hidden nor directories) that match the name, in byte order; none
  // when nothing matches or the directory does not exist.
  virtual DosResult<std::vector<FoundFile>> FindFiles(std::string_view dos_pattern) = 0;
  // Current drive, 0 = A.
  virtual int CurrentDrive() = 0;
  // Selects a drive; a drive that does not exist leaves the current one selected.
  virtual void SelectDrive(int drive) = 0;
  // The host path that a DOS name stands for; the last part may not exist yet.
  virtual DosResult<std::string> HostPath(std::string_view dos_name) = 0;
  // Whether the name lies in the program folder, which the host holds by its host path, so that
  // the name is taken whole whatever its length (a probe does not cut it). A host that holds no
  // such folder answers false.
  virtual bool InProgramFolder(std::string_view dos_name) {
    static_cast<void>(dos_name);
    return false;
  }
  // For the diagnostic line of the call on `dos_name` that has just failed: the file's host path
  // and what the operating system answered.
  virtual FailedFile DescribeFailure(std::string_view dos_name) {
    static_cast<void>(dos_name);
    return {};
  }
};

// What the battery-backed clock answers: binary-coded decimal bytes.
struct RtcDate {
  std::uint8_t century = 0;
  std::uint8_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  bool stopped = false;
};

struct RtcTime {
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  bool stopped = false;
};

// A reading is nothing when the host could not read its clock or make a local time of it (a
// time beyond what the host's time type holds, say): the host never makes a date up.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::optional<RtcDate> ReadRtcDate() = 0;
  virtual std::optional<RtcTime> ReadRtcTime() = 0;
  virtual std::optional<DateTime> Now() = 0;
};

class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  // The running program file's full path in DOS form ("\OPT\ORB\orb"), case as on the host;
  // nothing when the host cannot tell.
  virtual std::optional<std::string> ProgramPath() = 0;
  // The command tail: on POSIX the arguments after the program name, joined by one blank each;
  // on Windows the raw rest of the command line after the program name, as DOS gave it.
  virtual std::string CommandLine() = 0;
};

// Whether standard input and standard output are the console or redirected away from it.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  virtual bool InputRedirected() = 0;
  virtual bool OutputRedirected() = 0;
  // Columns and rows of the terminal on standard output; nothing when it is not a terminal.
  virtual std::optional<std::pair<int, int>> TerminalSize() = 0;
  // Writes one line of our own (given without its end) to standard error, for cron's mail, an
  // output file or the journal; nothing when standard error is the terminal the screen is on.
  virtual void WriteDiagnostic(std::string_view line) = 0;
};

// Shows page 0 of the video memory: live on a terminal, or as a transcript of final rows.
class Display {
 public:
  virtual ~Display() = default;
  // Brings the display up to date; called before every key wait, pause and child process.
  virtual void Flush(const VideoMemory& video) = 0;
  // The top `rows` rows of page 0 are about to leave the screen (a scroll or a clear).
  virtual void RowsLeaving(const VideoMemory& video, int rows) = 0;
  // The top `rows` rows of page 0 are final as they stand; a transcript writes them now, so that
  // a run killed later leaves them. A live screen has nothing to do.
  virtual void RowsDone(const VideoMemory& video, int rows) {
    static_cast<void>(video);
    static_cast<void>(rows);
  }
  virtual void Bell() = 0;
  // The program ends: the last state is shown and the terminal given back as it was.
  virtual void Finish(const VideoMemory& video) = 0;
};

// A key as DOS reads it: a character, or code 0 and a scan code for an extended key.
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  bool extended() const { return code == 0; }
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for a key; nothing when standard input has ended.
  virtual std::optional<Key> WaitKey() = 0;
  // A key if one is waiting, without waiting.
  virtual std::optional<Key> PollKey() = 0;
  // Discards what a terminal holds typed ahead; the keys of a pipe are a script and stay.
  virtual void FlushTypeAhead() = 0;
  // Waits up to `milliseconds`, less when a key arrives (the key stays to be read).
  virtual void PauseUnlessKey(int milliseconds) = 0;
  // Waits until input is there, or has ended, and reads none of it: the key is left for the
  // next program to read, on a terminal and from a file or pipe alike.
  virtual void AwaitInputUnread() = 0;
  // The keyboard BIOS shift-flag byte; bit 7 is the Insert toggle.
  virtual std::uint8_t& ShiftFlags() = 0;
};

// A program word that the command runner found no program file for, in host text.
struct ProgramNotFound {
  std::string name;
  std::string searched;  // where it was looked for, in the host's words ("PATH /usr/bin:/bin")
};

// Runs one DOS command line, as the command interpreter did, and waits for it.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // What the program writes arrives through `output`, for the console to show. Fails with 5 for
  // a command line over 124 characters; a program that is not found is reported through
  // `output` ("Bad command or file name") and is not a failure. The exit status is ignored.
  virtual DosError Run(std::string_view command_line,
                       const std::function<void(std::string_view)>& output) = 0;
  // For the diagnostic line: the program the last Run did not find, and where it looked;
  // nothing when it found one.
  virtual std::optional<ProgramNotFound> LastProgramNotFound() { return std::nullopt; }
};

// Real time for what the display hardware paced: retrace waits and the steps of an animation.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SleepMicroseconds(long microseconds) = 0;
};

// Everything the system is given by its host.
struct Host {
  FileServices& files;
  Clock& clock;
  ProcessInfo& process;
  StandardStreams& streams;
  VideoMemory& video;
  Display& display;
  Keyboard& keyboard;
  CommandRunner& runner;
  Timer& timer;
};

}  // namespace orb::host
