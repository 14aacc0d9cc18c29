#include "journal/journal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "journal/file_digest.h"
#include "journal/journal_format.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/processes.h"
#include "platform/state_folder.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr std::string_view kEntrySuffix = ".entry";

Path EntriesFolder(const Path& journal) { return journal / "entries"; }
Path PacksFolder(const Path& journal) { return journal / "packs"; }

std::string EntryFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%08d", number);
  return std::string(name) + std::string(kEntrySuffix);
}

int EntryNumberOfFileName(std::string_view name) {
  if (name.size() != 8 + kEntrySuffix.size() || name.substr(8) != kEntrySuffix) return 0;
  int n = 0;
  for (const char c : name.substr(0, 8)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

// The journal's folders, made when missing (the state folder's own included); false when they
// cannot be.
bool MakeFolders(const Path& journal) {
  if (!IsDirectory(journal) && !MakeFolderWithParents(journal)) return false;
  for (const Path& folder : {EntriesFolder(journal), PacksFolder(journal)}) {
    if (!IsDirectory(folder) && !CreateDirectory(folder)) return false;
  }
  return true;
}

// Threads of this process take turns on the mutex, processes on the lock of the entries' folder.
class JournalLock {
 public:
  explicit JournalLock(const Path& journal)
      : guard_(Mutex()), file_(FileLock::FolderOf{EntriesFolder(journal) / "x"}) {}
  bool busy() const { return file_.busy(); }

 private:
  static std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
  }
  std::lock_guard<std::recursive_mutex> guard_;
  FileLock file_;
};

// The entries this process is writing now, by journal folder: they are never settled by a reader
// nor dropped by the bound.
std::mutex& OpenEntriesMutex() {
  static std::mutex m;
  return m;
}
std::set<std::pair<std::string, int>>& OpenEntries() {
  static std::set<std::pair<std::string, int>> open;
  return open;
}
bool IsOpenHere(const Path& journal, int number) {
  const std::lock_guard<std::mutex> lock(OpenEntriesMutex());
  return OpenEntries().count({journal.Text(), number}) > 0;
}

// Whether the entry's writer may still be writing it.
bool WriterMayRun(const Path& journal, const JournalEntry& entry) {
  if (entry.process == OwnProcessId()) return IsOpenHere(journal, entry.number);
  return ProcessMayRun(entry.process);
}

std::vector<int> EntryNumbers(const Path& journal) {
  std::vector<int> numbers;
  for (const std::string& name : FolderFileNames(EntriesFolder(journal))) {
    if (const int n = EntryNumberOfFileName(name)) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::optional<JournalEntry> ReadEntry(const Path& journal, int number) {
  const Result<std::string> text = ReadFileWhole(EntriesFolder(journal) / EntryFileName(number));
  if (!text) return std::nullopt;
  return ParseEntry(*text);
}

Status WriteEntry(const Path& journal, const JournalEntry& entry) {
  return WriteFileWhole(EntriesFolder(journal) / EntryFileName(entry.number), FormatEntry(entry));
}

void DropKeptCopies(const Path& journal, const JournalEntry& entry) {
  for (const JournalItem& item : entry.items) {
    for (const TargetState* s : {&item.before, &item.after}) {
      if (!s->keptCopy.empty()) (void)DeleteFile(PacksFolder(journal) / s->keptCopy);
    }
  }
}

// A change that left its target as it was is no change: it goes, with its copy.
bool IsNoChange(const JournalItem& item) {
  return !item.pending && item.unexplained.empty() && item.before == item.after;
}
void DropNoChanges(const Path& journal, JournalEntry& entry) {
  std::erase_if(entry.items, [&journal](const JournalItem& item) {
    if (!IsNoChange(item)) return false;
    if (!item.before.keptCopy.empty()) (void)DeleteFile(PacksFolder(journal) / item.before.keptCopy);
    return true;
  });
}

// What a text file holds now.
TargetState ObserveText(const Path& path) {
  TargetState s;
  if (!PathTaken(path)) return s;
  s.present = true;
  const Result<std::string> bytes = ReadFileWhole(path);
  if (!bytes) {
    s.sha256 = "unreadable";
    return s;
  }
  s.size = static_cast<std::int64_t>(bytes->size());
  s.sha256 = Sha256Hex(*bytes);
  s.bytes = *bytes;
  return s;
}

// What a pack file is now.
TargetState ObservePack(const Path& path) {
  TargetState s;
  if (!PathTaken(path)) return s;
  s.present = true;
  const Result<FileDigest> digest = DigestOfFile(path);
  if (!digest) {
    s.sha256 = "unreadable";
    return s;
  }
  s.size = digest->size;
  s.sha256 = digest->sha256;
  return s;
}

// A state as the journal keeps it after a change: bytes only where they are the state before.
TargetState WithoutBytes(TargetState s) {
  s.bytes.clear();
  return s;
}

// Whether an observed state is the one a pending change was to leave.
bool Matches(const TargetState& observed, const TargetState& expected) {
  if (expected.present && expected.sha256 == "*") return observed.present;
  return observed == expected;
}

void LogUnrecorded(std::string_view what, std::string_view why) {
  LogLine(JoinText("journal: not recorded: ", what, ": ", why));
}

// Settles the pending change of an item by what its target now holds.
void SettleItem(JournalItem& item, const TargetState& observed) {
  if (!item.pending) return;
  if (Matches(observed, *item.pending)) {
    TargetState after = WithoutBytes(observed);
    after.keptCopy = item.pending->keptCopy;
    item.after = std::move(after);
  } else if (!Matches(observed, item.after)) {
    item.unexplained = "it holds neither the state before the change nor the one after it";
    item.after = WithoutBytes(observed);
  }
  item.pending.reset();
}

// The thread's entry being written.
struct OpenAction {
  int depth = 0;
  Path journal;
  JournalEntry entry;  // number 0 until its first change
  std::vector<int> undoes;
};
thread_local OpenAction tl;

JournalItem* FindItem(JournalEntry& entry, TargetKind kind, std::string_view target) {
  for (JournalItem& item : entry.items) {
    if (item.kind == kind && item.target == target) return &item;
  }
  return nullptr;
}

// Writes the thread's entry out; an entry left with no change goes.
void StoreOpenEntry() {
  if (tl.entry.number == 0) return;
  const JournalLock lock(tl.journal);
  if (tl.entry.items.empty()) {
    (void)DeleteFile(EntriesFolder(tl.journal) / EntryFileName(tl.entry.number));
    return;
  }
  if (Status written = WriteEntry(tl.journal, tl.entry); !written) {
    LogLine(JoinText("journal: cannot write entry ", std::to_string(tl.entry.number), ": ", written.reason()));
  }
}

// Gives the thread's entry a number, with its file, the first time it records a change.
bool EnsureNumbered() {
  if (tl.entry.number != 0) return true;
  if (tl.journal.empty()) return false;
  if (!MakeFolders(tl.journal)) return false;
  const JournalLock lock(tl.journal);
  if (lock.busy()) return false;
  const std::vector<int> numbers = EntryNumbers(tl.journal);
  tl.entry.number = numbers.empty() ? 1 : numbers.back() + 1;
  tl.entry.time = UtcNow();
  tl.entry.process = OwnProcessId();
  tl.entry.undoes = tl.undoes;
  {
    const std::lock_guard<std::mutex> open(OpenEntriesMutex());
    OpenEntries().insert({tl.journal.Text(), tl.entry.number});
  }
  return true;
}

// A change without a JournalAction of its own is an entry by itself, labelled by what it is.
class ActionFor {
 public:
  explicit ActionFor(std::string_view what) {
    if (tl.depth == 0) own_.emplace(JoinText("change: ", what));
  }

 private:
  std::optional<JournalAction> own_;
};

// Records a change as pending: `before` is the target's state now (its bytes for a text file, its
// copy for a pack), `pending` the state it is about to leave. Durable before it returns.
bool RecordPending(TargetKind kind, const std::string& target, std::string_view what, TargetState before,
                   TargetState pending) {
  if (!EnsureNumbered()) {
    LogUnrecorded(what, tl.journal.empty() ? "the system names no state folder" : "the journal cannot be written");
    return false;
  }
  JournalItem* item = FindItem(tl.entry, kind, target);
  if (!item) {
    JournalItem fresh;
    fresh.kind = kind;
    fresh.target = target;
    fresh.before = before;
    fresh.after = WithoutBytes(before);
    tl.entry.items.push_back(std::move(fresh));
    item = &tl.entry.items.back();
  } else if (!before.keptCopy.empty()) {
    // The entry keeps the target's first state; a copy of a state between is not needed.
    (void)DeleteFile(PacksFolder(tl.journal) / before.keptCopy);
  }
  if (!what.empty()) item->what = item->what.empty() ? std::string(what) : JoinText(item->what, "; then ", what);
  item->pending = std::move(pending);
  StoreOpenEntry();
  return true;
}

void SettleTarget(TargetKind kind, const std::string& target, const TargetState& observed) {
  if (tl.entry.number == 0) return;
  JournalItem* item = FindItem(tl.entry, kind, target);
  if (!item || !item->pending) return;
  SettleItem(*item, observed);
  // A change that left its target as it was is no change.
  if (item->before == item->after && item->unexplained.empty()) {
    if (!item->before.keptCopy.empty()) (void)DeleteFile(PacksFolder(tl.journal) / item->before.keptCopy);
    tl.entry.items.erase(tl.entry.items.begin() + (item - tl.entry.items.data()));
  }
  StoreOpenEntry();
}

// Keeps a pack that is about to go in the journal's folder, when it fits the bound: its copy's
// name, or the empty text.
std::string KeepPack(const Path& path, const TargetState& state) {
  if (!state.present || state.sha256 == "unreadable") return {};
  const Journal journal(tl.journal);
  if (state.size > journal.limits().bytes) {
    LogLine(JoinText("journal: ", path.Shown(), " is larger than the journal keeps; its removal cannot be undone"));
    return {};
  }
  const std::string name = JoinText(std::to_string(tl.entry.number), "-", state.sha256.substr(0, 16), ".zip");
  if (Status copied = CopyFileReplacing(path, PacksFolder(tl.journal) / name); !copied) {
    LogLine(JoinText("journal: cannot keep ", path.Shown(), ": ", copied.reason()));
    return {};
  }
  return name;
}

std::string Shown(const Path& path) { return path.Shown(); }

}  // namespace

bool TargetState::operator==(const TargetState& other) const {
  if (present != other.present) return false;
  if (!present) return true;
  if (!values.empty() || !other.values.empty()) return values == other.values;
  return size == other.size && sha256 == other.sha256;
}

std::string JournalEntry::What() const {
  std::string out;
  for (const JournalItem& item : items) {
    if (!out.empty()) out += "; ";
    out += item.what;
  }
  constexpr size_t kShown = 400;
  if (out.size() > kShown) {
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) --cut;  // a whole UTF-8 character
    out = JoinText(out.substr(0, cut), "… (", std::to_string(items.size()), " changes)");
  }
  return out;
}

Path JournalFolder() {
  const Path state = StateFolder();
  return state.empty() ? Path() : state / "journal";
}

JournalAction::JournalAction(std::string action) {
  if (tl.depth++ > 0) return;
  outermost_ = true;
  tl.journal = JournalFolder();
  tl.entry = JournalEntry{};
  tl.entry.action = std::move(action);
  tl.undoes.clear();
}

JournalAction::~JournalAction() {
  if (--tl.depth > 0 || !outermost_) return;
  if (tl.entry.number == 0) return;
  // A change whose writer never came back to it is settled here by looking.
  for (JournalItem& item : tl.entry.items) {
    if (!item.pending) continue;
    if (item.kind == TargetKind::Text) SettleItem(item, ObserveText(Path(item.target)));
    if (item.kind == TargetKind::Pack) SettleItem(item, ObservePack(Path(item.target)));
  }
  DropNoChanges(tl.journal, tl.entry);
  StoreOpenEntry();
  {
    const std::lock_guard<std::mutex> open(OpenEntriesMutex());
    OpenEntries().erase({tl.journal.Text(), tl.entry.number});
  }
  const Journal journal(tl.journal);
  journal.KeepWithinBound();
  tl.entry = JournalEntry{};
}

void JournalAction::MarkUndoing(const std::vector<int>& numbers) {
  tl.undoes = numbers;
  if (tl.entry.number != 0) tl.entry.undoes = numbers;
}

Status JournalledWriteText(const Path& path, std::string_view bytes, std::string_view what) {
  const ActionFor action(what);
  TargetState after;
  after.present = true;
  after.size = static_cast<std::int64_t>(bytes.size());
  after.sha256 = Sha256Hex(bytes);
  RecordPending(TargetKind::Text, path.Text(), what, ObserveText(path), after);
  Status written = WriteFileWhole(path, bytes);
  SettleTarget(TargetKind::Text, path.Text(), ObserveText(path));
  return written;
}

Status JournalledDeleteText(const Path& path, std::string_view what) {
  const ActionFor action(what);
  RecordPending(TargetKind::Text, path.Text(), what, ObserveText(path), TargetState{});
  Status deleted = DeleteFile(path);
  SettleTarget(TargetKind::Text, path.Text(), ObserveText(path));
  return deleted;
}

void JournalTextComing(const Path& path, std::string_view before, std::string_view after, std::string_view what) {
  // The writer's own lock is held: the file cannot change between this and its write.
  TargetState was = ObserveText(path);
  if (was.present) {
    was.bytes = std::string(before);
    was.size = static_cast<std::int64_t>(before.size());
    was.sha256 = Sha256Hex(before);
  }
  TargetState coming;
  coming.present = true;
  coming.size = static_cast<std::int64_t>(after.size());
  coming.sha256 = Sha256Hex(after);
  RecordPending(TargetKind::Text, path.Text(), what, std::move(was), coming);
}

void JournalSettle(const Path& path) {
  if (tl.entry.number == 0) return;
  const std::string target = path.Text();
  if (JournalItem* item = FindItem(tl.entry, TargetKind::Text, target)) {
    if (item->pending) SettleTarget(TargetKind::Text, target, ObserveText(path));
    return;
  }
  if (JournalItem* item = FindItem(tl.entry, TargetKind::Pack, target)) {
    if (item->pending) SettleTarget(TargetKind::Pack, target, ObservePack(path));
  }
}

Status JournalledDeletePack(const Path& path, std::string_view what) {
  const ActionFor action(what);
  TargetState before = ObservePack(path);
  const bool known = tl.entry.number != 0 && FindItem(tl.entry, TargetKind::Pack, path.Text());
  if (EnsureNumbered() && !known) before.keptCopy = KeepPack(path, before);
  RecordPending(TargetKind::Pack, path.Text(), what, std::move(before), TargetState{});
  Status deleted = DeleteFile(path);
  SettleTarget(TargetKind::Pack, path.Text(), ObservePack(path));
  return deleted;
}

void JournalPackComing(const Path& path, std::string_view what) {
  if (tl.depth == 0) {
    // Without an action to settle it, the entry would stay pending: the caller's writer settles it.
    LogUnrecorded(what, "no action records it");
    return;
  }
  TargetState before = ObservePack(path);
  const bool known = tl.entry.number != 0 && FindItem(tl.entry, TargetKind::Pack, path.Text());
  if (EnsureNumbered() && !known) before.keptCopy = KeepPack(path, before);
  TargetState coming;
  coming.present = true;
  coming.sha256 = "*";
  RecordPending(TargetKind::Pack, path.Text(), what, std::move(before), coming);
}

void JournalRecordsComing(const std::vector<RecordChange>& records) {
  if (records.empty()) return;
  const ActionFor action("the hero table");
  if (!EnsureNumbered()) {
    LogUnrecorded("the hero table",
                  tl.journal.empty() ? "the system names no state folder" : "the journal cannot be written");
    return;
  }
  for (const RecordChange& change : records) {
    JournalItem* item = FindItem(tl.entry, TargetKind::Record, change.target);
    if (!item) {
      JournalItem fresh;
      fresh.kind = TargetKind::Record;
      fresh.target = change.target;
      fresh.before.present = true;
      fresh.before.values = change.before;
      fresh.after = fresh.before;
      fresh.what = change.what;
      tl.entry.items.push_back(std::move(fresh));
      item = &tl.entry.items.back();
    } else {
      item->what = change.what;
    }
    TargetState pending;
    pending.present = true;
    pending.values = change.after;
    item->pending = std::move(pending);
  }
  StoreOpenEntry();
}

void JournalSettleRecords(const std::vector<std::pair<std::string, std::string>>& values) {
  if (tl.entry.number == 0) return;
  for (const auto& [target, now] : values) {
    JournalItem* item = FindItem(tl.entry, TargetKind::Record, target);
    if (!item || !item->pending) continue;
    TargetState observed;
    observed.present = true;
    observed.values = now;
    SettleItem(*item, observed);
  }
  std::erase_if(tl.entry.items, [](const JournalItem& item) {
    return item.kind == TargetKind::Record && !item.pending && item.before == item.after && item.unexplained.empty();
  });
  StoreOpenEntry();
}

std::string RecordTarget(std::string_view databasePath, int record, std::string_view heroKey) {
  return JoinText(databasePath, "|", std::to_string(record), "|", heroKey);
}

std::optional<RecordTargetParts> ParseRecordTarget(std::string_view target) {
  const size_t last = target.rfind('|');
  if (last == std::string_view::npos || last == 0) return std::nullopt;
  const size_t middle = target.rfind('|', last - 1);
  if (middle == std::string_view::npos) return std::nullopt;
  RecordTargetParts parts;
  parts.databasePath = std::string(target.substr(0, middle));
  parts.heroKey = std::string(target.substr(last + 1));
  const std::string_view digits = target.substr(middle + 1, last - middle - 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos || digits.size() > 6) {
    return std::nullopt;
  }
  parts.record = std::stoi(std::string(digits));
  return parts;
}

std::string RecordValues(int appliedSkin, int appliedIndex) {
  return JoinText(std::to_string(appliedSkin), " ", std::to_string(appliedIndex));
}

Journal::Journal(Path folder, JournalLimits limits) : folder_(std::move(folder)), limits_(limits) {}

Journal ProgramJournal() { return Journal(JournalFolder()); }

Path Journal::KeptCopyPath(std::string_view name) const { return PacksFolder(folder_) / name; }

Result<std::vector<JournalEntry>> Journal::Entries() const {
  std::vector<JournalEntry> entries;
  if (folder_.empty()) return Failure{"the system names no state folder, so no journal is kept"};
  if (!IsDirectory(EntriesFolder(folder_))) return entries;
  const JournalLock lock(folder_);
  if (lock.busy()) return Failure{"the journal is busy (another process holds it)"};
  for (const int number : EntryNumbers(folder_)) {
    std::optional<JournalEntry> entry = ReadEntry(folder_, number);
    if (!entry) {
      LogLine(JoinText("journal: entry ", std::to_string(number), " cannot be read; it is passed over"));
      continue;
    }
    entry->open = WriterMayRun(folder_, *entry);
    // A writer that is gone left its pending changes: what the files hold now settles them.
    bool settled = false;
    if (!entry->open) {
      for (JournalItem& item : entry->items) {
        if (!item.pending || item.kind == TargetKind::Record) continue;
        SettleItem(item,
                   item.kind == TargetKind::Text ? ObserveText(Path(item.target)) : ObservePack(Path(item.target)));
        settled = true;
      }
    }
    if (settled) {
      LogLine(JoinText("journal: settled entry ", std::to_string(number), ", left pending by a stopped process"));
      DropNoChanges(folder_, *entry);
      if (entry->items.empty()) {
        (void)DeleteFile(EntriesFolder(folder_) / EntryFileName(number));
        continue;
      }
      (void)WriteEntry(folder_, *entry);
    }
    entries.push_back(std::move(*entry));
  }
  return entries;
}

void Journal::SettleRecords(const RecordAccess& records) const {
  if (!records.read || folder_.empty() || !IsDirectory(EntriesFolder(folder_))) return;
  const JournalLock lock(folder_);
  if (lock.busy()) return;
  for (const int number : EntryNumbers(folder_)) {
    std::optional<JournalEntry> entry = ReadEntry(folder_, number);
    if (!entry || WriterMayRun(folder_, *entry)) continue;
    bool settled = false;
    for (JournalItem& item : entry->items) {
      if (!item.pending || item.kind != TargetKind::Record) continue;
      const std::optional<RecordTargetParts> parts = ParseRecordTarget(item.target);
      const std::optional<std::string> now = parts ? records.read(*parts) : std::nullopt;
      if (!now) continue;
      TargetState observed;
      observed.present = true;
      observed.values = *now;
      SettleItem(item, observed);
      settled = true;
    }
    if (!settled) continue;
    DropNoChanges(folder_, *entry);
    if (entry->items.empty()) {
      (void)DeleteFile(EntriesFolder(folder_) / EntryFileName(number));
    } else {
      (void)WriteEntry(folder_, *entry);
    }
  }
}

std::int64_t Journal::HeldBytes() const {
  std::int64_t total = 0;
  for (const Path& folder : {EntriesFolder(folder_), PacksFolder(folder_)}) {
    for (const std::string& name : FolderFileNames(folder)) total += std::max<std::int64_t>(FileSize(folder / name), 0);
  }
  return total;
}

int Journal::KeepWithinBound() const {
  if (folder_.empty() || !IsDirectory(EntriesFolder(folder_))) return 0;
  const JournalLock lock(folder_);
  if (lock.busy()) return 0;
  const std::vector<int> numbers = EntryNumbers(folder_);
  // Counted by the files' sizes alone: an entry is read only when the journal holds too much.
  std::int64_t total = 0;
  for (const Path& folder : {EntriesFolder(folder_), PacksFolder(folder_)}) {
    for (const std::string& name : FolderFileNames(folder)) total += std::max<std::int64_t>(FileSize(folder / name), 0);
  }
  if (static_cast<int>(numbers.size()) <= limits_.entries && total <= limits_.bytes) return 0;
  int dropped = 0;
  size_t kept = numbers.size();
  for (const int n : numbers) {
    if (kept <= 1) break;  // the newest stays
    if (static_cast<int>(kept) <= limits_.entries && total <= limits_.bytes) break;
    const Path file = EntriesFolder(folder_) / EntryFileName(n);
    const std::optional<JournalEntry> entry = ReadEntry(folder_, n);
    if (entry && WriterMayRun(folder_, *entry)) break;
    total -= std::max<std::int64_t>(FileSize(file), 0);
    if (entry) {
      for (const JournalItem& item : entry->items) {
        for (const TargetState* s : {&item.before, &item.after}) {
          if (!s->keptCopy.empty()) total -= std::max<std::int64_t>(FileSize(PacksFolder(folder_) / s->keptCopy), 0);
        }
      }
      DropKeptCopies(folder_, *entry);
    }
    (void)DeleteFile(file);
    --kept;
    ++dropped;
  }
  // A copy whose entry is gone is a leftover of a writer stopped between keeping it and its entry.
  const std::vector<int> left = EntryNumbers(folder_);
  for (const std::string& name : FolderFileNames(PacksFolder(folder_))) {
    const int owner = std::atoi(name.c_str());
    if (owner > 0 && !std::binary_search(left.begin(), left.end(), owner) && !IsOpenHere(folder_, owner)) {
      (void)DeleteFile(PacksFolder(folder_) / name);
    }
  }
  if (dropped > 0) LogLine(JoinText("journal: dropped the ", std::to_string(dropped), " oldest entries"));
  return dropped;
}

int LastUndoableEntry(const std::vector<JournalEntry>& entries) {
  std::set<int> undone;
  for (const JournalEntry& e : entries) undone.insert(e.undoes.begin(), e.undoes.end());
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    if (e->undoes.empty() && !undone.count(e->number)) return e->number;
  }
  return 0;
}

