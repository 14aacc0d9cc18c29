/*
 * Keeps, reads and compares a per-game-folder copy of the package list as the game had it.
 * GameOwnListPath chooses the copy's file, and KeepGameOwnList writes it once with the program's
 * lines stripped. ReadGameOwnList and CompareWithGameOwnList read it back. The comparison splits
 * both lists into lines and counts repeated lines in both directions.
 */
#include "game/game_own_list.h"

#include <algorithm>
#include <map>

#include "game/mount_list.h"
#include "journal/file_digest.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/state_folder.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// The lines of a list, without their line ends ("\r\n", or a bare "\n" as some editors write).
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  // A final line end adds no empty line, because the loop stops when begin reaches the size.
  // "a\r\nb\n" gives "a","b", while "a\n\nb" gives "a","","b".
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    begin = end + 1;
  }
  return lines;
}

// The lines of `a` that `b` does not hold, as many times as `a` has them more than `b`.
std::vector<std::string> Missing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::map<std::string, int> counts;
  for (const std::string& line : b) ++counts[line];
  std::vector<std::string> out;
  // Each line of b cancels one equal line of a; for example, a = x,x,y and b = x gives x,y.
  for (const std::string& line : a) {
    int& left = counts[line];
    if (left > 0) {
      --left;
    } else {
      out.push_back(line);
    }
  }
  return out;
}

}  // namespace

Path GameOwnListPath(const Path& gameRoot) {
  const Path state = StateFolder();
  if (state.empty() || gameRoot.empty()) return {};
  // The file name is the first 32 hex characters of the SHA-256 of the folder's shown path.
  return state / "game-lists" / JoinText(Sha256Hex(gameRoot.Shown()).substr(0, 32), ".txt");
}

void KeepGameOwnList(const Path& gameRoot, std::string_view listBytes) {
  const Path kept = GameOwnListPath(gameRoot);
  // An existing copy is never replaced, so the first list kept stays.
  if (kept.empty() || PathTaken(kept)) return;
  // The program's lines were never the game's.
  std::string own;
  // Without any "Logz\" the bytes are kept unchanged. Otherwise only the other lines are kept,
  // each ended with "\r\n".
  if (FindText(listBytes, "Logz\\") == -1) {
    own = std::string(listBytes);
  } else {
    for (const std::string& line : Lines(listBytes)) {
      if (FindText(line, "Logz\\") != -1) continue;
      own += line;
      own += "\r\n";
    }
  }
  // Nothing is written when the result is empty, so a later call tries again.
  if (own.empty()) return;
  if (!IsDirectory(kept.Parent()) && !MakeFolderWithParents(kept.Parent())) {
    LogLine(JoinText("game list: cannot make ", kept.Parent().Shown()));
    return;
  }
  const Path named = kept.Parent() / JoinText(kept.FileName(), ".folder");
  (void)WriteFileWhole(named, gameRoot.Shown() + "\n");
  if (Status written = WriteFileWhole(kept, own); !written) {
    LogLine(JoinText("game list: cannot keep the game's own list: ", written.reason()));
    return;
  }
  LogLine(JoinText("game list: kept the game's own list of ", gameRoot.Shown(), " in ", kept.Shown()));
}

Result<std::optional<std::string>> ReadGameOwnList(const Path& gameRoot) {
  const Path kept = GameOwnListPath(gameRoot);
  if (kept.empty() || !PathTaken(kept)) return std::optional<std::string>();
  Result<std::string> bytes = ReadFileWhole(kept);
  if (!bytes) return bytes.failure();
  return std::optional<std::string>(std::move(bytes).value());
}

Result<MountListDifference> CompareWithGameOwnList(const Path& gameRoot) {
  MountListDifference difference;
  const Result<std::optional<std::string>> kept = ReadGameOwnList(gameRoot);
  if (!kept) return kept.failure();
  // With no copy, kept stays false and the current list is not read.
  if (!*kept) return difference;
  const Result<std::string> list = ReadFileWhole(MountListPath(gameRoot));
  if (!list) return list.failure();
  difference.kept = true;
  const std::vector<std::string> now = Lines(*list), own = Lines(**kept);
  difference.added = Missing(now, own);
  difference.removed = Missing(own, now);
  return difference;
}

}  // namespace talvane
