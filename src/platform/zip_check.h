#pragma once
// Whether a pack file is a whole zip archive, read as the game reads it: through its directory at
// the end of the file, to each entry's bytes.

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

// Succeeds when the file's directory is there and every entry's bytes, stored or deflated, come out
// at the size and CRC-32 the directory records for them (zip64 sizes and offsets included). Fails
// with the first fault found ("entry \"a/b.dds\": its CRC-32 is 1a2b3c4d, not 5e6f7a8b"), naming
// the entry in UTF-8: a file cut short, an entry whose bytes changed, an encrypted entry or one
// packed by a method other than storing or deflating (neither can be checked, and the game reads
// neither), a directory that points outside the file. A missing or unreadable file fails too.
// Reads the file once from end to start of its entries; holds one 64 KiB piece at a time.
Status CheckZipArchive(const Path& path);

}  // namespace talvane
