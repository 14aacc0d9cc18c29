// The Win32 toolkit on real windows under Wine: ids and names, GBK texts, visibility and pages,
// the layouts scaled by the pixel ratio, stacking, clicks and keys sent to the windows' handles,
// modal runs, the hand-over queue, a call off the UI thread, timers, the message boxes, pictures
// decoded on another thread, the console's control events and the session's end.
#include "platform/win32/toolkit_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "picture_bytes.h"
#include "platform/termination_signals.h"
#include "platform/toolkit.h"
#include "text/encoding.h"

// The system's CreateWindow macro would stand in for the toolkit's method.
#undef CreateWindow

namespace talvane {
namespace {

// Converts a UTF-8 literal to GBK bytes, which is the encoding the toolkit's texts take and
// return, so the tests can pass and compare texts as the toolkit sees them.
std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

// The system's message box runs a modal loop of its own, so what the player does to it comes from
// another thread: it waits for a box of this process with that title to show, and acts on it with
// the window that has the keyboard focus (the box itself when none has). A box that never shows
// with the title, or stays after the act, is closed all the same, so the fault fails the test
// rather than hang it.
class BoxPlayer {
 public:
  // The player thread starts as soon as the object is built, so it must exist before the blocking
  // ShowMessage call. The thread captures `this`, which is why copying is deleted. thread_ is
  // declared last, so found_ and buttons_ are already built when the thread first runs.
  BoxPlayer(std::wstring title, std::function<void(HWND box, HWND focus)> act)
      : thread_([this, title = std::move(title), act = std::move(act)] {
          // The box is polled every 10 ms for up to five seconds.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          HWND box = nullptr;
          while (!(box = FindBox(title.c_str())) && std::chrono::steady_clock::now() < deadline) Sleep(10);
          if (!box) {
            // With no box of the expected title, any shown dialog of this process is closed so
            // that ShowMessage returns. found_ stays false, and the test's Found() check reports
            // it.
            if (HWND other = FindBox(nullptr)) PostMessageW(other, WM_CLOSE, 0, 0);
            return;
          }
          // This is set before the act runs, so Found() holds even when the act fails to end the
          // box.
          found_ = true;
          // The callback is a captureless lambda, so it converts to the function pointer the API
          // needs. The object therefore travels through the LPARAM. EnumChildWindows also visits
          // grandchildren, and only visible Button-class windows are kept, in the order they are
          // visited.
          EnumChildWindows(
              box,
              [](HWND child, LPARAM self) {
                // Class names beyond 31 characters and captions beyond 63 are cut by the buffer
                // sizes.
                wchar_t kind[32] = {}, text[64] = {};
                GetClassNameW(child, kind, 32);
                if (lstrcmpiW(kind, L"Button") == 0 && IsWindowVisible(child)) {
                  GetWindowTextW(child, text, 64);
                  reinterpret_cast<BoxPlayer*>(self)->buttons_.push_back(text);
                }
                return TRUE;
              },
              reinterpret_cast<LPARAM>(this));
          // cbSize must be set or the call fails. In that case hwndFocus stays null and the box
          // itself receives the act.
          GUITHREADINFO info{};
          info.cbSize = sizeof info;
          GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
          act(box, info.hwndFocus ? info.hwndFocus : box);
          // A box the act left open fails the test by its answer rather than hang it.
          for (int i = 0; i < 500 && IsWindow(box); ++i) Sleep(10);
          if (IsWindow(box)) PostMessageW(box, WM_CLOSE, 0, 0);
        }) {}
  // Joining in the destructor keeps the thread from outliving the object it uses, even when an
  // ASSERT leaves the test early.
  ~BoxPlayer() { Join(); }
  BoxPlayer(const BoxPlayer&) = delete;
  BoxPlayer& operator=(const BoxPlayer&) = delete;

  // Join can be called twice, since joinable() guards it. The tests call it before reading Found()
  // or Buttons(), so the thread's writes are finished by then.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  bool Found() const { return found_; }
  // The captions of its buttons, in their order.
  const std::vector<std::wstring>& Buttons() const { return buttons_; }

