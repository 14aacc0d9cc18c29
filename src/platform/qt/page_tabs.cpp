// The page tabs down the left edge, and the toolkit's tab control calls.
#include "internal/page_tabs.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "internal/qt_toolkit.h"

namespace talvane::qt {
namespace {

// A property the style sheet selects on has changed: the widget is styled again.
void Repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace

SkinTabs::SkinTabs(QWidget* parent, int pageCount) : QWidget(parent) {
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

void SkinTabs::SetCaption(int page, const QString& caption) {
  if (page > 0 && page < Count()) buttons_[page]->setText(caption);
}

void SkinTabs::SetCurrent(int page) {
  if (page < 0 || page >= Count() || page == current_) return;
  pages_[current_]->hide();
  current_ = page;
  pages_[current_]->show();
  RaiseButtons();
  MarkCurrent();
}

void SkinTabs::RaiseButtons() {
  for (auto* button : buttons_)
    if (button) button->raise();
}

void SkinTabs::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (auto* page : pages_) page->setGeometry(rect());
}

// The button column is a dark veil over the window's background picture; the content area is left
// to the page's controls. A tab control of one page has no buttons, and so no column: its page is
// the whole control.
void SkinTabs::paintEvent(QPaintEvent*) {
  if (Count() < 2) return;
  QPainter painter(this);
  const QRect column(kButtonLeft, 0, kContentLeft - kButtonLeft - 2, height());
  painter.fillRect(column, QColor(16, 18, 23, 170));
  painter.fillRect(QRect(kContentLeft - 2, 0, 1, height()), QColor(255, 128, 0, 90));
}

// The user's choice of another page; choosing the current page changes nothing.
void SkinTabs::Choose(int page) {
  if (page == current_) return;
  SetCurrent(page);
  if (emitEvent) emitEvent(EventKind::PageChanged, page);
}

void SkinTabs::MarkCurrent() {
  for (int p = 1; p < Count(); ++p) {
    buttons_[p]->setProperty("current", p == current_);
    Repolish(buttons_[p]);
  }
}

// ---------------------------------------------------------------------------------------------

void QtToolkit::SetCurrentPage(ControlId tab, int page) {
  ui_->Check("SetCurrentPage");
  if (auto* tabs = Tabs(tab)) tabs->SetCurrent(page);
}

int QtToolkit::CurrentPage(ControlId tab) {
  ui_->Check("CurrentPage");
  auto* tabs = Tabs(tab);
  return tabs ? tabs->Current() : -1;
}

void QtToolkit::SetPageCaption(ControlId tab, int page, std::string_view caption) {
  ui_->Check("SetPageCaption");
  if (auto* tabs = Tabs(tab)) tabs->SetCaption(page, ToQt(caption));
}

void QtToolkit::PlaceOnPage(ControlId tab, int page, ControlId control, int x, int y) {
  ui_->Check("PlaceOnPage");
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
}

}  // namespace talvane::qt
