#include "heroes/hero_table.h"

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

bool HeroTable::Open(std::string_view path, const SecretText& password, MessageBoxes& boxes) {
  bool tell = false;
  {
    std::lock_guard lock(mutex_);
    database_.reset();
    path_ = std::string(path);
    position_ = 1;
    OpenedDatabase opened = OpenRecordDatabase(path, password.Reveal(), kHeroTableName);
    if (opened.database && HasHeroLayout(*opened.database)) {
      database_ = std::move(opened.database);
      return true;
    }
    tell = !damageReported_;
    damageReported_ = true;
  }
  // The box blocks until answered; the table is not held meanwhile.
  if (tell) boxes.ShowOk(HeroDatabaseDamagedText(), HeroDatabaseDamagedTitle());
  return false;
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

bool HeroCursor::SetAppliedSkin(int skin) {
  if (!table_->database_) return false;
  return table_->database_->WriteNumbers(
      table_->position_, {{kAppliedSkin, static_cast<double>(skin)}, {kAppliedIndex, static_cast<double>(skin - 1)}});
}

}  // namespace talvane
