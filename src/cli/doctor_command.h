#pragma once
// talvane-cli doctor: every check of the game and program folders, with a fix for each problem.

#include "cli/command.h"

namespace talvane::cli {

int Doctor(const Args& args);

}  // namespace talvane::cli
