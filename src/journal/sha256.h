#pragma once
// SHA-256 digests, as lower-case hex: how the journal tells whether a file still holds the bytes a
// change left, without keeping those bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

// Feeds bytes in pieces; Hex() ends the digest.
class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  std::string Hex();

 private:
  void Block(const unsigned char* block);
  std::uint32_t state_[8];
  unsigned char buffer_[64];
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

std::string Sha256Hex(std::string_view bytes);

// The digest of a file's bytes and their count, read a piece at a time (a pack may be hundreds of
// megabytes). Fails with the reason when the file cannot be read.
struct FileDigest {
  std::int64_t size = 0;
  std::string sha256;
};
Result<FileDigest> DigestOfFile(const Path& path);

}  // namespace talvane
