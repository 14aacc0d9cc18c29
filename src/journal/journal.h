#pragma once
// The journal: every change the program makes to the game folder and to its own files, written
// down before it is made, so that it can be listed and undone.
//
// What it follows, and what it keeps of the state before each change:
//   - a text file (ClientZips.txt, Teni.txt, pz.ini): the whole file before, and the digest of the
//     bytes the change leaves (or that the file is gone);
//   - a pack in Logz: its path, size and SHA-256. A pack that is removed (or replaced) is moved into
//     the journal's own folder first, and stays there while its entry lives, so that an undo can put
//     it back; a pack larger than the journal's whole bound is not kept, and its removal cannot be
//     undone (the entry says so);
//   - a hero's record in cc.edb: the applied-skin fields (AppliedSkin and 编好) before and after.
//
// One entry is one action of the player's (a command of talvane-cli, a click in the window), with
// every change it made, each target once (its state before the first change, after the last).
// Entries are numbered from 1 and live as one file each in StateFolder()\journal, written whole and
// renamed into place before the change they describe is made: a change is first recorded as
// pending (the state it is about to leave), and settled once made. A process killed between the
// two leaves a pending change; the next reader whose process finds its writer gone settles it by
// looking: the target holds either the state before or the one after, and anything else is marked
// unexplained (an undo of it is refused).
//
// The journal is bounded: about the last 200 entries and 50 MB (the entry files with the packs they
// keep); the oldest entries go first, never the one being written.
//
// The journal never stops a change: when the state folder is missing or an entry cannot be written,
// the change is made all the same and the log says it went unrecorded.
//
// Every function here may be called from any thread; the entries being written belong to the thread
// that writes them (one JournalAction at a time per thread), and processes take turns on the
// journal's folder through its lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

enum class TargetKind { Text, Pack, Record };

// A target's state. For a text file and a pack: whether it is there, its size and SHA-256 (hex).
// A pending pack whose bytes are not known yet (a download) has the digest "*": any file counts.
// For a record: `values`, the fields as "AppliedSkin 编好" in decimal ("3 2"), is the whole state.
struct TargetState {
  bool present = false;
  std::int64_t size = 0;
  std::string sha256;
  std::string bytes;     // a text file's whole bytes, kept only in the state before
  std::string keptCopy;  // a pack's copy in the journal's folder (a file name there); empty: none
  std::string values;    // a record's fields
  bool operator==(const TargetState& other) const;  // the same bytes or values (copies aside)
};

struct JournalItem {
  TargetKind kind = TargetKind::Text;
  std::string target;  // the file's program path (GBK); a record: "<cc.edb path>|<record>|<hero key>"
  std::string what;    // what changed, for the player (UTF-8)
  TargetState before, after;
  std::optional<TargetState> pending;  // the state a change under way is about to leave
  std::string unexplained;             // why the target holds neither state (a change killed midway)
};

struct JournalEntry {
  int number = 0;
  std::string time;         // UTC, "2026-12-15T19:45:39Z"
  std::string action;       // the command or window action that made it (UTF-8)
  int process = 0;          // the process that wrote it
  bool open = false;        // its process was still writing it when it was read
  std::vector<int> undoes;  // for an undo: the entries it put back
  std::vector<JournalItem> items;

  // One line: the changes, each target once ("ClientZips.txt: added Logz\ditu3.zip; …").
  std::string What() const;
};

struct JournalLimits {
  int entries = 200;
  std::int64_t bytes = 50LL * 1024 * 1024;
};

// The journal's folder: StateFolder()\journal; empty when the system names no state folder.
Path JournalFolder();

// The changes made on this thread while it lives form one entry, labelled `action` (UTF-8). Scopes
// nest: an inner one joins the outer one's entry, so the label of the outermost (a command, a
// window action) names it. The entry is finished (its last pending change settled) when the
// outermost ends.
class JournalAction {
 public:
  explicit JournalAction(std::string action);
  ~JournalAction();
  JournalAction(const JournalAction&) = delete;
  JournalAction& operator=(const JournalAction&) = delete;

  // The entries an undo puts back, recorded with it.
  static void MarkUndoing(const std::vector<int>& numbers);

 private:
  bool outermost_ = false;
};

