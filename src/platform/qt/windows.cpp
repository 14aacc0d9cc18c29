// Windows: the skinned borderless window, and the toolkit's window calls (creation, destruction,
// modality, moving and dragging).
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "internal/qt_toolkit.h"
#include "internal/skin_window.h"

namespace talvane::qt {

// The styled-background attribute lets the style sheet paint the window's background, and the
// talvaneKind property is what the sheet selects on; as a child of its owner the window is deleted
// along with the owner's widget.
SkinWindow::SkinWindow(QWidget* owner) : QWidget(owner) {
  setAttribute(Qt::WA_StyledBackground);
  setProperty("talvaneKind", "window");
}

// Nothing starts unless the left button is held. The offset keeps the grabbed point under the
// cursor: a window at (100,50) grabbed at (130,60) gets offset (30,10), so a cursor at (200,100)
// puts the window at (170,90). The grab keeps moves coming when the cursor outruns the window.
void SkinWindow::BeginManualDrag() {
  if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
  dragging_ = true;
  offset_ = QCursor::pos() - pos();
  grabMouse();
}

void SkinWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // This fires for every move, including those made by MoveWindow, by centring before the first
  // show and by a manual drag.
  if (emitEvent) emitEvent(EventKind::Moved, 0);
}

void SkinWindow::closeEvent(QCloseEvent* event) {
  // The toolkit decides: a modal run ends, any other window is destroyed with its events.
  event->ignore();
  if (closeRequested) closeRequested();
}

