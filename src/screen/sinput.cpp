/*
 * Edits one field in a loop: draw it, wait for a key, and let the key change the text, the cursor
 * position or the exit code, until that code is no longer 0. Drawing writes straight to video
 * memory and to the page's cursor record, and NextKey flushes both to the display before it waits.
 * The text never grows past the width of the field. Finish then paints blanks over the fill and
 * puts the cursor back as it was found, without a flush of its own.
 */
#include "screen/sinput.h"

#include <algorithm>
#include <cstdint>

#include "dos/traps.h"
#include "screen/char_class.h"
#include "screen/shift_flags.h"

namespace orb::screen {

namespace {

constexpr std::uint8_t kHideCursor = 0x20;  // bit 5 of the start line

// Control keys (codes below 32).
constexpr std::uint8_t kCtrlA = 1;
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kCtrlF = 6;
constexpr std::uint8_t kCtrlG = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlQ = 17;
constexpr std::uint8_t kCtrlR = 18;
constexpr std::uint8_t kCtrlS = 19;
constexpr std::uint8_t kCtrlT = 20;
constexpr std::uint8_t kCtrlV = 22;
constexpr std::uint8_t kEsc = 27;

// Scan codes of the extended keys the editor uses itself.
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kIns = 82;
constexpr std::uint8_t kDel = 83;
constexpr std::uint8_t kCtrlLeft = 115;
constexpr std::uint8_t kCtrlRight = 116;
constexpr std::uint8_t kCtrlEnd = 117;

// A control code is the low five bits of its letter: 'Q' is 81, and 81 & 31 is 17.
constexpr std::uint8_t ControlOf(char letter) {
  return static_cast<std::uint8_t>(letter & 0x1F);
}

// One object serves one edit. The text passed in sets the width for good, and the length is
// clamped to it: for a text of 10 characters, 15 becomes 10 and -1 becomes 0.
class FieldEdit {
 public:
  FieldEdit(const VideoDevice& device, host::Keyboard& keyboard, const EditorOptions& options,
            std::string_view text, int length, int class_mask, int attribute)
      : device_(device),
        keyboard_(keyboard),
        options_(options),
        width_(static_cast<int>(text.size())),
        text_(text.substr(0, static_cast<std::size_t>(std::clamp(length, 0, width_)))),
        class_mask_(class_mask),
        attribute_(attribute) {
    x_ = L() + 1;
    // Cursor() picks its record by page_, so the page must be known before the next line.
    page_ = GetVideoMode(device_).page;
    const host::VideoMemory::Cursor& cursor = Cursor();
    // The cursor record counts from 0, VideoWrite from 1.
    row_ = cursor.row + 1;
    column_ = cursor.column + 1;
    insert_ = ReadShiftFlags(keyboard_).insert;
    // Must be taken before the first Draw, which changes the cursor's shape; Finish restores from
    // it.
    saved_ = GetCursorInfo(device_);
  }

  SInputResult Run() {
    while (exit_code_ == 0) {
      Draw();
      HandleKey(NextKey());
    }
    return Finish();
  }

 private:
  int L() const { return static_cast<int>(text_.size()); }
  bool Blank(int p) const {
    return p >= 1 && p <= L() && text_[static_cast<std::size_t>(p - 1)] == ' ';
  }

  host::VideoMemory::Cursor& Cursor() { return device_.video.cursors[page_ & 7]; }

  void Write(std::string_view text, int column) {
    VideoWrite(device_, text, row_, column, attribute_, page_, options_.no_wait_video);
  }

  void Draw() {
    Write(text_, column_);
    // The fill is redrawn up to the full width each time, which covers characters just deleted.
    Write(std::string(static_cast<std::size_t>(width_ - L()), static_cast<char>(options_.fill)),
          column_ + L());
    // The editing shape says the mode: the lower half of the cell for insert, two lines else.
    const int bottom = saved_.bottom_line;
    host::VideoMemory::Cursor& cursor = Cursor();
    cursor.row = row_ - 1;
    // Two counts from 1 make one from 0: column_ 10 and x_ 3 give 11, the twelfth column of the
    // screen.
    cursor.column = column_ + x_ - 2;
    cursor.start_line = static_cast<std::uint8_t>((insert_ ? bottom - 3 : bottom - 1) |
                                                  (x_ > width_ ? kHideCursor : 0));
    cursor.end_line = static_cast<std::uint8_t>(bottom);
  }

