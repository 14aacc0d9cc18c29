#pragma once
// What the program has installed in a game folder, as the package list and the parked lines name
// it: one row per program line, downloads and imports alike, each with the kind its file name
// makes it and whether its file is there. The window's 已安装 page and talvane-cli's
// `packs installed` show these rows, and a pack page marks its items from the same reading.
// Reading changes nothing.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/path.h"
#include "remote/catalogue.h"

namespace talvane {

struct InstalledPack {
  const ResourceKind* kind = nullptr;  // nullptr: an imported zip (a name no kind's pack file has)
  int n = 0;                           // the record number of a kind's pack file; 0 for an import
  std::string fileName;                // what the line names after its "Logz\" (GBK)
  std::string line;                    // the line as the list holds it
  bool parked = false;                 // the line waits in MountStash, not in MountList
  bool filePresent = false;            // ModFolder holds the file
  bool operator==(const InstalledPack&) const = default;
};

// The file a program line names: what follows its first "Logz\".
std::string_view ProgramLineFileName(std::string_view line);

// The program's lines below the game folder: MountList's in their order, then MountStash's. Fails
// with the reason when a list is there but cannot be read; no game folder gives no rows.
Result<std::vector<InstalledPack>> ReadInstalledPacks(const Path& gameRoot);

// How a pack page marks record n of a kind.
enum class PackMark {
  None,
  Installed,  // its file is in ModFolder
  Active,     // its file is there and MountList names it: the game mounts it
};

// The marks of records 1..count of the kind (entry n-1 for record n). A list that cannot be read
// names nothing: files that are there are marked installed only.
std::vector<PackMark> ReadPackMarks(const Path& gameRoot, const ResourceKind& kind, int count);

enum class InstalledRemoval { Removed, Absent };

// Removes a pack by its file name: its line leaves MountList, or MountStash while it is parked
// there (RemoveModLine), and then its file is deleted. Either may be missing already; Absent, and
// nothing changes, when neither is there. Fails with the reason (also logged) when the line
// cannot be taken out (the file then stays), or when the file cannot be deleted after its line
// went. The name must be a plain file name: nothing outside ModFolder is touched.
Result<InstalledRemoval> RemoveInstalledPack(const Path& gameRoot, std::string_view fileName);

}  // namespace talvane
