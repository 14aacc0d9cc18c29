#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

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
    Command{"help", "", "show this list", Help, "talvane-cli COMMAND --help tells more of one command."},
    Command{"version", "", "print the program's version", Version},
    Command{"fetch",
            "URL [--method N] [--post TEXT] [--cookie TEXT] [--header LINE]... [--no-redirect] [--proxy HOST:PORT] "
            "[--json]",
            "make one HTTP request and print the body (or every result as JSON)", Fetch,
            "Makes the request the program makes for its pages: --method 0 is GET, 1 POST (with --post\nas the body). "
            "Prints the body; --json prints the status, the headers and the body. Exits 1 when\nno answer came, and, "
            "without --json, when the answer's status is an error (400 or above)."},
    Command{"resolve", "URL [--json]", "find a pack page's download link and store its cookies", Resolve,
            "For a file host's download page: reads the page, prints the download link found in it and stores\nthe "
            "page's two cookies for this process. A URL holding \".zip\" is printed as it is. Exits 1 when\nthe page "
            "cannot be had or holds no download link (what was found is printed all the same)."},
    Command{"download", "URL TARGET", "download a pack into a file, with progress", Download,
            "Streams URL into TARGET (replaced only once the whole body has arrived) with a progress line.\nA URL "
            "without \".zip\" is a file host's page: its link is found as resolve finds it and downloaded\nwith the "
            "page's cookies. Exits 1, leaving no partial file, when the page holds no link or the\ndownload fails."},
    Command{"config", "SOURCE [--exe NAME] [--hero KEY] [--json]",
            "the remote configuration's values from a page address or file", Config,
            "SOURCE is the configuration page's address or a saved copy. Prints its values as the program\nreads them; "
            "--exe and --hero pick the edition text and the extra skin names to show."},
    Command{"stock", "SOURCE", "the game's stock package list from a stock list page", Stock,
            "SOURCE is the stock list page's address or a saved copy. Prints the package list the game ships."},
    Command{
        "catalogue", "SOURCE --kind zzpf|ditu|jiem|qita|yanp [--json] | check SOURCE [--json]",
        "one kind's pack records, or check every record's name, preview and pack (exit 1 on a problem)", Catalogue,
        "SOURCE is the configuration page's address or a saved copy. Lists one kind's records as the\npack page shows "
        "them. \"check\" downloads every record's preview and pack into a temporary folder\n(removed afterwards), "
        "prints one line per problem and a summary, and exits 1 when there is one.\nNo game folder is touched."},
    Command{"packs",
            "list KIND --config SOURCE [--json] | install KIND N --config SOURCE | remove KIND N | import FILE "
            "[--program-dir DIR] [--game-root DIR]",
            "a kind's pack list (fetching missing previews); install, remove or import a pack", Packs,
            "KIND is zzpf (custom hero skins), ditu (maps), jiem (interface skins), qita (other packs) or yanp\n(ward "
            "skins); N is the record number. install downloads the pack into the game's Logz folder and\nnames it in "
            "ClientZips.txt in the place of the kind's earlier pack; remove deletes the pack file\nonly; import copies "
            "FILE (its name must hold \".zip\") into Logz and names it in ClientZips.txt."},
    Command{"game-root", "[--program-dir DIR]", "where the game folder is found, and from what", GameRoot,
            "Prints the game folder the program would use and how it was found; exits 1 when none is found."},
    Command{
        "mount", "withdraw|restore|cut|stock|add FILE MATCH|remove MATCH --game-root DIR [--stock-source SOURCE]",
        "the package list operations on a game folder", Mount,
        "Works on DIR\\Game\\ClientZips.txt, the game's package list. A program line is one that holds \"Logz\\\".\n  "
        "withdraw  moves the program's lines into DIR\\Cross\\Teni.txt (the stash)\n  restore   puts the stashed lines "
        "back and deletes the stash\n  cut       removes every line from the first program line on\n  add FILE MATCH  "
        "names the package Logz\\FILE: replaces the first line that holds MATCH (the text\n            that identifies "
        "a program line, such as Logz\\ditu for the maps), or appends a line\n  remove MATCH    removes the first line "
        "that holds MATCH\n  stock     DELETES the Logz folder with every pack in it and the stash, and writes the "
        "stock\n            list from --stock-source (without it, only the program's lines are taken out)"},
    Command{"watch", "[--once] [--pack-switch VALUE | --config SOURCE] [--program-dir DIR] --game-root DIR",
            "the game watcher's check, every 9000 ms (or once)", Watch,
            "Checks every 9000 ms whether the match client runs; the fifth sighting moves the program's lines\ninto "
            "the stash and ends the watch. Unless the pack switch is 1, every tick also cuts the program's\nlines "
            "from the list. The switch is --pack-switch VALUE, else the remote configuration's, as the\nwindow reads "
            "it: from --config SOURCE, else from the page the program folder's settings name. A\nconfiguration that "
            "cannot be had counts as the switch off, as in the window (standard error says so).\n"
            "Each check prints one line, \"tick: match client found (seen N), ...\" or \"tick: match client not\n"
            "found (seen N), ...\"; a match client under Wine is asked of its Wine at the check itself, which\n"
            "waits for the answer (up to 5 s). --once makes one check, prints its line and exits 0."},
    Command{"heroes", "[find TEXT | role ROLE] [--json] [--program-dir DIR]",
            "list every record of the hero table, or the records a search or a role shows", HeroesCommand,
            "Reads the hero table (cc.edb) of the program folder."},
    Command{"skins", "KEY [--config SOURCE] [--fetch] [--json] [--program-dir DIR]",
            "a hero's skin names, applied skin and pictures (--fetch: the missing ones first)", Skins,
            "KEY is the hero's key, as in the hero table's \"英文名\". --config adds the extra skin names of "
            "the\nconfiguration page."},
    Command{"apply", "KEY SKIN [--config SOURCE] [--program-dir DIR] [--game-root DIR]",
            "apply skin SKIN (1 = default) to a hero", Apply,
            "Records SKIN for the hero in the hero table and pz.ini, and takes the custom hero skin pack's\nline out "
            "of the game's package list, as the apply button does."},
    Command{"clear-skins", "[--stock-source SOURCE] [--program-dir DIR] [--game-root DIR]",
            "every hero back to its default skin, the game folder back to stock", ClearSkins,
            "Every hero back to skin 1, pz.ini DELETED, and the game folder back to stock: the Logz folder\nwith every "
            "pack in it is DELETED and the package list becomes the stock list of --stock-source."},
    Command{"free", "SOURCE [--json]", "the weekly free heroes from the free-heroes script", Free,
            "SOURCE is the free-heroes script's address or a saved copy."},
    Command{"herodb", "build SOURCE OUT [--program-dir DIR]", "build cc.edb from the hero roster source", HeroDbCommand,
            "Builds the encrypted hero table OUT from the roster SOURCE, with the settings' password."},
    Command{"demo", "game-folder DIR [--reset] | settings --port N [--program-dir DIR] [--game-folder DIR]",
            "make the sandbox game folder, or point the settings at the demo site", Demo,
            "game-folder makes a sandbox game folder under DIR; settings writes talvane.ini and lj.ini of the\nprogram "
            "folder so that the program reads the demo site on 127.0.0.1:N."},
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

