#include "hosts/shared/transcript_display.h"

#include <utility>

namespace orb::platform {

TranscriptDisplay::TranscriptDisplay(std::function<void(std::string_view)> write,
                                     std::function<void()> restore)
    : restore_(std::move(restore)), transcript_(std::move(write)) {}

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
  restore_();
}

}  // namespace orb::platform
