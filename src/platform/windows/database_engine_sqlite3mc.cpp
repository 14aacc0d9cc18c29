// The record database's engine on Windows: SQLite3 Multiple Ciphers, whose sqlcipher scheme in its
// SQLCipher 3 settings reads and writes the files the Linux build's SQLCipher 3 does.

#include <sqlite3.h>

#include "platform/sqlite/database_engine.h"

namespace talvane {

bool ApplyCipherKey(sqlite3* db, std::string_view key) {
  // The scheme and its settings are the connection's own, chosen before the key derives anything.
  const int scheme = sqlite3mc_cipher_index("sqlcipher");
  if (scheme <= 0 || sqlite3mc_config(db, "cipher", scheme) != scheme) return false;
  if (sqlite3mc_config_cipher(db, "sqlcipher", "legacy", 3) != 3) return false;
  return sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK;
}

}  // namespace talvane
