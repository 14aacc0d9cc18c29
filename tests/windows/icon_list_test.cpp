// The Win32 icon list under Wine: a real list window in a real parent, sent the messages the
// mouse, the wheel, the scroll bar and the keys send, and painted into a DC read back pixel by pixel.
#include "src/platform/win32/internal/icon_list.h"

#include <gtest/gtest.h>
#include <windowsx.h>

#include <memory>
#include <utility>
#include <vector>

#include "tests/windows/picture_bytes.h"

namespace talvane::win32 {
namespace {
using testing::Bgra;
using testing::Canvas;
using testing::OneColour;
using testing::Png;
using testing::Rgba8;

constexpr COLORREF kBackground = RGB(10, 20, 30);

struct Raised {
  EventKind kind;
  int item;
  bool operator==(const Raised&) const = default;
};

// A shown top-level window holding one list of 330 × 250 layout pixels, items of 100 × 120 with
// a gap of 5: three columns whether the scroll bar shows or not.
class Win32IconList : public ::testing::Test {
 protected:
  void Make(int ratio) {
    ratio_ = ratio;
    parent_ = CreateWindowExW(0, L"STATIC", L"icon list test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400 * ratio,
                              320 * ratio, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    list_ = std::make_unique<IconList>(parent_, 77, Rect{0, 0, 330, 250}, ratio, kBackground,
                                       [this](EventKind kind, int item) {
                                         raised_.push_back({kind, item});
                                       });
    ASSERT_NE(list_->hwnd(), nullptr);
    EXPECT_EQ(GetDlgCtrlID(list_->hwnd()), 77);
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(list_->hwnd(), SW_SHOW);
    list_->SetItemSize(100, 120);
    list_->SetGap(5);
  }
  void TearDown() override {
    list_.reset();
    if (parent_) DestroyWindow(parent_);
    parent_ = nullptr;
  }
  void Fill(int count) {
    for (int i = 0; i < count; ++i) list_->Append();
    Pump();
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  HWND hwnd() const { return list_->hwnd(); }
  POINT Centre(int item) const {
    const RECT r = list_->ItemRect(item);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Mouse(UINT message, POINT at) { SendMessageW(hwnd(), message, 0, MAKELPARAM(at.x, at.y)); }
  void Key(WPARAM key) { SendMessageW(hwnd(), WM_KEYDOWN, key, 1); }
  void Wheel(int notches) {
    POINT at{10, 10};
    ClientToScreen(hwnd(), &at);
    SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA * notches), MAKELPARAM(at.x, at.y));
  }
  int ClientHeight() const {
    RECT r;
    GetClientRect(hwnd(), &r);
    return r.bottom;
  }

  int ratio_ = 1;
  HWND parent_ = nullptr;
  std::unique_ptr<IconList> list_;
  std::vector<Raised> raised_;
};

TEST_F(Win32IconList, LaysItemsOutInRowsAcrossTheGapAndScrolls) {
  for (int ratio : {1, 2}) {
    SCOPED_TRACE(ratio);
    Make(ratio);
    const int r = ratio;
    Fill(10);  // four rows of three, the last with one: 495 high, more than the list's 250
    struct Case {
      int item;
      RECT rect;
    } cases[] = {{1, {0, 0, 100 * r, 120 * r}},
                 {3, {210 * r, 0, 310 * r, 120 * r}},
                 {4, {0, 125 * r, 100 * r, 245 * r}},
                 {10, {0, 375 * r, 100 * r, 495 * r}}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.item);
      const RECT got = list_->ItemRect(c.item);
      EXPECT_TRUE(EqualRect(&got, &c.rect)) << got.left << "," << got.top << " " << got.right << "," << got.bottom;
      EXPECT_EQ(list_->ItemAt(Centre(c.item)), c.item);
      EXPECT_EQ(list_->ItemAt({c.rect.left, c.rect.top}), c.item);
      EXPECT_EQ(list_->ItemAt({c.rect.right - 1, c.rect.bottom - 1}), c.item);
    }
    const POINT nothing[] = {{100 * r, 10 * r}, {104 * r, 10 * r}, {10 * r, 122 * r}, {150 * r, 400 * r}, {-1, 10}};
    for (const POINT p : nothing) EXPECT_EQ(list_->ItemAt(p), 0) << p.x << "," << p.y;  // gaps, and past the last

    // A notch of the wheel scrolls one row; the scroll bar's own steps, and never past the end.
    Wheel(1);
    EXPECT_EQ(list_->ItemRect(1).top, -125 * r);
    EXPECT_EQ(list_->ItemAt({10 * r, 10 * r}), 4);
    Wheel(-1);
    EXPECT_EQ(list_->ItemRect(1).top, 0);
    Wheel(20);
    EXPECT_EQ(list_->ItemRect(10).bottom, ClientHeight());
    SendMessageW(hwnd(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(list_->ItemRect(1).top, 0);
    SendMessageW(hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);  // a third of a row
    EXPECT_EQ(list_->ItemRect(1).top, -125 * r / 3);
    SendMessageW(hwnd(), WM_VSCROLL, SB_PAGEDOWN, 0);  // a page, here up to the end
    EXPECT_EQ(list_->ItemRect(1).top, -std::min(125 * r / 3 + ClientHeight(), 495 * r - ClientHeight()));
    SendMessageW(hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(list_->ItemRect(10).bottom, ClientHeight());
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(hwnd(), SB_VERT, &info));
    EXPECT_EQ(info.nMax + 1, 495 * r);
    EXPECT_EQ(info.nPos, 495 * r - ClientHeight());

    // Clear goes back to the top, and a new fill starts there.
    list_->Clear();
    EXPECT_EQ(list_->Count(), 0);
    Fill(4);
    EXPECT_EQ(list_->ItemRect(1).top, 0);
    ASSERT_TRUE(GetScrollInfo(hwnd(), SB_VERT, &info));
    EXPECT_EQ(info.nPos, 0);
    TearDown();
    raised_.clear();
  }
}

TEST_F(Win32IconList, AClickIsAPressAndAReleaseOnTheSameItem) {
  Make(1);
  Fill(10);
  struct Case {
    const char* what;
    UINT down, up;
    int pressOn, releaseOn;  // item numbers; 0 for a gap
    std::vector<Raised> raised;
    int selected;
  } cases[] = {
      {"a left click", WM_LBUTTONDOWN, WM_LBUTTONUP, 5, 5, {{EventKind::ItemClicked, 5}}, 5},
      {"a right click leaves the current item",
       WM_RBUTTONDOWN,
       WM_RBUTTONUP,
       2,
       2,
       {{EventKind::ItemRightClicked, 2}},
       5},
      {"released on another item", WM_LBUTTONDOWN, WM_LBUTTONUP, 5, 6, {}, 5},
      {"released in a gap", WM_LBUTTONDOWN, WM_LBUTTONUP, 3, 0, {}, 5},
      {"pressed in a gap", WM_LBUTTONDOWN, WM_LBUTTONUP, 0, 3, {}, 5},
      {"pressed with one button, released with the other", WM_LBUTTONDOWN, WM_RBUTTONUP, 4, 4, {}, 5},
      {"a left click on another item", WM_LBUTTONDOWN, WM_LBUTTONUP, 1, 1, {{EventKind::ItemClicked, 1}}, 1},
  };
  const POINT gap{102, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    raised_.clear();
    Mouse(c.down, c.pressOn ? Centre(c.pressOn) : gap);
    Mouse(c.up, c.releaseOn ? Centre(c.releaseOn) : gap);
    EXPECT_EQ(raised_, c.raised);
    EXPECT_EQ(list_->Selected(), c.selected);
    EXPECT_NE(GetCapture(), hwnd()) << "the mouse is still held";
  }
  EXPECT_EQ(GetFocus(), hwnd()) << "a press gives the list the focus";
}

TEST_F(Win32IconList, TheKeysMoveTheCurrentItemAndEnterActivatesIt) {
  Make(1);
  Fill(10);  // rows 1-3, 4-6, 7-9, 10
  struct Case {
    int from;
    WPARAM key;
    int to;
  } cases[] = {
      {0, VK_RIGHT, 1},    // with no current item the first key makes the first current
      {0, VK_END, 1},      // even End
      {1, VK_RIGHT, 2},    // along the row
      {2, VK_LEFT, 1},     // back
      {1, VK_LEFT, 1},     // not past the first
      {2, VK_DOWN, 5},     // a row down
      {5, VK_UP, 2},       // a row up
      {2, VK_UP, 2},       // not above the first row
      {4, VK_END, 10},     // the last
      {10, VK_HOME, 1},    // the first
      {10, VK_RIGHT, 10},  // not past the last
      {8, VK_DOWN, 10},    // a row down that has fewer items goes to the last
      {10, VK_DOWN, 10},   // not below the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
    list_->Select(c.from);
    Key(c.key);
    EXPECT_EQ(list_->Selected(), c.to);
  }
  EXPECT_TRUE(raised_.empty());

  MSG enter{hwnd(), WM_KEYDOWN, VK_RETURN, 1, 0, {}};
  MSG down{hwnd(), WM_KEYDOWN, VK_DOWN, 1, 0, {}};
  list_->Select(0);
  EXPECT_EQ(SendMessageW(hwnd(), WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE, 0)
      << "with no current item Enter is the default button's";
  Key(VK_RETURN);
  EXPECT_TRUE(raised_.empty());
  list_->Select(6);
  EXPECT_NE(SendMessageW(hwnd(), WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE, 0);
  EXPECT_NE(SendMessageW(hwnd(), WM_GETDLGCODE, VK_DOWN, reinterpret_cast<LPARAM>(&down)) & DLGC_WANTARROWS, 0);
  Key(VK_RETURN);
  EXPECT_EQ(raised_, (std::vector<Raised>{{EventKind::ItemActivated, 6}}));
}

TEST_F(Win32IconList, SelectScrollsTheItemIntoViewEvenRightAfterAppendingMany) {
  Make(1);
  for (int i = 0; i < 600; ++i) list_->Append();  // not yet laid out: no message has been handled
  EXPECT_EQ(list_->Count(), 600);
  list_->Select(600);
  RECT shown = list_->ItemRect(600);
  EXPECT_EQ(shown.bottom, ClientHeight());
  EXPECT_EQ(list_->ItemAt(Centre(600)), 600);
  list_->Select(302);  // above the view: its row comes to the top
  EXPECT_EQ(list_->ItemRect(302).top, 0);
  list_->Select(304);  // in view already: nothing moves
  EXPECT_EQ(list_->ItemRect(302).top, 0);
  list_->Select(601);  // none
  EXPECT_EQ(list_->Selected(), 0);
  Pump();
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(hwnd(), SB_VERT, &info));
  EXPECT_EQ(info.nMax + 1, 200 * 125 - 5);
}

bool NearColour(Bgra got, COLORREF want, int slack = 12) {
  return std::abs(got.r - GetRValue(want)) <= slack && std::abs(got.g - GetGValue(want)) <= slack &&
         std::abs(got.b - GetBValue(want)) <= slack;
}

std::string Show(Bgra p) { return testing::Text(p); }

TEST_F(Win32IconList, PaintsPictureCellsTextAndTheFramesWhereTheyBelong) {
  for (int ratio : {1, 2}) {
    SCOPED_TRACE(ratio);
    Make(ratio);
    const int r = ratio;
    const Rgba8 red{230, 20, 20};
    auto store = std::make_shared<ImageStore>();
    store->images.push_back(DecodePicture(Png(300, 300, OneColour(red)), {80, 80}, ratio));
    store->images.push_back(DecodePicture(Png(10, 10, OneColour({20, 230, 20})), {80, 80}, ratio));
    // The icon stretched over its cell, a picture kept at its own size, and two texts.
    EXPECT_EQ(list_->DefinePicture({10, 10, 80, 80}, true), 1);
    EXPECT_EQ(list_->DefinePicture({0, 0, 40, 40}, false), 2);
    EXPECT_EQ(list_->DefineText({0, 95, 100, 20}, {L"Tahoma", 12, true}, {255, 255, 0, 255}, TextAlign::Left), 3);
    EXPECT_EQ(list_->DefineText({0, 95, 100, 20}, {L"Tahoma", 12, false}, {0, 255, 255, 255}, TextAlign::Right), 4);
    Fill(4);
    list_->SetPicture(1, 1, store, 0);
    list_->SetPicture(2, 1, store, 0);
    list_->SetPicture(3, 2, store, 1);
    list_->SetPicture(4, 1, store, 0);
    list_->ClearPicture(4, 1);
    list_->SetPicture(5, 1, store, 0);  // no such item
    list_->SetPicture(1, 9, store, 0);  // no such cell
    list_->SetText(1, 3, L"WWWW");
    list_->SetText(2, 4, L"WWWW");
    list_->Select(2);
    Mouse(WM_MOUSEMOVE, Centre(3));

    RECT client;
    GetClientRect(hwnd(), &client);
    Canvas canvas(client.right, client.bottom);
    canvas.Fill(RGB(255, 0, 255));
    SendMessageW(hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    const RECT one = list_->ItemRect(1), two = list_->ItemRect(2), three = list_->ItemRect(3),
               four = list_->ItemRect(4);
    auto at = [&](const RECT& box, int x, int y) { return canvas.At(box.left + x * r, box.top + y * r); };
    // The icon cell of item 1 and the ground around it.
    EXPECT_TRUE(NearColour(at(one, 50, 50), RGB(230, 20, 20))) << Show(at(one, 50, 50));
    EXPECT_TRUE(NearColour(at(one, 11, 11), RGB(230, 20, 20))) << Show(at(one, 11, 11));
    EXPECT_TRUE(NearColour(at(one, 5, 5), kBackground, 0)) << Show(at(one, 5, 5));
    EXPECT_TRUE(NearColour(at(one, 95, 50), kBackground, 0));
    EXPECT_TRUE(NearColour(canvas.At(one.right + 2 * r, 50 * r), kBackground, 0)) << "the gap";
    // Item 2 is current: its outer two pixels (times the ratio) are the orange frame.
    EXPECT_TRUE(NearColour(at(two, 0, 0), RGB(255, 128, 0), 0)) << Show(at(two, 0, 0));
    EXPECT_TRUE(NearColour(canvas.At(two.right - 1, two.bottom - 1), RGB(255, 128, 0), 0));
    EXPECT_TRUE(NearColour(canvas.At(two.left + 2 * r - 1, two.top + 60 * r), RGB(255, 128, 0), 0));
    EXPECT_TRUE(NearColour(canvas.At(two.left + 2 * r, two.top + 60 * r), kBackground, 0));
    EXPECT_TRUE(NearColour(at(two, 50, 50), RGB(230, 20, 20)));
    EXPECT_TRUE(NearColour(at(one, 0, 0), kBackground, 0)) << "a frame on an item that is not current";
    // Item 3's kept picture: 10 × 10 layout pixels at its cell's corner. The mouse is over it.
    EXPECT_TRUE(NearColour(at(three, 5, 5), RGB(20, 230, 20))) << Show(at(three, 5, 5));
    EXPECT_TRUE(NearColour(at(three, 12, 5), kBackground, 0)) << Show(at(three, 12, 5));
    const Bgra hover = at(three, 50, 0);
    EXPECT_GT(hover.r, 60) << "no hover frame: " << Show(hover);
    EXPECT_LT(hover.r, 140) << "the hover frame is translucent: " << Show(hover);
    // A cleared cell draws nothing.
    EXPECT_TRUE(NearColour(at(four, 50, 50), kBackground, 0)) << Show(at(four, 50, 50));
    // The texts in their colours, at their sides of the cell.
    auto columnsOf = [&](const RECT& box, COLORREF colour) {
      int first = 1 << 20, last = -1;
      for (int y = box.top + 95 * r; y < box.top + 115 * r; ++y) {
        for (int x = box.left; x < box.right; ++x) {
          if (NearColour(canvas.At(x, y), colour, 40)) {
            first = std::min(first, x - static_cast<int>(box.left));
            last = std::max(last, x - static_cast<int>(box.left));
          }
        }
      }
      return std::pair{first, last};
    };
    const auto [leftFirst, leftLast] = columnsOf(one, RGB(255, 255, 0));
    ASSERT_GE(leftLast, 0) << "no text drawn";
    EXPECT_LT(leftFirst, 5 * r);
    EXPECT_LT(leftLast, 70 * r);
    const auto [rightFirst, rightLast] = columnsOf(two, RGB(0, 255, 255));
    ASSERT_GE(rightLast, 0) << "no text drawn";
    EXPECT_GT(rightFirst, 30 * r);
    EXPECT_GT(rightLast, 94 * r);

    // With the focus, the current item carries a light dashed mark inside its frame.
    SetFocus(hwnd());
    ASSERT_EQ(GetFocus(), hwnd());
    SendMessageW(hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    EXPECT_TRUE(NearColour(at(two, 4, 4), RGB(255, 236, 200), 0)) << Show(at(two, 4, 4));
    TearDown();
    raised_.clear();
  }
}

}  // namespace
}  // namespace talvane::win32
