#include "text/key_decoder.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"

namespace orb::text {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

// Extended keys and their scan codes alone, with Shift, with Ctrl and with Alt, as the BIOS of an
// enhanced keyboard gives them (Shift leaves the cursor keys as they are).
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 22> kScanCodes = {{
    {72, 72, 141, 152},    // Up
    {80, 80, 145, 160},    // Down
    {77, 77, 116, 157},    // Right
    {75, 75, 115, 155},    // Left
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {73, 73, 132, 153},    // PgUp
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Ins
    {83, 83, 147, 163},    // Del
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
}};

// The xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
KeyModifiers FromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return KeyModifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

}  // namespace

void ToggleInsertOnInsertKey(const host::Key& key, std::uint8_t& shift_flags) {
  constexpr std::uint8_t kInsertToggle = 0x80;
  if (key.code == 0 && key.scan == ExtendedKeyCode(ExtendedKey::kInsert, {}).scan) {
    shift_flags ^= kInsertToggle;
  }
}

host::Key ExtendedKeyCode(ExtendedKey key, KeyModifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
  std::uint8_t scan = codes.plain;
  if (modifiers.ctrl) {
    scan = codes.ctrl;
  } else if (modifiers.alt) {
    scan = codes.alt;
  } else if (modifiers.shift) {
    scan = codes.shift;
  }
  return host::Key{0, scan};
}

namespace {

// "\e[n~" and the rxvt forms with "^", "@" and "$": the key by its number. The Linux console
// sends Shift-F1 to Shift-F8 as 25-34.
std::optional<std::pair<ExtendedKey, bool>> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return std::pair{ExtendedKey::kHome, false};
    case 2:
      return std::pair{ExtendedKey::kInsert, false};
    case 3:
      return std::pair{ExtendedKey::kDelete, false};
    case 4:
    case 8:
      return std::pair{ExtendedKey::kEnd, false};
    case 5:
      return std::pair{ExtendedKey::kPageUp, false};
    case 6:
      return std::pair{ExtendedKey::kPageDown, false};
    case 11:
      return std::pair{ExtendedKey::kF1, false};
    case 12:
      return std::pair{ExtendedKey::kF2, false};
    case 13:
      return std::pair{ExtendedKey::kF3, false};
    case 14:
      return std::pair{ExtendedKey::kF4, false};
    case 15:
      return std::pair{ExtendedKey::kF5, false};
    case 17:
      return std::pair{ExtendedKey::kF6, false};
    case 18:
      return std::pair{ExtendedKey::kF7, false};
    case 19:
      return std::pair{ExtendedKey::kF8, false};
    case 20:
      return std::pair{ExtendedKey::kF9, false};
    case 21:
      return std::pair{ExtendedKey::kF10, false};
    case 23:
      return std::pair{ExtendedKey::kF11, false};
    case 24:
      return std::pair{ExtendedKey::kF12, false};
    case 25:
      return std::pair{ExtendedKey::kF1, true};
    case 26:
      return std::pair{ExtendedKey::kF2, true};
    case 28:
      return std::pair{ExtendedKey::kF3, true};
    case 29:
      return std::pair{ExtendedKey::kF4, true};
    case 31:
      return std::pair{ExtendedKey::kF5, true};
    case 32:
      return std::pair{ExtendedKey::kF6, true};
    case 33:
      return std::pair{ExtendedKey::kF7, true};
    case 34:
      return std::pair{ExtendedKey::kF8, true};
    default:
      return std::nullopt;
  }
}

std::optional<ExtendedKey> LetterKey(char final_byte) {
  switch (final_byte) {
    case 'A':
      return ExtendedKey::kUp;
    case 'B':
      return ExtendedKey::kDown;
    case 'C':
      return ExtendedKey::kRight;
    case 'D':
      return ExtendedKey::kLeft;
    case 'H':
      return ExtendedKey::kHome;
    case 'F':
      return ExtendedKey::kEnd;
    case 'P':
      return ExtendedKey::kF1;
    case 'Q':
      return ExtendedKey::kF2;
    case 'R':
      return ExtendedKey::kF3;
    case 'S':
      return ExtendedKey::kF4;
    default:
      return std::nullopt;
  }
}

// One escape sequence split into its parts.
struct Sequence {
  bool csi = false;             // "\e[" rather than "\eO"
  bool linux_function = false;  // the Linux console's "\e[[A" to "\e[[E"
  std::string parameters;
  std::string intermediates;
  char final_byte = 0;
};

// Numbers of "1;5": an empty one counts as 1. Nothing when other bytes stand among them.
std::optional<std::vector<int>> Numbers(const std::string& parameters) {
  std::vector<int> numbers;
  if (parameters.empty()) return numbers;
  int value = -1;
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) return std::nullopt;
    } else if (c == ';') {
      numbers.push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(value < 0 ? 1 : value);
  return numbers;
}

