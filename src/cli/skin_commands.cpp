#include "cli/skin_commands.h"

#include <cstdio>

#include "cli/folders.h"
#include "cli/hero_commands.h"
#include "cli/options.h"
#include "cli/source.h"
#include "cli/terminal.h"
#include "game/game_own_list.h"
#include "heroes/hero_lookup.h"
#include "heroes/hero_views.h"
#include "heroes/skin_choice.h"
#include "heroes/skin_list.h"
#include "heroes/weekly_free.h"
#include "packs/clear_summary.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "platform/standard_streams.h"
#include "remote/remote_config.h"
#include "settings/settings.h"
#include "text/marker_text.h"

namespace talvane::cli {
namespace {

// The remote configuration's ConfigSection, which names the heroes' extra skins: from --config
// SOURCE, which must be had (nothing, the reason on standard error, when it cannot), else from the
// page the settings name, without which the command goes on as the window does, with the names
// of the hero table alone; the empty text when neither names a page.
std::optional<std::string> ConfigSectionOf(const char* command, const Options& options) {
  const std::string source = ConfigSourceOf(options);
  if (source.empty()) return std::string();
  const std::optional<std::string> page = ReadSource(source);
  if (page) {
    std::string section = CutRemoteConfig(PageTextFromBytes(*page)).ConfigSection;
    LogExtraSkinNamesLeftOut(section);
    return section;
  }
  if (ConfigSourceGiven(options)) return std::nullopt;
  std::fprintf(stderr,
               "talvane-cli %s: the configuration page the settings name could not be had; the skins are the hero "
               "table's alone\n",
               command);
  return std::string();
}

// A hero as talvane-cli names it to the player: its key and its display name.
std::string Shown(const NamedHero& hero) { return Utf8(JoinText(hero.key, " (", hero.displayName, ")")); }

// The hero that KEY names (heroes/hero_lookup.h), or the usage problem when it names none (with
// the nearest heroes) or several.
struct KeyedHero {
  NamedHero hero;
  std::string problem;
};
KeyedHero HeroOfKey(HeroTable& table, const std::string& argument) {
  const HeroLookup lookup = LookUpHero(table, ArgText(argument));
  if (lookup.hero.record != 0) {
    // The key from the table names the hero's files as the argument's would have.
    if (Status plain = CheckHeroKey(lookup.hero.key); !plain) return {{}, plain.reason()};
    return {lookup.hero, ""};
  }
  std::string others;
  for (const NamedHero& hero : lookup.others) others += (others.empty() ? "" : ", ") + Shown(hero);
  if (lookup.several) return {{}, argument + " names several heroes: " + others + "; give the key of one"};
  if (others.empty()) return {{}, "no hero with the key or name " + argument + " (talvane-cli heroes lists them)"};
  return {{}, "no hero with the key or name " + argument + "; did you mean " + others + "?"};
}

// A hero of the table with what the skin panel reads of it.
struct Hero {
  int record = 0;
  std::string key;
  std::vector<std::string> skinNames;
  int appliedSkin = 0;
};

Hero ReadHero(HeroTable& table, const NamedHero& named, const std::string& configSection) {
  Hero hero{named.record, named.key, {}, 0};
  HeroCursor cursor = table.Lock();
  cursor.GoTo(hero.record);
  hero.skinNames = SkinNameList(cursor.ReadText(kSkinNames), configSection, hero.key);
  hero.appliedSkin = static_cast<int>(cursor.ReadNumber(kAppliedSkin));
  return hero;
}

}  // namespace

int Skins(const Args& args) {
  const Options options(args, {"--config", "--program-dir"});
  if (!options.error().empty()) return UsageError("skins", options.error());
  if (auto unknown = options.Unknown({"--config", "--program-dir", "--fetch", "--json"})) {
    return UsageError("skins", "unknown option " + *unknown);
  }
  if (options.positional().size() != 1) return UsageError("skins", "give one hero key");
  // The key names the pictures' files: one that is no plain name is refused before any is touched.
  if (Status plain = CheckHeroKey(ArgText(options.positional()[0])); !plain) return UsageError("skins", plain.reason());
  const std::string programDir = ProgramDirOf(options);
  const std::optional<std::string> configSection = ConfigSectionOf("skins", options);
  if (!configSection) return 1;

  HeroTable table;
  // A table that cannot be opened has said why on standard error.
  if (!OpenProgramHeroTable(programDir, table)) return 1;
  const KeyedHero named = HeroOfKey(table, options.positional()[0]);
  const Hero hero = named.problem.empty() ? ReadHero(table, named.hero, *configSection) : Hero{};
  table.Close(HeroDatabasePath(programDir));
  if (!named.problem.empty()) return UsageError("skins", named.problem);
  const std::string& key = hero.key;

  const int count = static_cast<int>(hero.skinNames.size());
  if (options.Has("--fetch")) {
    const std::string base = SkinPictureBase(LoadSettings(programDir).skinPictureSite);
    const PictureFetch fetch = [](std::string_view url, std::stop_token stop) {
      return HttpGetBytes(url, std::move(stop)).value_or(std::string());
    };
    for (int skin = 1; skin <= count; ++skin) {
      // The key was checked above, so every skin's files can be named.
      if (const Result<SkinPictures> loaded = LoadSkinPictures(programDir, key, skin, base, fetch); !loaded) {
        std::fprintf(stderr, "talvane-cli skins: %s\n", loaded.reason().c_str());
        return 1;
      }
    }
  }

  nlohmann::json names = nlohmann::json::array();
  for (const std::string& name : hero.skinNames) names.push_back(Utf8(name));
  nlohmann::json pictures = nlohmann::json::array();
  for (int skin = 1; skin <= count; ++skin) {
    const std::string thumbnail = SkinThumbnailPath(programDir, key, skin).value_or(std::string());
    const std::string splash = SkinSplashPath(programDir, key, skin).value_or(std::string());
    pictures.push_back({{"skin", skin},
                        {"thumbnail", ShownPath(thumbnail)},
                        {"splash", ShownPath(splash)},
                        {"thumbnailBytes", FileSize(thumbnail)},
                        {"splashBytes", FileSize(splash)}});
  }
  if (options.Has("--json")) {
    PrintJson({{"key", Utf8(key)}, {"names", names}, {"applied", hero.appliedSkin}, {"pictures", pictures}});
    return 0;
  }
  for (int skin = 1; skin <= count; ++skin) {
    const auto& p = pictures[static_cast<size_t>(skin - 1)];
    std::printf("%2d%s %s  (thumbnail %lld bytes, splash %lld bytes)\n", skin, skin == hero.appliedSkin ? "*" : " ",
                names[static_cast<size_t>(skin - 1)].get<std::string>().c_str(),
                static_cast<long long>(p["thumbnailBytes"].get<std::int64_t>()),
                static_cast<long long>(p["splashBytes"].get<std::int64_t>()));
  }
  return 0;
}

int Apply(const Args& args) {
  const Options options(args, {"--config", "--program-dir", "--game-root"});
  if (!options.error().empty()) return UsageError("apply", options.error());
  if (auto unknown = options.Unknown({"--config", "--program-dir", "--game-root"})) {
    return UsageError("apply", "unknown option " + *unknown);
  }
  if (options.positional().size() != 2) return UsageError("apply", "give a hero key and a skin number");
  if (Status plain = CheckHeroKey(ArgText(options.positional()[0])); !plain) return UsageError("apply", plain.reason());
  const std::string& skinText = options.positional()[1];
  const std::string programDir = ProgramDirOf(options);
  const std::optional<std::string> gameRoot = ExistingGameRootOf("apply", options, programDir);
  if (!gameRoot) return 1;
  const std::optional<std::string> configSection = ConfigSectionOf("apply", options);
  if (!configSection) return 1;

  HeroTable table;
  if (!OpenProgramHeroTable(programDir, table)) return 1;
  const KeyedHero named = HeroOfKey(table, options.positional()[0]);
  const Hero hero = named.problem.empty() ? ReadHero(table, named.hero, *configSection) : Hero{};
  const std::string& key = hero.key;
  int skin = 0;
  const bool isNumber =
      !skinText.empty() && skinText.find_first_not_of("0123456789") == std::string::npos && skinText.size() < 6;
  if (isNumber) skin = std::stoi(skinText);
  std::string refusal;
  if (!named.problem.empty()) {
    refusal = named.problem;
  } else if (skin < 1 || skin > static_cast<int>(hero.skinNames.size())) {
    refusal = "skin " + skinText + " is not one of the hero's " + std::to_string(hero.skinNames.size()) + " skins";
  }
  if (!refusal.empty()) {
    table.Close(HeroDatabasePath(programDir));
    return UsageError("apply", refusal);
  }
  const SkinApplied applied = ApplySkinChoice(table, programDir, *gameRoot, hero.record, key, skin);
  table.Close(HeroDatabasePath(programDir));
  if (!applied.written) {
    std::fprintf(stderr, "talvane-cli apply: skin %d: %s\n", skin, applied.written.reason().c_str());
    return 1;
  }
  PrintText(
      JoinText(key, ": skin ", std::to_string(skin), " ", hero.skinNames[static_cast<size_t>(skin - 1)], " applied\n"));
  return 0;
}

namespace {

// What a clear takes away, on standard error, before the question.
void PrintClearSummary(const ClearSummary& summary, bool tableOpened) {
  std::fprintf(stderr, "clear-skins puts every hero back to its default skin and the game folder back to stock:\n");
  if (tableOpened) {
    std::fprintf(stderr, "  heroes on a skin other than their default: %d%s\n", summary.appliedSkins,
                 summary.pzIni ? " (pz.ini is deleted)" : "");
  } else {
    std::fprintf(stderr, "  the hero table cannot be opened: its heroes keep their skins%s\n",
                 summary.pzIni ? " (pz.ini is deleted)" : "");
  }
  std::fprintf(stderr, "  packs deleted with the Logz folder    files  listed  parked\n");
  const auto row = [](const std::string& name, const KindPacks& packs) {
    std::fprintf(stderr, "    %-34s %5d %7d %7d\n", name.c_str(), packs.files, packs.listed, packs.parked);
  };
  for (size_t i = 0; i < kResourceKinds.size(); ++i) {
    const ResourceKind& kind = kResourceKinds[i];
    row(std::string(kind.word) + " (" + std::string(kind.sectionTag) + ")", summary.kinds[i]);
  }
  row("imported", summary.imported);
  std::fprintf(stderr,
               "  (listed: named in Game\\ClientZips.txt, which becomes the stock list;\n"
               "   parked: named in Cross\\Teni.txt while the window is closed, which is deleted)\n");
  if (!summary.listsRead) {
    std::fprintf(stderr, "  the lines could not be counted: %s\n", summary.listsRead.reason().c_str());
  }
}

// Asks on the terminal; only "y" or "yes" (in any letter case) is a yes.
bool ConfirmedOnTerminal() {
  std::fprintf(stderr, "Clear all of it? [y/N] ");
  std::fflush(stderr);
  char answer[64] = {};
  if (!std::fgets(answer, sizeof answer, stdin)) return false;
  std::string word(answer);
  while (!word.empty() && (word.back() == '\n' || word.back() == '\r' || word.back() == ' ')) word.pop_back();
  return SameTextIgnoringCase(word, "y") || SameTextIgnoringCase(word, "yes");
}

}  // namespace

int ClearSkins(const Args& args) {
  const Options options(args, {"--stock-source", "--program-dir", "--game-root"});
  if (!options.error().empty()) return UsageError("clear-skins", options.error());
  if (auto unknown = options.Unknown({"--stock-source", "--program-dir", "--game-root", "--yes"})) {
    return UsageError("clear-skins", "unknown option " + *unknown);
  }
  if (!options.positional().empty()) return UsageError("clear-skins", "takes no arguments");
  // Every pack and pz.ini go: a player is asked first, and a script says it means it.
  const bool ask = !options.Has("--yes");
  if (ask && !StandardInputIsTerminal()) {
    return UsageError("clear-skins",
                      "it deletes every pack and pz.ini, and standard input is no terminal to ask on: give --yes "
                      "to clear without the question");
  }
  const std::string programDir = ProgramDirOf(options);
  // The game folder goes back to stock with every pack in it deleted: a folder that is not there
  // stops the command before the table is touched.
  const std::optional<std::string> gameRoot = ExistingGameRootOf("clear-skins", options, programDir);
  if (!gameRoot) return 1;
  StockSource stock(options.Last("--stock-source").value_or(Utf8(LoadSettings(programDir).stockListPage)));

  HeroTable table;
  const bool opened = OpenProgramHeroTable(programDir, table);
  if (ask) {
    PrintClearSummary(SummarizeClear(table, programDir, *gameRoot), opened);
    if (!ConfirmedOnTerminal()) {
      table.Close(HeroDatabasePath(programDir));
      std::fprintf(stderr, "nothing cleared\n");
      return 1;
    }
  }
  // The game's own list stands in for a page that cannot be had when it was kept before this clear.
  const Result<std::optional<std::string>> keptBefore = ReadGameOwnList(*gameRoot);
  const bool ownListKept = keptBefore && *keptBefore && !(*keptBefore)->empty();
  Status cleared = ClearEverySkin(table, programDir, *gameRoot, [&stock] { return stock(); });
  table.Close(HeroDatabasePath(programDir));
  if (cleared && stock.failed()) {
    if (ownListKept) {
      std::fprintf(stderr, "talvane-cli clear-skins: %s\n", kKeptListWritten);
    } else {
      cleared = Failure{kNoStockList};
    }
  }
  if (cleared && !opened) {
    cleared = Failure{
        "pz.ini is deleted and the game folder is back to stock, but the hero table could not be opened: "
        "its skins are as they were"};
  }
  if (!cleared) {
    std::fprintf(stderr, "talvane-cli clear-skins: %s\n", cleared.reason().c_str());
    return 1;
  }
  std::printf("every skin cleared\n");
  return 0;
}

int Free(const Args& args) {
  const Options options(args, {});
  if (auto unknown = options.Unknown({"--json"})) return UsageError("free", "unknown option " + *unknown);
  if (options.positional().size() != 1) return UsageError("free", "give the script's address or file");
  const std::optional<std::string> script = ReadSource(options.positional()[0]);
  if (!script) return 1;
  const std::vector<std::string> keys = WeeklyFreeHeroKeys(*script);
  if (options.Has("--json")) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& key : keys) list.push_back(Utf8(key));
    PrintJson({{"keys", list}});
    return 0;
  }
  for (const std::string& key : keys) PrintText(JoinText(key, "\n"));
  return 0;
}

}  // namespace talvane::cli
