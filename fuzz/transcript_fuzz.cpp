// The console on a transcript display, driven by arbitrary operations decoded from the input:
// each starts with a byte whose value mod 10 chooses Print, PrintText, Locate, Color, LineEnd,
// Clear, WriteTty, Beep, a run of empty lines that scrolls, or the end; texts take a length byte
// and that many bytes, positions and colours take signed bytes. Whatever runs, the transcript is
// UTF-8 text in lines of at most 80 characters, with no escape or other control codes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host/video_memory.h"
#include "text/console.h"
#include "text/transcript.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Signed() { return static_cast<std::int8_t>(Byte()); }
  std::string_view Text() {
    const std::size_t wanted = Byte();
    const std::size_t length = std::min(wanted, size_ - std::min(at_, size_));
    const std::string_view text(reinterpret_cast<const char*>(data_) + at_, length);
    at_ += length;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Checks that `text` is lines of UTF-8 text, each ended by a line feed.
void CheckText(std::string_view text) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == '\n') {
      characters = 0;
      ++i;
      continue;
    }
    std::size_t length = 1;
    char32_t code_point = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code_point = lead & 0x07;
    } else {
      FUZZ_CHECK(lead < 0x80);
    }
    FUZZ_CHECK(i + length <= text.size());
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      FUZZ_CHECK((next & 0xC0) == 0x80);
      code_point = (code_point << 6) | (next & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    FUZZ_CHECK(length == 1 || code_point >= kShortest[length]);
    FUZZ_CHECK(code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF));
    // No C0 or C1 control code, Esc included, and no DEL.
    FUZZ_CHECK(code_point >= 0x20 && code_point != 0x7F &&
               (code_point < 0x80 || code_point > 0x9F));
    FUZZ_CHECK(++characters <= orb::host::VideoMemory::kColumns);
    i += length;
  }
  FUZZ_CHECK(text.empty() || text.back() == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string out;
  orb::host::VideoMemory video;
  orb::text::Transcript transcript([&out](std::string_view text) {
    CheckText(text);
    out += text;
  });
  orb::text::Console console(video, transcript);

  Input input(data, size);
  while (!input.empty()) {
    switch (input.Byte() % 10) {
      case 0:
        console.Print(input.Text());
        break;
      case 1:
        console.PrintText(input.Text());
        break;
      case 2: {
        const int row = input.Signed();
        console.Locate(row, input.Signed());
        break;
      }
      case 3: {
        const int foreground = input.Signed();
        console.Color(foreground, input.Signed());
        break;
      }
      case 4:
        console.LineEnd();
        break;
      case 5:
        console.Clear();
        break;
      case 6:
        console.WriteTty(input.Text());
        break;
      case 7:
        console.Beep();
        console.Flush();
        break;
      case 8:
        for (int lines = input.Byte() % 32; lines > 0; --lines) console.Print("");
        break;
      case 9:
        transcript.Finish(video);
        break;
    }
  }
  transcript.Finish(video);
  CheckText(out);
  return 0;
}
