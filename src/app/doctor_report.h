#pragma once
// The menu's 故障诊断: the doctor's checks (doctor/doctor.h) run on a worker, and their report is
// shown on the UI thread in a message box over the main window.

#include "app/app_state.h"

namespace talvane {

// The worker slot of the checks: choosing the item again while they run starts them anew.
inline constexpr std::string_view kDoctorSlot = "Doctor";

// The menu item chosen: starts the checks, in the game folder the program found and its own folder.
void DoctorMenuItemChosen(AppState& app);

}  // namespace talvane
