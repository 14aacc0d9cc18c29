#pragma once
// talvane-cli's history of changes and their undo (journal/journal.h).

#include "cli/command.h"

namespace talvane::cli {

// history [--json]: every change of the journal, oldest first: its number, time, action and what.
int History(const Args& args);

// undo [N] [--program-dir DIR]: puts back the state before change N (the last one not yet undone
// without N), or says why it cannot (exit 1).
int Undo(const Args& args);

}  // namespace talvane::cli
