// The record database's engine on Linux: Debian's SQLCipher 3, whose defaults are the files' own
// settings.

// SQLCipher declares its key functions only for a build that asks for them.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "platform/sqlite/database_engine.h"

namespace talvane {

bool ApplyCipherKey(sqlite3* db, std::string_view key) {
  return sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK;
}

}  // namespace talvane
