#include "platform/qt/toolkit_qt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "huge_picture.h"
#include "platform/termination_signal_set.h"
#include "tests/support/log_folder.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

using namespace std::chrono_literals;

template <class T>
bool Ready(const std::future<T>& future, std::chrono::milliseconds within = 0ms) {
  return future.wait_for(within) == std::future_status::ready;
}

// One X server and one toolkit for the test program: a QApplication (and WebEngine) is set up once
// per process.
class QtToolkitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new XvfbServer();
    if (server_->display().empty()) return;
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    toolkit_ = CreateQtToolkit(argc_, argv_).release();
  }
  static void TearDownTestSuite() {
    delete toolkit_;
    toolkit_ = nullptr;
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!toolkit_) {
      ASSERT_FALSE(XvfbServer::Installed()) << "Xvfb is installed, yet no X server or toolkit came up";
      GTEST_SKIP() << "no Xvfb";
    }
  }
  void TearDown() override {
    if (!toolkit_) return;
    for (ControlId w : windows_) tk().DestroyWindow(w);
    Pump(20);
  }

  static Toolkit& tk() { return *toolkit_; }
  static QWidget* W(ControlId id) { return QtWidgetOf(tk(), id); }

  // Runs the event loop until `done` holds or the time is up; returns `done`.
  static bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QTest::qWait(5);
    }
    return true;
  }
  static void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
  }
  // The message box that is showing, or nullptr.
  static QMessageBox* ShownMessageBox() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    return nullptr;
  }
  // The file chooser that is showing, or nullptr.
  static QFileDialog* ShownFileChooser() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible() && d->objectName() == "fileChooser") return d;
    return nullptr;
  }

  ControlId ShownWindow(const std::string& name, int width, int height, ControlId owner = kNoControl,
                        bool taskbar = true) {
    const ControlId w = tk().CreateWindow({name, GBK("测试窗口"), "talvane", width, height, owner, taskbar});
    windows_.push_back(w);
    tk().ShowWindow(w, true);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(W(w)));
    return w;
  }
  ControlId Control(ControlId parent, ControlKind kind, Rect rect, const std::string& name = "", int page = -1,
                    int pageCount = 0) {
    return tk().CreateControl({name, kind, parent, page, rect, "", pageCount});
  }
  // A real click through the window system at a point of the window.
  static void ClickAt(ControlId window, QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(W(window)->windowHandle(), button, {}, point);
  }

  static std::string Png(QColor color, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
  }

  // A picture of each colour, of two sizes by turns; "not a picture" for the invalid colour.
  static std::vector<std::string> Pictures(const std::vector<QColor>& colors) {
    std::vector<std::string> pictures;
    for (size_t i = 0; i < colors.size(); ++i)
      pictures.push_back(colors[i].isValid() ? Png(colors[i], 2 + static_cast<int>(i % 2), 2) : "not a picture");
    return pictures;
  }

  std::vector<ControlId> windows_;

 private:
  static inline XvfbServer* server_ = nullptr;
  static inline Toolkit* toolkit_ = nullptr;
  static inline char name_[] = "toolkit_qt_tests";
  static inline char* argv_[] = {name_, nullptr};
  static inline int argc_ = 1;
};

