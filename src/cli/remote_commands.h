#pragma once
// talvane-cli's commands on the publisher's pages: config (the remote configuration's values),
// stock (the stock package list) and catalogue (one kind's pack records; `catalogue check` is the
// publisher's check of every record, in pack_commands.h).

#include "cli/command.h"

namespace talvane::cli {

int Config(const Args& args);
int Stock(const Args& args);
int Catalogue(const Args& args);

}  // namespace talvane::cli
