// The record database on SQLite with an encrypting codec: a file encrypted page by page with the
// access key. Which SQLite build provides the codec is the system's part (database_engine.h).
//
// The whole table is read into memory when the file opens, so that a scan of every record (the
// hero grid reads three fields of each one) costs no query per field; every write runs a prepared
// UPDATE in its own transaction and changes the copy in memory only once the file has taken it.

#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/record_database.h"
#include "platform/sqlite/database_engine.h"
#include "text/encoding.h"

namespace talvane {
namespace {

const std::string kNoText;

// Closes a connection on every path out.
struct Connection {
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (db) sqlite3_close_v2(db);
  }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr); }
  Statement(Statement&& other) noexcept : stmt(other.stmt) { other.stmt = nullptr; }
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
  bool ok() const { return stmt != nullptr; }
};

// Identifiers come from our own files, but are quoted all the same so that no name can change what
// a statement does.
std::string QuoteName(std::string_view utf8) {
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

constexpr int kBusyWaitMilliseconds = 5000;

bool Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The UTF-8 name of a file, as the database library opens it and as failures show it.
std::string Utf8Name(const std::filesystem::path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

FieldKind KindOfDeclaredType(std::string declared) {
  for (char& c : declared) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* textual : {"TEXT", "CHAR", "CLOB"}) {
    if (declared.find(textual) != std::string::npos) return FieldKind::Text;
  }
  return FieldKind::Number;
}

std::string ColumnUtf8(sqlite3_stmt* stmt, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  const int size = sqlite3_column_bytes(stmt, column);
  return bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

// Whole numbers go in as integers, so the file holds the narrowest width that fits them.
int BindNumber(sqlite3_stmt* stmt, int index, double value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 9.0e15) {
    return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value));
  }
  return sqlite3_bind_double(stmt, index, value);
}

class SqliteDatabase final : public RecordDatabase {
 public:
  explicit SqliteDatabase(Path path) : path_(std::move(path)) {}
  int RecordCount() const override { return static_cast<int>(rows_.size()); }
  const std::vector<FieldSpec>& Fields() const override { return fields_; }

  const std::string& ReadText(int record, int field) const override {
    if (!InRange(record, field)) return kNoText;
    return rows_[Index(record)][Index(field)].text;
  }

  double ReadNumber(int record, int field) const override {
    if (!InRange(record, field)) return 0;
    return rows_[Index(record)][Index(field)].number;
  }

