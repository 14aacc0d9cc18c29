#pragma once
// Page 1 of MainWindow: the hero grid 英雄图标框 with its three views (every hero, one role, a
// search), the seven category buttons and the search box above it, and the weekly free heroes strip
// along the bottom of the window.

#include <stop_token>

#include "app/app_state.h"
#include "heroes/hero_fields.h"

namespace talvane {

// The grid with every hero, in record order; a hero with an applied skin carries the badge.
void FillAllHeroes(AppState& app);

// The grid with the heroes whose role field (kRoleFighter to kRoleSupport) is 1; no badges.
void FillCategory(AppState& app, HeroField role);

// The grid with the heroes whose display name holds the search box's text (letter case counts).
// The prompt "搜索英雄" or an empty box only empties and focuses the box; no match says so and
// falls back to every hero.
void SearchHeroes(AppState& app);

// 英雄类型按钮1 (every hero) to 英雄类型按钮7: page 1 with its marker, the grid filled, that button
// pressed and the others released, the browser panels away.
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
