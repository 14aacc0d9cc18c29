#pragma once
// The check of the packs the program has listed: whether each file is there, is a whole zip
// archive, and is still what was recorded when it was installed (packs/pack_records.h). talvane-cli's
// `packs verify` reports it pack by pack; `packs installed` and the window's 已安装 page mark the
// broken ones. Checking reads every pack file whole, once for its digest and once through its
// entries, so the window runs it on a worker.

#include <stop_token>
#include <string>
#include <vector>

#include "base/result.h"
#include "packs/installed_packs.h"
#include "platform/path.h"

namespace talvane {

enum class PackState {
  Ok,           // a whole zip, as recorded
  Broken,       // not a whole zip archive, or unreadable: the game cannot mount it whole
  Changed,      // a whole zip, but not the size or the SHA-256 it was recorded with
  Missing,      // the line names a file that ModFolder does not hold
  NotRecorded,  // a whole zip the program holds no record of (put there by hand, or before records)
};

struct PackVerdict {
  InstalledPack pack;
  PackState state = PackState::Ok;
  std::string why;  // for Broken and Changed (UTF-8)
};

// The verdicts of the rows, in their order. A stop requested on `stop` ends the check early, with
// the rows checked so far.
std::vector<PackVerdict> VerifyPacks(const Path& gameRoot, const std::vector<InstalledPack>& rows,
                                     std::stop_token stop = {});

// Every program line of the game folder (ReadInstalledPacks: MountList's, then the parked ones),
// checked. Fails when a list cannot be read.
Result<std::vector<PackVerdict>> VerifyInstalledPacks(const Path& gameRoot);

// The state as talvane-cli writes it: "OK", "BROKEN", "CHANGED", "MISSING", "NOT RECORDED".
std::string_view PackStateWord(PackState state);

}  // namespace talvane