TEST_F(QtToolkitTest, WindowsAreBorderlessFixedOwnedAndModal) {
  const ControlId main = ShownWindow("MainWindow", 1016, 678);
  QWidget* mainWidget = W(main);
  EXPECT_EQ(mainWidget->size(), QSize(1016, 678));
  EXPECT_EQ(mainWidget->minimumSize(), mainWidget->maximumSize());  // fixed
  EXPECT_TRUE(mainWidget->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(mainWidget->windowTitle(), QString::fromUtf8("测试窗口"));

  int moves = 0;
  tk().SetHandler(main, [&](const Event& e) { moves += e.kind == EventKind::Moved; });
  tk().MoveWindow(main, 40, 30);
  EXPECT_TRUE(PumpUntil([&] { return tk().WindowRect(main) == Rect{40, 30, 1016, 678} && moves > 0; }));

  // A panel over the owner: no task-bar entry, kept above the owner by the window system.
  const ControlId panel = ShownWindow("HomePanel", 848, 496, main, false);
  EXPECT_TRUE(W(panel)->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE((W(panel)->windowFlags() & Qt::Tool) == Qt::Tool);
  EXPECT_EQ(W(panel)->windowHandle()->transientParent(), mainWidget->windowHandle());

  // A modal run ends when the window is closed; the window stays.
  const ControlId dialog = tk().CreateWindow({"SettingsWindow", "", "", 400, 300, main, true});
  windows_.push_back(dialog);
  const ControlId timer = tk().CreateTimer();
  bool wasModal = false;
  tk().SetHandler(timer, [&](const Event&) {
    wasModal = W(dialog)->isVisible() && QApplication::activeModalWidget() == W(dialog);
    tk().SetTimerPeriod(timer, 0);
    tk().CloseModal(dialog);
  });
  tk().SetTimerPeriod(timer, 50);
  tk().RunModal(dialog);
  EXPECT_TRUE(wasModal);
  EXPECT_TRUE(tk().WindowExists(dialog));
  EXPECT_FALSE(W(dialog)->isVisible());
}

// An owned window opens over its owner's centre, shown plainly or run modally; one the program
// moves itself stays where it was put.
TEST_F(QtToolkitTest, OwnedWindowsOpenCentredOnTheirOwner) {
  const ControlId main = ShownWindow("MainWindow", 1016, 678);
  tk().MoveWindow(main, 120, 90);
  ASSERT_TRUE(PumpUntil([&] { return tk().WindowRect(main).x == 120 && tk().WindowRect(main).y == 90; }));
  const Rect around = tk().WindowRect(main);
  // Centred to the pixel: an odd difference of sizes leaves the extra pixel to either side.
  const auto centreOf = [](const Rect& r) { return std::pair{(2 * r.x + r.width) / 2, (2 * r.y + r.height) / 2}; };

  const ControlId shown = ShownWindow("DownloadWindow", 400, 200, main, false);
  EXPECT_TRUE(PumpUntil([&] { return centreOf(tk().WindowRect(shown)) == centreOf(around); }))
      << tk().WindowRect(shown).x << "," << tk().WindowRect(shown).y;

  const ControlId dialog = tk().CreateWindow({"SettingsWindow", "", "", 560, 350, main, true});
  windows_.push_back(dialog);
  const ControlId timer = tk().CreateTimer();
  Rect whileModal;
  tk().SetHandler(timer, [&](const Event&) {
    whileModal = tk().WindowRect(dialog);
    tk().SetTimerPeriod(timer, 0);
    tk().CloseModal(dialog);
  });
  tk().SetTimerPeriod(timer, 50);
  tk().RunModal(dialog);
  EXPECT_EQ(centreOf(whileModal), centreOf(around)) << whileModal.x << "," << whileModal.y;

  const ControlId moved = tk().CreateWindow({"Placed", "", "", 200, 100, main, false});
  windows_.push_back(moved);
  tk().MoveWindow(moved, 10, 20);
  tk().ShowWindow(moved, true);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(W(moved)));
  EXPECT_TRUE(PumpUntil([&] { return tk().WindowRect(moved).x == 10 && tk().WindowRect(moved).y == 20; }));
}

TEST_F(QtToolkitTest, ControlsStandAtTheirRectsAndPages) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  struct Case {
    ControlKind kind;
    Rect rect;
    const char* name;
  } cases[] = {
      {ControlKind::PictureBox, {0, 0, 1016, 728}, "程序底图图片框"},
      {ControlKind::Label, {16, 620, 148, 24}, "用户名欢迎词标签1"},
      {ControlKind::Button, {936, 8, 24, 24}, "菜单按钮"},
      {ControlKind::ToggleButton, {9, 16, 38, 32}, "英雄类型按钮1"},
      {ControlKind::EditBox, {344, 17, 136, 30}, "搜索英雄编辑框"},
      {ControlKind::RadioButton, {20, 40, 120, 24}, "单选框1"},
      {ControlKind::CheckBox, {20, 70, 120, 24}, "选择框1"},
      {ControlKind::ProgressBar, {20, 100, 300, 16}, "进度条1"},
      {ControlKind::Frame, {168, 48, 848, 67}, "英雄分类外形框"},
      {ControlKind::IconList, {179, 616, 592, 50}, "周免英雄图标框"},
      {ControlKind::TabControl, {0, 112, 1016, 568}, "英雄框架选择夹"},
  };
  for (const auto& c : cases) {
    const ControlId id = Control(w, c.kind, c.rect, c.name, -1, 9);
    ASSERT_NE(id, kNoControl) << c.name;
    EXPECT_EQ(tk().ControlRect(id), c.rect) << c.name;
    EXPECT_EQ(W(id)->geometry(), QRect(c.rect.x, c.rect.y, c.rect.width, c.rect.height)) << c.name;
    EXPECT_EQ(W(id)->parentWidget(), W(w)) << c.name;
    EXPECT_EQ(tk().FindControl(w, c.name), id) << c.name;
  }
  EXPECT_EQ(tk().FindControl(w, "没有这个控件"), kNoControl);

  // GBK texts reach Qt as Unicode and come back as GBK.
  const ControlId label = tk().FindControl(w, "用户名欢迎词标签1");
  tk().SetText(label, GBK("正式版 7.13"));
  EXPECT_EQ(static_cast<QLabel*>(W(label))->text(), QString::fromUtf8("正式版 7.13"));
  EXPECT_EQ(tk().Text(label), GBK("正式版 7.13"));
  tk().SetTop(label, 205);
  EXPECT_EQ(tk().ControlRect(label), (Rect{16, 205, 148, 24}));

  // A control made on page 1 and a list moved onto page 2 show only while their page is current.
  const ControlId tab = tk().FindControl(w, "英雄框架选择夹");
  const ControlId grid = Control(tab, ControlKind::IconList, {168, 6, 848, 490}, "英雄图标框", 1);
  const ControlId maps = Control(w, ControlKind::IconList, {1100, 8, 848, 490}, "地图皮肤列表");
  tk().PlaceOnPage(tab, 2, maps, 168, 6);
  EXPECT_EQ(tk().ControlRect(grid), (Rect{168, 6, 848, 490}));
  EXPECT_EQ(tk().ControlRect(maps), (Rect{168, 6, 848, 490}));
  EXPECT_EQ(W(grid)->mapTo(W(w), QPoint(0, 0)), QPoint(168, 118));
  EXPECT_EQ(W(maps)->mapTo(W(w), QPoint(0, 0)), QPoint(168, 118));
  tk().SetCurrentPage(tab, 1);
  EXPECT_TRUE(W(grid)->isVisible());
  EXPECT_FALSE(W(maps)->isVisible());
  tk().SetCurrentPage(tab, 2);
  EXPECT_FALSE(W(grid)->isVisible());
  EXPECT_TRUE(W(maps)->isVisible());
  EXPECT_TRUE(tk().IsVisible(grid));  // its own state: shown, on a page that is not current
}

TEST_F(QtToolkitTest, PageButtonsDownTheLeftEdgeRaisePageChangedOnlyForTheUser) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const ControlId tab = Control(w, ControlKind::TabControl, {0, 112, 1016, 568}, "英雄框架选择夹", -1, 9);
  std::vector<int> changes;
  tk().SetHandler(tab, [&](const Event& e) {
    if (e.kind == EventKind::PageChanged) changes.push_back(e.value);
  });
  tk().SetCurrentPage(tab, 3);
  EXPECT_EQ(tk().CurrentPage(tab), 3);
  tk().SetPageCaption(tab, 8, GBK("留言板"));
  Pump(20);
  EXPECT_TRUE(changes.empty());

  QWidget* tabs = W(tab);
  for (int page = 1; page <= 8; ++page) {
    auto* button = qobject_cast<QAbstractButton*>(tabs->childAt(80, 45 * page - 42 + 22));
    ASSERT_NE(button, nullptr) << page;
    EXPECT_EQ(button->geometry(), QRect(8, 45 * page - 42, 152, 45)) << page;
  }
  EXPECT_EQ(qobject_cast<QAbstractButton*>(tabs->childAt(80, 45 * 8 - 42 + 22))->text(), QString::fromUtf8("留言板"));
  EXPECT_EQ(qobject_cast<QAbstractButton*>(tabs->childAt(80, 1)), nullptr);    // page 0 has none
  EXPECT_EQ(qobject_cast<QAbstractButton*>(tabs->childAt(164, 60)), nullptr);  // right of the column

  // Clicks in window coordinates: the marker of page p stands at y 70 + 45p, level with its button.
  for (int page : {8, 1, 4}) {
    ClickAt(w, QPoint(80, 70 + 45 * page + 22));
    EXPECT_TRUE(PumpUntil([&] { return !changes.empty() && changes.back() == page; })) << page;
    EXPECT_EQ(tk().CurrentPage(tab), page);
  }
  ClickAt(w, QPoint(80, 70 + 45 * 4 + 22));  // the current page again changes nothing
  Pump(50);
  EXPECT_EQ(changes, (std::vector<int>{8, 1, 4}));
}

