/*
 * Runs every Toolkit call against an in-memory map from ids to Widget records instead of a
 * display. Add hands out each id, and the helpers a test uses read that state back or raise events
 * through the stored handlers. One recursive mutex guards all shared state, so a method holding it
 * may still call widget() or Add. Fire, RunModal, RaiseTerminationRequest and RunPostedCalls copy
 * their callback out and run it after the lock is released. Each Toolkit method first calls Check,
 * which counts and fails calls off the thread that built the toolkit. RunOnUiThread and the
 * Run/Await helpers form a queue that other threads fill and the test drains.
 */
#include "tests/support/fake_toolkit.h"

#include <gtest/gtest.h>

#include "text/gbk_literal.h"

namespace talvane {

// uiThread_ is the constructing thread. An off-thread call is counted under the lock, since it
// races the UI thread, and the call still goes on to take effect.
void FakeToolkit::Check(const char* call) {
  if (std::this_thread::get_id() == uiThread_) return;
  {
    std::lock_guard lock(mutex_);
    ++offUiThreadCalls_;
  }
  ADD_FAILURE() << "the toolkit's " << call << " was called off the UI thread; a worker hands its result over "
                << "with RunOnUiThread";
}

int FakeToolkit::offUiThreadCalls() const {
  std::lock_guard lock(mutex_);
  return offUiThreadCalls_;
}

// Answers are taken front first by ShowMessage, folders by BrowseForFolder and files by
// ChooseFile.
void FakeToolkit::QueueAnswer(MessageAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void FakeToolkit::QueueFolder(std::string folder) {
  std::lock_guard lock(mutex_);
  folders_.push_back(std::move(folder));
}

void FakeToolkit::QueueFile(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  files_.push_back(std::move(file));
}

// Each getter returns a copy made under the lock, so the caller can read it while other threads go
// on.
std::vector<std::string> FakeToolkit::fileChooserTitles() const {
  std::lock_guard lock(mutex_);
  return fileChooserTitles_;
}

std::vector<FileFilter> FakeToolkit::fileChooserFilters() const {
  std::lock_guard lock(mutex_);
  return fileChooserFilters_;
}

std::vector<FakeToolkit::Message> FakeToolkit::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

// at() throws std::out_of_range for an id Add never gave. The reference is used after the lock is
// released.
FakeToolkit::Widget& FakeToolkit::widget(ControlId id) {
  std::lock_guard lock(mutex_);
  return widgets_.at(id);
}

// Ids only grow, so walking from the highest id finds the newest live match. With live windows 3
// and 7 both named "Main", 7 is returned.
ControlId FakeToolkit::Find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
    const Widget& w = it->second;
    if (w.exists && (w.isWindow ? w.window.name : w.control.name) == name) return it->first;
  }
  return kNoControl;
}

// With no handler the event is dropped. The handler runs unlocked, so other threads can post to
// the queue while it runs.
void FakeToolkit::Fire(ControlId id, EventKind kind, int value) {
  EventHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return;
    handler = it->second;
  }
  handler(Event{kind, id, value});
}

// next_ starts at 1 and ids are never reused, even for destroyed widgets.
ControlId FakeToolkit::Add(Widget w) {
  std::lock_guard lock(mutex_);
  const ControlId id = next_++;
  widgets_[id] = std::move(w);
  return id;
}

void FakeToolkit::SetHandler(ControlId id, EventHandler handler) {
  Check("SetHandler");
  std::lock_guard lock(mutex_);
  handlers_[id] = std::move(handler);
}

// Windows start hidden at (100, 50) with the layout's size, and no event fires.
ControlId FakeToolkit::CreateWindow(const WindowSpec& layout) {
  Check("CreateWindow");
  Widget w;
  w.isWindow = true;
  w.window = layout;
  w.rect = {100, 50, layout.width, layout.height};
  return Add(std::move(w));
}

