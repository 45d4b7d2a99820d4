// The POSIX resolver on arbitrary DOS names, in a fresh temporary folder mapped as drive D: (and
// its folder C as drive C:) that is also the current directory. The input is a list of records
// ended by NUL bytes, each an operation letter and a name:
//   F f  FindFirst (f with directories and hidden entries)   H  HostPath
//   X    DirExists   E  FileExists   O  open, read, close    C  create, write, close
//   A    append, close   M  make a directory   D  delete     R  rename to the next record's name
//   T    temporary file in the named directory, removed again     S  select drive (name's byte)
// Lookups take any name; whatever opens, writes or deletes takes only names that stay inside the
// folder (drive C:, D: or relative, and no "." or ".." part), so nothing outside is touched.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "current_directory.h"
#include "dos/dos_names.h"
#include "dos/drive_table.h"
#include "dos/failures.h"
#include "dos/probes.h"
#include "fuzz_check.h"
#include "hosts/posix/posix_files.h"
#include "temp_folder.h"

namespace {

namespace attr = orb::host::attr;
using orb::host::DosError;
using orb::host::kOk;

using orb::dos::FILE_NOT_FOUND;
using orb::dos::PATH_FILE_ACCESS_ERROR;
using orb::dos::PATH_NOT_FOUND;
constexpr std::uint8_t kAnyEntry = orb::host::attr::kDirectory | orb::host::attr::kHidden;

bool StaysInside(std::string_view name) {
  const auto parsed = orb::dos::ParseDosName(name);
  if (!parsed.ok()) return true;  // fails before it reaches the host
  const orb::dos::DosName& dos = parsed.value;
  if (dos.drive ? (*dos.drive != 'C' && *dos.drive != 'D') : dos.rooted) return false;
  for (const std::string& component : dos.components) {
    if (component == "." || component == "..") return false;
  }
  return true;
}

// A name DOS rejects fails as the parse does, whatever asks for it; a deletion finds nothing
// where the path is not found.
void CheckRejected(std::string_view name, orb::host::DosError error, bool deletion = false) {
  const auto parsed = orb::dos::ParseDosName(name);
  if (parsed.ok()) return;
  FUZZ_CHECK(error == (deletion && parsed.error == orb::dos::PATH_NOT_FOUND
                           ? orb::dos::FILE_NOT_FOUND
                           : parsed.error));
}

struct Sandbox {
  orb::testing::TempFolder folder;
  orb::posix::PosixFiles files{Drives()};

  orb::dos::DriveTable Drives() {
    folder.Put("NL/NODELIST.123", "nodelist");
    folder.Put("NL/nodelist.z22", "archive");
    folder.Put("NL/Mixed.Case");
    folder.Put("NL/NODELIST.Z2");
    folder.Put("NL/.hidden");
    folder.Put("NL/READONLY.TXT", "keep");
    folder.MakeReadOnly("NL/READONLY.TXT");
    folder.Put("NL/A B.TXT");
    folder.Put("NL/\xC3\xA4.TXT");
    folder.PutDirectory("NL/SUB.DIR");
    folder.PutDirectory("ARC");
    folder.PutDirectory("C");
    orb::dos::DriveTable drives;
    drives.Map('C', folder.Host("C"));
    drives.Map('D', folder.Host());
    return drives;
  }

  // The attribute byte of an existing entry, 0xFF when there is none.
  std::uint8_t AttributesOf(std::string_view name) {
    if (orb::dos::HasWildcards(name)) return 0xFF;
    const auto found = files.FindFirst(name, kAnyEntry);
    return found.ok() ? found.value : 0xFF;
  }

  void Close(orb::host::FileHandle handle) { FUZZ_CHECK(files.Close(handle) == orb::host::kOk); }

