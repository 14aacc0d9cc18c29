#pragma once
// The GUI toolkit the program's windows are made of: borderless skinned windows and the controls
// the window layouts name. Handlers see only this interface; the Qt back-end (qt/)
// draws the skinned look, and the tests' fake toolkit records calls for the handler tests.
//
// Texts shown to the user are GBK; control names are the layouts' names, in UTF-8.
//
// Threads. The thread that made the toolkit is the UI thread. Only the UI thread calls the toolkit,
// and every handler runs there; each call runs at once and has taken effect when it returns. The
// exceptions are PreparePicture, which any thread may call to decode a picture ahead, and
// RunOnUiThread: a worker hands its results to the UI thread with one call of it,
// carrying a function that owns what the worker found, and that function updates the controls and
// shows the messages there. A question the worker's result raises (a message box) is asked by that
// function, and what follows its answer runs on the UI thread too, or in a worker it starts: no
// worker waits for the UI thread, so the UI thread can always join its workers. A call of any other
// method from another thread is a fault of the program's, which the back-ends refuse.
//
// Quit() ends the event loop; from then on, after Run() has returned, and while the toolkit is
// being destroyed, work handed over by other threads that has not run yet is dropped, and so is
// later work. No call may come once the toolkit's destructor has returned.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The Windows headers define CreateWindow as a macro for their own function; where they come first,
// the toolkit's method keeps its name.
#undef CreateWindow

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
  IconList,      // items of picture and text cells; item click and right click (value: item, from 1);
                 // a current item the arrow keys move and Enter activates
  WebView,       // an embedded browser; navigate only
};

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  Size size() const { return {width, height}; }
};

// The most pixels a picture may declare: a picture whose header says more (4096 × 4096, 64 MiB at
// four bytes a pixel) is refused before it is decoded, shows as no picture and is named in the log.
inline constexpr long long kMaxPicturePixels = 4096LL * 4096;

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
  Rect rect;          // within the parent (or the page)
  std::string text;   // GBK caption or text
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
  ItemActivated,     // icon list, Enter on its current item; value = item number
  CancelPressed,     // window, Esc pressed in it (an edit box leaves Esc to its window)
  MenuItemChosen,    // pop-up menu; value = item number
  TimerTick,         // timer
  PageLoaded,        // web view, its page came to an end; value = 1 loaded, 0 failed
};

struct Event {
  EventKind kind;
  ControlId source = kNoControl;
  int value = 0;
};

using EventHandler = std::function<void(const Event&)>;

// A picture decoded ahead of the image list it goes into (Toolkit::PreparePicture), so that a
// worker, not the UI thread, spends the time decoding. Only the toolkit that made it reads it.
struct PreparedPicture {
  Size shown;                           // the size of the cells it is for
  std::string bytes;                    // the bytes still to decode, when nothing was decoded ahead
  std::shared_ptr<const void> decoded;  // the back-end's own decoded picture, or none
  const void* maker = nullptr;          // the toolkit that decoded it
};

enum class MessageBoxKind { Ok, YesNo, YesNoQuestion };
enum class MessageAnswer { Ok, Yes, No, Closed };

enum class TextAlign { Left, Center, Right };

// What a file chooser shows first: the files whose names match one of `patterns` ("*.zip"; letter
// case ignored), under a GBK caption such as "资源包".
struct FileFilter {
  std::string caption;
  std::vector<std::string> patterns;
};

// How a label draws its text: the font's height in pixels (0: the skin's own), bold or not, and
// where the text lies across the label (always centred from top to bottom).
struct LabelStyle {
  int pixelSize = 0;
  bool bold = false;
  TextAlign align = TextAlign::Left;
  bool operator==(const LabelStyle&) const = default;
};

