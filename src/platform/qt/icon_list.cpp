// The icon list widget: items laid out in rows, painted from their cells, hit-tested for clicks.
#include "internal/icon_list.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>

namespace talvane::qt {

IconList::IconList(QWidget* parent) : QAbstractScrollArea(parent) {
  // Only vertical scrolling is offered. Mouse tracking lets the hover frame follow the pointer
  // with no button held, and the strong focus lets the arrows and Enter reach the list.
  setProperty("talvaneKind", "iconlist");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
}

void IconList::SetItemSize(int width, int height) {
  // Negative sizes become 0. A zero width or height makes ItemAt hit nothing and paintEvent draw
  // nothing.
  itemWidth_ = std::max(0, width);
  itemHeight_ = std::max(0, height);
  Relayout();
}

void IconList::SetGap(int gap) {
  gap_ = std::max(0, gap);
  Relayout();
}

void IconList::Clear() {
  // The cells go too, so they must be defined again before any item gets values.
  cells_.clear();
  items_.clear();
  // Items are numbered from 1, so 0 means none for each of these.
  selected_ = hover_ = pressItem_ = pendingVisible_ = 0;
  Relayout();
  verticalScrollBar()->setValue(0);  // a new fill starts at the top
}

int IconList::DefinePicture(const QRect& place, bool stretched) {
  // Cells are shared by every item, and each item keeps one value for each cell. The number
  // returned starts at 1: the first definition gives 1.
  cells_.push_back(Cell{true, place, stretched, {}, {}, Qt::AlignLeft});
  return static_cast<int>(cells_.size());
}

int IconList::DefineText(const QRect& place, const QFont& font, const QColor& color, Qt::Alignment align) {
  cells_.push_back(Cell{false, place, false, font, color, align});
  return static_cast<int>(cells_.size());
}

int IconList::Append() {
  items_.emplace_back();
  // The layout is put off until the event loop, so a run of appends relays out once.
  RelayoutSoon();
  return static_cast<int>(items_.size());
}

void IconList::SetPicture(int item, int cell, std::shared_ptr<const ImageStore> store, int index) {
  // An item or cell out of range is ignored. The store and index are only looked up when painting.
  if (auto* value = ValueAt(item, cell)) {
    value->store = std::move(store);
    value->index = index;
    viewport()->update();
  }
}

void IconList::SetText(int item, int cell, const QString& text) {
  if (auto* value = ValueAt(item, cell)) {
    value->text = text;
    viewport()->update();
  }
}

void IconList::Select(int item) {
  // An out-of-range item clears the selection.
  selected_ = item >= 1 && item <= Count() ? item : 0;
  // Before the list is first shown its rows are not laid out yet; it scrolls once they are.
  if (selected_ && viewport()->isVisible())
    EnsureVisible(selected_);
  else
    pendingVisible_ = selected_;
  viewport()->update();
}

void IconList::Redraw() {
  Relayout();
  viewport()->update();
}

int IconList::ItemAt(const QPoint& point) const {
  if (itemWidth_ <= 0 || itemHeight_ <= 0) return 0;
  // The point is taken in content coordinates, so the scroll offset is added to y.
  const int x = point.x(), y = point.y() + verticalScrollBar()->value();
  if (x < 0 || y < 0) return 0;
  const int strideX = itemWidth_ + gap_, strideY = itemHeight_ + gap_;
  const int column = x / strideX, row = y / strideY;
  // A point in a gap misses, as does one past the last column. With items 100 wide and gaps of 10,
  // x = 215 gives column 1, but 215 % 110 = 105 is 100 or more, so it falls in the gap and the
  // result is 0.
  if (x % strideX >= itemWidth_ || y % strideY >= itemHeight_ || column >= Columns()) return 0;
  const int index = row * Columns() + column;
  return index < Count() ? index + 1 : 0;
}

QRect IconList::ItemRect(int item) const {
  // There is no range check, so item must lie between 1 and Count(). Columns() is at least 1, so
  // nothing divides by zero.
  const int index = item - 1;
  return QRect((index % Columns()) * (itemWidth_ + gap_), (index / Columns()) * (itemHeight_ + gap_), itemWidth_,
               itemHeight_);
}

void IconList::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (itemWidth_ <= 0 || itemHeight_ <= 0) return;
  const int scroll = verticalScrollBar()->value();
  // The dirty rect is moved into content coordinates to compare with ItemRect, and each box is
  // shifted back for painting.
  const QRect dirty = event->rect().translated(0, scroll);
  for (int item = 1; item <= Count(); ++item) {
    const QRect box = ItemRect(item);
    if (!box.intersects(dirty)) continue;
    PaintItem(painter, item, box.translated(0, -scroll));
  }
}

