// The page tabs down the left edge, as the window draws them, and the toolkit's tab control
// calls. Pages 0..count-1 fill the whole control, so a control placed at x,y within a page stands
// at x,y of the tab control; page p's button runs 45 pixels down from y = 45p - 42 at x 8..160,
// beside the marker the program draws at the window's left edge. Page 0 has no button.
#include <algorithm>

#include "internal/win32_toolkit.h"
#include "platform/windows/wide_text.h"

namespace talvane::win32 {
namespace {

constexpr int kButtonLeft = 8, kButtonWidth = 152, kButtonHeight = 45, kContentLeft = 168;

}  // namespace

RECT Win32Toolkit::PageButtonRect(const RECT& tabs, int page) const {
  const int top = kButtonHeight * page - 42;
  return RECT{tabs.left + kButtonLeft * ratio_, tabs.top + top * ratio_,
              tabs.left + (kButtonLeft + kButtonWidth) * ratio_, tabs.top + (top + kButtonHeight) * ratio_};
}

// Below the pages: the button column, a dark veil over the window's background picture. Above
// them: the buttons. A tab control of one page has neither: its page is the whole control.
void Win32Toolkit::PaintTabs(HDC dc, const Node& tabs, const RECT& place, bool below) {
  if (tabs.pageCount < 2) return;
  if (below) {
    skin_.Fill(
        dc, RECT{place.left + kButtonLeft * ratio_, place.top, place.left + (kContentLeft - 2) * ratio_, place.bottom},
        colour::kTabColumn);
    skin_.Fill(dc,
               RECT{place.left + (kContentLeft - 2) * ratio_, place.top, place.left + (kContentLeft - 1) * ratio_,
                    place.bottom},
               colour::kTabRule);
    return;
  }
  const Node* window = Find(tabs.window);
  FontKey key = tabs.hasFont ? tabs.font : skin_.DefaultFont();
  key.bold = true;
  for (int page = 1; page < tabs.pageCount; ++page) {
    const RECT button = PageButtonRect(place, page);
    const bool hover = window && window->hover == tabs.id && window->hoverPage == page;
    const bool current = page == tabs.current;
    if (hover)
      skin_.Fill(dc, button, colour::kPageHover);
    else if (current)
      skin_.Fill(dc, button, colour::kPageCurrent);
    RECT text = button;
    text.left += 22 * ratio_;
    const Rgba ink = current ? colour::kAccent : hover ? Rgba{255, 255, 255} : colour::kPageText;
    skin_.Text(dc, tabs.captions[static_cast<size_t>(page)], text, ink, skin_.Font(key), DT_LEFT | DT_NOPREFIX);
  }
}

void Win32Toolkit::SetCurrentPageUi(Node& tabs, int page) {
  if (page < 0 || page >= tabs.pageCount || page == tabs.current) return;
  tabs.current = page;
  SyncChildWindows(tabs.window);
}

// The user's choice of another page; choosing the current page changes nothing.
void Win32Toolkit::ChoosePage(ControlId tab, int page) {
  Node* tabs = FindControlKind(tab, ControlKind::TabControl);
  if (!tabs || page == tabs->current) return;
  SetCurrentPageUi(*tabs, page);
  Raise(tab, EventKind::PageChanged, page);
}

void Win32Toolkit::SetCurrentPage(ControlId tab, int page) {
  CheckUi("SetCurrentPage");
  if (Node* tabs = FindControlKind(tab, ControlKind::TabControl)) SetCurrentPageUi(*tabs, page);
}

int Win32Toolkit::CurrentPage(ControlId tab) {
  CheckUi("CurrentPage");
  Node* tabs = FindControlKind(tab, ControlKind::TabControl);
  return tabs ? tabs->current : -1;
}

void Win32Toolkit::SetPageCaption(ControlId tab, int page, std::string_view caption) {
  CheckUi("SetPageCaption");
  Node* tabs = FindControlKind(tab, ControlKind::TabControl);
  if (!tabs || page <= 0 || page >= tabs->pageCount) return;
  tabs->captions[static_cast<size_t>(page)] = WideFromGbk(caption);
  Invalidate(*tabs);
}

// The control leaves its container for the page, and lies above what the page holds.
void Win32Toolkit::PlaceOnPage(ControlId tab, int page, ControlId control, int x, int y) {
  CheckUi("PlaceOnPage");
  Node* tabs = FindControlKind(tab, ControlKind::TabControl);
  Node* node = FindType(control, Type::Control);
  if (!tabs || !node || page < 0 || page >= tabs->pageCount || node->window != tabs->window || node == tabs) return;
  for (const Node* up = tabs; up && up->type == Type::Control; up = Find(up->parent))
    if (up == node) return;  // a container cannot go inside itself
  Invalidate(*node);
  if (Node* before = Find(node->parent)) std::erase(before->children, control);
  tabs->children.push_back(control);
  node->parent = tab;
  node->page = page;
  node->rect.x = x;
  node->rect.y = y;
  SyncChildWindows(node->window);
}

}  // namespace talvane::win32
