#include "app/hero_page.h"

#include "app/applied_badge.h"
#include "app/hand_over.h"
#include "app/navigation.h"
#include "app/skin_colours.h"
#include "app/skin_panel.h"
#include "heroes/hero_views.h"
#include "heroes/weekly_free.h"
#include "platform/files.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

constexpr int kPageMarkerTop = 115;
// The grid's picture cells: the hero's icon, and the badge over its upper right corner.
constexpr Rect kIconCell{10, 10, 80, 80}, kBadgeCell{50, 10, 40, 20};
// The weekly free heroes strip: items of one icon each.
constexpr Rect kFreeHeroCell{0, 0, 50, 50};

// The grid's template: name, icon and record number, and the badge in the all-heroes view only.
// The record number is the program's own: in the all-heroes view it is kept in a 5 × 1 box, and
// in every view it is drawn in no colour at all.
void SetUpGrid(AppState& app, bool allHeroes) {
  Toolkit& ui = app.ui();
  const ControlId grid = app.main.heroGrid;
  ui.ClearImages(app.HeroIconList);
  ui.ClearList(grid);
  ui.SetItemSize(grid, 100, 120);
  ui.SetItemGap(grid, 5);
  ui.DefineTextCell(grid, {0, 95, 100, 20}, GBK("微软雅黑"), 12, kSkinText, TextAlign::Center);
  ui.DefinePictureCell(grid, kIconCell, true);
  ui.DefineTextCell(grid, allHeroes ? Rect{0, 10, 5, 1} : Rect{0, 10, 100, 20}, GBK("微软雅黑"), 12, kUnseen,
                    TextAlign::Center);
  if (allHeroes) ui.DefinePictureCell(grid, kBadgeCell, true);
  app.HeroGridRecords.clear();
  app.HeroGridShowsBadges = allHeroes;
  app.HeroBadgeImage = allHeroes ? ui.AddImage(app.HeroIconList, AppliedBadge(ui.PixelRatio()), kBadgeCell.size()) : -1;
}

// The icons are all read first, then added in one call: both go faster a page at a time, on two
// threads. A hero whose icon is missing gets no picture and no place in the image list.
void FillGrid(AppState& app, const std::vector<HeroGridEntry>& entries, bool allHeroes) {
  Toolkit& ui = app.ui();
  const ControlId grid = app.main.heroGrid;
  ui.SetVisible(app.main.searchNote, false);
  SetUpGrid(app, allHeroes);
  // A hero whose key is no plain name has no icon file to read.
  std::vector<Path> paths;
  std::vector<size_t> read;  // the entries whose icons are read, in order
  for (size_t i = 0; i < entries.size(); ++i) {
    if (Result<std::string> path = HeroIconPath(app.ProgramDir, entries[i].key)) {
      paths.emplace_back(*path);
      read.push_back(i);
    }
  }
  std::vector<std::string> icons = ReadFilesBytes(paths);
  std::vector<bool> hasIcon(entries.size(), false);
  for (size_t r = 0; r < read.size(); ++r) hasIcon[read[r]] = !icons[r].empty();
  std::erase_if(icons, [](const std::string& icon) { return icon.empty(); });
  const std::vector<int> iconImages = ui.AddImages(app.HeroIconList, icons, kIconCell.size());
  size_t nextIcon = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const HeroGridEntry& e = entries[i];
    const int item = ui.AppendItem(grid);
    ui.SetCellText(grid, item, 1, e.name);
    if (hasIcon[i]) ui.SetCellPicture(grid, item, 2, app.HeroIconList, iconImages[nextIcon++]);
    ui.SetCellText(grid, item, 3, std::to_string(e.record));
    if (allHeroes && e.applied) ui.SetCellPicture(grid, item, 4, app.HeroIconList, app.HeroBadgeImage);
    app.HeroGridRecords.push_back(e.record);
  }
  ui.Redraw(grid);
}

constexpr std::string_view kWeeklyFreeSlot = "weekly free heroes";

struct FreeHero {
  std::string key;
  std::string icon;  // empty when the program folder has none
};

// On the UI thread: the strip with the heroes the worker found.
void ShowWeeklyFree(AppState& app, const std::vector<FreeHero>& heroes) {
  Toolkit& ui = app.ui();
  const ControlId strip = app.main.freeHeroList;
  ui.ClearImages(app.FreeHeroIconList);
  ui.ClearList(strip);
  ui.SetItemSize(strip, kFreeHeroCell.width, kFreeHeroCell.height);
  ui.SetItemGap(strip, 5);
  // The icon lies over the key, so the key shows only where the icon is missing.
  ui.DefineTextCell(strip, kFreeHeroCell, "", 9, kSkinText, TextAlign::Center);
  ui.DefinePictureCell(strip, kFreeHeroCell, true);
  for (const FreeHero& hero : heroes) {
    const int item = ui.AppendItem(strip);
    ui.SetCellText(strip, item, 1, hero.key);
    if (!hero.icon.empty())
      ui.SetCellPicture(strip, item, 2, app.FreeHeroIconList,
                        ui.AddImage(app.FreeHeroIconList, hero.icon, kFreeHeroCell.size()));
  }
  ui.Redraw(strip);
}

