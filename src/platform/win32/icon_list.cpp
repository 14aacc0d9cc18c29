// The icon list's window: its rows laid out from the item size, the gap and the client width,
// painted into a buffer of its own, hit-tested for the mouse, moved through by the keys.
#include "internal/icon_list.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

namespace talvane::win32 {
namespace {

// Registered under this name by RegisterOnce and named again by the constructor's CreateWindowExW,
// so the two always agree.
constexpr wchar_t kClassName[] = L"TalvaneIconList";
// Posted once after a run of appended items, which are laid out together when it arrives.
constexpr UINT kLayoutMessage = WM_APP + 0x1C0;

// The frames the Qt list draws: the current item's, the focus mark inside it, the hover frame.
constexpr COLORREF kCurrentFrame = RGB(255, 128, 0);
// The dashed mark inside the current item's frame, drawn only while the list has the keyboard
// focus.
constexpr COLORREF kFocusMark = RGB(255, 236, 200);
// White at alpha 90 of 255; FrameBlended premultiplies it before blending.
constexpr Rgba kHoverFrame{255, 255, 255, 90};

// Declared ahead so RegisterOnce can name it as the class's procedure.
LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The function-local static registers the class on the first call only, however many lists are
// built; a failed registration is not tried again. No background brush is set, since WM_ERASEBKGND
// is swallowed and Paint fills the background itself.
void RegisterOnce() {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ListProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  (void)atom;
}

// A negative height makes the 32-bit DIB top-down; the pixel memory comes back in *bits, and the
// caller owns the bitmap and must DeleteObject it.
HBITMAP MakeDib(HDC dc, int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The stock DC_BRUSH takes the colour just set on the DC, so no brush object is made or freed for
// each fill.
void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  SetDCBrushColor(dc, color);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The four edges of `box`, `thickness` thick, inside it.
void FrameSolid(HDC dc, const RECT& box, int thickness, COLORREF color) {
  FillSolid(dc, {box.left, box.top, box.right, box.top + thickness}, color);
  FillSolid(dc, {box.left, box.bottom - thickness, box.right, box.bottom}, color);
  FillSolid(dc, {box.left, box.top + thickness, box.left + thickness, box.bottom - thickness}, color);
  FillSolid(dc, {box.right - thickness, box.top + thickness, box.right, box.bottom - thickness}, color);
}

// A translucent frame: one premultiplied pixel of the colour, blended over each edge.
void FrameBlended(HDC dc, const RECT& box, int thickness, const Rgba& color) {
  void* bits = nullptr;
  HBITMAP pixel = MakeDib(dc, 1, 1, &bits);
  if (!pixel) return;
  auto* p = static_cast<std::uint8_t*>(bits);
  // AC_SRC_ALPHA needs premultiplied colour: the hover white at alpha 90 is stored as 90, 90, 90,
  // 90, in blue, green, red, alpha order.
  p[0] = static_cast<std::uint8_t>(color.blue * color.alpha / 255);
  p[1] = static_cast<std::uint8_t>(color.green * color.alpha / 255);
  p[2] = static_cast<std::uint8_t>(color.red * color.alpha / 255);
  p[3] = color.alpha;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, pixel);
  // A constant alpha of 255 leaves only the pixel's own alpha; the 1×1 source is stretched over
  // each edge.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const RECT edges[] = {{box.left, box.top, box.right, box.top + thickness},
                        {box.left, box.bottom - thickness, box.right, box.bottom},
                        {box.left, box.top + thickness, box.left + thickness, box.bottom - thickness},
                        {box.right - thickness, box.top + thickness, box.right, box.bottom - thickness}};
  for (const RECT& e : edges) {
    // An edge with no area is skipped, as the side edges are when the box is no taller than twice
    // the thickness.
    if (e.right > e.left && e.bottom > e.top)
      AlphaBlend(dc, e.left, e.top, e.right - e.left, e.bottom - e.top, source, 0, 0, 1, 1, blend);
  }
  // The DC's first bitmap goes back in before the pixel is deleted, so the bitmap is never deleted
  // while selected.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(pixel);
}

// A dashed frame one line thick, the dashes `dash` long with gaps as long.
void FrameDashed(HDC dc, const RECT& box, int thickness, int dash, COLORREF color) {
  // Dashes repeat every 2 × dash, the last one cut at the box's edge: box 0–10 with dash 3 gives
  // dashes at 0–3 and 6–9.
  for (int x = box.left; x < box.right; x += 2 * dash) {
    const int end = std::min<int>(x + dash, box.right);
    FillSolid(dc, {x, box.top, end, box.top + thickness}, color);
    FillSolid(dc, {x, box.bottom - thickness, end, box.bottom}, color);
  }
  for (int y = box.top; y < box.bottom; y += 2 * dash) {
    const int end = std::min<int>(y + dash, box.bottom);
    FillSolid(dc, {box.left, y, box.left + thickness, end}, color);
    FillSolid(dc, {box.right - thickness, y, box.right, end}, color);
  }
}

// Everything the list's window holds; its window procedure reaches it through GWLP_USERDATA.
struct ListState {
  // One slot of the layout, shared by every item: a picture or a line of text at `place`, in
  // layout pixels from the item's corner. The font belongs to the cell and is deleted in
  // ClearCells.
  struct Cell {
    bool picture = false;
    Rect place;
    bool stretched = false;
    HFONT font = nullptr;
    Rgba color;
    TextAlign align = TextAlign::Left;
  };
  // One item's content for one cell; the shared store stays alive while any item refers to it, and
  // a null store or index -1 shows no picture.
  struct Value {
    std::shared_ptr<const ImageStore> store;
    int index = -1;
    std::wstring text;
  };
  using Item = std::vector<Value>;

