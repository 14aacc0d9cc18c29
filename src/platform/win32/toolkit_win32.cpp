// The toolkit itself: ids and handlers, the hidden window, menus, timers, the event loop, the
// hand-over queue and the termination requests; and the desktop program's toolkit on Windows.
#include "platform/win32/toolkit_win32.h"

#include <ole2.h>

#include <algorithm>
#include <cstdio>

#include "internal/win32_toolkit.h"
#include "platform/log.h"
#include "platform/windows/termination_requests.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace win32 {
namespace {

constexpr wchar_t kHiddenClass[] = L"TalvaneToolkit";
constexpr UINT kWakeMessage = WM_APP + 1;         // work waits in the hand-over queue
constexpr UINT kTerminationMessage = WM_APP + 2;  // a termination request is pending
constexpr UINT kMenuMessage = WM_APP + 3;         // a pop-up menu is to be shown (wParam: its id)

Win32Toolkit* gToolkit = nullptr;

LRESULT CALLBACK HiddenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gToolkit) return gToolkit->HiddenWindowMessage(hwnd, message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

Win32Toolkit::Win32Toolkit(int pixelRatio) : skin_(pixelRatio > 0 ? pixelRatio : PixelRatioForDpi(GetDpiForSystem())) {
  ratio_ = pixelRatio > 0 ? pixelRatio : PixelRatioForDpi(GetDpiForSystem());
  uiThread_ = GetCurrentThreadId();
  gToolkit = this;
  // The web views are OLE controls hosted in this thread's apartment; the choosers are COM too.
  oleStarted_ = SUCCEEDED(OleInitialize(nullptr));
  RegisterClasses();
  WNDCLASSEXW hiddenClass{};
  hiddenClass.cbSize = sizeof hiddenClass;
  hiddenClass.lpfnWndProc = HiddenProc;
  hiddenClass.hInstance = GetModuleHandleW(nullptr);
  hiddenClass.lpszClassName = kHiddenClass;
  RegisterClassExW(&hiddenClass);
  // A top-level window, never shown, rather than a message-only one: the session's end is told to
  // top-level windows alone.
  hidden_ = CreateWindowExW(WS_EX_TOOLWINDOW, kHiddenClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
}

Win32Toolkit::~Win32Toolkit() {
  {
    std::lock_guard lock(queueMutex_);
    quitting_ = true;
    queue_.clear();
  }
  WatchTerminationRequests(nullptr);
  handlers_.clear();
  for (auto& [id, node] : nodes_) {
    if (node->type == Type::Window && node->modal) {
      node->modal = false;
      for (HWND other : node->disabledByModal) EnableWindow(other, TRUE);
    }
  }
  // The child windows first, while their parents still exist; then the windows, owned ones before
  // their owners (destroying an owner destroys what it owns).
  for (auto& [id, node] : nodes_) {
    node->list.reset();
    node->web.reset();
  }
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    Node& node = *it->second;
    if (node.type == Type::Window && node.hwnd && IsWindow(node.hwnd)) ::DestroyWindow(node.hwnd);
    if (node.type == Type::Menu && node.menu) DestroyMenu(node.menu);
    if (node.type == Type::Timer) KillTimer(hidden_, static_cast<UINT_PTR>(it->first));
  }
  nodes_.clear();
  if (hidden_) ::DestroyWindow(hidden_);
  gToolkit = nullptr;
  // A quit the loop did not take stays with the thread, and would end the next toolkit's at once.
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  if (oleStarted_) OleUninitialize();
}

// Only the UI thread calls the toolkit: a worker hands its result over with RunOnUiThread.
void Win32Toolkit::CheckUi(const char* call) const {
  if (GetCurrentThreadId() == uiThread_) return;
  const std::string fault = std::string("toolkit: ") + call + " was called off the UI thread";
  LogLine(fault);
  std::fprintf(stderr, "talvane: %s\n", fault.c_str());
  std::fflush(stderr);
  // Ended at once, before a window is touched from here; no dialog asks anyone first.
  TerminateProcess(GetCurrentProcess(), 3);
}

ControlId Win32Toolkit::Add(std::unique_ptr<Node> node) {
  const ControlId id = nextId_++;
  node->id = id;
  nodes_.emplace(id, std::move(node));
  return id;
}

Win32Toolkit::Node* Win32Toolkit::Find(ControlId id) {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second.get();
}

Win32Toolkit::Node* Win32Toolkit::FindType(ControlId id, Type type) {
  Node* node = Find(id);
  return node && node->type == type ? node : nullptr;
}

Win32Toolkit::Node* Win32Toolkit::FindControlKind(ControlId id, ControlKind kind) {
  Node* node = FindType(id, Type::Control);
  return node && node->kind == kind ? node : nullptr;
}

void Win32Toolkit::Raise(ControlId id, EventKind kind, int value) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return;
  const EventHandler handler = it->second;  // it may replace itself
  handler(Event{kind, id, value});
}

