#pragma once
// talvane-cli's commands on the game: game-root (where the game folder is found), mount (the
// package list operations, e.g. from a launcher's pre-launch and post-exit scripts) and watch (the
// game watcher).

#include "cli/command.h"

namespace talvane::cli {

int GameRoot(const Args& args);
int Mount(const Args& args);
int Watch(const Args& args);

}  // namespace talvane::cli