  void Run(char operation, std::string_view name, std::string_view next) {
    const bool inside = StaysInside(name);
    switch (operation) {
      case 'F':
      case 'f': {
        const std::uint8_t wanted = operation == 'F' ? 0 : kAnyEntry;
        const auto found = files.FindFirst(name, wanted);
        CheckRejected(name, found.error);
        if (found.ok()) FUZZ_CHECK((found.value & ~wanted & kAnyEntry) == 0);
        break;
      }
      case 'H': {
        const auto path = files.HostPath(name);
        CheckRejected(name, path.error);
        if (path.ok()) {
          FUZZ_CHECK(!path.value.empty());
          if (inside) {
            const std::filesystem::path host = std::filesystem::absolute(path.value);
            const auto relative = host.lexically_normal().lexically_relative(folder.path());
            FUZZ_CHECK(!relative.empty() && *relative.begin() != "..");
          }
        }
        break;
      }
      case 'X':
        (void)orb::dos::DirExists(files, name);
        break;
      case 'E':
        if (inside) (void)orb::dos::FileExists(files, name);
        break;
      case 'O':
        if (inside) {
          const auto opened = files.OpenRead(name);
          CheckRejected(name, opened.error);
          if (!opened.ok()) break;
          char buffer[512];
          for (int reads = 0; reads < 16; ++reads) {
            const auto got = files.Read(opened.value, buffer);
            if (!got.ok() || got.value == 0) break;
          }
          Close(opened.value);
        }
        break;
      case 'C':
      case 'A':
        if (inside) {
          const std::uint8_t before = AttributesOf(name);
          const auto opened = operation == 'C' ? files.Create(name) : files.OpenAppend(name);
          CheckRejected(name, opened.error);
          // A directory or a read-only file is never opened for writing.
          if (before != 0xFF &&
              (before & (orb::host::attr::kDirectory | orb::host::attr::kReadOnly))) {
            FUZZ_CHECK(opened.error == orb::dos::PATH_FILE_ACCESS_ERROR);
          }
          if (!opened.ok()) break;
          FUZZ_CHECK(files.Write(opened.value, "written") == orb::host::kOk);
          Close(opened.value);
        }
        break;
      case 'M':
        if (inside) CheckRejected(name, files.MakeDirectory(name));
        break;
      case 'D':
        if (inside) {
          const std::uint8_t before = AttributesOf(name);
          const orb::host::DosError error = files.Delete(name);
          CheckRejected(name, error, true);
          if (before != 0xFF &&
              (before & (orb::host::attr::kDirectory | orb::host::attr::kReadOnly))) {
            FUZZ_CHECK(error != orb::host::kOk && AttributesOf(name) == before);
          }
        }
        break;
      case 'R':
        if (inside && StaysInside(next)) {
          const std::uint8_t source = AttributesOf(name);
          const std::uint8_t target = AttributesOf(next);
          const orb::host::DosError error = files.Rename(name, next);
          CheckRejected(name, error);
          // A directory or a read-only file is never replaced.
          if (source != 0xFF && target != 0xFF &&
              (target & (orb::host::attr::kDirectory | orb::host::attr::kReadOnly))) {
            FUZZ_CHECK(error != orb::host::kOk);
          }
        }
        break;
      case 'T':
        if (inside) {
          std::string temporary;
          const auto created = files.CreateTemporary(name, temporary);
          if (!created.ok()) break;
          FUZZ_CHECK(files.Write(created.value, "temporary") == orb::host::kOk);
          Close(created.value);
          FUZZ_CHECK(files.RemoveTemporary(temporary) == orb::host::kOk);
        }
        break;
      case 'S': {
        const int before = files.CurrentDrive();
        files.SelectDrive(name.empty() ? -1 : static_cast<unsigned char>(name[0]) - 'A');
        const int after = files.CurrentDrive();
        // Only a mapped drive can be selected.
        FUZZ_CHECK(after == before || after == 2 || after == 3);
        break;
      }
      default:
        CheckRejected(name, files.FindFirst(name, static_cast<std::uint8_t>(operation)).error);
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> records;
  for (std::size_t at = 0; at < input.size() && records.size() < 64;) {
    const std::size_t end = std::min(input.find('\0', at), input.size());
    records.push_back(input.substr(at, end - at));
    at = end + 1;
  }

  Sandbox sandbox;
  const orb::testing::CurrentDirectory inside(sandbox.folder.path());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string_view record = records[i];
    if (record.empty()) continue;
    const std::string_view next =
        i + 1 < records.size() && !records[i + 1].empty() ? records[i + 1].substr(1) : "";
    sandbox.Run(record[0], record.substr(1), next);
  }
  return 0;
}
