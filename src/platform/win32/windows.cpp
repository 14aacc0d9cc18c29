// Windows: the skinned borderless window, its painting (every control it draws, in creation
// order), its mouse and keys; and the toolkit's window calls (creation, destruction, modality,
// moving and dragging).
#include <windowsx.h>

#include <algorithm>

#include "internal/win32_toolkit.h"
#include "platform/windows/wide_text.h"

namespace talvane::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TalvaneSkinWindow";

LRESULT CALLBACK SkinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* kit = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const auto id = static_cast<ControlId>(GetWindowLongPtrW(hwnd, 0));
  if (kit && id != kNoControl) return kit->SkinWindowMessage(id, hwnd, message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

void Win32Toolkit::RegisterClasses() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = SkinProc;
  windowClass.cbWndExtra = sizeof(LONG_PTR);
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
}

// ---------------------------------------------------------------------------------------------
// Layout.

RECT Win32Toolkit::LayoutRectInWindow(const Node& node) {
  RECT r{node.rect.x, node.rect.y, node.rect.x + node.rect.width, node.rect.y + node.rect.height};
  for (const Node* up = Find(node.parent); up && up->type == Type::Control; up = Find(up->parent))
    OffsetRect(&r, up->rect.x, up->rect.y);
  return r;
}

RECT Win32Toolkit::ScreenRectInWindow(const Node& node) {
  RECT r = LayoutRectInWindow(node);
  return RECT{r.left * ratio_, r.top * ratio_, r.right * ratio_, r.bottom * ratio_};
}

bool Win32Toolkit::Shows(const Node& node) {
  const Node* at = &node;
  while (at && at->type == Type::Control) {
    if (!at->visible) return false;
    const Node* up = Find(at->parent);
    if (up && up->type == Type::Control && up->kind == ControlKind::TabControl && at->page != up->current) return false;
    at = up;
  }
  return true;
}

void Win32Toolkit::Invalidate(const Node& node) {
  Node* window = FindType(node.window, Type::Window);
  if (!window || !window->hwnd) return;
  if (node.type == Type::Window) {
    InvalidateRect(window->hwnd, nullptr, FALSE);
    return;
  }
  const RECT r = ScreenRectInWindow(node);
  InvalidateRect(window->hwnd, &r, FALSE);
}

