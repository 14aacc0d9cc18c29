#include "platform/qt/toolkit_qt.h"

#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "platform/host_path.h"
#include "text/encoding.h"

// The stylesheet is compiled into the static library; its registration has to be pulled in by name.
static void InitToolkitResources() { Q_INIT_RESOURCE(toolkit_qt); }

namespace talvane {
namespace {

using Raiser = std::function<void(EventKind, int)>;

QString ToQt(std::string_view gbk) { return QString::fromUtf8(GbkToUtf8(gbk)); }
std::string FromQt(const QString& text) { return Utf8ToGbk(text.toUtf8().toStdString()); }

QColor ToQColor(const Rgba& c) { return QColor(c.red, c.green, c.blue, c.alpha); }
Rect ToRect(const QRect& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }
QRect ToQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

// Bytes that are no picture give the null image, which paints nothing.
QImage DecodeImage(std::string_view bytes) {
  QImage image;
  if (!bytes.empty()) image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return image;
}

// The Windows virtual-key number of a key, as the program's handlers know them (13 = Enter); 0 for
// keys they have no number for.
int VirtualKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;  // '0'..'9'
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 'A'..'Z'
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return 0;
  }
}

// The family used for a font name the program asks for: the name itself when it is installed,
// else the program's own face.
QString ResolveFamily(const QString& wanted) {
  if (!wanted.isEmpty() && QFontDatabase::hasFamily(wanted)) return wanted;
  return QApplication::font().family();
}

// Sizes are given as Windows point sizes, which on the 96-dpi desktop the layouts were made for are
// a third larger in pixels; fixing the pixel size keeps them independent of the X server's dpi.
QFont MakeFont(const QString& family, int pointSize) {
  QFont font(ResolveFamily(family));
  font.setPixelSize(std::max(1, (pointSize * 96 + 36) / 72));
  return font;
}

void Repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

// ---------------------------------------------------------------------------------------------
// Widgets

class SkinWindow : public QWidget {
 public:
  explicit SkinWindow(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_StyledBackground);
    setProperty("talvaneKind", "window");
  }
  Raiser emitEvent;
  std::function<void()> closeRequested;

  // Follows the mouse until the left button is released, for window managers that do not move
  // windows on request (or when there is none).
  void BeginManualDrag() {
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    dragging_ = true;
    offset_ = QCursor::pos() - pos();
    grabMouse();
  }

 protected:
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (emitEvent) emitEvent(EventKind::Moved, 0);
  }
  void closeEvent(QCloseEvent* event) override {
    // The toolkit decides: a modal run ends, any other window is destroyed with its events.
    event->ignore();
    if (closeRequested) closeRequested();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragging_) {
      move(event->globalPosition().toPoint() - offset_);
      return;
    }
    QWidget::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (dragging_ && event->button() == Qt::LeftButton) {
      dragging_ = false;
      releaseMouse();
      return;
    }
    QWidget::mouseReleaseEvent(event);
  }

 private:
  bool dragging_ = false;
  QPoint offset_;
};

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
    const bool click = pressed_ && event->button() == Qt::LeftButton && this->rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && emitEvent) emitEvent(EventKind::Clicked, 0);
  }

 private:
  bool pressed_ = false;
};

class PictureBox : public QWidget {
 public:
  explicit PictureBox(QWidget* parent) : QWidget(parent) {}
  Raiser emitEvent;

  void SetImage(QImage image) {
    image_ = std::move(image);
    update();
  }
  bool HasImage() const { return !image_.isNull(); }

 protected:
  // The picture fills the box, as the layouts size each box to its picture.
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    if (emitEvent) emitEvent(EventKind::MousePressed, 0);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && emitEvent) emitEvent(EventKind::Clicked, 0);
  }

 private:
  QImage image_;
  bool pressed_ = false;
};

class EditBox : public QLineEdit {
 public:
  explicit EditBox(QWidget* parent) : QLineEdit(parent) {}
  Raiser emitEvent;

 protected:
  // The key is reported before the box acts on it, as a key-down comes before the character.
  void keyPressEvent(QKeyEvent* event) override {
    if (emitEvent) emitEvent(EventKind::KeyPressed, VirtualKey(event->key()));
    QLineEdit::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && emitEvent) emitEvent(EventKind::Clicked, 0);
  }
};

// Pages 0..count-1 fill the whole control, so a control placed at x,y within a page stands at x,y
// of the tab control; page p's button runs 45 pixels down from y = 45p - 42 at x 8..160, beside
// the marker the program draws at the window's left edge. Page 0 has no button.
class SkinTabs : public QWidget {
 public:
  static constexpr int kButtonLeft = 8, kButtonWidth = 152, kButtonHeight = 45, kContentLeft = 168;
  static int ButtonTop(int page) { return kButtonHeight * page - 42; }

