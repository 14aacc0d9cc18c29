#pragma once
// How an entry of the journal is stored: a text of one field a line, its values escaped so that a
// line never breaks inside one, the text files' bytes in hex.
//
//   talvane journal 1
//   number 12
//   time 2026-12-15T19:45:39Z
//   action talvane-cli%20packs%20install%20ditu%203
//   process 4242
//   undoes 10 11
//   item text <path>
//   what <text>
//   before present <size> <sha256> <kept copy or -> <hex bytes or -> <values or ->
//   after absent
//   pending present …
//   unexplained <text>

#include <optional>
#include <string>
#include <string_view>

#include "journal/journal.h"

namespace talvane {

std::string FormatEntry(const JournalEntry& entry);
std::optional<JournalEntry> ParseEntry(std::string_view text);

}  // namespace talvane
