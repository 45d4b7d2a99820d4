#include "dos/option_scanner.h"

#include "dos/dos_names.h"

namespace orb::dos {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

bool FindOption(std::string_view word, std::string_view text) {
  const std::string wanted = UpperCase(TrimBlanks(word));
  return UpperCase(text).find(wanted) != std::string::npos;
}

OptionValue ParseOptionValue(std::string_view word, std::string_view command_tail) {
  const std::string wanted = UpperCase(word);
  const std::size_t at = command_tail.find(wanted);
  if (at == std::string_view::npos) return {};

  // The " @" lets a value that stands last end at a blank like every other, and leaves a word
  // with nothing behind it without a value.
  std::string rest(command_tail.substr(at + wanted.size()));
  rest += " @";
  const std::size_t start = rest.find_first_not_of(' ');
  const std::size_t blank = rest.find(' ', start);
  if (blank == std::string::npos) return {};

  OptionValue parsed;
  parsed.value = rest.substr(start, blank - start);
  const bool invalid =
      parsed.value.size() > VALUE_MAX || parsed.value.find('.') != std::string::npos;
  parsed.result = invalid ? OptionValueResult::Invalid : OptionValueResult::Taken;
  return parsed;
}

}  // namespace orb::dos
