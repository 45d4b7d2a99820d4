#include "hosts/win32/console_keys.h"

#include <array>
#include <utility>

#include "hosts/win32/windows_api.h"
#include "text/cp437.h"
#include "text/key_decoder.h"

namespace orb::win32 {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kShiftTabScan = 15;

constexpr std::array<std::pair<WORD, text::ExtendedKey>, 22> kExtendedKeys = {{
    {VK_UP, text::ExtendedKey::kUp},         {VK_DOWN, text::ExtendedKey::kDown},
    {VK_RIGHT, text::ExtendedKey::kRight},   {VK_LEFT, text::ExtendedKey::kLeft},
    {VK_HOME, text::ExtendedKey::kHome},     {VK_END, text::ExtendedKey::kEnd},
    {VK_PRIOR, text::ExtendedKey::kPageUp},  {VK_NEXT, text::ExtendedKey::kPageDown},
    {VK_INSERT, text::ExtendedKey::kInsert}, {VK_DELETE, text::ExtendedKey::kDelete},
    {VK_F1, text::ExtendedKey::kF1},         {VK_F2, text::ExtendedKey::kF2},
    {VK_F3, text::ExtendedKey::kF3},         {VK_F4, text::ExtendedKey::kF4},
    {VK_F5, text::ExtendedKey::kF5},         {VK_F6, text::ExtendedKey::kF6},
    {VK_F7, text::ExtendedKey::kF7},         {VK_F8, text::ExtendedKey::kF8},
    {VK_F9, text::ExtendedKey::kF9},         {VK_F10, text::ExtendedKey::kF10},
    {VK_F11, text::ExtendedKey::kF11},       {VK_F12, text::ExtendedKey::kF12},
}};

text::KeyModifiers ModifiersOf(std::uint32_t state) {
  return text::KeyModifiers{(state & SHIFT_PRESSED) != 0,
                            (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0,
                            (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0};
}

// What a letter or digit key types unshifted, for Alt held down where the console gives no
// character.
std::optional<std::uint8_t> UnshiftedByte(WORD virtual_key) {
  if (virtual_key >= 'A' && virtual_key <= 'Z') {
    return static_cast<std::uint8_t>(virtual_key - 'A' + 'a');
  }
  if (virtual_key >= '0' && virtual_key <= '9') return static_cast<std::uint8_t>(virtual_key);
  return std::nullopt;
}

}  // namespace

std::optional<host::Key> DosKeyOf(const ConsoleKey& key) {
  const text::KeyModifiers modifiers = ModifiersOf(key.control_state);
  for (const auto& [virtual_key, extended] : kExtendedKeys) {
    // A key of the number pad types its digit with Num Lock on: that is a character.
    if (key.virtual_key == virtual_key && key.character == 0) {
      return text::ExtendedKeyCode(extended, modifiers);
    }
  }
  if (key.virtual_key == VK_ESCAPE) return host::Key{kEsc, 0};
  if (key.virtual_key == VK_TAB && modifiers.shift && !modifiers.ctrl && !modifiers.alt) {
    return host::Key{0, kShiftTabScan};
  }
  // Alt with a key, unless it is AltGr (which the console reports as Ctrl with Alt) typing a
  // character.
  if (modifiers.alt && !modifiers.ctrl) {
    std::optional<std::uint8_t> typed = UnshiftedByte(key.virtual_key);
    if (!typed && key.character != 0 && key.character < 0x80) {
      typed = static_cast<std::uint8_t>(key.character);
    }
    if (typed) {
      if (const std::optional<std::uint8_t> scan = text::AltScanCode(*typed))
        return host::Key{0, *scan};
    }
    return std::nullopt;
  }
  if (key.character == 0) {
    // Ctrl-@ (Ctrl-2) types code 0, as the BIOS gave it; other keys without a character give no
    // key.
    if (modifiers.ctrl && key.virtual_key == '2') {
      return host::Key{0, 3};
    }
    return std::nullopt;
  }
  if (key.character < 0x80) return host::Key{static_cast<std::uint8_t>(key.character), 0};
  if (const std::optional<std::uint8_t> byte = text::cp437::FromUnicode(key.character);
      byte && *byte >= 0x80) {
    return host::Key{*byte, 0};
  }
  return std::nullopt;
}

}  // namespace orb::win32
