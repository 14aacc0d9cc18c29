#pragma once
// A file's size and SHA-256 (text/sha256.h): how the journal tells whether a file still holds the
// bytes a change left, without keeping those bytes.

#include <cstdint>
#include <string>

#include "base/result.h"
#include "platform/path.h"
#include "text/sha256.h"

namespace talvane {

// The size and digest of a regular file, read in pieces.
struct FileDigest {
  std::int64_t size = 0;
  std::string sha256;
};
Result<FileDigest> DigestOfFile(const Path& path);

}  // namespace talvane