  HWND hwnd = nullptr;
  // Screen pixels per layout pixel, at least 1; item sizes, the gap and cell places are multiplied
  // by it.
  int ratio = 1;
  COLORREF background = 0;
  // Called with the 1-based item for clicks, right clicks and activation.
  IconList::Raiser raise;

  std::vector<Cell> cells;
  std::vector<Item> items;
  int itemWidth = 0, itemHeight = 0, gap = IconList::kDefaultGap;  // layout pixels
  // Items are numbered from 1; 0 in any of these means none.
  int selected = 0, hover = 0, pressItem = 0;
  // The down message (WM_LBUTTONDOWN or WM_RBUTTONDOWN) of the press in progress, 0 when none, so
  // a release counts only with the same button.
  UINT pressButton = 0;
  // `scroll` is how far the client's top lies into the content; `content` is the rows' total
  // height without the last row's gap.
  int scroll = 0, content = 0;  // screen pixels
  // The part of the wheel's delta short of a notch, carried to the next message.
  int wheelRest = 0;
  // Bounds Relayout's re-entry through WM_SIZE, which SetScrollInfo can cause.
  int layoutDepth = 0;
  // While `layoutPending` is set a layout message is in the queue and InvalidateItem does nothing,
  // the full repaint of Relayout covering it; `trackingLeave` records a live TME_LEAVE request.
  bool layoutPending = false, trackingLeave = false;

  // The back buffer only grows; `bufferOld` is the DC's first bitmap, put back before the buffer
  // is deleted.
  HDC bufferDc = nullptr;
  HBITMAP buffer = nullptr;
  HGDIOBJ bufferOld = nullptr;
  int bufferWidth = 0, bufferHeight = 0;

  // IconList's destructor destroys the window before this runs, so only the fonts and the buffer
  // are left to free.
  ~ListState() {
    ClearCells();
    DropBuffer();
  }

  // Items hold their values by cell number, so Clear drops cells and items together.
  void ClearCells() {
    for (Cell& c : cells) {
      if (c.font) DeleteObject(c.font);
    }
    cells.clear();
  }

  // Returns at once without a buffer, so repeated calls are harmless.
  void DropBuffer() {
    if (!bufferDc) return;
    SelectObject(bufferDc, bufferOld);
    DeleteObject(buffer);
    DeleteDC(bufferDc);
    bufferDc = nullptr;
    buffer = nullptr;
    bufferWidth = bufferHeight = 0;
  }

  int Count() const { return static_cast<int>(items.size()); }
  // The step between neighbouring columns' left edges: width 64, gap 8 and ratio 2 give 144
  // pixels.
  int StrideX() const { return (itemWidth + gap) * ratio; }
  int StrideY() const { return (itemHeight + gap) * ratio; }

  RECT Client() const {
    RECT r{};
    if (hwnd) GetClientRect(hwnd, &r);
    return r;
  }

