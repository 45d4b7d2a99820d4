// The screen as a transcript, for an output that is not a terminal: no escape codes, each row in
// its final form, written when it leaves the screen, when the program says it is done, and at
// the end. A row that the program rewrites in place is written once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "host/host.h"
#include "host/video_memory.h"

namespace orb::text {

// Row `row` (1-based) of page 0 as UTF-8, without its trailing blanks.
std::string TranscriptRow(const host::VideoMemory& video, int row);

// How many rows from the top count as written: up to the last row with text, and up to the
// console cursor's row (the row above when the cursor stands in column 1 there).
int UsedRows(const host::VideoMemory& video);

class Transcript final : public host::Display {
 public:
  using Sink = std::function<void(std::string_view)>;
  // Each row ends with `line_end`: the host's own, LF or CR LF.
  explicit Transcript(Sink sink, std::string line_end = "\n")
      : sink_(std::move(sink)), line_end_(std::move(line_end)) {}

  // Rows stay on the screen until they leave it or are done; nothing to bring up to date.
  void Flush(const host::VideoMemory&) override {}
  void RowsLeaving(const host::VideoMemory& video, int rows) override;
  void RowsDone(const host::VideoMemory& video, int rows) override;
  // A transcript is text to read later; a bell has no place in it.
  void Bell() override {}
  void Finish(const host::VideoMemory& video) override;

 private:
  // Writes the rows after those already written, up to row `last`.
  void WriteRowsUpTo(const host::VideoMemory& video, int last);

  Sink sink_;
  std::string line_end_;
  int written_ = 0;  // top rows of the screen already written
  bool finished_ = false;
};

}  // namespace orb::text
