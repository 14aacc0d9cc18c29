/*
 * Creates the windows beside MainWindow through the toolkit and keeps their ids in AppState. Home
 * and board panels come from CreatePanel: an owned window filled by one web view, navigated,
 * placed and shown. The board panel is rebuilt on each creation; Esc or its close button destroys
 * the news window.
 */
#include "app/side_windows.h"

#include "app/main_window.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// A panel window holding one browser over the whole panel.
ControlId CreatePanel(AppState& app, const char* name, ControlId& browser, const std::string& address) {
  Toolkit& ui = app.ui();
  WindowSpec layout = OwnedWindowSpec(app, name, "", kPanelWidth, kPanelHeight);
  layout.taskbarEntry = false;
  const ControlId panel = ui.CreateWindow(layout);
  ControlSpec view;
  view.name = "互联网浏览器1";
  view.kind = ControlKind::WebView;
  view.parent = panel;
  view.rect = {0, 0, kPanelWidth, kPanelHeight};
  // The browser's id goes back through the reference, so callers store it straight into AppState.
  browser = ui.CreateControl(view);
  ui.Navigate(browser, address);
  // Placed before it is shown, so the panel first appears over MainWindow's content area.
  PlacePanel(app, panel);
  ui.ShowWindow(panel, true);
  return panel;
}

}  // namespace

void PlacePanel(AppState& app, ControlId panel) {
  // A panel never created is skipped, so callers may pass kNoControl.
  if (panel == kNoControl) return;
  const Rect main = app.ui().WindowRect(app.main.window);
  app.ui().MoveWindow(panel, main.x + 168, main.y + 112);
}

void CreateHomePanel(AppState& app) {
  app.HomePanel = CreatePanel(app, "HomePanel", app.HomeBrowser, JoinText(app.config.SiteBase, "vip/zixun/z.php"));
}

void CreateBoardPanel(AppState& app) {
  // Destroying first keeps a single board panel; each call replaces the previous one.
  DestroyBoardPanel(app);
  app.BoardPanel = CreatePanel(app, "BoardPanel", app.BoardBrowser, app.BoardAddress);
}

void DestroyBoardPanel(AppState& app) {
  if (app.BoardPanel == kNoControl) return;
  // The window may already be gone; the ids are reset to kNoControl either way.
  if (app.ui().WindowExists(app.BoardPanel)) app.ui().DestroyWindow(app.BoardPanel);
  app.BoardPanel = kNoControl;
  app.BoardBrowser = kNoControl;
}

void CreateNewsWindow(AppState& app) {
  Toolkit& ui = app.ui();
  const ControlId w = app.NewsWindow =
      ui.CreateWindow(OwnedWindowSpec(app, "NewsWindow", GBK("Brevin安装程序"), 300, 308));

  ControlSpec view{"超文本浏览框1", ControlKind::WebView, w, -1, {0, 26, 300, 282}, {}, 0};
  app.NewsBrowser = ui.CreateControl(view);
  const ControlId close = ui.CreateControl({"按钮EX3", ControlKind::Button, w, -1, {257, 0, 43, 24}, "x", 0});
  const ControlId label =
      ui.CreateControl({"透明标签1", ControlKind::Label, w, -1, {8, 0, 100, 30}, GBK("游戏资讯"), 0});
  ui.SetTransparent(label, true);
  ui.SetHandler(close, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked && app.ui().WindowExists(app.NewsWindow)) app.ui().DestroyWindow(app.NewsWindow);
  });
  // Esc closes it as its close button does.
  ui.SetHandler(w, [&app](const Event& e) {
    if (e.kind == EventKind::CancelPressed && app.ui().WindowExists(app.NewsWindow))
      app.ui().DestroyWindow(app.NewsWindow);
  });

  const Rect screen = ui.ScreenRect();
  // Flush with the screen's right edge; its 308 px height leaves 40 px below it, so a 1080 px
  // screen puts its top at 732.
  ui.MoveWindow(w, screen.width - 300, screen.height - 348);
  ui.Navigate(app.NewsBrowser, app.NewsAddress);
  ui.ShowWindow(w, true);
}

void LaunchGame(AppState& app) {
  if (app.services.openWithShell) app.services.openWithShell(JoinText(app.GameRoot.Get(), "\\TCLS\\Client.exe"));
}

}  // namespace talvane
