// The yardstick for the program's start: a bare Qt window of the main window's size holding one
// WebEngine view that loads the given page. bare_webengine_window URL
#include <unistd.h>

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
  if (geteuid() == 0) {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
  }
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("BareWindow");
  window.setFixedSize(1016, 678);
  auto* view = new QWebEngineView(&window);
  view->setGeometry(168, 112, 848, 496);
  view->load(QUrl(argc > 1 ? argv[1] : "about:blank"));
  window.show();
  return app.exec();
}