// Showing a window also clears its minimized state.
void FakeToolkit::ShowWindow(ControlId window, bool visible) {
  Check("ShowWindow");
  widget(window).visible = visible;
  if (visible) widget(window).minimized = false;
}

// The window is marked visible and recorded before onModal acts as the user. It is then hidden, as
// a closed modal would be.
void FakeToolkit::RunModal(ControlId window) {
  Check("RunModal");
  {
    std::lock_guard lock(mutex_);
    widgets_.at(window).visible = true;
    modals.push_back(widgets_.at(window).window.name);
  }
  if (onModal) onModal(window);
  std::lock_guard lock(mutex_);
  if (widgets_.count(window)) widgets_.at(window).visible = false;
}

void FakeToolkit::CloseModal(ControlId window) {
  Check("CloseModal");
  widget(window).visible = false;
}

// Marks child controls, and their children in turn, as gone. Only controls count; windows go
// through DestroyWindow. It runs with the lock held, which the recursive mutex allows.
void FakeToolkit::DestroyChildren(ControlId parent) {
  for (auto& [id, w] : widgets_) {
    if (!w.isWindow && w.exists && w.control.parent == parent) {
      w.exists = false;
      DestroyChildren(id);
    }
  }
}

// An unknown or already destroyed window is ignored, so Destroying fires once. It fires before the
// window is marked gone, so a handler can still read the window's controls.
void FakeToolkit::DestroyWindow(ControlId window) {
  Check("DestroyWindow");
  {
    std::lock_guard lock(mutex_);
    auto it = widgets_.find(window);
    if (it == widgets_.end() || !it->second.exists) return;
  }
  Fire(window, EventKind::Destroying);
  std::lock_guard lock(mutex_);
  Widget& w = widgets_.at(window);
  w.exists = false;
  w.visible = false;
  destroyed.push_back(w.window.name);
  DestroyChildren(window);
  // Windows it owns go with it.
  for (auto& [id, other] : widgets_) {
    // Owned windows are marked gone without a Destroying event of their own.
    if (other.isWindow && other.exists && other.window.owner == window) {
      other.exists = false;
      destroyed.push_back(other.window.name);
    }
  }
}

bool FakeToolkit::WindowExists(ControlId window) {
  Check("WindowExists");
  std::lock_guard lock(mutex_);
  auto it = widgets_.find(window);
  return it != widgets_.end() && it->second.exists;
}

void FakeToolkit::MinimizeWindow(ControlId window) {
  Check("MinimizeWindow");
  widget(window).minimized = true;
}

// The rectangle changes before Moved fires, so the handler reads the new position.
void FakeToolkit::MoveWindow(ControlId window, int screenX, int screenY) {
  Check("MoveWindow");
  {
    std::lock_guard lock(mutex_);
    Rect& r = widgets_.at(window).rect;
    r.x = screenX;
    r.y = screenY;
  }
  Fire(window, EventKind::Moved);
}

Rect FakeToolkit::WindowRect(ControlId window) {
  Check("WindowRect");
  return widget(window).rect;
}

void FakeToolkit::BeginWindowDrag(ControlId window) {
  Check("BeginWindowDrag");
  std::lock_guard lock(mutex_);
  drags.push_back(window);
}

void FakeToolkit::SetDefaultButton(ControlId window, ControlId button) {
  Check("SetDefaultButton");
  std::lock_guard lock(mutex_);
  widget(window).defaultButton = button;
}

// A test-side helper with no Check. It clicks only a default button that exists and is visible,
// and fires the click after the lock is released.
void FakeToolkit::PressEnter(ControlId window) {
  ControlId button = kNoControl;
  {
    std::lock_guard lock(mutex_);
    const ControlId chosen = widget(window).defaultButton;
    if (chosen != kNoControl && widget(chosen).exists && widget(chosen).visible) button = chosen;
  }
  if (button != kNoControl) Fire(button, EventKind::Clicked);
}