void Win32Toolkit::SetHandler(ControlId id, EventHandler handler) {
  CheckUi("SetHandler");
  if (handler)
    handlers_[id] = std::move(handler);
  else
    handlers_.erase(id);
}

int Win32Toolkit::PixelRatio() {
  CheckUi("PixelRatio");
  return ratio_;
}

HWND Win32Toolkit::HandleOf(ControlId id) {
  Node* node = Find(id);
  if (!node) return nullptr;
  if (node->list) return node->list->hwnd();
  if (node->web) return node->web->hwnd();
  return node->hwnd;
}

Rect Win32Toolkit::ClientRectOf(ControlId id) {
  Node* node = FindType(id, Type::Control);
  if (!node) return Rect{};
  const RECT r = ScreenRectInWindow(*node);
  return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// ---------------------------------------------------------------------------------------------
// Menus: owner-drawn in the skin, shown from the event loop so that PopUpMenu returns at once and
// the choice comes as an event of its own.

ControlId Win32Toolkit::CreateMenu() {
  CheckUi("CreateMenu");
  auto node = std::make_unique<Node>();
  node->type = Type::Menu;
  node->menu = CreatePopupMenu();
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND;
  info.hbrBack = skin_.Brush(colour::kMenu);
  SetMenuInfo(node->menu, &info);
  return Add(std::move(node));
}

void Win32Toolkit::AddMenuItem(ControlId menu, int number, std::string_view text) {
  CheckUi("AddMenuItem");
  Node* node = FindType(menu, Type::Menu);
  if (!node) return;
  node->items.push_back(WideFromGbk(text));
  AppendMenuW(node->menu, MF_OWNERDRAW, static_cast<UINT_PTR>(number),
              reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(node->items.size() - 1)));
}

void Win32Toolkit::PopUpMenu(ControlId menu) {
  CheckUi("PopUpMenu");
  if (FindType(menu, Type::Menu)) PostMessageW(hidden_, kMenuMessage, static_cast<WPARAM>(menu), 0);
}