  bool WriteText(int record, int field, std::string_view text) override {
    if (!InRange(record, field) || fields_[Index(field)].kind != FieldKind::Text) return false;
    sqlite3_stmt* update = updates_[Index(field)].stmt;
    const std::string utf8 = GbkToUtf8(text);
    const bool stored = Writing([&] {
      sqlite3_reset(update);
      sqlite3_bind_text(update, 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(update, 2, rowids_[Index(record)]);
      const bool done = sqlite3_step(update) == SQLITE_DONE;
      sqlite3_reset(update);
      return done;
    });
    if (stored) rows_[Index(record)][Index(field)].text = std::string(text);
    return stored;
  }

  bool WriteNumbers(int record, const std::vector<std::pair<int, double>>& values) override {
    return WriteNumbersOfRecords({{record, values}});
  }

  bool WriteNumbersOfRecords(const std::vector<RecordNumbers>& changes) override {
    bool any = false;
    for (const RecordNumbers& change : changes) {
      for (const auto& [field, value] : change.values) {
        if (!InRange(change.record, field) || fields_[Index(field)].kind != FieldKind::Number) return false;
        any = true;
      }
    }
    if (!any) return true;
    const bool stored = Writing([&] {
      for (const RecordNumbers& change : changes) {
        for (const auto& [field, value] : change.values) {
          sqlite3_stmt* update = updates_[Index(field)].stmt;
          sqlite3_reset(update);
          BindNumber(update, 1, value);
          sqlite3_bind_int64(update, 2, rowids_[Index(change.record)]);
          const bool done = sqlite3_step(update) == SQLITE_DONE;
          sqlite3_reset(update);
          if (!done) return false;
        }
      }
      return true;
    });
    if (!stored) return false;
    for (const RecordNumbers& change : changes) {
      for (const auto& [field, value] : change.values) rows_[Index(change.record)][Index(field)].number = value;
    }
    return true;
  }

  // Reads the table's columns and records; NoTable when the file has no such table.
  DatabaseOpenError Load(std::string_view table) {
    const std::string tableUtf8 = GbkToUtf8(table);
    {
      // Rows of table_info: cid, name, type, notnull, default, pk.
      Statement columns(db_.db, "PRAGMA table_info(" + QuoteName(tableUtf8) + ")");
      if (!columns.ok()) return DatabaseOpenError::Unreadable;
      int step;
      while ((step = sqlite3_step(columns.stmt)) == SQLITE_ROW) {
        fields_.push_back(
            FieldSpec{Utf8ToGbk(ColumnUtf8(columns.stmt, 1)), KindOfDeclaredType(ColumnUtf8(columns.stmt, 2))});
      }
      if (step != SQLITE_DONE) return DatabaseOpenError::Unreadable;
    }
    if (fields_.empty()) return DatabaseOpenError::NoTable;

    std::string columnList;
    for (const FieldSpec& f : fields_) columnList += ", " + QuoteName(GbkToUtf8(f.name));
    Statement select(db_.db, "SELECT rowid" + columnList + " FROM " + QuoteName(tableUtf8) + " ORDER BY rowid");
    if (!select.ok()) return DatabaseOpenError::Unreadable;
    int step;
    while ((step = sqlite3_step(select.stmt)) == SQLITE_ROW) {
      rowids_.push_back(sqlite3_column_int64(select.stmt, 0));
      std::vector<FieldValue>& row = rows_.emplace_back(fields_.size());
      for (size_t i = 0; i < fields_.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        if (sqlite3_column_type(select.stmt, column) == SQLITE_NULL) continue;
        if (fields_[i].kind == FieldKind::Text) {
          row[i].text = Utf8ToGbk(ColumnUtf8(select.stmt, column));
        } else {
          row[i].number = sqlite3_column_double(select.stmt, column);
        }
      }
    }
    if (step != SQLITE_DONE) return DatabaseOpenError::Unreadable;

    for (const FieldSpec& f : fields_) {
      updates_.emplace_back(
          db_.db, "UPDATE " + QuoteName(tableUtf8) + " SET " + QuoteName(GbkToUtf8(f.name)) + " = ?1 WHERE rowid = ?2");
      if (!updates_.back().ok()) return DatabaseOpenError::Unreadable;
    }
    return DatabaseOpenError::None;
  }

  Connection& connection() { return db_; }

 private:
  static size_t Index(int number) { return static_cast<size_t>(number - 1); }
  // Runs the updates of `write` as one transaction. Writers of the file, in this process or another,
  // queue on the lock of its folder, each woken in turn: left to the database's own locks, a writer
  // polls, and one that meets a stream of another's writes can miss every gap between them. The
  // transaction takes the write lock first: a write that began as a read and met another's write
  // could not wait for it (the database refuses a wait that could deadlock) and would fail.
  template <typename Write>
  bool Writing(const Write& write) {
    const FileLock writers(FileLock::FolderOf{path_});
    if (writers.busy()) return false;
    if (!Execute(db_.db, "BEGIN IMMEDIATE")) return false;
    bool stored = write();
    if (stored) stored = Execute(db_.db, "COMMIT");
    if (!stored) Execute(db_.db, "ROLLBACK");
    return stored;
  }
  bool InRange(int record, int field) const {
    return record >= 1 && record <= RecordCount() && field >= 1 && field <= static_cast<int>(fields_.size());
  }

  Path path_;
  Connection db_;  // declared before the statements, so that it closes after they are finalised
  std::vector<FieldSpec> fields_;
  std::vector<sqlite3_int64> rowids_;
  std::vector<std::vector<FieldValue>> rows_;
  std::vector<Statement> updates_;
};

}  // namespace

