// The command tail on arbitrary command lines: NormalizeCommandTail, then FindOption and
// ParseOptionValue for every option word the program knows and for every word of the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/command_tail.h"
#include "dos/option_scanner.h"
#include "fuzz_check.h"

namespace {

// The last entries vary case or carry blanks, so CheckWord also gets words unlike those in a
// normalized tail.
constexpr std::string_view kOptionWords[] = {
    "?",        "-HELP",      "-LOG",   "-ZAPOLD",    "-ZAPNL",   "-WHATSTOCOME",
    "-CONFIG:", "-NODELIST:", "-SETUP", "-NodeList:", "-config:", " -LOG "};

// Changes ASCII letters only, whatever the locale; bytes from 0x80 up stay as they are.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Splits at blanks alone, so a tab stays inside its word. Stops at 16 words, which bounds the
// number of CheckWord calls for a long input.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (words.size() < 16) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Compares FindOption and ParseOptionValue with a plain search of the tail. The tail must already
// be normalized: the search looks for the word in upper case. For "-config:" in "-CONFIG: A.B X"
// the word is at 0, the value starts at 9 and ends before the blank at 12, and its dot calls for
// Invalid.
void CheckWord(std::string_view word, const std::string& tail) {
  const bool found = orb::dos::FindOption(word, tail);
  // Case counts on neither side.
  FUZZ_CHECK(orb::dos::FindOption(LowerCase(word), tail) == found);
  FUZZ_CHECK(orb::dos::FindOption(word, LowerCase(tail)) == found);
  // A word is found wherever it stands.
  FUZZ_CHECK(orb::dos::FindOption(word, "X" + LowerCase(tail) + " " + LowerCase(word) + "X"));

  const orb::dos::OptionValue parsed = orb::dos::ParseOptionValue(word, tail);
  const std::string wanted = UpperCase(word);
  const std::size_t at = tail.find(wanted);
  switch (parsed.result) {
    case orb::dos::OptionValueResult::Missing:
      // Either the word is not there, or nothing but blanks follows it.
      FUZZ_CHECK(at == std::string::npos ||
                 tail.find_first_not_of(' ', at + wanted.size()) == std::string::npos);
      break;
    case orb::dos::OptionValueResult::Taken:
    case orb::dos::OptionValueResult::Invalid: {
      FUZZ_CHECK(at != std::string::npos);
      const std::string& value = parsed.value;
      FUZZ_CHECK(!value.empty() && value.find(' ') == std::string::npos);
      // The value is the next word after the first occurrence.
      const std::size_t start = tail.find_first_not_of(' ', at + wanted.size());
      // The test for npos must come first, since compare throws when its position lies past the
      // end.
      FUZZ_CHECK(start != std::string::npos && tail.compare(start, value.size(), value) == 0);
      const std::size_t behind = start + value.size();
      // A value cut short would still match in the comparison above; this catches it.
      FUZZ_CHECK(behind == tail.size() || tail[behind] == ' ');
      const bool acceptable =
          value.size() <= orb::dos::VALUE_MAX && value.find('.') == std::string::npos;
      // Holds in both directions: a good value must not be refused, nor a bad one taken.
      FUZZ_CHECK(acceptable == (parsed.result == orb::dos::OptionValueResult::Taken));
      break;
    }
  }
  // One direction only: a word that ends the tail is found, yet its value is Missing.
  if (parsed.result != orb::dos::OptionValueResult::Missing) FUZZ_CHECK(found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string tail = orb::dos::NormalizeCommandTail(line);

  FUZZ_CHECK(tail.size() <= line.size());
  // The length is given because a plain literal would end at its NUL, and only the CR would be
  // looked for.
  FUZZ_CHECK(tail.find_first_of(std::string_view("\r\0", 2)) == std::string::npos);
  FUZZ_CHECK(tail.empty() || tail.front() != ' ');
  FUZZ_CHECK(tail == UpperCase(tail));
  // Normalizing a second time must change nothing, and the case of the line must not show in the
  // result.
  FUZZ_CHECK(orb::dos::NormalizeCommandTail(tail) == tail);
  FUZZ_CHECK(orb::dos::NormalizeCommandTail(LowerCase(line)) == tail);

  for (const std::string_view word : kOptionWords) CheckWord(word, tail);
  for (const std::string& word : Words(tail)) {
    // Each of these words was cut from the tail itself, so not finding one is an error, whereas a
    // word of the fixed table may be absent.
    FUZZ_CHECK(orb::dos::FindOption(word, tail));
    CheckWord(word, tail);
  }
  return 0;
}
