#pragma once
// talvane-cli's demo commands: `demo game-folder DIR` makes the sandbox game folder, and
// `demo settings --port N` points the program folder's settings at a running demo site.

#include "cli/command.h"

namespace talvane::cli {

int Demo(const Args& args);

}  // namespace talvane::cli
