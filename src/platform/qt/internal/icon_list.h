#pragma once
// The icon list: items of one size in rows, left to right, with the gap between them in both
// directions, scrolled up and down; each item is painted from the cells defined for the list, in
// the order they were defined. Pictures come from image lists (ImageStore), by index.

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "convert.h"

namespace talvane::qt {

// An image list's pictures. A list cell keeps the store it was set from, so clearing an image list
// gives it a new store and leaves the pictures already set in place.
struct ImageStore {
  std::vector<QImage> images;
  const QImage* At(int index) const {
    return index >= 0 && index < static_cast<int>(images.size()) ? &images[index] : nullptr;
  }
};

class IconList : public QAbstractScrollArea {
 public:
  static constexpr int kDefaultGap = 8;

  explicit IconList(QWidget* parent);
  Raiser emitEvent;  // ItemClicked, ItemRightClicked and ItemActivated, with the item number from 1

  void SetItemSize(int width, int height);
  void SetGap(int gap);
  // Removes the items and the cell definitions and scrolls back to the top.
  void Clear();
  // Cells are numbered from 1 in the order they are defined.
  int DefinePicture(const QRect& place, bool stretched);
  int DefineText(const QRect& place, const QFont& font, const QColor& color, Qt::Alignment align);
  int Append();  // the new item's number, from 1
  int Count() const { return static_cast<int>(items_.size()); }
  void SetPicture(int item, int cell, std::shared_ptr<const ImageStore> store, int index);
  void SetText(int item, int cell, const QString& text);
  // The current item, framed: 0 for none; scrolls the item into view. The arrow keys move it
  // (up and down by a row), Home and End to the first and the last, Enter activates it.
  void Select(int item);
  int Selected() const { return selected_; }
  void Redraw();

  // The number (from 1) of the item under a point of the viewport, 0 for the gaps and beyond.
  int ItemAt(const QPoint& point) const;
  QRect ItemRect(int item) const;  // in content coordinates

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Cell {
    bool picture;
    QRect place;
    bool stretched;
    QFont font;
    QColor color;
    Qt::Alignment align;
  };
  struct Value {
    std::shared_ptr<const ImageStore> store;
    int index = -1;
    QString text;
  };
  using Item = std::vector<Value>;

  Value* ValueAt(int item, int cell);
  int Columns() const;
  void Relayout();
  // Items appended one after another are laid out once, after the last: every layout sets the
  // scroll bar, and each change of its range queues an event for the scroll area.
  void RelayoutSoon();
  void EnsureVisible(int item);
  void PaintItem(QPainter& painter, int item, const QRect& box);

  std::vector<Cell> cells_;
  std::vector<Item> items_;
  int itemWidth_ = 0, itemHeight_ = 0, gap_ = kDefaultGap;
  int selected_ = 0, hover_ = 0, pressItem_ = 0, pendingVisible_ = 0;
  bool relayoutPending_ = false;
  Qt::MouseButton pressButton_ = Qt::NoButton;
};

}  // namespace talvane::qt