  SkinTabs(QWidget* parent, int pageCount) : QWidget(parent) {
    setProperty("talvaneKind", "tabs");
    for (int p = 0; p < std::max(1, pageCount); ++p) {
      auto* page = new QWidget(this);
      page->setVisible(p == current_);
      pages_.push_back(page);
    }
    for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
      if (p == 0) {
        buttons_.push_back(nullptr);
        continue;
      }
      auto* button = new QPushButton(this);
      button->setProperty("talvaneKind", "page");
      button->setFocusPolicy(Qt::NoFocus);
      button->setGeometry(kButtonLeft, ButtonTop(p), kButtonWidth, kButtonHeight);
      QObject::connect(button, &QPushButton::clicked, this, [this, p] { Choose(p); });
      buttons_.push_back(button);
    }
    MarkCurrent();
  }
  Raiser emitEvent;

  int Current() const { return current_; }
  int Count() const { return static_cast<int>(pages_.size()); }
  QWidget* Page(int page) const { return page >= 0 && page < Count() ? pages_[page] : nullptr; }
  void SetCaption(int page, const QString& caption) {
    if (page > 0 && page < Count()) buttons_[page]->setText(caption);
  }
  void SetCurrent(int page) {
    if (page < 0 || page >= Count() || page == current_) return;
    pages_[current_]->hide();
    current_ = page;
    pages_[current_]->show();
    RaiseButtons();
    MarkCurrent();
  }
  // Page contents are laid over the whole control; the buttons stay above them.
  void RaiseButtons() {
    for (auto* button : buttons_)
      if (button) button->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    for (auto* page : pages_) page->setGeometry(rect());
  }
  // The button column is a dark veil over the window's background picture; the content area is
  // left to the page's controls.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect column(kButtonLeft, 0, kContentLeft - kButtonLeft - 2, height());
    painter.fillRect(column, QColor(16, 18, 23, 170));
    painter.fillRect(QRect(kContentLeft - 2, 0, 1, height()), QColor(255, 128, 0, 90));
  }

 private:
  // The user's choice of another page; choosing the current page changes nothing.
  void Choose(int page) {
    if (page == current_) return;
    SetCurrent(page);
    if (emitEvent) emitEvent(EventKind::PageChanged, page);
  }
  void MarkCurrent() {
    for (int p = 1; p < Count(); ++p) {
      buttons_[p]->setProperty("current", p == current_);
      Repolish(buttons_[p]);
    }
  }

  std::vector<QWidget*> pages_;
  std::vector<QPushButton*> buttons_;
  int current_ = 0;
};

struct ImageStore {
  std::vector<QImage> images;
  const QImage* At(int index) const {
    return index >= 0 && index < static_cast<int>(images.size()) ? &images[index] : nullptr;
  }
};

// Items of one size in rows, left to right, with the gap between them in both directions; each
// item is painted from the cells defined for the list, in the order they were defined.
class IconList : public QAbstractScrollArea {
 public:
  static constexpr int kDefaultGap = 8;

  explicit IconList(QWidget* parent) : QAbstractScrollArea(parent) {
    setProperty("talvaneKind", "iconlist");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
  }
  Raiser emitEvent;

  void SetItemSize(int width, int height) {
    itemWidth_ = std::max(0, width);
    itemHeight_ = std::max(0, height);
    Relayout();
  }
  void SetGap(int gap) {
    gap_ = std::max(0, gap);
    Relayout();
  }
  void Clear() {
    cells_.clear();
    items_.clear();
    selected_ = hover_ = pressItem_ = pendingVisible_ = 0;
    Relayout();
    verticalScrollBar()->setValue(0);  // a new fill starts at the top
  }
  int DefinePicture(const QRect& place, bool stretched) {
    cells_.push_back(Cell{true, place, stretched, {}, {}, Qt::AlignLeft});
    return static_cast<int>(cells_.size());
  }
  int DefineText(const QRect& place, const QFont& font, const QColor& color, Qt::Alignment align) {
    cells_.push_back(Cell{false, place, false, font, color, align});
    return static_cast<int>(cells_.size());
  }
  int Append() {
    items_.emplace_back();
    Relayout();
    return static_cast<int>(items_.size());
  }
  int Count() const { return static_cast<int>(items_.size()); }
  void SetPicture(int item, int cell, std::shared_ptr<const ImageStore> store, int index) {
    if (auto* value = ValueAt(item, cell)) {
      value->store = std::move(store);
      value->index = index;
      viewport()->update();
    }
  }
  void SetText(int item, int cell, const QString& text) {
    if (auto* value = ValueAt(item, cell)) {
      value->text = text;
      viewport()->update();
    }
  }
  void Select(int item) {
    selected_ = item >= 1 && item <= Count() ? item : 0;
    // Before the list is first shown its rows are not laid out yet; it scrolls once they are.
    if (selected_ && viewport()->isVisible()) EnsureVisible(selected_);
    else pendingVisible_ = selected_;
    viewport()->update();
  }
  int Selected() const { return selected_; }
  void Redraw() {
    Relayout();
    viewport()->update();
  }

