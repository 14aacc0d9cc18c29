// The Win32 web view with the system's web browser control, on real windows (an X server is
// needed under Wine) and a loopback server. Where the control cannot show pages (Wine without its
// Gecko package) every page ends failed: the tests then check that the control did fetch the page
// and that the log says so, and tell which they checked.
#include "src/platform/win32/internal/web_view.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <psapi.h>
#include <windows.h>
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_folder.h"

namespace talvane::win32 {
namespace {

using Clock = std::chrono::steady_clock;

// One log for the whole test program: the view says what it has to say once per process, so a
// test reads every line the process wrote, whichever test made the view that wrote it.
testing::LogFolder* processLog = nullptr;

class ProcessLog : public ::testing::Environment {
 public:
  void SetUp() override { processLog = new testing::LogFolder(); }
  void TearDown() override {
    delete processLog;
    processLog = nullptr;
  }
};
[[maybe_unused]] const auto* const kProcessLog = ::testing::AddGlobalTestEnvironment(new ProcessLog);

constexpr char kNoPagesLine[] = "web view: the system's web browser control";

int LinesWith(const std::string& part) {
  int count = 0;
  for (const std::string& line : processLog->Lines()) count += line.find(part) != std::string::npos ? 1 : 0;
  return count;
}

// Runs the thread's messages until `done` holds or `limit` has passed; says whether it held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void PumpFor(std::chrono::milliseconds time) {
  PumpUntil([] { return false; }, time);
}

// A shown top-level window of the main window's size to hold the views.
class ParentWindow {
 public:
  ParentWindow() {
    static const bool registered = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = DefWindowProcW;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"TalvaneWebViewTestParent";
      return RegisterClassW(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    window_ = CreateWindowExW(0, L"TalvaneWebViewTestParent", L"web view test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              1016, 678, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(window_, nullptr);
  }
  ~ParentWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }

  int Children() const {
    int count = 0;
    EnumChildWindows(
        window_, [](HWND, LPARAM counter) { return ++*reinterpret_cast<int*>(counter), TRUE; },
        reinterpret_cast<LPARAM>(&count));
    return count;
  }

 private:
  HWND window_ = nullptr;
};

// The events a view told, in order.
struct Ends {
  std::vector<bool> told;
  std::function<void(bool)> Sink() {
    return [this](bool loaded) { told.push_back(loaded); };
  }
};

constexpr RECT kPanel{168, 112, 168 + 848, 112 + 496};
constexpr COLORREF kBackground = RGB(0x1a, 0x1c, 0x22);

// OleInitialize for the test thread, as the program's UI thread has it.
class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override { OleUninitialize(); }
};

// A real HTTP server on 127.0.0.1 (Winsock, on a thread of its own) that answers every request
// with one HTML page, as 404 Not Found for a path that begins /missing, and counts the requests.
class PageServer {
 public:
  explicit PageServer(std::string html) : html_(std::move(html)) {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(listen(listener_, 16), 0);
    int length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~PageServer() {
    closesocket(listener_);  // ends the accept
    thread_.join();
    WSACleanup();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int requests() const { return requests_; }

 private:
  void Serve() {
    for (;;) {
      const SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      if (request.rfind("GET ", 0) == 0) ++requests_;
      const bool missing = request.rfind("GET /missing", 0) == 0;
      const std::string answer =
          std::string(missing ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
          "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(html_.size()) +
          "\r\nConnection: close\r\n\r\n" + html_;
      send(client, answer.data(), static_cast<int>(answer.size()), 0);
      shutdown(client, SD_SEND);
      closesocket(client);
    }
  }

  std::string html_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// The process's committed private memory (what Wine reports of it: PagefileUsage).
SIZE_T CommittedBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)));
  EXPECT_GT(counters.PagefileUsage, 0u);
  return counters.PagefileUsage;
}

// The top-level windows of the calling thread, hidden ones too.
int ThreadWindows() {
  int count = 0;
  EnumThreadWindows(
      GetCurrentThreadId(), [](HWND, LPARAM counter) { return ++*reinterpret_cast<int*>(counter), TRUE; },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// A port on 127.0.0.1 that nothing listens on: bound, then closed.
int RefusedPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  int length = sizeof(address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(probe);
  WSACleanup();
  return ntohs(address.sin_port);
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

RECT ClientOf(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  return area;
}

TEST_F(WebViewTest, IsAChildWindowOfTheGivenPlaceAndPaintsItsBackground) {
  const ParentWindow parent;
  Ends ends;
  const WebView view(parent.get(), 1234, kPanel, kBackground, ends.Sink());
  ASSERT_NE(view.hwnd(), nullptr);
  EXPECT_EQ(GetParent(view.hwnd()), parent.get());
  EXPECT_EQ(GetDlgCtrlID(view.hwnd()), 1234);
  RECT place{};
  GetWindowRect(view.hwnd(), &place);
  MapWindowPoints(HWND_DESKTOP, parent.get(), reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, kPanel.left);
  EXPECT_EQ(place.top, kPanel.top);
  EXPECT_EQ(place.right - place.left, 848);
  EXPECT_EQ(place.bottom - place.top, 496);
  // The control's own window covers ours, so the background is painted into a screen DC of ours.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(view.hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(GetPixel(dc, 3, 3), kBackground);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(ends.told.empty()) << "a view that navigated nowhere told a page's end";
}

// The control's in-place window, when there is one, follows ours: through Resized after a move
// the owner made, and through our own window's sizing.
TEST_F(WebViewTest, TheControlFollowsTheViewsSize) {
  const ParentWindow parent;
  WebView view(parent.get(), 1, kPanel, kBackground, {});
  struct Case {
    int width, height;
    bool callResized;
  } cases[] = {{600, 300, true}, {848, 496, false}, {200, 150, true}, {1016, 678, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.callResized ? " Resized" : ""));
    SetWindowPos(view.hwnd(), nullptr, 0, 0, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    if (c.callResized) view.Resized();
    PumpFor(std::chrono::milliseconds(20));
    const RECT own = ClientOf(view.hwnd());
    EXPECT_EQ(own.right, c.width);
    EXPECT_EQ(own.bottom, c.height);
    const HWND control = GetWindow(view.hwnd(), GW_CHILD);
    if (!view.HasBrowser()) {
      EXPECT_EQ(control, nullptr) << "a view without the control holds a window of it";
      continue;
    }
    ASSERT_NE(control, nullptr) << "the control made no window inside the view";
    const RECT inner = ClientOf(control);
    EXPECT_EQ(inner.right, c.width);
    EXPECT_EQ(inner.bottom, c.height);
  }
}

TEST_F(WebViewTest, APageEndsOnceAndAMissingPageOrARefusedPortEndsFailed) {
  const PageServer server("<html><head><title>news</title></head><body>today</body></html>");
  const ParentWindow parent;

  Ends page;
  WebView pageView(parent.get(), 1, kPanel, kBackground, page.Sink());
  ASSERT_TRUE(pageView.HasBrowser()) << "the system's web browser control was not made";
  pageView.Navigate(Wide(server.url("/news")));
  ASSERT_TRUE(PumpUntil([&] { return !page.told.empty(); }, std::chrono::seconds(30)))
      << "the page's end was never told";
  // A failed page goes on to the control's own error page: that one is not told as this page's end.
  PumpFor(std::chrono::milliseconds(500));
  ASSERT_EQ(page.told.size(), 1u) << "one navigation told more than one end";
  EXPECT_GE(server.requests(), 1) << "the control did not ask the server for the page";
  const HWND control = GetWindow(pageView.hwnd(), GW_CHILD);
  ASSERT_NE(control, nullptr);
  if (page.told[0]) {
    EXPECT_TRUE(IsWindowVisible(control));
    std::cout << "[ note ] the control showed the loopback page: its end was told as loaded\n";
  } else {
    // Here the page came and nothing could show it: that is the one case of a fetched page ending
    // failed, the log says it, and the view shows its own background rather than the empty control.
    EXPECT_EQ(LinesWith(std::string(kNoPagesLine) + " cannot show pages"), 1) << processLog->Text();
    EXPECT_FALSE(IsWindowVisible(control)) << "the control that cannot show pages still covers the view";
    std::cout << "[ note ] this system's control cannot show pages: checked instead that it fetched the page, "
                 "told its end once, as failed, that the log says why and that the view shows its background\n";
  }

  Ends refused;
  WebView refusedView(parent.get(), 2, kPanel, kBackground, refused.Sink());
  refusedView.Navigate(Wide("http://127.0.0.1:" + std::to_string(RefusedPort()) + "/news"));
  ASSERT_TRUE(PumpUntil([&] { return !refused.told.empty(); }, std::chrono::seconds(30)))
      << "the refused page's end was never told";
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_EQ(refused.told, std::vector<bool>{false});
  // A page that could not be had leaves the control's own error page in the view.
  EXPECT_TRUE(IsWindowVisible(GetWindow(refusedView.hwnd(), GW_CHILD)));

  // A page that is not there ends failed once, whatever the control goes on to show.
  Ends missing;
  WebView missingView(parent.get(), 3, kPanel, kBackground, missing.Sink());
  missingView.Navigate(Wide(server.url("/missing")));
  ASSERT_TRUE(PumpUntil([&] { return !missing.told.empty(); }, std::chrono::seconds(30)));
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_EQ(missing.told, std::vector<bool>{false});
  if (!page.told[0]) {
    EXPECT_FALSE(IsWindowVisible(GetWindow(missingView.hwnd(), GW_CHILD)));
  }

  // A second page in the same view ends on its own.
  pageView.Navigate(Wide(server.url("/news")));
  ASSERT_TRUE(PumpUntil([&] { return page.told.size() == 2; }, std::chrono::seconds(30)));
  EXPECT_EQ(page.told[1], page.told[0]);
  EXPECT_LE(LinesWith(kNoPagesLine), 1) << "the log said more than once that pages are not shown";
}

// Views made and destroyed many times, some mid-navigation and some from their own handler, leave
// no window, no handle and no memory behind, and no late end reaches a handler after its view.
TEST_F(WebViewTest, MadeAndDestroyedManyTimesLeavesNothingBehind) {
  const PageServer server("<html><body>p</body></html>");
  const ParentWindow parent;
  const std::wstring page = Wide(server.url("/p"));

  const auto cycle = [&](int round) {
    Ends ends;
    auto view = std::make_unique<WebView>(parent.get(), 100 + round, kPanel, kBackground, ends.Sink());
    switch (round % 3) {
      case 0:  // destroyed with its navigation under way: the end it would have told is dropped
        view->Navigate(page);
        view.reset();
        PumpFor(std::chrono::milliseconds(30));
        EXPECT_TRUE(ends.told.empty()) << "an end reached the handler of a destroyed view";
        break;
      case 1: {  // destroyed by its own handler, as a window closed on its page's end would be
        view.reset();
        bool ended = false;
        view = std::make_unique<WebView>(parent.get(), 100 + round, kPanel, kBackground, [&](bool) {
          ended = true;
          view.reset();
        });
        view->Navigate(page);
        EXPECT_TRUE(PumpUntil([&] { return ended; }, std::chrono::seconds(30)));
        EXPECT_EQ(view, nullptr);
        break;
      }
      default:  // made and destroyed without a page
        view->Resized();
        view.reset();
        break;
    }
  };

  // The first rounds load what every later view finds loaded (the control's libraries, its caches).
  for (int round = 0; round < 6; ++round) cycle(round);
  PumpFor(std::chrono::milliseconds(100));
  const int windowsBefore = ThreadWindows();
  const SIZE_T committedBefore = CommittedBytes();
  constexpr int kRounds = 200;
  for (int round = 0; round < kRounds; ++round) cycle(round);
  PumpFor(std::chrono::milliseconds(200));
  const SIZE_T committedAfter = CommittedBytes();

  EXPECT_EQ(parent.Children(), 0) << "views left windows behind in their parent";
  EXPECT_EQ(ThreadWindows(), windowsBefore) << "views left windows of their own behind";
  const double grownKiB = (static_cast<double>(committedAfter) - static_cast<double>(committedBefore)) / 1024;
  std::cout << "[ note ] " << kRounds << " views: committed memory " << committedBefore / 1024 << " KiB -> "
            << committedAfter / 1024 << " KiB\n";
  // Wine's control takes about 1.3 KiB that its release gives back: a view that kept its control
  // grows the process by that each round, one that keeps nothing by a few bytes of the heap's own.
  EXPECT_LT(grownKiB / kRounds, 0.5) << "each view left about " << grownKiB / kRounds << " KiB behind";
}

// A system without the control: tests/windows/CMakeLists.txt runs these with Wine's ieframe.dll
// disabled, so that CLSID_WebBrowser cannot be made.
class WebViewWithoutTheControl : public WebViewTest {};

TEST_F(WebViewWithoutTheControl, IsABlankChildThatNavigatesNowhere) {
  const ParentWindow parent;
  Ends ends;
  WebView view(parent.get(), 7, kPanel, kBackground, ends.Sink());
  ASSERT_FALSE(view.HasBrowser()) << "the control was made: this test is for a system without it";
  ASSERT_NE(view.hwnd(), nullptr);
  EXPECT_EQ(GetParent(view.hwnd()), parent.get());
  EXPECT_EQ(GetWindow(view.hwnd(), GW_CHILD), nullptr);
  const PageServer server("<html><body>never</body></html>");
  view.Navigate(Wide(server.url("/")));
  view.Resized();
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_TRUE(ends.told.empty()) << "a view without the control told a page's end";
  EXPECT_EQ(server.requests(), 0) << "a view without the control asked for its page";
}

TEST_F(WebViewWithoutTheControl, SaysOnceInTheLogThatTheControlIsMissing) {
  const ParentWindow parent;
  for (int id = 1; id <= 3; ++id) {
    const WebView view(parent.get(), id, kPanel, kBackground, {});
    ASSERT_FALSE(view.HasBrowser());
  }
  EXPECT_EQ(LinesWith(std::string(kNoPagesLine) + " is missing"), 1) << processLog->Text();
  EXPECT_EQ(LinesWith(kNoPagesLine), 1) << processLog->Text();
}

}  // namespace
}  // namespace talvane::win32
