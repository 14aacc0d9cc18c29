#pragma once
// Page 1 of MainWindow: the hero grid 英雄图标框 with its three views (every hero, one role, a
// search), the seven category buttons and the search box above it, and the weekly free heroes strip
// along the bottom of the window.

#include <stop_token>

#include "app/app_state.h"
#include "heroes/hero_fields.h"

namespace talvane {

// Each fill hides the note of a search that found nothing and presses the category button of what
// the grid then shows (英雄类型按钮1 for every hero, that role's button, none for a search),
// releasing the others.

// The grid with every hero, in record order; a hero with an applied skin carries the badge.
void FillAllHeroes(AppState& app);

// The grid with the heroes whose role field (kRoleFighter to kRoleSupport) is 1; no badges.
void FillCategory(AppState& app, HeroField role);

// The grid with the heroes the search box's text finds (by display name, key in any letter case,
// or pinyin: HeroMatchesSearch), the grid focused. The prompt "搜索英雄" or an empty box only
// empties and focuses the box. No match leaves the grid empty with the note
// SearchNoResultText() over it, and the box focused with the text still in it; no message box.
void SearchHeroes(AppState& app);
const std::string& SearchNoResultText();  // "没有找到匹配的英雄" (GBK)

// Enter on the grid's current item: the skin panel opens as a click on the item opens it; while
// the panel is out nothing happens, as a click cannot reach the grid then.
void HeroGridItemActivated(AppState& app, int item);

// 英雄类型按钮1 (every hero) to 英雄类型按钮7: page 1 with its marker, the grid filled, that button
// pressed and the others released, the search box back to its prompt, the browser panels away.
void CategoryButtonClicked(AppState& app, int button);

// 搜索按钮: page 1 with its marker and the browser panels away, then the search.
void SearchButtonClicked(AppState& app);

// 搜索英雄编辑框: Enter (key code 13) searches; a click empties the box.
void SearchBoxKeyPressed(AppState& app, int keyCode);
void SearchBoxClicked(AppState& app);

// 周免英雄图标框, filled once at start from the free-heroes script: fetched on a worker, which hands
// the keys and their icons to the UI thread; a fetch that fails leaves the strip empty and says
// nothing. A newer fill stops an older one still fetching.
void FillWeeklyFree(AppState& app);

// The worker's part of FillWeeklyFree.
void WeeklyFreeWorker(AppState& app, const std::stop_token& stop);

}  // namespace talvane
