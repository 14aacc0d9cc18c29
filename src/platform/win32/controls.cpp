// The controls: those the window draws (labels, picture boxes, buttons and toggle buttons, radio
// and check boxes, the progress bar, frames), the edit box (the system's edit control in the
// skin's colours), and the toolkit's control calls, which every kind of control shares.
#include <algorithm>

#include "internal/win32_toolkit.h"
#include "platform/windows/wide_text.h"

namespace talvane::win32 {
namespace {

// Subclass procedure for edit boxes. It finds its toolkit through the "TalvaneToolkit" property
// that CreateControl sets, and it finds the control's id through GetDlgCtrlID, because
// CreateControl passes the id as the child's menu handle. Once EditMessage has removed the
// property on WM_NCDESTROY, messages go to DefWindowProcW.
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* kit = reinterpret_cast<Win32Toolkit*>(GetPropW(hwnd, L"TalvaneToolkit"));
  const auto id = static_cast<ControlId>(GetDlgCtrlID(hwnd));
  if (kit) return kit->EditMessage(id, hwnd, message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// These are the four kinds PaintButton and PaintCheck draw. SetPicture also accepts a picture for
// each of them, besides labels and picture boxes.
bool IsButtonLike(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::ToggleButton || kind == ControlKind::RadioButton ||
         kind == ControlKind::CheckBox;
}

// A GBK text as the system shows it: line breaks as single ones.
std::wstring Shown(std::string_view gbk) {
  // Converts to wide text, then removes the '\r' of each "\r\n" pair. For example, "a\r\nb\r\nc"
  // becomes "a\nb\nc". The search resumes at the position that now holds '\n', so no pair is
  // skipped.
  std::wstring text = WideFromGbk(gbk);
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at)) text.erase(at, 1);
  return text;
}

}  // namespace