void SkinWindow::mouseMoveEvent(QMouseEvent* event) {
  // While dragging, moves are taken here and do not reach the base class.
  if (dragging_) {
    move(event->globalPosition().toPoint() - offset_);
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void SkinWindow::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button during a drag does not end it.
  if (dragging_ && event->button() == Qt::LeftButton) {
    dragging_ = false;
    releaseMouse();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void SkinWindow::keyPressEvent(QKeyEvent* event) {
  // Only a bare Esc counts; Shift+Esc and the like go to the base class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (emitEvent) emitEvent(EventKind::CancelPressed, 0);
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // A button with the focus answers Enter itself, as on the system's own dialogs.
  if (auto* focused = qobject_cast<QAbstractButton*>(focusWidget()); enter && focused && focused->isEnabled()) {
    focused->click();
    return;
  }
  // A focused enabled button was handled above, so the default button answers only when no button
  // has the focus. isVisibleTo rejects a default button on a hidden page, and the QPointer is null
  // once the button is deleted.
  if (enter && defaultButton && defaultButton->isVisibleTo(this) && defaultButton->isEnabled()) {
    defaultButton->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

ControlId QtToolkit::CreateWindow(const WindowSpec& layout) {
  ui_->Check("CreateWindow");
  return CreateWindowUi(layout);
}

ControlId QtToolkit::CreateWindowUi(const WindowSpec& layout) {
  // An owner id that names no window gives a null owner, so the window is top-level and its entry
  // gets kNoControl, which makes the destructor delete it as a root.
  QWidget* owner = WindowWidget(layout.owner);
  auto* w = new SkinWindow(owner);
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (!layout.taskbarEntry) flags |= Qt::Tool;
  w->setWindowFlags(flags);
  w->setFixedSize(layout.width, layout.height);
  w->setWindowTitle(ToQt(layout.title));
  w->setObjectName(QString::fromStdString(layout.name));
  w->setProperty("talvaneTag", ToQt(layout.tag));

  Entry e;
  e.type = Entry::Type::Window;
  e.object = w;
  e.owner = owner ? layout.owner : kNoControl;
  e.name = layout.name;
  e.text = layout.title;
  const ControlId id = Add(std::move(e));
  // The window's entry names itself as its window, so DestroyWindowUi's sweep over entries of that
  // window removes this entry too.
  entries_[id].window = id;
  w->emitEvent = RaiserFor(id);
  // The entry is looked up again by id when the close comes, since it may be gone by then.
  w->closeRequested = [this, id] {
    auto* entry = FindType(id, Entry::Type::Window);
    if (entry && entry->modal)
      EndModal(id);
    else
      DestroyWindowUi(id);
  };
  return id;
}

void QtToolkit::PlaceBeforeFirstShow(Entry& window) {
  // Placement happens once only: placed is set even without an owner, and MoveWindow sets it so an
  // explicit position is kept. An owner frame at (100,100) of 800×600 centres a 400×300 window at
  // (300,250).
  if (window.placed) return;
  window.placed = true;
  auto* w = static_cast<QWidget*>(window.object.data());
  QWidget* owner = WindowWidget(window.owner);
  if (!w || !owner) return;
  const QRect around = owner->frameGeometry();
  w->move(around.x() + (around.width() - w->width()) / 2, around.y() + (around.height() - w->height()) / 2);
}

void QtToolkit::ShowWindow(ControlId window, bool visible) {
  ui_->Check("ShowWindow");
  auto* e = FindType(window, Entry::Type::Window);
  auto* w = WindowWidget(window);
  if (!e || !w) return;
  if (visible) PlaceBeforeFirstShow(*e);
  w->setVisible(visible);
  if (visible) w->raise();
}

// The expose that puts the window on the screen paints it at once (Qt syncs the backing store as
// it handles it); until then only that and the events already queued are handled. A window that
// goes meanwhile (a termination signal closes it) ends the wait.
void QtToolkit::PaintShown(ControlId window, int waitMs) {
  // QPointers are used because handling events may delete the window or its native handle.
  QPointer<QWidget> w = WindowWidget(window);
  if (!w || !w->isVisible() || !w->windowHandle()) return;
  QPointer<QWindow> handle = w->windowHandle();
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(waitMs);
  // WaitForMoreEvents blocks until some event arrives; the deadline's own timer event wakes it and
  // ends the loop.
  while (w && w->isVisible() && handle && !handle->isExposed() && deadline.isActive())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  QGuiApplication::sync();
}

bool QtToolkit::StartModal(ControlId window, std::function<void()> ended) {
  auto* e = FindType(window, Entry::Type::Window);
  if (!e) return false;
  auto* w = static_cast<QWidget*>(e->object.data());
  // A second StartModal on a window that is already modal only adds its callback, so every
  // caller's callback runs when the run ends.
  if (!e->modal) {
    w->hide();  // modality takes effect when the window is shown
    w->setWindowModality(Qt::ApplicationModal);
    e->modal = true;
  }
  e->modalEnds.push_back(std::move(ended));
  PlaceBeforeFirstShow(*e);
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}

void QtToolkit::RunModal(ControlId window) {
  ui_->Check("RunModal");
  QEventLoop loop;
  // The callback refers to the local loop, so the run must be ended (below) before this function
  // returns.
  if (!StartModal(window, [&loop] { loop.quit(); })) return;
  loop.exec();
  // Quit ends the loop without ending the run: it ends here, while the loop it names still exists.
  EndModal(window);
}

void QtToolkit::EndModal(ControlId window) {
  auto* e = FindType(window, Entry::Type::Window);
  if (!e || !e->modal) return;
  // modal is cleared first and the callbacks are moved out, so an EndModal from inside a callback
  // returns at once and a new run started there gets a fresh list.
  e->modal = false;
  auto* w = static_cast<QWidget*>(e->object.data());
  w->hide();
  w->setWindowModality(Qt::NonModal);
  auto ends = std::move(e->modalEnds);
  e->modalEnds.clear();
  for (auto& end : ends) end();
}

void QtToolkit::CloseModal(ControlId window) {
  ui_->Check("CloseModal");
  auto* e = FindType(window, Entry::Type::Window);
  if (!e) return;
  if (e->modal)
    EndModal(window);
  else
    WindowWidget(window)->hide();
}

void QtToolkit::DestroyWindow(ControlId window) {
  ui_->Check("DestroyWindow");
  DestroyWindowUi(window);
}

void QtToolkit::DestroyWindowUi(ControlId window) {
  if (!FindType(window, Entry::Type::Window)) return;
  // Destroying is raised while the window and its controls still exist, so the handler can still
  // query them.
  Raise(window, EventKind::Destroying, 0);
  auto* e = FindType(window, Entry::Type::Window);  // the handler may have destroyed it already
  if (!e) return;
  // Owned windows end with their owner.
  std::vector<ControlId> owned;
  for (const auto& [id, other] : entries_)
    if (other.type == Entry::Type::Window && other.owner == window) owned.push_back(id);
  // Each owned window is destroyed first, depth first, and raises its own Destroying.
  for (ControlId id : owned) DestroyWindowUi(id);
  if (e->modal) EndModal(window);

  // The pointer is taken before the sweep erases the entry that holds it.
  QPointer<QObject> widget = e->object;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.window == window) {
      handlers_.erase(it->first);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // Deleted once the event that led here has been handled: the handler's own button may be in it.
  if (auto* w = qobject_cast<QWidget*>(widget.data())) {
    w->hide();
    w->deleteLater();
  }
}

void QtToolkit::SetDefaultButton(ControlId window, ControlId button) {
  ui_->Check("SetDefaultButton");
  auto* w = static_cast<SkinWindow*>(WindowWidget(window));
  if (!w) return;
  auto* e = Find(button);
  // An id that names no button clears the default button.
  w->defaultButton = e ? qobject_cast<QAbstractButton*>(e->object.data()) : nullptr;
}

bool QtToolkit::WindowExists(ControlId window) {
  ui_->Check("WindowExists");
  return FindType(window, Entry::Type::Window) != nullptr;
}

void QtToolkit::MinimizeWindow(ControlId window) {
  ui_->Check("MinimizeWindow");
  if (auto* w = WindowWidget(window)) w->showMinimized();
}

void QtToolkit::MoveWindow(ControlId window, int screenX, int screenY) {
  ui_->Check("MoveWindow");
  auto* e = FindType(window, Entry::Type::Window);
  auto* w = WindowWidget(window);
  if (!e || !w) return;
  e->placed = true;
  w->move(screenX, screenY);
}

Rect QtToolkit::WindowRect(ControlId window) {
  ui_->Check("WindowRect");
  auto* w = WindowWidget(window);
  return w ? ToRect(w->frameGeometry()) : Rect{};
}

void QtToolkit::BeginWindowDrag(ControlId window) {
  ui_->Check("BeginWindowDrag");
  auto* w = static_cast<SkinWindow*>(WindowWidget(window));
  if (!w) return;
  QWindow* handle = w->windowHandle();
  // Where the window system cannot move the window, the drag falls back to following the mouse.
  if (handle && handle->startSystemMove()) return;
  w->BeginManualDrag();
}

}  // namespace talvane::qt
