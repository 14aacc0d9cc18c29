// The plain controls: labels, picture boxes, buttons and toggle buttons, edit boxes, radio and
// check boxes, the progress bar and frames; and the toolkit's control calls, which every kind of
// control shares (creation, finding, text, place, visibility, colour, picture, state, focus).
#include "internal/controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "internal/decode_images.h"
#include "internal/fonts.h"
#include "internal/qt_toolkit.h"
#include "internal/web_view.h"

namespace talvane::qt {

// The picture is moved in rather than copied, and update() only schedules a repaint, so several
// changes in a row lead to a single paintEvent.
void PictureBox::SetImage(QImage image) {
  image_ = std::move(image);
  update();
}

// The picture fills the box, as the layouts size each box to its picture.
void PictureBox::paintEvent(QPaintEvent*) {
  // A box with no picture paints nothing, so whatever lies behind it shows through.
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Drawing into rect() stretches the picture to the box's size without keeping its aspect ratio,
  // and the smooth-transform hint keeps that stretch from looking blocky.
  painter.drawImage(rect(), image_);
}

// Only the left button arms a click, and other buttons go to QWidget's handling. pressed_ records
// that the press began inside this box, so the release can tell a click from a drag that came in
// from elsewhere.
void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  if (emitEvent) emitEvent(EventKind::MousePressed, 0);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press that began here and a left release that is still inside the box, so
  // releasing outside cancels it. pressed_ is cleared in every case, so a later stray release
  // cannot fire a click.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && emitEvent) emitEvent(EventKind::Clicked, 0);
}

// The key is reported before the box acts on it, as a key-down comes before the character.
void EditBox::keyPressEvent(QKeyEvent* event) {
  // The handler gets VirtualKey's code, which is 0 for keys outside its table. QLineEdit still
  // handles the key afterwards, so reporting it cannot stop the edit.
  if (emitEvent) emitEvent(EventKind::KeyPressed, VirtualKey(event->key()));
  QLineEdit::keyPressEvent(event);
}

void EditBox::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first, so the caret has already moved when Clicked is raised. Only the
  // left button reports a click.
  QLineEdit::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && emitEvent) emitEvent(EventKind::Clicked, 0);
}

// Digits and letters keep Qt's values, which equal their character codes ('0' is 48, 'A' is 65).
// F1 to F24 run upward from 112, so F5 gives 112 + 4 = 116. The listed keys get fixed codes,
// Return and Enter share one code, as do Tab and Backtab, and any other key gives 0.
int VirtualKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;  // '0'..'9'
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 'A'..'Z'
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------

ControlId QtToolkit::CreateControl(const ControlSpec& layout) {
  // The work is in CreateControlUi, which makes no Check of its own.
  ui_->Check("CreateControl");
  return CreateControlUi(layout);
}

ControlId QtToolkit::CreateControlUi(const ControlSpec& layout) {
  // The parent must be a known window or control. An unknown id, or an entry of any other type,
  // gives kNoControl and nothing is created.
  Entry* parentEntry = Find(layout.parent);
  if (!parentEntry || (parentEntry->type != Entry::Type::Window && parentEntry->type != Entry::Type::Control))
    return kNoControl;
  auto* parent = static_cast<QWidget*>(parentEntry->object.data());
  SkinTabs* parentTabs = nullptr;
  // A child of a tab control goes on the page named by layout.page. When Page gives null, the
  // child is placed on the tab control itself.
  if (parentEntry->type == Entry::Type::Control && parentEntry->kind == ControlKind::TabControl) {
    parentTabs = static_cast<SkinTabs*>(parent);
    if (QWidget* page = parentTabs->Page(layout.page)) parent = page;
  }
  const ControlId window = parentEntry->window;
  // The event hookups capture this id, so nothing may call Add between here and the Add at the end
  // of this method.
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
      // A toggle button is a checkable push button, and its pressed state is its checked state
      // (see SetPressed). The connection's context is the button itself, so the hookup goes away
      // with the button.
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
      // Qt emits clicked for a user's click but not for setChecked, so SetChecked never raises
      // Clicked.
      QAbstractButton* button = layout.kind == ControlKind::RadioButton
                                    ? static_cast<QAbstractButton*>(new QRadioButton(text, parent))
                                    : new QCheckBox(text, parent);
      QObject::connect(button, &QAbstractButton::clicked, button, [this, id] { Raise(id, EventKind::Clicked, 0); });
      widget = button;
      break;
    }
    case ControlKind::ProgressBar: {
      // The range is fixed at 0 to 100, which SetProgress clamps to.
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
      widget = MakeWebView(parent, RaiserFor(id));
      break;
    }
  }
  // Geometry is set before NotePicturePlace reads widget->size(), so a later SetPicture decodes to
  // the control's real size, and the name is passed on to the decoder's log lines.
  widget->setObjectName(QString::fromStdString(layout.name));
  widget->setGeometry(ToQRect(layout.rect));
  NotePicturePlace(id, widget->size(), &layout.name);
  widget->show();
  if (parentTabs) parentTabs->RaiseButtons();

  // The entry keeps the text as well, so Text() can return it for controls that do not display
  // text.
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