std::optional<host::Key> Interpret(const Sequence& sequence) {
  if (sequence.linux_function) {
    if (sequence.final_byte < 'A' || sequence.final_byte > 'E') return std::nullopt;
    return ExtendedKeyCode(
        static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::kF1) + (sequence.final_byte - 'A')),
        KeyModifiers{});
  }
  const auto numbers = Numbers(sequence.parameters);
  if (!numbers || !sequence.intermediates.empty()) return std::nullopt;
  const char final_byte = sequence.final_byte;

  if (sequence.csi &&
      (final_byte == '~' || final_byte == '^' || final_byte == '@' || final_byte == '$')) {
    if (numbers->empty()) return std::nullopt;
    const auto key = TildeKey((*numbers)[0]);
    if (!key) return std::nullopt;
    KeyModifiers modifiers = FromParameter(numbers->size() > 1 ? (*numbers)[1] : 1);
    modifiers.shift = modifiers.shift || key->second || final_byte == '@' || final_byte == '$';
    modifiers.ctrl = modifiers.ctrl || final_byte == '^' || final_byte == '@';
    return ExtendedKeyCode(key->first, modifiers);
  }

  // "\e[1;5D", and the older "\e[5D" and "\eO5D" with the modifier alone.
  const int modifier = numbers->empty() ? 1 : numbers->back();
  if (numbers->size() > 2) return std::nullopt;
  if (const auto named = LetterKey(final_byte))
    return ExtendedKeyCode(*named, FromParameter(modifier));
  if (sequence.csi && final_byte == 'Z') return host::Key{0, 15};  // Shift-Tab
  if (!numbers->empty()) return std::nullopt;
  // rxvt: "\eOa" to "\eOd" are the arrows with Ctrl, "\e[a" to "\e[d" with Shift.
  if (final_byte >= 'a' && final_byte <= 'd') {
    constexpr ExtendedKey kArrows[] = {ExtendedKey::kUp, ExtendedKey::kDown, ExtendedKey::kRight,
                                       ExtendedKey::kLeft};
    const KeyModifiers modifiers =
        sequence.csi ? KeyModifiers{true, false, false} : KeyModifiers{false, false, true};
    return ExtendedKeyCode(kArrows[final_byte - 'a'], modifiers);
  }
  if (!sequence.csi && final_byte == 'M') return host::Key{13, 0};  // Enter on the keypad
  return std::nullopt;
}

// Keys held down with Alt: the BIOS of an enhanced keyboard gives code 0 and the key's Alt scan
// code, with or without Shift. A terminal sends such a key as Esc followed by what the key types,
// so each key is here by what it types unshifted and shifted (US layout).
struct AltKey {
  char plain, shifted;
  std::uint8_t scan;
};

constexpr std::array<AltKey, 50> kAltKeys = {{
    {'1', '!', 120},   {'2', '@', 121}, {'3', '#', 122},      {'4', '$', 123}, {'5', '%', 124},
    {'6', '^', 125},   {'7', '&', 126}, {'8', '*', 127},      {'9', '(', 128}, {'0', ')', 129},
    {'-', '_', 130},   {'=', '+', 131}, {'q', 'Q', 16},       {'w', 'W', 17},  {'e', 'E', 18},
    {'r', 'R', 19},    {'t', 'T', 20},  {'y', 'Y', 21},       {'u', 'U', 22},  {'i', 'I', 23},
    {'o', 'O', 24},    {'p', 'P', 25},  {'[', '{', 26},       {']', '}', 27},  {'a', 'A', 30},
    {'s', 'S', 31},    {'d', 'D', 32},  {'f', 'F', 33},       {'g', 'G', 34},  {'h', 'H', 35},
    {'j', 'J', 36},    {'k', 'K', 37},  {'l', 'L', 38},       {';', ':', 39},  {'\'', '"', 40},
    {'`', '~', 41},    {'\\', '|', 43}, {'z', 'Z', 44},       {'x', 'X', 45},  {'c', 'C', 46},
    {'v', 'V', 47},    {'b', 'B', 48},  {'n', 'N', 49},       {'m', 'M', 50},  {',', '<', 51},
    {'.', '>', 52},    {'/', '?', 53},  {'\x7F', '\x08', 14},  // Backspace
    {'\r', '\r', 28},                                          // Enter
    {'\t', '\t', 165},                                         // Tab
}};

}  // namespace

std::optional<std::uint8_t> AltScanCode(std::uint8_t byte) {
  for (const AltKey& key : kAltKeys) {
    if (byte == static_cast<std::uint8_t>(key.plain) ||
        byte == static_cast<std::uint8_t>(key.shifted)) {
      return key.scan;
    }
  }
  return std::nullopt;
}

