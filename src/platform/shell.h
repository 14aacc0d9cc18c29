#pragma once
// Opening files and addresses the way the desktop does. Nothing goes through a shell string: the
// opener is started directly with the path as one argument.

#include <string_view>

#include "platform/path.h"

namespace talvane {

// Opens an address in the user's default web browser (xdg-open). False when it could not start.
bool OpenInBrowser(std::string_view address);

// Opens a file with the system's "open" verb: a Windows program (".exe") starts with wine in the
// Wine prefix that holds it (else the program's own prefix), in its own folder; anything else with
// the desktop's opener. False when the file is missing or nothing could start.
bool OpenWithShell(const Path& program);

}  // namespace talvane
