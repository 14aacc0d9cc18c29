#pragma once
// The skin panel 英雄皮肤底部框架 of one hero: it slides in over the hero grid, lists the hero's
// skins with their thumbnails, shows the picked skin's name and splash, and carries the apply
// button; and the clear button 清除所有皮肤 beside the search box.

#include <stop_token>

#include "app/app_state.h"
#include "packs/clear_summary.h"

namespace talvane {

// The panel's left edge: at rest outside the page (design 1016; 1032 after a slide-out), open at
// 168, moving in 16-pixel steps.
inline constexpr int kSkinPanelOpenLeft = 168;
inline constexpr int kSkinPanelRestLeft = 1016;
inline constexpr int kSkinPanelStep = 16;

// A click on grid item n: the hero becomes CurrentHero, PickedSkin 0, the list is built, the panel
// starts to slide in.
void OpenSkinPanel(AppState& app, int item);

// The skin list of CurrentHero: its names (with the configuration's extra names), the thumbnails
// the cache holds, the applied skin marked and shown. The pictures the cache lacks are fetched on
// a worker and shown as each arrives (the cell and the preview stay empty until then); a newer
// list, or the panel's closing, stops that worker and drops what it still brings.
void BuildSkinList(AppState& app);

// A click on skin item a, or Enter on it.
void PickSkin(AppState& app, int item);

// Whether the panel is out: open, sliding in, or sliding out and not yet away.
bool SkinPanelShown(AppState& app);

// Esc in MainWindow: a panel that is out closes as its close button closes it; otherwise nothing.
void MainWindowCancelPressed(AppState& app);

// The slide timers' ticks, and the close button. Closing while the panel slides in turns it round
// where it stands: the two slide timers never run at once. Closing stops the pictures' worker.
void ExpandTimerTick(AppState& app);
void CollapseTimerTick(AppState& app);
void CollapseButtonClicked(AppState& app);

// 应用皮肤按钮, by ApplyButtonMode: "1" applies, "2" does nothing, anything else opens the item shop.
void ApplyButtonClicked(AppState& app);

// Records the picked skin (or, with none picked, the hero's pz.ini value or the default skin),
// moves the marks in the list and puts the badge on the hero's grid item.
void ApplySkin(AppState& app);

// The question 清除所有皮肤 asks first (GBK): how many heroes go back to their default skin, and
// how many installed packs of each kind are deleted.
std::string ClearQuestionText(const ClearSummary& summary);

// 清除所有皮肤: every hero back to its default skin, pz.ini deleted and the game folder back to
// its stock package list, on a worker (the stock list comes from the network); then, on the UI
// thread, the grid refilled and "清除完成！" to end. A click while a clearing runs does nothing.
void ClearAllSkins(AppState& app);

// The clearing worker's work; its end is handed to the UI thread.
void ClearSkinsWorker(AppState& app, const std::stop_token& stop);

}  // namespace talvane
