/*
 * Switches the main window between its pages, runs the main menu's items and animates the collapse
 * button. PageChanged handles each page in its own way: it moves the orange marker, either hides
 * HomePanel or shows it, and destroys or creates BoardPanel. It then starts the page's own work,
 * such as a pack list load, the hero grid or the installed page. FlashTimerTick cycles the shared
 * collapseFrame counter, and CollapseButtonFrame turns it into one of three cached arrow pictures.
 */
#include "app/navigation.h"

#include <algorithm>
#include <array>
#include <map>

#include "app/doctor_report.h"
#include "app/installed_page.h"
#include "app/pack_pages.h"
#include "app/png.h"
#include "app/settings_window.h"
#include "app/side_windows.h"
#include "app/startup.h"
#include "app/undo_change.h"
#include "game/mount_list.h"
#include "platform/files.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {

// Page 3 gives 205 and page 8 gives 430.
int MarkerTopOfPage(int page) { return 70 + 45 * page; }

void SetPage(AppState& app, int markerTop) {
  Toolkit& ui = app.ui();
  ui.SetTop(app.main.marker, markerTop);
  // HomePanel may not exist yet, which is marked by kNoControl.
  if (app.HomePanel != kNoControl) ui.ShowWindow(app.HomePanel, false);
  DestroyBoardPanel(app);
}

void PageChanged(AppState& app, int page) {
  Toolkit& ui = app.ui();
  switch (page) {
    case 1:
      FillHeroGridOnce(app);
      SetPage(app, MarkerTopOfPage(1));
      // The warning comes on every visit while the game root is empty or its mount list file is
      // missing, and the page is still shown.
      if (app.GameRoot.Get().empty() || !FileExists(MountListPath(app.GameRoot.Get()))) {
        ui.ShowMessage(GBK("1.没找到LOL安装目录,请先登陆LOL游戏,再重启本软件,否者无法使用换肤功能！\r\n"
                           "2.也可以在软件右上方设置游戏路径，选择游戏安装目录下的 英雄联盟 文件夹即可。"),
                       GBK("温馨提示"), MessageBoxKind::Ok, app.main.window);
      }
      return;
    case 2:
      if (!app.config.CustomSkinNotice.empty()) {
        ui.ShowMessage(app.config.CustomSkinNotice, GBK("提示"), MessageBoxKind::Ok, app.main.window);
      }
      SetPage(app, MarkerTopOfPage(2));
      // Page 2 loads kind 0, and pages 4 to 7 load kinds 1 to 4.
      StartPackListLoad(app, 0);
      return;
    case 3:
      // Page 3 is the one page that shows HomePanel, so it does SetPage's steps itself instead of
      // letting SetPage hide the panel.
      DestroyBoardPanel(app);
      if (app.HomePanel != kNoControl) ui.ShowWindow(app.HomePanel, true);
      ui.SetTop(app.main.marker, MarkerTopOfPage(3));
      return;
    case 4:
    case 5:
    case 6:
    case 7: {
      if (SameText(app.PackSwitch.Get(), "1") == 0) {
        SetPage(app, MarkerTopOfPage(page));
        StartPackListLoad(app, page - 3);
        return;
      }
      // When the switch is off, the tab goes back to page 3 before the message.
      ui.SetCurrentPage(app.main.tab, 3);
      const std::string& text = page == 4   ? GBK("地图皮肤暂停使用！")
                                : page == 5 ? GBK("界面美化暂停使用！")
                                            : GBK("资源暂停使用！");
      ui.ShowMessage(text, "", MessageBoxKind::Ok, app.main.window);
      return;
    }
    case 8:
      ui.SetTop(app.main.marker, MarkerTopOfPage(8));
      if (app.HomePanel != kNoControl) ui.ShowWindow(app.HomePanel, false);
      // The address is set before CreateBoardPanel runs.
      app.BoardAddress = JoinText(app.config.SiteBase, "vip/liuyan/aliuyan.php?s=");
      CreateBoardPanel(app);
      return;
    case kInstalledPage:
      SetPage(app, MarkerTopOfPage(kInstalledPage));
      FillInstalledPage(app);
      return;
    default:
      return;
  }
}

void MenuItemChosen(AppState& app, int item) {
  // The tests are independent, so an item outside 1 to 4 does nothing, and item 2 does nothing
  // without a browser service.
  if (item == 1) OpenSettingsWindow(app);
  if (item == 2 && app.services.openInBrowser) app.services.openInBrowser(app.settings.productSite);
  if (item == 3) UndoLastChange(app);
  if (item == 4) DoctorMenuItemChosen(app);
}

const std::string& CollapseButtonFrame(int frame, int pixelRatio) {
  // A right-pointing arrow on the panel's edge, its colour pulsing from dark to bright orange;
  // drawn once for each ratio asked for. (UI thread only.)
  static std::map<int, std::array<std::string, 3>> drawn;
  // A ratio below 1 counts as 1, and ratio 2 draws 64-pixel frames.
  const int ratio = std::max(pixelRatio, 1);
  auto [frames, added] = drawn.try_emplace(ratio);
  if (added) {
    const int side = 32 * ratio;
    frames->second = {ArrowPng(side, Rgba{200, 96, 0, 255}), ArrowPng(side, Rgba{240, 128, 16, 255}),
                      ArrowPng(side, Rgba{255, 176, 64, 255})};
  }
  // Frames 1 to 3 map to indices 0 to 2.
  return frames->second[static_cast<size_t>((frame - 1) % 3)];
}

void FlashTimerTick(AppState& app) {
  // The frame cycles 1, 2, 3, 1, and a counter of 0 steps to 1.
  app.collapseFrame = app.collapseFrame % 3 + 1;
  app.ui().SetPicture(app.main.collapseButton, CollapseButtonFrame(app.collapseFrame, app.ui().PixelRatio()));
}

}  // namespace talvane