TEST_F(QtToolkitTest, IconListHitTestsItemsAndPaintsCells) {
  // Filled before its window is first shown, as at start-up.
  const ControlId w = tk().CreateWindow({"MainWindow", "", "", 1016, 678, kNoControl, true});
  windows_.push_back(w);
  const ControlId list = Control(w, ControlKind::IconList, {168, 6, 848, 490}, "英雄图标框");
  const ControlId images = tk().CreateImageList();
  tk().SetItemSize(list, 100, 120);
  tk().SetItemGap(list, 5);
  EXPECT_EQ(tk().DefinePictureCell(list, {10, 10, 80, 80}, true), 1);
  EXPECT_EQ(tk().DefineTextCell(list, {0, 95, 100, 20}, GBK("微软雅黑"), 12, {255, 255, 255}, TextAlign::Center), 2);
  EXPECT_EQ(tk().DefinePictureCell(list, {10, 10, 80, 80}, false), 3);
  for (int i = 1; i <= 60; ++i) {
    EXPECT_EQ(tk().AppendItem(list), i);
    tk().SetCellText(list, i, 2, GBK("英雄"));
  }
  EXPECT_EQ(tk().ItemCount(list), 60);
  const int red = tk().AddImage(images, Png(Qt::red, 2, 2), {80, 80});
  const int broken = tk().AddImage(images, "not a picture", {80, 80});
  tk().SetCellPicture(list, 1, 1, images, red);     // stretched over its 80 x 80 cell
  tk().SetCellPicture(list, 2, 1, images, broken);  // paints nothing
  tk().SetCellPicture(list, 3, 3, images, red);     // its own 2 x 2 at the cell's corner
  tk().SelectItem(list, 4);                         // framed in orange; in the first row, so nothing scrolls
  tk().Redraw(list);
  tk().ShowWindow(w, true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W(w)));
  Pump(50);

  const QImage shot = static_cast<QAbstractScrollArea*>(W(list))->viewport()->grab().toImage();
  const QColor background = shot.pixelColor(102, 60);  // the gap between items 1 and 2
  EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(11, 89), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(105 + 50, 50), background);
  EXPECT_EQ(shot.pixelColor(210 + 11, 11), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(210 + 50, 50), background);
  EXPECT_EQ(shot.pixelColor(315 + 1, 60), QColor(255, 128, 0));
  EXPECT_EQ(shot.pixelColor(210 + 1, 60), background);

  std::vector<std::pair<EventKind, int>> events;
  tk().SetHandler(list, [&](const Event& e) { events.emplace_back(e.kind, e.value); });
  // Eight columns of 105 fit beside the scroll bar; items go left to right, then down.
  struct Case {
    QPoint inList;
    Qt::MouseButton button;
    std::vector<std::pair<EventKind, int>> expected;
  } cases[] = {
      {{50, 60}, Qt::LeftButton, {{EventKind::ItemClicked, 1}}},
      {{105 + 50, 125 + 60}, Qt::LeftButton, {{EventKind::ItemClicked, 10}}},
      {{210 + 99, 119}, Qt::RightButton, {{EventKind::ItemRightClicked, 3}}},
      {{7 * 105 + 50, 3 * 125 + 60}, Qt::LeftButton, {{EventKind::ItemClicked, 32}}},
      {{102, 60}, Qt::LeftButton, {}},                     // the gap
      {{50, 122}, Qt::RightButton, {}},                    // the gap below a row
      {{0 * 105 + 50, 4 * 125 + 10}, Qt::LeftButton, {}},  // below the list: not an item
  };
  for (const auto& c : cases) {
    events.clear();
    ClickAt(w, c.inList + QPoint(168, 6), c.button);
    Pump(30);
    EXPECT_EQ(events, c.expected) << c.inList.x() << "," << c.inList.y();
  }
  // Scrolled: one row down the top row holds items 9 to 16; at the end the last row (57 to 60)
  // ends the list at its bottom edge, and beyond item 60 there is none.
  QScrollBar* bar = static_cast<QAbstractScrollArea*>(W(list))->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 8 * 125 - 5 - 490);
  struct Scrolled {
    int scroll;
    QPoint inList;
    int expected;
  } scrolled[] = {
      {125, {50, 60}, 9}, {bar->maximum(), {3 * 105 + 50, 430}, 60}, {bar->maximum(), {5 * 105 + 50, 430}, 0}};
  for (const auto& c : scrolled) {
    bar->setValue(c.scroll);
    events.clear();
    ClickAt(w, c.inList + QPoint(168, 6));
    Pump(30);
    std::vector<std::pair<EventKind, int>> expected;
    if (c.expected) expected.emplace_back(EventKind::ItemClicked, c.expected);
    EXPECT_EQ(events, expected) << c.scroll << " " << c.expected;
  }
}

TEST_F(QtToolkitTest, ItemsAppendedWithoutRedrawScrollAndSelectAsOthers) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const ControlId list = Control(w, ControlKind::IconList, {168, 6, 848, 490}, "英雄图标框");
  tk().SetItemSize(list, 100, 120);
  tk().SetItemGap(list, 5);
  tk().DefineTextCell(list, {0, 95, 100, 20}, "", 12, {255, 255, 255}, TextAlign::Center);
  QScrollBar* bar = static_cast<QAbstractScrollArea*>(W(list))->verticalScrollBar();
  // Selected at once after the last append, the last row is scrolled into view.
  for (int i = 1; i <= 60; ++i) tk().AppendItem(list);
  tk().SelectItem(list, 60);
  EXPECT_EQ(bar->maximum(), 8 * 125 - 5 - 490);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Appended later, with no Redraw, the rows are laid out all the same once events run.
  for (int i = 61; i <= 80; ++i) tk().AppendItem(list);
  EXPECT_TRUE(PumpUntil([&] { return bar->maximum() == 10 * 125 - 5 - 490; })) << bar->maximum();
}

// A row of 20 x 20 items, each showing one picture of an image list stretched over it.
struct PictureRow {
  ControlId list = kNoControl, images = kNoControl;

  // Replaces the row's items with one per index.
  void Show(Toolkit& tk, const std::vector<int>& indices) const {
    tk.ClearList(list);
    tk.SetItemSize(list, 20, 20);
    tk.SetItemGap(list, 0);
    tk.DefinePictureCell(list, {0, 0, 20, 20}, true);
    for (int index : indices) tk.SetCellPicture(list, tk.AppendItem(list), 1, images, index);
    tk.Redraw(list);
  }
  // What the row shows: the colour at the middle of each of its first items, with that of the
  // empty place below the row for an item without a picture.
  std::vector<QColor> Colors(QWidget* widget, size_t items) const {
    const QImage shot = static_cast<QAbstractScrollArea*>(widget)->viewport()->grab().toImage();
    const QColor empty = shot.pixelColor(10, 30);
    std::vector<QColor> colors;
    for (size_t i = 0; i < items; ++i) {
      const QColor c = shot.pixelColor(static_cast<int>(i) * 20 + 10, 10);
      colors.push_back(c == empty ? QColor() : c);
    }
    return colors;
  }
  // Distinct colours, one of them the invalid colour, which stands for a broken picture.
  static std::vector<QColor> Rainbow(int count, int hueFrom, int brokenAt) {
    std::vector<QColor> colors;
    for (int i = 0; i < count; ++i)
      colors.push_back(i == brokenAt ? QColor() : QColor(QColor::fromHsv(hueFrom + i * 7, 255, 255).rgb()));
    return colors;
  }
};