  // The gap is added to the width because the last column needs none after it: a client 280 wide
  // with the sizes above gives (280 + 16) / 144 = 2 columns. A zero item width returns 1 before
  // anything is divided.
  int Columns() const {
    if (itemWidth <= 0) return 1;
    return std::max(1, static_cast<int>((Client().right + gap * ratio) / StrideX()));
  }

  // Zero when all the content fits.
  int MaxScroll() const { return std::max(0, content - static_cast<int>(Client().bottom)); }

  // The item's box in content coordinates (the list's top at 0).
  RECT ContentRect(int item) const {
    // With 3 columns item 5 has index 4, so it sits in column 1 of row 1.
    const int index = item - 1, columns = Columns();
    const int left = (index % columns) * StrideX(), top = (index / columns) * StrideY();
    return {left, top, left + itemWidth * ratio, top + itemHeight * ratio};
  }

  // Null for an item or cell out of range; an item's values grow to the current cell count on
  // first use, so cells defined after items were appended still work. The pointer holds only until
  // that vector grows again.
  Value* ValueAt(int item, int cell) {
    if (item < 1 || item > Count() || cell < 1 || cell > static_cast<int>(cells.size())) return nullptr;
    Item& values = items[item - 1];
    if (static_cast<int>(values.size()) < cell) values.resize(cells.size());
    return &values[cell - 1];
  }

  // The box is moved into client coordinates by the scroll; the background is not erased, since
  // Paint fills it.
  void InvalidateItem(int item) {
    if (!hwnd || item < 1 || item > Count() || layoutPending) return;
    RECT box = ContentRect(item);
    OffsetRect(&box, 0, -scroll);
    InvalidateRect(hwnd, &box, FALSE);
  }

  void Relayout() {
    layoutPending = false;
    if (!hwnd) return;
    // Showing or hiding the scroll bar changes the client width, so the columns, and the window
    // lays out once more from WM_SIZE; that settles at once (fewer columns never need less room).
    if (layoutDepth > 2) return;
    // Rows round up: 7 items in 3 columns need 3 rows.
    ++layoutDepth;
    const int columns = Columns();
    const int rows = Count() == 0 ? 0 : (Count() + columns - 1) / columns;
    // For 3 rows at a stride of 144 with gap 8 and ratio 2: 432 − 16 = 416 pixels.
    content = rows == 0 ? 0 : rows * StrideY() - gap * ratio;
    // A list that shrank or a wider window cannot leave the view past the end.
    scroll = std::clamp(scroll, 0, MaxScroll());
    // The range 0 to content − 1 with a page as tall as the client hides the bar when all fits.
    SCROLLINFO info{sizeof info,
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    std::max(0, content - 1),
                    static_cast<UINT>(std::max<LONG>(1, Client().bottom)),
                    scroll,
                    0};
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    --layoutDepth;
    InvalidateRect(hwnd, nullptr, FALSE);
  }

  // Lets whatever reads the layout (painting, scrolling, EnsureVisible) catch up before the posted
  // message arrives.
  void LayOutIfPending() {
    if (layoutPending) Relayout();
  }

  // Clamps to the range and does nothing when the position is unchanged; the whole client is
  // repainted.
  void ScrollTo(int position) {
    LayOutIfPending();
    position = std::clamp(position, 0, MaxScroll());
    if (position == scroll) return;
    scroll = position;
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, scroll, 0};
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
  }

  // Scrolls no further than needed: an item above the view is brought to the top edge, one below
  // to the bottom edge.
  void EnsureVisible(int item) {
    LayOutIfPending();  // the scroll range has to include the item
    const RECT box = ContentRect(item);
    const int height = Client().bottom;
    if (box.top < scroll)
      ScrollTo(box.top);
    else if (box.bottom > scroll + height)
      ScrollTo(box.bottom - height);
  }

  // Takes client coordinates; 0 in a gap, past the last column or past the last item: with a
  // stride of 144 and items 128 wide, x = 130 falls in a gap.
  int ItemAt(POINT point) const {
    if (itemWidth <= 0 || itemHeight <= 0) return 0;
    const int x = point.x, y = point.y + scroll;
    if (x < 0 || y < 0) return 0;
    const int column = x / StrideX(), row = y / StrideY();
    if (x % StrideX() >= itemWidth * ratio || y % StrideY() >= itemHeight * ratio || column >= Columns()) return 0;
    const int index = row * Columns() + column;
    return index < Count() ? index + 1 : 0;
  }

