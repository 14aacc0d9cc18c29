#pragma once
// A stable 32-bit hash (FNV-1a) of a text: the demo's cookie values and picture colours follow
// from names with it, so they are the same on every run.

#include <cstdint>
#include <string_view>

namespace talvane::demo {

inline std::uint32_t StableHash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace talvane::demo