TEST_F(QtToolkitTest, AddImagesGivesEachPictureItsIndexInOrderAsAddImageWould) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const PictureRow row{Control(w, ControlKind::IconList, {168, 6, 848, 490}, "英雄图标框"), tk().CreateImageList()};
  EXPECT_EQ(tk().AddImage(row.images, Png(Qt::white, 2, 2), {20, 20}), 0);
  const std::vector<QColor> colors = PictureRow::Rainbow(24, 0, 5);  // enough for both threads to take several
  const std::vector<int> indices = tk().AddImages(row.images, Pictures(colors), {20, 20});
  std::vector<int> expected(colors.size());
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(indices, expected);  // the broken picture has its place too
  EXPECT_EQ(tk().AddImage(row.images, Png(Qt::white, 2, 2), {20, 20}), 25);
  EXPECT_EQ(tk().AddImages(row.images, {}, {20, 20}), std::vector<int>());
  EXPECT_EQ(tk().AddImages(kNoControl, Pictures(colors), {20, 20}), std::vector<int>(colors.size(), -1));

  row.Show(tk(), indices);
  Pump(50);
  EXPECT_EQ(row.Colors(W(row.list), colors.size()), colors);
}

TEST_F(QtToolkitTest, AddImagesAfterClearImagesShowsTheNewPicturesAndLeavesCellsTheOldOnes) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const PictureRow row{Control(w, ControlKind::IconList, {168, 6, 848, 490}, "英雄图标框"), tk().CreateImageList()};
  const std::vector<QColor> first = PictureRow::Rainbow(12, 0, -1), second = PictureRow::Rainbow(12, 100, 3),
                            third = PictureRow::Rainbow(12, 200, 7);
  row.Show(tk(), tk().AddImages(row.images, Pictures(first), {20, 20}));
  Pump(50);
  ASSERT_EQ(row.Colors(W(row.list), first.size()), first);

  // The cells still show the pictures of the cleared list while the list takes new ones.
  tk().ClearImages(row.images);
  const std::vector<int> secondIndices = tk().AddImages(row.images, Pictures(second), {20, 20});
  EXPECT_EQ(secondIndices.front(), 0);
  tk().Redraw(row.list);
  Pump(50);
  EXPECT_EQ(row.Colors(W(row.list), first.size()), first);
  row.Show(tk(), secondIndices);
  Pump(50);
  EXPECT_EQ(row.Colors(W(row.list), second.size()), second);

  // Refilled as a page is: the list and its pictures cleared, then the new ones added.
  tk().ClearImages(row.images);
  tk().ClearList(row.list);
  row.Show(tk(), tk().AddImages(row.images, Pictures(third), {20, 20}));
  Pump(50);
  EXPECT_EQ(row.Colors(W(row.list), third.size()), third);
}

// A JPEG of one colour, as Qt writes it.
std::string Jpeg(QColor color, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes.toStdString();
}

// A small JPEG whose frame header has been made to declare width × height: its scan is that of
// an 8 × 8 picture.
std::string JpegDeclaring(int width, int height) {
  std::string jpeg = Jpeg(Qt::gray, 8, 8);
  // The segments after the start marker, each a marker and a length, up to the baseline frame.
  for (size_t at = 2; at + 9 < jpeg.size();) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    if (byte(at) != 0xFF) return {};
    if (byte(at + 1) == 0xC0) {
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height & 0xFF);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
    at += 2 + (byte(at + 2) << 8 | byte(at + 3));
  }
  return {};
}

