#include "cli/hero_commands.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/folders.h"
#include "cli/terminal.h"
#include "heroes/hero_roster.h"
#include "heroes/hero_table.h"
#include "heroes/hero_views.h"
#include "platform/files.h"
#include "platform/program_dir.h"
#include "settings/settings.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane::cli {
namespace {

// The terminal stands in for the message box: the text goes to standard error.
class TerminalMessageBoxes final : public MessageBoxes {
 public:
  void ShowOk(std::string_view text, std::string_view title) override { PrintError(JoinText(title, ": ", text, "\n")); }
};

struct HeroOptions {
  bool json = false;
  std::string programDir;  // GBK; empty for the folder the program finds itself
  std::vector<std::string> positional;
  std::string error;
};

HeroOptions ParseOptions(const Args& args, bool allowJson) {
  HeroOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    if (allowJson && args[i] == "--json") {
      o.json = true;
    } else if (args[i] == "--program-dir") {
      if (i + 1 == args.size()) {
        o.error = "--program-dir needs a folder";
        return o;
      }
      o.programDir = ArgText(args[++i]);
    } else if (args[i].starts_with("--")) {
      o.error = "unknown option " + args[i];
      return o;
    } else {
      o.positional.push_back(args[i]);
    }
  }
  if (o.programDir.empty()) o.programDir = OwnProgramDirOrExit();
  return o;
}

nlohmann::json JsonText(std::string_view gbk) { return GbkToUtf8(gbk); }

// The records of one of the hero grid's views: heroes find TEXT, heroes role ROLE.
int HeroView(const HeroOptions& o) {
  const std::string& view = o.positional[0];
  if (o.positional.size() != 2) {
    std::fprintf(stderr, "talvane-cli heroes %s: give one %s\n", view.c_str(), view == "find" ? "text" : "role");
    return 2;
  }
  const HeroRole* role = nullptr;
  if (view == "role") {
    for (const HeroRole& r : kHeroRoles) {
      if (r.word == o.positional[1]) role = &r;
    }
    if (!role) {
      std::fprintf(stderr,
                   "talvane-cli heroes role: unknown role %s (fighter, mage, assassin, tank, marksman, support)\n",
                   o.positional[1].c_str());
      return 2;
    }
  }
  HeroTable table;
  const bool opened = OpenProgramHeroTable(o.programDir, table);
  const std::vector<HeroGridEntry> entries =
      role ? RoleHeroEntries(table, role->field) : MatchingHeroEntries(table, ArgText(o.positional[1]));
  table.Close(HeroDatabasePath(o.programDir));
  if (o.json) {
    nlohmann::json records = nlohmann::json::array();
    for (const HeroGridEntry& e : entries) records.push_back(e.record);
    std::printf("%s\n", nlohmann::json{{"records", records}}.dump().c_str());
  } else {
    for (const HeroGridEntry& e : entries)
      PrintText(JoinText(std::to_string(e.record), "  ", e.key, "  ", e.name, "\n"));
  }
  if (!opened) return 1;
  // A search that finds nothing is a failure a script can tell; the grid would show no hero.
  if (!role && entries.empty()) {
    std::fprintf(stderr,
                 "talvane-cli heroes find: no hero is found by %s (the search reads the display names, such as "
                 "黑暗之女—安妮, the keys in any letter case, such as annie, and the names' pinyin, such as anni or "
                 "an)\n",
                 o.positional[1].c_str());
    return 1;
  }
  return 0;
}

}  // namespace

bool OpenProgramHeroTable(const std::string& programDir, HeroTable& table) {
  const Settings settings = LoadSettings(programDir);
  if (!settings.problem.empty()) {
    std::fprintf(stderr, "talvane-cli: the hero table cannot be opened: %s\n", settings.problem.c_str());
    return false;
  }
  TerminalMessageBoxes boxes;
  if (table.Open(HeroDatabasePath(programDir), settings.heroDbPassword, boxes)) return true;
  std::fprintf(stderr, "talvane-cli: %s\n", table.OpenFailure().c_str());
  return false;
}

