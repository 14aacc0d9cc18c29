#include "app/skin_panel.h"

#include <algorithm>
#include <map>

#include "app/applied_badge.h"
#include "app/hand_over.h"
#include "app/hero_page.h"
#include "app/main_window.h"
#include "app/pack_pages.h"
#include "app/png.h"
#include "heroes/hero_views.h"
#include "heroes/skin_choice.h"
#include "heroes/skin_list.h"
#include "journal/journal.h"
#include "net/picture_cache.h"
#include "platform/files.h"
#include "platform/log.h"
#include "remote/remote_config.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

constexpr int kSlidePeriodMs = 1;
constexpr int kFlashPeriodMs = 160;
constexpr std::string_view kSkinPictureSlot = "skin pictures";
// The skin list's picture cells: the thumbnail, and the applied mark over its top.
constexpr Rect kThumbnailCell{3, 3, 70, 120}, kMarkCell{33, 3, 40, 20};
// The place of the splash picture, 英雄皮肤大图预览框.
constexpr Size kPreviewSize{824, 493};

int PanelLeft(AppState& app) { return app.ui().ControlRect(app.main.skinPanel).x; }

void MovePanel(AppState& app, int left) {
  Rect r = app.ui().ControlRect(app.main.skinPanel);
  r.x = left;
  app.ui().SetRect(app.main.skinPanel, r);
}

// The placeholder drawn for the preview's place on a screen of `ratio`, once for each ratio.
const std::string& SplashPlaceholder(int ratio) {
  static std::map<int, std::string> drawn;
  auto [placeholder, added] = drawn.try_emplace(ratio);
  if (added) placeholder->second = SplashPlaceholderPng(kPreviewSize.width * ratio, kPreviewSize.height * ratio);
  return placeholder->second;
}

// The preview shows the skin's splash from its file. While it has none, it shows the placeholder
// as long as the round's worker may still bring the picture, and nothing once it cannot.
void ShowSplash(AppState& app, int skin) {
  const Result<std::string> path = SkinSplashPath(app.ProgramDir, app.CurrentHero.key, skin);
  std::string splash = path ? ReadFileBytes(*path) : std::string();
  if (!IsPictureBytes(splash)) splash.clear();
  app.ShownSplash = skin;
  app.SplashShown = !splash.empty();
  if (splash.empty() && app.SkinPicturesPending) {
    app.ui().SetPicture(app.main.skinPreview, SplashPlaceholder(app.ui().PixelRatio()));
    return;
  }
  app.ui().SetPicture(app.main.skinPreview, splash);
}

// Whether the panel of the current hero fetches the pictures the cache lacks.
bool FetchesSkinPictures(const AppState& app) {
  return !app.settings.skinPictureSite.empty() && CheckHeroKey(app.CurrentHero.key);
}

// On the UI thread: the worker of `round` has brought all it could; a preview still waiting for
// its splash shows nothing from now on.
void EndOfSkinPictures(AppState& app, int round) {
  if (round != app.SkinPanelRound) return;
  app.SkinPicturesPending = false;
  if (!app.SplashShown) app.ui().SetPicture(app.main.skinPreview, "");
}

// The name of skin n of SkinNameList; the default skin's name for a number outside the list.
std::string SkinName(const AppState& app, int skin) {
  if (skin < 1 || skin > static_cast<int>(app.SkinNameList.size())) return GBK("默认皮肤");
  return app.SkinNameList[static_cast<size_t>(skin - 1)];
}

// On the UI thread: what the picture worker of `round` brought for a skin, shown while that
// round's list is still the panel's. A thumbnail goes into the skin's cell; a splash that is now
// on disk is shown when the preview waits for that skin's.
void ShowArrivedSkinPictures(AppState& app, int round, int skin, const std::string& thumbnail, bool splashOnDisk) {
  if (round != app.SkinPanelRound) return;  // another hero has been opened, or the panel closed
  Toolkit& ui = app.ui();
  if (!thumbnail.empty()) {
    const int image = ui.AddImage(app.SkinIconList, thumbnail, kThumbnailCell.size());
    if (image >= 0) ui.SetCellPicture(app.main.skinList, skin, 1, app.SkinIconList, image);
  }
  if (splashOnDisk && app.ShownSplash == skin && !app.SplashShown) ShowSplash(app, skin);
}

