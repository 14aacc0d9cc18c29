#pragma once
// The folder of the program's own state: its log (platform/log.h) and what it records of its own
// doing besides ($XDG_STATE_HOME/talvane, ~/.local/state/talvane when the variable is unset, on
// Linux; %LOCALAPPDATA%\Talvane on Windows). It is made by whoever first writes into it.

#include "platform/path.h"

namespace talvane {

// The empty path when the system names no folder that can be trusted (an unset or relative
// variable): then nothing of the state can be kept, and callers say so rather than write elsewhere.
Path StateFolder();

}  // namespace talvane
