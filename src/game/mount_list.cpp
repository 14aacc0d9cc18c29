#include "game/mount_list.h"

#include <mutex>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr std::string_view kProgramMark = "Logz\\";
constexpr std::string_view kLineBreak = "\r\n";

bool Contains(std::string_view text, std::string_view part) { return FindText(text, part) != -1; }

bool EndsWithLineBreak(std::string_view text) { return text.size() >= 2 && text.substr(text.size() - 2) == kLineBreak; }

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

// The lines of a text, each ended by "\r\n" but perhaps the last.
size_t LineCount(std::string_view lines) { return SplitText(lines, kLineBreak).size(); }

// A line in quotes, and a path, as the log shows them (UTF-8).
std::string Quoted(std::string_view gbk) { return JoinText("\"", GbkToUtf8(gbk), "\""); }
std::string Shown(std::string_view gbk) { return GbkToUtf8(gbk); }

// One operation's changes to the game folder: each is logged when it is made, each failure when it
// happens, and the first failure is the operation's result. A failed step does not stop the ones
// after it, as the operations have always gone on.
class Changes {
 public:
  bool Write(std::string_view path, std::string_view bytes, const std::string& change) {
    return Made(WriteFileWhole(path, bytes), change);
  }
  bool Made(const Status& status, const std::string& change) {
    if (!status) {
      LogLine(JoinText("mount: ", change, " failed: ", status.reason()));
      if (first_) first_ = status;
      return false;
    }
    LogLine(JoinText("mount: ", change));
    return true;
  }
  const Status& result() const { return first_; }

 private:
  Status first_;
};

}  // namespace

std::string MountListPath(std::string_view gameRoot) { return JoinText(gameRoot, "\\Game\\ClientZips.txt"); }
std::string ModFolderPath(std::string_view gameRoot) { return JoinText(gameRoot, "\\Game\\Logz"); }
std::string MountStashPath(std::string_view gameRoot) { return JoinText(gameRoot, "\\Cross\\Teni.txt"); }

Status WithdrawModLines(std::string_view gameRoot) {
  if (gameRoot.empty()) return {};
  MountListLock lock(gameRoot);
  const std::string listPath = MountListPath(gameRoot);
  const SortedLines lines = SortLines(ReadFileText(listPath));
  // The stash is written first, into a Cross folder made when missing, so that the program's lines
  // are safe before they leave the list; a list that could not be rewritten still holds its
  // "Logz\he" line, and the next restore then drops the stash instead of doubling the lines.
  // A stash still on disk with no program line in the list means the start-up has not put it back
  // yet (the program was closed at once): it holds the only copy of those lines and stays.
  const std::string stashPath = MountStashPath(gameRoot);
  if (lines.program.empty() && FileExists(stashPath)) return {};
  Changes changes;
  const std::string cross = JoinText(gameRoot, "\\Cross");
  if (!IsDirectory(cross)) changes.Made(CreateDirectory(cross), JoinText("made the folder ", Shown(cross)));
  const std::string count = std::to_string(LineCount(lines.program));
  changes.Write(stashPath, lines.program, JoinText("stashed ", count, " program lines in ", Shown(stashPath)));
  changes.Write(listPath, lines.game, JoinText("took ", count, " program lines out of ", Shown(listPath)));
  return changes.result();
}

Status RestoreModLines(std::string_view gameRoot) {
  if (gameRoot.empty()) return {};
  MountListLock lock(gameRoot);
  const std::string stashPath = MountStashPath(gameRoot);
  if (!FileExists(stashPath)) return {};
  const std::string listPath = MountListPath(gameRoot);
  const std::string list = ReadFileText(listPath);
  Changes changes;
  std::string dropped = JoinText("deleted the stash ", Shown(stashPath));
  if (!Contains(list, "Logz\\he")) {
    const std::string stash = ReadFileText(stashPath);
    const std::string_view between = list.empty() || EndsWithLineBreak(list) ? "" : kLineBreak;
    changes.Write(
        listPath, JoinText(list, between, stash),
        JoinText("put ", std::to_string(LineCount(stash)), " stashed program lines back into ", Shown(listPath)));
  } else {
    dropped += JoinText(" unused: ", Shown(listPath), " still holds the program's lines");
  }
  changes.Made(DeleteFile(stashPath), dropped);
  return changes.result();
}

Status CutModLines(std::string_view gameRoot) {
  if (gameRoot.empty()) return {};
  MountListLock lock(gameRoot);
  const std::string listPath = MountListPath(gameRoot);
  const std::string list = ReadFileText(listPath);
  if (!Contains(list, kProgramMark)) return {};
  const std::string kept = TextLeftOf(list, FirstLineContaining(list, kProgramMark));
  const std::string cut = std::to_string(LineCount(std::string_view(list).substr(kept.size())));
  Changes changes;
  changes.Write(listPath, kept, JoinText("cut ", cut, " lines off the end of ", Shown(listPath)));
  return changes.result();
}

