#pragma once
// talvane-cli's skin commands: what the skin panel lists, applying a skin, clearing every skin,
// and the weekly free heroes.

#include "cli/command.h"

namespace talvane::cli {

// KEY names a hero by its key in any letter case ("annie"), its name or title ("安妮") or its
// whole display name; a KEY that names none is refused (exit 2) with the nearest heroes. The
// configuration page that adds the heroes' extra skin names is --config SOURCE, which must be had,
// else the page the settings name, without which the skins are the hero table's alone.

// skins KEY [--config SOURCE] [--fetch] [--json] [--program-dir DIR]: the hero's skin names, its
// applied skin and its picture files; --fetch first fetches the missing pictures as the panel does.
int Skins(const Args& args);

// apply KEY SKIN [--config SOURCE] [--program-dir DIR] [--game-root DIR]: records SKIN (1 = the
// default skin) for the hero as the apply button does. An unknown key or a skin outside the hero's
// list is refused (exit 2) and nothing is written.
int Apply(const Args& args);

// clear-skins [--yes] [--stock-source SOURCE] [--program-dir DIR] [--game-root DIR]: every hero
// back to its default skin and the game folder back to stock, as the clear button does. On a
// terminal it first tells what goes (SummarizeClear, packs/clear_summary.h) and asks; --yes does
// not ask, and without it a standard input that is no terminal is refused (exit 2).
int ClearSkins(const Args& args);

// free SOURCE [--json]: the hero keys the weekly free strip shows, from the script's address or file.
int Free(const Args& args);

}  // namespace talvane::cli
