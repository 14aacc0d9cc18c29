#pragma once
// SHA-256 over bytes that come in pieces, as a download or a copy streams them: the digest of a
// pack is had without reading its file a second time.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvane {

class Sha256 {
 public:
  Sha256();
  // Adds the next bytes; any split of the same bytes gives the same digest.
  void Add(std::string_view bytes);
  // The digest of everything added, as 64 lower-case hexadecimal digits. The object is done after.
  std::string HexDigest();

 private:
  void Compress(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;  // bytes added
};

// The digest of one text at once.
std::string Sha256Hex(std::string_view bytes);

}  // namespace talvane
