#include "app/skin_panel.h"

#include <algorithm>

#include "app/applied_badge.h"
#include "app/hero_page.h"
#include "heroes/skin_choice.h"
#include "heroes/skin_list.h"
#include "platform/files.h"
#include "remote/remote_config.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

constexpr int kSlidePeriodMs = 1;
constexpr int kFlashPeriodMs = 160;

int PanelLeft(AppState& app) { return app.ui().ControlRect(app.main.skinPanel).x; }

void MovePanel(AppState& app, int left) {
  Rect r = app.ui().ControlRect(app.main.skinPanel);
  r.x = left;
  app.ui().SetRect(app.main.skinPanel, r);
}

void ShowSplash(AppState& app, int skin) {
  app.ui().SetPicture(app.main.skinPreview, ReadFileBytes(SkinSplashPath(app.ProgramDir, app.CurrentHero.key, skin)));
}

// The name of skin n of SkinNameList; the default skin's name for a number outside the list.
std::string SkinName(const AppState& app, int skin) {
  if (skin < 1 || skin > static_cast<int>(app.SkinNameList.size())) return GBK("默认皮肤");
  return app.SkinNameList[static_cast<size_t>(skin - 1)];
}

}  // namespace

void OpenSkinPanel(AppState& app, int item) {
  Toolkit& ui = app.ui();
  if (item < 1 || item > static_cast<int>(app.HeroGridRecords.size())) return;
  ui.SetTimerPeriod(app.main.flashTimer, kFlashPeriodMs);
  ui.SetFocus(app.main.skinList);
  ui.SetTimerPeriod(app.main.collapseTimer, 0);
  ui.SetTimerPeriod(app.main.expandTimer, kSlidePeriodMs);

  CurrentHeroRecord& hero = app.CurrentHero;
  hero.record = app.HeroGridRecords[static_cast<size_t>(item - 1)];
  hero.gridPosition = item;
  {
    HeroCursor cursor = app.heroes.Lock();
    cursor.GoTo(hero.record);
    hero.displayName = cursor.ReadText(kDisplayName);
    hero.key = cursor.ReadText(kHeroKey);
  }
  ui.SetText(app.main.heroNameLabel, hero.displayName);
  ShowSplash(app, 1);
  app.PickedSkin = 0;
  BuildSkinList(app);
}

void BuildSkinList(AppState& app) {
  Toolkit& ui = app.ui();
  const ControlId list = app.main.skinList;
  const std::string& key = app.CurrentHero.key;
  ui.ClearImages(app.SkinIconList);
  ui.ClearList(list);
  ui.SetItemSize(list, 76, 126);
  ui.SetItemGap(list, 0);
  ui.DefinePictureCell(list, {3, 3, 70, 120}, true);

  std::string skinNamesField;
  int appliedSkin = 1;
  {
    HeroCursor cursor = app.heroes.Lock();
    cursor.GoTo(app.CurrentHero.record);
    skinNamesField = cursor.ReadText(kSkinNames);
    appliedSkin = static_cast<int>(cursor.ReadNumber(kAppliedSkin) + 0.5);
  }
  app.SkinNameList = SkinNameList(skinNamesField, app.config.ConfigSection, key);
  const std::string pictureBase = SkinPictureBase(app.settings.skinPictureSite);
  const int count = static_cast<int>(app.SkinNameList.size());
  for (int skin = 1; skin <= count; ++skin) {
    const int item = ui.AppendItem(list);
    if (!app.settings.skinPictureSite.empty()) {
      FetchMissingSkinPictures(app.ProgramDir, key, skin, pictureBase, app.services.httpGet);
    }
    const std::string thumbnail = ReadFileBytes(SkinThumbnailPath(app.ProgramDir, key, skin));
    if (!thumbnail.empty())
      ui.SetCellPicture(list, item, 1, app.SkinIconList, ui.AddImage(app.SkinIconList, thumbnail));
  }

  ui.ClearImages(app.SkinMarkList);
  ui.DefinePictureCell(list, {33, 3, 40, 20}, true);
  ui.AddImage(app.SkinMarkList, AppliedBadge());

  // An applied skin past the end of the list (the configuration lost the names it came from) shows
  // as the default skin, never past the list.
  if (appliedSkin > 1 && appliedSkin <= count) {
    ui.SetText(app.main.skinNameLabel, SkinName(app, appliedSkin));
    ui.SetCellPicture(list, appliedSkin, 2, app.SkinMarkList, 0);
    ui.SelectItem(list, appliedSkin);
    ShowSplash(app, appliedSkin);
  } else {
    ui.SelectItem(list, 1);
    ui.SetText(app.main.skinNameLabel, GBK("默认皮肤"));
  }
  ui.Redraw(list);
}