// The picture worker of a round: each skin's pictures from the cache or the product site in turn,
// the thumbnails the list lacks and the news of each splash handed to the UI thread as they come.
// `shown` tells, for skin n at n − 1, whether the list had its thumbnail already.
void FetchSkinPictures(AppState& app, int round, const std::string& key, const std::vector<bool>& shown,
                       const std::stop_token& stop) {
  const std::string base = SkinPictureBase(app.settings.skinPictureSite);
  const PictureFetch fetch = app.services.FetchOnWorker();
  for (int skin = 1; skin <= static_cast<int>(shown.size()) && !stop.stop_requested(); ++skin) {
    Result<SkinPictures> pictures = LoadSkinPictures(app.ProgramDir, key, skin, base, fetch, stop);
    if (!pictures) break;
    std::string thumbnail = shown[static_cast<size_t>(skin - 1)] ? std::string() : std::move(pictures->thumbnail.bytes);
    const bool splashOnDisk = !pictures->splash.bytes.empty();
    if (thumbnail.empty() && !splashOnDisk) continue;
    HandOverFromSlot(app, kSkinPictureSlot, stop, [&app, round, skin, thumbnail = std::move(thumbnail), splashOnDisk] {
      ShowArrivedSkinPictures(app, round, skin, thumbnail, splashOnDisk);
    });
  }
  HandOverFromSlot(app, kSkinPictureSlot, stop, [&app, round] { EndOfSkinPictures(app, round); });
}

// Ends the round: its worker is asked to stop, and what it still hands over is dropped.
void EndSkinPictureRound(AppState& app) {
  ++app.SkinPanelRound;
  app.SkinPicturesPending = false;
  if (app.SkinPictureWorker != kNoWorker) app.workers.RequestStop(app.SkinPictureWorker);
  app.SkinPictureWorker = kNoWorker;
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
  // The panel draws before its pictures come: a splash still to be fetched shows the placeholder.
  EndSkinPictureRound(app);
  app.SkinPicturesPending = FetchesSkinPictures(app);
  ShowSplash(app, 1);
  app.PickedSkin = 0;
  BuildSkinList(app);
}

void BuildSkinList(AppState& app) {
  Toolkit& ui = app.ui();
  const ControlId list = app.main.skinList;
  const std::string key = app.CurrentHero.key;
  EndSkinPictureRound(app);
  const int round = app.SkinPanelRound;
  ui.ClearImages(app.SkinIconList);
  ui.ClearList(list);
  ui.SetItemSize(list, 76, 126);
  ui.SetItemGap(list, 0);
  ui.DefinePictureCell(list, kThumbnailCell, true);

  std::string skinNamesField;
  int appliedSkin = 1;
  {
    HeroCursor cursor = app.heroes.Lock();
    cursor.GoTo(app.CurrentHero.record);
    skinNamesField = cursor.ReadText(kSkinNames);
    appliedSkin = static_cast<int>(cursor.ReadNumber(kAppliedSkin) + 0.5);
  }
  app.SkinNameList = SkinNameList(skinNamesField, app.config.ConfigSection, key);
  // A key that is no plain name names no picture file: its skins are listed without pictures.
  const Status plainKey = CheckHeroKey(key);
  if (!plainKey)
    LogLine("skins: no pictures for the hero of record " + std::to_string(app.CurrentHero.record) + ": " +
            plainKey.reason());
  const int count = static_cast<int>(app.SkinNameList.size());
  app.SkinPicturesPending = plainKey && !app.settings.skinPictureSite.empty() && count > 0;
  if (!app.SkinPicturesPending && !app.SplashShown) ShowSplash(app, app.ShownSplash);  // no placeholder then
  std::vector<bool> shown;
  for (int skin = 1; skin <= count; ++skin) {
    const int item = ui.AppendItem(list);
    const Result<std::string> path = SkinThumbnailPath(app.ProgramDir, key, skin);
    const std::string thumbnail = path ? ReadFileBytes(*path) : std::string();
    const int image = IsPictureBytes(thumbnail) ? ui.AddImage(app.SkinIconList, thumbnail, kThumbnailCell.size()) : -1;
    if (image >= 0) ui.SetCellPicture(list, item, 1, app.SkinIconList, image);
    shown.push_back(image >= 0);
  }

  ui.ClearImages(app.SkinMarkList);
  ui.DefinePictureCell(list, kMarkCell, true);
  ui.AddImage(app.SkinMarkList, AppliedBadge(ui.PixelRatio()), kMarkCell.size());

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

  // The pictures the cache lacks come from the product site on a worker, so that the window goes
  // on meanwhile; opening another hero or closing the panel stops it.
  if (!plainKey || app.settings.skinPictureSite.empty() || count == 0) return;
  app.SkinPictureWorker =
      app.workers.StartInSlot(kSkinPictureSlot, [&app, round, key, shown = std::move(shown)](std::stop_token stop) {
        FetchSkinPictures(app, round, key, shown, stop);
      });
  if (app.SkinPictureWorker == kNoWorker) EndOfSkinPictures(app, round);  // the program is closing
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
  EndSkinPictureRound(app);
  if (!app.SplashShown) ui.SetPicture(app.main.skinPreview, "");  // no placeholder: nothing comes now
  ui.SetTimerPeriod(app.main.flashTimer, 0);
  ui.SetTimerPeriod(app.main.expandTimer, 0);
  ui.SetTimerPeriod(app.main.collapseTimer, kSlidePeriodMs);
}

