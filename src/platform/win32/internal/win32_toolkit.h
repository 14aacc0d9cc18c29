#pragma once
// The Win32 toolkit: one object owns every window, control, menu, timer and image list made
// through it, each by its id, and the hidden window its timers, hand-overs and the session's end
// reach it through. Its methods are defined beside what they draw:
//   windows.cpp      the skinned window: its class, painting, mouse and keys; creation,
//                    destruction, modality, dragging
//   controls.cpp     the controls their window draws, edit boxes, and the control calls
//   page_tabs.cpp    the page tabs down the left edge
//   icon_lists.cpp   the icon list and image list calls (icon_list.h, pictures.h), web views
//   dialogs.cpp      message boxes and the folder and file choosers
//   toolkit_win32.cpp ids and handlers, menus, timers, the event loop, the hand-over queue, the
//                    termination requests
// Every method but RunOnUiThread runs on the UI thread (CheckUi).

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "icon_list.h"
#include "pictures.h"
#include "platform/toolkit.h"
#include "skin.h"
#include "web_view.h"

// The system's CreateWindow macro stands in no longer for the toolkit's method (see toolkit.h).
#undef CreateWindow

namespace talvane::win32 {

class Win32Toolkit final : public Toolkit {
 public:
  explicit Win32Toolkit(int pixelRatio);
  ~Win32Toolkit() override;

  // For the test hooks of toolkit_win32.h and the desktop program's start-up.
  HWND HandleOf(ControlId id);
  Rect ClientRectOf(ControlId id);
  Size PictureSize(ControlId id, int index);
  void PaintShown(ControlId window, int waitMs);

  void SetHandler(ControlId id, EventHandler handler) override;

  ControlId CreateWindow(const WindowSpec& layout) override;
  void ShowWindow(ControlId window, bool visible) override;
  void RunModal(ControlId window) override;
  void CloseModal(ControlId window) override;
  void DestroyWindow(ControlId window) override;
  bool WindowExists(ControlId window) override;
  void MinimizeWindow(ControlId window) override;
  void MoveWindow(ControlId window, int screenX, int screenY) override;
  Rect WindowRect(ControlId window) override;
  void BeginWindowDrag(ControlId window) override;
  void SetDefaultButton(ControlId window, ControlId button) override;
  int PixelRatio() override;

  ControlId CreateControl(const ControlSpec& layout) override;
  ControlId FindControl(ControlId window, std::string_view name) override;
  void SetText(ControlId id, std::string_view text) override;
  std::string Text(ControlId id) override;
  void SetVisible(ControlId id, bool visible) override;
  bool IsVisible(ControlId id) override;
  void SetRect(ControlId id, const Rect& rect) override;
  Rect ControlRect(ControlId id) override;
  void SetTop(ControlId id, int top) override;
  void SetColor(ControlId id, const Rgba& color) override;
  void SetTransparent(ControlId id, bool transparent) override;
  void SetFont(ControlId id, std::string_view fontName, int fontSize, bool bold) override;
  void SetLabelStyle(ControlId label, const LabelStyle& style) override;
  void SetPicture(ControlId id, std::string_view imageBytes) override;
  void SetPressed(ControlId id, bool pressed) override;
  bool IsPressed(ControlId id) override;
  void SetChecked(ControlId id, bool checked) override;
  bool IsChecked(ControlId id) override;
  void SetFocus(ControlId id) override;
  void SetProgress(ControlId id, int percent) override;
  void Navigate(ControlId webView, std::string_view address) override;

  void SetCurrentPage(ControlId tab, int page) override;
  int CurrentPage(ControlId tab) override;
  void SetPageCaption(ControlId tab, int page, std::string_view caption) override;
  void PlaceOnPage(ControlId tab, int page, ControlId control, int x, int y) override;