void PickSkin(AppState& app, int item) {
  Toolkit& ui = app.ui();
  if (item < 1 || item > static_cast<int>(app.SkinNameList.size())) return;
  ui.SelectItem(app.main.skinList, item);
  app.PickedSkin = item;
  ui.SetText(app.main.skinNameLabel, SkinName(app, item));
  ShowSplash(app, item);
}

void ExpandTimerTick(AppState& app) {
  Toolkit& ui = app.ui();
  ui.SetVisible(app.main.shield, true);
  // A panel already open stays where it is.
  const int left = std::max(PanelLeft(app) - kSkinPanelStep, kSkinPanelOpenLeft);
  MovePanel(app, left);
  if (left == kSkinPanelOpenLeft) {
    ui.SetTimerPeriod(app.main.expandTimer, 0);
    ui.SetFocus(app.main.skinList);
  }
}

void CollapseTimerTick(AppState& app) {
  Toolkit& ui = app.ui();
  const int left = PanelLeft(app);
  if (left <= kSkinPanelOpenLeft - 1) return;
  if (left < kSkinPanelRestLeft + 1) {
    MovePanel(app, left + kSkinPanelStep);
    return;
  }
  ui.SetTimerPeriod(app.main.collapseTimer, 0);
  ui.SetVisible(app.main.shield, false);
  ui.SetFocus(app.main.heroGrid);
}

void CollapseButtonClicked(AppState& app) {
  Toolkit& ui = app.ui();
  ui.SetTimerPeriod(app.main.flashTimer, 0);
  ui.SetTimerPeriod(app.main.expandTimer, 0);
  ui.SetTimerPeriod(app.main.collapseTimer, kSlidePeriodMs);
}

void ApplyButtonClicked(AppState& app) {
  const std::string mode = app.ApplyButtonMode.Get();
  if (mode == "1") {
    ApplySkin(app);
    return;
  }
  if (mode == "2") return;
  if (app.services.openInBrowser) app.services.openInBrowser(app.settings.itemShopPage);
}

void ApplySkin(AppState& app) {
  Toolkit& ui = app.ui();
  const CurrentHeroRecord& hero = app.CurrentHero;
  if (hero.record == 0) return;
  const ControlId list = app.main.skinList;
  const SkinApplied applied =
      ApplySkinChoice(app.heroes, app.ProgramDir, app.GameRoot.Get(), hero.record, hero.key, app.PickedSkin);
  app.PickedSkin = applied.skin;
  if (applied.previousMark > 0) ui.ClearCellPicture(list, applied.previousMark, 2);
  ui.SetCellPicture(list, applied.skin, 2, app.SkinMarkList, 0);
  ui.SelectItem(list, app.PickedSkin);
  ShowSplash(app, applied.skin);
  ui.SelectItem(list, 1);
  if (app.HeroGridShowsBadges && hero.gridPosition >= 1) {
    ui.SetCellPicture(app.main.heroGrid, hero.gridPosition, 4, app.HeroIconList, app.HeroBadgeImage);
  }
  ui.SelectItem(list, app.PickedSkin);
  ui.Redraw(list);
}

void ClearAllSkins(AppState& app) {
  ResetAllAppliedSkins(app.heroes);
  FillAllHeroes(app);
  ClearSkinFiles(app.ProgramDir, app.GameRoot.Get(), [&app] {
    return StockTextFromPage(DecodeRemotePage(app.settings.stockListPage, app.services.httpGet));
  });
  app.ui().ShowMessage(GBK("清除完成！"), GBK("提示"), MessageBoxKind::Ok, app.main.window);
}

}  // namespace talvane
