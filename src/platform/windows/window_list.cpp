// Top-level windows on Windows: EnumWindows with each window's class, title, visibility and
// owning process, so the match client's window (class RiotWindowClass) is seen directly.
#include <windows.h>

#include "platform/windows.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace {

struct Listing {
  const WindowListing* asked;
  std::vector<WindowRecord> windows;
};

// At most 255 bytes of GBK, cut before a character rather than inside one.
std::string Cut255(std::string gbk) {
  if (gbk.size() <= 255) return gbk;
  size_t end = 0;
  while (end < gbk.size()) {
    const size_t step = static_cast<unsigned char>(gbk[end]) >= 0x81 && end + 1 < gbk.size() ? 2 : 1;
    if (end + step > 255) break;
    end += step;
  }
  gbk.resize(end);
  return gbk;
}

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto& listing = *reinterpret_cast<Listing*>(data);
  if (listing.asked->stop.stop_requested()) return FALSE;
  if (!IsWindowVisible(window)) return TRUE;
  DWORD processId = 0;
  const DWORD threadId = GetWindowThreadProcessId(window, &processId);
  WindowRecord record;
  record.handle = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window));
  record.processId = static_cast<int>(processId);
  record.threadId = static_cast<int>(threadId);
  wchar_t text[256] = {};
  const int classLength = GetClassNameW(window, text, 256);
  record.className = Cut255(GbkFromWide(std::wstring_view(text, classLength > 0 ? classLength : 0)));
  const int titleLength = GetWindowTextW(window, text, 256);
  record.title = Cut255(GbkFromWide(std::wstring_view(text, titleLength > 0 ? titleLength : 0)));
  listing.windows.push_back(std::move(record));
  return TRUE;
}

}  // namespace

// The order is the system's own (top to bottom). Every window is listed, those of processes not
// named in `ofProcesses` too: that filter only spares asking a Wine, and here no Wine is asked.
std::vector<WindowRecord> ListVisibleWindows(const WindowListing& listing) {
  Listing found{&listing, {}};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&found));
  return std::move(found.windows);
}

}  // namespace talvane
