#pragma once
// The program's window: borderless, drawn in the skin, moved by the program itself (a press on a
// picture starts a drag). A close request from the window system is handed to the toolkit, which
// ends a modal run or destroys the window.

#include <QAbstractButton>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "convert.h"

namespace talvane::qt {

class SkinWindow : public QWidget {
 public:
  explicit SkinWindow(QWidget* owner);

  Raiser emitEvent;  // Moved, CancelPressed
  std::function<void()> closeRequested;
  // Clicked by an Enter that no control of the window took, while it is shown and enabled.
  QPointer<QAbstractButton> defaultButton;

  // Follows the mouse until the left button is released, for window managers that do not move
  // windows on request (or when there is none).
  void BeginManualDrag();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Esc raises CancelPressed; Enter clicks the default button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool dragging_ = false;
  QPoint offset_;
};

}  // namespace talvane::qt
