// ARC's squeezing (method 4): the packed runs coded with a Huffman tree of the bytes and an end
// symbol. The entry holds the tree's node count (16 bits), each node's two children (16 bits
// each: a node's number, or -1 - the symbol for a leaf; the root is node 0), then the codes,
// from the lowest bit of each byte up, ending with the end symbol's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archivers/byte_source.h"
#include "archivers/unpacked_bytes.h"

namespace orb::archivers {

// How often each packed byte occurs.
using ByteCounts = std::array<std::uint64_t, 256>;

ByteCounts CountPackedBytes(std::string_view content);

// The size of the squeezed entry of a file whose packed bytes occur `counts` times.
std::uint64_t SqueezedSize(const ByteCounts& counts);

// The squeezed entry of `content`.
std::string Squeeze(std::string_view content);

// Unpacks the squeezed entry that `data` reads into `out`; false when it is damaged or would
// pass `out`'s limit.
bool Unsqueeze(StretchReader& data, UnpackedBytes& out);

// The file of a squeezed entry; nothing when it is damaged or would be more than `limit` bytes.
std::optional<std::string> Unsqueeze(std::string_view data, std::size_t limit);

}  // namespace orb::archivers
