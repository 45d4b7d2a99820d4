// Keys compared and printed readably in test failures.
#pragma once

#include <ostream>

#include "host/host.h"

// Beside the key's own namespace, where argument-dependent lookup finds them.
namespace orb::host {

inline bool operator==(const Key& a, const Key& b) {
  return a.code == b.code && a.scan == b.scan;
}

inline void PrintTo(const Key& key, std::ostream* out) {
  if (key.extended()) {
    *out << "extended " << int{key.scan};
  } else {
    *out << "code " << int{key.code};
  }
}

}  // namespace orb::host

namespace orb::testing {

inline host::Key Char(int code) {
  return host::Key{static_cast<std::uint8_t>(code), 0};
}
inline host::Key Extended(int scan) {
  return host::Key{0, static_cast<std::uint8_t>(scan)};
}

}  // namespace orb::testing
