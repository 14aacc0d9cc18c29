#pragma once
// The program's window: borderless, drawn in the skin, moved by the program itself (a press on a
// picture starts a drag). A close request from the window system is handed to the toolkit, which
// ends a modal run or destroys the window.

#include <QPoint>
#include <QWidget>
#include <functional>

#include "convert.h"

namespace talvane::qt {

class SkinWindow : public QWidget {
 public:
  explicit SkinWindow(QWidget* owner);

  Raiser emitEvent;  // Moved
  std::function<void()> closeRequested;

  // Follows the mouse until the left button is released, for window managers that do not move
  // windows on request (or when there is none).
  void BeginManualDrag();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool dragging_ = false;
  QPoint offset_;
};

}  // namespace talvane::qt