ControlId QtToolkit::FindControl(ControlId window, std::string_view name) {
  ui_->Check("FindControl");
  // This is a linear search over every entry. If two controls of one window share a name, the one
  // met first in entries_ is returned.
  for (const auto& [id, e] : entries_)
    if (e.type == Entry::Type::Control && e.window == window && e.name == name) return id;
  return kNoControl;
}

void QtToolkit::SetText(ControlId id, std::string_view text) {
  ui_->Check("SetText");
  SetTextUi(id, text);
}

void QtToolkit::SetTextUi(ControlId id, std::string_view text) {
  auto* e = Find(id);
  // An entry whose object has gone keeps its old text. For every other entry the text is stored
  // before the type checks, even when nothing displays it.
  if (!e || !e->object) return;
  e->text = std::string(text);
  const QString q = ToQt(text);
  QObject* object = e->object.data();
  if (e->type == Entry::Type::Window) return static_cast<QWidget*>(object)->setWindowTitle(q);
  if (e->type != Entry::Type::Control) return;
  // Only the first cast that matches applies: push, toggle, radio and check buttons are all
  // QAbstractButton, and frames are QGroupBox. Progress bars, picture boxes and other kinds keep
  // the text in the entry only.
  if (auto* label = qobject_cast<QLabel*>(object))
    label->setText(q);
  else if (auto* button = qobject_cast<QAbstractButton*>(object))
    button->setText(q);
  else if (auto* edit = qobject_cast<QLineEdit*>(object))
    edit->setText(q);
  else if (auto* group = qobject_cast<QGroupBox*>(object))
    group->setTitle(q);
}

std::string QtToolkit::Text(ControlId id) {
  ui_->Check("Text");
  return TextUi(id);
}

std::string QtToolkit::TextUi(ControlId id) {
  auto* e = Find(id);
  if (!e) return {};
  // An edit box is read live, because the user may have typed into it. Every other control returns
  // the last text set, and an unknown id gives an empty string.
  if (auto* edit = qobject_cast<QLineEdit*>(e->object.data())) return FromQt(edit->text());
  return e->text;
}

void QtToolkit::SetVisible(ControlId id, bool visible) {
  ui_->Check("SetVisible");
  if (auto* w = WidgetOf(id)) w->setVisible(visible);
}

bool QtToolkit::IsVisible(ControlId id) {
  ui_->Check("IsVisible");
  auto* w = WidgetOf(id);
  // isHidden reports the control's own flag, so a control that was not hidden itself counts as
  // visible even inside a hidden window.
  return w && !w->isHidden();
}

void QtToolkit::SetRect(ControlId id, const Rect& rect) {
  ui_->Check("SetRect");
  // The size is noted before the widget is looked up, so later pictures are decoded to the new
  // size.
  NotePicturePlace(id, QSize(rect.width, rect.height));
  auto* w = WidgetOf(id);
  if (!w) return;
  // For a window, move places its frame, and the window is held at a fixed size. A child control
  // takes its rect in its parent's coordinates.
  if (w->isWindow()) {
    w->move(rect.x, rect.y);
    w->setFixedSize(rect.width, rect.height);
  } else {
    w->setGeometry(ToQRect(rect));
  }
}

