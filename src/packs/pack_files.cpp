/*
 * Names, places, tests, removes and imports the pack files in ModFolder. PackFileName makes a
 * listed pack's name, and PackKindOfFileName accepts only that exact shape, so the two agree on
 * which files belong to a kind. Removing a listed pack goes through RemoveInstalledPack. An import
 * checks the name, makes ModFolder, copies the file with a running SHA-256, records the copy and
 * adds the MountList line last, all under one journal action.
 */
#include "packs/pack_files.h"

#include "game/mount_list.h"
#include "journal/journal.h"
#include "net/download.h"
#include "packs/installed_packs.h"
#include "packs/pack_records.h"
#include "platform/files.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/marker_text.h"
#include "text/plain_name.h"
#include "text/sha256.h"

namespace talvane {

std::string PackFileName(const ResourceKind& kind, int n) {
  return JoinText(kind.filePrefix, std::to_string(n), ".zip");
}

Path PackPath(const Path& gameRoot, const ResourceKind& kind, int n) {
  return ModFolderPath(gameRoot) / PackFileName(kind, n);
}

Status EnsureModFolder(const Path& gameRoot) {
  const Path folder = ModFolderPath(gameRoot);
  if (IsDirectory(folder)) return {};
  if (Status made = CreateDirectory(folder); !made) return made;
  // The hidden attribute is set only on a folder made here; a folder that already exists keeps its
  // attributes.
  SetFileAttributes(folder, /*hidden=*/true, /*system=*/false);
  LogLine(JoinText("packs: made the folder ", folder.Shown()));
  return {};
}

PackCheck CheckDownloadedPack(const Path& path) {
  // The size test comes first, so a missing or empty file reads TooSmall without its start being
  // read.
  if (!PackSizeAccepted(FileSize(path))) return PackCheck::TooSmall;
  const std::string start = ReadFileStart(path, 4);
  if (start == std::string_view("PK\x03\x04", 4) || start == std::string_view("PK\x05\x06", 4)) {
    return PackCheck::Accepted;
  }
  return PackCheck::NotZip;
}

const ResourceKind* PackKindOfFileName(std::string_view fileName) {
  constexpr std::string_view kZip = ".zip";
  for (const ResourceKind& kind : kResourceKinds) {
    const std::string_view prefix = kind.filePrefix;
    // Requiring more than the prefix plus ".zip" leaves at least one digit position, so
    // number.front() below always has a byte to read.
    if (fileName.size() <= prefix.size() + kZip.size()) continue;
    if (!SameTextIgnoringCase(fileName.substr(0, prefix.size()), prefix)) continue;
    if (!SameTextIgnoringCase(fileName.substr(fileName.size() - kZip.size()), kZip)) continue;
    const std::string_view number = fileName.substr(prefix.size(), fileName.size() - prefix.size() - kZip.size());
    // A leading zero is refused because std::to_string never writes one: "ditu03.zip" matches no
    // kind, since PackFileName could not have made it.
    if (number.find_first_not_of("0123456789") != std::string_view::npos || number.front() == '0') continue;
    return &kind;
  }
  return nullptr;
}

Result<PackRemoval> RemovePackAndLine(const Path& gameRoot, const ResourceKind& kind, int n) {
  // Only a present file leads on to removal; a line whose file is already gone gives Absent here.
  if (!FileExists(PackPath(gameRoot, kind, n))) return PackRemoval::Absent;
  const Result<InstalledRemoval> removed = RemoveInstalledPack(gameRoot, PackFileName(kind, n));
  if (!removed) return removed.failure();
  return *removed == InstalledRemoval::Removed ? PackRemoval::Removed : PackRemoval::Absent;
}

Result<DownloadedFile> CopyPackFile(const Path& source, const Path& target, std::int64_t keepFree) {
  DownloadedFile copy;
  Sha256 sum;
  // This runs for each piece as it is copied, so the size and the digest describe exactly the
  // bytes the target receives.
  const auto seen = [&](std::string_view piece) {
    sum.Add(piece);
    copy.size += static_cast<std::int64_t>(piece.size());
  };
  if (Status copied = CopyFileReplacing(source, target, keepFree, seen); !copied) return copied.failure();
  copy.sha256 = sum.HexDigest();
  return copy;
}

bool IsImportablePath(std::string_view source) { return FindText(source, ".zip") != -1; }

std::string ImportedFileName(const Path& source) {
  std::string name = source.FileName();
  if (FindText(name, "\\") != -1) name = TextRightOf(name, "\\");
  // "." or ".." would name a folder, so either gives the empty text and the import fails for want
  // of a name.
  if (name == "." || name == "..") return {};
  return name;
}

Status ImportPackFile(const Path& source, const Path& gameRoot) {
  if (gameRoot.empty()) return Failure{"no game folder"};
  const std::string shownSource = source.Shown();
  const std::string name = ImportedFileName(source);
  if (name.empty()) return Failure{"no file name in " + shownSource};
  // The name becomes a line of the package list: a line break in it would add a line of its own.
  // Nor is a line break dropped with the part before a '\\': the file is refused for what it is named.
  std::string problem = PlainNameProblem(name);
  // The whole FileName is scanned, not only the part after its last '\', so a control character
  // before a backslash still refuses the import.
  for (const char c : source.FileName()) {
    if (!problem.empty()) break;
    if (c == '\r' || c == '\n') problem = "holds a line break";
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') || c == 0x7f)
      problem = "holds a control character";
  }
  if (!problem.empty()) {
    LogLine(JoinText("packs: refused to import ", shownSource, ": its name ", problem));
    return Failure{JoinText("cannot import ", shownSource, ": its name ", problem,
                            ", which a line of the package list cannot hold")};
  }
  if (Status folder = EnsureModFolder(gameRoot); !folder) return folder;
  const JournalAction action(JoinText("packs: import ", GbkToUtf8(name)));
  const Path target = ModFolderPath(gameRoot) / name;
  // The target is announced to the journal before the copy and settled after it, whether or not
  // the copy worked.
  JournalPackComing(target, JoinText("Logz\\", GbkToUtf8(name), ": imported"));
  const Result<DownloadedFile> copy = CopyPackFile(source, target, DownloadDiskReserve());
  JournalSettle(target);
  if (!copy) {
    LogLine(JoinText("packs: cannot import ", shownSource, ": ", copy.reason()));
    return copy;
  }
  LogLine(JoinText("packs: imported ", shownSource, " as ", target.Shown()));
  // A failed record is only logged; the file is in place and still gets its line.
  if (Status recorded = RecordPack(gameRoot, name, *copy); !recorded) {
    LogLine(JoinText("packs: cannot record ", target.Shown(), ": ", recorded.reason()));
  }
  const std::string line = JoinText("Logz\\", name);
  // The line is added only after the copy succeeded, since every failure above returns before this
  // point.
  return AddModLine(name, line, gameRoot);
}

}  // namespace talvane
