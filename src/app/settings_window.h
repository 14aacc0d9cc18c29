#pragma once
// SettingsWindow: where the user picks the game folder by hand. The choice is kept in lj.ini in
// ProgramDir and takes effect at once.

#include "app/app_state.h"

namespace talvane {

// Builds the window and runs it modally, owned by MainWindow; returns when it has closed.
void OpenSettingsWindow(AppState& app);

}  // namespace talvane