bool NearColor(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

TEST_F(QtToolkitTest, PicturesAreKeptAtTheSizeTheyAreShownAt) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const QColor blue(0x3A, 0x6E, 0xA5);
  // Small files of many pixels: 4096 x 4096 is the most a picture may declare.
  const std::string bigJpeg = demo::OneColourJpeg(4096, 4096, 0x3A6EA5),
                    bigPng = demo::OneColourPng(4096, 4096, 0x3A6EA5);
  ASSERT_LT(bigJpeg.size() + bigPng.size(), 1024u * 1024u);
  struct Case {
    const char* what;
    ControlKind kind;
    Rect rect;
    std::string picture;
    QSize kept;
  } cases[] = {
      {"a 4096 x 4096 JPEG in a 200 x 112 picture box", ControlKind::PictureBox, {0, 0, 200, 112}, bigJpeg, {200, 112}},
      {"a 4096 x 4096 PNG in a 200 x 112 picture box", ControlKind::PictureBox, {0, 0, 200, 112}, bigPng, {200, 112}},
      {"a wide picture keeps the height it has",
       ControlKind::PictureBox,
       {0, 0, 200, 112},
       Png(blue, 300, 50),
       {200, 50}},
      {"a small picture keeps its own size", ControlKind::PictureBox, {0, 0, 200, 112}, Png(blue, 20, 20), {20, 20}},
      {"a 4096 x 4096 JPEG on a 32 x 32 button", ControlKind::Button, {0, 0, 32, 32}, bigJpeg, {32, 32}},
      {"a 4096 x 4096 JPEG in a 100 x 50 label", ControlKind::Label, {0, 0, 100, 50}, bigJpeg, {100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ControlId control = Control(w, c.kind, c.rect);
    tk().SetPicture(control, c.picture);
    Pump(20);
    const Size kept = QtPictureSize(tk(), control);
    EXPECT_EQ(QSize(kept.width, kept.height), c.kept);
  }

  // What the box shows is the picture itself, drawn over the whole box.
  const ControlId box = Control(w, ControlKind::PictureBox, {300, 0, 200, 112});
  tk().SetPicture(box, bigJpeg);
  Pump(20);
  const QImage shot = W(box)->grab().toImage();
  EXPECT_TRUE(NearColor(shot.pixelColor(100, 56), blue)) << shot.pixelColor(100, 56).name().toStdString();
  EXPECT_TRUE(NearColor(shot.pixelColor(199, 111), blue));

  // A picture is decoded for the size the last SetRect gave the box.
  tk().SetRect(box, {300, 0, 100, 60});
  tk().SetPicture(box, bigPng);
  EXPECT_EQ(QtPictureSize(tk(), box), (Size{100, 60}));

  // Image lists keep each picture at the size of the cells it is for.
  const ControlId images = tk().CreateImageList();
  const int preview = tk().AddImage(images, bigJpeg, {200, 112});
  const std::vector<int> badges = tk().AddImages(images, {bigPng, Png(blue, 48, 24), Png(blue, 20, 10)}, {40, 20});
  EXPECT_EQ(QtPictureSize(tk(), images, preview), (Size{200, 112}));
  EXPECT_EQ(QtPictureSize(tk(), images, badges.at(0)), (Size{40, 20}));
  EXPECT_EQ(QtPictureSize(tk(), images, badges.at(1)), (Size{40, 20}));
  EXPECT_EQ(QtPictureSize(tk(), images, badges.at(2)), (Size{20, 10}));
  EXPECT_EQ(QtPictureSize(tk(), images, tk().AddImage(images, bigPng, {})), (Size{4096, 4096}));  // no place: its own
}

TEST_F(QtToolkitTest, APicturePreparedOnAWorkerIsAddedDecodedAtItsKeptSize) {
  const QColor blue(0x3A, 0x6E, 0xA5);
  const std::string bigJpeg = demo::OneColourJpeg(4096, 4096, 0x3A6EA5);
  // Decoded on another thread, as the pack lists' workers decode their previews.
  PreparedPicture preview, broken;
  std::thread worker([&] {
    preview = tk().PreparePicture(bigJpeg, {200, 112});
    broken = tk().PreparePicture("not a picture", {200, 112});
  });
  worker.join();
  EXPECT_TRUE(preview.bytes.empty()) << "the worker decoded it: nothing is left for the UI thread to decode";
  const ControlId images = tk().CreateImageList();
  const int shown = tk().AddPreparedImage(images, preview);
  const int none = tk().AddPreparedImage(images, broken);
  EXPECT_EQ(QtPictureSize(tk(), images, shown), (Size{200, 112}));
  EXPECT_EQ(none, shown + 1);  // bytes that give no picture take an index, which shows nothing
  EXPECT_EQ(QtPictureSize(tk(), images, none), Size{});
  EXPECT_EQ(tk().AddPreparedImage(kNoControl, preview), -1);

  // The prepared picture is what its cell shows.
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const ControlId list = Control(w, ControlKind::IconList, {0, 0, 300, 200});
  tk().SetItemSize(list, 200, 112);
  tk().DefinePictureCell(list, {0, 0, 200, 112}, true);
  tk().SetCellPicture(list, tk().AppendItem(list), 1, images, shown);
  tk().Redraw(list);
  Pump(20);
  const QImage shot = W(list)->grab().toImage();
  EXPECT_TRUE(NearColor(shot.pixelColor(100, 56), blue)) << shot.pixelColor(100, 56).name().toStdString();
}

TEST_F(QtToolkitTest, PicturesDeclaringMoreThanTheBoundAreRefusedBeforeTheyAreDecoded) {
  testing::LogFolder log;
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const std::string pngOfFiveThousandSix = demo::OneColourPng(5600, 5600, 0x6EA53A);  // whole and valid
  struct Case {
    const char* what;
    std::string picture;
    std::string declared;
  } cases[] = {
      {"a PNG whose header declares 20000 x 20000 over a tiny zlib stream", demo::DeclaredOnlyPng(20000, 20000),
       "20000 x 20000"},
      {"a JPEG whose frame declares 20000 x 20000", JpegDeclaring(20000, 20000), "20000 x 20000"},
      {"a whole 5600 x 5600 PNG", pngOfFiveThousandSix, "5600 x 5600"},
      {"4097 x 4096, one column past the bound", demo::DeclaredOnlyPng(4097, 4096), "4097 x 4096"},
  };
  const ControlId images = tk().CreateImageList();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.picture.empty());
    const std::string name = "巨图框" + std::to_string(++n);
    const ControlId box = Control(w, ControlKind::PictureBox, {0, 0, 200, 112}, name);
    tk().SetPicture(box, Png(Qt::red, 4, 4));
    tk().SetPicture(box, c.picture);  // replaces the red one with none
    Pump(20);
    EXPECT_EQ(QtPictureSize(tk(), box), Size{});
    EXPECT_TRUE(log.HasLineWith({"picture: refused for " + name, "declares " + c.declared, "4096 x 4096"}))
        << log.Text();
    const int index = tk().AddImage(images, c.picture, {200, 112});
    EXPECT_GE(index, 0);  // its place in the list, which shows nothing
    EXPECT_EQ(QtPictureSize(tk(), images, index), Size{});
  }
  // Refused before decoding: nothing of the pictures was read past their headers.
  EXPECT_FALSE(log.HasLineWith({"picture: not decoded"})) << log.Text();
  // At the bound a picture is taken.
  const ControlId box = Control(w, ControlKind::PictureBox, {0, 0, 200, 112});
  tk().SetPicture(box, demo::OneColourPng(4096, 4096, 0x3A6EA5));
  Pump(20);
  EXPECT_EQ(QtPictureSize(tk(), box), (Size{200, 112}));
}

// Only the UI thread calls the toolkit: a call from another thread is named in the log and on
// standard error, and ends the process before it touches a widget.
TEST_F(QtToolkitTest, ACallFromAnotherThreadIsNamedAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the process has Qt's threads and an X server
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const ControlId label = Control(w, ControlKind::Label, {8, 8, 200, 24}, "自制皮肤百分比标签");
  struct Case {
    const char* call;
    std::function<void()> make;
  } cases[] = {
      {"SetText", [&] { tk().SetText(label, GBK("加载57%")); }},
      {"Text", [&] { (void)tk().Text(label); }},
      {"ShowMessage", [&] { tk().ShowMessage(GBK("提示"), "", MessageBoxKind::Ok, w); }},
      {"CreateWindow",
       [&] {
         tk().CreateWindow({"NewsWindow", "", "", 300, 308, w, false});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_DEATH(std::thread(c.make).join(), std::string("toolkit: ") + c.call + " was called off the UI thread");
  }
}

TEST_F(QtToolkitTest, HandlersRunOnTheUiThread) {
  const auto uiThread = std::this_thread::get_id();
  const ControlId timer = tk().CreateTimer();
  std::thread::id tickThread;
  tk().SetHandler(timer, [&](const Event&) {
    tickThread = std::this_thread::get_id();
    tk().SetTimerPeriod(timer, 0);
  });
  tk().SetTimerPeriod(timer, 10);
  EXPECT_TRUE(PumpUntil([&] { return tickThread != std::thread::id(); }));
  EXPECT_EQ(tickThread, uiThread);
}

TEST_F(QtToolkitTest, WorkHandedToTheUiThreadRunsThereInTheOrderItWasHandedOver) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const ControlId label = Control(w, ControlKind::Label, {8, 8, 200, 24}, "自制皮肤百分比标签");
  const auto uiThread = std::this_thread::get_id();
  bool ranAtOnce = false;
  tk().RunOnUiThread([&] { ranAtOnce = true; });
  EXPECT_TRUE(ranAtOnce) << "on the UI thread it runs at once";

  tk().SetText(label, GBK("加载0%"));
  std::vector<std::string> seen;
  std::vector<std::thread::id> ranOn;
  std::promise<void> handed;
  auto handedOver = handed.get_future();
  const auto showing = [&](std::string text) {
    return [&, text] {
      ranOn.push_back(std::this_thread::get_id());
      seen.push_back(tk().Text(label));
      tk().SetText(label, text);
    };
  };
  std::thread worker([&] {
    tk().RunOnUiThread(showing(GBK("加载1%")));
    tk().RunOnUiThread(showing(GBK("加载2%")));
    handed.set_value();
  });
  // The worker goes on at once, though the UI thread runs no events meanwhile.
  const bool atOnce = Ready(handedOver, 5000ms);
  const size_t runsBefore = seen.size();
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
  worker.join();
  Pump(20);
  EXPECT_TRUE(atOnce);
  EXPECT_EQ(runsBefore, 0u);
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(2, uiThread));
  EXPECT_EQ(seen, (std::vector<std::string>{GBK("加载0%"), GBK("加载1%")})) << "in the order handed over";
  EXPECT_EQ(tk().Text(label), GBK("加载2%"));
}