  // A shown dialog-class window of this process titled `title` (any title for nullptr).
  static HWND FindBox(const wchar_t* title) {
    // Search carries the title in and the result out through the LPARAM of a captureless callback.
    struct Search {
      const wchar_t* title;
      HWND found = nullptr;
    } search{title};
    EnumWindows(
        [](HWND h, LPARAM at) {
          auto& s = *reinterpret_cast<Search*>(at);
          DWORD process = 0;
          GetWindowThreadProcessId(h, &process);
          wchar_t kind[32] = {}, text[64] = {};
          GetClassNameW(h, kind, 32);
          GetWindowTextW(h, text, 64);
          // EnumWindows visits top-level windows only. "#32770" is the system's dialog class, so
          // windows of other processes, hidden windows and other classes are passed over.
          if (process != GetCurrentProcessId() || !IsWindowVisible(h) || lstrcmpW(kind, L"#32770") != 0) return TRUE;
          // Titles are compared exactly and with case. A title longer than 63 characters is cut by
          // the buffer and can never match.
          if (s.title && lstrcmpW(text, s.title) != 0) return TRUE;
          s.found = h;
          // Returning FALSE ends the enumeration at the first match.
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  std::atomic<bool> found_{false};
  std::vector<std::wstring> buttons_;
  std::thread thread_;
};

// A key as the keyboard gives it: down and up, to the window with the focus.
void PressKey(HWND focus, WPARAM key) {
  // An lParam of 1 is a repeat count of one. On the key-up, bit 30 (key was down) and bit 31 (key
  // being released) are set, as a real release has them.
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

// Each test calls Make first. The helpers work on kit and window, and every handler installed by
// Record appends to events in the order events arrive.
class Win32ToolkitTest : public ::testing::Test {
 protected:
  // The window is 400 × 300 in layout units. At ratio 2 its client area is 800 × 600 pixels, as
  // the layout test checks.
  void Make(int ratio = 1) {
    kit = CreateWin32Toolkit(ratio);
    window = kit->CreateWindow(WindowSpec{"TestWindow", Gbk("测试窗口"), "", 400, 300});
  }
  ControlId Add(ControlKind kind, const char* name, Rect rect, const std::string& text = {}, ControlId parent = 0,
                int page = -1, int pageCount = 0) {
    // A parent of 0 means the test's main window. The defaults page -1 and pageCount 0 are what
    // the tests use for controls that sit on no tab page.
    return kit->CreateControl(ControlSpec{name, kind, parent ? parent : window, page, rect, text, pageCount});
  }
  HWND Handle(ControlId id) { return static_cast<HWND>(Win32HandleOf(*kit, id)); }
  // Runs `target` modally until `done` holds or three seconds have passed; `start` runs once the
  // window is up, from the loop.
  bool RunUntil(ControlId target, const std::function<bool()>& done, const std::function<void()>& start = {}) {
    // The deadline bounds a run whose condition never holds to about three seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    const ControlId timer = kit->CreateTimer();
    bool started = false;
    // The handler captures locals of this frame by reference. That is valid only while RunModal
    // runs, which is why the timer is stopped before returning. The first tick only runs `start`,
    // so posted input reaches a window the modal run has already shown. `done` is checked from the
    // second tick on.
    kit->SetHandler(timer, [&](const Event&) {
      if (!started) {
        started = true;
        if (start) start();
        return;
      }
      if (done() || std::chrono::steady_clock::now() > deadline) kit->CloseModal(target);
    });
    kit->SetTimerPeriod(timer, 10);
    kit->RunModal(target);
    // A period of 0 stops the ticks, so no later loop calls a handler whose captured locals are
    // gone.
    kit->SetTimerPeriod(timer, 0);
    // `done` is read again after the loop, so a run that ended on the deadline returns false.
    return done();
  }
  // A click of the left button at a point of the window's client area (screen pixels).
  void Click(ControlId onWindow, int x, int y) {
    // MAKELPARAM packs x into the low word and y into the high word. These are client pixels, so
    // at ratio 2 a caller must double layout coordinates.
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(Handle(onWindow), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(Handle(onWindow), WM_LBUTTONUP, 0, at);
  }
  void ClickControl(ControlId control) {
    // Win32ClientRect gives the control's place in the window's client pixels. The click goes to
    // its centre; for example, {60, 80, 100, 40} is clicked at (110, 100).
    const Rect r = Win32ClientRect(*kit, control);
    Click(window, r.x + r.width / 2, r.y + r.height / 2);
  }
  // Unlike PressKey, this posts only the key-down.
  void Key(HWND to, WPARAM key) { PostMessageW(to, WM_KEYDOWN, key, 1); }
  std::vector<Event> Record(ControlId id) {
    // This replaces any earlier handler of the control with one that records every event from it.
    kit->SetHandler(id, [this](const Event& e) { events.push_back(e); });
    return {};
  }
  int Count(ControlId source, EventKind kind) {
    int n = 0;
    // The bool adds as 0 or 1.
    for (const Event& e : events) n += e.source == source && e.kind == kind;
    return n;
  }
  // WM_PRINTCLIENT renders the window's client area into a memory bitmap. The colour read
  // therefore does not depend on whether the window is shown or covered on screen.
  COLORREF PixelAt(int x, int y) {
    RECT client{};
    GetClientRect(Handle(window), &client);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(Handle(window), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF pixel = GetPixel(dc, x, y);
    // The old bitmap is selected back before DeleteObject, because a bitmap still selected into a
    // DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixel;
  }

  std::unique_ptr<Toolkit> kit;
  ControlId window = kNoControl;
  std::vector<Event> events;
};

TEST(Win32PixelRatio, IsTheSystemDpiOver96RoundedUp) {
  const struct {
    unsigned dpi;
    int ratio;
  } cases[] = {{0, 1}, {96, 1}, {97, 2}, {120, 2}, {144, 2}, {192, 2}, {193, 3}, {288, 3}};
  for (const auto& c : cases) EXPECT_EQ(PixelRatioForDpi(c.dpi), c.ratio) << c.dpi;
}

TEST_F(Win32ToolkitTest, ControlsAreFoundByNameInTheirOwnWindowAndKeepTheirGbkTexts) {
  Make();
  const ControlId other = kit->CreateWindow(WindowSpec{"Other", "", "", 100, 100});
  struct Case {
    ControlKind kind;
    const char* name;
    const char* text;
  } cases[] = {{ControlKind::Label, "英雄名字标签", "暗裔剑魔"},
               {ControlKind::Button, "应用皮肤按钮", "应用皮肤"},
               {ControlKind::EditBox, "搜索英雄编辑框", "搜索英雄"},
               {ControlKind::CheckBox, "复选框", "记住密码"},
               {ControlKind::Frame, "外形框", "周免英雄"}};
  std::vector<ControlId> ids;
  for (const Case& c : cases) ids.push_back(Add(c.kind, c.name, {10, 10, 120, 30}, Gbk(c.text)));
  // This control reuses a name from the main window, but in the other window, to show that names
  // are looked up per window.
  const ControlId twin =
      kit->CreateControl(ControlSpec{"应用皮肤按钮", ControlKind::Button, other, -1, {0, 0, 10, 10}});
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NE(ids[i], kNoControl);
    EXPECT_EQ(kit->FindControl(window, cases[i].name), ids[i]);
    EXPECT_EQ(kit->Text(ids[i]), Gbk(cases[i].text));
    // The round trip includes a full-width colon, a character outside ASCII punctuation.
    kit->SetText(ids[i], Gbk("新的文字：魔蛇之拥"));
    EXPECT_EQ(kit->Text(ids[i]), Gbk("新的文字：魔蛇之拥"));
  }
  EXPECT_EQ(kit->FindControl(other, "应用皮肤按钮"), twin);
  EXPECT_EQ(kit->FindControl(window, "没有这个控件"), kNoControl);
  // The edit box is the system's: it holds the text as Unicode.
  wchar_t shown[64] = {};
  // This reads the native control's text, so the GBK given to SetText must have been converted to
  // UTF-16.
  GetWindowTextW(Handle(ids[2]), shown, 64);
  EXPECT_EQ(std::wstring(shown), L"新的文字：魔蛇之拥");
  // Destroying the other window must also drop its controls from name lookup.
  kit->DestroyWindow(other);
  EXPECT_FALSE(kit->WindowExists(other));
  EXPECT_EQ(kit->FindControl(other, "应用皮肤按钮"), kNoControl);
}

TEST_F(Win32ToolkitTest, ChildWindowsShowOnlyWhereTheirControlAndPageShow) {
  Make();
  // The tab control has three pages, and the two edit boxes sit on pages 1 and 2 at the same
  // place.
  const ControlId tabs = Add(ControlKind::TabControl, "选择夹", {0, 0, 400, 300}, {}, 0, -1, 3);
  const ControlId onOne = Add(ControlKind::EditBox, "一", {170, 10, 100, 24}, {}, tabs, 1);
  const ControlId onTwo = Add(ControlKind::EditBox, "二", {170, 10, 100, 24}, {}, tabs, 2);
  // The page is set before the window is shown, so the first showing already hides page 2's child.
  kit->SetCurrentPage(tabs, 1);
  kit->ShowWindow(window, true);
  EXPECT_TRUE(IsWindowVisible(Handle(onOne)));
  EXPECT_FALSE(IsWindowVisible(Handle(onTwo)));
  kit->SetCurrentPage(tabs, 2);
  EXPECT_FALSE(IsWindowVisible(Handle(onOne)));
  EXPECT_TRUE(IsWindowVisible(Handle(onTwo)));
  kit->SetVisible(onTwo, false);
  EXPECT_FALSE(kit->IsVisible(onTwo));
  EXPECT_FALSE(IsWindowVisible(Handle(onTwo)));
  kit->SetVisible(tabs, false);
  kit->SetVisible(onTwo, true);
  EXPECT_TRUE(kit->IsVisible(onTwo));
  EXPECT_FALSE(IsWindowVisible(Handle(onTwo))) << "its tab control is hidden";
  kit->SetVisible(tabs, true);
  EXPECT_TRUE(IsWindowVisible(Handle(onTwo)));
  EXPECT_EQ(kit->CurrentPage(tabs), 2);
  EXPECT_TRUE(events.empty()) << "SetCurrentPage raises no PageChanged";
}

TEST_F(Win32ToolkitTest, EveryLayoutRectIsTimesThePixelRatio) {
  Make(2);
  EXPECT_EQ(kit->PixelRatio(), 2);
  RECT client{};
  GetClientRect(Handle(window), &client);
  // The 400 × 300 layout size at ratio 2 gives an 800 × 600 client area.
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  const ControlId frame = Add(ControlKind::Frame, "框", {20, 30, 200, 100});
  const ControlId button = Add(ControlKind::Button, "按钮", {10, 10, 50, 20}, "OK", frame);
  const ControlId edit = Add(ControlKind::EditBox, "编辑框", {100, 40, 80, 30}, {}, frame);
  // ControlRect stays in layout units relative to the frame, while Win32ClientRect is in pixels:
  // (20+10)×2 = 60, (30+10)×2 = 80, 50×2 = 100, 20×2 = 40.
  EXPECT_EQ(kit->ControlRect(button), (Rect{10, 10, 50, 20}));
  EXPECT_EQ(Win32ClientRect(*kit, button), (Rect{60, 80, 100, 40}));
  RECT editRect{};
  GetWindowRect(Handle(edit), &editRect);
  MapWindowPoints(nullptr, Handle(window), reinterpret_cast<POINT*>(&editRect), 2);
  // Inside the frame's place (240, 140) .. (400, 200), less the box's drawn frame and padding.
  EXPECT_GE(editRect.left, 240);
  EXPECT_LE(editRect.right, 400);
  // An unscaled edit box would be 80 pixels wide; at ratio 2 its place is 160 pixels wide.
  EXPECT_GT(editRect.right - editRect.left, 100);
  kit->MoveWindow(window, 50, 60);
  // WindowRect reports the position as moved and the size in layout units, not the 800 × 600
  // pixels.
  EXPECT_EQ(kit->WindowRect(window), (Rect{50, 60, 400, 300}));
  // The button spans pixels 60–160 by 80–120. The point (35, 45) lies inside its layout rect but
  // outside these pixels, while (110, 100) lies on it. The failing run takes the full three
  // seconds.
  Record(button);
  // A click at the layout's own coordinates falls beside the button; at twice them, on it.
  EXPECT_FALSE(RunUntil(
      window, [&] { return Count(button, EventKind::Clicked) > 0; }, [&] { Click(window, 35, 45); }));
  EXPECT_TRUE(RunUntil(
      window, [&] { return Count(button, EventKind::Clicked) > 0; }, [&] { Click(window, 110, 100); }));
}

TEST_F(Win32ToolkitTest, ALaterControlLiesAboveAnEarlierOneForTheMouseAndThePicture) {
  Make();
  const ControlId below = Add(ControlKind::Label, "下", {10, 10, 100, 100});
  const ControlId above = Add(ControlKind::Label, "上", {50, 50, 100, 100});
  // Only the lower label gets a colour, so the upper one starts without a colour of its own.
  kit->SetColor(below, Rgba{255, 0, 0});
  Record(below);
  Record(above);
  // The point (70, 70) lies inside both labels; (20, 20) lies only inside the lower one.
  EXPECT_EQ(PixelAt(70, 70), RGB(255, 0, 0)) << "a transparent label shows what lies below it";
  kit->SetColor(above, Rgba{0, 0, 255});
  EXPECT_EQ(PixelAt(70, 70), RGB(0, 0, 255));
  EXPECT_EQ(PixelAt(20, 20), RGB(255, 0, 0));
  kit->SetTransparent(above, true);
  EXPECT_EQ(PixelAt(70, 70), RGB(255, 0, 0));
  // The click goes to the later label even after it is made transparent, so transparency changes
  // only the picture, not the mouse.
  EXPECT_TRUE(RunUntil(
      window, [&] { return !events.empty(); }, [&] { Click(window, 70, 70); }));
  EXPECT_EQ(Count(above, EventKind::Clicked), 1);
  EXPECT_EQ(Count(below, EventKind::Clicked), 0);
  kit->SetVisible(above, false);
  // Events are cleared so that the counts see only the second click.
  events.clear();
  EXPECT_TRUE(RunUntil(
      window, [&] { return !events.empty(); }, [&] { Click(window, 70, 70); }));
  EXPECT_EQ(Count(below, EventKind::Clicked), 1);
}

// A child window (an icon list) gives up, by its region, the part that a drawn control made after
// it covers, so the control is seen and takes the mouse there; a transparent label without text
// covers nothing.
TEST_F(Win32ToolkitTest, ADrawnControlMadeLaterCoversAnEarlierChildWindow) {
  Make();
  // The list sits at (10, 10), so a client point becomes a point of the list's own window by
  // subtracting 10 from each coordinate.
  const ControlId list = Add(ControlKind::IconList, "列表", {10, 10, 200, 200});
  const ControlId shield = Add(ControlKind::Label, "屏蔽", {10, 10, 200, 200});
  const ControlId panel = Add(ControlKind::Frame, "面板", {110, 20, 200, 100});
  kit->ShowWindow(window, true);
  const auto listTakes = [&](int x, int y) {  // a point of the window's client area
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns ERROR when the window has no region, and then the whole list takes the
    // mouse.
    const bool cut = GetWindowRgn(Handle(list), region) != ERROR;
    const bool inside = !cut || PtInRegion(region, x - 10, y - 10);
    DeleteObject(region);
    return inside;
  };
  EXPECT_TRUE(listTakes(50, 50)) << "the empty shield cuts nothing";
  // The frame covers client x 110–310 and y 20–120. For example, (150, 50) is (140, 40) in the
  // list, which lies inside the cut.
  EXPECT_FALSE(listTakes(150, 50)) << "the frame lies over the list";
  EXPECT_TRUE(listTakes(150, 150)) << "below the frame";
  kit->SetRect(panel, Rect{60, 20, 200, 100});
  // With the frame moved to x = 60, the point (100, 50) now falls under it.
  EXPECT_FALSE(listTakes(100, 50)) << "the cut follows the frame";
  kit->SetVisible(panel, false);
  EXPECT_TRUE(listTakes(150, 50)) << "a hidden frame covers nothing";
  kit->SetVisible(shield, false);
  // The label gets a text while hidden and is then shown again. From then on it counts as covering
  // the list.
  kit->SetText(shield, "x");
  kit->SetVisible(shield, true);
  EXPECT_FALSE(listTakes(50, 50)) << "a label with a text draws over the list";
}

TEST_F(Win32ToolkitTest, ClicksReachTheirControlsWithTheirState) {
  Make();
  const ControlId toggle = Add(ControlKind::ToggleButton, "开关", {10, 10, 60, 30});
  const ControlId first = Add(ControlKind::RadioButton, "甲", {10, 50, 80, 20});
  const ControlId second = Add(ControlKind::RadioButton, "乙", {10, 80, 80, 20});
  const ControlId picture = Add(ControlKind::PictureBox, "图片框", {200, 10, 60, 60});
  for (ControlId id : {toggle, first, second, picture}) Record(id);
  // The first radio button starts checked, so the click on the second must clear it.
  kit->SetChecked(first, true);
  EXPECT_TRUE(RunUntil(
      window, [&] { return events.size() >= 4; },
      [&] {
        ClickControl(toggle);
        ClickControl(second);
        ClickControl(picture);
      }));
  EXPECT_TRUE(kit->IsPressed(toggle));
  EXPECT_TRUE(kit->IsChecked(second));
  EXPECT_FALSE(kit->IsChecked(first)) << "radio buttons of one container are exclusive";
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].source, toggle);
  EXPECT_EQ(events[1].source, second);
  EXPECT_EQ(events[2].source, picture);
  EXPECT_EQ(events[2].kind, EventKind::MousePressed);
  EXPECT_EQ(events[3].kind, EventKind::Clicked);
  // A press that is released elsewhere clicks nothing.
  events.clear();
  EXPECT_FALSE(RunUntil(
      window, [&] { return Count(picture, EventKind::Clicked) > 0; },
      [&] {
        // The press lands inside the picture box (pixels 200–260 by 10–70). The release at (5,
        // 290) lies outside it, so only MousePressed is raised and the run times out.
        const Rect r = Win32ClientRect(*kit, picture);
        PostMessageW(Handle(window), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.x + 5, r.y + 5));
        PostMessageW(Handle(window), WM_LBUTTONUP, 0, MAKELPARAM(5, 290));
      }));
  EXPECT_EQ(Count(picture, EventKind::MousePressed), 1);
}

TEST_F(Win32ToolkitTest, EnterClicksTheDefaultButtonEscCancelsAndTheEditBoxReportsItsKeys) {
  Make();
  const ControlId ok = Add(ControlKind::Button, "确定按钮", {10, 10, 60, 30});
  const ControlId edit = Add(ControlKind::EditBox, "编辑框", {10, 50, 150, 30});
  for (ControlId id : {window, ok, edit}) Record(id);
  kit->SetDefaultButton(window, ok);
  // Key posts only key-downs to the window. Enter must click the default button, and Esc must
  // raise CancelPressed on the window.
  EXPECT_TRUE(RunUntil(
      window, [&] { return events.size() >= 2; },
      [&] {
        Key(Handle(window), VK_RETURN);
        Key(Handle(window), VK_ESCAPE);
      }));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].source, ok);
  EXPECT_EQ(events[0].kind, EventKind::Clicked);
  EXPECT_EQ(events[1].source, window);
  EXPECT_EQ(events[1].kind, EventKind::CancelPressed);
  events.clear();
  // In the edit box every key is first reported as KeyPressed with its virtual-key code ('A' is
  // 65, Enter 13, Esc 27). Enter and Esc then still act on the window, which makes five events in
  // all.
  EXPECT_TRUE(RunUntil(
      window, [&] { return events.size() >= 5; },
      [&] {
        Key(Handle(edit), 'A');
        Key(Handle(edit), VK_RETURN);
        Key(Handle(edit), VK_ESCAPE);
      }));
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].kind, EventKind::KeyPressed);
  EXPECT_EQ(events[0].value, 'A');
  EXPECT_EQ(events[1].kind, EventKind::KeyPressed);
  EXPECT_EQ(events[1].value, 13);
  EXPECT_EQ(events[2].source, ok) << "the edit box leaves Enter to its window";
  EXPECT_EQ(events[3].value, 27);
  EXPECT_EQ(events[4].kind, EventKind::CancelPressed);
}