  // The number (from 1) of the item under a point of the viewport, 0 for the gaps and beyond.
  int ItemAt(const QPoint& point) const {
    if (itemWidth_ <= 0 || itemHeight_ <= 0) return 0;
    const int x = point.x(), y = point.y() + verticalScrollBar()->value();
    if (x < 0 || y < 0) return 0;
    const int strideX = itemWidth_ + gap_, strideY = itemHeight_ + gap_;
    const int column = x / strideX, row = y / strideY;
    if (x % strideX >= itemWidth_ || y % strideY >= itemHeight_ || column >= Columns()) return 0;
    const int index = row * Columns() + column;
    return index < Count() ? index + 1 : 0;
  }
  QRect ItemRect(int item) const {  // in content coordinates
    const int index = item - 1;
    return QRect((index % Columns()) * (itemWidth_ + gap_), (index / Columns()) * (itemHeight_ + gap_), itemWidth_,
                 itemHeight_);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (itemWidth_ <= 0 || itemHeight_ <= 0) return;
    const int scroll = verticalScrollBar()->value();
    const QRect dirty = event->rect().translated(0, scroll);
    for (int item = 1; item <= Count(); ++item) {
      const QRect box = ItemRect(item);
      if (!box.intersects(dirty)) continue;
      PaintItem(painter, item, box.translated(0, -scroll));
    }
  }
  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
    if (pendingVisible_ && viewport()->isVisible()) {
      EnsureVisible(pendingVisible_);
      pendingVisible_ = 0;
    }
  }
  void showEvent(QShowEvent* event) override {
    QAbstractScrollArea::showEvent(event);
    Relayout();
    if (pendingVisible_) {
      EnsureVisible(pendingVisible_);
      pendingVisible_ = 0;
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    setFocus(Qt::MouseFocusReason);
    pressItem_ = ItemAt(event->position().toPoint());
    pressButton_ = event->button();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int item = ItemAt(event->position().toPoint());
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
  void mouseMoveEvent(QMouseEvent* event) override {
    const int item = ItemAt(event->position().toPoint());
    if (item == hover_) return;
    hover_ = item;
    viewport()->update();
  }
  void leaveEvent(QEvent*) override {
    hover_ = 0;
    viewport()->update();
  }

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

  Value* ValueAt(int item, int cell) {
    if (item < 1 || item > Count() || cell < 1 || cell > static_cast<int>(cells_.size())) return nullptr;
    Item& values = items_[item - 1];
    if (static_cast<int>(values.size()) < cell) values.resize(cells_.size());
    return &values[cell - 1];
  }
  int Columns() const {
    if (itemWidth_ <= 0) return 1;
    return std::max(1, (viewport()->width() + gap_) / (itemWidth_ + gap_));
  }
  void Relayout() {
    const int rows = Count() == 0 ? 0 : (Count() + Columns() - 1) / Columns();
    const int content = rows == 0 ? 0 : rows * (itemHeight_ + gap_) - gap_;
    auto* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, content - viewport()->height()));
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(std::max(1, (itemHeight_ + gap_) / 3));  // a wheel notch scrolls one row
    viewport()->update();
  }
  void EnsureVisible(int item) {
    const QRect box = ItemRect(item);
    auto* bar = verticalScrollBar();
    if (box.top() < bar->value()) bar->setValue(box.top());
    else if (box.bottom() > bar->value() + viewport()->height()) bar->setValue(box.bottom() - viewport()->height() + 1);
  }
  void PaintItem(QPainter& painter, int item, const QRect& box) {
    const Item& values = items_[item - 1];
    for (size_t c = 0; c < cells_.size() && c < values.size(); ++c) {
      const Cell& cell = cells_[c];
      const auto& value = values[c];
      const QRect place = cell.place.translated(box.topLeft());
      painter.save();
      painter.setClipRect(place);
      if (cell.picture) {
        const QImage* image = value.store ? value.store->At(value.index) : nullptr;
        if (image && !image->isNull()) {
          if (cell.stretched) painter.drawImage(place, *image);
          else painter.drawImage(place.topLeft(), *image);
        }
      } else if (!value.text.isEmpty()) {
        painter.setFont(cell.font);
        painter.setPen(cell.color);
        painter.drawText(place, static_cast<int>(cell.align | Qt::AlignVCenter | Qt::TextSingleLine), value.text);
      }
      painter.restore();
    }
    if (item == selected_) {
      painter.setPen(QPen(QColor(255, 128, 0), 2));
      painter.drawRect(box.adjusted(1, 1, -1, -1));
    } else if (item == hover_) {
      painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
      painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
  }

  std::vector<Cell> cells_;
  std::vector<Item> items_;
  int itemWidth_ = 0, itemHeight_ = 0, gap_ = kDefaultGap;
  int selected_ = 0, hover_ = 0, pressItem_ = 0, pendingVisible_ = 0;
  Qt::MouseButton pressButton_ = Qt::NoButton;
};

// ---------------------------------------------------------------------------------------------
// The toolkit

class QtToolkit final : public Toolkit {
 public:
  QtToolkit(int& argc, char** argv);
  ~QtToolkit() override;

  QWidget* WidgetOf(ControlId id) {
    auto* e = Find(id);
    return e ? qobject_cast<QWidget*>(e->object.data()) : nullptr;
  }

  void SetHandler(ControlId id, EventHandler handler) override {
    OnUi([&] {
      if (handler) handlers_[id] = std::move(handler);
      else handlers_.erase(id);
    });
  }

  ControlId CreateWindow(const WindowSpec& layout) override { return OnUi([&] { return CreateWindowUi(layout); }); }
  void ShowWindow(ControlId window, bool visible) override {
    OnUi([&] {
      if (auto* w = WindowWidget(window)) {
        w->setVisible(visible);
        if (visible) w->raise();
      }
    });
  }
  void RunModal(ControlId window) override;
  void CloseModal(ControlId window) override {
    OnUi([&] {
      auto* e = FindType(window, Entry::Type::Window);
      if (!e) return;
      if (e->modal) EndModal(window);
      else WindowWidget(window)->hide();
    });
  }
  void DestroyWindow(ControlId window) override { OnUi([&] { DestroyWindowUi(window); }); }
  bool WindowExists(ControlId window) override {
    return OnUi([&] { return FindType(window, Entry::Type::Window) != nullptr; });
  }
  void MinimizeWindow(ControlId window) override {
    OnUi([&] {
      if (auto* w = WindowWidget(window)) w->showMinimized();
    });
  }
  void MoveWindow(ControlId window, int screenX, int screenY) override {
    OnUi([&] {
      if (auto* w = WindowWidget(window)) w->move(screenX, screenY);
    });
  }
  Rect WindowRect(ControlId window) override {
    return OnUi([&] {
      auto* w = WindowWidget(window);
      return w ? ToRect(w->frameGeometry()) : Rect{};
    });
  }
  void BeginWindowDrag(ControlId window) override {
    OnUi([&] {
      auto* w = static_cast<SkinWindow*>(WindowWidget(window));
      if (!w) return;
      QWindow* handle = w->windowHandle();
      if (handle && handle->startSystemMove()) return;
      w->BeginManualDrag();
    });
  }

