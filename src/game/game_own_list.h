#pragma once
// The game's own package list, kept: the first time the program changes anything in a game folder,
// it keeps a copy of that folder's ClientZips.txt as the game had it, in the program's state folder
// (StateFolder()\game-lists, one file per game folder, named by the SHA-256 of the folder's path,
// with the folder's path in a file beside it). A list that already holds program lines then (left by
// an earlier version, or by another copy of the program) is kept without them: they were never the
// game's. A missing or empty list is not kept; the next change tries again.
//
// Putting the game folder back to stock works from this copy when the stock list page cannot be
// had, and a check of the game folder can tell how the list has come to differ from it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

// Where the copy of the game folder's own list is kept; empty without a state folder or game folder.
Path GameOwnListPath(const Path& gameRoot);

// Keeps `listBytes` (the list's bytes as they are before the program's first change) when no copy
// is kept yet. Called by the package list's operations under their lock; failures are logged.
void KeepGameOwnList(const Path& gameRoot, std::string_view listBytes);

// The kept copy's bytes; nothing when none is kept. Fails when it is there but cannot be read.
Result<std::optional<std::string>> ReadGameOwnList(const Path& gameRoot);

// How the current ClientZips.txt differs from the game's own list: its lines (GBK, without their
// line ends) that the kept copy does not have, and the kept copy's lines that it lacks, each in
// its order; a line that occurs twice in one and once in the other counts once as added or
// removed. `kept` is false, and both are empty, when no copy is kept for the folder. Fails when
// the list or the copy is there but cannot be read.
struct MountListDifference {
  bool kept = false;
  std::vector<std::string> added;
  std::vector<std::string> removed;
};
Result<MountListDifference> CompareWithGameOwnList(const Path& gameRoot);

}  // namespace talvane
