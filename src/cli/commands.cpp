/*
 * Defines talvane-cli's command table and the path an invocation takes through it. Main passes the
 * whole argument list to Dispatch, which finds the entry named by the first argument, answers help
 * requests itself and otherwise calls the entry's run function with the remaining arguments.
 * WithOutputWritten then checks that standard output really took what was printed. The same table
 * drives PrintHelp's grouped list and CommandHelp's page for one command, so a command's name,
 * usage, summary and details are written in one place. Exit 2 marks a wrong call.
 */
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/command.h"
#include "cli/demo_commands.h"
#include "cli/doctor_command.h"
#include "cli/game_commands.h"
#include "cli/hero_commands.h"
#include "cli/history_commands.h"
#include "cli/net_commands.h"
#include "cli/pack_commands.h"
#include "cli/remote_commands.h"
#include "cli/skin_commands.h"
#include "cli/terminal.h"
#include "journal/journal.h"
#include "settings/version.h"
#include "text/marker_text.h"

namespace talvane::cli {
namespace {

// Declared ahead because kCommands takes its address for the help entry, while its body needs
// PrintHelp, which reads kCommands.
int Help(const Args&);

// Takes no arguments into account and always exits 0; the text is "Talvane " followed by
// kOwnVersion and a newline.
int Version(const Args&) {
  PrintText(JoinText("Talvane ", kOwnVersion, "\n"));
  return 0;
}

using enum CommandGroup;

// Order matters twice here. PrintHelp prints a heading each time the group changes, so one group's
// commands must stay together (Player, Publisher, About) or a heading would repeat. Dispatch also
// runs the first entry whose name matches, so a later duplicate name would never run. The details
// carry their own line breaks, since CommandHelp prints them as they stand.
constexpr std::array kCommands{
    // What a player runs, from a terminal or a launcher's scripts.
    Command{Player, "heroes", "[find TEXT | role ROLE] [--json] [--program-dir DIR]",
            "list every record of the hero table, or the records a search or a role shows", HeroesCommand,
            "Reads the hero table (cc.edb) of the program folder. find TEXT lists the heroes whose display\nname "
            "holds TEXT (安妮, 黑暗之女), as the search box does; a search that finds none exits 1.\nROLE is fighter, "
            "mage, assassin, tank, marksman or support."},
    Command{Player, "skins", "KEY [--config SOURCE] [--fetch] [--json] [--program-dir DIR]",
            "a hero's skin names, applied skin and pictures (--fetch: the missing ones first)", Skins,
            "KEY is the hero's key in any letter case (annie for Annie), its name or title (安妮, 黑暗之女)\nor its "
            "whole display name; one that names no hero is refused (exit 2) with the nearest keys.\nThe extra skin "
            "names of the configuration page are added: --config SOURCE, else the page the\nsettings (talvane.ini "
            "of the program folder) name."},
    Command{Player, "apply", "KEY SKIN [--config SOURCE] [--program-dir DIR] [--game-root DIR]",
            "apply skin SKIN (1 = default) to a hero", Apply,
            "Records SKIN for the hero in the hero table and pz.ini, and takes the custom hero skin pack's\nline out "
            "of the game's package list, as the apply button does. KEY names the hero as for skins;\nthe "
            "configuration page (--config SOURCE, else the settings' page) adds its extra skins."},
    Command{Player, "clear-skins", "[--yes] [--stock-source SOURCE] [--program-dir DIR] [--game-root DIR]",
            "every hero back to its default skin, the game folder back to stock", ClearSkins,
            "Every hero back to skin 1, pz.ini DELETED, and the game folder back to stock: the Logz folder\nwith every "
            "pack in it is DELETED and the package list becomes the stock list of --stock-source\n(else of the page "
            "the settings name). On a terminal it first tells what goes and asks; --yes\nclears without asking, and "
            "a script must give it (without a terminal to ask on, exit 2)."},
    Command{Player, "packs",
            "list KIND [--config SOURCE] [--json] | install KIND N [--config SOURCE] | remove KIND N | remove FILE | "
            "import FILE | installed [--json] | verify [--json] [--program-dir DIR] [--game-root DIR]",
            "a kind's pack list (fetching missing previews); install, remove or import a pack; what is installed; "
            "whether the packs are whole",
            Packs,
            "KIND is skins (zzpf, custom hero skins), maps (ditu), ui (jiem, interface skins), other (qita)\nor wards "
            "(yanp, ward skins); N is the record number. The catalogue is the configuration page's:\n--config SOURCE, "
            "else the page the settings (talvane.ini of the program folder) name. install\ndownloads the pack into "
            "the game's Logz folder and names it in ClientZips.txt in the place of\nthe kind's earlier pack; remove "
            "takes the pack's line out of ClientZips.txt (or out of the parked\nlines in Cross\\Teni.txt) and "
            "deletes the file, exit 1 when it is not installed; import copies\nFILE (its name must hold \".zip\") "
            "into Logz and names it in ClientZips.txt. remove FILE removes a pack by its file name, an\nimported one "
            "too. installed lists every pack line of ClientZips.txt and the parked lines: the\nkind (or imported), "
            "the file, listed or parked, whether the file is missing, and whether it is broken. verify checks\nevery "
            "listed or parked pack: OK, BROKEN (no whole zip: why), CHANGED (not the size or SHA-256\nrecorded when it "
            "was installed), MISSING or NOT RECORDED; exit 1 when one is broken, changed\nor missing."},
    Command{Player, "history", "[--json] [--program-dir DIR]",
            "every change the program made, numbered, with when and by what", History,
            "Lists the journal of changes to the game folder (ClientZips.txt, Cross\\Teni.txt, the packs in\nLogz) and "
            "to the program's own files (pz.ini, the applied skins in cc.edb), oldest first: the\nchange's number, "
            "its time (UTC), the command or window action that made it and what it changed.\nThe journal keeps "
            "about the last 200 changes (or 50 MB, the packs it keeps for an undo included)."},
    Command{Player, "undo", "[N] [--program-dir DIR]", "put back the state before change N (default: the last)", Undo,
            "Puts back what change N (see history) changed, byte for byte; later changes of the same files\nare "
            "undone first. Without N, the last change not yet undone. It refuses, changing nothing, when\na file "
            "has changed since in a way the journal cannot explain, and says which and why. The undo\nis itself a "
            "change of the journal, so undoing it puts the change back."},
    Command{Player, "game-root", "[--program-dir DIR]", "where the game folder is found, and from what", GameRoot,
            "Prints the game folder the program would use and how it was found; exits 1 when none is found."},
    Command{Player, "watch", "[--once] [--pack-switch VALUE | --config SOURCE] [--program-dir DIR] --game-root DIR",
            "the game watcher's check, every 9000 ms (or once)", Watch,
            "Checks every 9000 ms whether the match client runs; the fifth sighting moves the program's lines\ninto "
            "the stash and ends the watch. Unless the pack switch is 1, every tick also cuts the program's\nlines "
            "from the list. The switch is --pack-switch VALUE, else the remote configuration's, as the\nwindow reads "
            "it: from --config SOURCE, else from the page the program folder's settings name. A\nconfiguration that "
            "cannot be had counts as the switch off, as in the window (standard error says so).\n"
            "Each check prints one line, \"tick: match client found (seen N), ...\" or \"tick: match client not\n"
            "found (seen N), ...\"; a match client under Wine is asked of its Wine at the check itself, which\n"
            "waits for the answer (up to 5 s). --once makes one check, prints its line and exits 0."},
    Command{Player, "doctor", "[--json] [--program-dir DIR] [--game-root DIR]",
            "every check of the setup, each with its fix (exit 1 when one fails)", Doctor,
            "Checks, in this order: the game folder and how it was found (or DIR); under Wine, the prefix\nit lies "
            "in and whether `wine --version` answers; the registry entry InstallPath; the package\nlist "
            "Game\\ClientZips.txt (line ends, zero bytes, packs it names that are missing, packs in\nLogz it does "
            "not name); the stash Cross\\Teni.txt; the hidden attributes the program sets; cc.edb\nand pz.ini; the "
            "configuration page, and the watcher's listing of windows (both timed, bounded).\nEach prints OK, WARN, "
            "FAIL or NOT KNOWN with one line to fix it. Nothing is changed. Exits 1\nwhen a check FAILs, else 0; "
            "--json prints the same as an array of {check, state, detail, fix}."},
    Command{Player, "free", "SOURCE [--json]", "the weekly free heroes from the free-heroes script", Free,
            "SOURCE is the free-heroes script's address or a saved copy."},

    // What a publisher checks a site with, and what developers and tests drive the core with.
    Command{Publisher, "catalogue", "[SOURCE] --kind KIND [--json] | check [SOURCE] [--json]",
            "one kind's pack records, or check every record's name, preview and pack (exit 1 on a problem)", Catalogue,
            "SOURCE is the configuration page's address or a saved copy (or --config SOURCE; without\neither, the "
            "page the settings name). KIND is skins, maps, ui, other or wards (or its tag: zzpf,\nditu, jiem, qita, "
            "yanp). Lists one kind's records as the pack page shows them. \"check\"\ndownloads every record's preview "
            "and pack into a temporary folder (removed afterwards),\nprints one line per problem and a summary, and "
            "exits 1 when there is one. No game folder is\ntouched."},
    Command{Publisher, "config", "SOURCE [--exe NAME] [--hero KEY] [--json]",
            "the remote configuration's values from a page address or file", Config,
            "SOURCE is the configuration page's address or a saved copy. Prints its values as the program\nreads them; "
            "--exe and --hero pick the edition text and the extra skin names to show."},
    Command{Publisher, "stock", "SOURCE", "the game's stock package list from a stock list page", Stock,
            "SOURCE is the stock list page's address or a saved copy. Prints the package list the game ships."},
    Command{Publisher, "fetch",
            "URL [--method N] [--post TEXT] [--cookie TEXT] [--header LINE]... [--no-redirect] [--proxy HOST:PORT] "
            "[--json]",
            "make one HTTP request and print the body (or every result as JSON)", Fetch,
            "Makes the request the program makes for its pages: --method 0 is GET, 1 POST (with --post\nas the body). "
            "Prints the body; --json prints the status, the headers and the body. Exits 1 when\nno answer came, and, "
            "without --json, when the answer's status is an error (400 or above)."},
    Command{Publisher, "resolve", "URL [--json]", "find a pack page's download link and store its cookies", Resolve,
            "For a file host's download page: reads the page, prints the download link found in it and stores\nthe "
            "page's two cookies for this process. A URL holding \".zip\" is printed as it is. Exits 1 when\nthe page "
            "cannot be had or holds no download link (what was found is printed all the same)."},
    Command{Publisher, "download", "URL TARGET", "download a pack into a file, with progress", Download,
            "Streams URL into TARGET (replaced only once the whole body has arrived) with a progress line.\nA URL "
            "without \".zip\" is a file host's page: its link is found as resolve finds it and downloaded\nwith the "
            "page's cookies. Exits 1, leaving no partial file, when the page holds no link or the\ndownload fails."},
    Command{
        Publisher, "mount",
        "withdraw|restore|cut|stock|add FILE MATCH|remove MATCH --game-root DIR [--stock-source SOURCE]",
        "the package list operations on a game folder", Mount,
        "Works on DIR\\Game\\ClientZips.txt, the game's package list. A program line is one that holds \"Logz\\\".\n  "
        "withdraw  moves the program's lines into DIR\\Cross\\Teni.txt (the stash)\n  restore   puts the stashed lines "
        "back and deletes the stash\n  cut       removes every line from the first program line on\n  add FILE MATCH  "
        "names the package Logz\\FILE: replaces the first line that holds MATCH (the text\n            that identifies "
        "a program line, such as Logz\\ditu for the maps), or appends a line\n  remove MATCH    removes the first line "
        "that holds MATCH\n  stock     DELETES the Logz folder with every pack in it and the stash, and writes the "
        "stock\n            list from --stock-source; without it (or when it cannot be had) the game's own list the\n  "
        "          program kept the first time it changed DIR, else only the program's lines are taken out"},
    Command{Publisher, "herodb", "build SOURCE OUT [--program-dir DIR]", "build cc.edb from the hero roster source",
            HeroDbCommand, "Builds the encrypted hero table OUT from the roster SOURCE, with the settings' password."},
    Command{Publisher, "demo", "game-folder DIR [--reset] | settings --port N [--program-dir DIR] [--game-folder DIR]",
            "make the sandbox game folder, or point the settings at the demo site", Demo,
            "game-folder makes a sandbox game folder under DIR; settings writes talvane.ini and lj.ini of the\nprogram "
            "folder so that the program reads the demo site on 127.0.0.1:N."},

    Command{About, "help", "[COMMAND]", "show this list, or what a command does", Help,
            "talvane-cli COMMAND --help tells more of one command."},
    Command{About, "version", "", "print the program's version", Version},
};

// What a player may try first; each line lines up on the terminal (a Chinese character is two
// columns wide).
constexpr std::string_view kExamples =
    "  talvane-cli heroes find anni         heroes by name, key or pinyin (anni: 安妮)\n"
    "  talvane-cli skins annie              Annie's skins, the applied one marked with *\n"
    "  talvane-cli apply 安妮 3             Annie's third skin, as the apply button does\n"
    "  talvane-cli packs list maps          the map packs on offer (from the settings' page)\n"
    "  talvane-cli packs install maps 3     map pack 3 downloaded and named in ClientZips.txt\n"
    "  talvane-cli packs remove maps 3      and taken away again\n"
    "  talvane-cli clear-skins              every skin and pack away, after a question\n";

// There is one case per enumerator, so the switch yields a heading for each of the three groups.
constexpr std::string_view GroupHeading(CommandGroup group) {
  switch (group) {
    case Player:
      return "Commands for players:";
    case Publisher:
      return "Commands for publishers and developers:";
    case About:
      return "About talvane-cli:";
  }
  // Reached only for a value outside the three enumerators; its heading then prints as an empty
  // line.
  return "";
}

// The list of every command, grouped, the player's first, with the examples after them.
void PrintHelp(std::FILE* to) {
  // `to` is stdout when help was asked for and stderr for a call without a command, so the list is
  // written once for both uses.
  std::fprintf(to, "Usage: talvane-cli COMMAND [ARGUMENTS]\n");
  // Starts empty, so the first command always differs from it and prints the first heading.
  std::optional<CommandGroup> group;
  for (const Command& c : kCommands) {
    if (group != c.group) {
      // The examples print on leaving the Player group, just before the Publisher heading. If the
      // table held only player commands, they would not print at all.
      if (group == Player) std::fprintf(to, "\nExamples:\n%.*s", static_cast<int>(kExamples.size()), kExamples.data());
      group = c.group;
      const std::string_view heading = GroupHeading(c.group);
      std::fprintf(to, "\n%.*s\n", static_cast<int>(heading.size()), heading.data());
    }
    // head is the name plus its usage; an empty usage, as for version, adds no trailing space.
    std::string head = std::string(c.name);
    if (!c.usage.empty()) head += " " + std::string(c.usage);
    // A long usage gets a line of its own, the summary below it.
    if (head.size() > 28)
      std::fprintf(to, "  %s\n  %-28s", head.c_str(), "");
    else
      std::fprintf(to, "  %-28s", head.c_str());
    // Both branches leave the output at column 30, so every summary starts in the same column.
    // "free SOURCE [--json]" (20 bytes) is padded to 28, while "history [--json] [--program-dir
    // DIR]" (36) stands alone and its summary follows on the next line after 28 spaces.
    std::fprintf(to, " %.*s\n", static_cast<int>(c.summary.size()), c.summary.data());
  }
  // Printed once, after the last group's list.
  std::fprintf(to, "\ntalvane-cli COMMAND --help tells more of one command. Texts are printed as UTF-8.\n");
}

int Help(const Args&) {
  PrintHelp(stdout);
  return 0;
}

}  // namespace

// The table is a constant array with static storage, so the span stays valid for the whole run.
std::span<const Command> Commands() { return kCommands; }

// `COMMAND --help`: the command's usage, its summary and what more it says of itself.
int CommandHelp(const Command& c) {
  // The views are printed with %.*s because a string_view need not end in a zero byte. The space
  // after the name is left out for an empty usage, so "version --help" prints "Usage: talvane-cli
  // version".
  std::printf("Usage: talvane-cli %.*s%s%.*s\n\n%.*s\n", static_cast<int>(c.name.size()), c.name.data(),
              c.usage.empty() ? "" : " ", static_cast<int>(c.usage.size()), c.usage.data(),
              static_cast<int>(c.summary.size()), c.summary.data());
  // A command without details, such as version, stops after its summary; a help page always exits
  // 0.
  if (!c.details.empty()) std::printf("\n%.*s\n", static_cast<int>(c.details.size()), c.details.data());
  return 0;
}

namespace {

// What a command printed must have reached its standard output: one whose output went nowhere (a
// closed descriptor, a full disk, /dev/full) did not do what it was asked, whatever it did besides.
int WithOutputWritten(int code) {
  // errno is cleared first so that a value left by an earlier call is not reported as this flush's
  // cause.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  // A flush can succeed after an earlier write already set the stream's error flag, so both the
  // flush and ferror are checked.
  if (flushed && !std::ferror(stdout)) return code;
  // errno is read before fprintf writes to stderr, since that call could change it; a failure that
  // set no errno gets the generic text.
  const int error = errno;
  std::fprintf(stderr, "talvane-cli: cannot write the output: %s\n",
               error != 0 ? std::strerror(error) : "the output was refused");
  // A command's own failure code is kept and only success becomes 1: exit 2 for a refused argument
  // stays 2, while exit 0 with lost output turns into 1.
  return code != 0 ? code : 1;
}

// Declared here so that Main, outside the unnamed namespace, can call it before its definition.
int Dispatch(const Args& args);

}  // namespace

// Dispatch runs first, so the flush check covers everything the command printed, help lists
// included.
int Main(const Args& args) { return WithOutputWritten(Dispatch(args)); }

namespace {

int Dispatch(const Args& args) {
  // Run without a command, it was called wrongly: the list goes where errors go.
  if (args.empty()) {
    PrintHelp(stderr);
    // Exit 2 marks a wrong call, as for an unknown command below.
    return 2;
  }
  // Only the first argument is looked at here: "--help" or "-h" prints the full list to standard
  // output and exits 0, unlike the bare call.
  if (args[0] == "--help" || args[0] == "-h") return Help({});
  for (const Command& c : kCommands) {
    if (c.name != args[0]) continue;
    // Asked for help, a command never reads "--help" as one of its arguments.
    for (size_t i = 1; i < args.size(); ++i) {
      // Any later "--help" or "-h" wins wherever it stands: "packs install maps 3 --help" prints
      // the packs page and installs nothing.
      if (args[i] == "--help" || args[i] == "-h") return CommandHelp(c);
    }
    // "help NAME" with exactly one more argument shows that command's page. A name that matches no
    // command, or any further arguments, falls through, and help's run prints the full list.
    if (c.name == "help" && args.size() == 2) {
      for (const Command& asked : kCommands) {
        if (asked.name == args[1]) return CommandHelp(asked);
      }
    }
    // Every change the command makes is one entry of the journal, named by the command line.
    std::string line = "talvane-cli";
    // The program name and every argument are joined with single spaces and no quoting, e.g.
    // "talvane-cli apply 安妮 3".
    for (const std::string& a : args) line += " " + a;
    // A local object, alive for the whole run call below and destroyed as Dispatch returns.
    const JournalAction action(line);
    // The command gets its arguments without its own name: "apply 安妮 3" passes {"安妮", "3"}. Its
    // return value becomes the exit code that Main checks the output with.
    return c.run(Args(args.begin() + 1, args.end()));
  }
  // Written to standard error, so standard output stays empty for a name that matches no command.
  std::fprintf(stderr, "talvane-cli: unknown command '%s' (see talvane-cli --help)\n", args[0].c_str());
  return 2;
}

}  // namespace

}  // namespace talvane::cli
