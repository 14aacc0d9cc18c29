/*
 * Reads the program's lines in MountList and MountStash and turns each into a row, taking its kind
 * and record number from the file name after "Logz\". It marks a kind's records by which files
 * ModFolder holds and which of them MountList names. RemoveInstalledPack takes a pack's line out
 * before it deletes the file, then forgets the pack's record, all under one journal action.
 */
#include "packs/installed_packs.h"

#include <algorithm>
#include <charconv>

#include "game/mount_list.h"
#include "journal/journal.h"
#include "packs/pack_files.h"
#include "packs/pack_records.h"
#include "platform/files.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/marker_text.h"
#include "text/plain_name.h"

namespace talvane {
namespace {

// The record number of a kind's pack file name (<prefix><n>.zip); 0 when it is too large to be one.
int RecordNumberOf(std::string_view fileName, const ResourceKind& kind) {
  // Callers pass only names that PackKindOfFileName matched to this kind, so the prefix and the
  // four bytes of ".zip" can be cut off; with a prefix "ditu", "ditu3.zip" leaves "3". A number
  // too large for int makes from_chars fail, which gives 0.
  const std::string_view digits = fileName.substr(kind.filePrefix.size(), fileName.size() - kind.filePrefix.size() - 4);
  int n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return error == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

InstalledPack RowOf(const Path& modFolder, const std::string& line, bool parked) {
  InstalledPack row;
  row.line = line;
  row.fileName = std::string(ProgramLineFileName(line));
  row.parked = parked;
  row.kind = PackKindOfFileName(row.fileName);
  if (row.kind) row.n = RecordNumberOf(row.fileName, *row.kind);
  // Only a plain name is looked up, so a line naming anything outside ModFolder is never checked
  // on disk.
  row.filePresent = IsPlainName(row.fileName) && FileExists(modFolder / row.fileName);
  return row;
}

}  // namespace

std::string_view ProgramLineFileName(std::string_view line) {
  const int mark = FindText(line, "Logz\\");
  // FindText counts positions from 1 and gives -1 when the text is absent, so a line without
  // "Logz\" is returned whole. For "Logz\ditu3.zip" the mark is 1, and the name starts at offset
  // 5.
  return mark < 1 ? line : line.substr(static_cast<size_t>(mark) - 1 + 5);
}

Result<std::vector<InstalledPack>> ReadInstalledPacks(const Path& gameRoot) {
  const Result<ModLines> lines = ReadModLines(gameRoot);
  if (!lines) return lines.failure();
  const Path modFolder = ModFolderPath(gameRoot);
  std::vector<InstalledPack> rows;
  for (const std::string& line : lines->listed) rows.push_back(RowOf(modFolder, line, false));
  for (const std::string& line : lines->parked) rows.push_back(RowOf(modFolder, line, true));
  return rows;
}

std::vector<PackMark> ReadPackMarks(const Path& gameRoot, const ResourceKind& kind, int count) {
  // A negative count gives no marks, and with no game folder every mark stays None.
  std::vector<PackMark> marks(static_cast<size_t>(std::max(count, 0)), PackMark::None);
  if (gameRoot.empty()) return marks;
  std::vector<bool> named(marks.size(), false);
  if (const Result<ModLines> lines = ReadModLines(gameRoot); lines) {
    for (const std::string& line : lines->listed) {
      const std::string_view name = ProgramLineFileName(line);
      if (PackKindOfFileName(name) != &kind) continue;
      const int n = RecordNumberOf(name, kind);
      // Numbers outside 1..count are dropped so that they cannot index past the marks.
      if (n >= 1 && n <= count) named[static_cast<size_t>(n - 1)] = true;
    }
  }
  const Path modFolder = ModFolderPath(gameRoot);
  for (int n = 1; n <= count; ++n) {
    if (!FileExists(modFolder / PackFileName(kind, n))) continue;
    marks[static_cast<size_t>(n - 1)] = named[static_cast<size_t>(n - 1)] ? PackMark::Active : PackMark::Installed;
  }
  return marks;
}

Result<InstalledRemoval> RemoveInstalledPack(const Path& gameRoot, std::string_view fileName) {
  if (gameRoot.empty()) return Failure{"no game folder"};
  const std::string shownName = GbkToUtf8(fileName);
  if (const std::string problem = PlainNameProblem(fileName); !problem.empty()) {
    return Failure{JoinText("cannot remove ", shownName, ": the name ", problem)};
  }
  const JournalAction action(JoinText("packs: remove ", shownName));
  const Path path = ModFolderPath(gameRoot) / fileName;
  const std::string line = JoinText("Logz\\", fileName);
  const bool present = FileExists(path);
  if (!present) {
    const Result<ModLines> lines = ReadModLines(gameRoot);
    bool listed = !lines;  // a list that cannot be read is left to the removal to tell
    if (lines) {
      for (const auto* from : {&lines->listed, &lines->parked}) {
        // This is a substring match: a line that holds "Logz\<name>" anywhere counts as naming the
        // pack.
        for (const std::string& held : *from) listed = listed || FindText(held, line) != -1;
      }
    }
    if (!listed) return InstalledRemoval::Absent;
  }
  // The line goes first: a line naming a file that is gone would have the game look for it, while
  // a file no line names is never mounted.
  if (Status unlisted = RemoveModLine(line, gameRoot); !unlisted) {
    LogLine(JoinText("packs: cannot remove ", path.Shown(), ": its line stays: ", unlisted.reason()));
    return Failure{JoinText(
        shownName, " is still installed: its line cannot be taken out of the package list: ", unlisted.reason())};
  }
  // A missing file is not an error once its line is out.
  if (present) {
    if (Status deleted = JournalledDeletePack(path, JoinText("Logz\\", shownName, ": removed")); !deleted) {
      LogLine(JoinText("packs: cannot remove ", path.Shown(), ": ", deleted.reason()));
      return Failure{JoinText(deleted.reason(), " (its line is out of the package list)")};
    }
  }
  LogLine(JoinText("packs: removed ", path.Shown(), present ? "" : " (only its line: the file was gone)"));
  // A failure to forget the record is only logged; the pack is already gone, so Removed is still
  // returned.
  if (Status forgotten = ForgetPack(gameRoot, fileName); !forgotten) {
    LogLine(JoinText("packs: cannot forget the record of ", path.Shown(), ": ", forgotten.reason()));
  }
  return InstalledRemoval::Removed;
}

}  // namespace talvane
