// Inflating (RFC 1951, raw, as ZIP stores it) a piece at a time through zlib, on both hosts, so
// that an entry of any size is checked in bounded memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "archivers/byte_source.h"

namespace orb::archivers {

// Inflates the deflated bytes that `deflated` reads, giving the file to `put` a piece at a time;
// false when the stream is damaged, ends before its last block or before the bytes do, or would
// give more than `most` bytes.
bool InflatePieces(StretchReader& deflated, std::uint64_t most,
                   const std::function<void(std::string_view)>& put);

}  // namespace orb::archivers
