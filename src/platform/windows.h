#pragma once
// Top-level windows of the desktop, as the game watcher sees them.
//
// On Linux they come from the X display: the window manager's client list where one is published,
// else the root window's children. The windows of Wine programs come from Wine itself, where the
// window helper (talvane-windows.exe, beside the program) has answered for their Wine: X carries no
// Win32 class, and a Wine virtual desktop holds its windows inside its own. The helper is asked off
// the caller's thread and its last answer is used, so a call never waits for Wine; until it has
// answered, that Wine's windows are listed as X shows them (the windows of a virtual desktop after
// the desktop's own window). Without a display only Wine's windows
// are listed.

#include <cstdint>
#include <string>
#include <vector>

namespace talvane {

struct WindowRecord {
  std::int64_t handle = 0;
  int processId = 0;      // from _NET_WM_PID; 0 when the window does not say
  int threadId = 0;       // X windows carry no thread
  std::string className;  // GBK, at most 255 bytes
  std::string title;      // GBK, at most 255 bytes
};

// The visible (mapped and viewable) top-level windows, in the display's order.
std::vector<WindowRecord> ListVisibleWindows();

}  // namespace talvane
