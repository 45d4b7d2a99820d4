// A made-up nodelist of a second shape, written apart from scripts/make-nodelist so that the
// archivers are not tuned to one generator's habits: other system, place and sysop names, longer
// flag lists with Internet addresses, private and down nodes, and a comment block before every
// net. The same size and seed always give the same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace orb::bench {

// About `bytes` bytes of nodelist (CR LF lines, a Ctrl-Z at the end).
std::string SecondNodelist(std::size_t bytes, unsigned seed = 7);

}  // namespace orb::bench
