#pragma once
// The windows beside MainWindow: the news window, the home and message-board panels laid over the
// main tab control's content area, and the start-game button.

#include "app/app_state.h"

namespace talvane {

inline constexpr int kPanelWidth = 848;
inline constexpr int kPanelHeight = 496;

// Places a panel at MainWindow's left + 168 and top + 112.
void PlacePanel(AppState& app, ControlId panel);

// HomePanel: made, placed, shown; shows SiteBase + "vip/zixun/z.php".
void CreateHomePanel(AppState& app);
// BoardPanel: made anew, placed, shown; shows the message-board address.
void CreateBoardPanel(AppState& app);
void DestroyBoardPanel(AppState& app);
// NewsWindow at the bottom right of the screen, showing the kept news address.
void CreateNewsWindow(AppState& app);

// The start-game button: opens GameRoot\TCLS\Client.exe; a missing launcher changes nothing.
void LaunchGame(AppState& app);

}  // namespace talvane
