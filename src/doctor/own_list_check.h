#pragma once
// How the package list differs from the game's own: the list the game itself wrote, kept aside the
// first time the program changed the folder (game/game_own_list.h), against Game\ClientZips.txt as
// it stands.

#include "doctor/doctor_report.h"
#include "platform/path.h"

namespace talvane {

// The doctor's row "game's own list": OK when the list holds the game's own lines (the program's
// "Logz\" lines beside them are its own), WARN when a line of the game's is gone or a line that is
// neither the game's nor the program's was added, NOT KNOWN while no copy is kept.
DoctorCheck CheckListAgainstGameOwnList(const Path& gameRoot);

}  // namespace talvane
