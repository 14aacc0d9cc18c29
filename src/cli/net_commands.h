#pragma once
// talvane-cli's HTTP commands: fetch (one HttpRequest), resolve (a pack page's download link and
// cookies) and download (a pack into a file, with progress).

#include "cli/command.h"

namespace talvane::cli {

int Fetch(const Args& args);
int Resolve(const Args& args);
int Download(const Args& args);

}  // namespace talvane::cli