Rect QtToolkit::ControlRect(ControlId id) {
  ui_->Check("ControlRect");
  auto* w = WidgetOf(id);
  if (!w) return Rect{};
  // A window's rect includes its frame, so its width and height can exceed those given to SetRect.
  return ToRect(w->isWindow() ? w->frameGeometry() : w->geometry());
}

void QtToolkit::SetTop(ControlId id, int top) {
  ui_->Check("SetTop");
  // Only the vertical position changes. A window keeps its frame's x, to match how SetRect moves
  // it.
  if (auto* w = WidgetOf(id)) w->move(w->isWindow() ? w->frameGeometry().x() : w->x(), top);
}

void QtToolkit::SetColor(ControlId id, const Rgba& color) {
  ui_->Check("SetColor");
  if (auto* e = Find(id)) {
    // Setting a colour also ends transparency. An entry that never had a colour stays transparent
    // in ApplyBackground whatever SetTransparent says.
    e->color = color;
    e->hasColor = true;
    e->transparent = false;
    ApplyBackground(*e);
  }
}

void QtToolkit::SetTransparent(ControlId id, bool transparent) {
  ui_->Check("SetTransparent");
  if (auto* e = Find(id)) {
    e->transparent = transparent;
    ApplyBackground(*e);
  }
}

void QtToolkit::SetLabelStyle(ControlId id, const LabelStyle& style) {
  ui_->Check("SetLabelStyle");
  auto* label = qobject_cast<QLabel*>(WidgetOf(id));
  if (!label) return;
  QFont font = label->font();
  // A pixelSize of 0 or less keeps the current size. Bold is always applied, so a style with bold
  // false clears bold set earlier by SetFont.
  if (style.pixelSize > 0) font.setPixelSize(style.pixelSize);
  font.setBold(style.bold);
  label->setFont(font);
  // Any alignment other than Center or Right gives left alignment, and the text is always centred
  // vertically.
  const Qt::Alignment across = style.align == TextAlign::Center  ? Qt::AlignHCenter
                               : style.align == TextAlign::Right ? Qt::AlignRight
                                                                 : Qt::AlignLeft;
  label->setAlignment(across | Qt::AlignVCenter);
}

void QtToolkit::ApplyBackground(Entry& e) {
  auto* w = qobject_cast<QWidget*>(e.object.data());
  if (!w || e.type != Entry::Type::Control) return;
  if (e.transparent || !e.hasColor) {
    // Each call replaces the widget's whole style sheet, so any other rule set on it before is
    // lost.
    w->setStyleSheet("background: transparent;");
    return;
  }
  const Rgba& c = e.color;
  // For example, an Rgba of 255, 0, 0, 128 gives "background-color: rgba(255, 0, 0, 128);".
  w->setStyleSheet(QString("background-color: rgba(%1, %2, %3, %4);").arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha));
}

void QtToolkit::SetFont(ControlId id, std::string_view fontName, int fontSize, bool bold) {
  ui_->Check("SetFont");
  auto* w = WidgetOf(id);
  if (!w) return;
  // MakeFont falls back to the application's family for an empty or missing name and fixes the
  // size in pixels: size 9 gives (9*96+36)/72 = 12.
  QFont font = MakeFont(ToQt(fontName), fontSize);
  font.setBold(bold);
  w->setFont(font);
}

int QtToolkit::PixelRatio() {
  ui_->Check("PixelRatio");
  return pixelRatio_;
}

void QtToolkit::NotePicturePlace(ControlId id, QSize size, const std::string* name) {
  // operator[] creates a place for an id that has none. The name is only replaced when one is
  // given, so SetRect keeps the name set at creation.
  PicturePlace& place = picturePlaces_[id];
  place.size = size;
  if (name) place.name = *name;
}

QtToolkit::PicturePlace QtToolkit::PicturePlaceOf(ControlId id) {
  auto it = picturePlaces_.find(id);
  // An id that was never placed gets a default PicturePlace.
  return it == picturePlaces_.end() ? PicturePlace() : it->second;
}

