#pragma once
// What the program remembers of the packs it put into game folders: each pack's size and SHA-256
// as they were when it was installed or imported, so that a later check can tell a pack that was
// changed or cut short since; and, for each listed pack and the address it came from, the digest
// of its last download, so that a publisher who serves different bytes for the same record is
// noticed.
//
// The records live in the state folder (platform/state_folder.h), in pack-records.txt: a text the
// program alone writes, replaced whole and atomically, under a lock on its folder for each
// read-modify-write, so the window and talvane-cli can record at the same time. Without a state
// folder nothing is recorded and every pack reads as not recorded. A pack's record is keyed by the
// game folder (as its program path reads) and the pack's file name.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/download.h"
#include "platform/path.h"

namespace talvane {

// The file of the records; the empty path when there is no state folder.
Path PackRecordsPath();

struct PackRecord {
  std::int64_t size = 0;
  std::string sha256;   // 64 lower-case hexadecimal digits
  std::string address;  // the record's pack URL it was downloaded from; empty for an import or a copy
  bool operator==(const PackRecord&) const = default;
};

// The record of a pack file in the game folder; nothing when it has none. Fails when the records
// are there but cannot be read.
Result<std::optional<PackRecord>> FindPackRecord(const Path& gameRoot, std::string_view fileName);

// Records a pack as it now is, replacing its record. With an address (a download), the digest is
// also remembered for that file name and address, and the digest remembered there before, when it
// differs, is the answer: the publisher's file for this record has changed since it was last
// installed. Fails, and nothing is written, when there is no state folder or the file cannot be
// read or written.
Result<std::optional<std::string>> RecordPack(const Path& gameRoot, std::string_view fileName,
                                              const DownloadedFile& file, std::string_view address = {});

// Forgets the record of a pack that is no longer installed. A pack without one is no failure; the
// digests remembered for its address stay, for the next time the record is downloaded.
Status ForgetPack(const Path& gameRoot, std::string_view fileName);

}  // namespace talvane
