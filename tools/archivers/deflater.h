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

// Puts the deflated form of a file's bytes in their place when it is fewer bytes; false, the bytes
// left as they were, when it is not. The file's bytes are let go before the deflated ones are
// copied into their place, so that the file and two deflated copies are never held at once.
bool DeflateInPlace(std::string& content, DeflateLevel level);

}  // namespace orb::archivers
