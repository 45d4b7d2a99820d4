// The product's own notice lines.
#pragma once

#include <string_view>

namespace orb::screen {

inline constexpr std::string_view BANNER_LINE_1 =
    "=ORB5E= Version 1.05e  Nodelist Archiver - Free software by the ORB developers";
inline constexpr std::string_view BANNER_LINE_2 =
    "        Questions and reports: see the README that came with this program";
// Follows "Echo ORB Version 1.05e" on the second line of the hand-off batch.
inline constexpr std::string_view HANDOFF_NOTICE = " - nodelist hand-off by the ORB developers";

}  // namespace orb::screen
