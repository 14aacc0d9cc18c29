#pragma once
// The record database: one table of numbered records in an encrypted file that opens only with its
// access key. Records are numbered from 1 in the order the file keeps them; fields are numbered from
// 1 in the table's column order, and each is either a text or a number.
//
// Texts go in and out as GBK; the file stores them as UTF-8. Numbers read as doubles whatever
// width the file stores them in. Every write reaches the file before it returns. A database object
// is not safe to share between threads: its owner serialises the calls.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path.h"

namespace talvane {

enum class FieldKind { Text, Number };

struct FieldSpec {
  std::string name;  // GBK
  FieldKind kind;
};

// One field value; only the member of the field's kind is used.
struct FieldValue {
  std::string text;  // GBK
  double number = 0;
};

class RecordDatabase {
 public:
  virtual ~RecordDatabase() = default;

  virtual int RecordCount() const = 0;
  virtual const std::vector<FieldSpec>& Fields() const = 0;

  // The value of one field; the empty text or 0 for a record or field number out of range.
  virtual const std::string& ReadText(int record, int field) const = 0;
  virtual double ReadNumber(int record, int field) const = 0;

  // Stores values in fields of one existing record, all of them or none. False when the record or
  // a field is out of range, a value's kind does not match its field, or the file refused the write.
  virtual bool WriteText(int record, int field, std::string_view text) = 0;
  virtual bool WriteNumbers(int record, const std::vector<std::pair<int, double>>& values) = 0;

  // Stores numbers in several records at once, all of them or none: one change of the file, which
  // a process killed in the middle leaves either wholly made or not at all.
  struct RecordNumbers {
    int record = 0;
    std::vector<std::pair<int, double>> values;
  };
  virtual bool WriteNumbersOfRecords(const std::vector<RecordNumbers>& changes) = 0;
};

enum class DatabaseOpenError {
  None,
  Missing,     // no file at that path
  Unreadable,  // the file is not a database, or the key does not match: damaged, for its user
  NoTable,     // the file opened but holds no table of that name
  CannotRead,  // the file is there but cannot be read: no permission, not a regular file, a read error
  Busy,        // another program holds the file (or its folder's lock) past the wait
};

struct OpenedDatabase {
  std::unique_ptr<RecordDatabase> database;  // null on failure
  DatabaseOpenError error = DatabaseOpenError::None;
  std::string reason;  // what failed, naming the file (UTF-8); empty on success
};

// Opens an existing file for reading and writing. A missing file is never created and a file that
// fails to open is never written. A FIFO or a device in the file's place fails at once, as
// CannotRead; the waits for other programs' locks have an end (see FileLock), and then it is Busy.
OpenedDatabase OpenRecordDatabase(const Path& path, std::string_view key, std::string_view table);

// Writes a new database file holding one table with these fields and records (each record one value
// per field), replacing any file at that path only once the new one is complete.
bool CreateRecordDatabase(const Path& path, std::string_view key, std::string_view table,
                          const std::vector<FieldSpec>& fields, const std::vector<std::vector<FieldValue>>& records);

}  // namespace talvane
