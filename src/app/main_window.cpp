/*
 * Builds the main window and wires it up. It creates the window, then each control through Make in
 * a fixed order, since later controls lie above earlier ones. It keeps every id in app.main,
 * creates the image lists, menu and timers, and attaches handlers that hand each event to the page
 * functions. Every handler captures AppState by reference, so app must outlive the window's
 * events. The watch timer's period is set last, after every handler is in place.
 */
#include "app/main_window.h"

#include <tuple>

#include "app/hero_page.h"
#include "app/installed_page.h"
#include "app/navigation.h"
#include "app/pack_pages.h"
#include "app/png.h"
#include "app/side_windows.h"
#include "app/skin_colours.h"
#include "app/skin_panel.h"
#include "app/startup.h"
#include "game/game_watcher.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

// Fills a ControlSpec and returns the toolkit's id. A page of -1 leaves the control off the tab
// pages, and a page from 1 puts it on that page of its tab parent. Only the tab control passes a
// pageCount.
ControlId Make(AppState& app, const char* name, ControlKind kind, ControlId parent, Rect rect, std::string text = {},
               int page = -1, int pageCount = 0) {
  ControlSpec layout;
  layout.name = name;
  layout.kind = kind;
  layout.parent = parent;
  layout.page = page;
  layout.rect = rect;
  layout.text = std::move(text);
  layout.pageCount = pageCount;
  return app.ui().CreateControl(layout);
}

// Each control gets one handler, and each handler tests e.kind itself, so events of other kinds
// pass through doing nothing.
void On(AppState& app, ControlId id, std::function<void(const Event&)> handler) {
  app.ui().SetHandler(id, std::move(handler));
}

}  // namespace

// Entry 0 is empty so a page number indexes the table directly. For example, page 9 gives "已安装",
// while 0 or 10 gives an empty view. The captions are UTF-8, and callers convert them with
// Utf8ToGbk.
std::string_view MainPageCaption(int page) {
  static constexpr std::string_view kCaptions[] = {"",         "英雄皮肤", "自制皮肤", "首页",   "地图皮肤",
                                                   "界面美化", "其他资源", "眼皮肤",   "留言板", "已安装"};
  return page >= 1 && page <= kInstalledPage ? kCaptions[page] : std::string_view();
}

// Only the window's name, title, size and owner are set. The owner is the main window, so this
// must run after BuildMainWindow has set app.main.window.
WindowSpec OwnedWindowSpec(const AppState& app, std::string name, std::string title, int width, int height) {
  WindowSpec layout;
  layout.name = std::move(name);
  layout.title = std::move(title);
  layout.width = width;
  layout.height = height;
  layout.owner = app.main.window;
  return layout;
}

