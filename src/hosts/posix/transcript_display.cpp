/*
 * Forwards row events to the transcript, whose text comes back through Write; Finish sets its flag
 * before the last output, so later calls write nothing and the modes are given back once.
 */
#include "hosts/posix/transcript_display.h"

namespace orb::platform {

TranscriptDisplay::TranscriptDisplay(int fd, TerminalModes& modes)
    : fd_(fd), modes_(modes), transcript_([this](std::string_view text) { Write(text); }) {}

void TranscriptDisplay::RowsLeaving(const VideoMemory& video, int rows) {
  if (finished_) return;
  transcript_.RowsLeaving(video, rows);
}

void TranscriptDisplay::RowsDone(const VideoMemory& video, int rows) {
  if (finished_) return;
  transcript_.RowsDone(video, rows);
}

void TranscriptDisplay::Finish(const VideoMemory& video) {
  if (finished_) return;
  finished_ = true;
  transcript_.Finish(video);
  modes_.Restore();
}

}  // namespace orb::platform