  // An item out of range clears the selection. The view moves before the new item is invalidated,
  // so its box is taken at the new scroll.
  void SetSelected(int item) {
    const int before = selected;
    selected = item >= 1 && item <= Count() ? item : 0;
    InvalidateItem(before);
    if (selected) EnsureVisible(selected);
    InvalidateItem(selected);
  }

  // Unchanged hover repaints nothing, so moves within one item cost nothing.
  void SetHover(int item) {
    if (item == hover) return;
    InvalidateItem(hover);
    hover = item;
    InvalidateItem(hover);
  }

  // A buffer at least as large is kept, so a smaller window never reallocates; on failure no
  // buffer is left and Paint draws nothing.
  bool EnsureBuffer(HDC like, int width, int height) {
    if (bufferDc && bufferWidth >= width && bufferHeight >= height) return true;
    DropBuffer();
    void* bits = nullptr;
    bufferDc = CreateCompatibleDC(like);
    buffer = bufferDc ? MakeDib(like, width, height, &bits) : nullptr;
    if (!buffer) {
      if (bufferDc) DeleteDC(bufferDc);
      bufferDc = nullptr;
      return false;
    }
    bufferOld = SelectObject(bufferDc, buffer);
    bufferWidth = width;
    bufferHeight = height;
    return true;
  }

