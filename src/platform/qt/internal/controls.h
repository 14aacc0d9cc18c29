#pragma once
// The plain controls that need more than a stock Qt widget: labels that can be clicked, picture
// boxes, and edit boxes that report keys. Buttons, toggle buttons, radio and check boxes, the
// progress bar and frames are Qt's own widgets, skinned by the style sheet.

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include "convert.h"

namespace talvane::qt {

// Raises Clicked for a left button pressed and released over the widget.
template <class Base>
class Clickable : public Base {
 public:
  using Base::Base;
  Raiser emitEvent;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    Base::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    event->accept();  // a label would pass the press on and never see the release
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    Base::mouseReleaseEvent(event);
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && this->rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && emitEvent) emitEvent(EventKind::Clicked, 0);
  }

 private:
  bool pressed_ = false;
};

// A picture that fills the box; raises MousePressed on a left press and Clicked on its release.
class PictureBox : public QWidget {
 public:
  explicit PictureBox(QWidget* parent) : QWidget(parent) {}
  Raiser emitEvent;

  void SetImage(QImage image);
  bool HasImage() const { return !image_.isNull(); }
  QSize ImageSize() const { return image_.size(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  bool pressed_ = false;
};

// Raises KeyPressed (with the Windows virtual-key number) and Clicked.
class EditBox : public QLineEdit {
 public:
  explicit EditBox(QWidget* parent) : QLineEdit(parent) {}
  Raiser emitEvent;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

// The Windows virtual-key number of a Qt key, as the program's handlers know them (13 = Enter); 0
// for keys they have no number for.
int VirtualKey(int key);

}  // namespace talvane::qt
