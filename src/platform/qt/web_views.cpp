// Web views, and the toolkit's one web view call.
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "internal/qt_toolkit.h"
#include "internal/web_view.h"

namespace talvane::qt {

QWidget* MakeWebView(QWidget* parent, Raiser raise) {
  auto* view = new QWebEngineView(parent);
  QObject::connect(view, &QWebEngineView::loadFinished, view,
                   [raise = std::move(raise)](bool loaded) { raise(EventKind::PageLoaded, loaded ? 1 : 0); });
  view->page()->setBackgroundColor(QColor(0x1a, 0x1c, 0x22));
  // The pages the views show are asked for in Chinese, as the program speaks.
  view->page()->profile()->setHttpAcceptLanguage("zh-CN,zh;q=0.9");
  return view;
}

void NavigateWebView(QWidget* view, const QString& address) {
  if (auto* web = qobject_cast<QWebEngineView*>(view)) web->setUrl(QUrl::fromUserInput(address));
}

// The engine starts with the profile the views share.
void QtToolkit::StartWebEngine() { QWebEngineProfile::defaultProfile(); }

void QtToolkit::Navigate(ControlId webView, std::string_view address) {
  ui_->Check("Navigate");
  NavigateWebView(WidgetOf(webView), ToQt(address));
}

}  // namespace talvane::qt