  ControlId CreateImageList() override;
  void ClearImages(ControlId imageList) override;
  int AddImage(ControlId imageList, std::string_view imageBytes, Size shown) override;
  std::vector<int> AddImages(ControlId imageList, const std::vector<std::string>& imageBytes, Size shown) override;
  // Any thread: decodes with the ratio fixed when the toolkit was made.
  PreparedPicture PreparePicture(std::string imageBytes, Size shown) override;
  int AddPreparedImage(ControlId imageList, const PreparedPicture& picture) override;

  void SetItemSize(ControlId list, int width, int height) override;
  void SetItemGap(ControlId list, int gap) override;
  void ClearList(ControlId list) override;
  int DefinePictureCell(ControlId list, const Rect& place, bool stretched) override;
  int DefineTextCell(ControlId list, const Rect& place, std::string_view fontName, int fontSize, const Rgba& color,
                     TextAlign align) override;
  int AppendItem(ControlId list) override;
  int ItemCount(ControlId list) override;
  void SetCellPicture(ControlId list, int item, int cell, ControlId imageList, int imageIndex) override;
  void ClearCellPicture(ControlId list, int item, int cell) override;
  void SetCellText(ControlId list, int item, int cell, std::string_view text) override;
  void SelectItem(ControlId list, int item) override;
  void Redraw(ControlId list) override;

  ControlId CreateMenu() override;
  void AddMenuItem(ControlId menu, int number, std::string_view text) override;
  void PopUpMenu(ControlId menu) override;

  ControlId CreateTimer() override;
  void SetTimerPeriod(ControlId timer, int periodMs) override;

  MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageBoxKind kind,
                            ControlId owner) override;
  std::string BrowseForFolder(std::string_view prompt, ControlId owner) override;
  std::filesystem::path ChooseFile(std::string_view title, const FileFilter& filter, ControlId owner) override;
  Rect ScreenRect() override;

  void OnTerminationRequest(std::function<void()> handler) override;
  void RunOnUiThread(std::function<void()> call) override;
  int Run() override;
  void Quit() override;

