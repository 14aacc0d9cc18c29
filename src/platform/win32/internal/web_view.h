#pragma once
// The web view on Win32: the system's web browser control (IWebBrowser2) hosted in a child window
// of its own, the program being the control's OLE container (client site, in-place site, a
// DWebBrowserEvents2 sink). It only navigates; its page's end (DocumentComplete, or
// NavigateError) is told through `pageLoaded`, once a navigation, from the thread's message loop
// (so the handler may destroy the view). No WebView2 runtime is assumed. Where the control cannot
// be made, the view stays a blank child window of the skin's background and Navigate does nothing;
// where it is made but has nothing to show pages with (Wine without its Gecko package), it still
// fetches each page and tells it failed, and the view shows the same background. Either is said
// once in the log.
//
// Made, used and destroyed on the UI thread, which has called OleInitialize.

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>

namespace talvane::win32 {

class WebView {
 public:
  // `rect` in the parent's client pixels. `pageLoaded(true)` when a page came to its end,
  // `pageLoaded(false)` when it failed.
  WebView(HWND parent, int childId, const RECT& rect, COLORREF background, std::function<void(bool)> pageLoaded);
  ~WebView();  // releases the control and destroys the window
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  HWND hwnd() const;
  bool HasBrowser() const;  // the control was made
  void Navigate(std::wstring_view address);
  // Keeps the control's in-place rectangle in step with the window's (call after moving or
  // resizing hwnd()).
  void Resized();

 private:
  struct Host;
  std::unique_ptr<Host> host_;
};

}  // namespace talvane::win32
