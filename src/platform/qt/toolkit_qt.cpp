#include "platform/qt/toolkit_qt.h"

#include <unistd.h>

#include <QCursor>
#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "internal/qt_toolkit.h"

// The stylesheet is compiled into the static library; its registration has to be pulled in by name.
static void InitToolkitResources() { Q_INIT_RESOURCE(toolkit_qt); }

namespace talvane {
namespace qt {

QtToolkit::QtToolkit(int& argc, char** argv) {
  PrepareToolkitEnvironment();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // WebEngine needs it before the app
  app_ = std::make_unique<QApplication>(argc, argv);
  app_->setQuitOnLastWindowClosed(false);
  ui_ = std::make_unique<UiThread>(app_.get());
  InitToolkitResources();

  // The program speaks Chinese wherever Qt speaks for it: the built-in dialogs' buttons and
  // captions, dates and numbers, and the web views' context menus.
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  for (const char* catalogue : {"qtbase", "qtwebengine"}) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(chinese, catalogue, "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) continue;
    QCoreApplication::installTranslator(translator.get());
    translators_.push_back(std::move(translator));
  }
  pixelRatio_ = std::max(1, static_cast<int>(std::ceil(app_->devicePixelRatio() - 0.01)));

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
  // No work handed over by another thread reaches the application object once it is gone.
  ui_->Quit();
  StopTerminationWatch();
  for (auto& [id, e] : entries_)
    if (e.type == Entry::Type::Window && e.modal) EndModal(id);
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
  for (const auto& translator : translators_) QCoreApplication::removeTranslator(translator.get());
  app_.reset();
}

QWidget* QtToolkit::WidgetOf(ControlId id) {
  auto* e = Find(id);
  return e ? qobject_cast<QWidget*>(e->object.data()) : nullptr;
}

ControlId QtToolkit::Add(Entry entry) {
  const ControlId id = nextId_++;
  entries_.emplace(id, std::move(entry));
  return id;
}

QtToolkit::Entry* QtToolkit::Find(ControlId id) {
  auto it = entries_.find(id);
  return it == entries_.end() || (!it->second.object && !it->second.images) ? nullptr : &it->second;
}

QtToolkit::Entry* QtToolkit::FindType(ControlId id, Entry::Type type) {
  auto* e = Find(id);
  return e && e->type == type ? e : nullptr;
}

QWidget* QtToolkit::WindowWidget(ControlId id) {
  auto* e = FindType(id, Entry::Type::Window);
  return e ? static_cast<QWidget*>(e->object.data()) : nullptr;
}

QtToolkit::Entry* QtToolkit::FindControlEntry(ControlId id, ControlKind kind) {
  auto* e = FindType(id, Entry::Type::Control);
  return e && e->kind == kind ? e : nullptr;
}

SkinTabs* QtToolkit::Tabs(ControlId id) {
  auto* e = FindControlEntry(id, ControlKind::TabControl);
  return e ? static_cast<SkinTabs*>(e->object.data()) : nullptr;
}

IconList* QtToolkit::List(ControlId id) {
  auto* e = FindControlEntry(id, ControlKind::IconList);
  return e ? static_cast<IconList*>(e->object.data()) : nullptr;
}

void QtToolkit::Raise(ControlId id, EventKind kind, int value) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return;
  const EventHandler handler = it->second;
  handler(Event{kind, id, value});
}

Raiser QtToolkit::RaiserFor(ControlId id) {
  return [this, id](EventKind kind, int value) { Raise(id, kind, value); };
}

void QtToolkit::SetHandler(ControlId id, EventHandler handler) {
  ui_->Check("SetHandler");
  if (handler)
    handlers_[id] = std::move(handler);
  else
    handlers_.erase(id);
}

ControlId QtToolkit::CreateMenu() {
  ui_->Check("CreateMenu");
  Entry e;
  e.type = Entry::Type::Menu;
  e.object = new QMenu();
  return Add(std::move(e));
}

void QtToolkit::AddMenuItem(ControlId menu, int number, std::string_view text) {
  ui_->Check("AddMenuItem");
  auto* e = FindType(menu, Entry::Type::Menu);
  if (!e) return;
  QAction* action = static_cast<QMenu*>(e->object.data())->addAction(ToQt(text));
  QObject::connect(action, &QAction::triggered, action,
                   [this, menu, number] { Raise(menu, EventKind::MenuItemChosen, number); });
}

void QtToolkit::PopUpMenu(ControlId menu) {
  ui_->Check("PopUpMenu");
  if (auto* e = FindType(menu, Entry::Type::Menu)) static_cast<QMenu*>(e->object.data())->popup(QCursor::pos());
}

ControlId QtToolkit::CreateTimer() {
  ui_->Check("CreateTimer");
  auto* timer = new QTimer(app_.get());
  timer->setTimerType(Qt::PreciseTimer);  // the slides tick every millisecond
  Entry e;
  e.type = Entry::Type::Timer;
  e.object = timer;
  const ControlId id = Add(std::move(e));
  QObject::connect(timer, &QTimer::timeout, timer, [this, id] { Raise(id, EventKind::TimerTick, 0); });
  return id;
}

void QtToolkit::SetTimerPeriod(ControlId timer, int periodMs) {
  ui_->Check("SetTimerPeriod");
  auto* e = FindType(timer, Entry::Type::Timer);
  if (!e) return;
  auto* t = static_cast<QTimer*>(e->object.data());
  if (periodMs <= 0)
    t->stop();
  else
    t->start(periodMs);
}

Rect QtToolkit::ScreenRect() {
  ui_->Check("ScreenRect");
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? ToRect(screen->geometry()) : Rect{};
}

// The one queue of the UI thread keeps it in order with the thread's other hand-overs; UiThread
// drops it once the UI thread quits.
void QtToolkit::RunOnUiThread(std::function<void()> call) { ui_->Post(std::move(call)); }

// A Quit before Run makes Run return at once. Once Run has returned, work handed over by other
// threads is dropped, as after Quit.
int QtToolkit::Run() {
  ui_->Check("Run");
  if (ui_->Quitting()) return 0;
  const int code = QApplication::exec();
  ui_->Quit();
  return code;
}

// The event loop ends as soon as the UI thread gets back to it, also from inside a modal run.
void QtToolkit::Quit() {
  ui_->Check("Quit");
  ui_->Quit();
  QCoreApplication::exit(0);
}

}  // namespace qt

