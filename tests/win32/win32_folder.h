// A real folder for one Windows test, under the temporary directory, removed with everything in
// it (read-only files included) when the test ends. Names in it are given as DOS names too.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hosts/win32/win32_text.h"

namespace orb::testing {

class Win32Folder {
 public:
  Win32Folder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0;; ++attempt) {
      path_ = base / (L"orb-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt));
      if (CreateDirectoryW(path_.c_str(), nullptr) != 0) return;
      if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 1000) {
        throw std::runtime_error("no test folder could be made under " + base.string());
      }
    }
  }
  ~Win32Folder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  Win32Folder(const Win32Folder&) = delete;
  Win32Folder& operator=(const Win32Folder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // The DOS name of the folder with a separator after it ("C:\USERS\...\orb-test-1-2-0\"), to
  // put names below.
  std::string Dos() const { return win32::DosFromWide(path_.wstring(), '?') + "\\"; }

  // Writes a file (parent folders included) at a path relative to the folder.
  void Put(const std::string& relative, std::string_view bytes = "x") const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::ssize(bytes));
  }

  void PutDirectory(const std::string& relative) const {
    std::filesystem::create_directories(path_ / relative);
  }

  // Sets the attribute that DOS reads as read-only.
  void MakeReadOnly(const std::string& relative) const {
    SetFileAttributesW((path_ / relative).c_str(), FILE_ATTRIBUTE_READONLY);
  }

  std::string Read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Everything in the folder: relative path ("/" between parts) -> file bytes, or "<dir>".
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      const std::string relative = entry.path().lexically_relative(path_).generic_string();
      entries[relative] = entry.is_directory() ? "<dir>" : Read(relative);
    }
    return entries;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orb::testing
