#pragma once
// talvane-cli's hero table commands.

#include <string>

#include "cli/command.h"
#include "heroes/hero_table.h"

namespace talvane::cli {

// heroes [--json] [--program-dir DIR]: every record of cc.edb with its number and fields.
// heroes find TEXT | role ROLE [--json] [--program-dir DIR]: the records that view of the hero grid
// lists, in its order ({"records":[n,…]}); a search that finds no hero exits 1, saying so on
// standard error (with --json after printing {"records":[]}).
int HeroesCommand(const Args& args);

// Opens the program folder's cc.edb with its settings' password; a damaged file is told on stderr.
bool OpenProgramHeroTable(const std::string& programDir, HeroTable& table);

// herodb build SOURCE OUT [--program-dir DIR]: builds cc.edb from the roster source, keyed with the
// password of the program folder's settings file.
int HeroDbCommand(const Args& args);

}  // namespace talvane::cli
