// Keys compared and printed readably in test failures.
#pragma once

#include <ostream>

#include "host/host.h"

namespace orb::platform {

// Lives in Key's namespace, where argument-dependent lookup finds it, also when vectors of keys
// are compared.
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

}  // namespace orb::platform

namespace orb::testing {

// Char and Extended fill different fields, so Char(27) and Extended(27) are unequal.
inline platform::Key Char(int code) {
  return platform::Key{static_cast<std::uint8_t>(code), 0};
}
inline platform::Key Extended(int scan) {
  return platform::Key{0, static_cast<std::uint8_t>(scan)};
}

}  // namespace orb::testing
