// The field editor on arbitrary key streams, its promises checked at every key: the field keeps
// its width W, the text within it stays 0..W long, the cursor stays in 1..W+1, and nothing is
// drawn outside the field and the cell behind it. The input is a header, the starting text and
// the keys:
//   0 width-1 (mod 100)  1 length (signed)  2 cursor row  3 cursor column  4 page, bit 3 monochrome
//   5 class mask (0xFF all)  6 flags: extended keys end, beep on refusal, beep when full, no
//   retrace wait, Insert on, cursor hidden  7 fill (a control code, never typed)  8 cursor start
//   line  9 cursor end line  10 attribute; then W bytes of text; then the keys, a byte each, or
//   0 and a scan code for an extended key.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "dos/traps.h"
#include "fake_host.h"
#include "fuzz_check.h"
#include "screen/direct_video.h"
#include "screen/sinput.h"

namespace {

using orb::host::Key;
using orb::host::VideoMemory;

constexpr std::uint8_t kHideCursor = 0x20;
constexpr std::uint8_t kInsScan = 82;

struct Field {
  int width = 1;
  int row = 0;  // of the console cursor, 0-based
  int column = 0;
  int page = 0;
  bool monochrome = false;
  std::uint8_t fill = 1;
  std::uint8_t attribute = 0;

  long Start() const {
    const long base = monochrome ? 0 : static_cast<long>(page) * orb::host::VideoMemory::kPageSize;
    return base + 2L * (row * orb::host::VideoMemory::kColumns + column);
  }
};

// Hands out the keys as the host keyboard does (Ins flips the Insert toggle) and checks the
// screen at each wait, that is, after the editor has drawn the field for the next key.
class CheckingKeyboard final : public orb::host::Keyboard {
 public:
  CheckingKeyboard(const orb::host::VideoMemory& video, const Field& field)
      : video_(video), field_(field), before_(video.bytes()), cursors_(video.cursors) {}

  std::deque<orb::host::Key> keys;
  std::uint8_t shift_flags = 0;

  std::optional<orb::host::Key> WaitKey() override {
    CheckScreen();
    if (keys.empty()) return std::nullopt;
    const orb::host::Key key = keys.front();
    keys.pop_front();
    if (key.extended() && key.scan == kInsScan) shift_flags ^= 0x80;
    return key;
  }
  std::optional<orb::host::Key> PollKey() override {
    std::fprintf(stderr, "the editor polled for a key\n");
    std::abort();
  }
  void FlushTypeAhead() override {}
  void PauseUnlessKey(int) override {}
  void AwaitInputUnread() override {
    std::fprintf(stderr, "the editor waited for a key it does not read\n");
    std::abort();
  }
  std::uint8_t& ShiftFlags() override { return shift_flags; }

  // The characters of the field's cells that lie in video memory.
  std::string Cells() const {
    std::string cells;
    for (int i = 0; i < field_.width; ++i) {
      const long at = field_.Start() + 2L * i;
      if (at >= static_cast<long>(video_.bytes().size())) break;
      cells.push_back(static_cast<char>(video_.bytes()[static_cast<std::size_t>(at)]));
      FUZZ_CHECK(video_.bytes()[static_cast<std::size_t>(at) + 1] == field_.attribute);
    }
    return cells;
  }

  void CheckUntouchedOutside() const {
    // Everything before the field and everything behind the cell that follows it.
    const auto& bytes = video_.bytes();
    const auto size = static_cast<long>(bytes.size());
    const std::size_t start = static_cast<std::size_t>(std::min(field_.Start(), size));
    const std::size_t end =
        static_cast<std::size_t>(std::min(field_.Start() + 2L * (field_.width + 1), size));
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                          before_.begin()));
    FUZZ_CHECK(std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end(),
                          before_.begin() + static_cast<std::ptrdiff_t>(end)));
    for (std::size_t page = 0; page < cursors_.size(); ++page) {
      if (page == FieldPage()) continue;
      FUZZ_CHECK(video_.cursors[page].row == cursors_[page].row);
      FUZZ_CHECK(video_.cursors[page].column == cursors_[page].column);
    }
  }

  const orb::host::VideoMemory::Cursor& StartCursor() const { return cursors_[FieldPage()]; }

 private:
  std::size_t FieldPage() const { return static_cast<std::size_t>(field_.page); }

  void CheckScreen() const {
    CheckUntouchedOutside();
    // The text, then the fill up to the width: the fill is a control code, which is never typed.
    const std::string cells = Cells();
    const std::size_t length = std::min(cells.find(static_cast<char>(field_.fill)), cells.size());
    FUZZ_CHECK(cells.find_first_not_of(static_cast<char>(field_.fill), length) ==
               std::string::npos);
    const orb::host::VideoMemory::Cursor& cursor = video_.cursors[FieldPage()];
    FUZZ_CHECK(cursor.row == field_.row);
    const int x = cursor.column - field_.column + 1;
    FUZZ_CHECK(x >= 1 && x <= field_.width + 1);
    FUZZ_CHECK(((cursor.start_line & kHideCursor) != 0) == (x == field_.width + 1));
  }

  const orb::host::VideoMemory& video_;
  const Field& field_;
  const std::array<std::uint8_t, orb::host::VideoMemory::kPageSize * orb::host::VideoMemory::kPages>
      before_;
  const std::array<orb::host::VideoMemory::Cursor, orb::host::VideoMemory::kPages> cursors_;
};