// The one place where changes are recorded. Each records the change as pending, makes it, and
// settles it; its result is the change's own.
//
// Replaces a text file with `bytes` (WriteFileWhole).
Status JournalledWriteText(const Path& path, std::string_view bytes, std::string_view what);
// Deletes a text file.
Status JournalledDeleteText(const Path& path, std::string_view what);
// A text file about to be replaced by a writer of its own (the INI writer): `before` and `after`
// are the bytes; JournalSettle(path) follows the write.
void JournalTextComing(const Path& path, std::string_view before, std::string_view after, std::string_view what);
// Deletes a pack, keeping a copy in the journal's folder for an undo when it fits the bound.
Status JournalledDeletePack(const Path& path, std::string_view what);
// A pack about to appear at `path` (a download, a copy); a pack already there is kept first, as a
// removed one is. JournalSettle(path) follows once the writer is done, whatever became of it.
void JournalPackComing(const Path& path, std::string_view what);
// A record's fields about to change from `before` to `after` ("AppliedSkin 编好"). `records` lists
// several at once (a clear of every skin); JournalSettleRecords follows with what the file holds.
struct RecordChange {
  std::string target;  // "<cc.edb path>|<record>|<hero key>"
  std::string before, after;
  std::string what;
};
void JournalRecordsComing(const std::vector<RecordChange>& records);
// The records' fields as they now are (`values` by target); a target not given stays pending.
void JournalSettleRecords(const std::vector<std::pair<std::string, std::string>>& values);
// Looks at the file and settles its pending change: made when it holds the state after, not made
// when it still holds the one before.
void JournalSettle(const Path& path);

// The target text of a hero record, and its parts back.
std::string RecordTarget(std::string_view databasePath, int record, std::string_view heroKey);
struct RecordTargetParts {
  std::string databasePath;
  int record = 0;
  std::string heroKey;
};
std::optional<RecordTargetParts> ParseRecordTarget(std::string_view target);
// "AppliedSkin 编好" in decimal.
std::string RecordValues(int appliedSkin, int appliedIndex);

// A journal folder read and kept within its bound.
class Journal {
 public:
  explicit Journal(Path folder, JournalLimits limits = {});
  const Path& folder() const { return folder_; }
  const JournalLimits& limits() const { return limits_; }

  // Every entry, oldest first, with the pending changes of writers that are gone settled first.
  // Entries that cannot be read are skipped, and the log says so.
  Result<std::vector<JournalEntry>> Entries() const;

  // Settles the hero-record changes that writers that are gone left pending, by what `records`
  // reads of them now (the reader of Entries() cannot open the hero table itself).
  void SettleRecords(const struct RecordAccess& records) const;

  // Drops the oldest entries (with the packs they keep) while more than the bound is kept. The
  // entries of running writers stay. The count dropped.
  int KeepWithinBound() const;

  // The path of a kept pack copy.
  Path KeptCopyPath(std::string_view name) const;

  // The bytes the journal holds: entry files and kept packs.
  std::int64_t HeldBytes() const;

 private:
  Path folder_;
  JournalLimits limits_;
};

// The journal of the program's state folder, with the program's bound.
Journal ProgramJournal();

// How to read and write a hero record's fields for an undo: the caller's open hero table.
struct RecordAccess {
  // "AppliedSkin 编好" of the record, if it exists and holds that hero key.
  std::function<std::optional<std::string>(const RecordTargetParts&)> read;
  // Writes them; false when the table refused.
  std::function<bool(const RecordTargetParts&, std::string_view values)> write;
};

// What an undo did, or why it was refused.
struct UndoOutcome {
  int undone = 0;                  // the entry asked for
  std::vector<int> withIt;         // the later entries undone first, newest first
  std::string what;                // that entry's What()
  std::vector<std::string> notes;  // what could not be put back (a pack too large to keep)
};

// The entry an undo without a number takes: the newest that is no undo and has not been undone;
// 0 when there is none.
int LastUndoableEntry(const std::vector<JournalEntry>& entries);

// Puts back the state before entry `number` (0: LastUndoableEntry): the later entries that changed
// the same targets are undone first, newest first, and then it. Refused, changing nothing, when a
// target no longer holds what the journal's latest entry on it left ("ClientZips.txt has changed
// since entry 12: …"), when an entry is still being written, when a change of it is unexplained,
// or when a record cannot be reached. The undo is an entry of its own, labelled `action`.
Result<UndoOutcome> UndoEntry(const Journal& journal, int number, const RecordAccess& records, std::string_view action);

}  // namespace talvane