// Controls start visible, unlike windows, and take their initial text and rectangle from the
// layout.
ControlId FakeToolkit::CreateControl(const ControlSpec& layout) {
  Check("CreateControl");
  Widget w;
  w.control = layout;
  w.text = layout.text;
  w.rect = layout.rect;
  w.visible = true;
  return Add(std::move(w));
}

// For each control with the name, this climbs the parents through intermediate controls, such as a
// tab set by PlaceOnPage, to the nearest window. The first such control in id order under `window`
// wins. A chain with no window ends at kNoControl.
ControlId FakeToolkit::FindControl(ControlId window, std::string_view name) {
  Check("FindControl");
  std::lock_guard lock(mutex_);
  for (auto& [id, w] : widgets_) {
    if (w.isWindow || !w.exists || w.control.name != name) continue;
    // Walk up to the window.
    ControlId p = w.control.parent;
    while (p != kNoControl && !widgets_.at(p).isWindow) p = widgets_.at(p).control.parent;
    if (p == window) return id;
  }
  return kNoControl;
}

void FakeToolkit::SetText(ControlId id, std::string_view text) {
  Check("SetText");
  widget(id).text = std::string(text);
}
std::string FakeToolkit::Text(ControlId id) {
  Check("Text");
  return widget(id).text;
}
void FakeToolkit::SetVisible(ControlId id, bool visible) {
  Check("SetVisible");
  widget(id).visible = visible;
}
bool FakeToolkit::IsVisible(ControlId id) {
  Check("IsVisible");
  return widget(id).visible;
}
void FakeToolkit::SetRect(ControlId id, const Rect& rect) {
  Check("SetRect");
  widget(id).rect = rect;
}
Rect FakeToolkit::ControlRect(ControlId id) {
  Check("ControlRect");
  return widget(id).rect;
}
// Moves the control vertically only, keeping x and size.
void FakeToolkit::SetTop(ControlId id, int top) {
  Check("SetTop");
  widget(id).rect.y = top;
}
void FakeToolkit::SetColor(ControlId id, const Rgba& color) {
  Check("SetColor");
  widget(id).color = color;
}
void FakeToolkit::SetTransparent(ControlId id, bool transparent) {
  Check("SetTransparent");
  widget(id).transparent = transparent;
}
void FakeToolkit::SetFont(ControlId id, std::string_view fontName, int fontSize, bool bold) {
  Check("SetFont");
  Widget& w = widget(id);
  w.fontName = std::string(fontName);
  w.fontSize = fontSize;
  w.bold = bold;
}
int FakeToolkit::PixelRatio() {
  Check("PixelRatio");
  return pixelRatio;
}
void FakeToolkit::SetLabelStyle(ControlId label, const LabelStyle& style) {
  Check("SetLabelStyle");
  widget(label).labelStyle = style;
}
void FakeToolkit::SetPicture(ControlId id, std::string_view imageBytes) {
  Check("SetPicture");
  widget(id).picture = std::string(imageBytes);
}
void FakeToolkit::SetPressed(ControlId id, bool pressed) {
  Check("SetPressed");
  widget(id).pressed = pressed;
}
bool FakeToolkit::IsPressed(ControlId id) {
  Check("IsPressed");
  return widget(id).pressed;
}
void FakeToolkit::SetChecked(ControlId id, bool checked) {
  Check("SetChecked");
  widget(id).checked = checked;
}
bool FakeToolkit::IsChecked(ControlId id) {
  Check("IsChecked");
  return widget(id).checked;
}

// Focus is unique across all widgets, every window included.
void FakeToolkit::SetFocus(ControlId id) {
  Check("SetFocus");
  std::lock_guard lock(mutex_);
  for (auto& [other, w] : widgets_) w.focused = false;
  widgets_.at(id).focused = true;
}

