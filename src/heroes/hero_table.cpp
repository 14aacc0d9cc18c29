#include "heroes/hero_table.h"

#include <cmath>

#include "journal/journal.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// A file that opens but does not hold the hero table's twelve fields is as unusable as a damaged one.
bool HasHeroLayout(const RecordDatabase& database) {
  const auto& expected = HeroFieldSpecs();
  const auto& fields = database.Fields();
  if (fields.size() != expected.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].kind != expected[i].kind) return false;
  }
  return SameText(fields[kHeroKey - 1].name, expected[kHeroKey - 1].name) == 0 &&
         SameText(fields[kAppliedIndex - 1].name, expected[kAppliedIndex - 1].name) == 0;
}

}  // namespace

std::string HeroDatabasePath(std::string_view programDir) { return JoinText(programDir, "\\cc.edb"); }

const std::string& HeroDatabaseDamagedText() { return GBK("英雄资料文件cc.edb丢失或已损坏，请重新安装本软件！"); }
const std::string& HeroDatabaseDamagedTitle() { return GBK("提示"); }

const std::string& HeroDatabaseBusyText() {
  return GBK("英雄资料文件cc.edb正被其他程序占用，请关闭占用它的程序后重试！");
}

std::string HeroDatabaseProblemText(DatabaseOpenError error, std::string_view reason) {
  switch (error) {
    case DatabaseOpenError::Busy:
      return HeroDatabaseBusyText();
    case DatabaseOpenError::CannotRead:
      return JoinText(GBK("无法读取英雄资料文件cc.edb：\r\n\r\n"), Utf8ToGbk(reason));
    default:
      return HeroDatabaseDamagedText();
  }
}

bool HeroTable::Open(std::string_view path, const SecretText& password, MessageBoxes& boxes) {
  bool tell = false;
  std::string text;
  {
    std::lock_guard lock(mutex_);
    database_.reset();
    path_ = std::string(path);
    position_ = 1;
    openFailure_.clear();
    OpenedDatabase opened = OpenRecordDatabase(path, password.Reveal(), kHeroTableName);
    if (opened.database && HasHeroLayout(*opened.database)) {
      database_ = std::move(opened.database);
      return true;
    }
    const DatabaseOpenError error = opened.database ? DatabaseOpenError::NoTable : opened.error;
    openFailure_ = opened.database ? "cc.edb does not hold the hero table's fields" : opened.reason;
    text = HeroDatabaseProblemText(error, opened.reason);
    tell = !damageReported_;
    damageReported_ = true;
  }
  // The box blocks until answered; the table is not held meanwhile.
  if (tell) boxes.ShowOk(text, HeroDatabaseDamagedTitle());
  return false;
}

std::string HeroTable::OpenFailure() const {
  std::lock_guard lock(mutex_);
  return openFailure_;
}

void HeroTable::Close(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (!database_ || SameText(path, path_) != 0) return;
  database_.reset();
  position_ = 1;
}

bool HeroTable::IsOpen() const {
  std::lock_guard lock(mutex_);
  return database_ != nullptr;
}

HeroCursor HeroTable::Lock() { return HeroCursor(*this); }

void HeroCursor::First() { table_->position_ = 1; }

void HeroCursor::GoTo(int record) { table_->position_ = record < 0 ? 0 : record; }

void HeroCursor::Skip(int count) { GoTo(table_->position_ + count); }

int HeroCursor::RecordCount() const { return table_->database_ ? table_->database_->RecordCount() : 0; }

int HeroCursor::RecordNumber() const { return table_->position_; }

std::string HeroCursor::ReadText(int field) const {
  if (!table_->database_) return {};
  return table_->database_->ReadText(table_->position_, field);
}

double HeroCursor::ReadNumber(int field) const {
  if (!table_->database_) return 0;
  return table_->database_->ReadNumber(table_->position_, field);
}

bool HeroCursor::Write(int field, double value) {
  if (!table_->database_) return false;
  return table_->database_->WriteNumbers(table_->position_, {{field, value}});
}

namespace {

// Writes the applied-skin fields of records, journalled: each record's fields before and after are
// recorded first (journal/journal.h), and what the file holds afterwards settles them.
struct AppliedFields {
  int record = 0;
  int skin = 1;
  int index = 0;
};
bool WriteAppliedFields(RecordDatabase& db, const std::string& path, const std::vector<AppliedFields>& writes) {
  if (writes.empty()) return db.WriteNumbersOfRecords({});
  std::vector<RecordChange> journalled;
  std::vector<RecordDatabase::RecordNumbers> changes;
  const auto valuesOf = [&db](int record) {
    return RecordValues(static_cast<int>(std::lround(db.ReadNumber(record, kAppliedSkin))),
                        static_cast<int>(std::lround(db.ReadNumber(record, kAppliedIndex))));
  };
  for (const AppliedFields& w : writes) {
    const std::string key = db.ReadText(w.record, kHeroKey);
    journalled.push_back({RecordTarget(path, w.record, key), valuesOf(w.record), RecordValues(w.skin, w.index),
                          JoinText(GbkToUtf8(key), ": skin ", std::to_string(w.skin))});
    changes.push_back(
        {w.record, {{kAppliedSkin, static_cast<double>(w.skin)}, {kAppliedIndex, static_cast<double>(w.index)}}});
  }
  const JournalAction action("hero table: applied skins");
  JournalRecordsComing(journalled);
  const bool written =
      changes.size() == 1 ? db.WriteNumbers(changes[0].record, changes[0].values) : db.WriteNumbersOfRecords(changes);
  std::vector<std::pair<std::string, std::string>> now;
  for (size_t i = 0; i < writes.size(); ++i) now.emplace_back(journalled[i].target, valuesOf(writes[i].record));
  JournalSettleRecords(now);
  return written;
}

}  // namespace

bool HeroCursor::SetAppliedSkinOfEveryRecord(int skin) {
  if (!table_->database_) return false;
  RecordDatabase& db = *table_->database_;
  std::vector<AppliedFields> writes;
  for (int record = 1; record <= db.RecordCount(); ++record) {
    if (NumberIs(db.ReadNumber(record, kAppliedSkin), skin) &&
        NumberIs(db.ReadNumber(record, kAppliedIndex), skin - 1)) {
      continue;
    }
    writes.push_back({record, skin, skin - 1});
  }
  return WriteAppliedFields(db, table_->path_, writes);
}

bool HeroCursor::SetAppliedSkin(int skin) { return SetAppliedFields(skin, skin - 1); }

bool HeroCursor::SetAppliedFields(int skin, int index) {
  if (!table_->database_) return false;
  if (table_->position_ < 1 || table_->position_ > table_->database_->RecordCount()) return false;
  return WriteAppliedFields(*table_->database_, table_->path_, {{table_->position_, skin, index}});
}

}  // namespace talvane
