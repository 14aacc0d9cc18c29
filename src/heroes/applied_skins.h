#pragma once
// pz.ini in ProgramDir: the skins applied through the program, one line per hero in section "s",
// hero key = the applied skin's number from 1 in decimal. It says the same as each hero's
// AppliedSkin; a hero without a line has its default skin unless AppliedSkin says otherwise.

#include <string>
#include <string_view>

#include "base/result.h"

namespace talvane {

// ProgramDir\pz.ini.
std::string AppliedSkinsPath(std::string_view programDir);

// The hero's value as the file holds it; the empty text when the file or the hero's line is
// missing. Fails when the file is there but cannot be read.
Result<std::string> ReadAppliedSkinValue(std::string_view programDir, std::string_view heroKey);

// Records `skin` for the hero, creating the file on its first write; every other hero's line stays.
Status WriteAppliedSkinValue(std::string_view programDir, std::string_view heroKey, int skin);

// Clearing every skin deletes the file. Succeeds when no pz.ini is left.
Status DeleteAppliedSkins(std::string_view programDir);

}  // namespace talvane