void FakeToolkit::SetProgress(ControlId id, int percent) {
  Check("SetProgress");
  widget(id).progress = percent;
}

// The address is the latest navigation, and navigations keeps every one in order.
void FakeToolkit::Navigate(ControlId webView, std::string_view address) {
  Check("Navigate");
  std::lock_guard lock(mutex_);
  Widget& w = widgets_.at(webView);
  w.address = std::string(address);
  w.navigations.push_back(w.address);
}

void FakeToolkit::SetCurrentPage(ControlId tab, int page) {
  Check("SetCurrentPage");
  widget(tab).page = page;
}
int FakeToolkit::CurrentPage(ControlId tab) {
  Check("CurrentPage");
  return widget(tab).page;
}
void FakeToolkit::SetPageCaption(ControlId tab, int page, std::string_view caption) {
  Check("SetPageCaption");
  widget(tab).pageCaptions[page] = std::string(caption);
}

// Reparents the control to the tab and page; x and y replace its position but not its size.
void FakeToolkit::PlaceOnPage(ControlId tab, int page, ControlId control, int x, int y) {
  Check("PlaceOnPage");
  std::lock_guard lock(mutex_);
  Widget& w = widgets_.at(control);
  w.control.parent = tab;
  w.control.page = page;
  w.rect.x = x;
  w.rect.y = y;
}

// Image lists, menus and timers are plain widgets with isWindow false.
ControlId FakeToolkit::CreateImageList() {
  Check("CreateImageList");
  return Add(Widget{});
}
void FakeToolkit::ClearImages(ControlId imageList) {
  Check("ClearImages");
  std::lock_guard lock(mutex_);
  Widget& list = widget(imageList);
  list.images.clear();
  list.imageSizes.clear();
}
int FakeToolkit::AddImage(ControlId imageList, std::string_view imageBytes, Size shown) {
  Check("AddImage");
  std::lock_guard lock(mutex_);
  Widget& list = widgets_.at(imageList);
  list.images.emplace_back(imageBytes);
  list.imageSizes.push_back(shown);
  // Returns the new picture's 0-based index.
  return static_cast<int>(list.images.size()) - 1;
}
// Has no Check, since any thread may prepare. The counters are atomic for that reason. maker lets
// AddPreparedImage tell pictures made by another toolkit apart.
PreparedPicture FakeToolkit::PreparePicture(std::string imageBytes, Size shown) {
  ++picturesPrepared;
  if (std::this_thread::get_id() == uiThread_) ++picturesPreparedOnUiThread;
  PreparedPicture picture;
  picture.shown = shown;
  picture.decoded = std::make_shared<const std::string>(std::move(imageBytes));
  picture.maker = this;
  return picture;
}
int FakeToolkit::AddPreparedImage(ControlId imageList, const PreparedPicture& picture) {
  Check("AddPreparedImage");
  EXPECT_EQ(picture.maker, this) << "a picture prepared by another toolkit";
  // A picture without decoded bytes falls back to its raw bytes.
  if (!picture.decoded) return AddImage(imageList, picture.bytes, picture.shown);
  return AddImage(imageList, *std::static_pointer_cast<const std::string>(picture.decoded), picture.shown);
}
std::vector<int> FakeToolkit::AddImages(ControlId imageList, const std::vector<std::string>& imageBytes, Size shown) {
  Check("AddImages");
  std::lock_guard lock(mutex_);
  Widget& list = widgets_.at(imageList);
  std::vector<int> indices;
  for (const std::string& bytes : imageBytes) {
    // Indices continue after the existing pictures: a list holding 2 given 3 more returns 2, 3, 4.
    indices.push_back(static_cast<int>(list.images.size()));
    list.images.push_back(bytes);
    list.imageSizes.push_back(shown);
  }
  return indices;
}