namespace {

std::string TargetShown(const JournalItem& item) {
  if (item.kind == TargetKind::Record) {
    const std::optional<RecordTargetParts> parts = ParseRecordTarget(item.target);
    return parts ? JoinText("the hero table's record of ", GbkToUtf8(parts->heroKey)) : item.target;
  }
  return Shown(Path(item.target));
}

std::string StateShown(const JournalItem& item, const TargetState& s) {
  if (!s.present) return "no file";
  if (item.kind == TargetKind::Record) return JoinText("skin ", TextLeftOf(s.values, " "));
  return JoinText(std::to_string(s.size), " bytes (SHA-256 ", s.sha256.substr(0, 12), "…)");
}

}  // namespace

Result<UndoOutcome> UndoEntry(const Journal& journal, int number, const RecordAccess& records,
                              std::string_view action) {
  journal.SettleRecords(records);
  Result<std::vector<JournalEntry>> read = journal.Entries();
  if (!read) return read.failure();
  std::vector<JournalEntry>& entries = *read;
  if (number == 0) number = LastUndoableEntry(entries);
  if (number == 0) return Failure{"the journal holds no change to undo"};
  const auto at =
      std::find_if(entries.begin(), entries.end(), [&](const JournalEntry& e) { return e.number == number; });
  if (at == entries.end()) return Failure{JoinText("the journal holds no change ", std::to_string(number))};

  // The entries undone: this one, and every later one that changed a target of those already taken.
  const auto key = [](const JournalItem& item) { return std::pair{item.kind, item.target}; };
  std::set<std::pair<TargetKind, std::string>> targets;
  for (const JournalItem& item : at->items) targets.insert(key(item));
  std::set<int> taken{number};
  for (bool grew = true; grew;) {
    grew = false;
    for (const JournalEntry& e : entries) {
      if (e.number <= number || taken.count(e.number)) continue;
      const bool shares = std::any_of(e.items.begin(), e.items.end(),
                                      [&](const JournalItem& item) { return targets.count(key(item)) > 0; });
      if (!shares) continue;
      taken.insert(e.number);
      for (const JournalItem& item : e.items) targets.insert(key(item));
      grew = true;
    }
  }

  // Per target: the state the latest of those entries left, and the one before the earliest.
  struct Plan {
    const JournalItem* first = nullptr;
    const JournalItem* last = nullptr;
    int lastEntry = 0;
  };
  std::map<std::pair<TargetKind, std::string>, Plan> plans;
  for (JournalEntry& e : entries) {
    if (!taken.count(e.number)) continue;
    if (e.open) {
      return Failure{JoinText("change ", std::to_string(e.number), " is still being made (by process ",
                              std::to_string(e.process), "); try again when it is done")};
    }
    for (JournalItem& item : e.items) {
      if (item.pending && item.kind == TargetKind::Record) {
        const std::optional<RecordTargetParts> parts = ParseRecordTarget(item.target);
        const std::optional<std::string> now = parts && records.read ? records.read(*parts) : std::nullopt;
        if (now) {
          TargetState observed;
          observed.present = true;
          observed.values = *now;
          SettleItem(item, observed);
        }
      }
      if (item.pending) {
        return Failure{JoinText(TargetShown(item), ": change ", std::to_string(e.number),
                                " was not finished, and what it left cannot be told")};
      }
      if (!item.unexplained.empty()) {
        return Failure{JoinText(TargetShown(item), ": change ", std::to_string(e.number), " was stopped midway and ",
                                item.unexplained)};
      }
      Plan& plan = plans[key(item)];
      if (!plan.first) plan.first = &item;
      plan.last = &item;
      plan.lastEntry = e.number;
    }
  }

  // Nothing is changed unless every target holds what the journal says it left.
  for (const auto& [k, plan] : plans) {
    const JournalItem& item = *plan.last;
    TargetState now;
    if (item.kind == TargetKind::Text) now = ObserveText(Path(item.target));
    if (item.kind == TargetKind::Pack) now = ObservePack(Path(item.target));
    if (item.kind == TargetKind::Record) {
      const std::optional<RecordTargetParts> parts = ParseRecordTarget(item.target);
      const std::optional<std::string> values = parts && records.read ? records.read(*parts) : std::nullopt;
      if (!values)
        return Failure{JoinText(TargetShown(item), " cannot be read: the hero table is not open or lost it")};
      now.present = true;
      now.values = *values;
    }
    if (now == item.after) continue;
    std::string why;
    if (!now.present) {
      why = "it is gone";
    } else if (!item.after.present) {
      why = JoinText("it is there again (", StateShown(item, now), ")");
    } else {
      why =
          JoinText("it holds ", StateShown(item, now), ", not the ", StateShown(item, item.after), " the change left");
    }
    return Failure{JoinText(TargetShown(item), " has changed since change ", std::to_string(plan.lastEntry), ": ", why,
                            "; nothing was undone")};
  }

  UndoOutcome outcome;
  outcome.undone = number;
  outcome.what = at->What();
  for (auto n = taken.rbegin(); n != taken.rend(); ++n) {
    if (*n != number) outcome.withIt.push_back(*n);
  }
  const JournalAction undo{std::string(action)};
  JournalAction::MarkUndoing(std::vector<int>(taken.begin(), taken.end()));
  const std::string label = JoinText("undo of change ", std::to_string(number));
  std::vector<RecordChange> recordChanges;
  std::vector<std::pair<RecordTargetParts, std::string>> recordWrites;
  Status failed;
  const auto note = [&](const Status& s) {
    if (!s && failed) failed = s;
  };
  // Packs first: the lists put back next may name them.
  for (const TargetKind kind : {TargetKind::Pack, TargetKind::Text, TargetKind::Record}) {
    for (const auto& [k, plan] : plans) {
      if (k.first != kind) continue;
      const TargetState& want = plan.first->before;
      const TargetState& have = plan.last->after;
      if (want == have) continue;
      const Path path(kind == TargetKind::Record ? std::string() : plan.first->target);
      if (kind == TargetKind::Text) {
        if (!want.present) {
          note(JournalledDeleteText(path, label));
          continue;
        }
        if (!path.Parent().empty() && !IsDirectory(path.Parent())) note(CreateDirectory(path.Parent()));
        note(JournalledWriteText(path, want.bytes, label));
      } else if (kind == TargetKind::Pack) {
        if (!want.present) {
          note(JournalledDeletePack(path, label));
          continue;
        }
        if (want.keptCopy.empty() || !FileExists(journal.KeptCopyPath(want.keptCopy))) {
          outcome.notes.push_back(JoinText(path.Shown(), " cannot be put back: the journal kept no copy of it"));
          continue;
        }
        if (!IsDirectory(path.Parent())) {
          note(CreateDirectory(path.Parent()));
          // The folder of packs is hidden, as the program makes it.
          SetFileAttributes(path.Parent(), /*hidden=*/true, /*system=*/false);
        }
        JournalPackComing(path, label);
        note(CopyFileReplacing(journal.KeptCopyPath(want.keptCopy), path));
        JournalSettle(path);
      } else {
        const std::optional<RecordTargetParts> parts = ParseRecordTarget(plan.first->target);
        if (!parts) continue;
        recordChanges.push_back({plan.first->target, have.values, want.values, label});
        recordWrites.emplace_back(*parts, want.values);
      }
    }
  }
  if (!recordWrites.empty()) {
    JournalRecordsComing(recordChanges);
    std::vector<std::pair<std::string, std::string>> now;
    for (size_t i = 0; i < recordWrites.size(); ++i) {
      const auto& [parts, values] = recordWrites[i];
      if (!records.write || !records.write(parts, values)) {
        note(Failure{JoinText("the hero table refused the record of ", GbkToUtf8(parts.heroKey))});
      }
      if (records.read) {
        if (const std::optional<std::string> v = records.read(parts)) now.emplace_back(recordChanges[i].target, *v);
      }
    }
    JournalSettleRecords(now);
  }
  if (!failed) return Failure{JoinText(failed.reason(), " (the undo is partly made: see talvane-cli history)")};
  LogLine(JoinText("journal: undid change ", std::to_string(number), " (", outcome.what, ")"));
  return outcome;
}

}  // namespace talvane