void Win32Toolkit::SyncChildWindow(Node& node) {
  HWND child = node.list ? node.list->hwnd() : node.web ? node.web->hwnd() : node.hwnd;
  if (!child || node.type != Type::Control) return;
  RECT r = ScreenRectInWindow(node);
  if (node.kind == ControlKind::EditBox) {
    // The box's frame and padding are drawn by the window around the system's edit control, which
    // holds the text line centred from top to bottom.
    const int line = skin_.DefaultFont().pixelSize * ratio_ + 4 * ratio_;
    const int inner = std::max(0L, r.bottom - r.top - line) / 2;
    r = RECT{r.left + 7 * ratio_, r.top + inner, r.right - 7 * ratio_, r.bottom - inner};
  }
  SetWindowPos(child, HWND_TOP, r.left, r.top, std::max(0L, r.right - r.left), std::max(0L, r.bottom - r.top),
               SWP_NOACTIVATE | (Shows(node) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (node.web) node.web->Resized();
}

void Win32Toolkit::SyncChildWindows(ControlId window) {
  // In creation order, so that a later child window lies above an earlier one.
  std::vector<Node*> order;
  std::vector<ControlId> pending{window};
  while (!pending.empty()) {
    Node* container = Find(pending.back());
    pending.pop_back();
    if (!container) continue;
    for (auto it = container->children.rbegin(); it != container->children.rend(); ++it) pending.push_back(*it);
    if (container->type == Type::Control) order.push_back(container);
  }
  for (Node* node : order) SyncChildWindow(*node);
  CutCoveredChildWindows(order);
  if (Node* w = FindType(window, Type::Window); w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

// What the window draws lies beneath every child window, whatever the order the controls were made
// in; so a child window gives up, by its region, each part that a drawn control made after it
// covers: there the drawn control is seen and takes the mouse, as the layouts stack them (the skin
// panel over the hero grid). A transparent label without text draws nothing, and cuts nothing.
void Win32Toolkit::CutCoveredChildWindows(const std::vector<Node*>& order) {
  const auto childOf = [](const Node& node) -> HWND {
    return node.list ? node.list->hwnd() : node.web ? node.web->hwnd() : node.hwnd;
  };
  const auto drawsOver = [](const Node& node) {
    if (node.kind == ControlKind::IconList || node.kind == ControlKind::WebView) return false;  // windows too
    return !(node.kind == ControlKind::Label && node.transparent && node.text.empty() && node.picture.empty());
  };
  for (size_t i = 0; i < order.size(); ++i) {
    const Node& below = *order[i];
    HWND child = childOf(below);
    if (!child || !(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;  // its window may be hidden yet
    RECT at{};
    GetWindowRect(child, &at);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&at), 2);
    HRGN region = CreateRectRgn(0, 0, at.right - at.left, at.bottom - at.top);
    bool cut = false;
    for (size_t j = i + 1; j < order.size(); ++j) {
      const Node& above = *order[j];
      if (!drawsOver(above) || !Shows(above)) continue;
      const RECT over = ScreenRectInWindow(above);
      RECT common{};
      if (!IntersectRect(&common, &over, &at)) continue;
      OffsetRect(&common, -at.left, -at.top);
      HRGN hole = CreateRectRgnIndirect(&common);
      CombineRgn(region, region, hole, RGN_DIFF);
      DeleteObject(hole);
      cut = true;
    }
    // The system owns a region it is given; a child window not covered has none.
    if (!cut) DeleteObject(region);
    SetWindowRgn(child, cut ? region : nullptr, TRUE);
  }
}

// ---------------------------------------------------------------------------------------------
// Painting: the window's background, then each control in creation order, into one bitmap.

void Win32Toolkit::PaintWindow(Node& window, HDC target, const RECT& dirty) {
  RECT client{};
  GetClientRect(window.hwnd, &client);
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  skin_.Fill(dc, client, colour::kWindow);
  PaintChildren(dc, window, POINT{0, 0});
  BitBlt(target, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, dc, dirty.left, dirty.top,
         SRCCOPY);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void Win32Toolkit::PaintChildren(HDC dc, const Node& container, POINT origin) {
  const bool tabs = container.type == Type::Control && container.kind == ControlKind::TabControl;
  for (ControlId id : container.children) {
    const Node* child = Find(id);
    if (!child || !child->visible || (tabs && child->page != container.current)) continue;
    PaintControl(dc, *child, origin);
  }
}

void Win32Toolkit::PaintControl(HDC dc, const Node& node, POINT origin) {
  const RECT r{origin.x + node.rect.x * ratio_, origin.y + node.rect.y * ratio_,
               origin.x + (node.rect.x + node.rect.width) * ratio_,
               origin.y + (node.rect.y + node.rect.height) * ratio_};
  const Node* window = Find(node.window);
  const ControlId id = node.id;
  const bool hover = window && window->hover == id;
  const bool down = hover && window->pressing == id;
  const POINT inner{r.left, r.top};
  HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  SaveDC(dc);
  ExtSelectClipRgn(dc, clip, RGN_AND);
  DeleteObject(clip);
  switch (node.kind) {
    case ControlKind::Label:
      PaintLabel(dc, node, r);
      break;
    case ControlKind::PictureBox:
      DrawPicture(dc, node.picture, r);
      break;
    case ControlKind::Button:
    case ControlKind::ToggleButton:
      PaintButton(dc, node, r, hover, down);
      break;
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
      PaintCheck(dc, node, r, hover);
      break;
    case ControlKind::ProgressBar:
      PaintProgress(dc, node, r);
      break;
    case ControlKind::Frame:
      PaintFrame(dc, node, r);
      PaintChildren(dc, node, inner);
      break;
    case ControlKind::TabControl:
      PaintTabs(dc, node, r, true);
      PaintChildren(dc, node, inner);
      PaintTabs(dc, node, r, false);
      break;
    case ControlKind::EditBox:
      PaintEditFrame(dc, node, r);
      break;
    case ControlKind::IconList:
    case ControlKind::WebView:
      break;  // windows of their own
  }
  RestoreDC(dc, -1);
}

// ---------------------------------------------------------------------------------------------
// The mouse: the topmost control the window draws under it takes a press; a press and a release
// on the same control click it.

Win32Toolkit::Hit Win32Toolkit::HitChildren(const Node& container, POINT origin, POINT point) {
  const bool tabs = container.type == Type::Control && container.kind == ControlKind::TabControl;
  if (tabs && container.pageCount > 1) {
    const RECT whole{origin.x, origin.y, origin.x + container.rect.width * ratio_,
                     origin.y + container.rect.height * ratio_};
    for (int page = 1; page < container.pageCount; ++page)
      if (Inside(PageButtonRect(whole, page), point)) return Hit{container.id, page};
  }
  for (auto it = container.children.rbegin(); it != container.children.rend(); ++it) {
    const Node* child = Find(*it);
    if (!child || !child->visible || (tabs && child->page != container.current)) continue;
    const RECT r{origin.x + child->rect.x * ratio_, origin.y + child->rect.y * ratio_,
                 origin.x + (child->rect.x + child->rect.width) * ratio_,
                 origin.y + (child->rect.y + child->rect.height) * ratio_};
    if (!Inside(r, point)) continue;
    if (child->kind == ControlKind::Frame || child->kind == ControlKind::TabControl) {
      const Hit inside = HitChildren(*child, POINT{r.left, r.top}, point);
      if (inside.id != kNoControl) return inside;
    }
    return Hit{*it, 0};
  }
  return Hit{};
}

Win32Toolkit::Hit Win32Toolkit::HitTest(const Node& window, POINT client) {
  return HitChildren(window, POINT{0, 0}, client);
}

void Win32Toolkit::MousePress(ControlId windowId, POINT client) {
  Node* window = FindType(windowId, Type::Window);
  if (!window) return;
  const Hit hit = HitTest(*window, client);
  Node* target = FindType(hit.id, Type::Control);
  window->pressing = kNoControl;
  if (!target) return;
  window->pressing = hit.id;
  window->pressingPage = hit.page;
  window->hover = hit.id;
  window->hoverPage = hit.page;
  SetCapture(window->hwnd);
  switch (target->kind) {
    case ControlKind::Button:
    case ControlKind::ToggleButton:
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
      // A button takes the focus as it is pressed, as on the system's own dialogs.
      window->focus = hit.id;
      ::SetFocus(window->hwnd);
      break;
    default:
      break;
  }
  Invalidate(*target);
  if (target->kind == ControlKind::PictureBox) Raise(hit.id, EventKind::MousePressed);
}

void Win32Toolkit::MouseRelease(ControlId windowId, POINT client) {
  Node* window = FindType(windowId, Type::Window);
  if (!window) return;
  const ControlId pressed = window->pressing;
  const int pressedPage = window->pressingPage;
  window->pressing = kNoControl;
  if (GetCapture() == window->hwnd) ReleaseCapture();
  if (Node* target = Find(pressed)) Invalidate(*target);
  const Hit hit = HitTest(*window, client);
  if (pressed == kNoControl || hit.id != pressed || hit.page != pressedPage) return;
  Activate(pressed, pressedPage);
}

void Win32Toolkit::Activate(ControlId id, int page) {
  Node* target = FindType(id, Type::Control);
  if (!target) return;
  switch (target->kind) {
    case ControlKind::TabControl:
      if (page > 0) ChoosePage(id, page);
      return;
    case ControlKind::ToggleButton:
    case ControlKind::CheckBox:
      SetCheckedUi(*target, !target->checked);
      break;
    case ControlKind::RadioButton:
      SetCheckedUi(*target, true);
      break;
    case ControlKind::Button:
    case ControlKind::PictureBox:
    case ControlKind::Label:
      break;
    default:
      return;
  }
  Raise(id, EventKind::Clicked);
}

void Win32Toolkit::MouseMove(ControlId windowId, POINT client) {
  Node* window = FindType(windowId, Type::Window);
  if (!window) return;
  const Hit hit = HitTest(*window, client);
  if (!window->trackingMouse) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window->hwnd, 0};
    window->trackingMouse = TrackMouseEvent(&track) != 0;
  }
  if (hit.id == window->hover && hit.page == window->hoverPage) return;
  if (Node* before = Find(window->hover)) Invalidate(*before);
  window->hover = hit.id;
  window->hoverPage = hit.page;
  if (Node* now = Find(hit.id)) Invalidate(*now);
}

// ---------------------------------------------------------------------------------------------
// Keys. Esc anywhere in a window raises its CancelPressed (an edit box leaves it to the window);
// Enter clicks the focused button, else the default button, unless the control with the focus
// takes Enter itself (an icon list); an edit box reports every key before it acts on it.

void Win32Toolkit::ClickDefaultButton(Node& window) {
  Node* button = FindType(window.defaultButton, Type::Control);
  if (!button || !Shows(*button) || !IsWindowVisible(window.hwnd)) return;
  Activate(window.defaultButton, 0);
}

bool Win32Toolkit::PreTranslate(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  ControlId windowId = kNoControl;
  for (auto& [id, node] : nodes_)
    if (node->type == Type::Window && node->hwnd == root) windowId = id;
  if (windowId == kNoControl) return false;
  const int key = static_cast<int>(msg.wParam);
  // The control the key went to, when it is a window of its own.
  ControlId edit = kNoControl;
  bool wantsEnter = false;
  if (msg.hwnd != root) {
    for (auto& [id, node] : nodes_) {
      if (node->type != Type::Control || node->window != windowId) continue;
      if (node->hwnd == msg.hwnd && node->kind == ControlKind::EditBox) edit = id;
      if (node->list && node->list->hwnd() == msg.hwnd)
        wantsEnter = SendMessageW(msg.hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg)) &
                     (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    }
  }
  if (edit != kNoControl) {
    Raise(edit, EventKind::KeyPressed, key);
    if (!IsWindow(msg.hwnd)) return true;  // the handler destroyed the box
  }
  Node* window = FindType(windowId, Type::Window);
  if (!window) return true;
  if (key == VK_ESCAPE && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000)) {
    Raise(windowId, EventKind::CancelPressed);
    return true;
  }
  if (key != VK_RETURN || wantsEnter) return false;
  if (msg.hwnd == root) {
    Node* focused = FindType(window->focus, Type::Control);
    if (focused && Shows(*focused) &&
        (focused->kind == ControlKind::Button || focused->kind == ControlKind::ToggleButton ||
         focused->kind == ControlKind::RadioButton || focused->kind == ControlKind::CheckBox)) {
      Activate(window->focus, 0);
      return true;
    }
  }
  ClickDefaultButton(*window);
  return true;
}

LRESULT Win32Toolkit::SkinWindowMessage(ControlId id, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (MenuMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      if (Node* window = FindType(id, Type::Window)) PaintWindow(*window, dc, paint.rcPaint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: {
      // PrintWindow: the same picture as the screen's, into the caller's device.
      RECT client{};
      GetClientRect(hwnd, &client);
      if (Node* window = FindType(id, Type::Window)) PaintWindow(*window, reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, Ref(colour::kText));
      SetBkColor(dc, Ref(colour::kField));
      return reinterpret_cast<LRESULT>(skin_.Brush(colour::kField));
    }
    case WM_COMMAND:
      // An edit box's focus changes its frame's colour.
      if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS)
        if (Node* edit = FindType(static_cast<ControlId>(LOWORD(wParam)), Type::Control)) Invalidate(*edit);
      return 0;
    case WM_LBUTTONDOWN:
      MousePress(id, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      MouseRelease(id, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(id, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSELEAVE:
      if (Node* window = FindType(id, Type::Window)) {
        window->trackingMouse = false;
        if (Node* before = Find(window->hover)) Invalidate(*before);
        window->hover = kNoControl;
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (Node* window = FindType(id, Type::Window); window && reinterpret_cast<HWND>(lParam) != hwnd) {
        if (Node* before = Find(window->pressing)) Invalidate(*before);
        window->pressing = kNoControl;
      }
      return 0;
    case WM_MOVE:
      Raise(id, EventKind::Moved);
      return 0;
    case WM_CLOSE: {
      // The toolkit decides: a modal run ends, any other window is destroyed with its events.
      Node* window = FindType(id, Type::Window);
      if (window && window->modal)
        EndModal(id);
      else if (window)
        DestroyWindowUi(id);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------------------------

ControlId Win32Toolkit::CreateWindow(const WindowSpec& layout) {
  CheckUi("CreateWindow");
  Node* owner = FindType(layout.owner, Type::Window);
  auto node = std::make_unique<Node>();
  node->type = Type::Window;
  node->name = layout.name;
  node->text = layout.title;
  node->rect = Rect{0, 0, layout.width, layout.height};
  node->owner = owner ? layout.owner : kNoControl;
  Node* made = node.get();
  const ControlId id = Add(std::move(node));
  made->window = id;
  // Borderless and fixed in size; one with a task-bar entry has a button there, minimizes to it and
  // takes the system menu of its button.
  const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
  const DWORD exStyle = layout.taskbarEntry ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
  made->hwnd = CreateWindowExW(exStyle, kWindowClass, WideFromGbk(layout.title).c_str(), style, CW_USEDEFAULT,
                               CW_USEDEFAULT, layout.width * ratio_, layout.height * ratio_,
                               owner ? owner->hwnd : nullptr, nullptr, GetModuleHandleW(nullptr), this);
  SetWindowLongPtrW(made->hwnd, 0, static_cast<LONG_PTR>(id));
  return id;
}

void Win32Toolkit::PlaceBeforeFirstShow(Node& window) {
  if (window.placed) return;
  window.placed = true;
  Node* owner = FindType(window.owner, Type::Window);
  if (!owner) return;
  RECT around{}, mine{};
  GetWindowRect(owner->hwnd, &around);
  GetWindowRect(window.hwnd, &mine);
  const int width = mine.right - mine.left, height = mine.bottom - mine.top;
  SetWindowPos(window.hwnd, nullptr, around.left + (around.right - around.left - width) / 2,
               around.top + (around.bottom - around.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Toolkit::ShowWindow(ControlId window, bool visible) {
  CheckUi("ShowWindow");
  Node* node = FindType(window, Type::Window);
  if (!node) return;
  if (!visible) {
    ::ShowWindow(node->hwnd, SW_HIDE);
    return;
  }
  PlaceBeforeFirstShow(*node);
  ::ShowWindow(node->hwnd, SW_SHOW);
  SetWindowPos(node->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The window paints before the call returns; a window system that maps it later is waited for,
// for up to `waitMs`, handling only what is not the user's input.
void Win32Toolkit::PaintShown(ControlId window, int waitMs) {
  Node* node = FindType(window, Type::Window);
  if (!node || !IsWindowVisible(node->hwnd)) return;
  RedrawWindow(node->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(0, waitMs));
  MSG msg;
  while (GetTickCount64() < deadline &&
         PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool Win32Toolkit::StartModal(ControlId window, std::function<void()> ended) {
  Node* node = FindType(window, Type::Window);
  if (!node) return false;
  if (!node->modal) {
    // Every other window of the program waits while this one runs, as the system's dialogs do
    // with their owner.
    node->modal = true;
    node->disabledByModal.clear();
    for (auto& [id, other] : nodes_) {
      if (other->type != Type::Window || id == window || !other->hwnd || !IsWindowEnabled(other->hwnd)) continue;
      EnableWindow(other->hwnd, FALSE);
      node->disabledByModal.push_back(other->hwnd);
    }
  }
  node->modalEnds.push_back(std::move(ended));
  PlaceBeforeFirstShow(*node);
  ::ShowWindow(node->hwnd, SW_SHOW);
  SetForegroundWindow(node->hwnd);
  ::SetFocus(node->hwnd);
  return true;
}

void Win32Toolkit::RunModal(ControlId window) {
  CheckUi("RunModal");
  bool ended = false;
  if (!StartModal(window, [&ended] { ended = true; })) return;
  while (!ended && !quitRequested_ && PumpOne()) {
  }
  // Quit ends the loop without ending the run: it ends here.
  EndModal(window);
}

void Win32Toolkit::EndModal(ControlId window) {
  Node* node = FindType(window, Type::Window);
  if (!node || !node->modal) return;
  node->modal = false;
  // The others are enabled before this one hides, so that the system activates one of them.
  for (HWND other : node->disabledByModal)
    if (IsWindow(other)) EnableWindow(other, TRUE);
  node->disabledByModal.clear();
  ::ShowWindow(node->hwnd, SW_HIDE);
  auto ends = std::move(node->modalEnds);
  node->modalEnds.clear();
  for (auto& end : ends) end();
}

void Win32Toolkit::CloseModal(ControlId window) {
  CheckUi("CloseModal");
  Node* node = FindType(window, Type::Window);
  if (!node) return;
  if (node->modal)
    EndModal(window);
  else
    ::ShowWindow(node->hwnd, SW_HIDE);
}

void Win32Toolkit::DestroyWindow(ControlId window) {
  CheckUi("DestroyWindow");
  DestroyWindowUi(window);
}

void Win32Toolkit::DestroyWindowUi(ControlId window) {
  if (!FindType(window, Type::Window)) return;
  Raise(window, EventKind::Destroying);
  if (!FindType(window, Type::Window)) return;  // the handler destroyed it already
  // Owned windows end with their owner.
  std::vector<ControlId> owned;
  for (const auto& [id, other] : nodes_)
    if (other->type == Type::Window && other->owner == window) owned.push_back(id);
  for (ControlId id : owned) DestroyWindowUi(id);
  if (FindType(window, Type::Window) && FindType(window, Type::Window)->modal) EndModal(window);
  Node* node = FindType(window, Type::Window);
  if (!node) return;
  HWND hwnd = node->hwnd;
  EraseWindowNodes(window);
  // A handler's own control may be in the message that led here: the window procedure touches
  // nothing of the window once its handler returns.
  if (hwnd && IsWindow(hwnd)) ::DestroyWindow(hwnd);
}

void Win32Toolkit::EraseWindowNodes(ControlId window) {
  std::vector<ControlId> gone;
  for (auto& [id, node] : nodes_)
    if (node->window == window && (node->type == Type::Window || node->type == Type::Control)) gone.push_back(id);
  // The child windows go before the window that holds them.
  for (ControlId id : gone) {
    Node& node = *nodes_.at(id);
    node.list.reset();
    node.web.reset();
  }
  for (ControlId id : gone) {
    handlers_.erase(id);
    nodes_.erase(id);
  }
}

void Win32Toolkit::SetDefaultButton(ControlId window, ControlId button) {
  CheckUi("SetDefaultButton");
  if (Node* node = FindType(window, Type::Window)) node->defaultButton = button;
}

bool Win32Toolkit::WindowExists(ControlId window) {
  CheckUi("WindowExists");
  return FindType(window, Type::Window) != nullptr;
}

void Win32Toolkit::MinimizeWindow(ControlId window) {
  CheckUi("MinimizeWindow");
  if (Node* node = FindType(window, Type::Window)) ::ShowWindow(node->hwnd, SW_MINIMIZE);
}

void Win32Toolkit::MoveWindow(ControlId window, int screenX, int screenY) {
  CheckUi("MoveWindow");
  Node* node = FindType(window, Type::Window);
  if (!node) return;
  node->placed = true;
  SetWindowPos(node->hwnd, nullptr, screenX * ratio_, screenY * ratio_, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Win32Toolkit::WindowRect(ControlId window) {
  CheckUi("WindowRect");
  Node* node = FindType(window, Type::Window);
  if (!node) return Rect{};
  RECT r{};
  GetWindowRect(node->hwnd, &r);
  return Rect{r.left / ratio_, r.top / ratio_, (r.right - r.left) / ratio_, (r.bottom - r.top) / ratio_};
}

// The system moves the window as it moves one by its caption, until the button is released.
void Win32Toolkit::BeginWindowDrag(ControlId window) {
  CheckUi("BeginWindowDrag");
  Node* node = FindType(window, Type::Window);
  if (!node || !(GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000)) return;
  node->pressing = kNoControl;
  ReleaseCapture();
  SendMessageW(node->hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

}  // namespace talvane::win32
