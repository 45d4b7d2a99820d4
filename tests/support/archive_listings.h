// What the archive tests share: a nodelist's kind of text to archive, and the reading of what
// Info-ZIP's unzip and arc list of an archive, from their output.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace orb::testing {

inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream words(text);
  std::vector<std::string> result;
  for (std::string word; words >> word;) result.push_back(word);
  return result;
}

// A nodelist's kind of text, a line a node: CR LF lines, code page 437 bytes, an
// end-of-file mark.
inline std::string NodelistText(int seed, int lines = 2000) {
  std::string text = ";A Friday nodelist for day " + std::to_string(seed) + "\r\n";
  for (int node = 1; node <= lines; ++node) {
    text += "," + std::to_string(node * 7 + seed) + ",Node_" + std::to_string(node % 97) +
            ",Z\x81rich,Sysop_" + std::to_string(node % 13) + ",41-1-" +
            std::to_string(100000 + node * 31) + ",9600,CM,XA\r\n";
  }
  return text + "\x1a";
}

// The names of `arc l`, in archive order: the lines between the "====" rules.
inline std::vector<std::string> ArcListedNames(const std::string& arc_l) {
  std::istringstream lines(arc_l);
  std::vector<std::string> names;
  int rules = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("====") != std::string::npos) {
      ++rules;
    } else if (rules == 1 && !Words(line).empty()) {
      names.push_back(Words(line).front());
    }
  }
  return names;
}

// The columns of the entry's line in `unzip -v` (length, method, size, ratio, date, time, CRC,
// name); none when it lists no such entry.
inline std::vector<std::string> UnzipVerboseEntry(const std::string& unzip_v,
                                                  const std::string& name) {
  std::istringstream lines(unzip_v);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields = Words(line);
    if (fields.size() == 8 && fields[7] == name) return fields;
  }
  return {};
}

}  // namespace orb::testing
