#pragma once
// The GUI toolkit the program's windows are made of: borderless skinned windows and the controls
// the window layouts name. Handlers see only this interface; the Qt back-end (qt/)
// draws the skinned look, and the tests' fake toolkit records calls for the handler tests.
//
// Every call may come from any thread: the back-end runs it on the UI thread and returns its
// result. A message box asked for from a worker blocks only that worker until it is answered.
// Texts shown to the user are GBK; control names are the layouts' names, in UTF-8.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace talvane {

using ControlId = int;  // a window, control, menu, timer or image list; 0 is none
inline constexpr ControlId kNoControl = 0;

enum class ControlKind {
  Label,         // text; colour and transparency
  PictureBox,    // a picture from bytes; click and mouse-press events
  Button,        // caption (or picture); click
  ToggleButton,  // caption, pressed state; click
  EditBox,       // text; focus; key press (value: key code) and click
  RadioButton,   // caption, checked; click
  CheckBox,      // caption, checked; click
  ProgressBar,   // 0..100
  TabControl,    // pages 0..pageCount-1, tabs down the left edge; page-changed (value: page)
  Frame,         // a group box or frame that holds other controls
  IconList,      // items of picture and text cells; item click and right click (value: item, from 1)
  WebView,       // an embedded browser; navigate only
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const Rgba&) const = default;
};

struct WindowSpec {
  std::string name;   // e.g. "MainWindow"
  std::string title;  // GBK caption (window lists, task bar)
  std::string tag;    // the window's tag text
  int width = 0, height = 0;
  ControlId owner = kNoControl;  // an owned window stays above its owner
  bool taskbarEntry = true;      // panels laid over the owner have none
};

struct ControlSpec {
  std::string name;  // the layout's name, e.g. "英雄图标框"
  ControlKind kind = ControlKind::Label;
  ControlId parent = kNoControl;  // a window, a frame, or a tab control (then `page` counts)
  int page = -1;
  Rect rect;         // within the parent (or the page)
  std::string text;  // GBK caption or text
  int pageCount = 0;  // tab controls
};

enum class EventKind {
  Destroying,        // a window is about to be destroyed
  Moved,             // a window moved (by drag or MoveWindow)
  Clicked,           // button, picture, label, edit, radio, check
  MousePressed,      // left button pressed on a picture box
  KeyPressed,        // edit box; value = key code (Windows virtual-key numbers: 13 = Enter)
  PageChanged,       // tab control, by the user; value = new page
  ItemClicked,       // icon list, left button; value = item number (from 1)
  ItemRightClicked,  // icon list, right button; value = item number
  MenuItemChosen,    // pop-up menu; value = item number
  TimerTick,         // timer
};

struct Event {
  EventKind kind;
  ControlId source = kNoControl;
  int value = 0;
};

using EventHandler = std::function<void(const Event&)>;

enum class MessageBoxKind { Ok, YesNo, YesNoQuestion };
enum class MessageAnswer { Ok, Yes, No, Closed };