// `COMMAND --help`: the command's usage, its summary and what more it says of itself.
int CommandHelp(const Command& c) {
  std::printf("Usage: talvane-cli %.*s%s%.*s\n\n%.*s\n", static_cast<int>(c.name.size()), c.name.data(),
              c.usage.empty() ? "" : " ", static_cast<int>(c.usage.size()), c.usage.data(),
              static_cast<int>(c.summary.size()), c.summary.data());
  if (!c.details.empty()) std::printf("\n%.*s\n", static_cast<int>(c.details.size()), c.details.data());
  return 0;
}

namespace {

// What a command printed must have reached its standard output: one whose output went nowhere (a
// closed descriptor, a full disk, /dev/full) did not do what it was asked, whatever it did besides.
int WithOutputWritten(int code) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return code;
  const int error = errno;
  std::fprintf(stderr, "talvane-cli: cannot write the output: %s\n",
               error != 0 ? std::strerror(error) : "the output was refused");
  return code != 0 ? code : 1;
}

int Dispatch(const Args& args);

}  // namespace

int Main(const Args& args) { return WithOutputWritten(Dispatch(args)); }

namespace {

int Dispatch(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") return Help({});
  for (const Command& c : kCommands) {
    if (c.name != args[0]) continue;
    // Asked for help, a command never reads "--help" as one of its arguments.
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--help" || args[i] == "-h") return CommandHelp(c);
    }
    if (c.name == "help" && args.size() == 2) {
      for (const Command& asked : kCommands) {
        if (asked.name == args[1]) return CommandHelp(asked);
      }
    }
    return c.run(Args(args.begin() + 1, args.end()));
  }
  std::fprintf(stderr, "talvane-cli: unknown command '%s' (see talvane-cli --help)\n", args[0].c_str());
  return 2;
}

}  // namespace

}  // namespace talvane::cli