  // Paints `dirty` of the client area into `target`, through the buffer, so the items never
  // flicker over their background.
  void Paint(HDC target, RECT dirty) {
    LayOutIfPending();
    const RECT client = Client();
    // Only the part of the dirty area inside the client is painted.
    IntersectRect(&dirty, &dirty, &client);
    if (IsRectEmpty(&dirty) || !EnsureBuffer(target, client.right, client.bottom)) return;
    HDC dc = bufferDc;
    FillSolid(dc, dirty, background);
    if (itemWidth > 0 && itemHeight > 0 && Count() > 0) {
      const int columns = Columns();
      // Only rows under the dirty area are visited: scroll 300, dirty 0–200 and a stride of 144
      // give rows 2 to 3.
      const int firstRow = std::max(0, static_cast<int>((scroll + dirty.top) / StrideY()));
      const int lastRow = (scroll + dirty.bottom - 1) / StrideY();
      for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columns; ++column) {
          const int item = row * columns + column + 1;
          // The last row may be short.
          if (item > Count()) break;
          RECT box = ContentRect(item), shown;
          OffsetRect(&box, 0, -scroll);
          if (IntersectRect(&shown, &box, &dirty)) PaintItem(dc, item, box);
        }
      }
    }
    // Only the dirty area is copied out, so stale pixels elsewhere in the buffer never show.
    BitBlt(target, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, dc, dirty.left, dirty.top,
           SRCCOPY);
  }

  void PaintText(HDC dc, const Cell& cell, const std::wstring& text, RECT place) {
    // Fully transparent text draws nothing.
    if (cell.color.alpha == 0) return;
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                        (cell.align == TextAlign::Center  ? DT_CENTER
                         : cell.align == TextAlign::Right ? DT_RIGHT
                                                          : DT_LEFT);
    auto draw = [&](HDC into, RECT r) {
      HGDIOBJ oldFont = SelectObject(into, cell.font);
      SetBkMode(into, TRANSPARENT);
      SetTextColor(into, RGB(cell.color.red, cell.color.green, cell.color.blue));
      DrawTextW(into, text.c_str(), static_cast<int>(text.size()), &r, format);
      SelectObject(into, oldFont);
    };
    // Opaque text goes straight onto the buffer.
    if (cell.color.alpha == 255) {
      draw(dc, place);
      return;
    }
    // Text of a translucent colour: drawn over a copy of what is there, the copy then laid back
    // with the colour's alpha.
    const int width = place.right - place.left, height = place.bottom - place.top;
    // The copy holds the pixels already there, so after the text is drawn into it only the glyphs
    // differ; laid back at alpha 128, each glyph is half text colour, half what lay under it.
    // Without the layer the text is not drawn.
    void* bits = nullptr;
    HDC layer = CreateCompatibleDC(dc);
    HBITMAP pixels = layer ? MakeDib(dc, width, height, &bits) : nullptr;
    if (pixels) {
      HGDIOBJ old = SelectObject(layer, pixels);
      BitBlt(layer, 0, 0, width, height, dc, place.left, place.top, SRCCOPY);
      draw(layer, {0, 0, width, height});
      const BLENDFUNCTION blend{AC_SRC_OVER, 0, cell.color.alpha, 0};
      AlphaBlend(dc, place.left, place.top, width, height, layer, 0, 0, width, height, blend);
      SelectObject(layer, old);
      DeleteObject(pixels);
    }
    if (layer) DeleteDC(layer);
  }

  // Cells beyond the item's values draw nothing. Each cell is clipped to its place, and
  // SaveDC/RestoreDC keep that clip from reaching the next cell or the frames.
  void PaintItem(HDC dc, int item, const RECT& box) {
    const Item& values = items[item - 1];
    for (size_t c = 0; c < cells.size() && c < values.size(); ++c) {
      const Cell& cell = cells[c];
      const Value& value = values[c];
      const RECT place{box.left + cell.place.x * ratio, box.top + cell.place.y * ratio,
                       box.left + (cell.place.x + cell.place.width) * ratio,
                       box.top + (cell.place.y + cell.place.height) * ratio};
      if (place.right <= place.left || place.bottom <= place.top) continue;
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, place.left, place.top, place.right, place.bottom);
      if (cell.picture) {
        const Picture* picture = value.store ? value.store->At(value.index) : nullptr;
        if (picture && !picture->empty()) {
          if (cell.stretched) {
            DrawPicture(dc, *picture, place);
          } else {
            // As kept: its own size in layout pixels, at the cell's corner.
            const int scale = picture->pixelsPerLayoutPixel();
            DrawPicture(dc, *picture,
                        {place.left, place.top, place.left + picture->width() * ratio / scale,
                         place.top + picture->height() * ratio / scale});
          }
        }
      } else if (!value.text.empty() && cell.font) {
        PaintText(dc, cell, value.text, place);
      }
      RestoreDC(dc, saved);
    }
    // Frames are drawn over the cells; the current item's frame wins over the hover frame.
    if (item == selected) {
      FrameSolid(dc, box, 2 * ratio, kCurrentFrame);
      // With the keyboard's focus the current item carries a second, light frame inside, so the
      // item the arrows and Enter act on stands out on the dark skin.
      if (GetFocus() == hwnd) {
        // Inset 4 layout pixels, one thick, with dashes 3 long.
        const RECT inner{box.left + 4 * ratio, box.top + 4 * ratio, box.right - 4 * ratio, box.bottom - 4 * ratio};
        FrameDashed(dc, inner, ratio, 3 * ratio, kFocusMark);
      }
    } else if (item == hover) {
      FrameBlended(dc, box, ratio, kHoverFrame);
    }
  }

  // The arrow keys, Home and End, as the Qt list takes them; false for a key that is not the list's.
  bool MoveByKey(WPARAM key) {
    // From the current item: the arrows step by one or by a row, Home goes to the first item and
    // End to the last.
    const int count = Count(), columns = Columns();
    int target = selected;
    switch (key) {
      case VK_LEFT:
        target = selected - 1;
        break;
      case VK_RIGHT:
        target = selected + 1;
        break;
      case VK_UP:
        target = selected - columns;
        break;
      case VK_DOWN:
        target = selected + columns;
        break;
      case VK_HOME:
        target = 1;
        break;
      case VK_END:
        target = count;
        break;
      default:
        return false;
    }
    // With no current item the first key makes the first item current; a move past either end
    // stays where it is, but a row down that has fewer items goes to the last.
    if (count == 0) return true;
    // With 7 items in 3 columns, Down from item 5 aims at 8, past the end, but row 1 is above the
    // last row 2, so item 7 becomes current; Down from 7 stays.
    if (selected == 0)
      target = 1;
    else if (key == VK_DOWN && target > count && (selected - 1) / columns < (count - 1) / columns)
      target = count;
    if (target >= 1 && target <= count) SetSelected(target);
    return true;
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      // Nothing is erased, since Paint fills every dirty pixel itself.
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) Paint(dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
      }
      // Paints the whole client into the DC the message passes.
      case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam), Client());
        return 0;
      // The columns depend on the client's width.
      case WM_SIZE:
        Relayout();
        return 0;
      case kLayoutMessage:
        LayOutIfPending();
        return 0;
      case WM_VSCROLL: {
        LayOutIfPending();
        // A line is a third of a row's stride, a page the client's height.
        const int line = std::max(1, StrideY() / 3), page = std::max<LONG>(1, Client().bottom);
        switch (LOWORD(wParam)) {
          case SB_LINEUP:
            ScrollTo(scroll - line);
            break;
          case SB_LINEDOWN:
            ScrollTo(scroll + line);
            break;
          case SB_PAGEUP:
            ScrollTo(scroll - page);
            break;
          case SB_PAGEDOWN:
            ScrollTo(scroll + page);
            break;
          case SB_TOP:
            ScrollTo(0);
            break;
          case SB_BOTTOM:
            ScrollTo(MaxScroll());
            break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION: {
            // The thumb's position is read as it is dragged; ScrollTo clamps it.
            SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, SB_VERT, &info);
            ScrollTo(info.nTrackPos);
            break;
          }
          default:
            break;
        }
        return 0;
      }
      case WM_MOUSEWHEEL: {
        // A notch scrolls one row; a finer wheel's part-notches add up to one.
        wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = wheelRest / WHEEL_DELTA;
        wheelRest -= notches * WHEEL_DELTA;
        // A delta of +120 scrolls up one row. The hover is taken again after, since a different
        // item may now lie under the cursor, whose position comes in screen coordinates.
        if (notches) ScrollTo(scroll - notches * StrideY());
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &at);
        SetHover(ItemAt(at));
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        // The capture keeps the release coming here when it happens outside; a press in a gap
        // records item 0.
        SetFocus(hwnd);
        pressItem = ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        pressButton = message;
        SetCapture(hwnd);
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        const int item = ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        const UINT pressedWith = message == WM_LBUTTONUP ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        // A click needs the release over the pressed item, with the button that pressed it.
        const bool click = item != 0 && item == pressItem && pressButton == pressedWith;
        pressItem = 0;
        pressButton = 0;
        if (GetCapture() == hwnd) ReleaseCapture();
        if (!click) return 0;
        // The event is raised last: its handler may clear the list, or destroy it.
        if (message == WM_LBUTTONUP) {
          SetSelected(item);
          if (raise) raise(EventKind::ItemClicked, item);
        } else if (raise) {
          raise(EventKind::ItemRightClicked, item);
        }
        return 0;
      }
      case WM_CAPTURECHANGED:
        // Losing the capture to another window forgets the press.
        if (reinterpret_cast<HWND>(lParam) != hwnd) pressItem = 0;  // a press another window took
        return 0;
      case WM_MOUSEMOVE:
        // One leave request at a time; WM_MOUSELEAVE ends it.
        if (!trackingLeave) {
          TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
          trackingLeave = TrackMouseEvent(&track) != FALSE;
        }
        SetHover(ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return 0;
      case WM_MOUSELEAVE:
        trackingLeave = false;
        SetHover(0);
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // The dashed mark depends on the focus.
        InvalidateItem(selected);
        return 0;
      case WM_GETDLGCODE: {
        // The arrows are the list's; Enter too while it has a current item to activate, otherwise
        // the window's default button takes it.
        LRESULT code = DLGC_WANTARROWS;
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        // The MSG pointer may be null, so it is checked before use.
        if (selected && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
        return code;
      }
      case WM_KEYDOWN:
        // Enter activates the current item and is swallowed even with none; keys the list does not
        // take go to DefWindowProcW.
        if (wParam == VK_RETURN) {
          if (selected && raise) raise(EventKind::ItemActivated, selected);
          return 0;
        }
        if (MoveByKey(wParam)) return 0;
        break;
      case WM_NCDESTROY:
        // Later messages find no state and go to DefWindowProcW; the null hwnd tells IconList's
        // destructor the window is gone. The state itself belongs to IconList.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd = nullptr;
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state comes as CreateWindowExW's last argument; messages that arrive before WM_NCCREATE
  // find no state and get the default handling.
  if (message == WM_NCCREATE) {
    auto* state = static_cast<ListState*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    state->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  auto* state = reinterpret_cast<ListState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  return state->Handle(message, wParam, lParam);
}

}  // namespace

// Gives IconList's declared State the whole of the list's state.
struct IconList::State : ListState {};

// The rect is in layout pixels, scaled by the ratio; the window starts hidden. If creation fails
// hwnd stays null and every later layout returns early.
IconList::IconList(HWND parent, int childId, const Rect& rect, int ratio, COLORREF background, Raiser raise)
    : state_(std::make_unique<State>()) {
  RegisterOnce();
  state_->ratio = std::max(1, ratio);
  state_->background = background;
  state_->raise = std::move(raise);
  const int r = state_->ratio;
  CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS, rect.x * r, rect.y * r,
                  rect.width * r, rect.height * r, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(childId)),
                  GetModuleHandleW(nullptr), static_cast<ListState*>(state_.get()));
  state_->Relayout();
}

