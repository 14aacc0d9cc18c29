#pragma once
// How the package list differs from the game's own: the list the game itself wrote, kept aside,
// against Game\ClientZips.txt as it stands.

#include "doctor/doctor_report.h"
#include "platform/path.h"

namespace talvane {

// The doctor's row "game's own list".
// FIXME: the kept copy of the game's own ClientZips.txt and the core's comparison with it are not
// built yet; until they are, this row says NOT KNOWN and names no difference.
DoctorCheck CheckListAgainstGameOwnList(const Path& gameRoot);

}  // namespace talvane
