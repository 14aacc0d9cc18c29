#pragma once
// MainWindow: its layout and the wiring of its controls' events to their handlers.

#include "app/app_state.h"

namespace talvane {

inline constexpr int kMainWindowWidth = 1016;
inline constexpr int kMainWindowHeight = 678;

// The layout of a window owned by MainWindow.
WindowSpec OwnedWindowSpec(const AppState& app, std::string name, std::string title, int width, int height);

// Builds MainWindow hidden, with every control of its layout, its menu, timers and image lists,
// and connects the handlers. The caller shows it and runs StartupSequence.
void BuildMainWindow(AppState& app);

// The caption (UTF-8) of page 1..9 of the main tab control; the empty text for any other page.
std::string_view MainPageCaption(int page);

}  // namespace talvane