IconList::~IconList() {
  // Skipped when WM_NCDESTROY already cleared hwnd.
  if (state_->hwnd) DestroyWindow(state_->hwnd);
}

HWND IconList::hwnd() const { return state_->hwnd; }

// Negative sizes become 0, which leaves one column, makes ItemAt return 0 and paints no items.
void IconList::SetItemSize(int width, int height) {
  state_->itemWidth = std::max(0, width);
  state_->itemHeight = std::max(0, height);
  state_->Relayout();
}

void IconList::SetGap(int gap) {
  state_->gap = std::max(0, gap);
  state_->Relayout();
}

// Cells go too, so a new fill defines its cells again before appending items.
void IconList::Clear() {
  State& s = *state_;
  s.ClearCells();
  s.items.clear();
  s.selected = s.hover = s.pressItem = 0;
  s.scroll = 0;  // a new fill starts at the top
  s.Relayout();
}

// Returns the new cell's 1-based number, as SetPicture and SetText take it; items already shown
// are not repainted.
int IconList::DefinePicture(const Rect& place, bool stretched) {
  ListState::Cell cell;
  cell.picture = true;
  cell.place = place;
  cell.stretched = stretched;
  state_->cells.push_back(cell);
  return static_cast<int>(state_->cells.size());
}

int IconList::DefineText(const Rect& place, const CellFont& font, const Rgba& color, TextAlign align) {
  ListState::Cell cell;
  cell.place = place;
  cell.color = color;
  cell.align = align;
  // A negative height asks for the characters' own height (the em), as a font's pixel size is.
  cell.font = CreateFontW(-std::max(1, font.pixelSize) * state_->ratio, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                          FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, font.family.c_str());
  state_->cells.push_back(cell);
  return static_cast<int>(state_->cells.size());
}

