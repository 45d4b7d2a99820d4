// Deflate (RFC 1951, raw, as ZIP stores it) through a library made for it: libdeflate where the
// build has it, zlib elsewhere (the Windows build); the build compiles one of
// deflater_libdeflate.cpp and deflater_zlib.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orb::archivers {

// PKZIP's compression levels: -es, -ef, -en (the default) and -ex.
enum class DeflateLevel { kSuperFast, kFast, kNormal, kMaximum };

// The deflated bytes of `content`; nothing when they would not be fewer than the file's.
std::optional<std::string> Deflate(std::string_view content, DeflateLevel level);

// The file of deflated bytes that must unpack to exactly `size` bytes; nothing when they do not.
std::optional<std::string> Inflate(std::string_view deflated, std::size_t size);

std::uint32_t Crc32(std::string_view bytes);

}  // namespace orb::archivers