OpenedDatabase OpenRecordDatabase(const Path& path, std::string_view key, std::string_view table) {
  const std::string shown = path.Shown();
  if (!FileExists(path)) return {nullptr, DatabaseOpenError::Missing, "there is no file " + shown};
  // The database library would open a FIFO in the file's place and wait on its first read.
  if (Status readable = CheckReadableFile(path); !readable) {
    return {nullptr, DatabaseOpenError::CannotRead, readable.reason()};
  }
  auto database = std::make_unique<SqliteDatabase>(path);
  sqlite3*& db = database->connection().db;
  const auto failed = [&db, &shown](DatabaseOpenError error) -> OpenedDatabase {
    // The database's own wait for another program's lock ran out: the file is busy, not damaged.
    const int code = db ? sqlite3_errcode(db) : SQLITE_ERROR;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
      return {nullptr, DatabaseOpenError::Busy, shown + " is busy (held by another process)"};
    }
    if (code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_IOERR || code == SQLITE_READONLY) {
      return {nullptr, DatabaseOpenError::CannotRead,
              "cannot read " + shown + ": " + (db ? sqlite3_errmsg(db) : "the file cannot be opened")};
    }
    const std::string what = error == DatabaseOpenError::NoTable ? " holds no table of the expected name"
                                                                 : " is not a database, or its key does not fit";
    return {nullptr, error, shown + what};
  };
  // No SQLITE_OPEN_CREATE: a file that vanished in between is not made anew.
  if (sqlite3_open_v2(shown.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    return failed(DatabaseOpenError::Unreadable);
  }
  // The window and talvane-cli may hold the file open at once. Their reads here and their writes
  // queue on the lock of the file's folder (see Writing); the database's own wait covers any other
  // program that has the file open.
  sqlite3_busy_timeout(db, kBusyWaitMilliseconds);
  const FileLock readers(FileLock::FolderOf{path});
  if (readers.busy()) return {nullptr, DatabaseOpenError::Busy, readers.BusyFailure().reason};
  // The first read of the file tells whether the key fits.
  if (!ApplyCipherKey(db, key) || !Execute(db, "SELECT count(*) FROM sqlite_master")) {
    return failed(DatabaseOpenError::Unreadable);
  }
  const DatabaseOpenError error = database->Load(table);
  if (error != DatabaseOpenError::None) return failed(error);
  return {std::move(database), DatabaseOpenError::None, {}};
}

bool CreateRecordDatabase(const Path& path, std::string_view key, std::string_view table,
                          const std::vector<FieldSpec>& fields, const std::vector<std::vector<FieldValue>>& records) {
  if (fields.empty()) return false;
  const std::filesystem::path& target = path.Host();
  std::filesystem::path building = target;
  building += ".building";
  std::error_code ignored;
  std::filesystem::remove(building, ignored);

  bool written = false;
  {
    Connection c;
    if (sqlite3_open_v2(Utf8Name(building).c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        ApplyCipherKey(c.db, key)) {
      const std::string tableName = QuoteName(GbkToUtf8(table));
      std::string columns, placeholders;
      for (size_t i = 0; i < fields.size(); ++i) {
        if (i) columns += ", ", placeholders += ", ";
        columns += QuoteName(GbkToUtf8(fields[i].name));
        columns += fields[i].kind == FieldKind::Text ? " TEXT" : " NUMERIC";
        placeholders += "?" + std::to_string(i + 1);
      }
      written = Execute(c.db, ("CREATE TABLE " + tableName + " (" + columns + ")").c_str()) && Execute(c.db, "BEGIN");
      if (written) {
        Statement insert(c.db, "INSERT INTO " + tableName + " VALUES (" + placeholders + ")");
        written = insert.ok();
        for (const auto& record : records) {
          if (!written) break;
          if (record.size() != fields.size()) {
            written = false;
            break;
          }
          sqlite3_reset(insert.stmt);
          for (size_t i = 0; i < fields.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            if (fields[i].kind == FieldKind::Text) {
              const std::string utf8 = GbkToUtf8(record[i].text);
              sqlite3_bind_text(insert.stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            } else {
              BindNumber(insert.stmt, index, record[i].number);
            }
          }
          written = sqlite3_step(insert.stmt) == SQLITE_DONE;
        }
      }
      written = written && Execute(c.db, "COMMIT");
    }
  }
  if (written) {
    std::filesystem::rename(building, target, ignored);
    written = !ignored;
  }
  if (!written) std::filesystem::remove(building, ignored);
  return written;
}

}  // namespace talvane