namespace {

host::Key Plain(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return host::Key{0, 3};  // Ctrl-@, as the BIOS gave it
    case 0x0A:
      return host::Key{13, 0};
    case 0x7F:
      return host::Key{8, 0};
    default:
      return host::Key{byte, 0};
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Time arrival) {
  for (const char c : bytes) pending_.push_back(TimedByte{static_cast<std::uint8_t>(c), arrival});
}

std::optional<KeyDecoder::Time> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pending_.back().arrival + esc_timeout_;
}

bool KeyDecoder::GivenUp(std::size_t index, Time now) const {
  return ended_ || now - pending_[index].arrival >= esc_timeout_;
}

bool KeyDecoder::GapBefore(std::size_t index) const {
  return pending_[index].arrival - pending_[index - 1].arrival >= esc_timeout_;
}

std::optional<host::Key> KeyDecoder::Next(Time now) {
  while (!pending_.empty()) {
    Step step;
    const std::uint8_t first = pending_.front().byte;
    if (first == kEsc) {
      step = DecodeEscape(now);
    } else if (first >= 0x80) {
      step = DecodeUtf8(now);
    } else {
      step = Step{Outcome::kKey, 1, Plain(first)};
    }
    if (step.outcome == Outcome::kUndecided) return std::nullopt;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(step.length));
    if (step.outcome == Outcome::kKey) return step.key;
  }
  return std::nullopt;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(Time now) const {
  const Step esc_key{Outcome::kKey, 1, host::Key{kEsc, 0}};
  if (pending_.size() == 1) return GivenUp(0, now) ? esc_key : Step{Outcome::kUndecided};
  const std::uint8_t second = pending_[1].byte;
  if (GapBefore(1)) return esc_key;
  // Alt-[ and Alt-Shift-O cannot be told from the start of a sequence.
  if (second == '[' || second == 'O') return DecodeSequence(2, now);
  if (const auto scan = AltScanCode(second)) return Step{Outcome::kKey, 2, host::Key{0, *scan}};
  return esc_key;
}

KeyDecoder::Step KeyDecoder::DecodeSequence(std::size_t start, Time now) const {
  Sequence sequence;
  sequence.csi = pending_[1].byte == '[';
  for (std::size_t i = start;; ++i) {
    if (i >= pending_.size()) {
      return GivenUp(i - 1, now) ? Step{Outcome::kDropped, i} : Step{Outcome::kUndecided};
    }
    // A sequence broken off by a pause, a control byte or a non-ASCII byte is dropped as far as
    // it came; the byte that broke it counts on its own.
    if (GapBefore(i)) return Step{Outcome::kDropped, i};
    const std::uint8_t byte = pending_[i].byte;
    if (byte < 0x20 || byte > 0x7E) return Step{Outcome::kDropped, i};
    if (sequence.csi && i == start && byte == '[') {
      sequence.linux_function = true;
      continue;
    }
    const bool final_byte = sequence.linux_function || byte >= 0x40 ||
                            (sequence.csi && byte == '$' && sequence.intermediates.empty());
    if (final_byte) {
      sequence.final_byte = static_cast<char>(byte);
      const auto key = Interpret(sequence);
      return key ? Step{Outcome::kKey, i + 1, *key} : Step{Outcome::kDropped, i + 1};
    }
    if (byte >= 0x30 && sequence.intermediates.empty()) {
      sequence.parameters += static_cast<char>(byte);
    } else {
      sequence.intermediates += static_cast<char>(byte);
    }
  }
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(Time now) const {
  const std::uint8_t lead = pending_[0].byte;
  const std::optional<cp437::Utf8Lead> sequence = cp437::ReadUtf8Lead(lead);
  // A stray continuation byte or no UTF-8 at all.
  if (!sequence) return Step{Outcome::kDropped, 1};
  const std::size_t length = sequence->length;
  char32_t code_point = sequence->bits;
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= pending_.size()) {
      return GivenUp(i - 1, now) ? Step{Outcome::kDropped, i} : Step{Outcome::kUndecided};
    }
    const std::uint8_t byte = pending_[i].byte;
    if (GapBefore(i) || (byte & 0xC0) != 0x80) return Step{Outcome::kDropped, i};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  const auto byte = cp437::IsValidUtf8CodePoint(code_point, length) ? cp437::FromUnicode(code_point)
                                                                    : std::nullopt;
  // Symbols of the codes below 0x80 would arrive as control keys; they are not typed text.
  if (!byte || *byte < 0x80) return Step{Outcome::kDropped, length};
  return Step{Outcome::kKey, length, host::Key{*byte, 0}};
}

}  // namespace orb::text