  host::Key NextKey() {
    device_.display.Flush(device_.video);
    const auto key = keyboard_.WaitKey();
    if (!key) throw dos::ProgramEnd{dos::Outcome::NoAnswer};
    return *key;
  }

  void HandleKey(host::Key key) {
    if (prefix_) {
      // The prefix covers one key, whatever it is. An extended key after Ctrl-Q is dropped, and
      // Enter or Esc there does not end the edit.
      prefix_ = false;
      if (!key.extended()) PrefixedKey(key.code);
    } else if (key.extended()) {
      ExtendedKey(key.scan);
    } else if (key.code < 32) {
      ControlKey(key.code);
    } else {
      // Code 127 comes here too, so the class mask decides about it.
      Type(key.code);
    }
  }

  void EndIfExtendedKeysEnd(int code) {
    // Without the option the exit code stays 0 and the key has no effect.
    if (options_.extended_keys_end) exit_code_ = code;
  }

  void ControlKey(std::uint8_t code) {
    switch (code) {
      case kCtrlA:
        WordLeft();
        break;
      case kCtrlC:
        EndIfExtendedKeysEnd(field_exit::kPageDown);
        break;
      case kCtrlD:
        Right();
        break;
      case kCtrlF:
        WordRight();
        break;
      case kCtrlG:
        DeleteAtCursor();
        break;
      case kBackspace:
        if (x_ > 1) {
          // Beyond the end of the text there is nothing to delete and only the cursor moves: with
          // 3 characters and x_ 6, x_ becomes 5.
          --x_;
          DeleteAtCursor();
        }
        break;
      case kEnter:
        exit_code_ = field_exit::kEnter;
        break;
      case kCtrlQ:
        prefix_ = true;
        break;
      case kCtrlR:
        EndIfExtendedKeysEnd(field_exit::kPageUp);
        break;
      case kCtrlS:
        Left();
        break;
      case kCtrlT:
        DeleteWord();
        break;
      case kCtrlV: {
        // Ctrl-V leaves the keyboard's flag untouched by itself, so the toggle is flipped here and
        // the other three are written back as read.
        const ShiftToggles toggles = ReadShiftFlags(keyboard_);
        WriteShiftFlags(keyboard_, !toggles.insert, toggles.caps, toggles.num, toggles.scroll);
        insert_ = !toggles.insert;
        break;
      }
      case kEsc:
        exit_code_ = field_exit::kEsc;
        break;
      default:
        break;
    }
  }

  // After Ctrl-Q a letter and its control code act alike.
  void PrefixedKey(std::uint8_t code) {
    if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 'a' + 'A');
    if (code == 'C' || code == ControlOf('C')) {
      EndIfExtendedKeysEnd(field_exit::kCtrlPageDown);
    } else if (code == 'D' || code == ControlOf('D')) {
      x_ = L() + 1;
    } else if (code == 'R' || code == ControlOf('R')) {
      EndIfExtendedKeysEnd(field_exit::kCtrlPageUp);
    } else if (code == 'S' || code == ControlOf('S')) {
      x_ = 1;
    } else if (code == 'Y' || code == ControlOf('Y')) {
      CutAtCursor();
    }
  }

  void ExtendedKey(std::uint8_t scan) {
    switch (scan) {
      case kHome:
        x_ = 1;
        break;
      case kLeft:
        Left();
        break;
      case kRight:
        Right();
        break;
      case kEnd:
        x_ = L() + 1;
        break;
      // The keyboard has flipped the toggle already.
      case kIns:
        insert_ = ReadShiftFlags(keyboard_).insert;
        break;
      case kDel:
        DeleteAtCursor();
        break;
      case kCtrlLeft:
        WordLeft();
        break;
      case kCtrlRight:
        WordRight();
        break;
      case kCtrlEnd:
        CutAtCursor();
        break;
      default:
        // The minus sign keeps scan codes apart from Enter and Esc: Up, scan code 72, ends the
        // edit with -72.
        EndIfExtendedKeysEnd(-static_cast<int>(scan));
        break;
    }
  }

  void Left() {
    if (x_ > 1) --x_;
  }
  void Right() {
    // The cursor may go past the end of the text, up to width_ + 1; Type fills the gap.
    if (x_ <= width_) ++x_;
  }