void BuildMainWindow(AppState& app) {
  Toolkit& ui = app.ui();
  MainWindowControls& m = app.main;
  WindowSpec layout;
  layout.name = "MainWindow";
  layout.title = "Talvane";
  layout.tag = "talvane";
  layout.width = kMainWindowWidth;
  layout.height = kMainWindowHeight;
  // The window's id is stored and also kept as w, the parent of the controls placed directly on
  // the window.
  const ControlId w = m.window = ui.CreateWindow(layout);
  // The program's own drawings are drawn for the screen's pixels, so that they stay sharp on a
  // scaled screen.
  const int ratio = ui.PixelRatio();

  m.background = Make(app, "程序底图图片框", ControlKind::PictureBox, w, {0, 0, 1016, 728});
  m.logo = Make(app, "顶部logo", ControlKind::PictureBox, w, {8, 8, 152, 96});
  ui.SetPicture(m.logo, LogoPng(152 * ratio, 96 * ratio));
  m.menuButton = Make(app, "菜单按钮", ControlKind::Button, w, {936, 8, 24, 24}, GBK("▼"));
  m.minimizeButton = Make(app, "最小化按钮", ControlKind::Button, w, {960, 8, 24, 24}, "-");
  m.closeButton = Make(app, "退出按钮", ControlKind::Button, w, {984, 8, 24, 24}, "x");
  // Later controls lie above earlier ones: the frame goes first, so the import button stays on top.
  const ControlId categoryFrame = Make(app, "英雄分类外形框", ControlKind::Frame, w, {168, 48, 848, 67});
  // Each caption fits its button with the skin's padding: the buttons fill their 48-pixel steps but
  // for a small gap.
  const char* categoryCaptions[] = {" 全部", " 战士", " 法师", " 刺客", " 坦克", " 射手", " 辅助"};
  // Button 1 sits at x 9, and buttons 2 to 7 at 56 + 48 × (b − 1). Button 7 is at 296, and its
  // 46-pixel width leaves a 2-pixel gap. The search box starts at 344, one step after it.
  for (int b = 0; b < 7; ++b) {
    const std::string name = "英雄类型按钮" + std::to_string(b + 1);
    m.categoryButtons[static_cast<size_t>(b)] =
        Make(app, name.c_str(), ControlKind::ToggleButton, categoryFrame, {b == 0 ? 9 : 56 + 48 * (b - 1), 16, 46, 32},
             Utf8ToGbk(categoryCaptions[b]));
  }
  m.searchBox = Make(app, "搜索英雄编辑框", ControlKind::EditBox, categoryFrame, {344, 17, 136, 30}, GBK("搜索英雄"));
  m.searchButton = Make(app, "搜索按钮", ControlKind::PictureBox, categoryFrame, {484, 17, 30, 30});
  ui.SetPicture(m.searchButton, MagnifierPng(30 * ratio, Rgba{230, 230, 230, 255}));
  // The caption says all that the button does: the skins go back to default and every pack goes.
  m.clearSkinsButton =
      Make(app, "清除所有皮肤", ControlKind::Button, categoryFrame, {720, 16, 122, 34}, GBK("清除皮肤和资源包"));
  // Made after categoryFrame with the window as its parent, so it lies above the frame it
  // overlaps.
  m.importButton = Make(app, "超级按钮EX2", ControlKind::Button, w, {800, 64, 80, 34}, GBK("导入资源"));

  // The page count is kInstalledPage + 1, ten pages, so page numbers 1 to 9 can be used as they
  // stand. Only those nine get a caption below.
  m.tab = Make(app, "英雄框架选择夹", ControlKind::TabControl, w, {0, 112, 1016, 568}, {}, -1, kInstalledPage + 1);
  for (int page = 1; page <= kInstalledPage; ++page) ui.SetPageCaption(m.tab, page, Utf8ToGbk(MainPageCaption(page)));
  // Its top of 115 is kPageMarkerTop in hero_page.cpp, where the category and search clicks set it
  // again.
  m.marker = Make(app, "选择夹热点", ControlKind::Label, w, {0, 115, 8, 45});

  // The last argument puts the grid on tab page 1, the hero page.
  m.heroGrid = Make(app, "英雄图标框", ControlKind::IconList, m.tab, {168, 6, 848, 490}, {}, 1);
  // Over the empty grid after a search that found nothing; under the skin panel.
  m.searchNote = Make(app, "搜索结果标签", ControlKind::Label, m.tab, {376, 40, 432, 40}, {}, 1);
  ui.SetTransparent(m.searchNote, true);
  ui.SetVisible(m.searchNote, false);
  // The shield lies over the grid while the skin panel is open or moving; the panel above both.
  m.shield = Make(app, "屏蔽标签", ControlKind::Label, m.tab, {168, 0, 848, 496}, {}, 1);
  ui.SetVisible(m.shield, false);
  // Starts at x 1016, past the right edge of the 1016-pixel background, so it is out of view until
  // moved in.
  m.skinPanel = Make(app, "英雄皮肤底部框架", ControlKind::Frame, m.tab, {1016, 3, 848, 493}, {}, 1);
  m.skinPreview = Make(app, "英雄皮肤大图预览框", ControlKind::PictureBox, m.skinPanel, {32, 0, 824, 493});
  Make(app, "英雄皮肤列表框底图模糊图片框", ControlKind::PictureBox, m.skinPanel, {32, -3, 240, 496});
  m.heroNameLabel = Make(app, "英雄名字标签", ControlKind::Label, m.skinPanel, {32, 0, 240, 45});
  m.skinNameLabel = Make(app, "皮肤名标签", ControlKind::Label, m.skinPanel, {32, 45, 240, 48});
  // The names lie over the splash picture: each on a dark backdrop, at a size that reads from a
  // distance (19 and 16 pixels).
  for (const auto& [label, points, bold] : {std::tuple{m.heroNameLabel, 14, true}, {m.skinNameLabel, 12, false}}) {
    ui.SetFont(label, GBK("微软雅黑"), points, bold);
    ui.SetColor(label, kNameBackdrop);
  }
  m.skinList = Make(app, "英雄皮肤图标框", ControlKind::IconList, m.skinPanel, {32, 96, 240, 336});
  m.applyButton = Make(app, "应用皮肤按钮", ControlKind::Button, m.skinPanel, {96, 445, 112, 40});
  // Its picture is frame 1 of the collapse button, drawn at the screen's pixel ratio like the
  // other drawings here.
  m.collapseButton = Make(app, "英雄皮肤框架收缩按钮", ControlKind::PictureBox, m.skinPanel, {0, 205, 32, 32});
  ui.SetPicture(m.collapseButton, CollapseButtonFrame(1, ratio));

  const char* listNames[] = {"自制英雄皮肤列表", "地图皮肤列表", "界面皮肤列表", "其他皮肤列表", "眼皮肤列表"};
  const char* labelNames[] = {"自制皮肤百分比标签", "地图百分比标签", "界面百分比标签", "其他百分比标签",
                              "眼百分比标签"};
  // Index k ties together the kind's list, its label, its image list and listNames[k] and
  // labelNames[k].
  for (size_t k = 0; k < kResourceKinds.size(); ++k) {
    // Outside the visible part of the window until the kind's list is first loaded.
    m.packLists[k] = Make(app, listNames[k], ControlKind::IconList, w, {1100, 8, 848, 490});
    // The loading indicator: large, centred text on a ground of its own, above the list.
    const Rect indicator = PackLoadingIndicatorRect();
    // Only the indicator's width and height are used here. Its place starts off screen with the
    // list.
    m.packLabels[k] = Make(app, labelNames[k], ControlKind::Label, w, {1100, 8, indicator.width, indicator.height});
    ui.SetLabelStyle(m.packLabels[k], {22, true, TextAlign::Center});
    ui.SetColor(m.packLabels[k], kLoadingGround);
    ui.SetVisible(m.packLabels[k], false);
    // Each kind's icons go to its own image list, kept at the same index as its list control.
    app.PackIconList[k] = ui.CreateImageList();
  }
  // The heading and the list are on the 已安装 page, which FillInstalledPage fills.
  m.installedHeading = Make(app, "已安装标题标签", ControlKind::Label, m.tab, {180, 6, 820, 36}, {}, kInstalledPage);
  ui.SetLabelStyle(m.installedHeading, {15, true, TextAlign::Left});
  m.installedList = Make(app, "已安装列表", ControlKind::IconList, m.tab, {168, 46, 848, 450}, {}, kInstalledPage);
  app.InstalledIconList = ui.CreateImageList();

  const ControlId freeFrame = Make(app, "周免英雄外形框", ControlKind::Frame, w, {168, 608, 848, 72});
  m.freeHeroList = Make(app, "周免英雄图标框", ControlKind::IconList, w, {179, 616, 592, 50});
  m.launchButton = Make(app, "启动游戏按钮", ControlKind::Button, freeFrame, {632, 14, 202, 42}, GBK("启动游戏"));
  m.editionLabel = Make(app, "用户名欢迎词标签1", ControlKind::Label, w, {16, 620, 148, 24});

  // These lists are cleared and refilled by the hero page, the skin panel and the weekly free
  // strip; here they are only created.
  app.HeroIconList = ui.CreateImageList();
  app.FreeHeroIconList = ui.CreateImageList();
  app.SkinIconList = ui.CreateImageList();
  app.SkinMarkList = ui.CreateImageList();
  app.MainMenu = ui.CreateMenu();

  // The four timers are created here, but only the watch timer gets a period in this function.
  m.watchTimer = ui.CreateTimer();
  m.flashTimer = ui.CreateTimer();
  m.expandTimer = ui.CreateTimer();
  m.collapseTimer = ui.CreateTimer();

  // The three kinds are tested separately, so one event reaches at most one of these functions.
  On(app, w, [&app](const Event& e) {
    if (e.kind == EventKind::Destroying) MainWindowDestroying(app);
    if (e.kind == EventKind::Moved) MainWindowMoved(app);
    if (e.kind == EventKind::CancelPressed) MainWindowCancelPressed(app);
  });
  // The background and the logo over it both drag the window.
  for (ControlId handle : {m.background, m.logo}) {
    On(app, handle, [&app](const Event& e) {
      if (e.kind == EventKind::MousePressed) app.ui().BeginWindowDrag(app.main.window);
    });
  }
  On(app, m.closeButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) CloseButtonClicked(app);
  });
  // A termination request from the system goes to TerminationRequested, apart from the close
  // button's path.
  ui.OnTerminationRequest([&app] { TerminationRequested(app); });
  On(app, m.minimizeButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) app.ui().MinimizeWindow(app.main.window);
  });
  On(app, m.menuButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) app.ui().PopUpMenu(app.MainMenu);
  });
  // e.value carries the chosen menu item to MenuItemChosen.
  On(app, app.MainMenu, [&app](const Event& e) {
    if (e.kind == EventKind::MenuItemChosen) MenuItemChosen(app, e.value);
  });
  On(app, m.tab, [&app](const Event& e) {
    if (e.kind == EventKind::PageChanged) PageChanged(app, e.value);
  });
  On(app, m.launchButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) LaunchGame(app);
  });
  On(app, m.flashTimer, [&app](const Event& e) {
    if (e.kind == EventKind::TimerTick) FlashTimerTick(app);
  });
  // b is captured by value, so each button passes its own number from 1 to 7.
  // CategoryButtonClicked treats 1 as every hero and maps 2 to 7 onto kHeroRoles[b − 2].
  for (int b = 1; b <= 7; ++b) {
    On(app, m.categoryButtons[static_cast<size_t>(b - 1)], [&app, b](const Event& e) {
      if (e.kind == EventKind::Clicked) CategoryButtonClicked(app, b);
    });
  }
  On(app, m.searchButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) SearchButtonClicked(app);
  });
  On(app, m.searchBox, [&app](const Event& e) {
    if (e.kind == EventKind::KeyPressed) SearchBoxKeyPressed(app, e.value);
    if (e.kind == EventKind::Clicked) SearchBoxClicked(app);
  });
  On(app, m.clearSkinsButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) ClearAllSkins(app);
  });
  // A click opens the skin panel directly. Enter goes through HeroGridItemActivated, which does
  // nothing while the panel is out.
  On(app, m.heroGrid, [&app](const Event& e) {
    if (e.kind == EventKind::ItemClicked) OpenSkinPanel(app, e.value);
    if (e.kind == EventKind::ItemActivated) HeroGridItemActivated(app, e.value);
  });
  On(app, m.skinList, [&app](const Event& e) {
    if (e.kind == EventKind::ItemClicked || e.kind == EventKind::ItemActivated) PickSkin(app, e.value);
  });
  On(app, m.applyButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) ApplyButtonClicked(app);
  });
  On(app, m.collapseButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) CollapseButtonClicked(app);
  });
  On(app, m.expandTimer, [&app](const Event& e) {
    if (e.kind == EventKind::TimerTick) ExpandTimerTick(app);
  });
  On(app, m.collapseTimer, [&app](const Event& e) {
    if (e.kind == EventKind::TimerTick) CollapseTimerTick(app);
  });
  On(app, m.watchTimer, [&app](const Event& e) {
    if (e.kind == EventKind::TimerTick) WatchTimerTick(app);
  });
  // Five lists, with k from 0 to 4. A click or Enter installs the item's pack, and a right click
  // removes it.
  for (int k = 0; k < 5; ++k) {
    On(app, m.packLists[static_cast<size_t>(k)], [&app, k](const Event& e) {
      if (e.kind == EventKind::ItemClicked || e.kind == EventKind::ItemActivated) InstallPackClicked(app, k, e.value);
      if (e.kind == EventKind::ItemRightClicked) RemovePackClicked(app, k, e.value);
    });
  }
  // A left or a right click on a row both lead to the removal question. e.value is the row number
  // counted from 1.
  On(app, m.installedList, [&app](const Event& e) {
    if (e.kind == EventKind::ItemClicked || e.kind == EventKind::ItemRightClicked) InstalledRowClicked(app, e.value);
  });
  On(app, m.importButton, [&app](const Event& e) {
    if (e.kind == EventKind::Clicked) ImportButtonClicked(app);
  });
  // Setting the period last means a tick can only reach a window whose controls and handlers all
  // exist.
  ui.SetTimerPeriod(m.watchTimer, kGameWatcherPeriodMs);
}

}  // namespace talvane
