#pragma once
// pz.ini in ProgramDir: the skins applied through the program, one line per hero in section "s",
// hero key = the applied skin's number from 1 in decimal. It says the same as each hero's
// AppliedSkin; a hero without a line has its default skin unless AppliedSkin says otherwise.

#include <string>
#include <string_view>

namespace talvane {

// ProgramDir\pz.ini.
std::string AppliedSkinsPath(std::string_view programDir);

// The hero's value as the file holds it; the empty text when the file or the hero's line is missing.
std::string ReadAppliedSkinValue(std::string_view programDir, std::string_view heroKey);

// Records `skin` for the hero, creating the file on its first write.
bool WriteAppliedSkinValue(std::string_view programDir, std::string_view heroKey, int skin);

// Clearing every skin deletes the file. True when no pz.ini is left.
bool DeleteAppliedSkins(std::string_view programDir);

}  // namespace talvane