int HeroesCommand(const Args& args) {
  const HeroOptions o = ParseOptions(args, /*allowJson=*/true);
  if (o.error.empty() && !o.positional.empty() && (o.positional[0] == "find" || o.positional[0] == "role")) {
    return HeroView(o);
  }
  if (!o.error.empty() || !o.positional.empty()) {
    std::fprintf(stderr, "talvane-cli heroes: %s\n", o.error.empty() ? "unknown view (find or role)" : o.error.c_str());
    return 2;
  }
  HeroTable table;
  const std::string path = HeroDatabasePath(o.programDir);
  const bool opened = OpenProgramHeroTable(o.programDir, table);

  // The same walk the hero grid makes: First, then read each record and go to the next.
  nlohmann::json list = nlohmann::json::array();
  {
    HeroCursor cursor = table.Lock();
    cursor.First();
    const int count = cursor.RecordCount();
    for (int i = 1; i <= count; ++i) {
      nlohmann::json roles = nlohmann::json::array();
      for (const HeroRole& role : kHeroRoles) {
        if (NumberIs(cursor.ReadNumber(role.field), 1)) roles.push_back(role.word);
      }
      list.push_back({
          {"n", cursor.RecordNumber()},
          {"key", JsonText(cursor.ReadText(kHeroKey))},
          {"displayName", JsonText(cursor.ReadText(kDisplayName))},
          {"skinNames", JsonText(cursor.ReadText(kSkinNames))},
          {"appliedSkin", cursor.ReadNumber(kAppliedSkin)},
          {"roles", roles},
          {"appliedIndex", cursor.ReadNumber(kAppliedIndex)},
      });
      cursor.GoTo(i + 1);
    }
  }
  table.Close(path);

  if (o.json) {
    std::printf("%s\n", list.dump(2).c_str());
  } else {
    for (const auto& hero : list) {
      std::string roles;
      for (const auto& role : hero["roles"]) roles += (roles.empty() ? "" : ",") + role.get<std::string>();
      std::printf("%4d  %-14s %s  [%s]  skin %g of %s  (index %g)\n", hero["n"].get<int>(),
                  hero["key"].get<std::string>().c_str(), hero["displayName"].get<std::string>().c_str(), roles.c_str(),
                  hero["appliedSkin"].get<double>(), hero["skinNames"].get<std::string>().c_str(),
                  hero["appliedIndex"].get<double>());
    }
  }
  return opened ? 0 : 1;
}

int HeroDbCommand(const Args& args) {
  const HeroOptions o = ParseOptions(args, /*allowJson=*/false);
  if (!o.error.empty() || o.positional.size() != 3 || o.positional[0] != "build") {
    std::fprintf(stderr, "talvane-cli herodb: %s\nusage: talvane-cli herodb build SOURCE OUT [--program-dir DIR]\n",
                 o.error.empty() ? "wrong arguments" : o.error.c_str());
    return 2;
  }
  const std::string source = ArgText(o.positional[1]);
  const std::string out = ArgText(o.positional[2]);
  const std::string text = ReadFileBytes(source);
  if (text.empty()) {
    std::fprintf(stderr, "talvane-cli herodb: cannot read %s\n", o.positional[1].c_str());
    return 1;
  }
  const Roster roster = ParseRoster(text);
  for (const std::string& error : roster.errors) {
    std::fprintf(stderr, "%s: %s\n", o.positional[1].c_str(), error.c_str());
  }
  if (!roster.errors.empty()) return 1;
  const Settings settings = LoadSettings(o.programDir);
  if (settings.heroDbPassword.empty()) {
    std::fprintf(stderr, "talvane-cli herodb: the settings file of the program folder holds no HeroDbPassword\n");
    return 1;
  }
  if (!BuildHeroDatabase(roster.heroes, out, settings.heroDbPassword.Reveal())) {
    std::fprintf(stderr, "talvane-cli herodb: cannot write %s\n", o.positional[2].c_str());
    return 1;
  }
  std::printf("%zu heroes written to %s\n", roster.heroes.size(), o.positional[2].c_str());
  return 0;
}

}  // namespace talvane::cli
