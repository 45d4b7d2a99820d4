/*
 * Splits, checks and compares DOS names as plain text. ParseDosName breaks a whole path into
 * drive, root and components, while IsValid83Name and Matches83 work on a single file name without
 * folders. Letter case is folded by UpperChar throughout, so comparisons do not depend on the
 * locale and bytes above 127 match only themselves.
 */
#include "dos/dos_names.h"

#include <array>
#include <cstddef>

#include "dos/failures.h"

namespace orb::dos {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// One 8 + 3 field of a name or pattern, padded with blanks; in a pattern "*" turns the rest of
// the field into "?".
void FillField(std::string_view part, bool pattern, char* field, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    if (i >= part.size()) {
      field[i] = ' ';
    } else if (pattern && part[i] == '*') {
      for (; i < width; ++i) field[i] = '?';
    } else {
      field[i] = part[i];
    }
  }
}

// Base and extension split at the first dot; a longer part is cut at its field's width, as DOS
// does with patterns such as "NODELISTS.*".
std::array<char, 11> Fields(std::string_view text, bool pattern) {
  std::array<char, 11> fields{};
  const std::size_t dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  FillField(base, pattern, fields.data(), 8);
  FillField(ext, pattern, fields.data() + 8, 3);
  return fields;
}

}  // namespace

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view DrivePrefix(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && IsAsciiLetter(name[0])) return name.substr(0, 2);
  return {};
}

// "C:\SUB\A.TXT" gives "C:\SUB\", "C:A.TXT" gives "C:", and "A.TXT" gives an empty part.
std::string_view DirectoryPart(std::string_view name) {
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) return name.substr(0, separator + 1);
  return DrivePrefix(name);
}

// The parameter is unsigned so that bytes from 0x80 up do not turn negative and count as control
// characters.
bool IsBadNameCharacter(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case ':':  // only a drive prefix may hold one, and that is not part of a file name
      return true;
    default:
      return false;
  }
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != name.npos;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperChar(c);
  return upper;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

// "c:\SUB\A\" gives drive C, rooted, the components "SUB" and "A", and a trailing separator.
// Components are not held to 8.3, and wildcards and blanks pass. After an error the value may be
// partly filled, so check the error first.
host::DosResult<DosName> ParseDosName(std::string_view name) {
  host::DosResult<DosName> result;
  if (name.empty()) {
    result.error = BAD_FILE_NAME;
    return result;
  }
  DosName& parsed = result.value;
  std::string_view rest = name;
  if (!DrivePrefix(rest).empty()) {
    parsed.drive = UpperChar(rest[0]);
    rest.remove_prefix(2);
  }
  // This runs after the drive prefix is removed, because its colon would be refused here.
  for (char c : rest) {
    if (IsBadNameCharacter(static_cast<unsigned char>(c))) {
      result.error = BAD_FILE_NAME;
      return result;
    }
  }
  // The leading separator is taken off here, so "\" alone is rooted with no components and no
  // trailing separator.
  if (!rest.empty() && IsSeparator(rest.front())) {
    parsed.rooted = true;
    rest.remove_prefix(1);
  }
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    if (end == 0) {  // two separators in a row: DOS finds no such path
      result.error = PATH_NOT_FOUND;
      return result;
    }
    parsed.components.emplace_back(rest.substr(0, end));
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
    if (rest.empty()) parsed.trailing_separator = true;
  }
  return result;
}

std::optional<std::string_view> NameInFolder(std::string_view dos_name, std::string_view folder) {
  // Requiring a longer name means `rest` has at least one character, which the `front()` calls
  // below need.
  if (folder.empty() || dos_name.size() <= folder.size() ||
      !EqualsIgnoringCase(dos_name.substr(0, folder.size()), folder)) {
    return std::nullopt;
  }
  const std::string_view rest = dos_name.substr(folder.size());
  // A rest that begins with its own drive or separator would not be relative to the folder.
  if (!DrivePrefix(rest).empty() || rest.front() == '\\' || rest.front() == '/') {
    return std::nullopt;
  }
  return rest;
}

bool IsValid83Name(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    const std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3 || ext.find('.') != ext.npos) return false;
  }
  for (char c : name) {
    // The checks above leave at most one dot, the one before the extension.
    if (c == '.') continue;
    if (c == ' ' || c == '*' || c == '?' || IsSeparator(c) ||
        IsBadNameCharacter(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

bool Matches83(std::string_view pattern, std::string_view name) {
  if (!IsValid83Name(name)) return false;
  const std::array<char, 11> want = Fields(pattern, true);
  const std::array<char, 11> have = Fields(name, false);
  for (std::size_t i = 0; i < want.size(); ++i) {
    // A "?" also matches the padding blank, so "AB?.TXT" matches "AB.TXT" as well as "ABC.TXT".
    if (want[i] != '?' && UpperChar(want[i]) != UpperChar(have[i])) return false;
  }
  return true;
}

}  // namespace orb::dos
