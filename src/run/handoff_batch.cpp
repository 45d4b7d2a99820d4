/*
 * Writes the three-line hand-off batch and reads the two file names back out of one. The reader
 * cuts the text into lines, checks the fixed parts, and only then splits the third line into
 * words, so a batch that is cut short or altered gives a reason in `why` and no names.
 */
#include "run/handoff_batch.h"

#include <algorithm>
#include <vector>

#include "dos/dos_names.h"
#include "screen/banner.h"
#include "text/cp437.h"

namespace orb::run {

// The names go in unchecked; one that holds a blank would give the third line more than three
// words, which FilesNamedBy refuses.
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

std::optional<HandedOnFiles> FilesNamedBy(std::string_view batch, std::string& why) {
  std::vector<std::string_view> lines;
  while (!batch.empty()) {
    // The last line needs its CR LF too, so a batch cut off inside a name is not mistaken for a
    // whole one. An empty batch skips this loop and is refused by the line count.
    const std::size_t end = batch.find("\r\n");
    if (end == batch.npos) {
      why = "a line does not end in CR LF";
      return std::nullopt;
    }
    const std::string_view line = batch.substr(0, end);
    if (line.find_first_of("\r\n") != line.npos) {
      why = "a line holds a lone CR or LF";
      return std::nullopt;
    }
    lines.push_back(line);
    batch.remove_prefix(end + 2);
  }
  if (lines.size() != 3) {
    why = "it holds " + std::to_string(lines.size()) + " lines, not 3";
    return std::nullopt;
  }
  if (!dos::EqualsIgnoringCase(lines[0], "@Echo Off") || lines[1].size() < 5 ||
      !dos::EqualsIgnoringCase(lines[1].substr(0, 5), "Echo ")) {
    why = "it does not begin with \"@Echo Off\" and an Echo line";
    return std::nullopt;
  }
  // Copies, as the lines are views into the caller's bytes and the names returned must outlive
  // them.
  std::vector<std::string> words;
  for (std::size_t at = 0; at < lines[2].size();) {
    const std::size_t start = lines[2].find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    // No blank follows the last word, so find gives npos, which min turns into the line's end.
    const std::size_t end = std::min(lines[2].find(' ', start), lines[2].size());
    words.emplace_back(lines[2].substr(start, end - start));
    at = end;
  }
  if (words.size() != 3 || !dos::EqualsIgnoringCase(words[0], "ORBMaint.BAT")) {
    why = "its third line is not \"ORBMaint.BAT\" with two names";
    return std::nullopt;
  }
  for (const std::string& name : {words[1], words[2]}) {
    if (!dos::IsValid83Name(name)) {
      why = "\"" + text::cp437::TextToUtf8(name) + "\" is not a file name without a folder";
      return std::nullopt;
    }
  }
  return HandedOnFiles{words[1], words[2]};
}

}  // namespace orb::run
