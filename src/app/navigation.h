#pragma once
// The main window's page switch, the orange page marker, the menu and the collapse button's flashing.

#include "app/app_state.h"

namespace talvane {

// The marker's top for page p: 70 + 45 × p.
int MarkerTopOfPage(int page);

// Marker to `markerTop`, HomePanel hidden, BoardPanel destroyed.
void SetPage(AppState& app, int markerTop);

// The user chose page p of the main tab control.
void PageChanged(AppState& app, int page);

// MainMenu's items: 1 "游戏设置", 2 "官方网站", 3 "撤销" (app/undo_change.h), 4 "故障诊断".
void MenuItemChosen(AppState& app, int item);

// A tick of 闪烁按钮时钟: the collapse button steps to its next frame.
void FlashTimerTick(AppState& app);

// The three frames of the collapse button's arrow, as PNG bytes (frame 1 to 3), drawn for a
// screen of `pixelRatio` (Toolkit::PixelRatio).
const std::string& CollapseButtonFrame(int frame, int pixelRatio = 1);

}  // namespace talvane
