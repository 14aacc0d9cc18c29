#pragma once
// The pack files in the game folder: where a listed pack is stored, the test a downloaded file
// must pass to be installed, removing a pack, and importing a zip the player already has.
//
// A listed pack's file name is made from its kind and record number only, and an imported file
// keeps only its own name, which must be a plain name (text/plain_name.h), so no text from outside
// can name a file outside ModFolder or add a line of its own to the package list.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/download.h"
#include "platform/path.h"
#include "remote/catalogue.h"

namespace talvane {

// <filePrefix><n>.zip, e.g. "ditu3.zip".
std::string PackFileName(const ResourceKind& kind, int n);

// ModFolder\<filePrefix><n>.zip. The folder is spelt as ModFolderPath spells it, so that a path
// made before the folder exists names the file in the folder that is then made.
Path PackPath(const Path& gameRoot, const ResourceKind& kind, int n);

// Creates ModFolder, hidden, when it is not a folder yet. Fails when it cannot be made.
Status EnsureModFolder(const Path& gameRoot);

enum class PackCheck {
  Accepted,
  TooSmall,  // 50 whole KiB or less, or no file at all
  NotZip,    // large enough, but not a zip archive (a file host's error or login page)
};

// Whether a downloaded file is a pack: more than 50 whole KiB, beginning with a zip archive's
// signature ("PK\3\4", or "PK\5\6" for an empty archive).
PackCheck CheckDownloadedPack(const Path& path);

// The kind whose pack file this name is (<filePrefix><n>.zip, n a number from 1, letter case
// ignored as the game's file system ignores it); nullptr for any other name, an imported file's.
const ResourceKind* PackKindOfFileName(std::string_view fileName);

enum class PackRemoval { Removed, Absent };

// Removes the pack of record n: its line ("Logz\" + file name) leaves MountList, or MountStash
// while the program's lines are parked there (RemoveModLine), and then the file is deleted. The
// other lines stay as they were, in their order. Absent, and nothing changes, when there is no
// file. Fails with the reason (also logged) when the line cannot be taken out (the file then
// stays, still named), or when the file cannot be deleted after its line went: a file that no
// list names is only litter, which the next removal deletes.
Result<PackRemoval> RemovePackAndLine(const Path& gameRoot, const ResourceKind& kind, int n);

// Copies a pack file over `target` as CopyFileReplacing does (keeping `keepFree` bytes free),
// summing the bytes as they are copied: the size and SHA-256 of what the target holds.
Result<DownloadedFile> CopyPackFile(const Path& source, const Path& target, std::int64_t keepFree = 0);

// Whether the import takes this path: it holds ".zip" somewhere, letter case counting.
bool IsImportablePath(std::string_view source);

// The name an imported file keeps (GBK): the source's own file name, and of that the part after
// its last '\' (the game's system reads one as a separator); the empty text when that names no
// file ("", "." or "..").
std::string ImportedFileName(const Path& source);

// Copies the file (a path as the system names it: Path::FromHost) into ModFolder under its own name
// (replacing a file of that name) and names it in MountList ("Logz\" + name, replacing the line that holds that
// text). The source must be a regular file, its name a plain name, and the copy leaves the disk
// the reserve a download leaves (DownloadDiskReserve). A failed copy adds no line. ModFolder is
// created when missing.
Status ImportPackFile(const Path& source, const Path& gameRoot);

}  // namespace talvane