void Win32Toolkit::ShowMenu(ControlId menu) {
  Node* node = FindType(menu, Type::Menu);
  if (!node) return;
  POINT at{};
  GetCursorPos(&at);
  // The menu closes by a click elsewhere only while its owner is the foreground window.
  HWND owner = GetForegroundWindow();
  if (!owner || GetWindowThreadProcessId(owner, nullptr) != uiThread_) owner = hidden_;
  SetForegroundWindow(owner);
  const int chosen = static_cast<int>(
      TrackPopupMenu(node->menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen != 0) Raise(menu, EventKind::MenuItemChosen, chosen);
}

bool Win32Toolkit::MenuMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  const auto textOf = [this](UINT itemId, ULONG_PTR data) -> const std::wstring* {
    for (auto& [id, node] : nodes_) {
      if (node->type != Type::Menu || data >= node->items.size()) continue;
      if (GetMenuState(node->menu, itemId, MF_BYCOMMAND) != static_cast<UINT>(-1)) return &node->items[data];
    }
    return nullptr;
  };
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure->CtlType != ODT_MENU) return false;
    const std::wstring* text = textOf(measure->itemID, measure->itemData);
    HDC dc = GetDC(hidden_);
    HGDIOBJ old = SelectObject(dc, skin_.Font(skin_.DefaultFont()));
    SIZE size{};
    if (text) GetTextExtentPoint32W(dc, text->c_str(), static_cast<int>(text->size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hidden_, dc);
    // The style sheet's item padding: 6 above and below, 20 before, 28 after.
    measure->itemWidth = static_cast<UINT>(size.cx + 48 * ratio_);
    measure->itemHeight = static_cast<UINT>(size.cy + 12 * ratio_);
    result = TRUE;
    return true;
  }
  if (message == WM_DRAWITEM) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (draw->CtlType != ODT_MENU) return false;
    const bool selected = draw->itemState & ODS_SELECTED;
    skin_.Fill(draw->hDC, draw->rcItem, selected ? colour::kAccent : colour::kMenu);
    if (const std::wstring* text = textOf(draw->itemID, draw->itemData)) {
      RECT r = draw->rcItem;
      r.left += 20 * ratio_;
      skin_.Text(draw->hDC, *text, r, selected ? colour::kOnAccent : colour::kText, skin_.Font(skin_.DefaultFont()),
                 DT_LEFT | DT_NOPREFIX);
    }
    result = TRUE;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Timers tick on the hidden window, each with its own id as the timer's.

ControlId Win32Toolkit::CreateTimer() {
  CheckUi("CreateTimer");
  auto node = std::make_unique<Node>();
  node->type = Type::Timer;
  return Add(std::move(node));
}

void Win32Toolkit::SetTimerPeriod(ControlId timer, int periodMs) {
  CheckUi("SetTimerPeriod");
  if (!FindType(timer, Type::Timer)) return;
  if (periodMs <= 0)
    KillTimer(hidden_, static_cast<UINT_PTR>(timer));
  else
    SetTimer(hidden_, static_cast<UINT_PTR>(timer), static_cast<UINT>(periodMs), nullptr);
}

Rect Win32Toolkit::ScreenRect() {
  CheckUi("ScreenRect");
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return Rect{work.left / ratio_, work.top / ratio_, (work.right - work.left) / ratio_,
              (work.bottom - work.top) / ratio_};
}

// ---------------------------------------------------------------------------------------------
// The termination requests: the console's events come from a thread of the system's and are handed
// over by one posted message; the session's end comes to the hidden window itself.

void Win32Toolkit::OnTerminationRequest(std::function<void()> handler) {
  CheckUi("OnTerminationRequest");
  terminationHandler_ = std::move(handler);
  if (!terminationHandler_) {
    WatchTerminationRequests(nullptr);
    return;
  }
  HWND hidden = hidden_;
  WatchTerminationRequests([hidden] { PostMessageW(hidden, kTerminationMessage, 0, 0); });
}

void Win32Toolkit::TerminationArrived() {
  if (!TakeTerminationRequest()) return;
  const std::function<void()> call = terminationHandler_;  // it may replace itself
  if (call) call();
  TerminationRequestHandled();
}