namespace {

// `text` with the first line holding the match text replaced by `added`, or `added` appended as a
// line; `change` says which, for the log. An empty MountList gets an empty first line before the
// appended one, as the game's lists begin; the stash holds only program lines and gets none.
std::string WithModLine(const std::string& text, std::string_view added, std::string_view matchText,
                        const std::string& shownPath, bool isStash, std::string& change) {
  if (!Contains(text, matchText)) {
    change = JoinText("added ", Quoted(added), " to ", shownPath);
    const bool breakFirst = isStash ? !text.empty() && !EndsWithLineBreak(text) : !EndsWithLineBreak(text);
    return JoinText(text, breakFirst ? kLineBreak : "", added, kLineBreak);
  }
  // Only the first copy of the line is replaced, so that what stands between two equal lines stays.
  const std::string line = FirstLineContaining(text, matchText);
  const auto at = static_cast<size_t>(FindText(text, line) - 1);
  change = JoinText("replaced ", Quoted(line), " with ", Quoted(added), " in ", shownPath);
  return JoinText(std::string_view(text).substr(0, at), added, std::string_view(text).substr(at + line.size()));
}

}  // namespace

Status AddModLine(std::string_view fileName, std::string_view matchText, std::string_view gameRoot) {
  if (gameRoot.empty()) return {};
  MountListLock lock(gameRoot);
  const std::string listPath = MountListPath(gameRoot);
  const std::string list = ReadFileText(listPath);
  const std::string added = JoinText(kProgramMark, fileName);
  std::string change;
  Changes changes;
  // While the program's lines wait in the stash, the new line joins them there: added to
  // MountList it would come back twice, or beside the stashed line of its kind, at the next
  // restore. (A stash beside a "Logz\he" line in MountList is dropped by that restore, so then
  // MountList is the place.)
  const std::string stashPath = MountStashPath(gameRoot);
  if (FileExists(stashPath) && !Contains(list, "Logz\\he")) {
    const std::string updated = WithModLine(ReadFileText(stashPath), added, matchText, Shown(stashPath), true, change);
    changes.Write(stashPath, updated, change);
    return changes.result();
  }
  const std::string updated = WithModLine(list, added, matchText, Shown(listPath), false, change);
  changes.Write(listPath, updated, change);
  return changes.result();
}

Status RemoveModLine(std::string_view matchText, std::string_view gameRoot) {
  if (gameRoot.empty()) return {};
  MountListLock lock(gameRoot);
  const std::string listPath = MountListPath(gameRoot);
  const std::string list = ReadFileText(listPath);
  Changes changes;
  if (Contains(list, matchText)) {
    // The line goes with the line break before it; the first line has none, and keeps the one after.
    const std::string line = FirstLineContaining(list, matchText);
    size_t begin = static_cast<size_t>(FindText(list, line) - 1);
    const size_t end = begin + line.size();
    if (begin >= 2 && std::string_view(list).substr(begin - 2, 2) == kLineBreak) begin -= 2;
    changes.Write(listPath, JoinText(std::string_view(list).substr(0, begin), std::string_view(list).substr(end)),
                  JoinText("removed ", Quoted(line), " from ", Shown(listPath)));
    return changes.result();
  }
  // While the program's lines wait in the stash (the program closed, or a match running), the line
  // is taken from there, or the next restore would put it back.
  const std::string stashPath = MountStashPath(gameRoot);
  if (!FileExists(stashPath)) return {};
  const std::string stash = ReadFileText(stashPath);
  if (!Contains(stash, matchText)) return {};
  const std::string line = FirstLineContaining(stash, matchText);
  const size_t begin = static_cast<size_t>(FindText(stash, line) - 1);
  size_t end = begin + line.size();
  if (std::string_view(stash).substr(end, 2) == kLineBreak) end += 2;
  changes.Write(stashPath, JoinText(std::string_view(stash).substr(0, begin), std::string_view(stash).substr(end)),
                JoinText("removed ", Quoted(line), " from ", Shown(stashPath)));
  return changes.result();
}

Status RestoreStockMountList(std::string_view gameRoot, const std::function<std::string()>& fetchStockText) {
  if (gameRoot.empty()) return {};
  // The page is fetched before the lock is taken: the network wait holds up no other operation.
  const std::string stock = fetchStockText ? fetchStockText() : std::string();
  MountListLock lock(gameRoot);
  Changes changes;
  const std::string modFolder = ModFolderPath(gameRoot);
  if (FileExists(modFolder)) changes.Made(DeleteTree(modFolder), JoinText("deleted ", Shown(modFolder)));
  const std::string listPath = MountListPath(gameRoot);
  if (!stock.empty()) {
    changes.Write(listPath, stock,
                  JoinText("wrote the stock list (", std::to_string(LineCount(stock)), " lines) to ", Shown(listPath)));
  } else if (const std::string list = ReadFileText(listPath); Contains(list, kProgramMark)) {
    const SortedLines lines = SortLines(list);
    changes.Write(listPath, lines.game,
                  JoinText("no stock list: took ", std::to_string(LineCount(lines.program)), " program lines out of ",
                           Shown(listPath)));
  }
  const std::string stashPath = MountStashPath(gameRoot);
  if (FileExists(stashPath)) changes.Made(DeleteFile(stashPath), JoinText("deleted the stash ", Shown(stashPath)));
  return changes.result();
}

}  // namespace talvane