TEST_F(Win32ToolkitTest, AModalRunDisablesTheOtherWindowsAndEndsOnCloseModalAndOnQuit) {
  Make();
  // The dialog is owned by the main window, so its modal run must disable that owner while it
  // lasts.
  const ControlId dialog = kit->CreateWindow(WindowSpec{"Dialog", "", "", 200, 100, window, false});
  kit->ShowWindow(window, true);
  bool ownerWasDisabled = false;
  const ControlId timer = kit->CreateTimer();
  int ticks = 0;
  // The timer is never stopped. Its ticks only run while a loop pumps messages, which is what
  // keeps the count exact at each check.
  kit->SetHandler(timer, [&](const Event&) {
    if (++ticks == 1) ownerWasDisabled = !IsWindowEnabled(Handle(window));
    if (ticks == 2) kit->CloseModal(dialog);
    if (ticks == 4) kit->Quit();
  });
  kit->SetTimerPeriod(timer, 10);
  kit->RunModal(dialog);
  // The count is exactly 2, because no messages are handled between CloseModal's effect and this
  // check.
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(IsWindowEnabled(Handle(window)));
  EXPECT_FALSE(IsWindowVisible(Handle(dialog)));
  // This second modal run sees ticks 3 and 4, and Quit at tick 4 ends it.
  kit->RunModal(dialog);  // ends when the timer quits
  EXPECT_EQ(ticks, 4);
  EXPECT_TRUE(kit->WindowExists(dialog));
  // The Quit is still pending, so Run returns 0 without running.
  EXPECT_EQ(kit->Run(), 0) << "a Quit before Run makes it return at once";
}

