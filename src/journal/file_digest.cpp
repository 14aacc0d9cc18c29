#include "journal/file_digest.h"

#include <fstream>

#include "platform/files.h"

namespace talvane {

Result<FileDigest> DigestOfFile(const Path& path) {
  // Only a regular file: a FIFO in a pack's place would hold the reader up for good.
  if (FileSize(path) < 0) return Failure{path.Shown() + " is no file"};
  std::ifstream in(path.Host(), std::ios::binary);
  if (!in) return Failure{"cannot read " + path.Shown()};
  Sha256 digest;
  FileDigest out;
  std::string chunk(1 << 16, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    digest.Add(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    out.size += got;
  }
  if (in.bad()) return Failure{"cannot read " + path.Shown()};
  out.sha256 = digest.HexDigest();
  return out;
}

}  // namespace talvane
