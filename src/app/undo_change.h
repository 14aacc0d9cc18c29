#pragma once
// The menu's 撤销: undoes the program's last change (journal/journal.h) after asking, through the
// same core undo as talvane-cli's undo.

#include "app/app_state.h"

namespace talvane {

// Asks "是否撤销上一次修改：<what>？", undoes the change on Yes, redraws what it may have changed
// (the hero grid's badges, the pack pages' marks) and tells the result in a message box. UI thread.
void UndoLastChange(AppState& app);

}  // namespace talvane
