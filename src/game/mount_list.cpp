#include "game/mount_list.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "game/game_own_list.h"
#include "journal/journal.h"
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
// lock of MountList's folder (when the game folder's Game folder exists to hold it). A lock that
// another process holds past the patience of FileLock is busy, and the operation gives up.
class MountListLock {
 public:
  explicit MountListLock(const Path& listPath) : guard_(Mutex()), file_(FileLock::FolderOf{listPath}) {}

  // Success when the operation may go on; the busy lock's reason, logged, when it may not.
  Status Taken() const {
    if (!file_.busy()) return {};
    const Failure busy = file_.BusyFailure();
    LogLine(JoinText("mount: ", busy.reason));
    return busy;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  std::lock_guard<std::mutex> guard_;
  FileLock file_;
};

// The lines of a list: the bytes between its "\r\n" pairs (the bytes after the last pair are a line
// when there are any). Line ends are found byte by byte, not a character at a time: a line whose
// last byte begins a character (half a character, as a name in another encoding can leave) must
// not swallow the line end and join the next line to it.
std::vector<std::string_view> ListLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  for (size_t end; (end = text.find(kLineBreak, begin)) != std::string_view::npos; begin = end + kLineBreak.size()) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

// The first line of the list that contains `part` (a view into `text`), or nothing.
std::optional<std::string_view> FirstLineContaining(std::string_view text, std::string_view part) {
  for (const std::string_view line : ListLines(text)) {
    if (Contains(line, part)) return line;
  }
  return std::nullopt;
}

// Where a line of FirstLineContaining begins in its text.
size_t OffsetIn(std::string_view text, std::string_view line) { return static_cast<size_t>(line.data() - text.data()); }

// The game lines, each followed by "\r\n", and the program lines likewise.
struct SortedLines {
  std::string game, program;
};

SortedLines SortLines(std::string_view text) {
  SortedLines out;
  for (const std::string_view line : ListLines(text)) {
    std::string& to = Contains(line, kProgramMark) ? out.program : out.game;
    to += line;
    to += kLineBreak;
  }
  return out;
}

// The lines of `stash` that `list` does not hold already, each followed by "\r\n". A process ended
// between its two writes (the list written, the stash not yet deleted, or the other way round)
// leaves the same lines in both files; they come back once.
std::string LinesNotIn(std::string_view stash, std::string_view list) {
  // A CR before the line end is part of the end, as the game reads it.
  const auto bare = [](std::string_view line) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  std::vector<std::string_view> present;
  for (const std::string_view line : ListLines(list)) present.push_back(bare(line));
  std::string missing;
  for (const std::string_view line : ListLines(stash)) {
    if (std::find(present.begin(), present.end(), bare(line)) != present.end()) continue;
    missing += line;
    missing += kLineBreak;
  }
  return missing;
}

// The lines of a text, each ended by "\r\n" but perhaps the last.
size_t LineCount(std::string_view lines) { return ListLines(lines).size(); }

// A line in quotes, and a path, as the log shows them (UTF-8).
std::string Quoted(std::string_view gbk) { return JoinText("\"", GbkToUtf8(gbk), "\""); }

// A list file as the operations see it: its lines each ended by "\r\n", whatever the file uses
// (a line may end at a bare "\n", as editors and scripts on Linux write them), how the file
// itself ends its lines, and why it must not be rewritten, if it must not.
struct ListFile {
  std::string text;
  bool bareLineFeeds = false;  // the file's first line ends at a bare "\n": it is written back so
  std::string refusal;         // empty when the file may be rewritten
  std::string unread;          // why the file could not be read; empty when it was (or is missing)
};

ListFile ReadList(const Path& path) {
  ListFile file;
  Result<std::string> read = ReadFileWhole(path);
  // A list that cannot be read is no empty list: written back, it would lose every line it holds.
  if (!read) {
    file.unread = JoinText(read.reason(), "; it is left as it is");
    return file;
  }
  const std::string bytes = std::move(read).value();
  // A zero byte would end the text there, and a rewrite would drop every line behind it.
  if (bytes.find('\0') != std::string::npos) {
    file.refusal = JoinText(path.Shown(), " holds a zero byte; it is left as it is");
    return file;
  }
  if (IsReadOnlyFile(path)) file.refusal = JoinText(path.Shown(), " is read-only; it is left as it is");
  const size_t firstBreak = bytes.find('\n');
  file.bareLineFeeds = firstBreak != std::string::npos && (firstBreak == 0 || bytes[firstBreak - 1] != '\r');
  file.text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) file.text += '\r';
    file.text += bytes[i];
  }
  return file;
}

