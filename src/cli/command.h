#pragma once
// talvane-cli's commands: one table names them all (commands.cpp).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::cli {

// Arguments as the terminal gave them (UTF-8), without the program and command names.
using Args = std::vector<std::string>;

// Whom a command serves; --help lists the groups in this order, each under its heading.
enum class CommandGroup { Player, Publisher, About };

struct Command {
  CommandGroup group;
  std::string_view name;
  std::string_view usage;    // the arguments, for --help
  std::string_view summary;  // one line, for --help
  int (*run)(const Args& args);
  std::string_view details = {};  // what `COMMAND --help` adds: the arguments' meaning, what it changes
};

// Every command, in the order --help lists them: the player's first.
std::span<const Command> Commands();

// Runs talvane-cli with its whole argument list (argv[1...]).
int Main(const Args& args);

}  // namespace talvane::cli