enum class TextAlign { Left, Center, Right };

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Every event of a window, control, menu or timer goes to its handler (one per id).
  virtual void SetHandler(ControlId id, EventHandler handler) = 0;

  // Windows. CreateWindow builds a borderless skinned window, hidden, of a fixed size; its controls
  // are made with CreateControl. DestroyWindow raises Destroying first, then destroys the window with
  // everything in it; closing a modal window ends RunModal without destroying it.
  virtual ControlId CreateWindow(const WindowSpec& layout) = 0;
  virtual void ShowWindow(ControlId window, bool visible) = 0;
  // Shows the window modally and returns when it has been closed or destroyed.
  virtual void RunModal(ControlId window) = 0;
  virtual void CloseModal(ControlId window) = 0;
  virtual void DestroyWindow(ControlId window) = 0;
  virtual bool WindowExists(ControlId window) = 0;
  virtual void MinimizeWindow(ControlId window) = 0;
  virtual void MoveWindow(ControlId window, int screenX, int screenY) = 0;
  virtual Rect WindowRect(ControlId window) = 0;  // in screen coordinates
  // Starts moving the window with the mouse, as a press on a caption does.
  virtual void BeginWindowDrag(ControlId window) = 0;

  // Controls.
  virtual ControlId CreateControl(const ControlSpec& layout) = 0;
  virtual ControlId FindControl(ControlId window, std::string_view name) = 0;
  virtual void SetText(ControlId id, std::string_view text) = 0;
  virtual std::string Text(ControlId id) = 0;
  virtual void SetVisible(ControlId id, bool visible) = 0;
  virtual bool IsVisible(ControlId id) = 0;
  virtual void SetRect(ControlId id, const Rect& rect) = 0;
  virtual Rect ControlRect(ControlId id) = 0;
  virtual void SetTop(ControlId id, int top) = 0;
  virtual void SetColor(ControlId id, const Rgba& color) = 0;  // a label's background
  virtual void SetTransparent(ControlId id, bool transparent) = 0;
  virtual void SetPicture(ControlId id, std::string_view imageBytes) = 0;  // empty: no picture
  virtual void SetPressed(ControlId id, bool pressed) = 0;  // toggle buttons
  virtual bool IsPressed(ControlId id) = 0;
  virtual void SetChecked(ControlId id, bool checked) = 0;  // radio and check boxes
  virtual bool IsChecked(ControlId id) = 0;
  virtual void SetFocus(ControlId id) = 0;
  virtual void SetProgress(ControlId id, int percent) = 0;
  virtual void Navigate(ControlId webView, std::string_view address) = 0;

  // Tab controls. SetCurrentPage raises no PageChanged event; only the user's choice does.
  virtual void SetCurrentPage(ControlId tab, int page) = 0;
  virtual int CurrentPage(ControlId tab) = 0;
  virtual void SetPageCaption(ControlId tab, int page, std::string_view caption) = 0;
  // Moves a control onto a page of a tab control, at x,y within the page.
  virtual void PlaceOnPage(ControlId tab, int page, ControlId control, int x, int y) = 0;

  // Image lists: pictures by index (from 0), to be set into icon list cells.
  virtual ControlId CreateImageList() = 0;
  virtual void ClearImages(ControlId imageList) = 0;
  virtual int AddImage(ControlId imageList, std::string_view imageBytes) = 0;

  // Icon lists: items of equal size in rows, scrolled; each item has the cells defined for the list.
  virtual void SetItemSize(ControlId list, int width, int height) = 0;
  virtual void SetItemGap(ControlId list, int gap) = 0;
  // Removes the items and the cell definitions.
  virtual void ClearList(ControlId list) = 0;
  // Cells are numbered from 1 in the order they are defined.
  virtual int DefinePictureCell(ControlId list, const Rect& place, bool stretched) = 0;
  virtual int DefineTextCell(ControlId list, const Rect& place, std::string_view fontName, int fontSize,
                             const Rgba& color, TextAlign align) = 0;
  virtual int AppendItem(ControlId list) = 0;  // the new item's number, from 1
  virtual int ItemCount(ControlId list) = 0;
  virtual void SetCellPicture(ControlId list, int item, int cell, ControlId imageList, int imageIndex) = 0;
  virtual void ClearCellPicture(ControlId list, int item, int cell) = 0;
  virtual void SetCellText(ControlId list, int item, int cell, std::string_view text) = 0;
  virtual void SelectItem(ControlId list, int item) = 0;  // 0: none
  virtual void Redraw(ControlId list) = 0;

  // Pop-up menus.
  virtual ControlId CreateMenu() = 0;
  virtual void AddMenuItem(ControlId menu, int number, std::string_view text) = 0;
  virtual void PopUpMenu(ControlId menu) = 0;  // at the mouse; a choice raises MenuItemChosen

  // Timers tick on the UI thread; a period of 0 stops one.
  virtual ControlId CreateTimer() = 0;
  virtual void SetTimerPeriod(ControlId timer, int periodMs) = 0;

  // A modal message box; an empty title reads "信息：". Returns the button pressed.
  virtual MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageBoxKind kind,
                                    ControlId owner) = 0;
  // The system's folder chooser; the chosen folder (GBK program path) or the empty text.
  virtual std::string BrowseForFolder(std::string_view prompt, ControlId owner) = 0;
  virtual Rect ScreenRect() = 0;

  // Runs the event loop until Quit().
  virtual int Run() = 0;
  virtual void Quit() = 0;
};

}  // namespace talvane