  ControlId CreateControl(const ControlSpec& layout) override { return OnUi([&] { return CreateControlUi(layout); }); }
  ControlId FindControl(ControlId window, std::string_view name) override {
    return OnUi([&] {
      for (const auto& [id, e] : entries_)
        if (e.type == Entry::Type::Control && e.window == window && e.name == name) return id;
      return kNoControl;
    });
  }
  void SetText(ControlId id, std::string_view text) override { OnUi([&] { SetTextUi(id, text); }); }
  std::string Text(ControlId id) override { return OnUi([&] { return TextUi(id); }); }
  void SetVisible(ControlId id, bool visible) override {
    OnUi([&] {
      if (auto* w = WidgetOf(id)) w->setVisible(visible);
    });
  }
  bool IsVisible(ControlId id) override {
    return OnUi([&] {
      auto* w = WidgetOf(id);
      return w && !w->isHidden();
    });
  }
  void SetRect(ControlId id, const Rect& rect) override {
    OnUi([&] {
      auto* w = WidgetOf(id);
      if (!w) return;
      if (w->isWindow()) {
        w->move(rect.x, rect.y);
        w->setFixedSize(rect.width, rect.height);
      } else {
        w->setGeometry(ToQRect(rect));
      }
    });
  }
  Rect ControlRect(ControlId id) override {
    return OnUi([&] {
      auto* w = WidgetOf(id);
      if (!w) return Rect{};
      return ToRect(w->isWindow() ? w->frameGeometry() : w->geometry());
    });
  }
  void SetTop(ControlId id, int top) override {
    OnUi([&] {
      if (auto* w = WidgetOf(id)) w->move(w->isWindow() ? w->frameGeometry().x() : w->x(), top);
    });
  }
  void SetColor(ControlId id, const Rgba& color) override {
    OnUi([&] {
      if (auto* e = Find(id)) {
        e->color = color;
        e->hasColor = true;
        e->transparent = false;
        ApplyBackground(*e);
      }
    });
  }
  void SetTransparent(ControlId id, bool transparent) override {
    OnUi([&] {
      if (auto* e = Find(id)) {
        e->transparent = transparent;
        ApplyBackground(*e);
      }
    });
  }
  void SetPicture(ControlId id, std::string_view imageBytes) override {
    QImage image = DecodeImage(imageBytes);  // decoding needs no UI thread
    OnUi([&] { SetPictureUi(id, std::move(image)); });
  }
  void SetPressed(ControlId id, bool pressed) override { SetChecked(id, pressed); }
  bool IsPressed(ControlId id) override { return IsChecked(id); }
  void SetChecked(ControlId id, bool checked) override {
    OnUi([&] {
      auto* button = qobject_cast<QAbstractButton*>(WidgetOf(id));
      if (!button) return;
      // An exclusive radio button cannot be unchecked by itself.
      const bool exclusive = button->autoExclusive();
      if (!checked) button->setAutoExclusive(false);
      button->setChecked(checked);
      button->setAutoExclusive(exclusive);
    });
  }
  bool IsChecked(ControlId id) override {
    return OnUi([&] {
      auto* button = qobject_cast<QAbstractButton*>(WidgetOf(id));
      return button && button->isChecked();
    });
  }
  void SetFocus(ControlId id) override {
    OnUi([&] {
      auto* w = WidgetOf(id);
      if (!w) return;
      if (w->isWindow()) w->activateWindow();
      else w->setFocus(Qt::OtherFocusReason);
    });
  }
  void SetProgress(ControlId id, int percent) override {
    OnUi([&] {
      if (auto* bar = qobject_cast<QProgressBar*>(WidgetOf(id))) bar->setValue(std::clamp(percent, 0, 100));
    });
  }
  void Navigate(ControlId webView, std::string_view address) override {
    OnUi([&] {
      if (auto* view = qobject_cast<QWebEngineView*>(WidgetOf(webView)))
        view->setUrl(QUrl::fromUserInput(ToQt(address)));
    });
  }

  void SetCurrentPage(ControlId tab, int page) override {
    OnUi([&] {
      if (auto* tabs = Tabs(tab)) tabs->SetCurrent(page);
    });
  }
  int CurrentPage(ControlId tab) override {
    return OnUi([&] {
      auto* tabs = Tabs(tab);
      return tabs ? tabs->Current() : -1;
    });
  }
  void SetPageCaption(ControlId tab, int page, std::string_view caption) override {
    OnUi([&] {
      if (auto* tabs = Tabs(tab)) tabs->SetCaption(page, ToQt(caption));
    });
  }
  void PlaceOnPage(ControlId tab, int page, ControlId control, int x, int y) override {
    OnUi([&] {
      auto* tabs = Tabs(tab);
      auto* w = WidgetOf(control);
      QWidget* target = tabs ? tabs->Page(page) : nullptr;
      if (!target || !w || w->isWindow()) return;
      const bool hidden = w->isHidden();
      w->setParent(target);  // hides the widget
      w->move(x, y);
      w->setVisible(!hidden);
      w->raise();
      tabs->RaiseButtons();
    });
  }

