#pragma once
// What the record database asks of the SQLite build it links: the one shares its code
// (record_database_sqlite.cpp), each system's build supplies this.

#include <sqlite3.h>

#include <filesystem>
#include <string_view>

namespace talvane {

// Gives a connection its access key before anything is read or written: a file written with it
// reads as a database, any other key leaves it unreadable. The files are SQLCipher 3's: PBKDF2 with
// SHA-1 over 64000 rounds, pages of 1024 bytes, each checked by an HMAC-SHA1.
bool ApplyCipherKey(sqlite3* db, std::string_view key);

}  // namespace talvane