// Only the first append of a run posts the message, the rest seeing `layoutPending`; without a
// window nothing is posted. Returns the new item's number.
int IconList::Append() {
  State& s = *state_;
  s.items.emplace_back();
  if (!s.layoutPending && s.hwnd) {
    s.layoutPending = true;
    PostMessageW(s.hwnd, kLayoutMessage, 0, 0);
  }
  return s.Count();
}

int IconList::Count() const { return state_->Count(); }

void IconList::SetPicture(int item, int cell, std::shared_ptr<const ImageStore> store, int index) {
  State& s = *state_;
  // Ignored for a text cell or a cell out of range.
  if (cell < 1 || cell > static_cast<int>(s.cells.size()) || !s.cells[cell - 1].picture) return;
  if (ListState::Value* value = s.ValueAt(item, cell)) {
    value->store = std::move(store);
    value->index = index;
    s.InvalidateItem(item);
  }
}

// A null store and index -1 show nothing.
void IconList::ClearPicture(int item, int cell) { SetPicture(item, cell, nullptr, -1); }

void IconList::SetText(int item, int cell, std::wstring text) {
  State& s = *state_;
  // The cell's kind is not checked; text set on a picture cell is kept, but PaintItem draws only
  // the picture there.
  if (ListState::Value* value = s.ValueAt(item, cell)) {
    value->text = std::move(text);
    s.InvalidateItem(item);
  }
}

void IconList::Select(int item) { state_->SetSelected(item); }

// 0 when no item is current.
int IconList::Selected() const { return state_->selected; }

void IconList::Redraw() {
  state_->Relayout();
  if (state_->hwnd) InvalidateRect(state_->hwnd, nullptr, FALSE);
}

// Takes client coordinates.
int IconList::ItemAt(POINT client) const { return state_->ItemAt(client); }

RECT IconList::ItemRect(int item) const {
  // An empty rect for an item out of range; the box is in client coordinates and may lie outside
  // the client when scrolled away.
  if (item < 1 || item > Count()) return {};
  RECT box = state_->ContentRect(item);
  OffsetRect(&box, 0, -state_->scroll);
  return box;
}

}  // namespace talvane::win32
