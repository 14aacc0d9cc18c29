#include <array>
#include <cstdio>

#include "cli/command.h"
#include "cli/demo_commands.h"
#include "cli/game_commands.h"
#include "cli/hero_commands.h"
#include "cli/net_commands.h"
#include "cli/pack_commands.h"
#include "cli/remote_commands.h"
#include "cli/skin_commands.h"
#include "cli/terminal.h"
#include "settings/version.h"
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
    Command{"fetch",
            "URL [--method N] [--post TEXT] [--cookie TEXT] [--header LINE]... [--no-redirect] [--proxy HOST:PORT] "
            "[--json]",
            "make one HTTP request and print the body (or every result as JSON)", Fetch},
    Command{"resolve", "URL [--json]", "find a pack page's download link and store its cookies", Resolve},
    Command{"download", "URL TARGET", "download a pack into a file, with progress", Download},
    Command{"config", "SOURCE [--exe NAME] [--hero KEY] [--json]",
            "the remote configuration's values from a page address or file", Config},
    Command{"stock", "SOURCE", "the game's stock package list from a stock list page", Stock},
    Command{"catalogue", "SOURCE --kind zzpf|ditu|jiem|qita|yanp [--json] | check SOURCE [--json]",
            "one kind's pack records, or check every record's name, preview and pack (exit 1 on a problem)", Catalogue},
    Command{"packs",
            "list KIND --config SOURCE [--json] | install KIND N --config SOURCE | remove KIND N | import FILE "
            "[--program-dir DIR] [--game-root DIR]",
            "a kind's pack list (fetching missing previews); install, remove or import a pack", Packs},
    Command{"game-root", "", "where the game folder is found, and from what", GameRoot},
    Command{"mount", "withdraw|restore|cut|stock|add FILE MATCH|remove MATCH --game-root DIR [--stock-source SOURCE]",
            "the package list operations on a game folder", Mount},
    Command{"watch", "[--once] [--pack-switch VALUE] --game-root DIR",
            "the game watcher's check, every 9000 ms (or once)", Watch},
    Command{"heroes", "[find TEXT | role ROLE] [--json] [--program-dir DIR]",
            "list every record of the hero table, or the records a search or a role shows", HeroesCommand},
    Command{"skins", "KEY [--config SOURCE] [--fetch] [--json] [--program-dir DIR]",
            "a hero's skin names, applied skin and pictures (--fetch: the missing ones first)", Skins},
    Command{"apply", "KEY SKIN [--config SOURCE] [--program-dir DIR] [--game-root DIR]",
            "apply skin SKIN (1 = default) to a hero", Apply},
    Command{"clear-skins", "[--stock-source SOURCE] [--program-dir DIR] [--game-root DIR]",
            "every hero back to its default skin, the game folder back to stock", ClearSkins},
    Command{"free", "SOURCE [--json]", "the weekly free heroes from the free-heroes script", Free},
    Command{"herodb", "build SOURCE OUT [--program-dir DIR]", "build cc.edb from the hero roster source",
            HeroDbCommand},
    Command{"demo", "game-folder DIR [--reset] | settings --port N [--program-dir DIR] [--game-folder DIR]",
            "make the sandbox game folder, or point the settings at the demo site", Demo},
};

int Help(const Args&) {
  std::printf("Usage: talvane-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
  for (const Command& c : kCommands) {
    std::string head = std::string(c.name);
    if (!c.usage.empty()) head += " " + std::string(c.usage);
    // A long usage gets a line of its own, the summary below it.
    if (head.size() > 28)
      std::printf("  %s\n  %-28s", head.c_str(), "");
    else
      std::printf("  %-28s", head.c_str());
    std::printf(" %.*s\n", static_cast<int>(c.summary.size()), c.summary.data());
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