bool SkinPanelShown(AppState& app) {
  return app.ui().IsVisible(app.main.shield) || PanelLeft(app) < kSkinPanelRestLeft;
}

void MainWindowCancelPressed(AppState& app) {
  if (SkinPanelShown(app)) CollapseButtonClicked(app);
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
  const JournalAction action("window: 应用皮肤");
  const SkinApplied applied =
      ApplySkinChoice(app.heroes, app.ProgramDir, app.GameRoot.Get(), hero.record, hero.key, app.PickedSkin);
  if (!applied.written) {
    LogLine("skins: apply failed: " + applied.written.reason());
    ui.ShowMessage(JoinText(GBK("皮肤应用失败：\r\n\r\n"), Utf8ToGbk(applied.written.reason())), GBK("提示"),
                   MessageBoxKind::Ok, app.main.window);
    // Nothing was recorded: the list goes on showing the skin that was applied before.
    if (!applied.recorded) return;
  }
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

std::string ClearQuestionText(const ClearSummary& summary) {
  std::string packs;
  const auto add = [&packs](std::string_view name, int count) {
    if (count <= 0) return;
    packs += JoinText(packs.empty() ? "" : GBK("、"), Utf8ToGbk(name), " ", std::to_string(count), GBK(" 个"));
  };
  // Each kind as its pack page is captioned.
  for (size_t k = 0; k < summary.kinds.size(); ++k)
    add(MainPageCaption(kResourceKinds[k].tabPage), summary.kinds[k].files);
  add("导入的资源", summary.imported.files);
  std::string text = GBK("清除皮肤和资源包将会：\r\n\r\n");
  text += JoinText(GBK("· 把 "), std::to_string(summary.appliedSkins), GBK(" 个英雄的皮肤恢复为默认\r\n"));
  text +=
      packs.empty() ? GBK("· 游戏文件夹中没有已安装的资源\r\n") : JoinText(GBK("· 删除已安装的资源："), packs, "\r\n");
  text += GBK("· 把游戏的资源列表恢复为原始列表\r\n\r\n确定要清除吗？");
  return text;
}

void ClearAllSkins(AppState& app) {
  if (app.ClearingSkins) return;  // the clearing under way ends with its own message
  // Nothing goes before the player has seen what goes.
  const ClearSummary summary = SummarizeClear(app.heroes, app.ProgramDir, app.GameRoot.Get());
  if (app.ui().ShowMessage(ClearQuestionText(summary), GBK("询问"), MessageBoxKind::YesNoQuestion, app.main.window) !=
      MessageAnswer::Yes) {
    return;
  }
  app.ClearingSkins = true;
  const WorkerId started =
      app.workers.Start("ClearSkinsWorker", [&app](std::stop_token stop) { ClearSkinsWorker(app, stop); });
  if (started == kNoWorker) app.ClearingSkins = false;  // the program is closing
}

void ClearSkinsWorker(AppState& app, const std::stop_token& stop) {
  const PictureFetch fetch = app.services.FetchOnWorker();
  const HttpGetFunction get = [&fetch, &stop](const std::string& url) { return fetch(url, stop); };
  const JournalAction action("window: 清除所有皮肤");
  const Status cleared = ClearEverySkin(app.heroes, app.ProgramDir, app.GameRoot.Get(), [&app, &get] {
    return StockTextFromPage(DecodeRemotePage(app.settings.stockListPage, get));
  });
  if (!cleared) LogLine("skins: clearing failed: " + cleared.reason());
  app.ui().RunOnUiThread([&app, cleared] {
    app.ClearingSkins = false;
    FillAllHeroes(app);
    ShowWhatIsInstalled(app);
    if (!cleared) {
      app.ui().ShowMessage(JoinText(GBK("清除未能全部完成：\r\n\r\n"), Utf8ToGbk(cleared.reason())), GBK("提示"),
                           MessageBoxKind::Ok, app.main.window);
      return;
    }
    app.ui().ShowMessage(GBK("清除完成！"), GBK("提示"), MessageBoxKind::Ok, app.main.window);
  });
}

}  // namespace talvane