void FakeToolkit::SetItemSize(ControlId list, int width, int height) {
  Check("SetItemSize");
  std::lock_guard lock(mutex_);
  widgets_.at(list).itemWidth = width;
  widgets_.at(list).itemHeight = height;
}
void FakeToolkit::SetItemGap(ControlId list, int gap) {
  Check("SetItemGap");
  widget(list).itemGap = gap;
}
void FakeToolkit::ClearList(ControlId list) {
  Check("ClearList");
  std::lock_guard lock(mutex_);
  widgets_.at(list).items.clear();
  // Clearing a list also drops its cell definitions and resets the selection to 0.
  widgets_.at(list).cells.clear();
  widgets_.at(list).selected = 0;
}
int FakeToolkit::DefinePictureCell(ControlId list, const Rect& place, bool) {
  Check("DefinePictureCell");
  std::lock_guard lock(mutex_);
  auto& cells = widgets_.at(list).cells;
  cells.push_back({true, place, {}});
  // Cell numbers are 1-based, the vector's size after the push; the stretched flag is not kept.
  return static_cast<int>(cells.size());
}
int FakeToolkit::DefineTextCell(ControlId list, const Rect& place, std::string_view, int, const Rgba& color,
                                TextAlign) {
  Check("DefineTextCell");
  std::lock_guard lock(mutex_);
  auto& cells = widgets_.at(list).cells;
  // Only the place and color of a text cell are kept; font and alignment are dropped.
  cells.push_back({false, place, color});
  return static_cast<int>(cells.size());
}
int FakeToolkit::AppendItem(ControlId list) {
  Check("AppendItem");
  std::lock_guard lock(mutex_);
  auto& items = widgets_.at(list).items;
  items.emplace_back();
  // Item numbers are 1-based, so the last item's number equals ItemCount.
  return static_cast<int>(items.size());
}
int FakeToolkit::ItemCount(ControlId list) {
  Check("ItemCount");
  std::lock_guard lock(mutex_);
  return static_cast<int>(widgets_.at(list).items.size());
}
void FakeToolkit::SetCellPicture(ControlId list, int item, int cell, ControlId imageList, int imageIndex) {
  Check("SetCellPicture");
  std::lock_guard lock(mutex_);
  auto& items = widgets_.at(list).items;
  // An item outside 1..count is ignored; item n is stored at index n - 1.
  if (item >= 1 && item <= static_cast<int>(items.size())) items[item - 1].pictures[cell] = {imageList, imageIndex};
}
void FakeToolkit::ClearCellPicture(ControlId list, int item, int cell) {
  Check("ClearCellPicture");
  std::lock_guard lock(mutex_);
  auto& items = widgets_.at(list).items;
  if (item >= 1 && item <= static_cast<int>(items.size())) items[item - 1].pictures.erase(cell);
}
void FakeToolkit::SetCellText(ControlId list, int item, int cell, std::string_view text) {
  Check("SetCellText");
  std::lock_guard lock(mutex_);
  auto& items = widgets_.at(list).items;
  if (item >= 1 && item <= static_cast<int>(items.size())) items[item - 1].texts[cell] = std::string(text);
}
void FakeToolkit::SelectItem(ControlId list, int item) {
  Check("SelectItem");
  widget(list).selected = item;
}
void FakeToolkit::Redraw(ControlId) { Check("Redraw"); }

ControlId FakeToolkit::CreateMenu() {
  Check("CreateMenu");
  return Add(Widget{});
}
void FakeToolkit::AddMenuItem(ControlId menu, int number, std::string_view text) {
  Check("AddMenuItem");
  widget(menu).menuItems.emplace_back(number, std::string(text));
}
void FakeToolkit::PopUpMenu(ControlId) {
  Check("PopUpMenu");
  std::lock_guard lock(mutex_);
  ++popUps;
}

ControlId FakeToolkit::CreateTimer() {
  Check("CreateTimer");
  return Add(Widget{});
}
void FakeToolkit::SetTimerPeriod(ControlId timer, int periodMs) {
  Check("SetTimerPeriod");
  widget(timer).timerPeriod = periodMs;
}

