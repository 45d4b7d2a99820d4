#include "text/last_line.h"

namespace orb::text {

namespace {

// The line without its control characters (a tab is a blank) and the blanks around it.
std::string Shown(std::string_view line) {
  std::string shown;
  for (const char c : line) {
    if (c == '\t') {
      shown += ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7F') {
      shown += c;
    }
  }
  const std::size_t first = shown.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown.substr(first);
}

}  // namespace

void LastLine::Add(std::string_view output) {
  for (const char c : output) {
    if (c == '\n') {
      if (std::string shown = Shown(current_); !shown.empty()) last_ = std::move(shown);
      current_.clear();
    } else if (c != '\r') {
      // A carriage return that no line end follows starts the line again, as on a terminal.
      if (carriage_return_) current_.clear();
      if (current_.size() < kLongest) current_ += c;
    }
    carriage_return_ = c == '\r';
  }
}

std::string LastLine::Text() const {
  std::string shown = Shown(current_);
  return shown.empty() ? last_ : shown;
}

}  // namespace orb::text
