// DOS name rules, without touching any disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace orb::dos {

struct DosName {
  std::optional<char> drive;            // upper-case letter when the name has "X:"
  bool rooted = false;                  // starts with "\" or "/" (after any drive)
  std::vector<std::string> components;  // the parts between separators, as given
  bool trailing_separator = false;      // ends in "\" or "/"
};

// The drive prefix that the name starts with, a letter and ":" ("d:" of "d:\\SUB"); empty when
// it has none.
std::string_view DrivePrefix(std::string_view name);

// The directory part of a DOS name, up to and including its last "\", "/" or drive colon.
std::string_view DirectoryPart(std::string_view name);

// Splits a DOS name; fails with 64 "Bad file name" for a name DOS rejects.
host::DosResult<DosName> ParseDosName(std::string_view name);

// True for a byte that DOS refuses in a file name.
bool IsBadNameCharacter(unsigned char c);

bool HasWildcards(std::string_view name);

// a-z to A-Z; every other byte stays.
std::string UpperCase(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// A-Z or a-z: the letters that case folding touches.
bool IsAsciiLetter(char c);

// The part of `dos_name` after `folder` (a DOS folder name ending in "\\", compared ignoring
// case), when it is a name relative to that folder; nothing otherwise. The folder's own part
// is taken as it is, whatever its characters and length.
std::optional<std::string_view> NameInFolder(std::string_view dos_name, std::string_view folder);

// True when `name` is a valid 8.3 name: 1-8 characters, optionally "." and 1-3 more.
bool IsValid83Name(std::string_view name);

// The DOS 8.3 wildcard rule: both padded into 8 + 3 fields, "*" fills the rest of its field
// with "?", "?" matches any one character; case does not count.
bool Matches83(std::string_view pattern, std::string_view name);

}  // namespace orb::dos