LRESULT Win32Toolkit::HiddenWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (MenuMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case kWakeMessage: {
      std::vector<std::function<void()>> calls;
      {
        std::lock_guard lock(queueMutex_);
        calls.swap(queue_);
        wakePosted_ = false;
      }
      for (auto& call : calls) {
        if (Quitting()) break;
        call();
      }
      return 0;
    }
    case kTerminationMessage:
      TerminationArrived();
      return 0;
    case kMenuMessage:
      ShowMenu(static_cast<ControlId>(wParam));
      return 0;
    case WM_TIMER:
      Raise(static_cast<ControlId>(wParam), EventKind::TimerTick);
      return 0;
    case WM_QUERYENDSESSION:
      // The session ends: the program shuts down as a confirmed close does, before it is ended.
      // The session is not held up; the shutdown runs now, while the system waits for the answer.
      if (terminationHandler_ && !endingSession_) {
        endingSession_ = true;
        const std::function<void()> call = terminationHandler_;
        call();
      }
      return TRUE;
    case WM_ENDSESSION:
      if (!wParam) {
        endingSession_ = false;  // another program refused: the session goes on
      } else if (terminationHandler_ && !endingSession_) {
        endingSession_ = true;
        const std::function<void()> call = terminationHandler_;
        call();
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------------------------
// The hand-over queue and the event loop.

bool Win32Toolkit::Quitting() {
  std::lock_guard lock(queueMutex_);
  return quitting_;
}

// One locked queue for every thread keeps each thread's hand-overs in order; one wake message is
// posted for as many as wait.
void Win32Toolkit::RunOnUiThread(std::function<void()> call) {
  if (GetCurrentThreadId() == uiThread_) return call();
  std::lock_guard lock(queueMutex_);
  if (quitting_) return;
  queue_.push_back(std::move(call));
  if (wakePosted_) return;
  wakePosted_ = PostMessageW(hidden_, kWakeMessage, 0, 0) != 0;
}

bool Win32Toolkit::PumpOne() {
  MSG msg;
  if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return false;
  if (PreTranslate(msg)) return true;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

// A Quit before Run makes Run return at once. Once Run has returned, work handed over by other
// threads is dropped, as after Quit.
int Win32Toolkit::Run() {
  CheckUi("Run");
  while (!quitRequested_ && PumpOne()) {
  }
  std::lock_guard lock(queueMutex_);
  quitting_ = true;
  queue_.clear();
  return 0;
}

// The loop (and a modal run inside it) ends as soon as the UI thread gets back to it.
void Win32Toolkit::Quit() {
  CheckUi("Quit");
  {
    std::lock_guard lock(queueMutex_);
    quitting_ = true;
    queue_.clear();
  }
  quitRequested_ = true;
  PostQuitMessage(0);
}

}  // namespace win32

int PixelRatioForDpi(unsigned dpi) { return std::max(1, static_cast<int>((dpi + 95) / 96)); }

std::unique_ptr<Toolkit> CreateWin32Toolkit(int pixelRatio) {
  return std::make_unique<win32::Win32Toolkit>(pixelRatio);
}

std::unique_ptr<Toolkit> CreateDesktopToolkit(int&, char**) { return CreateWin32Toolkit(); }

// The Win32 toolkit reads nothing from the environment.
void PrepareToolkitEnvironment() {}

void PaintShownWindow(Toolkit& toolkit, ControlId window, int waitMs) {
  if (auto* w = dynamic_cast<win32::Win32Toolkit*>(&toolkit)) w->PaintShown(window, waitMs);
}

// The web browser control runs inside the process and starts with the first view: there is no
// engine to start beforehand.
void StartWebViewEngine(Toolkit&) {}

void* Win32HandleOf(Toolkit& toolkit, ControlId id) {
  auto* w = dynamic_cast<win32::Win32Toolkit*>(&toolkit);
  return w ? w->HandleOf(id) : nullptr;
}

Rect Win32ClientRect(Toolkit& toolkit, ControlId id) {
  auto* w = dynamic_cast<win32::Win32Toolkit*>(&toolkit);
  return w ? w->ClientRectOf(id) : Rect{};
}

Size Win32PictureSize(Toolkit& toolkit, ControlId id, int index) {
  auto* w = dynamic_cast<win32::Win32Toolkit*>(&toolkit);
  return w ? w->PictureSize(id, index) : Size{};
}

}  // namespace talvane
