#pragma once
// The bytes of a pack as the install test sees them: a zip archive's signature, then filler up to
// the size asked for.

#include <cstddef>
#include <string>

namespace talvane::testing {

inline std::string ZipBytes(std::size_t size) {
  std::string bytes("PK\x03\x04", 4);
  bytes.resize(size, 'z');
  return bytes;
}

}  // namespace talvane::testing