void IconList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A change of width can change the number of columns, and with it the number of rows and the
  // scroll range.
  Relayout();
  if (pendingVisible_ && viewport()->isVisible()) {
    EnsureVisible(pendingVisible_);
    pendingVisible_ = 0;
  }
}

void IconList::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  Relayout();
  if (pendingVisible_) {
    EnsureVisible(pendingVisible_);
    pendingVisible_ = 0;
  }
}

void IconList::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // A press records both the item and the button, and the release must match both.
  pressItem_ = ItemAt(event->position().toPoint());
  pressButton_ = event->button();
}

void IconList::mouseReleaseEvent(QMouseEvent* event) {
  const int item = ItemAt(event->position().toPoint());
  // A click needs the release over the same item as the press, with the same button. Releasing
  // over a gap or another item cancels it.
  const bool click = item != 0 && item == pressItem_ && event->button() == pressButton_;
  pressItem_ = 0;
  if (!click) return;
  if (event->button() == Qt::LeftButton) {
    selected_ = item;
    viewport()->update();
    if (emitEvent) emitEvent(EventKind::ItemClicked, item);
  } else if (event->button() == Qt::RightButton) {
    if (emitEvent) emitEvent(EventKind::ItemRightClicked, item);
  }
}

void IconList::mouseMoveEvent(QMouseEvent* event) {
  const int item = ItemAt(event->position().toPoint());
  if (item == hover_) return;
  hover_ = item;
  viewport()->update();
}

void IconList::leaveEvent(QEvent*) {
  hover_ = 0;
  viewport()->update();
}

void IconList::keyPressEvent(QKeyEvent* event) {
  const int count = Count();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (selected_ == 0) {
      // This also applies to Enter.
      event->ignore();  // the window's default button may take it
      return;
    }
    if (emitEvent) emitEvent(EventKind::ItemActivated, selected_);
    return;
  }
  int target = selected_;
  const int columns = Columns();
  switch (event->key()) {
    case Qt::Key_Left:
      target = selected_ - 1;
      break;
    case Qt::Key_Right:
      target = selected_ + 1;
      break;
    case Qt::Key_Up:
      target = selected_ - columns;
      break;
    case Qt::Key_Down:
      target = selected_ + columns;
      break;
    case Qt::Key_Home:
      target = 1;
      break;
    case Qt::Key_End:
      target = count;
      break;
    default:
      // Keys not listed, such as Page Up, go to the scroll area's own handling.
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  // With no current item the first key makes the first item current; a move past either end
  // stays where it is, but a row down that has fewer items goes to the last.
  if (count == 0) return;
  if (selected_ == 0)
    target = 1;
  else if (event->key() == Qt::Key_Down && target > count && (selected_ - 1) / columns < (count - 1) / columns)
    target = count;
  if (target < 1 || target > count) return;
  // Select also scrolls the new item into view.
  Select(target);
}

void IconList::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void IconList::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

IconList::Value* IconList::ValueAt(int item, int cell) {
  if (item < 1 || item > Count() || cell < 1 || cell > static_cast<int>(cells_.size())) return nullptr;
  Item& values = items_[item - 1];
  // An item appended before later cells were defined grows when it is first written. PaintItem
  // draws only the values an item has.
  if (static_cast<int>(values.size()) < cell) values.resize(cells_.size());
  return &values[cell - 1];
}

