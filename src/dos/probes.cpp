#include "dos/probes.h"

#include <algorithm>

#include "dos/dos_names.h"
#include "dos/failures.h"

namespace orb::dos {

namespace {

// What the probe hands to the host: up to PROBE_NAME_MAX characters, ending at a NUL. A name in
// the program folder, whose host path may be of any length, is handed on whole.
std::string_view ProbeName(host::FileServices& files, std::string_view name) {
  const std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  if (files.InProgramFolder(name)) return name;
  return name.substr(0, std::min(name.size(), PROBE_NAME_MAX));
}

bool DriveExists(host::FileServices& files, char letter) {
  const int current = files.CurrentDrive();
  const int requested = (static_cast<unsigned char>(letter) & 0x1F) - 1;
  if (requested == current) return true;
  files.SelectDrive(requested);
  if (files.CurrentDrive() == current) return false;
  files.SelectDrive(current);
  return true;
}

}  // namespace

bool FileExists(host::FileServices& files, std::string_view name) {
  return ExamineFile(files, name, [](host::FileHandle) {});
}

bool ExamineFile(host::FileServices& files, std::string_view name,
                 const std::function<void(host::FileHandle)>& examine) {
  const std::string_view probe = ProbeName(files, name);
  if (probe.empty()) return false;
  const auto opened = files.OpenRead(probe);
  if (!opened.ok()) return false;
  examine(opened.value);
  files.Close(opened.value);
  return true;
}

std::optional<UnopenedFile> WhyNotOpened(host::FileServices& files, std::string_view name) {
  const std::string_view probe = ProbeName(files, name);
  if (probe.empty()) return UnopenedFile{FILE_NOT_FOUND, {}};
  const auto opened = files.OpenRead(probe);
  if (opened.ok()) {
    files.Close(opened.value);
    return std::nullopt;
  }
  return UnopenedFile{opened.error, files.DescribeFailure(probe)};
}

bool IsMissing(host::DosError error) {
  return error == FILE_NOT_FOUND || error == PATH_NOT_FOUND;
}

bool DirExists(host::FileServices& files, std::string_view name) {
  const std::string_view probe = ProbeName(files, name);
  if (probe.empty()) return false;
  if (HasWildcards(probe)) return false;
  if (probe == "\\") return true;
  // Any byte before the colon names a drive here, by its low five bits as DriveExists takes
  // it, so this is not DrivePrefix, which wants a letter.
  if (probe.size() >= 2 && probe[1] == ':' && (probe.size() == 2 || probe.substr(2) == "\\")) {
    return DriveExists(files, probe[0]);
  }
  const auto found = files.FindFirst(probe, host::attr::kDirectory);
  return found.ok() && (found.value & host::attr::kDirectory) != 0;
}

std::string ProgramPath(host::ProcessInfo& process) {
  const auto path = process.ProgramPath();
  if (!path) return {};
  return UpperCase(*path);
}

}  // namespace orb::dos
