#pragma once
// talvane-cli's hero table commands.

#include "cli/command.h"

namespace talvane::cli {

// heroes [--json] [--program-dir DIR]: every record of cc.edb with its number and fields.
int HeroesCommand(const Args& args);

// herodb build SOURCE OUT [--program-dir DIR]: builds cc.edb from the roster source, keyed with the
// password of the program folder's settings file.
int HeroDbCommand(const Args& args);

}  // namespace talvane::cli
