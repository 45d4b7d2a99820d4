// The last line a program wrote, kept as its output arrives in pieces: what a diagnostic line
// quotes whole where the screen cut it at column 80.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orb::text {

class LastLine {
 public:
  // A line longer than this keeps its start: output that never ends a line holds no more.
  static constexpr std::size_t kLongest = 1024;

  void Add(std::string_view output);
  // The last line that holds more than blanks, without its line end, its blanks at either end
  // or its control characters; a line rewritten after a carriage return is its last form. Empty
  // when no such line came.
  std::string Text() const;

 private:
  std::string current_;
  std::string last_;
  bool carriage_return_ = false;  // the last byte was one: a line end or a rewrite follows
};

}  // namespace orb::text
