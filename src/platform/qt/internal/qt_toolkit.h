#pragma once
// The Qt toolkit: one object owns the QApplication and every window, control, menu, timer and
// image list made through it, each by its id. Its methods are defined beside what they draw:
//   windows.cpp     the skinned window; creation, destruction, modality, dragging
//   controls.cpp    labels, picture boxes, buttons, edit boxes, radio and check boxes, progress bar
//   page_tabs.cpp   the page tabs down the left edge
//   icon_list.cpp   the icon list widget; icon_lists.cpp its calls and the image lists
//   decode_images.cpp  pictures from their bytes, many of them on two threads at once
//   web_views.cpp   web views
//   dialogs.cpp     message boxes and the folder chooser
//   termination.cpp the termination signals, read on the UI thread
//   toolkit_qt.cpp  the application and its skin, ids and handlers, menus, timers, the event loop
// Every method is called on the UI thread (ui_thread.h checks that it is) and touches the members
// and the widgets there; only RunOnUiThread comes from other threads, through ui_.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTranslator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert.h"
#include "icon_list.h"
#include "page_tabs.h"
#include "platform/toolkit.h"
#include "ui_thread.h"

namespace talvane::qt {

class QtToolkit final : public Toolkit {
 public:
  QtToolkit(int& argc, char** argv);
  ~QtToolkit() override;

  QWidget* WidgetOf(ControlId id);
  // The size of the picture a picture box, button or label keeps, or of picture `index` of an
  // image list; the empty size for none. On the UI thread.
  QSize PictureSize(ControlId id, int index);
  // On the UI thread: see PaintShownWindow and StartWebViewEngine in toolkit_qt.h.
  void PaintShown(ControlId window, int waitMs);
  void StartWebEngine();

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
  // Any thread: pixelRatio_ is fixed before another thread can see the toolkit.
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
  struct Entry {
    enum class Type { Window, Control, Menu, Timer, ImageList } type = Type::Control;
    ControlKind kind = ControlKind::Label;
    QPointer<QObject> object;
    ControlId window = kNoControl;  // the window it lies in; a window's is its own id
    ControlId owner = kNoControl;   // windows
    std::string name;
    std::string text;  // the GBK text of controls that show none
    Rgba color;
    bool hasColor = false, transparent = true;
    std::shared_ptr<ImageStore> images;
    std::shared_ptr<ImageStore> retired;  // image lists: the store ClearImages last replaced
    bool modal = false;
    std::vector<std::function<void()>> modalEnds;  // run when a modal run of the window ends
    bool placed = false;                           // windows: shown or moved once
  };

  // Ids and what they stand for.
  ControlId Add(Entry entry);
  Entry* Find(ControlId id);
  Entry* FindType(ControlId id, Entry::Type type);
  QWidget* WindowWidget(ControlId id);
  Entry* FindControlEntry(ControlId id, ControlKind kind);
  SkinTabs* Tabs(ControlId id);
  IconList* List(ControlId id);

  // Handlers run on the UI thread; a handler may replace itself or destroy its control.
  void Raise(ControlId id, EventKind kind, int value);
  Raiser RaiserFor(ControlId id);

  // windows.cpp
  ControlId CreateWindowUi(const WindowSpec& layout);
  // The first showing of an owned window that was never moved puts it over its owner's centre.
  void PlaceBeforeFirstShow(Entry& window);
  void DestroyWindowUi(ControlId window);
  // Shows the window modally and calls `ended` when the run is over; false when there is no window.
  bool StartModal(ControlId window, std::function<void()> ended);
  void EndModal(ControlId window);

  // controls.cpp
  ControlId CreateControlUi(const ControlSpec& layout);
  void SetTextUi(ControlId id, std::string_view text);
  std::string TextUi(ControlId id);
  void SetPictureUi(ControlId id, QImage image);
  // What a control's picture is decoded for: the size the control was made with or last given by
  // SetRect, and its name, for the log.
  struct PicturePlace {
    QSize size;
    std::string name;
  };
  void NotePicturePlace(ControlId id, QSize size, const std::string* name = nullptr);
  PicturePlace PicturePlaceOf(ControlId id);
  void ApplyBackground(Entry& e);

  // dialogs.cpp: runs a dialog modally and returns what `answer` reads from it once it has
  // finished, or `closed` when it went without an answer (its owner was destroyed meanwhile).
  template <class R>
  R RunDialog(const std::function<QDialog*()>& make, const std::function<R(QDialog*, int)>& answer, R closed);

  // termination.cpp: the signal descriptor the termination signals are read from, and its watch.
  void StopTerminationWatch();

  std::unique_ptr<QApplication> app_;
  std::vector<std::unique_ptr<QTranslator>> translators_;
  std::unique_ptr<UiThread> ui_;
  std::map<ControlId, Entry> entries_;
  std::map<ControlId, EventHandler> handlers_;
  std::map<ControlId, PicturePlace> picturePlaces_;
  int terminationFd_ = -1;
  std::unique_ptr<QSocketNotifier> terminationWatch_;
  std::function<void()> terminationHandler_;
  ControlId nextId_ = 1;
  int pixelRatio_ = 1;  // set once the application is made
};

}  // namespace talvane::qt
