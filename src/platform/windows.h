#pragma once
// Top-level windows of the desktop, as the game watcher sees them.
//
// On Linux they come from the X display: the window manager's client list where one is published,
// else the root window's children. The windows of Wine programs come from Wine itself, where the
// window helper (talvane-windows.exe, beside the program) has answered for their Wine: X carries no
// Win32 class, and a Wine virtual desktop holds its windows inside its own. A listing asks the
// helper afresh and waits for its answers, every Wine at once, up to kWineAnswerLimit; a Wine that
// has not answered by then, or was not asked, has its windows listed as X shows them (the windows
// of a virtual desktop after the desktop's own window). Without a display only Wine's windows are listed.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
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

// How long a listing waits for a Wine's answer.
inline constexpr std::chrono::seconds kWineAnswerLimit{5};

// What a listing is asked for.
struct WindowListing {
  // When given, only the windows of these processes need be listed as Wine shows them: a Wine that
  // runs none of them is not asked. Missing: every running Wine is asked.
  std::optional<std::vector<int>> ofProcesses;
  // Ends the wait for Wine early; the Wines that had not answered are listed as X shows them.
  std::stop_token stop;
};

// The visible (mapped and viewable) top-level windows, in the display's order, then Wine's.
std::vector<WindowRecord> ListVisibleWindows(const WindowListing& listing = {});

}  // namespace talvane