TEST_F(QtToolkitTest, AMessageBoxRunsModallyWhileTheEventLoopGoesOn) {
  const ControlId ticker = tk().CreateTimer();
  int ticks = 0;
  tk().SetHandler(ticker, [&](const Event&) { ++ticks; });
  tk().SetTimerPeriod(ticker, 10);
  struct Case {
    MessageBoxKind kind;
    std::string title;
    const char* shownTitle;
    QMessageBox::Icon icon;
    std::vector<const char*> buttons;
    const char* press;
    MessageAnswer expected;
  } cases[] = {
      {MessageBoxKind::YesNoQuestion, "", "信息：", QMessageBox::Question, {"是", "否"}, "否", MessageAnswer::No},
      {MessageBoxKind::YesNo,
       GBK("是否关闭软件"),
       "是否关闭软件",
       QMessageBox::NoIcon,
       {"是", "否"},
       "是",
       MessageAnswer::Yes},
      {MessageBoxKind::Ok, GBK("提示"), "提示", QMessageBox::NoIcon, {"确定"}, "确定", MessageAnswer::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shownTitle);
    // The player, from inside the box's modal run: looks at the box, waits for the timer to tick
    // on, then presses the case's button.
    QTimer player;
    QPointer<QMessageBox> box;
    int ticksAtBox = -1;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QString> captions;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&player, &QTimer::timeout, [&] {
      if (!box) {
        box = ShownMessageBox();
        if (!box) return;
        ticksAtBox = ticks;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons()) captions.push_back(b->text());
      }
      if (ticks < ticksAtBox + 3 && waited.elapsed() < 5000) return;
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(c.press)) QTest::mouseClick(b, Qt::LeftButton);
      if (waited.elapsed() > 10000) box->reject();  // the click did not take: fail, not hang
    });
    player.start(20);
    const MessageAnswer answer =
        tk().ShowMessage(GBK("关闭挂载器后换肤功能失效！\r\n\r\n是 = 关闭软件"), c.title, c.kind, kNoControl);
    player.stop();
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(title, QString::fromUtf8(c.shownTitle));
    EXPECT_EQ(text, QString::fromUtf8("关闭挂载器后换肤功能失效！\n\n是 = 关闭软件"));
    EXPECT_EQ(icon, c.icon);
    std::vector<QString> expectedCaptions;
    for (const char* b : c.buttons) expectedCaptions.push_back(QString::fromUtf8(b));
    std::sort(captions.begin(), captions.end());
    std::sort(expectedCaptions.begin(), expectedCaptions.end());
    EXPECT_EQ(captions, expectedCaptions);
    EXPECT_GE(ticks, ticksAtBox + 3) << "the UI thread's timers tick on while the box waits";
  }
  tk().SetTimerPeriod(ticker, 0);
}

TEST_F(QtToolkitTest, AMessageBoxWhoseOwnerIsDestroyedWhileOpenAnswersClosed) {
  const ControlId owner = ShownWindow("BoardPanel", 848, 496);
  const ControlId timer = tk().CreateTimer();
  tk().SetHandler(timer, [&](const Event&) {
    if (!ShownMessageBox()) return;
    tk().SetTimerPeriod(timer, 0);
    tk().DestroyWindow(owner);
  });
  tk().SetTimerPeriod(timer, 20);
  EXPECT_EQ(tk().ShowMessage(GBK("提示"), "", MessageBoxKind::Ok, owner), MessageAnswer::Closed);
  EXPECT_FALSE(tk().WindowExists(owner));
}

// Whether a view of the dialog lists an entry of this name in the folder it shows.
bool ListsEntry(QFileDialog* dialog, const QString& name) {
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
    if (!view->isVisible() || !view->model()) continue;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      if (view->model()->index(row, 0, root).data().toString() == name) return true;
  }
  return false;
}

// As a player answers it: a full path typed into the name box and Enter, or Escape. The keys go
// through the window system's entry point, so a completion pop-up that opens meanwhile gets them
// first, as it would.
void AnswerFileChooser(QFileDialog* dialog, const std::filesystem::path& typed) {
  dialog->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << "the keys would go to another window";
  QWindow* window = dialog->windowHandle();
  if (typed.empty()) {
    QTest::keyClick(window, Qt::Key_Escape);
    return;
  }
  for (QChar ch : QString::fromStdString(typed.string()))
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  QTest::keyClick(window, Qt::Key_Return);
}

TEST_F(QtToolkitTest, BuiltInDialogsAndDatesSpeakChinese) {
  EXPECT_EQ(QLocale().name(), QString("zh_CN"));
  EXPECT_EQ(QLocale().dayName(2), QString::fromUtf8("星期二"));
  EXPECT_TRUE(QLocale().toString(QDate(2024, 3, 5), QLocale::LongFormat).startsWith(QString::fromUtf8("2024年3月5日")));
  QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QString::fromUtf8("打开"));
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  ASSERT_NE(flags, nullptr);
  EXPECT_NE(std::string_view(flags).find("--lang=zh-CN"), std::string_view::npos) << flags;
}

