#pragma once
// A small zip writer: stored (uncompressed) entries, so an archive's size is known from its
// contents, with each entry's CRC-32 from zlib.

#include <string>
#include <vector>

namespace talvane::demo {

struct ZipEntry {
  std::string name;  // ASCII path inside the archive
  std::string data;
};

// The bytes of a zip archive holding the entries in order.
std::string StoredZip(const std::vector<ZipEntry>& entries);

}  // namespace talvane::demo
