#pragma once
// A toolkit without a display, for the handler tests: it keeps the state every call sets, records
// the message boxes shown (answering them from a script), and lets a test raise events as a user
// would.
//
// The thread that made the toolkit stands for the UI thread, and only it may call the toolkit, as
// toolkit.h says: a call from any other thread is a failure of the test that made it (the call
// still takes effect, so that the test goes on to its end). Every call runs at once. Calls made
// after Quit() still take effect here, which a test may read back but the program may not count on.
//
// RunOnUiThread is the one call for other threads. On the UI thread it runs at once. From any other
// thread it waits in a queue, as it would for the UI thread's event loop, until that thread runs
// it with RunPostedCalls; so a test decides when the UI thread takes a worker's result up, and can
// let the user act before. After Quit() the queue is dropped, and so are later calls from other
// threads.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit.h"

namespace talvane {

class FakeToolkit : public Toolkit {
 public:
  struct Message {
    std::string text, title;  // GBK; the title as shown ("信息：" for an empty one)
    MessageBoxKind kind;
    MessageAnswer answer;
    ControlId owner = kNoControl;  // the window the box was shown over
  };
  struct Item {
    std::map<int, std::string> texts;
    std::map<int, std::pair<ControlId, int>> pictures;
  };
  struct Cell {
    bool picture = true;
    Rect place;
    Rgba color;  // text cells
  };
  struct Widget {
    bool isWindow = false;
    WindowSpec window;
    ControlSpec control;
    std::string text;
    bool visible = false;
    bool exists = true;
    bool minimized = false;
    bool transparent = false;
    LabelStyle labelStyle;
    bool pressed = false, checked = false;
    Rect rect;
    Rgba color;
    std::string picture;
    std::string fontName;  // SetFont's, empty before
    int fontSize = 0;
    bool bold = false;
    int progress = 0;
    int page = 0;
    std::map<int, std::string> pageCaptions;
    std::string address;  // web views: the last navigation
    std::vector<std::string> navigations;
    std::vector<std::pair<int, std::string>> menuItems;
    int timerPeriod = 0;
    std::vector<std::string> images;  // image lists
    std::vector<Size> imageSizes;     // the size each picture of an image list was added for
    int itemWidth = 0, itemHeight = 0, itemGap = -1;
    std::vector<Cell> cells;
    std::vector<Item> items;
    int selected = 0;
    bool focused = false;
    ControlId defaultButton = kNoControl;  // windows
  };

  // Answers for the next message boxes, in order; without one, OK boxes answer Ok and the others No.
  void QueueAnswer(MessageAnswer answer);
  // Runs as each message box shows, before it is answered (on the thread that asked for it).
  std::function<void(const Message&)> onMessage;
  // Runs when a window is shown modally, in place of the user; the window counts as closed after.
  std::function<void(ControlId window)> onModal;
  // The folders the next folder choosers return, in order; empty when none is queued.
  void QueueFolder(std::string folder);
  // The files the next file choosers return, in order; empty (cancelled) when none is queued.
  void QueueFile(std::filesystem::path file);
  // The titles and filters of the file choosers shown, in order.
  std::vector<std::string> fileChooserTitles() const;
  std::vector<FileFilter> fileChooserFilters() const;

  std::vector<Message> messages() const;
  bool quit() const;  // Quit has been called
  Widget& widget(ControlId id);
  ControlId Find(std::string_view name) const;  // the newest live control or window of that name
  // The events a user causes.
  void Fire(ControlId id, EventKind kind, int value = 0);
  // Enter pressed in a window where the focused control takes none: clicks the window's default
  // button while that is visible. Esc is Fire(window, EventKind::CancelPressed).
  void PressEnter(ControlId window);
  // A termination signal's arrival: runs the handler of OnTerminationRequest, if any.
  void RaiseTerminationRequest();
  // On the thread that made the toolkit: runs the calls other threads handed to RunOnUiThread, in
  // their order, and any handed on while they run; how many ran.
  int RunPostedCalls();
  // Waits until at least `count` calls wait in that queue, or `wait` has passed; true when they do.
  bool AwaitPostedCalls(int count, std::chrono::milliseconds wait);
  // Runs the posted calls, as RunPostedCalls does, until `done` holds or `wait` has passed, as the
  // UI thread's loop would while the user waits; returns `done`. On the thread that made the
  // toolkit.
  bool RunPostedCallsUntil(const std::function<bool()>& done, std::chrono::milliseconds wait);
  // How many calls came from a thread other than the UI thread (each failed its test).
  int offUiThreadCalls() const;
  // Names of windows destroyed, in order; windows shown modally, in order.
  std::vector<std::string> destroyed, modals;
  int popUps = 0;
  std::vector<ControlId> drags;  // windows whose drag was started
  Rect screen{0, 0, 1920, 1080};
  int pixelRatio = 1;  // what PixelRatio() answers
  // Pictures given to PreparePicture, and those of them prepared on the UI thread (work a worker
  // should have done).
  std::atomic<int> picturesPrepared = 0, picturesPreparedOnUiThread = 0;

  // Toolkit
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
  int PixelRatio() override;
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
  // Any thread: "decodes" by taking the bytes, counting the pictures prepared on the UI thread.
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

 private:
  // Fails the running test when `call` comes from a thread other than the UI thread.
  void Check(const char* call);
  ControlId Add(Widget w);
  void DestroyChildren(ControlId parent);

  mutable std::recursive_mutex mutex_;
  std::condition_variable_any posted_;
  std::deque<std::function<void()>> postedCalls_;
  std::thread::id uiThread_ = std::this_thread::get_id();
  std::map<ControlId, Widget> widgets_;
  std::map<ControlId, EventHandler> handlers_;
  std::function<void()> terminationHandler_;
  std::deque<MessageAnswer> answers_;
  std::deque<std::string> folders_;
  std::deque<std::filesystem::path> files_;
  std::vector<std::string> fileChooserTitles_;
  std::vector<FileFilter> fileChooserFilters_;
  bool quit_ = false;
  int offUiThreadCalls_ = 0;
  std::vector<Message> messages_;
  ControlId next_ = 1;
};

}  // namespace talvane
