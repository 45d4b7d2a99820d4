// The text-mode colour numbers the system's screens use; 16 added to a foreground blinks.
#pragma once

namespace orb::screen::colour {

inline constexpr int BLACK = 0;
inline constexpr int BLUE = 1;
inline constexpr int CYAN = 3;
inline constexpr int MAGENTA = 5;
inline constexpr int LIGHT_GREY = 7;
inline constexpr int DARK_GREY = 8;
inline constexpr int LIGHT_BLUE = 9;
inline constexpr int LIGHT_GREEN = 10;
inline constexpr int LIGHT_CYAN = 11;
inline constexpr int LIGHT_RED = 12;
inline constexpr int YELLOW = 14;
inline constexpr int WHITE = 15;
inline constexpr int BLINKING_LIGHT_RED = 28;

}  // namespace orb::screen::colour