TEST_F(Win32ToolkitTest, HandOversRunInOrderOnTheUiThreadAndAreDroppedAfterQuit) {
  Make();
  const DWORD ui = GetCurrentThreadId();
  std::vector<int> seen;
  bool offThread = false;
  // The worker hands over 200 items while Run may already be handling earlier ones. The order seen
  // must still be the order they were handed over, and the last one ends Run.
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i)
      kit->RunOnUiThread([&, i] {
        seen.push_back(i);
        // Each item runs on the UI thread, which is why a plain bool is enough here.
        offThread |= GetCurrentThreadId() != ui;
        if (i == 199) kit->Quit();
      });
  });
  EXPECT_EQ(kit->Run(), 0);
  worker.join();
  ASSERT_EQ(seen.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_FALSE(offThread);
  std::atomic<bool> ran{false};
  // Quit has already been called, so this hand-over must be dropped rather than queued.
  std::thread late([&] { kit->RunOnUiThread([&] { ran = true; }); });
  late.join();
  MSG msg;
  // Messages are pumped for about 20 × 5 ms, long enough for a queued hand-over to run if it had
  // been kept.
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
  EXPECT_FALSE(ran) << "work handed over after Quit is dropped";
}

TEST_F(Win32ToolkitTest, TimersTickUntilStopped) {
  Make();
  const ControlId timer = kit->CreateTimer();
  int ticks = 0;
  kit->SetHandler(timer, [&](const Event& e) {
    EXPECT_EQ(e.kind, EventKind::TimerTick);
    // Stopping the timer from inside its own handler must stop any further ticks.
    if (++ticks == 3) kit->SetTimerPeriod(timer, 0);
  });
  kit->SetTimerPeriod(timer, 15);
  // RunUntil's own timer keeps the loop alive for three seconds, giving the stopped timer every
  // chance to tick again.
  RunUntil(window, [] { return false; });  // the full three seconds
  EXPECT_EQ(ticks, 3);
}

