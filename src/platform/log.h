#pragma once
// The program's log: one line per failure and per change to the game folder, for the player (or
// whoever helps them) to read after the fact. The window program and talvane-cli append to the
// same file, at the same time if need be.
//
// The file is $XDG_STATE_HOME/talvane/talvane.log (~/.local/state/talvane/talvane.log when the
// variable is unset), made with its folder when the first line is written. When a line would take
// it past 1 MiB it becomes talvane.log.1 (replacing the one before) and a new file begins, so the
// log never holds much more than 2 MiB. A line reads
//   2026-12-15T19:45:39Z talvane-cli[4242] mount: added "Logz\ditu3.zip" to /…/Game/ClientZips.txt
// with the time in UTC, the program's name and its process id.
//
// The log never holds a secret: callers never pass request headers, cookie texts or the settings'
// password, and URLs go in as LoggedUrl gives them. Writing the log never fails the program: a
// line that cannot be written is dropped.

#include <string>
#include <string_view>

namespace talvane {

// Appends one line. The text is UTF-8 (a GBK text goes through GbkToUtf8 first); line breaks in it
// become spaces and malformed bytes U+FFFD, so every line of the file is one whole UTF-8 line.
// Safe from any thread and any process: each line is written whole, in one append.
void LogLine(std::string_view utf8);

// A URL as the log shows it: without user name and password, and without its query and fragment
// (shown as "?..."), which may carry a session or a signed token from whoever handed out the address.
std::string LoggedUrl(std::string_view url);

}  // namespace talvane