std::uint8_t At(const std::uint8_t* data, std::size_t size, std::size_t index) {
  return index < size ? data[index] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 11;
  Field field;
  field.width = 1 + At(data, size, 0) % 100;
  const int length = static_cast<std::int8_t>(At(data, size, 1));
  field.row = At(data, size, 2) % orb::host::VideoMemory::kRows;
  field.column = At(data, size, 3) % orb::host::VideoMemory::kColumns;
  field.page = At(data, size, 4) & 7;
  field.monochrome = (At(data, size, 4) & 8) != 0;
  const int mask = At(data, size, 5) == 0xFF ? -1 : At(data, size, 5);
  const std::uint8_t flags = At(data, size, 6);
  field.fill = static_cast<std::uint8_t>(1 + At(data, size, 7) % 31);
  field.attribute = At(data, size, 10);

  std::string text;
  for (int i = 0; i < field.width; ++i) {
    const std::uint8_t c = At(data, size, kHeader + static_cast<std::size_t>(i));
    text.push_back(static_cast<char>(c < 32 ? c + 32 : c));
  }

  orb::host::VideoMemory video;
  for (std::size_t at = 0; at < video.bytes().size(); ++at) {
    video.bytes()[at] = static_cast<std::uint8_t>(at * 7 + 3);
  }
  if (field.monochrome) video.crtc_base_port = orb::host::VideoMemory::kMonochromePort;
  video.active_page = static_cast<std::uint8_t>(field.page);
  for (int page = 0; page < orb::host::VideoMemory::kPages; ++page) {
    video.cursors[static_cast<std::size_t>(page)] = {page, page + 1, 6, 7};
  }
  orb::host::VideoMemory::Cursor& cursor = video.cursors[static_cast<std::size_t>(field.page)];
  cursor.row = field.row;
  cursor.column = field.column;
  cursor.start_line =
      static_cast<std::uint8_t>((At(data, size, 8) & 0x1F) | ((flags & 32) ? kHideCursor : 0));
  cursor.end_line = At(data, size, 9) % 16;

  orb::testing::FakeDisplay display;
  orb::testing::FakeTimer timer;
  const orb::screen::VideoDevice device{video, display, timer};
  orb::screen::EditorOptions options;
  orb::screen::SetEditorOptions(options, std::string(1, static_cast<char>(field.fill)), flags & 1,
                                flags & 2, flags & 4, flags & 8);

  CheckingKeyboard keyboard(video, field);
  keyboard.shift_flags = (flags & 16) ? 0x80 : 0;
  for (std::size_t i = kHeader + static_cast<std::size_t>(field.width); i < size; ++i) {
    if (data[i] != 0) {
      keyboard.keys.push_back({data[i], 0});
    } else if (i + 1 < size) {
      keyboard.keys.push_back({0, data[++i]});
    }
  }

  std::optional<orb::screen::SInputResult> result;
  try {
    result = orb::screen::SInput(device, keyboard, options, text, length, mask, 0, field.attribute);
  } catch (const orb::dos::ProgramEnd&) {
    return 0;  // the keys ran out
  }

  FUZZ_CHECK(static_cast<int>(result->text.size()) == field.width);
  FUZZ_CHECK(result->length >= 0 && result->length <= field.width);
  FUZZ_CHECK(result->text.find_first_not_of(' ', static_cast<std::size_t>(result->length)) ==
             std::string::npos);
  const int code = result->exit_code;
  FUZZ_CHECK(code == 13 || code == 27 || (code < 0 && (flags & 1)));

  // The field shows the text, blanks after it; the cursor is back as it was.
  keyboard.CheckUntouchedOutside();
  const std::string cells = keyboard.Cells();
  FUZZ_CHECK(cells == result->text.substr(0, cells.size()));
  const orb::host::VideoMemory::Cursor& start = keyboard.StartCursor();
  FUZZ_CHECK(cursor.row == start.row && cursor.column == start.column);
  FUZZ_CHECK((cursor.start_line & 0x3F) == (start.start_line & 0x3F));
  FUZZ_CHECK(cursor.end_line == start.end_line);
  return 0;
}