  ControlId CreateImageList() override {
    return OnUi([&] {
      Entry e;
      e.type = Entry::Type::ImageList;
      e.images = std::make_shared<ImageStore>();
      return Add(std::move(e));
    });
  }
  void ClearImages(ControlId imageList) override {
    OnUi([&] {
      if (auto* e = FindType(imageList, Entry::Type::ImageList)) {
        // Cells keep the old store, so they are given a fresh one: pictures already set stay
        // valid until the cells are set again, as copies in the list would.
        e->images = std::make_shared<ImageStore>();
      }
    });
  }
  int AddImage(ControlId imageList, std::string_view imageBytes) override {
    QImage image = DecodeImage(imageBytes);
    return OnUi([&] {
      auto* e = FindType(imageList, Entry::Type::ImageList);
      if (!e) return -1;
      e->images->images.push_back(std::move(image));
      return static_cast<int>(e->images->images.size()) - 1;
    });
  }

  void SetItemSize(ControlId list, int width, int height) override {
    OnUi([&] {
      if (auto* l = List(list)) l->SetItemSize(width, height);
    });
  }
  void SetItemGap(ControlId list, int gap) override {
    OnUi([&] {
      if (auto* l = List(list)) l->SetGap(gap);
    });
  }
  void ClearList(ControlId list) override {
    OnUi([&] {
      if (auto* l = List(list)) l->Clear();
    });
  }
  int DefinePictureCell(ControlId list, const Rect& place, bool stretched) override {
    return OnUi([&] {
      auto* l = List(list);
      return l ? l->DefinePicture(ToQRect(place), stretched) : 0;
    });
  }
  int DefineTextCell(ControlId list, const Rect& place, std::string_view fontName, int fontSize, const Rgba& color,
                     TextAlign align) override {
    return OnUi([&] {
      auto* l = List(list);
      if (!l) return 0;
      const Qt::Alignment horizontal = align == TextAlign::Center  ? Qt::AlignHCenter
                                       : align == TextAlign::Right ? Qt::AlignRight
                                                                   : Qt::AlignLeft;
      return l->DefineText(ToQRect(place), MakeFont(ToQt(fontName), fontSize), ToQColor(color), horizontal);
    });
  }
  int AppendItem(ControlId list) override {
    return OnUi([&] {
      auto* l = List(list);
      return l ? l->Append() : 0;
    });
  }
  int ItemCount(ControlId list) override {
    return OnUi([&] {
      auto* l = List(list);
      return l ? l->Count() : 0;
    });
  }
  void SetCellPicture(ControlId list, int item, int cell, ControlId imageList, int imageIndex) override {
    OnUi([&] {
      auto* l = List(list);
      auto* store = FindType(imageList, Entry::Type::ImageList);
      if (l && store) l->SetPicture(item, cell, store->images, imageIndex);
    });
  }
  void ClearCellPicture(ControlId list, int item, int cell) override {
    OnUi([&] {
      if (auto* l = List(list)) l->SetPicture(item, cell, nullptr, -1);
    });
  }
  void SetCellText(ControlId list, int item, int cell, std::string_view text) override {
    OnUi([&] {
      if (auto* l = List(list)) l->SetText(item, cell, ToQt(text));
    });
  }
  void SelectItem(ControlId list, int item) override {
    OnUi([&] {
      if (auto* l = List(list)) l->Select(item);
    });
  }
  void Redraw(ControlId list) override {
    OnUi([&] {
      if (auto* l = List(list)) l->Redraw();
    });
  }

  ControlId CreateMenu() override {
    return OnUi([&] {
      Entry e;
      e.type = Entry::Type::Menu;
      e.object = new QMenu();
      return Add(std::move(e));
    });
  }
  void AddMenuItem(ControlId menu, int number, std::string_view text) override {
    OnUi([&] {
      auto* e = FindType(menu, Entry::Type::Menu);
      if (!e) return;
      QAction* action = static_cast<QMenu*>(e->object.data())->addAction(ToQt(text));
      QObject::connect(action, &QAction::triggered, action,
                       [this, menu, number] { Raise(menu, EventKind::MenuItemChosen, number); });
    });
  }
  void PopUpMenu(ControlId menu) override {
    OnUi([&] {
      if (auto* e = FindType(menu, Entry::Type::Menu)) static_cast<QMenu*>(e->object.data())->popup(QCursor::pos());
    });
  }

  ControlId CreateTimer() override {
    return OnUi([&] {
      auto* timer = new QTimer(app_.get());
      timer->setTimerType(Qt::PreciseTimer);  // the slides tick every millisecond
      Entry e;
      e.type = Entry::Type::Timer;
      e.object = timer;
      const ControlId id = Add(std::move(e));
      QObject::connect(timer, &QTimer::timeout, timer, [this, id] { Raise(id, EventKind::TimerTick, 0); });
      return id;
    });
  }
  void SetTimerPeriod(ControlId timer, int periodMs) override {
    OnUi([&] {
      auto* e = FindType(timer, Entry::Type::Timer);
      if (!e) return;
      auto* t = static_cast<QTimer*>(e->object.data());
      if (periodMs <= 0) t->stop();
      else t->start(periodMs);
    });
  }

  MessageAnswer ShowMessage(std::string_view text, std::string_view title, MessageBoxKind kind,
                            ControlId owner) override;
  std::string BrowseForFolder(std::string_view prompt, ControlId owner) override;
  Rect ScreenRect() override {
    return OnUi([&] {
      QScreen* screen = QGuiApplication::primaryScreen();
      return screen ? ToRect(screen->geometry()) : Rect{};
    });
  }

  int Run() override {
    if (quitRequested_) return 0;
    return QApplication::exec();
  }
  // A Quit before Run makes Run return at once.
  void Quit() override {
    quitRequested_ = true;
    if (QThread::currentThread() == app_->thread()) QCoreApplication::exit(0);
    else QMetaObject::invokeMethod(app_.get(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  }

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
    bool modal = false;
    std::vector<std::function<void()>> modalEnds;  // run when a modal run of the window ends
  };

  // Runs f on the UI thread and returns its result; from another thread the caller waits.
  template <class F>
  auto OnUi(F&& f) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (QThread::currentThread() == app_->thread()) return f();
    if constexpr (std::is_void_v<R>) {
      QMetaObject::invokeMethod(app_.get(), [&f] { f(); }, Qt::BlockingQueuedConnection);
    } else {
      R result{};
      QMetaObject::invokeMethod(app_.get(), [&f, &result] { result = f(); }, Qt::BlockingQueuedConnection);
      return result;
    }
  }