// Pictures. The toolkit decodes the bytes it is given (PNG, JPEG and the other formats the
// back-end reads) and keeps each picture at the size it shows it in the screen's pixels, never
// larger: a picture wider or taller than its control or cell times PixelRatio() is decoded down to
// that, each side to at most the place's (so a 4096 × 4096 picture shown in 200 × 112 is kept at
// 200 × 112 however small its file, at 400 × 224 on a screen of ratio 2); a smaller one keeps its
// own size and is stretched as it is drawn. A picture of PixelRatio() times its place's size is
// drawn pixel for pixel: that is how the program's own drawings stay sharp on a scaled screen. A picture whose header
// declares more than kMaxPicturePixels is refused before any pixel is decoded. Bytes that give no picture, refused or
// not, show nothing, as the empty bytes do; refusals and pictures that fail part-way are named in the log
// (platform/log.h). So what the pictures hold in memory is bounded by the places that show them, whatever the files
// are.
class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Every event of a window, control, menu or timer goes to its handler (one per id). Once it has
  // returned, a handler it replaced or removed is called no more.
  virtual void SetHandler(ControlId id, EventHandler handler) = 0;

  // Windows. CreateWindow builds a borderless skinned window, hidden, of a fixed size; its controls
  // are made with CreateControl. DestroyWindow raises Destroying first, then destroys the window with
  // everything in it; closing a modal window ends RunModal without destroying it.
  virtual ControlId CreateWindow(const WindowSpec& layout) = 0;
  virtual void ShowWindow(ControlId window, bool visible) = 0;
  // Shows the window modally and returns when it has been closed or destroyed.
  virtual void RunModal(ControlId window) = 0;
  virtual void CloseModal(ControlId window) = 0;
  virtual void DestroyWindow(ControlId window) = 0;  // Destroying has been handled when it returns
  virtual bool WindowExists(ControlId window) = 0;
  virtual void MinimizeWindow(ControlId window) = 0;
  virtual void MoveWindow(ControlId window, int screenX, int screenY) = 0;
  virtual Rect WindowRect(ControlId window) = 0;  // in screen coordinates
  // Starts moving the window with the mouse, as a press on a caption does.
  virtual void BeginWindowDrag(ControlId window) = 0;
  // The window's default button: Enter pressed in the window clicks it (raises its Clicked) while
  // it is shown, unless the control with the focus takes Enter itself (an icon list activates its
  // current item; an edit box raises its KeyPressed and leaves Enter to the window). kNoControl:
  // none, as a window starts.
  virtual void SetDefaultButton(ControlId window, ControlId button) = 0;

  // The screen's pixels to one pixel of the layouts, a whole number: 1, or 2 on a screen scaled to
  // twice the size (a fractional scale is rounded up, and the picture drawn down to it). Fixed when
  // the toolkit is made.
  virtual int PixelRatio() = 0;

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
  // A label's or button's font: the family (the program's own face when it is not installed) and
  // the size in Windows points, as DefineTextCell takes them.
  virtual void SetFont(ControlId id, std::string_view fontName, int fontSize, bool bold) = 0;
  virtual void SetLabelStyle(ControlId label, const LabelStyle& style) = 0;  // labels only
  // Empty bytes: no picture. The picture is kept at the control's size (see Pictures above).
  virtual void SetPicture(ControlId id, std::string_view imageBytes) = 0;
  virtual void SetPressed(ControlId id, bool pressed) = 0;  // toggle buttons
  virtual bool IsPressed(ControlId id) = 0;
  virtual void SetChecked(ControlId id, bool checked) = 0;  // radio and check boxes
  virtual bool IsChecked(ControlId id) = 0;
  virtual void SetFocus(ControlId id) = 0;
  virtual void SetProgress(ControlId id, int percent) = 0;
  virtual void Navigate(ControlId webView, std::string_view address) = 0;

  // Tab controls. SetCurrentPage raises no PageChanged event; only the user's choice does.
  virtual void SetCurrentPage(ControlId tab, int page) = 0;
  virtual int CurrentPage(ControlId tab) = 0;  // -1 for no tab control
  virtual void SetPageCaption(ControlId tab, int page, std::string_view caption) = 0;
  // Moves a control onto a page of a tab control, at x,y within the page.
  virtual void PlaceOnPage(ControlId tab, int page, ControlId control, int x, int y) = 0;

  // Image lists: pictures by index (from 0), to be set into icon list cells. `shown` is the size
  // of the cells a picture is for, and it is kept at that size (see Pictures above); a cell that
  // does not stretch its picture shows it as kept. A size without area keeps a picture's own size.
  virtual ControlId CreateImageList() = 0;
  virtual void ClearImages(ControlId imageList) = 0;
  // The new picture's index, -1 for no image list. Bytes that give no picture take an index too,
  // which shows nothing.
  virtual int AddImage(ControlId imageList, std::string_view imageBytes, Size shown) = 0;
  // Adds the pictures in their order, as one AddImage each would, decoding them side by side on
  // the machine's cores: their indices, one for each picture; -1 for each for no image list.
  virtual std::vector<int> AddImages(ControlId imageList, const std::vector<std::string>& imageBytes, Size shown) = 0;
  // Decodes a picture for cells of `shown` as AddImage would, on the calling thread: besides
  // RunOnUiThread, the one call any thread may make, so a worker decodes what it hands over. A
  // back-end that decodes nothing ahead keeps the bytes for AddPreparedImage.
  virtual PreparedPicture PreparePicture(std::string imageBytes, Size shown) {
    PreparedPicture picture;
    picture.shown = shown;
    picture.bytes = std::move(imageBytes);
    return picture;
  }
  // Adds a prepared picture as AddImage adds its bytes (on the UI thread); its index, -1 for no
  // image list.
  virtual int AddPreparedImage(ControlId imageList, const PreparedPicture& picture) {
    return AddImage(imageList, picture.bytes, picture.shown);
  }

  // Icon lists: items of equal size in rows, scrolled; each item has the cells defined for the list.
  virtual void SetItemSize(ControlId list, int width, int height) = 0;
  virtual void SetItemGap(ControlId list, int gap) = 0;
  // Removes the items and the cell definitions.
  virtual void ClearList(ControlId list) = 0;
  // Cells are numbered from 1 in the order they are defined; 0 for no icon list.
  virtual int DefinePictureCell(ControlId list, const Rect& place, bool stretched) = 0;
  virtual int DefineTextCell(ControlId list, const Rect& place, std::string_view fontName, int fontSize,
                             const Rgba& color, TextAlign align) = 0;
  virtual int AppendItem(ControlId list) = 0;  // the new item's number, from 1
  virtual int ItemCount(ControlId list) = 0;
  virtual void SetCellPicture(ControlId list, int item, int cell, ControlId imageList, int imageIndex) = 0;
  virtual void ClearCellPicture(ControlId list, int item, int cell) = 0;
  virtual void SetCellText(ControlId list, int item, int cell, std::string_view text) = 0;
  // The current item: framed, kept in view, moved by the arrow keys (Home and End: the first and
  // the last) while the list has the focus; a click makes the clicked item current. 0: none.
  virtual void SelectItem(ControlId list, int item) = 0;
  virtual void Redraw(ControlId list) = 0;

  // Pop-up menus.
  virtual ControlId CreateMenu() = 0;
  virtual void AddMenuItem(ControlId menu, int number, std::string_view text) = 0;
  virtual void PopUpMenu(ControlId menu) = 0;  // at the mouse; a choice raises MenuItemChosen

  // Timers tick on the UI thread; a period of 0 stops one.
  virtual ControlId CreateTimer() = 0;
  virtual void SetTimerPeriod(ControlId timer, int periodMs) = 0;

  // A modal message box; an empty title reads "信息：". Enter answers its first button (OK, or
  // Yes), Esc its last (OK, or No). Returns the button pressed, Closed
  // when it went without one (its owner window was destroyed meanwhile).
  virtual MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageBoxKind kind,
                                    ControlId owner) = 0;
  // The system's folder chooser; the chosen folder (GBK program path) or the empty text.
  virtual std::string BrowseForFolder(std::string_view prompt, ControlId owner) = 0;
  // The system's file chooser, titled `title`, opening in the user's downloads folder and showing
  // the files that match `filter` (with a choice to see every file: what a name must look like is
  // still for the caller to judge); the chosen file as the system names it (a program path would
  // read a '\' in a Linux file name as a separator), or the empty path.
  virtual std::filesystem::path ChooseFile(std::string_view title, const FileFilter& filter, ControlId owner) = 0;
  virtual Rect ScreenRect() = 0;

  // The termination signals (platform/termination_signals.h, blocked in every thread before this is
  // called) are read on the UI thread: each one that arrives from now on, or is pending already,
  // calls `handler` there, between events. An empty handler lets them wait, pending, again.
  virtual void OnTerminationRequest(std::function<void()> handler) = 0;

  // Hands work to the UI thread, the one call any thread may make: `call` runs there, between
  // events, as one step, so a worker gives its result to the handlers' state and controls with it.
  // On the UI thread it runs at once. From another thread it returns at once and runs later, after
  // the work that thread handed over before it; it is dropped, never to run, once Quit() has been
  // called (also when it was handed over before), so it may count on nothing the shutdown releases
  // after Quit, and must own or copy what it uses besides. A call whose result may have gone stale
  // meanwhile (another hero opened) checks that itself when it runs.
  virtual void RunOnUiThread(std::function<void()> call) = 0;

  // Runs the event loop until Quit(); on the UI thread only. A Quit() before makes it return at once.
  virtual int Run() = 0;
  // Ends the event loop, also from inside a modal run, and from then on drops the work other
  // threads hand over (see Threads above).
  virtual void Quit() = 0;
};

}  // namespace talvane
