/*
 * Checks the conversion between the keyboard's flag byte and the four toggles, in both directions.
 * The high four bits hold the toggles and the low four the keys held down. Each case gets a fresh
 * fake keyboard, and the write test reads its result back through ReadShiftFlags.
 */
#include "screen/shift_flags.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace orb {
namespace {

// From the top bit down the toggles are insert, caps, num and scroll: 0xA5 has 0x80 and 0x20 set,
// so insert and num are on, and its low 5 is ignored.
TEST(ShiftFlags, ReadsTheFourToggles) {
  const struct {
    std::uint8_t flags;
    screen::ShiftToggles toggles;
  } cases[] = {
      {0x00, {false, false, false, false}}, {0x80, {true, false, false, false}},
      {0x40, {false, true, false, false}},  {0x20, {false, false, true, false}},
      {0x10, {false, false, false, true}},  {0x0F, {false, false, false, false}},
      {0xF0, {true, true, true, true}},     {0xA5, {true, false, true, false}},
  };
  for (const auto& c : cases) {
    testing::FakeKeyboard keyboard;
    keyboard.shift_flags = c.flags;
    EXPECT_EQ(screen::ReadShiftFlags(keyboard), c.toggles) << "flags " << int{c.flags};
  }
}

// The old toggles are replaced, not merged: 0xA3 keeps its low 3, loses 0xA0 and gains 0x80 and
// 0x10, which makes 0x93.
TEST(ShiftFlags, WritesTheTogglesAndKeepsTheKeysHeld) {
  const struct {
    std::uint8_t old_flags;
    bool insert, caps, num, scroll;
    std::uint8_t new_flags;
  } cases[] = {
      {0x00, true, false, false, false, 0x80}, {0xFF, false, false, false, false, 0x0F},
      {0x05, false, true, true, false, 0x65},  {0xA3, true, false, false, true, 0x93},
      {0x70, false, false, false, true, 0x10}, {0x0A, true, true, true, true, 0xFA},
  };
  for (const auto& c : cases) {
    testing::FakeKeyboard keyboard;
    keyboard.shift_flags = c.old_flags;
    screen::WriteShiftFlags(keyboard, c.insert, c.caps, c.num, c.scroll);
    EXPECT_EQ(int{keyboard.shift_flags}, int{c.new_flags}) << "old " << int{c.old_flags};
    EXPECT_EQ(screen::ReadShiftFlags(keyboard),
              (screen::ShiftToggles{c.insert, c.caps, c.num, c.scroll}));
  }
}

}  // namespace
}  // namespace orb
