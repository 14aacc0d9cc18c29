#include <array>
#include <cstdio>

#include "app/version.h"
#include "cli/command.h"
#include "cli/hero_commands.h"
#include "cli/terminal.h"
#include "text/marker_text.h"

namespace talvane::cli {
namespace {

int Help(const Args&);

int Version(const Args&) {
  PrintText(JoinText("Talvane ", kOwnVersion, "\n"));
  return 0;
}

constexpr std::array kCommands{
    Command{"help", "", "show this list", Help},
    Command{"version", "", "print the program's version", Version},
    Command{"heroes", "[--json] [--program-dir DIR]", "list every record of the hero table", HeroesCommand},
    Command{"herodb", "build SOURCE OUT [--program-dir DIR]", "build cc.edb from the hero roster source", HeroDbCommand},
};

int Help(const Args&) {
  std::printf("Usage: talvane-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
  for (const Command& c : kCommands) {
    std::string head = std::string(c.name);
    if (!c.usage.empty()) head += " " + std::string(c.usage);
    std::printf("  %-28s %.*s\n", head.c_str(), static_cast<int>(c.summary.size()), c.summary.data());
  }
  std::printf("\nTexts are printed as UTF-8.\n");
  return 0;
}

}  // namespace

std::span<const Command> Commands() { return kCommands; }

int Main(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") return Help({});
  for (const Command& c : kCommands) {
    if (c.name == args[0]) return c.run(Args(args.begin() + 1, args.end()));
  }
  std::fprintf(stderr, "talvane-cli: unknown command '%s' (see talvane-cli --help)\n", args[0].c_str());
  return 2;
}

}  // namespace talvane::cli
