#pragma once
// The hero table: cc.edb in ProgramDir, one record per hero, with the single record position
// `HeroCursor` that every user of the table shares.
//
// The UI thread and the download worker both move that position, so the cursor is reached only
// through HeroTable::Lock(): the HeroCursor it returns holds the table's lock until it goes out of
// scope, and a GoTo followed by its Reads and Writes is one uninterrupted sequence.
//
//   {
//     HeroCursor cursor = table.Lock();
//     cursor.GoTo(n);
//     std::string key = cursor.ReadText(kHeroKey);
//   }
//
// Every change of the applied-skin fields goes through the journal (journal/journal.h) first.
//
// When cc.edb is missing, cannot be opened or its password does not match, the table is empty (no
// record, every read empty or 0, every write ignored), the user is told once, and the file is left
// exactly as it was.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "heroes/hero_fields.h"
#include "platform/message_box.h"
#include "platform/record_database.h"
#include "settings/secret_text.h"

namespace talvane {

class HeroCursor;

// ProgramDir\cc.edb.
std::string HeroDatabasePath(std::string_view programDir);

class HeroTable {
 public:
  // Opens the table at `path` with the access password; any table open before is closed first.
  // On failure the table stays empty and `boxes` shows what is wrong, the first time only: the
  // damaged-file message for a missing or damaged file, else that another program holds it, or
  // why it cannot be read. True when the table opened.
  bool Open(std::string_view path, const SecretText& password, MessageBoxes& boxes);

  // Why the last Open failed (UTF-8, naming the file); empty after one that succeeded.
  std::string OpenFailure() const;

  // Closes the table opened from `path`; another path leaves it open.
  void Close(std::string_view path);

  bool IsOpen() const;

  // The shared cursor, with the table's lock held for as long as the HeroCursor lives.
  [[nodiscard]] HeroCursor Lock();

 private:
  friend class HeroCursor;
  mutable std::mutex mutex_;
  std::unique_ptr<RecordDatabase> database_;
  std::string path_;
  int position_ = 1;  // the record HeroCursor is on; past the end when above RecordCount
  bool damageReported_ = false;
  std::string openFailure_;
};

class HeroCursor {
 public:
  HeroCursor(HeroCursor&&) = default;
  HeroCursor& operator=(HeroCursor&&) = delete;
  HeroCursor(const HeroCursor&) = delete;

  // Positioning. A number past the last record leaves the cursor past the end.
  void First();
  void GoTo(int record);
  void Skip(int count = 1);

  int RecordCount() const;
  int RecordNumber() const;

  // The table's file, as it was opened (ProgramDir\cc.edb); empty while none is open.
  const std::string& path() const { return table_->path_; }

  // The current record's fields: texts for 1, 2, 3 and 4, numbers for the others. Past the end, or
  // for a field of the other kind, the empty text or 0.
  std::string ReadText(int field) const;
  double ReadNumber(int field) const;

  // Stores a number in a numeric field of the current record, at once; false past the end, for a
  // text field, or when the file refused it.
  bool Write(int field, double value);

  // Writes AppliedSkin and "编好" (= skin − 1) together, in one change of the file.
  bool SetAppliedSkin(int skin);

  // Writes both applied-skin fields as they are given, in one change: an undo puts back exactly
  // what the record held. False past the end or when the file refused it.
  bool SetAppliedFields(int skin, int index);

  // Writes `skin` and its "编好" into every record that does not hold them yet, all in one change
  // of the file: every record gets them, or none does. The cursor stays where it was.
  bool SetAppliedSkinOfEveryRecord(int skin);

 private:
  friend class HeroTable;
  explicit HeroCursor(HeroTable& table) : table_(&table), lock_(table.mutex_) {}

  HeroTable* table_;
  std::unique_lock<std::mutex> lock_;
};

// The text the user sees (GBK) when cc.edb is missing or damaged, and the title of every box
// about the table.
const std::string& HeroDatabaseDamagedText();
const std::string& HeroDatabaseDamagedTitle();
// The text when another program holds cc.edb past the wait.
const std::string& HeroDatabaseBusyText();
// The text the user sees for an open that failed so (GBK; `reason` is UTF-8).
std::string HeroDatabaseProblemText(DatabaseOpenError error, std::string_view reason);

}  // namespace talvane