int IconList::Columns() const {
  if (itemWidth_ <= 0) return 1;
  // The last column needs no gap after it, hence the added gap: a width of 330 with items 100 wide
  // and gaps of 10 gives 340 / 110 = 3 columns.
  return std::max(1, (viewport()->width() + gap_) / (itemWidth_ + gap_));
}

void IconList::RelayoutSoon() {
  if (relayoutPending_) return;
  relayoutPending_ = true;
  // The queued call runs once control is back in the event loop. The flag lets a Relayout that
  // happens meanwhile, as in EnsureVisible, make it do nothing.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (relayoutPending_) Relayout();
      },
      Qt::QueuedConnection);
}

void IconList::Relayout() {
  relayoutPending_ = false;
  // Rows are rounded up, and the last row has no gap after it: 10 items in 3 columns make 4 rows,
  // which at a height of 80 with gaps of 10 is 4*90-10 = 350 pixels.
  const int rows = Count() == 0 ? 0 : (Count() + Columns() - 1) / Columns();
  const int content = rows == 0 ? 0 : rows * (itemHeight_ + gap_) - gap_;
  auto* bar = verticalScrollBar();
  bar->setRange(0, std::max(0, content - viewport()->height()));
  bar->setPageStep(std::max(1, viewport()->height()));
  bar->setSingleStep(std::max(1, (itemHeight_ + gap_) / 3));  // a wheel notch scrolls one row
  viewport()->update();
}

void IconList::EnsureVisible(int item) {
  if (relayoutPending_) Relayout();  // the scroll bar's range has to include the item
  const QRect box = ItemRect(item);
  auto* bar = verticalScrollBar();
  // An item above the view scrolls to its top. One below the view scrolls just far enough for its
  // bottom to show: bottom 439 in a 300-high view puts the value at 140.
  if (box.top() < bar->value())
    bar->setValue(box.top());
  else if (box.bottom() > bar->value() + viewport()->height())
    bar->setValue(box.bottom() - viewport()->height() + 1);
}

void IconList::PaintItem(QPainter& painter, int item, const QRect& box) {
  const Item& values = items_[item - 1];
  // Each cell is clipped to its own place, so nothing spills into the cell next to it.
  for (size_t c = 0; c < cells_.size() && c < values.size(); ++c) {
    const Cell& cell = cells_[c];
    const auto& value = values[c];
    const QRect place = cell.place.translated(box.topLeft());
    painter.save();
    painter.setClipRect(place);
    if (cell.picture) {
      const QImage* image = value.store ? value.store->At(value.index) : nullptr;
      if (image && !image->isNull()) {
        // A stretched picture fills its cell, and any other picture is drawn at its own size from
        // the cell's top-left corner and then clipped.
        if (cell.stretched)
          painter.drawImage(place, *image);
        else
          painter.drawImage(place.topLeft(), *image);
      }
    } else if (!value.text.isEmpty()) {
      painter.setFont(cell.font);
      painter.setPen(cell.color);
      // Text is drawn on one line, centred vertically, with the cell's horizontal alignment.
      painter.drawText(place, static_cast<int>(cell.align | Qt::AlignVCenter | Qt::TextSingleLine), value.text);
    }
    painter.restore();
  }
  // The selected item's orange frame takes precedence over the hover frame, so an item that is
  // both shows only the selection.
  if (item == selected_) {
    painter.setPen(QPen(QColor(255, 128, 0), 2));
    painter.drawRect(box.adjusted(1, 1, -1, -1));
    // With the keyboard's focus the current item carries a second, light frame inside, so the
    // item the arrows and Enter act on stands out on the dark skin.
    if (hasFocus()) {
      painter.setPen(QPen(QColor(255, 236, 200), 1, Qt::DashLine));
      painter.drawRect(box.adjusted(4, 4, -5, -5));
    }
  } else if (item == hover_) {
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
  }
}

}  // namespace talvane::qt