std::unique_ptr<Toolkit> CreateQtToolkit(int& argc, char** argv) { return std::make_unique<qt::QtToolkit>(argc, argv); }

std::unique_ptr<Toolkit> CreateDesktopToolkit(int& argc, char** argv) { return CreateQtToolkit(argc, argv); }

namespace {

// Adds a flag to those the web views' Chromium is started with, unless the user gave it already.
void AddChromiumFlag(std::string_view flag) {
  const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::string flags = given ? given : "";
  const std::string name(flag.substr(0, flag.find('=')));
  if (flags.find(name) != std::string::npos) return;
  flags += flags.empty() ? std::string(flag) : " " + std::string(flag);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

}  // namespace

void PrepareToolkitEnvironment() {
  // The web views' own texts (their menus, their form messages) in Chinese, from the locale packs
  // Qt's web engine carries.
  AddChromiumFlag("--lang=zh-CN");
  // The web views' Chromium refuses to run as root with its sandbox, and has no GPU to use there.
  if (geteuid() != 0) return;
  const char* sandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
  if (!sandbox || std::string_view(sandbox) != "1") setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  AddChromiumFlag("--disable-gpu");
}

void PaintShownWindow(Toolkit& toolkit, ControlId window, int waitMs) {
  if (auto* qt = dynamic_cast<qt::QtToolkit*>(&toolkit)) qt->PaintShown(window, waitMs);
}

void StartWebViewEngine(Toolkit& toolkit) {
  if (auto* qt = dynamic_cast<qt::QtToolkit*>(&toolkit)) qt->StartWebEngine();
}

QWidget* QtWidgetOf(Toolkit& toolkit, ControlId id) {
  auto* qt = dynamic_cast<qt::QtToolkit*>(&toolkit);
  return qt ? qt->WidgetOf(id) : nullptr;
}

Size QtPictureSize(Toolkit& toolkit, ControlId id, int index) {
  auto* qt = dynamic_cast<qt::QtToolkit*>(&toolkit);
  if (!qt) return Size{};
  const QSize size = qt->PictureSize(id, index);
  return Size{size.width(), size.height()};
}

}  // namespace talvane