  // Shows a dialog made on the UI thread and returns what `answer` reads from it once it has
  // finished. On the UI thread it runs modally; from a worker only the worker waits for it.
  template <class R>
  R RunDialog(const std::function<QDialog*()>& make, const std::function<R(QDialog*, int)>& answer) {
    if (QThread::currentThread() == app_->thread()) {
      QPointer<QDialog> dialog = make();
      const int code = dialog->exec();
      if (!dialog) return R{};  // its owner was destroyed meanwhile
      R result = answer(dialog.data(), code);
      delete dialog.data();
      return result;
    }
    std::promise<R> promise;
    auto future = promise.get_future();
    OnUi([&] {
      QDialog* dialog = make();
      workerDialogs_.insert(dialog);
      QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, &promise, &answer](int code) {
        if (!workerDialogs_.erase(dialog)) return;
        promise.set_value(answer(dialog, code));
        dialog->deleteLater();
      });
      dialog->open();
    });
    return future.get();
  }

  ControlId Add(Entry entry) {
    const ControlId id = nextId_++;
    entries_.emplace(id, std::move(entry));
    return id;
  }
  Entry* Find(ControlId id) {
    auto it = entries_.find(id);
    return it == entries_.end() || (!it->second.object && !it->second.images) ? nullptr : &it->second;
  }
  Entry* FindType(ControlId id, Entry::Type type) {
    auto* e = Find(id);
    return e && e->type == type ? e : nullptr;
  }
  QWidget* WindowWidget(ControlId id) {
    auto* e = FindType(id, Entry::Type::Window);
    return e ? static_cast<QWidget*>(e->object.data()) : nullptr;
  }
  Entry* FindControlEntry(ControlId id, ControlKind kind) {
    auto* e = FindType(id, Entry::Type::Control);
    return e && e->kind == kind ? e : nullptr;
  }
  SkinTabs* Tabs(ControlId id) {
    auto* e = FindControlEntry(id, ControlKind::TabControl);
    return e ? static_cast<SkinTabs*>(e->object.data()) : nullptr;
  }
  IconList* List(ControlId id) {
    auto* e = FindControlEntry(id, ControlKind::IconList);
    return e ? static_cast<IconList*>(e->object.data()) : nullptr;
  }

  // Handlers run on the UI thread; a handler may replace itself or destroy its control.
  void Raise(ControlId id, EventKind kind, int value) {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return;
    const EventHandler handler = it->second;
    handler(Event{kind, id, value});
  }
  Raiser RaiserFor(ControlId id) {
    return [this, id](EventKind kind, int value) { Raise(id, kind, value); };
  }

  ControlId CreateWindowUi(const WindowSpec& layout);
  ControlId CreateControlUi(const ControlSpec& layout);
  void DestroyWindowUi(ControlId window);
  void EndModal(ControlId window);
  void SetTextUi(ControlId id, std::string_view text);
  std::string TextUi(ControlId id);
  void SetPictureUi(ControlId id, QImage image);
  void ApplyBackground(Entry& e);

  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QTranslator> translator_;
  std::map<ControlId, Entry> entries_;
  std::map<ControlId, EventHandler> handlers_;
  std::set<QDialog*> workerDialogs_;
  ControlId nextId_ = 1;
  std::atomic<bool> quitRequested_ = false;
};

QtToolkit::QtToolkit(int& argc, char** argv) {
  // The web views' Chromium refuses to run as root with its sandbox, and has no GPU to use there.
  if (geteuid() == 0) {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    if (flags.find("--disable-gpu") == std::string::npos) {
      flags += flags.empty() ? "--disable-gpu" : " --disable-gpu";
      setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    }
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // WebEngine needs it before the app
  app_ = std::make_unique<QApplication>(argc, argv);
  app_->setQuitOnLastWindowClosed(false);
  InitToolkitResources();

  translator_ = std::make_unique<QTranslator>();
  if (translator_->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator_.get());

  QApplication::setStyle("Fusion");
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(0x1f, 0x22, 0x29));
  palette.setColor(QPalette::WindowText, QColor(0xe4, 0xe6, 0xeb));
  palette.setColor(QPalette::Base, QColor(0x15, 0x17, 0x1c));
  palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x2e));
  palette.setColor(QPalette::Text, QColor(0xe4, 0xe6, 0xeb));
  palette.setColor(QPalette::Button, QColor(0x2a, 0x2d, 0x36));
  palette.setColor(QPalette::ButtonText, QColor(0xe4, 0xe6, 0xeb));
  palette.setColor(QPalette::Highlight, QColor(0xff, 0x80, 0x00));
  palette.setColor(QPalette::HighlightedText, QColor(0x15, 0x17, 0x1b));
  QApplication::setPalette(palette);

  QString family = "Noto Sans CJK SC";
  for (const char* yahei : {"微软雅黑", "Microsoft YaHei"})
    if (QFontDatabase::hasFamily(QString::fromUtf8(yahei))) {
      family = QString::fromUtf8(yahei);
      break;
    }
  QFont font(family);
  font.setPixelSize(13);
  QApplication::setFont(font);

  QFile sheet(":/talvane/toolkit_qt.qss");
  if (sheet.open(QIODevice::ReadOnly)) app_->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

