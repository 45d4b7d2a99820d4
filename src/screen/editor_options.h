// The settings that every field edit of one program run shares.
#pragma once

#include <cstdint>
#include <string_view>

namespace orb::screen {

// Shown after the text while a field is edited, unless another fill is set.
inline constexpr char FIELD_FILL = '_';

// One store per program run, owned by whoever runs the edits and handed to each SInput.
struct EditorOptions {
  std::uint8_t fill = FIELD_FILL;
  // Extended keys the editor does not use, and the page control keys, end an edit.
  bool extended_keys_end = false;
  // Beep when a character of a class not allowed is typed, or past the field.
  bool beep_on_refusal = false;
  // Beep when a character is typed into a full field.
  bool beep_when_full = false;
  // Field writes skip the retrace waits.
  bool no_wait_video = false;

  bool operator==(const EditorOptions&) const = default;
};

// The fill is the first character of `fill_text`, FIELD_FILL when it is empty.
void SetEditorOptions(EditorOptions& store, std::string_view fill_text, bool extended_keys_end,
                      bool beep_on_refusal, bool beep_when_full, bool no_wait_video);

}  // namespace orb::screen