TEST_F(Win32ToolkitTest, TheSessionsEndCallsTheTerminationHandlerOnTheUiThread) {
  Make();
  const DWORD ui = GetCurrentThreadId();
  int calls = 0;
  bool onUi = false;
  kit->OnTerminationRequest([&] {
    ++calls;
    onUi = GetCurrentThreadId() == ui;
  });
  // The toolkit's window of class TalvaneToolkit is the one that receives the session messages.
  HWND hidden = FindWindowExW(nullptr, nullptr, L"TalvaneToolkit", nullptr);
  ASSERT_NE(hidden, nullptr);
  std::thread system([hidden] {
    // SendMessageW from another thread blocks until the UI thread handles the message in its loop.
    // A nonzero answer to WM_QUERYENDSESSION lets the session end.
    EXPECT_TRUE(SendMessageW(hidden, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    SendMessageW(hidden, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  });
  RunUntil(window, [&] { return calls > 0; });
  // The join comes after RunUntil because the sends can only be answered while that loop runs;
  // joining first would deadlock.
  system.join();
  EXPECT_EQ(calls, 1) << "one session's end asks once";
  EXPECT_TRUE(onUi);
}

TEST_F(Win32ToolkitTest, AMessageBoxAnswersEnterWithItsFirstButtonAndEscWithItsLast) {
  Make();
  kit->ShowWindow(window, true);
  enum class Press { Enter, Esc, ClickLast };
  struct Case {
    MessageBoxKind kind;
    Press press;
    MessageAnswer answer;
    std::vector<std::wstring> buttons;
  } cases[] = {
      {MessageBoxKind::Ok, Press::Enter, MessageAnswer::Ok, {L"确定"}},
      {MessageBoxKind::Ok, Press::Esc, MessageAnswer::Ok, {L"确定"}},
      {MessageBoxKind::YesNo, Press::Enter, MessageAnswer::Yes, {L"是", L"否"}},
      {MessageBoxKind::YesNo, Press::Esc, MessageAnswer::No, {L"是", L"否"}},
      {MessageBoxKind::YesNo, Press::ClickLast, MessageAnswer::No, {L"是", L"否"}},
      {MessageBoxKind::YesNoQuestion, Press::Enter, MessageAnswer::Yes, {L"是", L"否"}},
      {MessageBoxKind::YesNoQuestion, Press::Esc, MessageAnswer::No, {L"是", L"否"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind) << ", press "
                                      << static_cast<int>(c.press));
    // The player is built before ShowMessage, which blocks until the box ends. The act it runs is
    // chosen per case.
    BoxPlayer player(L"询问", [&c](HWND box, HWND focus) {
      if (c.press == Press::Enter) PressKey(focus, VK_RETURN);
      if (c.press == Press::Esc) PressKey(focus, VK_ESCAPE);
      if (c.press == Press::ClickLast) {
        HWND last = nullptr;
        // GetWindow walks only the box's direct children, in z-order. The last visible button
        // found is the one clicked.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          wchar_t kind[32] = {};
          GetClassNameW(child, kind, 32);
          if (lstrcmpiW(kind, L"Button") == 0 && IsWindowVisible(child)) last = child;
        }
        if (last) PostMessageW(last, BM_CLICK, 0, 0);
      }
    });
    // Title and text are given in GBK. The player looks for the same title in UTF-16.
    const MessageAnswer answer = kit->ShowMessage(Gbk("是否立即安装此皮肤？"), Gbk("询问"), c.kind, window);
    player.Join();
    ASSERT_TRUE(player.Found()) << "no box titled 询问 came up";
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(player.Buttons(), c.buttons);
  }
}

TEST_F(Win32ToolkitTest, AMessageBoxWithoutATitleReadsInformationAndOneWithoutAnOwnerShowsAlone) {
  Make();
  // An empty title must produce a box titled 信息：, and kNoControl means the box has no owner.
  BoxPlayer player(L"信息：", [](HWND, HWND focus) { PressKey(focus, VK_RETURN); });
  EXPECT_EQ(kit->ShowMessage(Gbk("已清除所有皮肤"), "", MessageBoxKind::Ok, kNoControl), MessageAnswer::Ok);
  player.Join();
  EXPECT_TRUE(player.Found()) << "no box titled 信息： came up";
}

TEST_F(Win32ToolkitTest, AMessageBoxWhoseOwnerIsDestroyedMeanwhileIsClosed) {
  Make();
  kit->ShowWindow(window, true);
  Record(window);
  // The owner goes on the UI thread, from inside the box's own loop, as a handler's work would.
  BoxPlayer player(L"提示", [this](HWND, HWND) { kit->RunOnUiThread([this] { kit->DestroyWindow(window); }); });
  const MessageAnswer answer = kit->ShowMessage(Gbk("下载完成"), Gbk("提示"), MessageBoxKind::YesNo, window);
  player.Join();
  ASSERT_TRUE(player.Found());
  EXPECT_EQ(answer, MessageAnswer::Closed);
  EXPECT_FALSE(kit->WindowExists(window));
  // Record(window) was installed before the box, so the destruction is counted exactly once.
  EXPECT_EQ(Count(window, EventKind::Destroying), 1);
  EXPECT_EQ(BoxPlayer::FindBox(nullptr), nullptr) << "the box went with its owner";
}

TEST_F(Win32ToolkitTest, TimersTickWhileAMessageBoxIsOpen) {
  Make();
  kit->ShowWindow(window, true);
  // The game watcher's timer keeps ticking while a box waits for the player.
  const ControlId timer = kit->CreateTimer();
  // ticks is atomic because the player thread reads it while the UI thread counts it.
  std::atomic<int> ticks{0};
  kit->SetHandler(timer, [&](const Event&) { ++ticks; });
  kit->SetTimerPeriod(timer, 10);
  BoxPlayer player(L"提示", [&](HWND, HWND focus) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (ticks < 5 && std::chrono::steady_clock::now() < deadline) Sleep(10);
    PressKey(focus, VK_RETURN);
  });
  ticks = 0;
  EXPECT_EQ(kit->ShowMessage(Gbk("提示"), Gbk("提示"), MessageBoxKind::Ok, window), MessageAnswer::Ok);
  player.Join();
  // The timer is stopped so that its handler, which refers to this test's locals, does not run
  // again.
  kit->SetTimerPeriod(timer, 0);
  EXPECT_TRUE(player.Found());
  EXPECT_GE(ticks, 5);
}

TEST_F(Win32ToolkitTest, APicturePreparedOnAnotherThreadIsAddedAtItsKeptSizeAndShows) {
  Make();
  // OneColour takes the colour as RGBA. The canvas read at the end gives the same colour in BGRA
  // order, so the expected value has its first and third channels swapped.
  const std::string big = testing::Png(1000, 600, testing::OneColour({0x3A, 0x6E, 0xA5, 255}));
  PreparedPicture preview, broken;
  std::thread worker([&] {
    preview = kit->PreparePicture(big, {200, 112});
    broken = kit->PreparePicture("not a picture", {200, 112});
  });
  worker.join();
  // Empty bytes show that the worker decoded the picture, leaving nothing for AddPreparedImage to
  // decode.
  EXPECT_TRUE(preview.bytes.empty()) << "the worker decoded it: nothing is left for the UI thread to decode";
  const ControlId images = kit->CreateImageList();
  const int shown = kit->AddPreparedImage(images, preview);
  const int again = kit->AddPreparedImage(images, preview);
  const int none = kit->AddPreparedImage(images, broken);
  EXPECT_EQ(Win32PictureSize(*kit, images, shown), (Size{200, 112}));
  EXPECT_EQ(Win32PictureSize(*kit, images, again), (Size{200, 112})) << "a prepared picture may be added twice";
  // Indices run in the order images are added: preview at k, again at k + 1, broken at k + 2.
  EXPECT_EQ(none, shown + 2) << "bytes that give no picture take an index, which shows nothing";
  EXPECT_EQ(Win32PictureSize(*kit, images, none), Size{});
  // Without an image list the add fails with -1.
  EXPECT_EQ(kit->AddPreparedImage(kNoControl, preview), -1);
  // One prepared by another toolkit, or by none, is decoded here from its bytes.
  PreparedPicture plain;
  plain.shown = {40, 20};
  plain.bytes = testing::Png(80, 40, testing::OneColour({255, 0, 0, 255}));
  // An 80 × 40 source with shown {40, 20} is decoded on the UI thread and kept at the shown size.
  EXPECT_EQ(Win32PictureSize(*kit, images, kit->AddPreparedImage(images, plain)), (Size{40, 20}));

  // What its cell shows, painted by the list.
  const ControlId list = Add(ControlKind::IconList, "图标框", {0, 0, 300, 200});
  // Item size and cell are both 200 × 112, the size the picture was kept at, so the cell shows it
  // unscaled.
  kit->SetItemSize(list, 200, 112);
  kit->DefinePictureCell(list, {0, 0, 200, 112}, true);
  kit->SetCellPicture(list, kit->AppendItem(list), 1, images, again);
  kit->ShowWindow(window, true);
  kit->Redraw(list);
  RECT client{};
  GetClientRect(Handle(list), &client);
  testing::Canvas canvas(client.right, client.bottom);
  SendMessageW(Handle(list), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  // The point (100, 56) is the centre of the 200 × 112 cell.
  const testing::Bgra at = canvas.At(100, 56);
  EXPECT_TRUE(testing::Near(at, {0xA5, 0x6E, 0x3A, 255})) << testing::Text(at);
}

// The console's control events, in a copy of this test program started on a console of its own
// (Wine makes one for a program started with CREATE_NEW_CONSOLE, as Windows does), which raises the
// Ctrl+C itself through GenerateConsoleCtrlEvent; its standard output is a file this test reads.
// Ctrl+C is the one event Wine 8 delivers so: it sends no Ctrl+Break to the console's processes,
// and ends a program with its console's window without the close event, so the close's wait for
// the shutdown (termination_requests.h) is left to Windows.
struct ConsoleRun {
  // 99 means the child was killed after 60 s, and 98 means it never started.
  DWORD exitCode = 0;
  std::string output;
};

ConsoleRun RunOnAConsoleOfItsOwn() {
  ConsoleRun run;
  wchar_t self[MAX_PATH] = {}, folder[MAX_PATH] = {}, outputPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  GetTempPathW(MAX_PATH, folder);
  // With a unique value of 0, GetTempFileNameW creates the file itself. CREATE_ALWAYS then reopens
  // it empty.
  GetTempFileNameW(folder, L"tlv", 0, outputPath);
  // bInheritHandle TRUE, together with CreateProcessW's inherit flag, lets the child write its
  // standard output and standard error into the file.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE output =
      CreateFileW(outputPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS, 0, nullptr);
  // The path is quoted so that spaces in it work. --gtest_also_run_disabled_tests is needed
  // because the DISABLED_ prefix otherwise skips the chosen test.
  std::wstring command =
      std::wstring(L"\"") + self +
      L"\" --gtest_also_run_disabled_tests --gtest_filter=Win32ConsoleEvent.DISABLED_OnItsOwnConsole";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  // command.data() gives a writable buffer, because CreateProcessW may modify the command line it
  // is given.
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                                      nullptr, &startup, &process);
  // The parent closes its copy of the handle, so the child holds the only writer.
  CloseHandle(output);
  if (started) {
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  } else {
    run.exitCode = 98;
  }
  HANDLE written =
      CreateFileW(outputPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  char chunk[4096];
  DWORD got = 0;
  // The file is read in 4 KB chunks until ReadFile reports 0 bytes.
  while (written != INVALID_HANDLE_VALUE && ReadFile(written, chunk, sizeof chunk, &got, nullptr) && got > 0)
    run.output.append(chunk, got);
  if (written != INVALID_HANDLE_VALUE) CloseHandle(written);
  DeleteFileW(outputPath);
  return run;
}

// The test passes only if the child exits with 0, printed exactly one request made on the UI
// thread, and reported its single test as passed.
TEST(Win32ConsoleEvent, CtrlCReachesTheTerminationHandlerOnTheUiThreadOnce) {
  const ConsoleRun run = RunOnAConsoleOfItsOwn();
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("request 1 on the UI thread"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("request 2"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

// The program on its own console (started by the tests above, left out of a plain run).
TEST(Win32ConsoleEvent, DISABLED_OnItsOwnConsole) {
  // Without its own console, GenerateConsoleCtrlEvent would have nothing to send to.
  ASSERT_NE(GetConsoleWindow(), nullptr) << "started without a console";
  BlockTerminationSignals();
  std::unique_ptr<Toolkit> kit = CreateWin32Toolkit(1);
  const ControlId window = kit->CreateWindow(WindowSpec{"TestWindow", "", "", 100, 100});
  const DWORD ui = GetCurrentThreadId();
  int calls = 0;
  kit->OnTerminationRequest([&] {
    ++calls;
    std::printf("request %d %s\n", calls, GetCurrentThreadId() == ui ? "on the UI thread" : "off the UI thread");
    std::fflush(stdout);
  });
  // The event is raised once the loop runs, and the loop runs on a while after its call, for a
  // second one; a busy machine may take seconds to bring it.
  const ControlId timer = kit->CreateTimer();
  int ticks = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  kit->SetHandler(timer, [&](const Event&) {
    // Process group 0 sends the Ctrl+C to every process attached to this console. It is raised
    // from the first tick, so the loop is already running when it arrives.
    if (++ticks == 1) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    // Until the first request arrives, the count is held at 2. The 30-tick wait for a second
    // request therefore starts only after the first one.
    if (calls == 0) ticks = std::min(ticks, 2);
    // The 20 s deadline ends the run even if no request ever comes, and then the check of calls
    // fails.
    if ((calls > 0 && ticks >= 30) || std::chrono::steady_clock::now() > deadline) kit->Quit();
  });
  kit->SetTimerPeriod(timer, 10);
  kit->Run();
  kit->DestroyWindow(window);
  EXPECT_EQ(calls, 1);
}

using Win32ToolkitDeathTest = Win32ToolkitTest;

// EXPECT_EXIT runs the block in a child process. SetText from the worker thread must end that
// process with code 3 and write the matching text to its standard error.
TEST_F(Win32ToolkitDeathTest, ACallOffTheUiThreadIsLoggedAndEndsTheProcess) {
  EXPECT_EXIT(
      {
        Make();
        std::thread worker([this] { kit->SetText(window, "x"); });
        worker.join();
      },
      ::testing::ExitedWithCode(3), "toolkit: SetText was called off the UI thread");
}

}  // namespace
}  // namespace talvane