TEST_F(QtToolkitTest, FileChooserOpensInDownloadsShowingTheFilterFirstAndEveryFileOnRequest) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  TempFolder folder;
  const std::filesystem::path downloads = folder.host / "下载";
  std::filesystem::create_directories(downloads / "旧包");
  std::ofstream(downloads / "地图包.ZIP") << "zip";
  std::ofstream(downloads / "说明.txt") << "text";
  // The downloads folder as the desktop names it for the user.
  std::filesystem::create_directories(folder.host / "config");
  std::ofstream(folder.host / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << downloads.string() << "\"\n";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string keptConfig = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", (folder.host / "config").c_str(), 1);

  // The player, from inside the chooser's modal run: looks at what it shows, asks for every file,
  // then cancels.
  bool shown = false, listedFirst = false, listedOnRequest = false, txtHiddenFirst = false;
  std::filesystem::path directory;
  QStringList filters;
  QString selectedFilter;
  QTimer player;
  QElapsedTimer waited;
  waited.start();
  QObject::connect(&player, &QTimer::timeout, [&] {
    QFileDialog* dialog = ShownFileChooser();
    if (!dialog) return;
    if (!shown) {
      shown = true;
      directory = dialog->directory().absolutePath().toStdString();
      filters = dialog->nameFilters();
      selectedFilter = dialog->selectedNameFilter();
    }
    const bool timedOut = waited.elapsed() > 5000;
    if (!listedFirst) {
      // The zip (whatever its letter case) and the folders first; the other files on request.
      listedFirst =
          ListsEntry(dialog, QString::fromUtf8("地图包.ZIP")) && ListsEntry(dialog, QString::fromUtf8("旧包"));
      if (!listedFirst && !timedOut) return;
      txtHiddenFirst = !ListsEntry(dialog, QString::fromUtf8("说明.txt"));
      dialog->selectNameFilter(QString::fromUtf8("所有文件 (*)"));
      waited.restart();
      return;
    }
    listedOnRequest = ListsEntry(dialog, QString::fromUtf8("说明.txt"));
    if (!listedOnRequest && !timedOut) return;
    player.stop();
    AnswerFileChooser(dialog, {});
    if (ShownFileChooser()) dialog->reject();  // the Escape did not take: fail, not hang
  });
  player.start(20);
  const std::filesystem::path chosen = tk().ChooseFile(GBK("选择资源包"), FileFilter{GBK("资源包"), {"*.zip"}}, w);
  player.stop();
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(shown);
  EXPECT_EQ(directory, downloads);
  EXPECT_EQ(filters, QStringList({QString::fromUtf8("资源包 (*.zip)"), QString::fromUtf8("所有文件 (*)")}));
  EXPECT_EQ(selectedFilter, QString::fromUtf8("资源包 (*.zip)"));
  EXPECT_TRUE(listedFirst);
  EXPECT_TRUE(txtHiddenFirst);
  EXPECT_TRUE(listedOnRequest);
  EXPECT_EQ(chosen, std::filesystem::path());
}

TEST_F(QtToolkitTest, FileChooserIsTitledShowsEveryFileAndAnswersWithTheSystemsPath) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  TempFolder folder;
  const std::filesystem::path pack = folder.host / "地图包.zip";
  std::ofstream(pack) << "zip";
  std::ofstream(folder.host / "说明.txt") << "text";
  std::filesystem::create_directory(folder.host / "旧包");

  struct Case {
    const char* name;
    bool accept;
    std::filesystem::path expected;
  } cases[] = {
      {"accepted", true, pack},
      {"cancelled", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = GBK("请选择地图包");
    const FileFilter everyFile{GBK("文件"), {"*"}};
    const std::filesystem::path typed = c.accept ? pack : std::filesystem::path();
    // The chooser runs modally on the UI thread; a timer looks at it and answers it from inside
    // that loop.
    QTimer player;
    bool answeredOnce = false, listsEveryFile = false;
    QString shownTitle;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QElapsedTimer sinceShown, sinceAnswer;
    QObject::connect(&player, &QTimer::timeout, [&] {
      QFileDialog* dialog = ShownFileChooser();
      if (!dialog) return;
      if (answeredOnce) {
        if (sinceAnswer.elapsed() > 5000) dialog->reject();  // the answer did not take: fail, not hang
        return;
      }
      if (!sinceShown.isValid()) {
        sinceShown.start();
        shownTitle = dialog->windowTitle();
        mode = dialog->fileMode();
        dialog->setDirectory(QString::fromStdString(folder.host.string()));
      }
      // Every file is shown, whatever its name, beside the folders.
      listsEveryFile = ListsEntry(dialog, QString::fromUtf8("地图包.zip")) &&
                       ListsEntry(dialog, QString::fromUtf8("说明.txt")) &&
                       ListsEntry(dialog, QString::fromUtf8("旧包"));
      if (!listsEveryFile && sinceShown.elapsed() < 5000) return;
      answeredOnce = true;
      sinceAnswer.start();
      AnswerFileChooser(dialog, typed);
    });
    player.start(20);
    const std::filesystem::path chosen = tk().ChooseFile(title, everyFile, w);
    EXPECT_TRUE(answeredOnce);
    EXPECT_EQ(shownTitle, QString::fromUtf8("请选择地图包"));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_TRUE(listsEveryFile);
    EXPECT_EQ(chosen, c.expected);
    EXPECT_TRUE(PumpUntil([] { return ShownFileChooser() == nullptr; }));
  }
}

TEST_F(QtToolkitTest, DestroyingComesFirstAndOwnedWindowsEndWithTheOwner) {
  const ControlId main = tk().CreateWindow({"MainWindow", "", "", 1016, 678, kNoControl, true});
  const ControlId label = Control(main, ControlKind::Label, {0, 115, 8, 45}, "选择夹热点");
  const ControlId news = tk().CreateWindow({"NewsWindow", "", "", 300, 308, main, false});
  tk().ShowWindow(main, true);
  tk().ShowWindow(news, true);
  std::vector<std::string> order;
  bool sawLabel = false;
  tk().SetHandler(main, [&](const Event& e) {
    if (e.kind != EventKind::Destroying) return;
    order.push_back("main");
    sawLabel = tk().FindControl(main, "选择夹热点") == label && tk().WindowExists(news);
  });
  tk().SetHandler(news, [&](const Event& e) {
    if (e.kind == EventKind::Destroying) order.push_back("news");
  });
  QPointer<QWidget> mainWidget = W(main), newsWidget = W(news);
  tk().DestroyWindow(main);
  EXPECT_EQ(order, (std::vector<std::string>{"main", "news"}));
  EXPECT_TRUE(sawLabel);
  EXPECT_FALSE(tk().WindowExists(main));
  EXPECT_FALSE(tk().WindowExists(news));
  EXPECT_EQ(tk().FindControl(main, "选择夹热点"), kNoControl);
  EXPECT_TRUE(PumpUntil([&] { return mainWidget.isNull() && newsWidget.isNull(); }));
  tk().DestroyWindow(main);  // a second time is harmless

  // A close request from the window system destroys a window that runs no modal loop.
  const ControlId panel = ShownWindow("BoardPanel", 848, 496);
  bool destroying = false;
  tk().SetHandler(panel, [&](const Event& e) { destroying |= e.kind == EventKind::Destroying; });
  W(panel)->close();
  EXPECT_TRUE(destroying);
  EXPECT_FALSE(tk().WindowExists(panel));
}