  // The window procedures (windows.cpp, toolkit_win32.cpp) and the edit boxes' (controls.cpp).
  LRESULT SkinWindowMessage(ControlId window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HiddenWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT EditMessage(ControlId edit, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  enum class Type { Window, Control, Menu, Timer, ImageList };
  struct Node {
    ControlId id = kNoControl;
    Type type = Type::Control;
    ControlKind kind = ControlKind::Label;
    ControlId window = kNoControl;    // the window it lies in; a window's is its own id
    ControlId parent = kNoControl;    // the window, frame or tab control it lies in
    int page = -1;                    // within a tab control
    std::vector<ControlId> children;  // in creation order, the last on top
    std::string name;
    std::string text;  // GBK
    Rect rect;         // layout pixels within the parent (the page)
    bool visible = true;
    // Labels and buttons.
    Rgba color;
    bool hasColor = false, transparent = true;
    LabelStyle style;
    bool styled = false;
    FontKey font;
    bool hasFont = false;
    Picture picture;
    std::string pictureFor;  // the name the log gives the picture
    bool checked = false;    // toggle buttons, radio and check boxes
    int progress = 0;
    // Tab controls.
    int pageCount = 1, current = 0;
    std::vector<std::wstring> captions;
    // Windows and the controls that are windows of their own.
    HWND hwnd = nullptr;
    WNDPROC editProc = nullptr;
    std::unique_ptr<IconList> list;
    std::unique_ptr<WebView> web;
    // Windows.
    ControlId owner = kNoControl;
    bool modal = false, placed = false;
    std::vector<std::function<void()>> modalEnds;
    std::vector<HWND> disabledByModal;
    ControlId defaultButton = kNoControl, focus = kNoControl, hover = kNoControl, pressing = kNoControl;
    int hoverPage = 0, pressingPage = 0;  // a page button of the tab control under the mouse or pressed
    bool trackingMouse = false;
    // Menus.
    HMENU menu = nullptr;
    std::vector<std::wstring> items;
    // Image lists.
    std::shared_ptr<ImageStore> images;
  };

  // Ids and what they stand for.
  void CheckUi(const char* call) const;
  ControlId Add(std::unique_ptr<Node> node);
  Node* Find(ControlId id);
  Node* FindType(ControlId id, Type type);
  Node* FindControlKind(ControlId id, ControlKind kind);
  void Raise(ControlId id, EventKind kind, int value = 0);

  // Layout: a control's place in its window's client area (layout and screen pixels) and whether
  // it shows (itself, every container it lies in, and its page).
  RECT LayoutRectInWindow(const Node& node);
  RECT ScreenRectInWindow(const Node& node);
  bool Shows(const Node& node);
  void Invalidate(const Node& node);
  // Puts the child windows (edit boxes, icon lists, web views) of `window` where their controls
  // are, shown only where the controls show.
  void SyncChildWindows(ControlId window);
  void SyncChildWindow(Node& node);
  void CutCoveredChildWindows(const std::vector<Node*>& order);

  // windows.cpp
  void RegisterClasses();
  void PaintWindow(Node& window, HDC dc, const RECT& dirty);
  void PaintChildren(HDC dc, const Node& container, POINT origin);
  void PaintControl(HDC dc, const Node& node, POINT origin);
  void PaintTabs(HDC dc, const Node& tabs, const RECT& place, bool below);
  struct Hit {
    ControlId id = kNoControl;
    int page = 0;  // a page button of the tab control `id`
  };
  Hit HitTest(const Node& window, POINT client);
  Hit HitChildren(const Node& container, POINT origin, POINT point);
  void MousePress(ControlId window, POINT client);
  void MouseRelease(ControlId window, POINT client);
  void MouseMove(ControlId window, POINT client);
  void Activate(ControlId control, int page);  // a click on a control the window draws
  void PlaceBeforeFirstShow(Node& window);
  bool StartModal(ControlId window, std::function<void()> ended);
  void EndModal(ControlId window);
  void DestroyWindowUi(ControlId window);
  void EraseWindowNodes(ControlId window);
  // Keys before they reach their window: Esc, Enter and the edit boxes' keys. True when taken.
  bool PreTranslate(const MSG& msg);
  void ClickDefaultButton(Node& window);
  // One message of the loop; false at WM_QUIT.
  bool PumpOne();

  // controls.cpp
  void PaintLabel(HDC dc, const Node& node, const RECT& r);
  void PaintButton(HDC dc, const Node& node, const RECT& r, bool hover, bool down);
  void PaintCheck(HDC dc, const Node& node, const RECT& r, bool hover);
  void PaintFrame(HDC dc, const Node& node, const RECT& r);
  void PaintProgress(HDC dc, const Node& node, const RECT& r);
  void PaintEditFrame(HDC dc, const Node& node, const RECT& r);
  HFONT FontOf(const Node& node);
  void SetCheckedUi(Node& node, bool checked);
  Size PicturePlace(const Node& node) const;

  // page_tabs.cpp
  RECT PageButtonRect(const RECT& tabs, int page) const;
  void ChoosePage(ControlId tab, int page);
  void SetCurrentPageUi(Node& tabs, int page);

  // icon_lists.cpp
  IconList* ListFor(ControlId list);

  // menus (toolkit_win32.cpp)
  bool MenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void ShowMenu(ControlId menu);
  void TerminationArrived();

  // dialogs.cpp
  HWND OwnerHandle(ControlId owner);

  int ratio_ = 1;
  DWORD uiThread_ = 0;
  HWND hidden_ = nullptr;
  Skin skin_;
  std::map<ControlId, std::unique_ptr<Node>> nodes_;
  std::map<ControlId, EventHandler> handlers_;
  ControlId nextId_ = 1;
  std::function<void()> terminationHandler_;
  bool endingSession_ = false;
  bool quitRequested_ = false;
  bool oleStarted_ = false;

  // The hand-over queue: the one state other threads touch.
  std::mutex queueMutex_;
  std::vector<std::function<void()>> queue_;
  bool wakePosted_ = false;
  bool quitting_ = false;  // under queueMutex_
  bool Quitting();
};

}  // namespace talvane::win32
