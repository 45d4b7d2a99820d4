// The same situations for every host's file services, and the DOS failure number that each must
// give: one table, run on the POSIX host (tests/system/shared_file_failures_test.cpp) and on the
// Windows host (tests/win32/win32_file_failures_test.cpp), so that the two hosts never drift apart.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/failures.h"
#include "host/host.h"

namespace orb::testing {

// Holds a table of small file situations with the DOS error number each must give, and the two
// steps that play one out. A caller first lays out a case's entries in a host folder with
// PutFailureCaseEntries, then has RunFailureCase carry out the operation through the file services
// under test. The folder and the DOS root passed to these two must name the same place, or the
// operation won't see the entries. RunFailureCase returns the error it got and does not look at
// the expected one, so the comparison is left to the caller.
enum class FileOperation {
  kOpenRead,
  kCreate,
  kOpenAppend,
  kDelete,
  kDeleteWhileOpen,  // the name is opened for reading first
  kRename,
  kMakeDirectory,
  kFindFirst,           // ordinary files only
  kFindFirstDirectory,  // directories take part
  kCreateTemporary,
  kReadUnopened,  // a handle that was never opened
};

// One row of the table. A row counts on the folder holding its own entries and nothing else: a
// leftover MISSING.TXT or a stray *.BAK file would change the result of the rows that expect to
// find none.
struct FileFailureCase {
  const char* situation;
  // What the folder holds first: "NAME" a file, "NAME\\" a folder, "NAME!" a read-only file.
  std::vector<const char*> entries;
  FileOperation operation;
  // Appended to the root as it stands, so it uses DOS backslashes and may hold wildcards; empty
  // when the operation takes no name.
  const char* name;    // below the folder
  const char* target;  // below the folder, for a rename
  // host::kOk in the one row that must succeed, where a folder is looked for with directories
  // taking part.
  host::DosError expected;
};

inline const std::vector<FileFailureCase>& FileFailureCases() {
  using enum FileOperation;
  // Built on the first call and kept until the program ends, so references to its rows stay valid.
  // Similar situations differ on purpose: a wildcard name gives FILE_NOT_FOUND when opened but
  // BAD_FILE_NAME when created, and NOSUCH\*.* gives FILE_NOT_FOUND when deleted but
  // PATH_NOT_FOUND when looked for.
  static const std::vector<FileFailureCase> cases = {
      {"a missing file is opened", {}, kOpenRead, "MISSING.TXT", "", dos::FILE_NOT_FOUND},
      {"a file in a missing folder is opened",
       {},
       kOpenRead,
       "NOSUCH\\A.TXT",
       "",
       dos::PATH_NOT_FOUND},
      {"a folder is opened as a file",
       {"SUB\\"},
       kOpenRead,
       "SUB",
       "",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a wildcard name is opened", {"A.TXT"}, kOpenRead, "*.TXT", "", dos::FILE_NOT_FOUND},
      {"a name with a bad character is opened", {}, kOpenRead, "A<B.TXT", "", dos::BAD_FILE_NAME},
      {"a read-only file is created over",
       {"RO.TXT!"},
       kCreate,
       "RO.TXT",
       "",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a folder is created over", {"SUB\\"}, kCreate, "SUB", "", dos::PATH_FILE_ACCESS_ERROR},
      {"a file is created in a missing folder",
       {},
       kCreate,
       "NOSUCH\\A.TXT",
       "",
       dos::PATH_NOT_FOUND},
      {"a wildcard name is created", {}, kCreate, "A?.TXT", "", dos::BAD_FILE_NAME},
      {"a name with a trailing separator is created",
       {"SUB\\"},
       kCreate,
       "SUB\\",
       "",
       dos::PATH_NOT_FOUND},
      {"a read-only file is appended to",
       {"RO.LOG!"},
       kOpenAppend,
       "RO.LOG",
       "",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a missing file is deleted", {}, kDelete, "MISSING.TXT", "", dos::FILE_NOT_FOUND},
      {"a wildcard matches nothing to delete",
       {"A.TXT"},
       kDelete,
       "*.BAK",
       "",
       dos::FILE_NOT_FOUND},
      {"a file in a missing folder is deleted",
       {},
       kDelete,
       "NOSUCH\\*.*",
       "",
       dos::FILE_NOT_FOUND},
      {"a read-only file is deleted",
       {"RO.TXT!"},
       kDelete,
       "RO.TXT",
       "",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a wildcard deletion reaches a read-only file",
       {"A.TXT", "B.TXT!"},
       kDelete,
       "*.TXT",
       "",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a folder is deleted as a file", {"SUB\\"}, kDelete, "SUB", "", dos::PATH_FILE_ACCESS_ERROR},
      {"an open file is deleted",
       {"OPEN.TXT"},
       kDeleteWhileOpen,
       "OPEN.TXT",
       "",
       dos::FILE_ALREADY_OPEN},
      {"a missing file is renamed", {}, kRename, "MISSING.TXT", "NEW.TXT", dos::FILE_NOT_FOUND},
      {"a file is renamed over a read-only one",
       {"A.TXT", "RO.TXT!"},
       kRename,
       "A.TXT",
       "RO.TXT",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a file is renamed over a folder",
       {"A.TXT", "SUB\\"},
       kRename,
       "A.TXT",
       "SUB",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a file is renamed into a missing folder",
       {"A.TXT"},
       kRename,
       "A.TXT",
       "NOSUCH\\A.TXT",
       dos::PATH_NOT_FOUND},
      {"a file is renamed to a wildcard name",
       {"A.TXT"},
       kRename,
       "A.TXT",
       "*.BAK",
       dos::BAD_FILE_NAME},
      {"a folder is made where a file is",
       {"A.TXT"},
       kMakeDirectory,
       "A.TXT",
       "",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a folder is made where one is",
       {"SUB\\"},
       kMakeDirectory,
       "SUB",
       "",
       dos::PATH_FILE_ACCESS_ERROR},
      {"a folder is made in a missing folder",
       {},
       kMakeDirectory,
       "NOSUCH\\SUB",
       "",
       dos::PATH_NOT_FOUND},
      {"a missing file is looked for", {}, kFindFirst, "MISSING.TXT", "", dos::FILE_NOT_FOUND},
      {"a wildcard matches nothing", {"A.TXT"}, kFindFirst, "*.BAK", "", dos::FILE_NOT_FOUND},
      {"a file is looked for in a missing folder",
       {},
       kFindFirst,
       "NOSUCH\\*.*",
       "",
       dos::PATH_NOT_FOUND},
      {"a folder is looked for as a file", {"SUB\\"}, kFindFirst, "SUB", "", dos::FILE_NOT_FOUND},
      {"a folder is looked for as one", {"SUB\\"}, kFindFirstDirectory, "SUB", "", host::kOk},
      {"a temporary file is made in a missing folder",
       {},
       kCreateTemporary,
       "NOSUCH\\A.CFG",
       "",
       dos::PATH_NOT_FOUND},
      {"an unopened handle is read", {}, kReadUnopened, "", "", dos::BAD_FILE_NUMBER},
  };
  return cases;
}

// Makes the entries of a case in `folder`; `make_read_only` marks a file read-only as the host
// has it.
inline void PutFailureCaseEntries(
    const std::filesystem::path& folder, const FileFailureCase& c,
    const std::function<void(const std::filesystem::path&)>& make_read_only) {
  for (const std::string_view entry : c.entries) {
    if (entry.ends_with('\\')) {
      // The backslash is cut off because a POSIX host would take it as part of the folder's name.
      std::filesystem::create_directories(folder / entry.substr(0, entry.size() - 1));
      continue;
    }
    const bool read_only = entry.ends_with('!');
    // "RO.TXT!" has 7 characters and keeps the first 6, giving RO.TXT; "A.TXT" is kept whole.
    const std::filesystem::path file = folder / entry.substr(0, entry.size() - (read_only ? 1 : 0));
    // The unnamed stream closes the file at the end of this statement, so the file is complete
    // before it is made read-only.
    std::ofstream(file, std::ios::binary) << "x";
    if (read_only) make_read_only(file);
  }
}

// Runs the operation of a case on `files`, every name below the DOS folder `root` ("D:\").
inline host::DosError RunFailureCase(host::FileServices& files, const std::string& root,
                                     const FileFailureCase& c) {
  using enum FileOperation;
  // Joined without a separator, so the root must end in a backslash: "D:\" and "SUB" give
  // "D:\SUB".
  const std::string name = root + c.name;
  // Closes the handle when a call succeeds, so that a case which wrongly passes leaves no file
  // open; the error returned is the call's own, not that of Close.
  const auto opened = [&files](const host::DosResult<host::FileHandle>& result) {
    if (result.ok()) files.Close(result.value);
    return result.error;
  };
  switch (c.operation) {
    case kOpenRead:
      return opened(files.OpenRead(name));
    case kCreate:
      return opened(files.Create(name));
    case kOpenAppend:
      return opened(files.OpenAppend(name));
    case kDelete:
      return files.Delete(name);
    case kDeleteWhileOpen: {
      const host::DosResult<host::FileHandle> open = files.OpenRead(name);
      if (!open.ok()) return open.error;
      // Deleted while the handle is still open, which is the point of the case; the error is kept
      // so that the handle can be closed before returning.
      const host::DosError error = files.Delete(name);
      files.Close(open.value);
      return error;
    }
    case kRename:
      return files.Rename(name, root + c.target);
    case kMakeDirectory:
      return files.MakeDirectory(name);
    case kFindFirst:
      // Without the directory attribute the folder SUB must not be found; the next case asks for
      // the same name with it and must succeed.
      return files.FindFirst(name, 0).error;
    case kFindFirstDirectory:
      return files.FindFirst(name, host::attr::kDirectory).error;
    case kCreateTemporary: {
      std::string temporary;
      const host::DosResult<host::FileHandle> made = files.CreateTemporary(name, temporary);
      if (!made.ok()) return made.error;
      // Closed before it is removed, since deleting an open file is itself a failure in this
      // table. Neither result is passed on: the case is about the creation only.
      files.Close(made.value);
      files.RemoveTemporary(temporary);
      return host::kOk;
    }
    case kReadUnopened: {
      std::array<char, 4> buffer{};
      // Relies on 99 not being a handle that these file services have already given out.
      return files.Read(99, buffer).error;
    }
  }
  // Each enumerator returns from the switch, so this is reached only by a value without a case
  // there, such as a newly added operation.
  return -1;
}

}  // namespace orb::testing
