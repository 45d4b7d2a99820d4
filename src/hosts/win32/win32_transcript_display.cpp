/*
 * Passes rows to a transcript, whose text goes to the output handle through WriteOutput. Finish
 * sets finished_ first, so later rows and a second Finish do nothing, then ends the transcript
 * before giving the console modes back.
 */
#include "hosts/win32/win32_transcript_display.h"

namespace orb::platform {

Win32TranscriptDisplay::Win32TranscriptDisplay(HANDLE output, ConsoleModes& modes)
    : output_(output),
      modes_(modes),
      transcript_([this](std::string_view text) { WriteOutput(output_, text, output_gone_); }) {}

void Win32TranscriptDisplay::RowsLeaving(const VideoMemory& video, int rows) {
  if (finished_) return;
  transcript_.RowsLeaving(video, rows);
}

void Win32TranscriptDisplay::RowsDone(const VideoMemory& video, int rows) {
  if (finished_) return;
  transcript_.RowsDone(video, rows);
}

void Win32TranscriptDisplay::Finish(const VideoMemory& video) {
  if (finished_) return;
  finished_ = true;
  transcript_.Finish(video);
  modes_.Restore();
}

}  // namespace orb::platform
