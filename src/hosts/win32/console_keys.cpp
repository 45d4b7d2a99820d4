#include "hosts/win32/console_keys.h"

#include <array>
#include <utility>

#include "hosts/win32/windows_api.h"
#include "text/cp437.h"
#include "text/key_decoder.h"

namespace orb::platform {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kShiftTabScan = 15;

constexpr std::array<std::pair<WORD, ExtendedKey>, 22> kExtendedKeys = {{
    {VK_UP, ExtendedKey::kUp},         {VK_DOWN, ExtendedKey::kDown},
    {VK_RIGHT, ExtendedKey::kRight},   {VK_LEFT, ExtendedKey::kLeft},
    {VK_HOME, ExtendedKey::kHome},     {VK_END, ExtendedKey::kEnd},
    {VK_PRIOR, ExtendedKey::kPageUp},  {VK_NEXT, ExtendedKey::kPageDown},
    {VK_INSERT, ExtendedKey::kInsert}, {VK_DELETE, ExtendedKey::kDelete},
    {VK_F1, ExtendedKey::kF1},         {VK_F2, ExtendedKey::kF2},
    {VK_F3, ExtendedKey::kF3},         {VK_F4, ExtendedKey::kF4},
    {VK_F5, ExtendedKey::kF5},         {VK_F6, ExtendedKey::kF6},
    {VK_F7, ExtendedKey::kF7},         {VK_F8, ExtendedKey::kF8},
    {VK_F9, ExtendedKey::kF9},         {VK_F10, ExtendedKey::kF10},
    {VK_F11, ExtendedKey::kF11},       {VK_F12, ExtendedKey::kF12},
}};

KeyModifiers ModifiersOf(std::uint32_t state) {
  return KeyModifiers{(state & SHIFT_PRESSED) != 0,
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

std::optional<Key> DosKeyOf(const ConsoleKey& key) {
  const KeyModifiers modifiers = ModifiersOf(key.control_state);
  for (const auto& [virtual_key, extended] : kExtendedKeys) {
    // A key of the number pad types its digit with Num Lock on: that is a character.
    if (key.virtual_key == virtual_key && key.character == 0) {
      return ExtendedKeyCode(extended, modifiers);
    }
  }
  if (key.virtual_key == VK_ESCAPE) return Key{kEsc, 0};
  if (key.virtual_key == VK_TAB && modifiers.shift && !modifiers.ctrl && !modifiers.alt) {
    return Key{0, kShiftTabScan};
  }
  // Alt with a key, unless it is AltGr (which the console reports as Ctrl with Alt) typing a
  // character.
  if (modifiers.alt && !modifiers.ctrl) {
    std::optional<std::uint8_t> typed = UnshiftedByte(key.virtual_key);
    if (!typed && key.character != 0 && key.character < 0x80) {
      typed = static_cast<std::uint8_t>(key.character);
    }
    if (typed) {
      if (const std::optional<std::uint8_t> scan = AltScanCode(*typed)) return Key{0, *scan};
    }
    return std::nullopt;
  }
  if (key.character == 0) {
    // Ctrl-@ (Ctrl-2) types code 0, as the BIOS gave it; other keys without a character give no
    // key.
    if (modifiers.ctrl && key.virtual_key == '2') {
      return Key{0, 3};
    }
    return std::nullopt;
  }
  if (key.character < 0x80) return Key{static_cast<std::uint8_t>(key.character), 0};
  if (const std::optional<std::uint8_t> byte = cp437::FromUnicode(key.character);
      byte && *byte >= 0x80) {
    return Key{*byte, 0};
  }
  return std::nullopt;
}

}  // namespace orb::platform
