/*
 * Replaces all five shared settings in one call, so a caller must also pass the ones it does not
 * mean to change.
 */
#include "screen/editor_options.h"

namespace orb::screen {

void SetEditorOptions(EditorOptions& store, std::string_view fill_text, bool extended_keys_end,
                      bool beep_on_refusal, bool beep_when_full, bool no_wait_video) {
  store.fill = fill_text.empty() ? FIELD_FILL : static_cast<std::uint8_t>(fill_text.front());
  store.extended_keys_end = extended_keys_end;
  store.beep_on_refusal = beep_on_refusal;
  store.beep_when_full = beep_when_full;
  store.no_wait_video = no_wait_video;
}

}  // namespace orb::screen