MessageAnswer FakeToolkit::ShowMessage(std::string_view text, std::string_view title, MessageBoxKind kind,
                                       ControlId owner) {
  Check("ShowMessage");
  std::lock_guard lock(mutex_);
  // With no scripted answer, an OK box answers Ok and every other kind No.
  MessageAnswer answer = kind == MessageBoxKind::Ok ? MessageAnswer::Ok : MessageAnswer::No;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  // The message is recorded before onMessage runs, which sees it as the last entry and runs on the
  // asking thread with the lock held.
  messages_.push_back({std::string(text), title.empty() ? GBK("信息：") : std::string(title), kind, answer, owner});
  if (onMessage) onMessage(messages_.back());
  return answer;
}

std::string FakeToolkit::BrowseForFolder(std::string_view, ControlId) {
  Check("BrowseForFolder");
  std::lock_guard lock(mutex_);
  // An empty result stands for a cancelled chooser.
  if (folders_.empty()) return {};
  std::string folder = folders_.front();
  folders_.pop_front();
  return folder;
}

std::filesystem::path FakeToolkit::ChooseFile(std::string_view title, const FileFilter& filter, ControlId) {
  Check("ChooseFile");
  std::lock_guard lock(mutex_);
  // The title and filter are recorded even when the chooser ends up cancelled.
  fileChooserTitles_.emplace_back(title);
  fileChooserFilters_.push_back(filter);
  if (files_.empty()) return {};
  std::filesystem::path file = files_.front();
  files_.pop_front();
  return file;
}

Rect FakeToolkit::ScreenRect() {
  Check("ScreenRect");
  return screen;
}
void FakeToolkit::OnTerminationRequest(std::function<void()> handler) {
  Check("OnTerminationRequest");
  std::lock_guard lock(mutex_);
  terminationHandler_ = std::move(handler);
}

void FakeToolkit::RaiseTerminationRequest() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    handler = terminationHandler_;
  }
  if (handler) handler();
}

void FakeToolkit::RunOnUiThread(std::function<void()> call) {
  // On the UI thread the call runs at once, even after Quit. From other threads it is dropped
  // after Quit, or queued and the waiters woken.
  if (std::this_thread::get_id() == uiThread_) return call();
  std::lock_guard lock(mutex_);
  if (quit_) return;
  postedCalls_.push_back(std::move(call));
  posted_.notify_all();
}

// Calls are taken one at a time and run unlocked, so a call that posts another is run in the same
// pass and counted too.
int FakeToolkit::RunPostedCalls() {
  int ran = 0;
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lock(mutex_);
      if (postedCalls_.empty()) return ran;
      call = std::move(postedCalls_.front());
      postedCalls_.pop_front();
    }
    call();
    ++ran;
  }
}

// Runs the queue at least once, even with a zero wait. Between passes it sleeps at most 10 ms,
// waking early for a posted call, so conditions that arrive without a posted call are still seen.
bool FakeToolkit::RunPostedCallsUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    RunPostedCalls();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // What `done` waits for need not come as a posted call: it is looked at again now and then.
    std::unique_lock lock(mutex_);
    posted_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !postedCalls_.empty(); });
  }
}

// Counts calls waiting, not calls run; running the queue meanwhile lowers the count.
bool FakeToolkit::AwaitPostedCalls(int count, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return posted_.wait_for(lock, wait, [&] { return static_cast<int>(postedCalls_.size()) >= count; });
}

// There is no event loop; Run returns 0 at once.
int FakeToolkit::Run() {
  Check("Run");
  return 0;
}
// The queued calls are dropped unrun.
void FakeToolkit::Quit() {
  Check("Quit");
  std::lock_guard lock(mutex_);
  quit_ = true;
  postedCalls_.clear();
}

bool FakeToolkit::quit() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

}  // namespace talvane
