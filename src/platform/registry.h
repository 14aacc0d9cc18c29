#pragma once
// Text values of HKEY_LOCAL_MACHINE, read from the registry files of the Wine prefixes on this
// machine (system.reg). A 32-bit program on 64-bit Windows sees the Wow6432Node view of SOFTWARE;
// both views are looked in, that one first.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane {

struct RegistryText {
  std::string value;             // GBK
  std::filesystem::path prefix;  // the Wine prefix whose registry holds it
};

// The prefixes are looked in in two turns: first the player's own ($WINEPREFIX, ~/.wine), then the
// ones that game managers keep in their folders (Lutris' ~/Games/*, the bottles of Bottles). The
// game search reads Lutris' own game files between the two (lutris.h). On Windows the first turn is
// the system's registry and the second has nothing.
enum class PrefixTurn { PlayersOwn, GameManagers };

// The value of `valueName` under HKEY_LOCAL_MACHINE\<keyPath> (e.g. "SOFTWARE\Tencent\LOL"), from
// the first prefix of WinePrefixesToSearch() that holds it; nothing when none does or it is empty.
std::optional<RegistryText> ReadMachineRegistryText(std::string_view keyPath, std::string_view valueName);
// The same in the prefixes of one turn only.
std::optional<RegistryText> ReadMachineRegistryText(std::string_view keyPath, std::string_view valueName,
                                                    PrefixTurn turn);
// The same in one prefix (one that a game manager's file names); nothing on Windows, which has none.
std::optional<RegistryText> ReadPrefixRegistryText(const std::filesystem::path& prefix, std::string_view keyPath,
                                                   std::string_view valueName);

// The prefixes looked in, in order: $WINEPREFIX, ~/.wine, then the prefixes of Lutris (~/Games/*)
// and Bottles (its bottles folders) that hold a registry; each once.
std::vector<std::filesystem::path> WinePrefixesToSearch();
std::vector<std::filesystem::path> WinePrefixesToSearch(PrefixTurn turn);

// The string value from the text of one system.reg file (UTF-8 result; empty when missing). Key
// names match without ASCII letter case; the file's escapes (\\, \", \n, \xXXXX, octal) are decoded,
// and the two \x escapes of a UTF-16 surrogate pair make one character.
std::string RegistryFileValue(std::string_view regFileText, std::string_view keyPath, std::string_view valueName);

}  // namespace talvane
