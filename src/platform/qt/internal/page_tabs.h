#pragma once
// The tab control: pages 0..count-1 fill the whole control, so a control placed at x,y within a
// page stands at x,y of the tab control; page p's button runs 45 pixels down from y = 45p - 42 at
// x 8..160, beside the marker the program draws at the window's left edge. Page 0 has no button.

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <vector>

#include "convert.h"

namespace talvane::qt {

class SkinTabs : public QWidget {
 public:
  static constexpr int kButtonLeft = 8, kButtonWidth = 152, kButtonHeight = 45, kContentLeft = 168;
  static int ButtonTop(int page) { return kButtonHeight * page - 42; }

  SkinTabs(QWidget* parent, int pageCount);
  Raiser emitEvent;  // PageChanged, for the user's choice only

  int Current() const { return current_; }
  int Count() const { return static_cast<int>(pages_.size()); }
  QWidget* Page(int page) const { return page >= 0 && page < Count() ? pages_[page] : nullptr; }
  void SetCaption(int page, const QString& caption);
  void SetCurrent(int page);  // raises no event
  // Page contents are laid over the whole control; the buttons stay above them.
  void RaiseButtons();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void Choose(int page);
  void MarkCurrent();

  std::vector<QWidget*> pages_;
  std::vector<QPushButton*> buttons_;
  int current_ = 0;
};

}  // namespace talvane::qt
