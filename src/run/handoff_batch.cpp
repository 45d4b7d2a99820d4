#include "run/handoff_batch.h"

#include <vector>

#include "dos/dos_names.h"
#include "screen/banner.h"

namespace orb::run {

std::string HandoffBatch(std::string_view nodelist_file_name, std::string_view archive_file_name) {
  std::string batch = "@Echo Off\r\n";
  batch += "Echo ORB Version 1.05e";
  batch += screen::HANDOFF_NOTICE;
  batch += "\r\n";
  batch += "ORBMaint.BAT  ";
  batch += nodelist_file_name;
  batch += " ";
  batch += archive_file_name;
  batch += "\r\n";
  return batch;
}

std::optional<HandedOnFiles> FilesNamedBy(std::string_view batch) {
  // The third line: "ORBMaint.BAT", then the two names, each set off by blanks.
  for (int line = 0; line < 2; ++line) {
    const std::size_t end = batch.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    batch.remove_prefix(end + 2);
  }
  const std::size_t end = batch.find("\r\n");
  if (end == std::string_view::npos || end + 2 != batch.size()) return std::nullopt;
  std::vector<std::string> words;
  for (std::size_t at = 0; at < end;) {
    const std::size_t start = batch.find_first_not_of(' ', at);
    if (start == std::string_view::npos || start >= end) break;
    const std::size_t stop = std::min(batch.find(' ', start), end);
    words.emplace_back(batch.substr(start, stop - start));
    at = stop;
  }
  if (words.size() != 3 || !dos::EqualsIgnoringCase(words[0], "ORBMaint.BAT")) {
    return std::nullopt;
  }
  if (!dos::IsValid83Name(words[1]) || !dos::IsValid83Name(words[2])) return std::nullopt;
  return HandedOnFiles{words[1], words[2]};
}

}  // namespace orb::run
