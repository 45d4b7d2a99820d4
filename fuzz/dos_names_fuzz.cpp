// The DOS name rules on arbitrary text: ParseDosName, IsValid83Name and the 8.3 wildcard match.
// The input is a pattern and a name split at the first NUL byte (both the whole input when it
// holds none).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_names.h"
#include "dos/failures.h"
#include "fuzz_check.h"

namespace {

using orb::dos::DosName;
using orb::dos::DrivePrefix;

using orb::dos::BAD_FILE_NAME;
using orb::dos::PATH_NOT_FOUND;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The name as the parse gives it back: drive upper-cased, every separator a "\".
std::string Rebuilt(const orb::dos::DosName& parsed) {
  // Puts the parts back in the order they stand in a name: drive and colon, root, components
  // joined by single separators, trailing separator. Drive C, rooted, components A and B give
  // "C:\A\B".
  std::string name;
  if (parsed.drive) name = std::string(1, *parsed.drive) + ":";
  if (parsed.rooted) name += '\\';
  for (std::size_t i = 0; i < parsed.components.size(); ++i) {
    if (i > 0) name += '\\';
    name += parsed.components[i];
  }
  if (parsed.trailing_separator) name += '\\';
  return name;
}

// The expected side of the comparison with Rebuilt, made from the text alone without the parse, so
// "c:/a/b" becomes "C:\a\b". Only the drive letter changes case.
std::string Canonical(std::string_view name) {
  std::string canonical(name);
  for (char& c : canonical) {
    if (c == '/') c = '\\';
  }
  // The prefix test also keeps an empty name from being indexed.
  if (!orb::dos::DrivePrefix(canonical).empty())
    canonical[0] = orb::dos::UpperCase(canonical.substr(0, 1))[0];
  return canonical;
}

void CheckParse(std::string_view name) {
  const auto parsed = orb::dos::ParseDosName(name);
  const std::string_view rest = name.substr(orb::dos::DrivePrefix(name).size());
  // An empty name counts as bad. The drive prefix is left out of the scan, so its colon is not
  // judged as a name character.
  bool bad = name.empty();
  for (const char c : rest)
    bad = bad || orb::dos::IsBadNameCharacter(static_cast<unsigned char>(c));
  if (!parsed.ok()) {
    FUZZ_CHECK(parsed.error == orb::dos::BAD_FILE_NAME || parsed.error == orb::dos::PATH_NOT_FOUND);
    // Holds both ways: a bad character or an empty name must give BAD_FILE_NAME even if the path
    // is malformed too, and PATH_NOT_FOUND is left for names whose characters are all allowed.
    FUZZ_CHECK((parsed.error == orb::dos::BAD_FILE_NAME) == bad);
    return;
  }
  FUZZ_CHECK(!bad);
  const orb::dos::DosName& dos = parsed.value;
  FUZZ_CHECK(!dos.drive || (*dos.drive >= 'A' && *dos.drive <= 'Z'));
  FUZZ_CHECK(dos.drive.has_value() == !orb::dos::DrivePrefix(name).empty());
  for (const std::string& component : dos.components) {
    FUZZ_CHECK(!component.empty());
    for (const char c : component) FUZZ_CHECK(!IsSeparator(c));
  }
  // A lone "\" must come back as rooted only; with both flags set, Rebuilt would write it twice.
  FUZZ_CHECK(!dos.trailing_separator || !dos.components.empty());
  // Nothing may be lost or merged. As Rebuilt never writes two separators in a row, a name such as
  // "a\\b" cannot pass here and so must have failed to parse.
  FUZZ_CHECK(Rebuilt(dos) == Canonical(name));
}

void CheckName(std::string_view name) {
  if (!orb::dos::IsValid83Name(name)) return;
  // Eight characters, the dot and three more make 12.
  FUZZ_CHECK(!name.empty() && name.size() <= 12);
  FUZZ_CHECK(!orb::dos::HasWildcards(name));
  const auto parsed = orb::dos::ParseDosName(name);
  FUZZ_CHECK(parsed.ok() && !parsed.value.drive && !parsed.value.rooted);
  FUZZ_CHECK(parsed.value.components.size() == 1 && parsed.value.components[0] == name);
  FUZZ_CHECK(orb::dos::IsValid83Name(orb::dos::UpperCase(name)));
  for (const std::string_view pattern :
       {std::string_view("*.*"), std::string_view("????????.???"), std::string_view("*")}) {
    // "*" alone has an empty extension field, so it takes names without an extension only.
    const bool has_extension = name.find('.') != std::string_view::npos;
    FUZZ_CHECK(orb::dos::Matches83(pattern, name) == (pattern != "*" || !has_extension));
  }
  FUZZ_CHECK(orb::dos::Matches83(name, name));
  FUZZ_CHECK(orb::dos::Matches83(orb::dos::UpperCase(name), name));
}

void CheckMatch(std::string_view pattern, std::string_view name) {
  const bool matches = orb::dos::Matches83(pattern, name);
  // The pattern need not be valid, but the name must be.
  if (matches) FUZZ_CHECK(orb::dos::IsValid83Name(name));
  FUZZ_CHECK(orb::dos::Matches83(orb::dos::UpperCase(pattern), orb::dos::UpperCase(name)) ==
             matches);
  // Without wildcards, two valid names match when they are equal but for case.
  if (!orb::dos::HasWildcards(pattern) && orb::dos::IsValid83Name(pattern) &&
      orb::dos::IsValid83Name(name)) {
    FUZZ_CHECK(matches == orb::dos::EqualsIgnoringCase(pattern, name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Only the first NUL splits: "*.*", NUL, "A.TXT" gives that pattern and that name, and later
  // NULs stay in the name.
  const std::size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view name = split == std::string_view::npos ? input : input.substr(split + 1);

  CheckParse(pattern);
  CheckParse(name);
  CheckName(pattern);
  CheckName(name);
  CheckMatch(pattern, name);
  // Matching is not symmetric: "*.*" takes "A.TXT", but "*.*" as the name is not valid and matches
  // nothing.
  CheckMatch(name, pattern);
  return 0;
}