void QtToolkit::SetPicture(ControlId id, std::string_view imageBytes) {
  ui_->Check("SetPicture");
  const PicturePlace place = PicturePlaceOf(id);
  // The picture is decoded at most at the place's size times the ratio. A 100 x 50 box at ratio 2
  // takes up to 200 x 100 pixels, drawn at 100 x 50 through the image's device pixel ratio. Empty
  // bytes give a null image, which clears the picture.
  SetPictureUi(id, DecodeForScreen(imageBytes, place.size, pixelRatio_, place.name));
}

void QtToolkit::SetPictureUi(ControlId id, QImage image) {
  auto* e = FindType(id, Entry::Type::Control);
  if (!e) return;
  QObject* object = e->object.data();
  if (auto* picture = dynamic_cast<PictureBox*>(object)) {
    picture->SetImage(std::move(image));
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    // A null image clears the icon. The icon size is set to the button's size, so the picture is
    // shown at the button's size.
    button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    button->setIconSize(button->size());
  } else if (auto* label = qobject_cast<QLabel*>(object)) {
    if (image.isNull()) {
      label->setPixmap(QPixmap());
    } else {
      // The label's picture is stretched to its current size times the ratio, so a 120 x 40 label
      // at ratio 2 holds 240 x 80 pixels, shown at 120 x 40.
      QImage fitted = image.scaled(label->size() * pixelRatio_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      fitted.setDevicePixelRatio(pixelRatio_);
      label->setPixmap(QPixmap::fromImage(fitted));
    }
  }
}

QSize QtToolkit::PictureSize(ControlId id, int index) {
  auto* e = Find(id);
  if (!e) return QSize();
  // An image list answers with the size of its picture at index. Controls answer with the size of
  // what they show, and any other entry type gives an empty size.
  if (e->type == Entry::Type::ImageList) {
    const QImage* image = e->images->At(index);
    return image ? image->size() : QSize();
  }
  QObject* object = e->type == Entry::Type::Control ? e->object.data() : nullptr;
  if (auto* picture = dynamic_cast<PictureBox*>(object)) return picture->ImageSize();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    const QList<QSize> sizes = button->icon().availableSizes();
    // For a button, this is the first of the icon's available sizes.
    return sizes.isEmpty() ? QSize() : sizes.front();
  }
  // A label's pixmap size counts device pixels, so the 120 x 40 label at ratio 2 reports 240 x 80.
  if (auto* label = qobject_cast<QLabel*>(object)) return label->pixmap().size();
  return QSize();
}

void QtToolkit::SetPressed(ControlId id, bool pressed) { SetChecked(id, pressed); }
bool QtToolkit::IsPressed(ControlId id) { return IsChecked(id); }

void QtToolkit::SetChecked(ControlId id, bool checked) {
  ui_->Check("SetChecked");
  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(id));
  if (!button) return;
  // An exclusive radio button cannot be unchecked by itself.
  const bool exclusive = button->autoExclusive();
  // Auto-exclusivity is lifted only to uncheck, and it is restored afterwards. Checking leaves it
  // on, so Qt unchecks the other buttons of the group.
  if (!checked) button->setAutoExclusive(false);
  button->setChecked(checked);
  button->setAutoExclusive(exclusive);
}

bool QtToolkit::IsChecked(ControlId id) {
  ui_->Check("IsChecked");
  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(id));
  return button && button->isChecked();
}

void QtToolkit::SetFocus(ControlId id) {
  ui_->Check("SetFocus");
  auto* w = WidgetOf(id);
  if (!w) return;
  // A window is activated, and a control takes the keyboard focus.
  if (w->isWindow())
    w->activateWindow();
  else
    w->setFocus(Qt::OtherFocusReason);
}

void QtToolkit::SetProgress(ControlId id, int percent) {
  ui_->Check("SetProgress");
  // Out-of-range values are clamped: 150 shows as 100, and -5 as 0.
  if (auto* bar = qobject_cast<QProgressBar*>(WidgetOf(id))) bar->setValue(std::clamp(percent, 0, 100));
}

}  // namespace talvane::qt