// The category buttons tell what the grid shows: button 1 every hero, 2 to 7 their role, none
// (0) a search's result, which is no category.
void ShowPressedCategory(AppState& app, int pressed) {
  for (int b = 1; b <= 7; ++b) app.ui().SetPressed(app.main.categoryButtons[static_cast<size_t>(b - 1)], b == pressed);
}

// The page switch part of a category or search click: page 1 with its marker, panels away.
void ShowHeroPage(AppState& app) {
  app.ui().SetCurrentPage(app.main.tab, 1);
  SetPage(app, kPageMarkerTop);
}

}  // namespace

void FillAllHeroes(AppState& app) {
  app.ui().SetFocus(app.main.heroGrid);
  FillGrid(app, AllHeroEntries(app.heroes), /*allHeroes=*/true);
  ShowPressedCategory(app, 1);
}

void FillCategory(AppState& app, HeroField role) {
  app.ui().SetFocus(app.main.heroGrid);
  FillGrid(app, RoleHeroEntries(app.heroes, role), /*allHeroes=*/false);
  for (size_t r = 0; r < kHeroRoles.size(); ++r) {
    if (kHeroRoles[r].field == role) ShowPressedCategory(app, static_cast<int>(r) + 2);
  }
}

void SearchHeroes(AppState& app) {
  Toolkit& ui = app.ui();
  const std::string text = ui.Text(app.main.searchBox);
  if (IsEmptyHeroSearch(text)) {
    ui.SetText(app.main.searchBox, "");
    ui.SetFocus(app.main.searchBox);
    return;
  }
  const std::vector<HeroGridEntry> found = MatchingHeroEntries(app.heroes, text);
  FillGrid(app, found, /*allHeroes=*/false);
  ShowPressedCategory(app, 0);
  if (!found.empty()) {
    ui.SetFocus(app.main.heroGrid);
    return;
  }
  // The window says so in place, and the box keeps the text to be corrected.
  ui.SetText(app.main.searchNote, SearchNoResultText());
  ui.SetVisible(app.main.searchNote, true);
  ui.SetFocus(app.main.searchBox);
}

const std::string& SearchNoResultText() { return GBK("没有找到匹配的英雄"); }

void HeroGridItemActivated(AppState& app, int item) {
  // While the skin panel is out, the shield keeps clicks from the grid, and so does this Enter.
  if (SkinPanelShown(app)) return;
  OpenSkinPanel(app, item);
}

void CategoryButtonClicked(AppState& app, int button) {
  Toolkit& ui = app.ui();
  ui.SetTop(app.main.marker, kPageMarkerTop);
  ui.SetCurrentPage(app.main.tab, 1);
  if (button == 1)
    FillAllHeroes(app);
  else
    FillCategory(app, kHeroRoles[static_cast<size_t>(button - 2)].field);
  ShowPressedCategory(app, button);
  // A search shown before is gone: the box shows its prompt again.
  ui.SetText(app.main.searchBox, HeroSearchPrompt());
  SetPage(app, kPageMarkerTop);
}

void SearchButtonClicked(AppState& app) {
  ShowHeroPage(app);
  SearchHeroes(app);
}

void SearchBoxKeyPressed(AppState& app, int keyCode) {
  if (keyCode == 13) SearchHeroes(app);
}

void SearchBoxClicked(AppState& app) { app.ui().SetText(app.main.searchBox, ""); }

void FillWeeklyFree(AppState& app) {
  app.workers.StartInSlot(kWeeklyFreeSlot, [&app](std::stop_token stop) { WeeklyFreeWorker(app, stop); });
}

void WeeklyFreeWorker(AppState& app, const std::stop_token& stop) {
  const std::string script = app.settings.freeHeroScript.empty()
                                 ? std::string()
                                 : app.services.FetchOnWorker()(app.settings.freeHeroScript, stop);
  std::vector<FreeHero> heroes;
  for (std::string& key : WeeklyFreeHeroKeys(script)) {
    const Result<std::string> icon = HeroIconPath(app.ProgramDir, key);
    heroes.push_back({std::move(key), icon ? ReadFileBytes(*icon) : std::string()});
  }
  HandOverFromSlot(app, kWeeklyFreeSlot, stop, [&app, heroes = std::move(heroes)] { ShowWeeklyFree(app, heroes); });
}

}  // namespace talvane
