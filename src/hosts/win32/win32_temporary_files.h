// The hidden files that a save writes before it renames them over the files they replace: their
// names, their creation and the removal of those that a killed run left behind.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "hosts/win32/windows_api.h"

namespace orb::win32 {

class Win32TemporaryFiles {
 public:
  Win32TemporaryFiles();

  // Removes the program's own temporary files in `directory` (a Windows path, "" for the current
  // directory) whose process has ended; true when one went.
  static bool RemoveStale(const std::wstring& directory);

  // Creates a new hidden file in `directory`, open for reading and writing; its Windows path
  // and name in `path` and `leaf`. INVALID_HANDLE_VALUE with the last error set when none could
  // be made.
  HANDLE Make(const std::wstring& directory, std::wstring& path, std::string& leaf);

 private:
  std::mt19937_64 random_;
};

// `name` in `directory` ("" for the current directory, "X:" for the current one of drive X).
std::wstring JoinWindowsPath(const std::wstring& directory, std::wstring_view name);

}  // namespace orb::win32