QtToolkit::~QtToolkit() {
  // Waiting workers are let go before their windows and dialogs disappear.
  for (auto& [id, e] : entries_)
    if (e.type == Entry::Type::Window && e.modal) EndModal(id);
  for (QDialog* dialog : std::set<QDialog*>(workerDialogs_)) dialog->reject();
  handlers_.clear();
  std::vector<QObject*> roots;
  for (auto& [id, e] : entries_) {
    if (!e.object) continue;
    const bool ownedWindow = e.type == Entry::Type::Window && e.owner != kNoControl;
    if (e.type == Entry::Type::Control || ownedWindow) continue;  // they go with their parents
    roots.push_back(e.object.data());
  }
  entries_.clear();
  for (QObject* object : roots) delete object;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::removeTranslator(translator_.get());
  app_.reset();
}

ControlId QtToolkit::CreateWindowUi(const WindowSpec& layout) {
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
  entries_[id].window = id;
  w->emitEvent = RaiserFor(id);
  w->closeRequested = [this, id] {
    auto* entry = FindType(id, Entry::Type::Window);
    if (entry && entry->modal) EndModal(id);
    else DestroyWindowUi(id);
  };
  return id;
}

ControlId QtToolkit::CreateControlUi(const ControlSpec& layout) {
  Entry* parentEntry = Find(layout.parent);
  if (!parentEntry || (parentEntry->type != Entry::Type::Window && parentEntry->type != Entry::Type::Control))
    return kNoControl;
  auto* parent = static_cast<QWidget*>(parentEntry->object.data());
  SkinTabs* parentTabs = nullptr;
  if (parentEntry->type == Entry::Type::Control && parentEntry->kind == ControlKind::TabControl) {
    parentTabs = static_cast<SkinTabs*>(parent);
    if (QWidget* page = parentTabs->Page(layout.page)) parent = page;
  }
  const ControlId window = parentEntry->window;
  const ControlId id = nextId_;  // the id Add() will give, for the event hookups below
  const QString text = ToQt(layout.text);

  QWidget* widget = nullptr;
  switch (layout.kind) {
    case ControlKind::Label: {
      auto* label = new Clickable<QLabel>(text, parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->emitEvent = RaiserFor(id);
      widget = label;
      break;
    }
    case ControlKind::PictureBox: {
      auto* picture = new PictureBox(parent);
      picture->emitEvent = RaiserFor(id);
      widget = picture;
      break;
    }
    case ControlKind::Button:
    case ControlKind::ToggleButton: {
      auto* button = new QPushButton(text, parent);
      button->setCheckable(layout.kind == ControlKind::ToggleButton);
      QObject::connect(button, &QPushButton::clicked, button, [this, id] { Raise(id, EventKind::Clicked, 0); });
      widget = button;
      break;
    }
    case ControlKind::EditBox: {
      auto* edit = new EditBox(parent);
      edit->setText(text);
      edit->emitEvent = RaiserFor(id);
      widget = edit;
      break;
    }
    case ControlKind::RadioButton:
    case ControlKind::CheckBox: {
      QAbstractButton* button = layout.kind == ControlKind::RadioButton ? static_cast<QAbstractButton*>(new QRadioButton(text, parent))
                                                                      : new QCheckBox(text, parent);
      QObject::connect(button, &QAbstractButton::clicked, button, [this, id] { Raise(id, EventKind::Clicked, 0); });
      widget = button;
      break;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case ControlKind::TabControl: {
      auto* tabs = new SkinTabs(parent, layout.pageCount);
      tabs->emitEvent = RaiserFor(id);
      widget = tabs;
      break;
    }
    case ControlKind::Frame: {
      widget = new QGroupBox(text, parent);
      break;
    }
    case ControlKind::IconList: {
      auto* list = new IconList(parent);
      list->emitEvent = RaiserFor(id);
      widget = list;
      break;
    }
    case ControlKind::WebView: {
      auto* view = new QWebEngineView(parent);
      view->page()->setBackgroundColor(QColor(0x1a, 0x1c, 0x22));
      widget = view;
      break;
    }
  }
  widget->setObjectName(QString::fromStdString(layout.name));
  widget->setGeometry(ToQRect(layout.rect));
  widget->show();
  if (parentTabs) parentTabs->RaiseButtons();

  Entry e;
  e.type = Entry::Type::Control;
  e.kind = layout.kind;
  e.object = widget;
  e.window = window;
  e.name = layout.name;
  e.text = layout.text;
  Add(std::move(e));
  return id;
}

void QtToolkit::DestroyWindowUi(ControlId window) {
  if (!FindType(window, Entry::Type::Window)) return;
  Raise(window, EventKind::Destroying, 0);
  auto* e = FindType(window, Entry::Type::Window);  // the handler may have destroyed it already
  if (!e) return;
  // Owned windows end with their owner.
  std::vector<ControlId> owned;
  for (const auto& [id, other] : entries_)
    if (other.type == Entry::Type::Window && other.owner == window) owned.push_back(id);
  for (ControlId id : owned) DestroyWindowUi(id);
  if (e->modal) EndModal(window);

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

void QtToolkit::EndModal(ControlId window) {
  auto* e = FindType(window, Entry::Type::Window);
  if (!e || !e->modal) return;
  e->modal = false;
  auto* w = static_cast<QWidget*>(e->object.data());
  w->hide();
  w->setWindowModality(Qt::NonModal);
  auto ends = std::move(e->modalEnds);
  e->modalEnds.clear();
  for (auto& end : ends) end();
}

void QtToolkit::RunModal(ControlId window) {
  // Shows the window modally and calls `ended` when the run is over; false when there is no window.
  auto start = [this, window](std::function<void()> ended) {
    auto* e = FindType(window, Entry::Type::Window);
    if (!e) return false;
    auto* w = static_cast<QWidget*>(e->object.data());
    if (!e->modal) {
      w->hide();  // modality takes effect when the window is shown
      w->setWindowModality(Qt::ApplicationModal);
      e->modal = true;
    }
    e->modalEnds.push_back(std::move(ended));
    w->show();
    w->raise();
    w->activateWindow();
    return true;
  };
  if (QThread::currentThread() == app_->thread()) {
    QEventLoop loop;
    if (start([&loop] { loop.quit(); })) loop.exec();
    return;
  }
  std::promise<void> done;
  auto future = done.get_future();
  if (OnUi([&] { return start([&done] { done.set_value(); }); })) future.wait();
}

MessageAnswer QtToolkit::ShowMessage(std::string_view text, std::string_view title, MessageBoxKind kind,
                                     ControlId owner) {
  QString body = ToQt(text);
  body.replace("\r\n", "\n");
  const QString caption = title.empty() ? QString::fromUtf8("信息：") : ToQt(title);
  auto make = [&]() -> QDialog* {
    auto* box = new QMessageBox(WindowWidget(owner));
    box->setWindowTitle(caption);
    box->setTextFormat(Qt::PlainText);
    box->setText(body);
    if (kind == MessageBoxKind::Ok) {
      box->setStandardButtons(QMessageBox::Ok);
      box->button(QMessageBox::Ok)->setText(QString::fromUtf8("确定"));
    } else {
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box->button(QMessageBox::Yes)->setText(QString::fromUtf8("是"));
      box->button(QMessageBox::No)->setText(QString::fromUtf8("否"));
      box->setDefaultButton(QMessageBox::Yes);
    }
    for (QAbstractButton* button : box->buttons()) button->setIcon(QIcon());  // captions only
    box->setIcon(kind == MessageBoxKind::YesNoQuestion ? QMessageBox::Question : QMessageBox::NoIcon);
    return box;
  };
  auto answer = [](QDialog* dialog, int) {
    auto* box = static_cast<QMessageBox*>(dialog);
    switch (box->standardButton(box->clickedButton())) {
      case QMessageBox::Ok: return MessageAnswer::Ok;
      case QMessageBox::Yes: return MessageAnswer::Yes;
      case QMessageBox::No: return MessageAnswer::No;
      default: return MessageAnswer::Closed;
    }
  };
  return RunDialog<MessageAnswer>(make, answer);
}

std::string QtToolkit::BrowseForFolder(std::string_view prompt, ControlId owner) {
  const QString caption = ToQt(prompt);
  auto make = [&]() -> QDialog* {
    auto* dialog = new QFileDialog(WindowWidget(owner), caption);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);  // takes the skin
    return dialog;
  };
  auto answer = [](QDialog* dialog, int code) -> std::string {
    if (code != QDialog::Accepted) return {};
    const QStringList chosen = static_cast<QFileDialog*>(dialog)->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return {};
    return FromHostPath(std::filesystem::path(QFile::encodeName(chosen.front()).toStdString()));
  };
  return RunDialog<std::string>(make, answer);
}

void QtToolkit::SetTextUi(ControlId id, std::string_view text) {
  auto* e = Find(id);
  if (!e || !e->object) return;
  e->text = std::string(text);
  const QString q = ToQt(text);
  QObject* object = e->object.data();
  if (e->type == Entry::Type::Window) return static_cast<QWidget*>(object)->setWindowTitle(q);
  if (e->type != Entry::Type::Control) return;
  if (auto* label = qobject_cast<QLabel*>(object)) label->setText(q);
  else if (auto* button = qobject_cast<QAbstractButton*>(object)) button->setText(q);
  else if (auto* edit = qobject_cast<QLineEdit*>(object)) edit->setText(q);
  else if (auto* group = qobject_cast<QGroupBox*>(object)) group->setTitle(q);
}

std::string QtToolkit::TextUi(ControlId id) {
  auto* e = Find(id);
  if (!e) return {};
  if (auto* edit = qobject_cast<QLineEdit*>(e->object.data())) return FromQt(edit->text());
  return e->text;
}

void QtToolkit::SetPictureUi(ControlId id, QImage image) {
  auto* e = FindType(id, Entry::Type::Control);
  if (!e) return;
  QObject* object = e->object.data();
  if (auto* picture = dynamic_cast<PictureBox*>(object)) {
    picture->SetImage(std::move(image));
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    button->setIconSize(button->size());
  } else if (auto* label = qobject_cast<QLabel*>(object)) {
    if (image.isNull()) label->setPixmap(QPixmap());
    else label->setPixmap(QPixmap::fromImage(image.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  }
}

void QtToolkit::ApplyBackground(Entry& e) {
  auto* w = qobject_cast<QWidget*>(e.object.data());
  if (!w || e.type != Entry::Type::Control) return;
  if (e.transparent || !e.hasColor) {
    w->setStyleSheet("background: transparent;");
    return;
  }
  const Rgba& c = e.color;
  w->setStyleSheet(QString("background-color: rgba(%1, %2, %3, %4);").arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha));
}

}  // namespace

std::unique_ptr<Toolkit> CreateQtToolkit(int& argc, char** argv) { return std::make_unique<QtToolkit>(argc, argv); }

QWidget* QtWidgetOf(Toolkit& toolkit, ControlId id) {
  auto* qt = dynamic_cast<QtToolkit*>(&toolkit);
  return qt ? qt->WidgetOf(id) : nullptr;
}

}  // namespace talvane