TEST_F(QtToolkitTest, TimerTicksUntilItsPeriodIsZero) {
  const ControlId timer = tk().CreateTimer();
  int ticks = 0;
  tk().SetHandler(timer, [&](const Event& e) {
    EXPECT_EQ(e.kind, EventKind::TimerTick);
    EXPECT_EQ(e.source, timer);
    ++ticks;
  });
  tk().SetTimerPeriod(timer, 20);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
  tk().SetTimerPeriod(timer, 0);
  const int stopped = ticks;
  Pump(200);
  EXPECT_EQ(ticks, stopped);
}

// Signals sent to the UI thread itself, blocked there: the test process's other threads never see
// them, as the program's threads, which all block them, never do.
TEST_F(QtToolkitTest, TerminationSignalsCallTheHandlerOnTheUiThreadBetweenEvents) {
  const sigset_t wanted = TerminationSignals();
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &wanted, &before), 0);
  const pthread_t ui = pthread_self();

  int calls = 0;
  std::thread::id calledOn;
  auto handler = [&] {
    ++calls;
    calledOn = std::this_thread::get_id();
  };
  struct Round {
    const char* what;
    std::vector<int> sent;
    int calls;  // how often the handler has been called in all once the round's signals are read
  };
  // The first is pending before the handler is set.
  const Round rounds[] = {{"pending SIGHUP", {SIGHUP}, 1},
                          {"SIGTERM", {SIGTERM}, 2},
                          {"SIGINT", {SIGINT}, 3},
                          {"SIGTERM and SIGINT together", {SIGTERM, SIGINT}, 4}};
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.what);
    for (const int signal : r.sent) ASSERT_EQ(pthread_kill(ui, signal), 0);
    if (r.calls == 1) tk().OnTerminationRequest(handler);
    EXPECT_TRUE(PumpUntil([&] { return calls >= r.calls; }));
    Pump(50);
    EXPECT_EQ(calls, r.calls);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
  }

  // Without a handler they wait, pending, and are taken here before the block is undone.
  tk().OnTerminationRequest({});
  ASSERT_EQ(pthread_kill(ui, SIGHUP), 0);
  Pump(100);
  EXPECT_EQ(calls, 4);
  const timespec now{0, 0};
  EXPECT_EQ(sigtimedwait(&wanted, nullptr, &now), SIGHUP);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST_F(QtToolkitTest, WebViewNavigatesToALoopbackPage) {
  testing::LoopbackServer server;
  std::atomic<int> hits = 0;
  std::mutex languageMutex;
  std::string language;
  server.routes().Get("/vip/zixun/z.php", [&](const httplib::Request& request, httplib::Response& response) {
    ++hits;
    {
      std::lock_guard lock(languageMutex);
      language = request.get_header_value("Accept-Language");
    }
    response.set_content("<html><head><title>资讯</title></head><body>新闻</body></html>", "text/html; charset=utf-8");
  });
  server.Start();
  const ControlId panel = ShownWindow("HomePanel", 848, 496);
  const ControlId web = Control(panel, ControlKind::WebView, {0, 0, 848, 496}, "互联网浏览器1");
  auto* view = qobject_cast<QWebEngineView*>(W(web));
  ASSERT_NE(view, nullptr);
  bool finished = false, ok = false;
  QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool success) {
    finished = true;
    ok = success;
  });
  const std::string address = server.url("/vip/zixun/z.php");
  tk().Navigate(web, address);
  ASSERT_TRUE(PumpUntil([&] { return finished; }, 60000));
  EXPECT_TRUE(ok);
  EXPECT_EQ(view->url(), QUrl(QString::fromStdString(address)));
  EXPECT_TRUE(PumpUntil([&] { return view->title() == QString::fromUtf8("资讯"); }));
  EXPECT_GE(hits.load(), 1);
  // The view speaks Chinese: it asks for Chinese pages, and its context menu is in Chinese.
  {
    std::lock_guard lock(languageMutex);
    EXPECT_EQ(language.rfind("zh-CN", 0), 0u) << language;
  }
  EXPECT_EQ(view->pageAction(QWebEnginePage::Back)->text(), QString::fromUtf8("后退"));
  EXPECT_EQ(view->pageAction(QWebEnginePage::Reload)->text(), QString::fromUtf8("重新加载"));
}

// Quit() is for good, and the toolkit serves the whole test program: this test comes last.
TEST_F(QtToolkitTest, QuitEndsTheLoopAndDropsWhatOtherThreadsHandOver) {
  const ControlId w = ShownWindow("MainWindow", 1016, 678);
  const ControlId label = Control(w, ControlKind::Label, {8, 8, 200, 24}, "自制皮肤百分比标签");
  const ControlId settings = tk().CreateWindow({"SettingsWindow", "", "", 400, 300, w, true});
  windows_.push_back(settings);
  tk().SetText(label, GBK("加载0%"));

  // The player closes the window shown modally with a termination signal, as it were: work a
  // worker handed over just before is still waiting for the UI thread when Quit comes.
  std::atomic<bool> ranAfterQuit = false;
  QTimer::singleShot(50, [&] {
    std::thread([&] { tk().RunOnUiThread([&] { tk().SetText(label, GBK("加载50%")); }); }).join();
    tk().Quit();
    std::thread([&] { tk().RunOnUiThread([&] { ranAfterQuit = true; }); }).join();
  });
  bool endedByQuit = true;
  QTimer guard;  // Quit did not end the modal run: fail, not hang
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    endedByQuit = false;
    tk().CloseModal(settings);
  });
  guard.start(5000);
  tk().RunModal(settings);
  guard.stop();
  EXPECT_TRUE(endedByQuit) << "Quit ends a modal run as it ends the event loop";
  EXPECT_FALSE(W(settings)->isVisible()) << "the run is over";
  Pump(100);
  EXPECT_EQ(static_cast<QLabel*>(W(label))->text(), QString::fromUtf8("加载0%")) << "handed over before Quit: dropped";
  EXPECT_FALSE(ranAfterQuit) << "handed over after Quit: dropped";
  EXPECT_EQ(tk().Run(), 0) << "the loop does not run again";

  // On the UI thread itself calls still run, work handed over included.
  bool ran = false;
  tk().RunOnUiThread([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(tk().WindowExists(w));
  tk().SetText(label, GBK("加载100%"));
  EXPECT_EQ(tk().Text(label), GBK("加载100%"));
}

}  // namespace
}  // namespace talvane
