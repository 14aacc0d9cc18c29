#pragma once
// The icon list on Win32: a child window of its own class, painted by the program (double
// buffered), with items of one size in rows, left to right, the gap between them in both
// directions, scrolled up and down with a vertical scroll bar and the mouse wheel; each item is
// painted from the cells defined for the list, in the order they were defined. It behaves as the
// Qt back-end's icon list does (src/platform/qt/icon_list.cpp): hover and current-item frames,
// a click (press and release on the same item) makes the item current and raises ItemClicked, a
// right click ItemRightClicked; with the focus, the arrow keys move the current item (up and down
// by a row), Home and End to the first and the last, Enter raises ItemActivated (the list answers
// WM_GETDLGCODE for Enter and the arrows, so the window's default button does not take them).
//
// Coordinates given to it are layout pixels; the list scales them by the screen's ratio itself.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pictures.h"
#include "platform/toolkit.h"

namespace talvane::win32 {

// An image list's pictures. A cell keeps the store it was set from, so clearing an image list gives
// it a new store and leaves the pictures already set in place.
struct ImageStore {
  std::vector<Picture> images;
  const Picture* At(int index) const {
    return index >= 0 && index < static_cast<int>(images.size()) ? &images[index] : nullptr;
  }
};

// The font of a text cell: a family (UTF-16; the toolkit has already put its fallback in place of
// one that is not installed), a height in layout pixels, bold or not.
struct CellFont {
  std::wstring family;
  int pixelSize = 12;
  bool bold = false;
};

class IconList {
 public:
  static constexpr int kDefaultGap = 8;
  // Raised with ItemClicked, ItemRightClicked or ItemActivated and the item number from 1.
  using Raiser = std::function<void(EventKind, int)>;

  // Makes the list's window, hidden, at `rect` (layout pixels) in `parent`, with the control id
  // `childId` (GetDlgCtrlID). `background` fills what no item covers.
  IconList(HWND parent, int childId, const Rect& rect, int ratio, COLORREF background, Raiser raise);
  ~IconList();  // destroys the window
  IconList(const IconList&) = delete;
  IconList& operator=(const IconList&) = delete;

  HWND hwnd() const;

  void SetItemSize(int width, int height);
  void SetGap(int gap);
  // Removes the items and the cell definitions and scrolls back to the top.
  void Clear();
  // Cells are numbered from 1 in the order they are defined.
  int DefinePicture(const Rect& place, bool stretched);
  int DefineText(const Rect& place, const CellFont& font, const Rgba& color, TextAlign align);
  int Append();  // the new item's number, from 1; appending many lays them out once, after the last
  int Count() const;
  // Out-of-range items, cells or indices are ignored; an index the store does not hold clears the cell.
  void SetPicture(int item, int cell, std::shared_ptr<const ImageStore> store, int index);
  void ClearPicture(int item, int cell);
  void SetText(int item, int cell, std::wstring text);
  // The current item, framed: 0 for none; scrolls the item into view.
  void Select(int item);
  int Selected() const;
  void Redraw();

  // The number (from 1) of the item under a point of the window's client area (screen pixels),
  // 0 for the gaps and beyond; the item's rectangle in the client area. For tests.
  int ItemAt(POINT client) const;
  RECT ItemRect(int item) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace talvane::win32
