#pragma once
// Undoing a change of the journal (journal/journal.h) with the hero table the caller has open: the
// window's 撤销 and talvane-cli's undo both come here, so the hero records an undo puts back are
// written through the same table as every other write of theirs.

#include <string_view>

#include "base/result.h"
#include "heroes/hero_table.h"
#include "journal/journal.h"

namespace talvane {

// The journal's way to the records of `table`: a record is reached only in the table's own file,
// and only while it still holds the hero key the journal names.
RecordAccess HeroTableRecordAccess(HeroTable& table);

// UndoEntry on the program's journal (0: the last change), through `table`. `action` names who asks
// ("talvane-cli undo", "window: 撤销").
Result<UndoOutcome> UndoChange(int number, HeroTable& table, std::string_view action);

}  // namespace talvane