// The text as the file is to hold it: with bare "\n" line ends where the file had them.
std::string AsWritten(const ListFile& file, std::string_view text) {
  return file.bareLineFeeds ? ReplaceAll(text, "\r\n", "\n") : std::string(text);
}

// A change as the journal lists it: the file's name and what happened to it, without the full path.
std::string JournalWhat(const Path& path, std::string_view change) {
  std::string what(change);
  const std::string shown = path.Shown();
  if (const size_t at = what.find(shown); at != std::string::npos) what.erase(at, shown.size());
  while (!what.empty() && what.back() == ' ') what.pop_back();
  for (const std::string_view tail : {" to", " from", " out of", " in"}) {
    if (what.size() > tail.size() && what.compare(what.size() - tail.size(), tail.size(), tail) == 0) {
      what.resize(what.size() - tail.size());
      break;
    }
  }
  return JoinText(GbkToUtf8(path.FileName()), ": ", what);
}

// One operation's changes to the game folder: each is logged when it is made, each failure when it
// happens, and the first failure is the operation's result. A failed step does not stop the ones
// after it, as the operations have always gone on, unless the operation says otherwise.
//
// Every change goes through the journal, which records it before it is made.
class Changes {
 public:
  bool Write(const Path& path, std::string_view bytes, const std::string& change) {
    return Made(JournalledWriteText(path, bytes, JournalWhat(path, change)), change);
  }
  bool Delete(const Path& path, const std::string& change) {
    return Made(JournalledDeleteText(path, JournalWhat(path, change)), change);
  }
  // Every pack of the folder goes through the journal (kept there for an undo), then the folder.
  bool DeleteModFolder(const Path& folder) {
    for (const std::string& name : FolderFileNames(folder)) {
      const Path pack = folder / name;
      Made(JournalledDeletePack(pack, JoinText("removed the pack ", GbkToUtf8(name))),
           JoinText("deleted ", pack.Shown()));
    }
    return Made(DeleteTree(folder), JoinText("deleted ", folder.Shown()));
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

// The first time the program changes a game folder, the game's own list is kept (KeepGameOwnList).
void KeepOwnList(const Path& gameRoot, const Path& listPath) {
  const Path kept = GameOwnListPath(gameRoot);
  if (kept.empty() || PathTaken(kept)) return;
  KeepGameOwnList(gameRoot, ReadFileBytes(listPath));
}

Status Refused(const std::string& reason) {
  LogLine(JoinText("mount: ", reason));
  return Failure{reason};
}

// The first refusal among the files an operation would rewrite, logged; success when there is none.
Status Refusal(std::initializer_list<const ListFile*> files) {
  for (const ListFile* f : files) {
    if (!f->unread.empty()) return Refused(f->unread);
    if (!f->refusal.empty()) return Refused(f->refusal);
  }
  return {};
}

// The first file among these that could not be read, logged; success when all were read.
Status Unread(std::initializer_list<const ListFile*> files) {
  for (const ListFile* f : files) {
    if (!f->unread.empty()) return Refused(f->unread);
  }
  return {};
}

}  // namespace

Path MountListPath(const Path& gameRoot) { return gameRoot / "Game\\ClientZips.txt"; }
Path ModFolderPath(const Path& gameRoot) { return gameRoot / "Game\\Logz"; }
Path MountStashPath(const Path& gameRoot) { return gameRoot / "Cross\\Teni.txt"; }

int RemoveGameFolderLeftovers(const Path& gameRoot) {
  if (gameRoot.empty()) return 0;
  int count = 0;
  for (const Path& folder : {gameRoot / "Game", ModFolderPath(gameRoot), gameRoot / "Cross"}) {
    for (const std::string& removed : RemoveLeftoverTemporaries(folder)) {
      LogLine(JoinText("removed the leftover of a stopped process: ", removed));
      ++count;
    }
  }
  // Earlier versions locked the list through an empty file beside it; the lock is now the
  // folder's own, and the file is litter in the game's folder.
  const Path oldLock = gameRoot / "Game\\.ClientZips.txt.lock";
  if (FileSize(oldLock) == 0 && DeleteFile(oldLock)) {
    LogLine(JoinText("removed the old lock file ", oldLock.Shown()));
    ++count;
  }
  return count;
}

Status WithdrawModLines(const Path& gameRoot) {
  if (gameRoot.empty()) return {};
  const JournalAction action("package list: withdraw the program's lines");
  const Path listPath = MountListPath(gameRoot);
  MountListLock lock(listPath);
  if (Status taken = lock.Taken(); !taken) return taken;
  KeepOwnList(gameRoot, listPath);
  const Path stashPath = MountStashPath(gameRoot);
  const ListFile list = ReadList(listPath);
  const ListFile stash = ReadList(stashPath);
  if (Status refused = Refusal({&list, &stash}); !refused) return refused;
  const SortedLines lines = SortLines(list.text);
  // The stash is written first, into a Cross folder made when missing, and the lines leave the
  // list only once it holds them: they are always in one of the two files.
  // A stash still on disk with no program line in the list means the start-up has not put it back
  // yet (the program was closed at once): it holds the only copy of those lines and stays.
  if (lines.program.empty() && PathTaken(stashPath)) return {};
  Changes changes;
  const Path cross = gameRoot / "Cross";
  if (!IsDirectory(cross)) changes.Made(CreateDirectory(cross), JoinText("made the folder ", cross.Shown()));
  const std::string count = std::to_string(LineCount(lines.program));
  if (!changes.Write(stashPath, lines.program, JoinText("stashed ", count, " program lines in ", stashPath.Shown()))) {
    return changes.result();
  }
  changes.Write(listPath, AsWritten(list, lines.game),
                JoinText("took ", count, " program lines out of ", listPath.Shown()));
  return changes.result();
}

Status RestoreModLines(const Path& gameRoot) {
  if (gameRoot.empty()) return {};
  const JournalAction action("package list: restore the program's lines");
  const Path listPath = MountListPath(gameRoot);
  MountListLock lock(listPath);
  if (Status taken = lock.Taken(); !taken) return taken;
  KeepOwnList(gameRoot, listPath);
  const Path stashPath = MountStashPath(gameRoot);
  const ListFile stash = ReadList(stashPath);
  // A stash that cannot be read holds lines that must not be lost: it stays, and says why.
  if (Status unread = Unread({&stash}); !unread) return unread;
  if (!PathTaken(stashPath)) return {};
  const ListFile list = ReadList(listPath);
  if (Status refused = Refusal({&list, &stash}); !refused) return refused;
  Changes changes;
  std::string dropped = JoinText("deleted the stash ", stashPath.Shown());
  const std::string missing = LinesNotIn(stash.text, list.text);
  if (missing.empty()) {
    dropped += JoinText(" unused: ", listPath.Shown(), " holds every line of it");
  } else if (!Contains(list.text, "Logz\\he")) {
    const std::string_view between = list.text.empty() || EndsWithLineBreak(list.text) ? "" : kLineBreak;
    const bool put = changes.Write(
        listPath, AsWritten(list, JoinText(list.text, between, missing)),
        JoinText("put ", std::to_string(LineCount(missing)), " stashed program lines back into ", listPath.Shown()));
    // A list that could not take the lines back keeps the stash, the lines' only copy.
    if (!put) return changes.result();
  } else {
    dropped += JoinText(" unused: ", listPath.Shown(), " still holds the program's lines");
  }
  changes.Delete(stashPath, dropped);
  return changes.result();
}

Status CutModLines(const Path& gameRoot) {
  if (gameRoot.empty()) return {};
  const JournalAction action("package list: cut the program's lines");
  const Path listPath = MountListPath(gameRoot);
  MountListLock lock(listPath);
  if (Status taken = lock.Taken(); !taken) return taken;
  KeepOwnList(gameRoot, listPath);
  const ListFile list = ReadList(listPath);
  if (Status refused = Refusal({&list}); !refused) return refused;
  const std::optional<std::string_view> first = FirstLineContaining(list.text, kProgramMark);
  if (!first) return {};
  const std::string kept = list.text.substr(0, OffsetIn(list.text, *first));
  const std::string cut = std::to_string(LineCount(std::string_view(list.text).substr(kept.size())));
  Changes changes;
  changes.Write(listPath, AsWritten(list, kept), JoinText("cut ", cut, " lines off the end of ", listPath.Shown()));
  return changes.result();
}

namespace {

// `text` with the first line holding the match text replaced by `added`, or `added` appended as a
// line; `change` says which, for the log. An empty MountList gets an empty first line before the
// appended one, as the game's lists begin; the stash holds only program lines and gets none.
std::string WithModLine(const std::string& text, std::string_view added, std::string_view matchText,
                        const std::string& shownPath, bool isStash, std::string& change) {
  const std::optional<std::string_view> found = FirstLineContaining(text, matchText);
  if (!found) {
    change = JoinText("added ", Quoted(added), " to ", shownPath);
    const bool breakFirst = isStash ? !text.empty() && !EndsWithLineBreak(text) : !EndsWithLineBreak(text);
    return JoinText(text, breakFirst ? kLineBreak : "", added, kLineBreak);
  }
  // Only the first copy of the line is replaced, so that what stands between two equal lines stays.
  const std::string_view line = *found;
  const size_t at = OffsetIn(text, line);
  change = JoinText("replaced ", Quoted(line), " with ", Quoted(added), " in ", shownPath);
  return JoinText(std::string_view(text).substr(0, at), added, std::string_view(text).substr(at + line.size()));
}

// `text` without its line `found` (a view into it); in a list the line goes with the line break
// before it (the first line has none, and keeps the one after), in the stash with the one after.
std::string WithoutModLine(const std::string& text, std::string_view found, bool isStash) {
  size_t begin = OffsetIn(text, found);
  size_t end = begin + found.size();
  if (isStash) {
    if (std::string_view(text).substr(end, 2) == kLineBreak) end += 2;
  } else if (begin >= 2 && std::string_view(text).substr(begin - 2, 2) == kLineBreak) {
    begin -= 2;
  }
  return JoinText(std::string_view(text).substr(0, begin), std::string_view(text).substr(end));
}

}  // namespace

Status AddModLine(std::string_view fileName, std::string_view matchText, const Path& gameRoot) {
  if (gameRoot.empty()) return {};
  const JournalAction action("package list: add a line");
  const Path listPath = MountListPath(gameRoot);
  MountListLock lock(listPath);
  if (Status taken = lock.Taken(); !taken) return taken;
  KeepOwnList(gameRoot, listPath);
  const Path stashPath = MountStashPath(gameRoot);
  const ListFile list = ReadList(listPath);
  if (Status unread = Unread({&list}); !unread) return unread;
  const std::string added = JoinText(kProgramMark, fileName);
  std::string change;
  Changes changes;
  // While the program's lines wait in the stash, the new line joins them there: added to
  // MountList it would come back twice, or beside the stashed line of its kind, at the next
  // restore. (A stash beside a "Logz\he" line in MountList is dropped by that restore, so then
  // MountList is the place.)
  if (PathTaken(stashPath) && !Contains(list.text, "Logz\\he")) {
    const ListFile stash = ReadList(stashPath);
    if (Status refused = Refusal({&list, &stash}); !refused) return refused;
    changes.Write(stashPath, WithModLine(stash.text, added, matchText, stashPath.Shown(), true, change), change);
    return changes.result();
  }
  if (Status refused = Refusal({&list}); !refused) return refused;
  const std::string updated = WithModLine(list.text, added, matchText, listPath.Shown(), false, change);
  changes.Write(listPath, AsWritten(list, updated), change);
  return changes.result();
}

Status RemoveModLine(std::string_view matchText, const Path& gameRoot) {
  if (gameRoot.empty()) return {};
  const JournalAction action("package list: remove a line");
  const Path listPath = MountListPath(gameRoot);
  MountListLock lock(listPath);
  if (Status taken = lock.Taken(); !taken) return taken;
  KeepOwnList(gameRoot, listPath);
  const ListFile list = ReadList(listPath);
  if (Status refused = Refusal({&list}); !refused) return refused;
  Changes changes;
  if (const std::optional<std::string_view> line = FirstLineContaining(list.text, matchText)) {
    const std::string updated = WithoutModLine(list.text, *line, false);
    changes.Write(listPath, AsWritten(list, updated), JoinText("removed ", Quoted(*line), " from ", listPath.Shown()));
    return changes.result();
  }
  // While the program's lines wait in the stash (the program closed, or a match running), the line
  // is taken from there, or the next restore would put it back.
  const Path stashPath = MountStashPath(gameRoot);
  const ListFile stash = ReadList(stashPath);
  if (Status unread = Unread({&stash}); !unread) return unread;
  if (!PathTaken(stashPath)) return {};
  const std::optional<std::string_view> line = FirstLineContaining(stash.text, matchText);
  if (!line) return {};
  if (Status refused = Refusal({&stash}); !refused) return refused;
  const std::string updated = WithoutModLine(stash.text, *line, true);
  changes.Write(stashPath, updated, JoinText("removed ", Quoted(*line), " from ", stashPath.Shown()));
  return changes.result();
}

Result<ModLines> ReadModLines(const Path& gameRoot) {
  ModLines lines;
  if (gameRoot.empty()) return lines;
  const Path listPath = MountListPath(gameRoot);
  MountListLock lock(listPath);
  if (Status taken = lock.Taken(); !taken) return taken.failure();
  const ListFile list = ReadList(listPath);
  const ListFile stash = ReadList(MountStashPath(gameRoot));
  if (Status unread = Unread({&list, &stash}); !unread) return unread.failure();
  for (const auto& [file, into] : {std::pair{&list, &lines.listed}, std::pair{&stash, &lines.parked}}) {
    for (const std::string_view line : ListLines(file->text)) {
      if (Contains(line, kProgramMark)) into->emplace_back(line);
    }
  }
  return lines;
}

Status RestoreStockMountList(const Path& gameRoot, const std::function<std::string()>& fetchStockText,
                             StockListSource* sourceUsed) {
  if (gameRoot.empty()) return {};
  const JournalAction action("package list: back to stock");
  // The page is fetched before the lock is taken: the network wait holds up no other operation.
  std::string stock = fetchStockText ? fetchStockText() : std::string();
  StockListSource source = stock.empty() ? StockListSource::None : StockListSource::Page;
  // The copy as it was before this call: one that the call itself makes holds the list as it is now,
  // which is no stock list.
  const Result<std::optional<std::string>> own =
      stock.empty() ? ReadGameOwnList(gameRoot) : Result<std::optional<std::string>>(std::nullopt);
  const Path listPath = MountListPath(gameRoot);
  MountListLock lock(listPath);
  if (Status taken = lock.Taken(); !taken) return taken;
  KeepOwnList(gameRoot, listPath);
  const ListFile list = ReadList(listPath);
  if (Status refused = Refusal({&list}); !refused) return refused;
  Changes changes;
  const Path modFolder = ModFolderPath(gameRoot);
  if (FileExists(modFolder)) changes.DeleteModFolder(modFolder);
  // Without the page, the game's own list as the program kept it the first time it came here.
  if (stock.empty()) {
    if (own && *own && !(*own)->empty()) {
      stock = **own;
      source = StockListSource::KeptCopy;
      LogLine(JoinText("mount: the stock list page could not be had: writing the game's own list kept in ",
                       GameOwnListPath(gameRoot).Shown()));
    }
  }
  if (sourceUsed) *sourceUsed = source;
  if (!stock.empty()) {
    changes.Write(
        listPath, stock,
        JoinText("wrote the stock list (", std::to_string(LineCount(stock)), " lines) to ", listPath.Shown()));
  } else if (Contains(list.text, kProgramMark)) {
    const SortedLines lines = SortLines(list.text);
    changes.Write(listPath, AsWritten(list, lines.game),
                  JoinText("no stock list: took ", std::to_string(LineCount(lines.program)), " program lines out of ",
                           listPath.Shown()));
  }
  const Path stashPath = MountStashPath(gameRoot);
  if (PathTaken(stashPath)) changes.Delete(stashPath, JoinText("deleted the stash ", stashPath.Shown()));
  return changes.result();
}

}  // namespace talvane
