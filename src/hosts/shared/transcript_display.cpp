/*
 * Passes row events to the transcript, which writes through the function it was given, until
 * Finish ends the transcript and then calls the restore function.
 */
#include "hosts/shared/transcript_display.h"

#include <utility>

namespace orb::hosts {

TranscriptDisplay::TranscriptDisplay(std::function<void(std::string_view)> write,
                                     std::function<void()> restore, std::string line_end)
    : restore_(std::move(restore)), transcript_(std::move(write), std::move(line_end)) {}

void TranscriptDisplay::RowsLeaving(const host::VideoMemory& video, int rows) {
  if (finished_) return;
  transcript_.RowsLeaving(video, rows);
}

void TranscriptDisplay::RowsDone(const host::VideoMemory& video, int rows) {
  if (finished_) return;
  transcript_.RowsDone(video, rows);
}

void TranscriptDisplay::Finish(const host::VideoMemory& video) {
  if (finished_) return;
  // Set first, so that a second Finish neither ends the transcript again nor restores twice.
  finished_ = true;
  transcript_.Finish(video);
  restore_();
}

}  // namespace orb::hosts
