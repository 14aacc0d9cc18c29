#include "game/mount_list.h"

#include <mutex>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr std::string_view kProgramMark = "Logz\\";
constexpr std::string_view kLineBreak = "\r\n";

bool Contains(std::string_view text, std::string_view part) { return FindText(text, part) != -1; }

bool EndsWithLineBreak(std::string_view text) {
  return text.size() >= 2 && text.substr(text.size() - 2) == kLineBreak;
}

// Holds the package-list lock: threads of this process queue on the mutex, other processes on the
// lock file beside MountList (when the game folder's Game folder exists to hold it).
class MountListLock {
 public:
  explicit MountListLock(std::string_view gameRoot)
      : guard_(Mutex()), file_(JoinText(gameRoot, "\\Game\\.ClientZips.txt.lock")) {}

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  std::lock_guard<std::mutex> guard_;
  FileLock file_;
};

// The first line of the list that contains `part`, or the empty text.
std::string FirstLineContaining(std::string_view text, std::string_view part) {
  for (const std::string& line : SplitText(text, kLineBreak)) {
    if (Contains(line, part)) return line;
  }
  return {};
}

// The game lines, each followed by "\r\n", and the program lines likewise.
struct SortedLines {
  std::string game, program;
};

SortedLines SortLines(std::string_view text) {
  SortedLines out;
  for (const std::string& line : SplitText(text, kLineBreak)) {
    std::string& to = Contains(line, kProgramMark) ? out.program : out.game;
    to += line;
    to += kLineBreak;
  }
  return out;
}

}  // namespace

std::string MountListPath(std::string_view gameRoot) { return JoinText(gameRoot, "\\Game\\ClientZips.txt"); }
std::string ModFolderPath(std::string_view gameRoot) { return JoinText(gameRoot, "\\Game\\Logz"); }
std::string MountStashPath(std::string_view gameRoot) { return JoinText(gameRoot, "\\Cross\\Teni.txt"); }

void WithdrawModLines(std::string_view gameRoot) {
  if (gameRoot.empty()) return;
  MountListLock lock(gameRoot);
  const SortedLines lines = SortLines(ReadFileText(MountListPath(gameRoot)));
  // The stash is written first, into a Cross folder made when missing, so that the program's lines
  // are safe before they leave the list; a list that could not be rewritten still holds its
  // "Logz\he" line, and the next restore then drops the stash instead of doubling the lines.
  // A stash still on disk with no program line in the list means the start-up has not put it back
  // yet (the program was closed at once): it holds the only copy of those lines and stays.
  const std::string stashPath = MountStashPath(gameRoot);
  if (lines.program.empty() && FileExists(stashPath)) return;
  CreateDirectory(JoinText(gameRoot, "\\Cross"));
  WriteFileWhole(stashPath, lines.program);
  WriteFileWhole(MountListPath(gameRoot), lines.game);
}

void RestoreModLines(std::string_view gameRoot) {
  if (gameRoot.empty()) return;
  MountListLock lock(gameRoot);
  const std::string stashPath = MountStashPath(gameRoot);
  if (!FileExists(stashPath)) return;
  const std::string list = ReadFileText(MountListPath(gameRoot));
  if (!Contains(list, "Logz\\he")) {
    const std::string_view between = list.empty() || EndsWithLineBreak(list) ? "" : kLineBreak;
    WriteFileWhole(MountListPath(gameRoot), JoinText(list, between, ReadFileText(stashPath)));
  }
  DeleteFile(stashPath);
}

void CutModLines(std::string_view gameRoot) {
  if (gameRoot.empty()) return;
  MountListLock lock(gameRoot);
  const std::string list = ReadFileText(MountListPath(gameRoot));
  if (!Contains(list, kProgramMark)) return;
  WriteFileWhole(MountListPath(gameRoot), TextLeftOf(list, FirstLineContaining(list, kProgramMark)));
}

void AddModLine(std::string_view fileName, std::string_view matchText, std::string_view gameRoot) {
  if (gameRoot.empty()) return;
  MountListLock lock(gameRoot);
  const std::string list = ReadFileText(MountListPath(gameRoot));
  std::string updated;
  if (!Contains(list, matchText)) {
    updated = JoinText(list, EndsWithLineBreak(list) ? "" : kLineBreak, kProgramMark, fileName, kLineBreak);
  } else {
    // Only the first copy of the line is replaced, so that what stands between two equal lines stays.
    const std::string line = FirstLineContaining(list, matchText);
    const auto at = static_cast<size_t>(FindText(list, line) - 1);
    updated = JoinText(std::string_view(list).substr(0, at), kProgramMark, fileName,
                       std::string_view(list).substr(at + line.size()));
  }
  WriteFileWhole(MountListPath(gameRoot), updated);
}

void RemoveModLine(std::string_view matchText, std::string_view gameRoot) {
  if (gameRoot.empty()) return;
  MountListLock lock(gameRoot);
  const std::string list = ReadFileText(MountListPath(gameRoot));
  if (!Contains(list, matchText)) return;
  // The line goes with the line break before it; the first line has none, and keeps the one after.
  const std::string line = FirstLineContaining(list, matchText);
  size_t begin = static_cast<size_t>(FindText(list, line) - 1);
  const size_t end = begin + line.size();
  if (begin >= 2 && std::string_view(list).substr(begin - 2, 2) == kLineBreak) begin -= 2;
  WriteFileWhole(MountListPath(gameRoot),
                 JoinText(std::string_view(list).substr(0, begin), std::string_view(list).substr(end)));
}

void RestoreStockMountList(std::string_view gameRoot, const std::function<std::string()>& fetchStockText) {
  if (gameRoot.empty()) return;
  // The page is fetched before the lock is taken: the network wait holds up no other operation.
  const std::string stock = fetchStockText ? fetchStockText() : std::string();
  MountListLock lock(gameRoot);
  DeleteTree(ModFolderPath(gameRoot));
  if (!stock.empty()) {
    WriteFileWhole(MountListPath(gameRoot), stock);
  } else if (const std::string list = ReadFileText(MountListPath(gameRoot)); Contains(list, kProgramMark)) {
    WriteFileWhole(MountListPath(gameRoot), SortLines(list).game);
  }
  DeleteFile(MountStashPath(gameRoot));
}

}  // namespace talvane
