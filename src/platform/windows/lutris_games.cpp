// Lutris runs on Linux only: on Windows no game manager's files name the game's folder.
#include "platform/lutris.h"

namespace talvane {

LutrisGames ReadLutrisGames() { return {}; }

}  // namespace talvane