// Runs the edit box's original procedure (kept in editProc) for almost every message. Without a
// live edit node it falls back to DefWindowProcW.
LRESULT Win32Toolkit::EditMessage(ControlId edit, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Node* node = FindControlKind(edit, ControlKind::EditBox);
  const WNDPROC base = node ? node->editProc : nullptr;
  if (!base) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_LBUTTONDOWN) {
    // The original procedure runs first, so the edit has taken the press before the Clicked
    // handler sees the event.
    const LRESULT result = CallWindowProcW(base, hwnd, message, wParam, lParam);
    Raise(edit, EventKind::Clicked);
    return result;
  }
  if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;  // no beep: the window has them
  if (message == WM_NCDESTROY) {
    // Removing the property and restoring the original procedure before the final call means no
    // later message reaches EditProc with a toolkit pointer.
    RemovePropW(hwnd, L"TalvaneToolkit");
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
  }
  return CallWindowProcW(base, hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Painting.

HFONT Win32Toolkit::FontOf(const Node& node) {
  // Starts from the control's own font (from SetFont) or the skin's default. A label style then
  // replaces the pixel size only when it is positive, and always replaces bold. For example, a
  // style of pixelSize 0 with bold=true keeps SetFont's size but draws bold.
  FontKey key = node.hasFont ? node.font : skin_.DefaultFont();
  if (node.styled) {
    if (node.style.pixelSize > 0) key.pixelSize = node.style.pixelSize;
    key.bold = node.style.bold;
  }
  return skin_.Font(key);
}

void Win32Toolkit::PaintLabel(HDC dc, const Node& node, const RECT& r) {
  // The fill comes first, then the picture, then the text, so text lies over any picture. A
  // transparent label, or one with no SetColor, gets no fill.
  if (!node.transparent && node.hasColor) skin_.Fill(dc, r, node.color);
  if (!node.picture.empty()) DrawPicture(dc, node.picture, r);
  // A label with no SetLabelStyle aligns its text left.
  const UINT across = !node.styled || node.style.align == TextAlign::Left ? DT_LEFT
                      : node.style.align == TextAlign::Center             ? DT_CENTER
                                                                          : DT_RIGHT;
  skin_.Text(dc, Shown(node.text), r, colour::kText, FontOf(node), across | DT_NOPREFIX);
}

void Win32Toolkit::PaintButton(HDC dc, const Node& node, const RECT& r, bool hover, bool down) {
  // The checked flag is shared by toggle buttons, radio buttons and check boxes. A pressed toggle
  // button stays lit like a button held down.
  const bool lit = down || node.checked;
  const Rgba fill = lit ? colour::kAccent : hover ? colour::kButtonHover : colour::kButton;
  const Rgba border = lit ? colour::kAccentBorder : hover ? colour::kAccent : colour::kButtonBorder;
  skin_.Box(dc, r, fill, border, 3);
  if (!node.picture.empty()) DrawPicture(dc, node.picture, r);
  // Text is kept 7 layout pixels from each side. At ratio_ 2 that is 14 screen pixels.
  RECT inside{r.left + 7 * ratio_, r.top, r.right - 7 * ratio_, r.bottom};
  skin_.Text(dc, Shown(node.text), inside, lit ? colour::kOnAccent : colour::kText, FontOf(node),
             DT_CENTER | DT_NOPREFIX);
}

void Win32Toolkit::PaintCheck(HDC dc, const Node& node, const RECT& r, bool hover) {
  // The indicator is 14 layout pixels square and centred vertically. For example, in a rectangle
  // 24 pixels tall at ratio 1, top = (24 - 14) / 2 = 5.
  const int side = 14 * ratio_;
  const int top = r.top + (r.bottom - r.top - side) / 2;
  const RECT box{r.left, top, r.left + side, top + side};
  const Rgba fill = node.checked ? colour::kAccent : colour::kField;
  const Rgba border = node.checked ? colour::kAccentBorder : hover ? colour::kAccent : colour::kIndicatorBorder;
  // Radio buttons pass 7 as Box's last argument, while check boxes pass 0. The text starts 6
  // layout pixels right of the indicator.
  skin_.Box(dc, box, fill, border, node.kind == ControlKind::RadioButton ? 7 : 0);
  RECT text{box.right + 6 * ratio_, r.top, r.right, r.bottom};
  skin_.Text(dc, Shown(node.text), text, colour::kText, FontOf(node), DT_LEFT | DT_NOPREFIX);
}

void Win32Toolkit::PaintFrame(HDC dc, const Node& node, const RECT& r) {
  skin_.Box(dc, r, colour::kFrame, colour::kFrameBorder, 4);
  // A frame without text draws only its box.
  if (node.text.empty()) return;
  HFONT font = FontOf(node);
  // The title occupies a strip 20 layout pixels tall along the top, starting 8 pixels in, and is
  // drawn in the accent colour.
  RECT title{r.left + 8 * ratio_, r.top, r.right, r.top + 20 * ratio_};
  skin_.Text(dc, Shown(node.text), title, colour::kAccent, font, DT_LEFT | DT_NOPREFIX);
}

void Win32Toolkit::PaintProgress(HDC dc, const Node& node, const RECT& r) {
  skin_.Box(dc, r, colour::kField, colour::kButtonBorder, 3);
  // The bar fills the width inside a one-pixel border, with integer division. For example, a
  // rectangle 202 pixels wide at 50 gives 200 * 50 / 100 = 100. At 0 nothing is filled.
  const int width = (r.right - r.left - 2) * std::clamp(node.progress, 0, 100) / 100;
  if (width > 0) skin_.Fill(dc, RECT{r.left + 1, r.top + 1, r.left + 1 + width, r.bottom - 1}, colour::kAccent);
}

void Win32Toolkit::PaintEditFrame(HDC dc, const Node& node, const RECT& r) {
  // The system edit control draws the text; this draws only the surrounding box. Its border turns
  // to the accent colour while the edit holds the keyboard focus.
  const bool focused = node.hwnd && GetFocus() == node.hwnd;
  skin_.Box(dc, r, colour::kField, focused ? colour::kAccent : colour::kButtonBorder, 3);
}

// ---------------------------------------------------------------------------------------------

ControlId Win32Toolkit::CreateControl(const ControlSpec& layout) {
  // The parent must be a window, a frame or a tab control; otherwise nothing is made. The node
  // records the parent's window, so FindControl finds controls nested in frames by window.
  CheckUi("CreateControl");
  Node* parent = Find(layout.parent);
  if (!parent || (parent->type != Type::Window && parent->type != Type::Control)) return kNoControl;
  if (parent->type == Type::Control && parent->kind != ControlKind::Frame && parent->kind != ControlKind::TabControl)
    return kNoControl;
  Node* window = FindType(parent->window, Type::Window);
  if (!window) return kNoControl;
  auto node = std::make_unique<Node>();
  node->kind = layout.kind;
  node->window = parent->window;
  node->parent = layout.parent;
  // Only children of a tab control have a page, clamped to the existing pages. For example, page 5
  // of a 3-page tab becomes 2. Every other control gets -1 whatever the layout says.
  node->page = parent->kind == ControlKind::TabControl && parent->type == Type::Control
                   ? std::clamp(layout.page, 0, std::max(0, parent->pageCount - 1))
                   : -1;
  node->name = layout.name;
  node->text = layout.text;
  node->rect = layout.rect;
  // The layout name goes to DecodePicture with every picture this control decodes.
  node->pictureFor = layout.name;
  if (layout.kind == ControlKind::TabControl) {
    // A tab control has at least one page, with one caption slot per page.
    node->pageCount = std::max(1, layout.pageCount);
    node->captions.resize(static_cast<size_t>(node->pageCount));
  }
  Node* made = node.get();
  const ControlId id = Add(std::move(node));
  // The parent's child list is what SetCheckedUi walks to find radio siblings.
  parent->children.push_back(id);
  const RECT r = ScreenRectInWindow(*made);
  const RECT childRect{r.left, r.top, r.right, r.bottom};
  switch (layout.kind) {
    case ControlKind::EditBox: {
      // Only the edit box, icon list and web view get a system window or helper object. All other
      // kinds exist only as nodes that their window paints.
      made->hwnd = CreateWindowExW(
          0, L"EDIT", WideFromGbk(layout.text).c_str(), WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL,
          r.left, r.top, r.right - r.left, r.bottom - r.top, window->hwnd,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
      SendMessageW(made->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(skin_.Font(skin_.DefaultFont())), FALSE);
      // The property is set before the procedure is swapped, so EditProc can find the toolkit from
      // its first message. editProc keeps the previous procedure for EditMessage to forward to.
      SetPropW(made->hwnd, L"TalvaneToolkit", this);
      made->editProc =
          reinterpret_cast<WNDPROC>(SetWindowLongPtrW(made->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
      break;
    }
    case ControlKind::IconList: {
      const RECT place = LayoutRectInWindow(*made);
      // The icon list gets its position in layout pixels, its layout width and height, and ratio_.
      // The web view below gets the scaled screen rectangle.
      made->list = std::make_unique<IconList>(
          window->hwnd, id, Rect{place.left, place.top, layout.rect.width, layout.rect.height}, ratio_,
          Ref(colour::kList), [this, id](EventKind kind, int item) { Raise(id, kind, item); });
      break;
    }
    case ControlKind::WebView:
      made->web = std::make_unique<WebView>(window->hwnd, id, childRect, Ref(colour::kWindow), [this, id](bool loaded) {
        Raise(id, EventKind::PageLoaded, loaded ? 1 : 0);
      });
      break;
    default:
      break;
  }
  // A control made later lies above the child windows made before it (CutCoveredChildWindows).
  SyncChildWindows(made->window);
  Invalidate(*made);
  return id;
}

ControlId Win32Toolkit::FindControl(ControlId window, std::string_view name) {
  CheckUi("FindControl");
  // A linear scan that returns the first control with this name in nodes_ order; kNoControl when
  // none matches.
  for (const auto& [id, node] : nodes_)
    if (node->type == Type::Control && node->window == window && node->name == name) return id;
  return kNoControl;
}

void Win32Toolkit::SetText(ControlId id, std::string_view text) {
  CheckUi("SetText");
  Node* node = Find(id);
  if (!node || (node->type != Type::Window && node->type != Type::Control)) return;
  // The text is stored for every control. A window also gets it as its system caption and is not
  // invalidated.
  node->text = std::string(text);
  if (node->type == Type::Window) {
    SetWindowTextW(node->hwnd, WideFromGbk(text).c_str());
    return;
  }
  if (node->kind == ControlKind::EditBox && node->hwnd) SetWindowTextW(node->hwnd, WideFromGbk(text).c_str());
  Invalidate(*node);
}

std::string Win32Toolkit::Text(ControlId id) {
  CheckUi("Text");
  Node* node = Find(id);
  if (!node) return {};
  // An edit box is read from the system control, because the user may have typed since SetText.
  // The buffer has one extra slot for the terminator and is then cut to the count copied.
  if (node->type == Type::Control && node->kind == ControlKind::EditBox && node->hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(node->hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(node->hwnd, text.data(), static_cast<int>(text.size()))));
    return GbkFromWide(text);
  }
  return node->text;
}

void Win32Toolkit::SetVisible(ControlId id, bool visible) {
  CheckUi("SetVisible");
  Node* node = Find(id);
  if (!node) return;
  // Windows go through ShowWindow. For controls, an unchanged state does nothing, and a change
  // re-syncs the window's child windows.
  if (node->type == Type::Window) return ShowWindow(id, visible);
  if (node->type != Type::Control || node->visible == visible) return;
  node->visible = visible;
  SyncChildWindows(node->window);
}

bool Win32Toolkit::IsVisible(ControlId id) {
  CheckUi("IsVisible");
  Node* node = Find(id);
  if (!node) return false;
  if (node->type == Type::Window) return IsWindowVisible(node->hwnd);
  return node->type == Type::Control && node->visible;
}

// Pictures for a control are sized by its layout rectangle. DecodePicture scales that by ratio_.
Size Win32Toolkit::PicturePlace(const Node& node) const { return Size{node.rect.width, node.rect.height}; }

void Win32Toolkit::SetRect(ControlId id, const Rect& rect) {
  CheckUi("SetRect");
  Node* node = Find(id);
  if (!node) return;
  if (node->type == Type::Window) {
    // A window's stored rectangle keeps only its size, at origin 0,0. The position and size are
    // passed to the system scaled by ratio_.
    node->placed = true;
    node->rect = Rect{0, 0, rect.width, rect.height};
    SetWindowPos(node->hwnd, nullptr, rect.x * ratio_, rect.y * ratio_, rect.width * ratio_, rect.height * ratio_,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (node->type != Type::Control) return;
  // The old area is invalidated before the rectangle changes, so it gets repainted.
  Invalidate(*node);
  node->rect = rect;
  SyncChildWindows(node->window);
}

Rect Win32Toolkit::ControlRect(ControlId id) {
  CheckUi("ControlRect");
  Node* node = Find(id);
  if (!node) return Rect{};
  if (node->type == Type::Window) return WindowRect(id);
  return node->type == Type::Control ? node->rect : Rect{};
}

void Win32Toolkit::SetTop(ControlId id, int top) {
  CheckUi("SetTop");
  Node* node = Find(id);
  if (!node) return;
  if (node->type == Type::Window) {
    // A window keeps its current x and moves only vertically.
    const Rect now = WindowRect(id);
    return MoveWindow(id, now.x, top);
  }
  if (node->type != Type::Control) return;
  Invalidate(*node);
  node->rect.y = top;
  // Controls with a system window, icon list, web view or children need their child windows
  // repositioned. A purely painted control only needs its new area invalidated.
  if (node->hwnd || node->list || node->web || !node->children.empty())
    SyncChildWindows(node->window);
  else
    Invalidate(*node);
}

void Win32Toolkit::SetColor(ControlId id, const Rgba& color) {
  CheckUi("SetColor");
  if (Node* node = FindType(id, Type::Control)) {
    node->color = color;
    node->hasColor = true;
    // Setting a colour also turns transparency off, so the fill shows.
    node->transparent = false;
    Invalidate(*node);
  }
}

void Win32Toolkit::SetTransparent(ControlId id, bool transparent) {
  CheckUi("SetTransparent");
  if (Node* node = FindType(id, Type::Control)) {
    node->transparent = transparent;
    Invalidate(*node);
  }
}

void Win32Toolkit::SetFont(ControlId id, std::string_view fontName, int fontSize, bool bold) {
  CheckUi("SetFont");
  Node* node = FindType(id, Type::Control);
  if (!node) return;
  // The point size becomes pixels through PointsToPixels. An edit box's system control is given
  // the font and redrawn at once.
  node->font = FontKey{skin_.Family(WideFromGbk(fontName)), PointsToPixels(fontSize), bold};
  node->hasFont = true;
  if (node->hwnd) SendMessageW(node->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(skin_.Font(node->font)), TRUE);
  Invalidate(*node);
}

void Win32Toolkit::SetLabelStyle(ControlId id, const LabelStyle& style) {
  CheckUi("SetLabelStyle");
  Node* node = FindControlKind(id, ControlKind::Label);
  if (!node) return;
  node->style = style;
  node->styled = true;
  Invalidate(*node);
}

void Win32Toolkit::SetPicture(ControlId id, std::string_view imageBytes) {
  CheckUi("SetPicture");
  Node* node = FindType(id, Type::Control);
  // Calls for any other kind of control are ignored.
  if (!node || (node->kind != ControlKind::PictureBox && node->kind != ControlKind::Label && !IsButtonLike(node->kind)))
    return;
  node->picture = DecodePicture(imageBytes, PicturePlace(*node), ratio_, node->pictureFor);
  Invalidate(*node);
}

// An image list reports the kept size of the picture at `index`, and any other node its own
// picture. An empty picture or an unknown id gives Size{}.
Size Win32Toolkit::PictureSize(ControlId id, int index) {
  Node* node = Find(id);
  if (!node) return Size{};
  if (node->type == Type::ImageList) {
    const Picture* picture = node->images ? node->images->At(index) : nullptr;
    return picture && !picture->empty() ? Size{picture->width(), picture->height()} : Size{};
  }
  return node->picture.empty() ? Size{} : Size{node->picture.width(), node->picture.height()};
}

void Win32Toolkit::SetCheckedUi(Node& node, bool checked) {
  // Radio buttons of one container (and page) are exclusive: checking one unchecks the others.
  if (checked && node.kind == ControlKind::RadioButton) {
    if (Node* parent = Find(node.parent)) {
      for (ControlId sibling : parent->children) {
        Node* other = Find(sibling);
        if (!other || other == &node || other->kind != ControlKind::RadioButton || other->page != node.page) continue;
        if (other->checked) {
          other->checked = false;
          Invalidate(*other);
        }
      }
    }
  }
  node.checked = checked;
  Invalidate(node);
}

// Toggle buttons store pressed in the same checked flag.
void Win32Toolkit::SetPressed(ControlId id, bool pressed) { SetChecked(id, pressed); }
bool Win32Toolkit::IsPressed(ControlId id) { return IsChecked(id); }

void Win32Toolkit::SetChecked(ControlId id, bool checked) {
  CheckUi("SetChecked");
  Node* node = FindType(id, Type::Control);
  // Other kinds are ignored, but IsChecked reads the flag of any control.
  if (node && (node->kind == ControlKind::ToggleButton || node->kind == ControlKind::RadioButton ||
               node->kind == ControlKind::CheckBox))
    SetCheckedUi(*node, checked);
}

bool Win32Toolkit::IsChecked(ControlId id) {
  CheckUi("IsChecked");
  Node* node = FindType(id, Type::Control);
  return node && node->checked;
}

void Win32Toolkit::SetFocus(ControlId id) {
  CheckUi("SetFocus");
  Node* node = Find(id);
  if (!node) return;
  if (node->type == Type::Window) {
    // A window is brought to the foreground as well as focused.
    SetForegroundWindow(node->hwnd);
    ::SetFocus(node->hwnd);
    return;
  }
  Node* window = FindType(node->window, Type::Window);
  if (!window) return;
  // A control with its own system window takes the system focus directly. A painted control is
  // recorded as the window's focus, and the window takes the system focus instead.
  if (HWND own = HandleOf(id)) {
    ::SetFocus(own);
    return;
  }
  window->focus = id;
  ::SetFocus(window->hwnd);
}

void Win32Toolkit::SetProgress(ControlId id, int percent) {
  CheckUi("SetProgress");
  if (Node* node = FindControlKind(id, ControlKind::ProgressBar)) {
    // Out-of-range values are clamped. For example, 150 is stored as 100 and -5 as 0.
    node->progress = std::clamp(percent, 0, 100);
    Invalidate(*node);
  }
}

}  // namespace talvane::win32