  void DeleteAtCursor() {
    if (x_ <= L()) text_.erase(static_cast<std::size_t>(x_ - 1), 1);
  }

  void CutAtCursor() {
    if (x_ <= L()) text_.resize(static_cast<std::size_t>(x_ - 1));
  }

  // Blanks at the cursor go up to the next word; a word goes up to the blank after it.
  void DeleteWord() {
    if (x_ > L()) return;
    // Each deletion brings the next character under the cursor, so x_ stays put: at the start of
    // "one two" the first call leaves " two", the second "two".
    const bool blanks = Blank(x_);
    while (x_ <= L() && Blank(x_) == blanks) DeleteAtCursor();
  }

  // The cursor column at most; never before the first (a field is at least one wide).
  int WordStart() const { return std::max(1, std::min(x_, width_)); }

  void WordLeft() {
    // In "one two", position 8 leads to 5 and position 5 to 1.
    int p = WordStart();
    if (p > 1) {
      --p;
      while (Blank(p) && p > 1) --p;
    }
    while (!Blank(p) && p > 1) --p;
    // The loop ended on the blank before the word, or at position 1, which stays if it holds a
    // letter.
    if (Blank(p)) ++p;
    x_ = p;
  }

  // Past the end of the text there is no character, and no character is no blank.
  void WordRight() {
    // In "one two", position 1 leads to 5. Within the last word the cursor stops on its last
    // character, here 7.
    int p = WordStart();
    while (!Blank(p) && p < L()) ++p;
    while (Blank(p)) ++p;
    x_ = p;
  }

  void Type(std::uint8_t character) {
    // Overwriting inside a full field is still allowed. This test comes before the class test, so
    // a full field answers with its own beep setting.
    if (L() == width_ && (insert_ || x_ > width_)) {
      if (options_.beep_when_full) device_.display.Bell();
      return;
    }
    const char typed = static_cast<char>(character);
    if (FindCharClass(std::string_view(&typed, 1), class_mask_) == 0 || x_ > width_) {
      if (options_.beep_on_refusal) device_.display.Bell();
      return;
    }
    const auto at = static_cast<std::size_t>(x_ - 1);
    if (x_ > L()) {
      // Blanks fill the gap up to the cursor: "ab" with x_ 5 gets two, and the typed character
      // becomes the fifth.
      text_.append(static_cast<std::size_t>(x_ - L() - 1), ' ');
      text_.push_back(typed);
    } else if (insert_) {
      text_.insert(at, 1, typed);
    } else {
      text_[at] = typed;
    }
    ++x_;
  }

  SInputResult Finish() {
    // The same blanks clear the fill from the screen and pad the returned text.
    const std::string blanks(static_cast<std::size_t>(width_ - L()), ' ');
    Write(blanks, column_ + L());
    host::VideoMemory::Cursor& cursor = Cursor();
    cursor.row = row_ - 1;
    cursor.column = column_ - 1;
    // GetCursorInfo took the hiding bit out of the start line, so it is put back for a cursor that
    // was hidden.
    cursor.start_line =
        static_cast<std::uint8_t>(saved_.start_line | (saved_.visible ? 0 : kHideCursor));
    cursor.end_line = static_cast<std::uint8_t>(saved_.end_line);
    return {text_ + blanks, L(), exit_code_};
  }

  const VideoDevice& device_;
  host::Keyboard& keyboard_;
  // A copy, so changes to the shared store do not reach an edit under way.
  const EditorOptions options_;
  const int width_;
  std::string text_;
  const int class_mask_;
  const int attribute_;
  // From 1 to width_ + 1, and possibly beyond the end of the text.
  int x_ = 1;
  int page_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool insert_ = false;
  // Set by Ctrl-Q, cleared by the key after it.
  bool prefix_ = false;
  int exit_code_ = 0;
  CursorInfo saved_;
};

}  // namespace

SInputResult SInput(const VideoDevice& device, host::Keyboard& keyboard,
                    const EditorOptions& options, std::string_view text, int length, int class_mask,
                    [[maybe_unused]] int mode, int attribute) {
  return FieldEdit(device, keyboard, options, text, length, class_mask, attribute).Run();
}

}  // namespace orb::screen
