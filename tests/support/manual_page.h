// The project's manual pages (doc/*.1) as a reader sees them: a line of roff as typed, and the
// EXIT STATUS section as the statuses it lists and what it says of each, so that a test holds
// the built programs to the page rather than to the program's own constants.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace orb::testing {

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The text a reader types for a line of roff: font changes dropped, escaped characters as
// they print.
inline std::string Typed(std::string line) {
  static const std::regex font(R"(\\f[BIRP])");
  line = std::regex_replace(line, font, "");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\\-", "-"},
                                 {"\\(aq", "'"},
                                 {"\\(lq", "\""},
                                 {"\\(rq", "\""},
                                 {"\\(en", "-"},
                                 {"\\e", "\\"},
                                 {"\\&", ""}}) {
    line = Replaced(line, from, to);
  }
  return line;
}

// The page doc/<name> of the sources.
inline std::filesystem::path ManualPage(const std::string& name) {
  return std::filesystem::path(ORB_SOURCE_DIR) / "doc" / name;
}

// One status of a page's EXIT STATUS section: as the page writes it ("20", "128+n") and what
// the page says of it, on one line as typed.
struct ManualStatus {
  std::string status;
  std::string meaning;
};

// The statuses of the page's EXIT STATUS section in the page's order: each ".TP" item whose tag
// is a bold status. The text after the last item (".PP") belongs to none.
inline std::vector<ManualStatus> ManualExitStatuses(const std::filesystem::path& page) {
  std::ifstream in(page);
  std::vector<ManualStatus> statuses;
  bool in_section = false, tag_next = false, in_item = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH")) {
      in_section = line == ".SH EXIT STATUS";
      in_item = false;
      continue;
    }
    if (!in_section) continue;
    if (line == ".TP") {
      tag_next = true;
      in_item = false;
      continue;
    }
    if (tag_next) {
      tag_next = false;
      if (line.starts_with(".B ")) {
        statuses.push_back({Typed(line.substr(3)), ""});
        in_item = true;
      }
      continue;
    }
    if (line.starts_with(".PP") || line.starts_with(".IP")) in_item = false;
    if (!in_item) continue;
    // A macro line adds its words (".BR ZUZIROD.LCK )"); one without words adds nothing.
    std::string words = line;
    if (line.starts_with(".")) {
      const std::size_t blank = line.find(' ');
      words = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    if (words.empty()) continue;
    std::string& meaning = statuses.back().meaning;
    meaning += (meaning.empty() ? "" : " ") + Typed(words);
  }
  return statuses;
}

// A situation of a status table test, as the page names it: `phrase` is a part of the meaning
// of exactly one status. The status is the number the page writes right after the phrase
// ("Ctrl-C and Ctrl-Break end with" 130), else the status the entry is listed under, where
// "128+n" stands for 128 and the signal number `n`.
struct PageSituation {
  std::string phrase;
  int signal_number = 0;
};

// The status the page gives the situation; a test failure and nothing when the page has no one
// status of that meaning.
inline std::optional<int> PageStatusOf(const std::vector<ManualStatus>& statuses,
                                       const PageSituation& situation) {
  const ManualStatus* found = nullptr;
  for (const ManualStatus& entry : statuses) {
    if (entry.meaning.find(situation.phrase) == std::string::npos) continue;
    if (found != nullptr) {
      ADD_FAILURE() << "\"" << situation.phrase << "\" is in the meaning of status "
                    << found->status << " and of status " << entry.status;
      return std::nullopt;
    }
    found = &entry;
  }
  if (found == nullptr) {
    ADD_FAILURE() << "no status of the page means \"" << situation.phrase << "\"";
    return std::nullopt;
  }
  const std::size_t after = found->meaning.find(situation.phrase) + situation.phrase.size();
  std::smatch written;
  const std::string rest = found->meaning.substr(after);
  if (std::regex_search(rest, written, std::regex(R"(^ *(\d+)\b)"))) {
    return std::stoi(written[1]);
  }
  if (found->status == "128+n") {
    if (situation.signal_number == 0) {
      ADD_FAILURE() << "\"" << situation.phrase << "\" means a signal, and its row sends none";
      return std::nullopt;
    }
    return 128 + situation.signal_number;
  }
  if (!std::regex_match(found->status, std::regex(R"(\d+)"))) {
    ADD_FAILURE() << "the page's status \"" << found->status << "\" is no number";
    return std::nullopt;
  }
  return std::stoi(found->status);
}

// The page's statuses whose meaning holds none of the situations' phrases: each is a status
// that a table test does not drive the program to.
inline std::vector<std::string> StatusesWithoutSituation(
    const std::vector<ManualStatus>& statuses, const std::vector<PageSituation>& situations) {
  std::vector<std::string> left;
  for (const ManualStatus& entry : statuses) {
    bool covered = false;
    for (const PageSituation& situation : situations) {
      covered = covered || entry.meaning.find(situation.phrase) != std::string::npos;
    }
    if (!covered) left.push_back(entry.status);
  }
  return left;
}

}  // namespace orb::testing
